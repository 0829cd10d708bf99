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

// Replaces the editor's rows by one row per installed game: its key name, its folder, the
// first INI candidate found (later ones kept in moreInis). The first game found is
// selected, then the rows are sorted by caption.
void FindGames(const GameRegistry &registry, GameEditorState &editor);
