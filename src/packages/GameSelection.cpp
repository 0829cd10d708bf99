/*
 * Keeps the chosen game, the package list and the remembered tick marks in step as the user
 * switches, reloads, edits or saves. A load goes through loadList, which stores the outgoing
 * ticks, unsets the choice, fills the list from the INI, and then sets the choice and puts the
 * ticks back. Read errors are kept in the list's source and thrown only after that, so a caller
 * that catches one finds the chooser and the list already agreeing. Saving relies on the same
 * source: its status permits the write and its digest detects a file changed meanwhile.
 */
#include "packages/GameSelection.h"

#include "core/AppPaths.h"
#include "core/AppState.h"
#include "core/FileError.h"
#include "packages/EditPackages.h"

#include <QFileInfo>

// The two ways to change the chooser (friends of GameChooser); only this file uses them.
void setChosenGame(AppState &state, int index)
{
    state.chooser.setCurrentIndex(index);
}

void setGameNames(AppState &state, const QStringList &names)
{
    state.chooser.setNames(names);
}

namespace {

using Source = PackageListModel::Source;

Source sourceOf(const GameEntry &game)
{
    Source source;
    source.gamePath = game.Path;
    source.gameIni = game.Ini;
    source.iniPath = AppPaths::gameIniPath(game.Path, game.Ini);
    return source;
}

// Compares folder and INI through gameKey, so a renamed game still counts as the same one. A
// source with status Missing or Unreadable can match too; only None cannot.
bool sameGame(const Source &loaded, const GameEntry &game)
{
    return loaded.status != Source::Status::None && gameKey(loaded.gamePath, loaded.gameIni) == gameKey(game.Path, game.Ini);
}

QStringList gameNames(const QList<GameEntry> &games)
{
    QStringList names;
    for (const GameEntry &g : games)
        names.append(g.Name);
    return names;
}

// Loads games[index]'s list, or none. Returns the number of ticked items.
int loadList(AppState &state, int index)
{
    // Has to run before the list is replaced, as the ticks are read from it. On a reload the marks
    // stored here are the ones looked up again below, which is how they survive.
    rememberTicks(state);
    setChosenGame(state, -1);
    if (index < 0 || index >= state.Games.size()) {
        state.packages.clear();
        return 0;
    }
    const GameEntry &game = state.Games[index];
    Source source = sourceOf(game);
    QStringList names;
    if (!QFileInfo(source.iniPath).isFile()) {
        // A missing file is a status, not an error: the list is loaded empty but still knows its
        // game and path.
        source.status = Source::Status::Missing;
    } else {
        try {
            EditPackagesList list = readEditPackages(source.iniPath);
            names = std::move(list.names);
            source.digest = std::move(list.digest);
            source.otherSections = std::move(list.otherSections);
            source.status = Source::Status::Read;
        } catch (const FileError &e) {
            source.status = Source::Status::Unreadable;
            source.error = e.message();
        }
    }
    state.packages.load(source, names);
    setChosenGame(state, index);

    int ticked = 0;
    const QSet<QString> marks = state.tickMemory.value(gameKey(game.Path, game.Ini));
    for (int i = 0; i < state.packages.count(); ++i) {
        // The lookup is exact, letter case included: a mark for "HelloMod" does not tick
        // "hellomod". A name listed twice gets both items ticked.
        if (marks.contains(state.packages.name(i))) {
            state.packages.setChecked(i, true);
            ++ticked;
        }
    }
    return ticked;
}

void throwIfUnreadable(const AppState &state)
{
    const Source &source = state.packages.source();
    if (source.status == Source::Status::Unreadable)
        throw FileError(source.error);
}

} // namespace

bool SelectGame(AppState &state, int index)
{
    const int ticked = loadList(state, index);
    throwIfUnreadable(state);
    return ticked > 0;
}

int savedChosenGame(const AppState &state)
{
    // At most one entry is marked when Kelvo wrote the file; of a hand-edited one with
    // several, the last wins.
    for (qsizetype i = state.Games.size() - 1; i >= 0; --i) {
        if (state.Games[i].Checked)
            return int(i);
    }
    return -1;
}

bool wouldReplaceList(const AppState &state, const QList<GameEntry> &games, int index)
{
    const Source &loaded = state.packages.source();
    // Choosing no game replaces the list only when one is loaded.
    if (index < 0 || index >= games.size())
        return loaded.status != Source::Status::None;
    return !sameGame(loaded, games[index]);
}

bool wouldReplaceList(const AppState &state, int index)
{
    return wouldReplaceList(state, state.Games, index);
}

bool applyGameTable(AppState &state, const QList<GameEntry> &games, int chosen)
{
    const bool keep = !wouldReplaceList(state, games, chosen);
    rememberTicks(state);
    // Unset before the table changes, so the chooser's index is not applied to a table it was not
    // made for.
    setChosenGame(state, -1);
    state.Games = games;
    setGameNames(state, gameNames(games));
    if (keep) {
        setChosenGame(state, chosen);
        return state.packages.checkedCount() > 0;
    }
    return SelectGame(state, chosen);
}

void saveGameList(AppState &state, bool backup, bool overwrite)
{
    const Source &source = state.packages.source();
    // A list from a missing or unreadable INI is empty for that reason alone; writing it could
    // wipe out package lines that were never seen.
    if (source.status != Source::Status::Read)
        throw FileError(QStringLiteral("The package list was not read from a game INI, so it is not written anywhere."));
    // An empty digest switches the change check off. If the write throws, markSaved is not reached
    // and the list keeps its unsaved state.
    const QByteArray written
        = WriteEditPackages(source.iniPath, state.packages.names(), backup, overwrite ? QByteArray() : source.digest);
    state.packages.markSaved(written);
}

void reloadGameList(AppState &state)
{
    loadList(state, state.chooser.currentIndex());
    throwIfUnreadable(state);
}

void rememberTicks(AppState &state)
{
    const Source &source = state.packages.source();
    if (source.status == Source::Status::None)
        return;
    QSet<QString> &marks = state.tickMemory[gameKey(source.gamePath, source.gameIni)];
    // The marks are replaced, not merged, so a package unticked since the last call is forgotten.
    marks.clear();
    for (const QString &name : state.packages.checkedNames())
        marks.insert(name);
}

bool FillGameLists(AppState &state)
{
    setGameNames(state, gameNames(state.Games));
    const int chosen = state.chooser.currentIndex();
    for (int i = 0; i < state.Games.size(); ++i) {
        GameEntry row = state.Games[i];
        row.Checked = false;
        state.editor.rows.append(row);
        // Counted from the end because rows may already hold entries: with 2 rows there before,
        // game 1 becomes row 3.
        if (i == chosen)
            state.editor.selectedRow = int(state.editor.rows.size()) - 1;
    }
    state.editor.backupChecked = state.bBackup;
    state.editor.notifyChecked = state.bNotify;
    return chosen >= 0;
}
