/*
 * Tells how a package's compiled file stands against its sources by comparing modification times
 * on disk. Both public state functions go through stateOf, which has FolderLookup find the folders
 * and the compiled file, takes the newest source time from newestSource and chooses the state from
 * the two. The lookup object lives for one call, so its remembered listings serve a whole list of
 * packages but do not outlast the request. Collecting compiled names and choosing a state's text
 * are separate jobs that need no lookup.
 */
#include "packages/PackageState.h"

#include "core/AppPaths.h"
#include "core/UiText.h"

#include <QDateTime>
#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QHash>

namespace {

bool isSource(const QString &fileName)
{
    for (QLatin1String ext : { QLatin1String(".uc"), QLatin1String(".uci"), QLatin1String(".upkg") }) {
        if (fileName.endsWith(ext, Qt::CaseInsensitive))
            return true;
    }
    return false;
}

// Finds entries of folders in any letter case. The exact name is tried first, which
// is the usual case and costs one look-up; a folder is listed only when that fails,
// and only once however many packages are looked up in it.
class FolderLookup
{
public:
    // The entry of folder named name in any letter case; empty when there is none.
    QString find(const QString &folder, const QString &name, QDir::Filters kind)
    {
        const QString exact = AppPaths::joinPath(folder, name);
        const QFileInfo info(exact);
        // A file where a folder is wanted, or the reverse, is no match. A kind without the Dirs
        // flag is taken to mean files.
        if (info.exists() && ((kind & QDir::Dirs) ? info.isDir() : info.isFile()))
            return exact;
        const QHash<QString, QString> &entries = listing(folder, kind);
        const auto it = entries.constFind(name.toLower());
        return it == entries.cend() ? QString() : AppPaths::joinPath(folder, *it);
    }

private:
    const QHash<QString, QString> &listing(const QString &folder, QDir::Filters kind)
    {
        // The last character keeps a folder's two listings apart: "Game/" holds its sub-folders
        // and "Game|" its files.
        const QString key = folder + ((kind & QDir::Dirs) ? u'/' : u'|');
        auto it = m_listings.find(key);
        if (it != m_listings.end())
            return *it;
        QHash<QString, QString> entries;
        const QStringList names = QDir(folder).entryList(kind | QDir::Hidden | QDir::NoDotAndDotDot);
        // Entries that differ only in letter case share one key, so the later one replaces the
        // earlier.
        for (const QString &entry : names)
            entries.insert(entry.toLower(), entry);
        return *m_listings.insert(key, entries);
    }

    QHash<QString, QHash<QString, QString>> m_listings;
};

// The newest modification time of the package's sources; invalid when it has none.
QDateTime newestSource(FolderLookup &lookup, const QString &gamePath, const QString &packageName)
{
    const QString packageDir = lookup.find(gamePath, packageName, QDir::Dirs);
    if (packageDir.isEmpty())
        return {};
    const QString classesDir = lookup.find(packageDir, QStringLiteral("Classes"), QDir::Dirs);
    if (classesDir.isEmpty())
        return {};
    QDateTime newest;
    QDirIterator it(classesDir, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        it.next();
        const QFileInfo file = it.fileInfo();
        if (!isSource(file.fileName()))
            continue;
        const QDateTime time = file.lastModified();
        // An invalid newest means no source has been seen yet, so the first one is taken without
        // comparing.
        if (!newest.isValid() || time > newest)
            newest = time;
    }
    return newest;
}

PackageState stateOf(FolderLookup &lookup, const QString &gamePath, const QString &packageName)
{
    // Checked before the name becomes part of a path; a name that is turned away counts as
    // Missing, not as an error.
    if (gamePath.isEmpty() || !AppPaths::isSafePathComponent(packageName))
        return PackageState::Missing;
    const QDateTime sources = newestSource(lookup, gamePath, packageName);
    const QString compiled = lookup.find(AppPaths::systemDir(gamePath), packageName + QStringLiteral(".u"), QDir::Files);
    // Invalid covers a missing package folder, a missing Classes folder and a Classes folder
    // without source files.
    if (!sources.isValid())
        return compiled.isEmpty() ? PackageState::Missing : PackageState::NoSources;
    if (compiled.isEmpty())
        return PackageState::NeverCompiled;
    // Equal times count as up to date. A source saved at 12:05 against a file compiled at 12:00
    // gives SourcesChanged.
    return sources > QFileInfo(compiled).lastModified() ? PackageState::SourcesChanged : PackageState::UpToDate;
}

} // namespace

PackageState getPackageState(const QString &gamePath, const QString &packageName)
{
    FolderLookup lookup;
    return stateOf(lookup, gamePath, packageName);
}

QList<PackageState> packageStates(const QString &gamePath, const QStringList &packageNames)
{
    FolderLookup lookup;
    QList<PackageState> states;
    states.reserve(packageNames.size());
    // One state is added per name, duplicates and refused names included, because
    // PackageWatch::finish pairs states with names by index.
    for (const QString &name : packageNames)
        states.append(stateOf(lookup, gamePath, name));
    return states;
}

QSet<QString> compiledPackageNames(const QString &systemDir)
{
    QSet<QString> names;
    const QStringList files = QDir(systemDir).entryList(QDir::Files | QDir::Hidden);
    for (const QString &file : files) {
        // The size test leaves out a file called just ".u", which would give an empty name.
        // "Engine.U" becomes "engine".
        if (file.size() > 2 && file.endsWith(QLatin1String(".u"), Qt::CaseInsensitive))
            names.insert(file.chopped(2).toLower());
    }
    return names;
}

QString packageStateText(PackageState state, const UiText &ui)
{
    QString key;
    switch (state) {
    case PackageState::UpToDate:
        key = QStringLiteral("StateUpToDate");
        break;
    case PackageState::SourcesChanged:
        key = QStringLiteral("StateChanged");
        break;
    case PackageState::NeverCompiled:
        key = QStringLiteral("StateNeverCompiled");
        break;
    case PackageState::NoSources:
        key = QStringLiteral("StateNoSources");
        break;
    case PackageState::Missing:
        key = QStringLiteral("StateMissing");
        break;
    }
    // A text the language file leaves empty falls back to the built-in one for the same key.
    const QString text = ui.text(key);
    return text.isEmpty() ? UiText::defaultText(key) : text;
}
