#pragma once

class AppState;

// Makes Games[index] the chosen game: loads its package list from its INI and, for
// the game saved as active, restores the saved tick marks by position. A missing INI
// leaves the list empty. Returns true when at least one item ended up ticked (the
// Compile button is then enabled and focused). Negative or unknown index: no change.
// Throws FileError when the INI exists but cannot be read.
bool SelectGame(AppState &state, int index);

// Fills state.chooser with the games' names and appends one row per game to
// state.editor.rows; the checked game becomes the chosen one and the selected row.
// Sets editor.backupChecked from bBackup. Returns whether the main window's "+"
// button is enabled (the chooser has a selection).
bool FillGameLists(AppState &state);
