#pragma once

#include <QList>
#include <QString>

class AppState;
struct GameEditorState;
struct GameEntry;
struct WindowSettings;

// A field of the game editor that can be stored: not empty, and without the "|" that
// separates the fields of a game line in kelvo.ini.
bool isValidGameField(const QString &text);

// Add mode: appends a row with the three texts and returns true; when any of them is not
// a valid field nothing is appended (the caller shows Msg14).
bool addGameRow(GameEditorState &editor, const QString &name, const QString &path, const QString &ini);

// Edit mode: the selected row, if any, takes the three texts. A text holding "|" would
// break the game line in kelvo.ini: nothing is stored then and false is returned.
bool storeGameRow(GameEditorState &editor, const QString &name, const QString &path, const QString &ini);

// Deletes the selected row; no row is selected afterwards.
void deleteSelectedGameRow(GameEditorState &editor);

// Removes every row of the editor (the working copy); the game table and the main
// window change only when the dialog is applied.
void deleteAllGames(GameEditorState &editor);

// The game table the editor's rows describe.
QList<GameEntry> editorGames(const GameEditorState &editor);

// Which of the editor's rows becomes the chosen game when the dialog is applied: the
// row the user asked to use; without one, the row of the game whose list is loaded now,
// if it is still there; otherwise the first row (-1 without rows). Selecting a row to
// edit it chooses nothing.
int gameToChoose(const AppState &state);

// Apply / OK of the Options dialog: installs the editor's rows as the game table with
// gameToChoose() chosen (the loaded list stays when that is its game, otherwise the
// chosen game's list is loaded: the caller has settled a changed list first), takes the
// backup option, and writes kelvo.ini when writeSettings is set, with the editor
// command when the dialog changed it. Throws FileError
// when a write or read fails; the state in memory is whole either way.
// Returns whether at least one package ended up ticked.
bool applyGames(AppState &state, const WindowSettings &window, bool writeSettings);
