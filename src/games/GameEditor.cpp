#include "games/GameEditor.h"

#include "core/AppState.h"
#include "core/FileError.h"
#include "core/Settings.h"
#include "packages/GameSelection.h"

bool isValidGameField(const QString &text)
{
    return !text.isEmpty() && !text.contains(QLatin1Char('|'));
}

bool addGameRow(GameEditorState &editor, const QString &name, const QString &path, const QString &ini)
{
    if (!isValidGameField(name) || !isValidGameField(path) || !isValidGameField(ini))
        return false;
    GameEntry row;
    row.Name = name;
    row.Path = path;
    row.Ini = ini;
    editor.rows.append(row);
    return true;
}

bool storeGameRow(GameEditorState &editor, const QString &name, const QString &path, const QString &ini)
{
    for (const QString &text : { name, path, ini }) {
        if (text.contains(QLatin1Char('|')))
            return false;
    }
    if (editor.selectedRow < 0 || editor.selectedRow >= editor.rows.size())
        return true;
    GameEntry &row = editor.rows[editor.selectedRow];
    if (row.Path != path || row.Ini != ini)
        row.moreInis.clear(); // found for the old folder
    row.Name = name;
    row.Path = path;
    row.Ini = ini;
    return true;
}

void deleteSelectedGameRow(GameEditorState &editor)
{
    const int row = editor.selectedRow;
    if (row >= 0 && row < editor.rows.size()) {
        editor.rows.removeAt(row);
        if (editor.useRow == row)
            editor.useRow = -1;
        else if (editor.useRow > row)
            --editor.useRow;
    }
    editor.selectedRow = -1;
}

void deleteAllGames(GameEditorState &editor)
{
    editor.rows.clear();
    editor.selectedRow = -1;
    editor.useRow = -1;
}

QList<GameEntry> editorGames(const GameEditorState &editor)
{
    QList<GameEntry> games;
    for (GameEntry game : editor.rows) {
        // The chooser holds the choice; what discovery offered stays in the editor.
        game.Checked = false;
        game.moreInis.clear();
        games.append(game);
    }
    return games;
}

int gameToChoose(const AppState &state)
{
    const GameEditorState &editor = state.editor;
    if (editor.useRow >= 0 && editor.useRow < editor.rows.size())
        return editor.useRow;
    const QList<GameEntry> games = editorGames(editor);
    for (int i = 0; i < games.size(); ++i) {
        if (!wouldReplaceList(state, games, i))
            return i;
    }
    // A game is always chosen when there is one.
    return games.isEmpty() ? -1 : 0;
}

bool applyGames(AppState &state, const WindowSettings &window, bool writeSettings)
{
    const int chosen = gameToChoose(state);
    state.bBackup = state.editor.backupChecked;
    state.bNotify = state.editor.notifyChecked;
    bool ticked = false;
    // The editor command is stored with the rest; once written it is no longer pending.
    auto write = [&state, &window] {
        WriteSettingsFile(state, window, state.editor.editorCommand);
        state.editor.editorCommand.reset();
    };
    try {
        ticked = applyGameTable(state, editorGames(state.editor), chosen);
    } catch (const FileError &) {
        // The table is in place and the chosen game's unreadable INI is recorded; the
        // settings are still written, then the error is reported.
        if (writeSettings)
            write();
        throw;
    }
    if (writeSettings)
        write();
    return ticked;
}
