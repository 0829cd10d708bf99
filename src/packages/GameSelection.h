#pragma once

#include <QList>
#include <QStringList>

class AppState;
struct GameEntry;

// The operations that choose a game. They are the only code that changes which game
// is chosen, and each loads or keeps the package list so that the list on screen is
// always the chosen game's. None of them writes a game INI or asks the user anything:
// the caller settles a changed list first (saveGameList, or the user's "discard").

// Makes Games[index] the chosen game and loads its package list from its INI, with the
// tick marks remembered for that game applied by package name. An index outside the
// table chooses no game and empties the list. A missing INI leaves the list empty and
// records why (source().status); so does one that cannot be read, whose error is also
// thrown as FileError after the choice is made. Returns true when at least one item
// ended up ticked (the Compile button is then enabled and focused).
bool SelectGame(AppState &state, int index);

// The chosen game at start-up: the entry whose Checked mark the settings file set.
int savedChosenGame(const AppState &state);

// Whether choosing Games[index] (or, for applyGameTable, the table's game at index)
// would replace the list on screen rather than keep it.
bool wouldReplaceList(const AppState &state, int index);
bool wouldReplaceList(const AppState &state, const QList<GameEntry> &games, int index);

// Installs a new game table (the Options dialog's Apply): the chooser shows its names
// and games[chosen] becomes the chosen game. When that is the game whose list is loaded
// (same folder and INI), the list stays as it is, unsaved edits and ticks included;
// otherwise it is loaded as SelectGame does. Throws FileError like SelectGame.
bool applyGameTable(AppState &state, const QList<GameEntry> &games, int chosen);

// Writes the package list to the INI it was read from, and nowhere else; the list is
// then unchanged. Throws FileError when there is no such INI or it cannot be written,
// and IniChangedError when the INI changed on disk since the list was read (unless
// overwrite: the user chose to write over that change).
void saveGameList(AppState &state, bool backup, bool overwrite = false);

// Reads the chosen game's list again from its INI (after a change made outside Kelvo):
// the ticks stay on the packages of the same name. Throws FileError like SelectGame.
void reloadGameList(AppState &state);

// The chosen game's remembered tick marks follow the list's current ticks (called
// before the list is replaced or the settings are written).
void rememberTicks(AppState &state);

// Fills state.chooser with the games' names (the choice stays) and appends one row per
// game to state.editor.rows, selecting the chosen game's row. Sets editor.backupChecked
// from bBackup. Returns whether the main window's "+" button is enabled.
bool FillGameLists(AppState &state);
