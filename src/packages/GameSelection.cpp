#include "packages/GameSelection.h"

#include "core/AppState.h"
#include "core/FileError.h"
#include "core/IniStore.h"
#include "core/TextHelpers.h"
#include "packages/EditPackages.h"

#include <QFileInfo>

bool SelectGame(AppState &state, int index)
{
    if (index < 0 || index >= state.Games.size())
        return false;
    const GameEntry &game = state.Games[index];
    state.GamePath = game.Path;
    state.GameIni = game.Ini;

    // Emptied first: neither a missing INI nor one that fails to read may leave the
    // previous game's packages for the commands to act on inside this game's folder.
    state.packages.clear();
    const QString iniPath = state.gameIniPath();
    if (!QFileInfo(iniPath).isFile())
        return false;
    ReadEditPackages(iniPath, state.packages);

    int ticked = 0;
    if (state.packages.count() > 0 && index == state.SavedActiveGame) {
        IniDocument settings;
        try {
            settings = IniStore(state.settingsPath).snapshot();
        } catch (const FileError &) {
            // Saved tick marks are a convenience: an unreadable settings file restores none.
        }
        const int saved = settings.ReadInteger(QStringLiteral("Packages"), QStringLiteral("NumPkg"), 0);
        for (int i = 0; i < saved && i < state.packages.count(); ++i) {
            const QString value = settings.ReadString(QStringLiteral("Packages"), QStringLiteral("Package%1").arg(i));
            const bool checked = ReadBool(ExtractField(value, u',', 2));
            state.packages.setChecked(i, checked);
            if (checked)
                ++ticked;
        }
    }
    state.chooser.setCurrentIndex(index);
    return ticked > 0;
}

bool FillGameLists(AppState &state)
{
    state.chooser.clearItems();
    for (int i = 0; i < state.Games.size(); ++i) {
        const GameEntry &game = state.Games[i];
        state.chooser.appendItem(game.Name);
        state.editor.rows.append(GameRow{game.Name, game.Path, game.Ini, {}});
        if (game.Checked) {
            state.editor.selectedRow = int(state.editor.rows.size()) - 1;
            state.SelectedGameIndex = i;
            state.chooser.setCurrentIndex(i);
            state.GamePath = game.Path;
            state.GameIni = game.Ini;
        }
    }
    state.editor.backupChecked = state.bBackup;
    return state.chooser.currentIndex() >= 0;
}
