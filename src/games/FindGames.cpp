/*
 * Adds installed games to the game editor as new rows, each with the INI files found for it.
 * FindGames goes through the programs the registry object reports, leaves out those whose folder a
 * row already has, and asks findGameInis about the rest. GameIniCandidates holds the accepted file
 * names, and their order is also the order of preference.
 */
#include "games/FindGames.h"

#include "core/Settings.h"
#include "games/GameRegistry.h"

#include <QDir>
#include <QHash>

#include <algorithm>

const QStringList &GameIniCandidates()
{
    static const QStringList candidates = {
        QStringLiteral("Unreal.ini"),
        QStringLiteral("UnrealTournament.ini"),
        QStringLiteral("Unreal2.ini"),
        QStringLiteral("UT2003.ini"),
        QStringLiteral("UT2004.ini"),
        QStringLiteral("System.ini"),
        QStringLiteral("khg.ini"),
        QStringLiteral("Rune.ini"),
        QStringLiteral("WoT.ini"),
        QStringLiteral("DT.ini"),
        QStringLiteral("xiii.ini"),
        QStringLiteral("Pariah.ini"),
        QStringLiteral("MobileForces.ini"),
        QStringLiteral("DeusEx.ini"),
        QStringLiteral("DS9.ini"),
    };
    return candidates;
}

QStringList findGameInis(const QString &folder)
{
    // A relative folder (an unmapped "C:\..." outside Windows) would be probed against
    // the working folder, and an empty one against the file system's root.
    if (folder.isEmpty() || !QDir::isAbsolutePath(folder))
        return {};
    const QDir system(QDir(folder).filePath(QStringLiteral("System")));
    // Maps the case-folded name to the spelling on disk, so the result names files that can be
    // opened where letter case matters.
    QHash<QString, QString> files;
    for (const QString &name : system.entryList(QDir::Files | QDir::Hidden | QDir::System)) {
        const QString key = name.toCaseFolded();
        // With two spellings of one name (only possible off Windows), prefer the exact one.
        if (!files.contains(key) || GameIniCandidates().contains(name))
            files.insert(key, name);
    }
    QStringList found;
    // Going through the candidates, not the folder, puts the preferred name first: with System.ini
    // and UT2004.ini both present, UT2004.ini leads.
    for (const QString &candidate : GameIniCandidates()) {
        const auto it = files.constFind(candidate.toCaseFolded());
        if (it != files.constEnd())
            found.append(*it);
    }
    return found;
}

int FindGames(const GameRegistry &registry, GameEditorState &editor)
{
    auto known = [&editor](const QString &folder) {
        const QString key = QDir::cleanPath(QDir::fromNativeSeparators(folder));
        return std::any_of(editor.rows.cbegin(), editor.rows.cend(), [&key](const GameEntry &row) {
            return QDir::cleanPath(QDir::fromNativeSeparators(row.Path)).compare(key, Qt::CaseInsensitive) == 0;
        });
    };
    QList<GameEntry> found;
    for (const InstalledApp &app : registry.installedApps()) {
        // An empty folder is not compared, as it would match any row whose path is still blank and
        // the program would be dropped.
        if (!app.folder.isEmpty() && known(app.folder))
            continue;
        GameEntry row;
        row.Name = app.name;
        row.Path = app.folder;
        QStringList inis = findGameInis(app.folder);
        // The first INI is taken out of the list, so moreInis offers only the others.
        if (!inis.isEmpty())
            row.Ini = inis.takeFirst();
        row.moreInis = inis;
        found.append(row);
    }
    std::stable_sort(found.begin(), found.end(), [](const GameEntry &a, const GameEntry &b) {
        const int folded = a.Name.compare(b.Name, Qt::CaseInsensitive);
        return folded != 0 ? folded < 0 : a.Name < b.Name;
    });
    // New rows are sorted among themselves and go to the end, so selectedRow and useRow still
    // point at the same rows.
    editor.rows.append(found);
    return int(found.size());
}
