#pragma once

#include <QString>
#include <QStringList>

class GameRegistry;
struct GameEditorState;

// The main INI names probed in a game's System folder, in probing order.
const QStringList &GameIniCandidates();

// The candidates found in folder's System folder, in candidate order, each spelled as the
// file is (letter case is ignored, as on Windows). Nothing for an empty or relative folder.
QStringList findGameInis(const QString &folder);

// Adds one row per installed game whose folder no row has yet: its key name, its folder,
// the first INI candidate found (later ones kept in moreInis). The new rows, sorted by
// caption, follow the rows already there; the selected row stays selected. Returns how
// many rows were added.
int FindGames(const GameRegistry &registry, GameEditorState &editor);
