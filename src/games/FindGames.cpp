#include "games/FindGames.h"

#include "core/Settings.h"
#include "games/GameRegistry.h"

#include <QDir>
#include <QHash>

#include <algorithm>
#include <numeric>

const QStringList &GameIniCandidates()
{
    static const QStringList candidates = {
        QStringLiteral("Unreal.ini"),    QStringLiteral("UnrealTournament.ini"), QStringLiteral("Unreal2.ini"),
        QStringLiteral("UT2003.ini"),    QStringLiteral("UT2004.ini"),           QStringLiteral("System.ini"),
        QStringLiteral("khg.ini"),       QStringLiteral("Rune.ini"),             QStringLiteral("WoT.ini"),
        QStringLiteral("DT.ini"),        QStringLiteral("xiii.ini"),             QStringLiteral("Pariah.ini"),
        QStringLiteral("MobileForces.ini"), QStringLiteral("DeusEx.ini"),        QStringLiteral("DS9.ini"),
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
    QHash<QString, QString> files;
    for (const QString &name : system.entryList(QDir::Files | QDir::Hidden | QDir::System)) {
        const QString key = name.toCaseFolded();
        // With two spellings of one name (only possible off Windows), prefer the exact one.
        if (!files.contains(key) || GameIniCandidates().contains(name))
            files.insert(key, name);
    }
    QStringList found;
    for (const QString &candidate : GameIniCandidates()) {
        const auto it = files.constFind(candidate.toCaseFolded());
        if (it != files.constEnd())
            found.append(*it);
    }
    return found;
}

void FindGames(const GameRegistry &registry, GameEditorState &editor)
{
    editor.rows.clear();
    editor.selectedRow = -1;
    for (const InstalledApp &app : registry.installedApps()) {
        GameRow row{app.name, app.folder, {}, {}};
        QStringList inis = findGameInis(app.folder);
        if (!inis.isEmpty())
            row.ini = inis.takeFirst();
        row.moreInis = inis;
        editor.rows.append(row);
    }
    if (editor.rows.isEmpty())
        return;

    // The first game found stays selected through the sort.
    QList<int> order(editor.rows.size());
    std::iota(order.begin(), order.end(), 0);
    std::stable_sort(order.begin(), order.end(), [&](int a, int b) {
        const QString &x = editor.rows[a].name;
        const QString &y = editor.rows[b].name;
        const int folded = x.compare(y, Qt::CaseInsensitive);
        return folded != 0 ? folded < 0 : x < y;
    });
    QList<GameRow> sorted;
    for (int i : order) {
        if (i == 0)
            editor.selectedRow = int(sorted.size());
        sorted.append(editor.rows[i]);
    }
    editor.rows = sorted;
}
