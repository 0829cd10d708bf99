#pragma once

#include <QString>

class AppState;
struct GameEditorState;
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

// Removes every row and empties the main window's package list and game chooser at once.
void deleteAllGames(AppState &state);

// Rebuilds the game chooser from the editor's rows; the selected row becomes the chosen
// game (SelectedGameIndex and SavedActiveGame), or none when no row is selected.
void AddGames(AppState &state);

// Apply / OK of the Options dialog: writes kelvo.ini when writeSettings is set (throws
// FileError, and then nothing else happens), rebuilds the chooser and chooses the
// selected row's game. Returns whether at least one package ended up ticked.
bool ApplyGames(AppState &state, const WindowSettings &window, bool writeSettings);
