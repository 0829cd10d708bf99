#include "games/GameEditor.h"

#include "core/AppState.h"
#include "core/Settings.h"
#include "packages/GameSelection.h"

#include <QDir>

bool isValidGameField(const QString &text)
{
    return !text.isEmpty() && !text.contains(QLatin1Char('|'));
}

bool addGameRow(GameEditorState &editor, const QString &name, const QString &path, const QString &ini)
{
    if (!isValidGameField(name) || !isValidGameField(path) || !isValidGameField(ini))
        return false;
    editor.rows.append({name, path, ini, {}});
    return true;
}

bool storeGameRow(GameEditorState &editor, const QString &name, const QString &path, const QString &ini)
{
    for (const QString &text : {name, path, ini}) {
        if (text.contains(QLatin1Char('|')))
            return false;
    }
    if (editor.selectedRow < 0 || editor.selectedRow >= editor.rows.size())
        return true;
    GameRow &row = editor.rows[editor.selectedRow];
    if (row.path != path || row.ini != ini)
        row.moreInis.clear(); // found for the old folder
    row.name = name;
    row.path = path;
    row.ini = ini;
    return true;
}

void deleteSelectedGameRow(GameEditorState &editor)
{
    if (editor.selectedRow >= 0 && editor.selectedRow < editor.rows.size())
        editor.rows.removeAt(editor.selectedRow);
    editor.selectedRow = -1;
}

void deleteAllGames(AppState &state)
{
    state.editor.rows.clear();
    state.editor.selectedRow = -1;
    state.packages.clear();
    state.chooser.clearItems();
    // The emptied list is not the game's list: it must not be offered for writing into
    // the game INI at shutdown.
    state.PackagesChanged = false;
}

void AddGames(AppState &state)
{
    state.chooser.clearItems();
    state.SelectedGameIndex = -1;
    state.SavedActiveGame = -1;
    for (int i = 0; i < state.editor.rows.size(); ++i) {
        state.chooser.appendItem(state.editor.rows[i].name);
        if (i == state.editor.selectedRow) {
            state.chooser.setCurrentIndex(i);
            state.SelectedGameIndex = i;
            state.SavedActiveGame = i;
        }
    }
}

bool ApplyGames(AppState &state, const WindowSettings &window, bool writeSettings)
{
    const GameEditorState &editor = state.editor;
    const bool hasChosen = editor.selectedRow >= 0 && editor.selectedRow < editor.rows.size();
    // The package list (and the tick marks kelvo.ini holds) belong to the game loaded now.
    const bool sameGame = hasChosen && !state.GamePath.isEmpty()
        && QDir::cleanPath(editor.rows[editor.selectedRow].path) == QDir::cleanPath(state.GamePath)
        && editor.rows[editor.selectedRow].ini == state.GameIni && !state.packages.names().isEmpty();

    if (writeSettings)
        WriteSettingsFile(state, window, state.editor, state.chooser.currentIndex());
    AddGames(state);
    if (sameGame) {
        // Reloading the same game would drop unsaved list edits and ticks.
        return state.packages.checkedCount() > 0;
    }
    // Another game: the saved tick marks are those of the previous one.
    state.SavedActiveGame = -1;
    return SelectGame(state, state.SelectedGameIndex);
}
