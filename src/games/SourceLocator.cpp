/*
 * Turns the file names in compiler logs into paths on this machine. SourceLocator resolves a
 * single path: outside Windows a drive path goes through the Wine prefix, while a relative one is
 * joined to the System folder and corrected to the letter case on disk. SourcePaths serves whole
 * logs: map() splits off the folder, has mapFolder() resolve and list it once, then looks for the
 * file in that listing. The listings live as long as the object and are not refreshed. shortPath()
 * builds on map() and cuts off the game folder.
 */
#include "games/SourceLocator.h"

#include "core/AppPaths.h"
#include "games/WineGameRegistry.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>

namespace {

bool isDrivePath(const QString &path)
{
    // The colon must be followed by a separator or the end of the text: "C:\A.uc" and "C:" match,
    // "C:A.uc" does not.
    static const QRegularExpression drive(QStringLiteral("^[A-Za-z]:([\\\\/]|$)"));
    return drive.match(path).hasMatch();
}

// A Linux build of ucc may name "classes/a.uc" for "Classes/A.uc"; find what it meant.
QString withRealLetterCase(const QString &absolutePath)
{
    if (QFileInfo::exists(absolutePath))
        return absolutePath;
    const QStringList parts = absolutePath.split(u'/', Qt::SkipEmptyParts);
    QString path;
    bool found = true;
    for (const QString &part : parts) {
        QString name = part;
        // Once a component has no match on disk, found stays false and the remaining ones are
        // appended as given, since there is no real folder left to list.
        if (found && !QFileInfo::exists(path + u'/' + part)) {
            found = false;
            const QStringList entries = QDir(path.isEmpty() ? QStringLiteral("/") : path)
                                            .entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
            for (const QString &entry : entries) {
                if (entry.compare(part, Qt::CaseInsensitive) == 0) {
                    name = entry;
                    found = true;
                    break;
                }
            }
        }
        path += u'/' + name;
    }
    return path;
}

} // namespace

SourceLocator::SourceLocator(QString systemDir, QString winePrefix)
    : m_systemDir(std::move(systemDir))
    , m_winePrefix(std::move(winePrefix))
{
#ifndef Q_OS_WIN
    if (m_winePrefix.isEmpty())
        m_winePrefix = prefixHolding(m_systemDir);
    if (m_winePrefix.isEmpty())
        m_winePrefix = WineGameRegistry::defaultPrefix();
#endif
}

QString SourceLocator::prefixHolding(const QString &folder)
{
    if (folder.isEmpty())
        return {};
    QDir dir(QFileInfo(folder).absoluteFilePath());
    // The folder itself is tested before its parents. "/p/drive_c/UT2004/System" climbs to
    // "/p/drive_c" and gives "/p" if "/p/dosdevices" is a folder; otherwise the climb goes on.
    do {
        if (dir.dirName().compare(QLatin1String("drive_c"), Qt::CaseInsensitive) == 0) {
            QDir prefix = dir;
            if (prefix.cdUp() && QFileInfo(prefix.filePath(QStringLiteral("dosdevices"))).isDir())
                return prefix.absolutePath();
        }
    } while (dir.cdUp());
    return {};
}

QString SourceLocator::locate(const QString &logPath) const
{
    const QString trimmed = logPath.trimmed();
    if (trimmed.isEmpty())
        return {};
#ifdef Q_OS_WIN
    QString path = QDir::fromNativeSeparators(trimmed);
    if (QDir::isRelativePath(path) && !m_systemDir.isEmpty())
        path = AppPaths::joinPath(m_systemDir, path);
    return QDir::cleanPath(path);
#else
    if (isDrivePath(trimmed))
        return WineGameRegistry(m_winePrefix).toHostPath(trimmed);
    // Logs of Windows builds separate with "\" even on relative paths.
    QString path = QString(trimmed).replace(u'\\', u'/');
    if (QDir::isRelativePath(path)) {
        if (m_systemDir.isEmpty())
            return path;
        // The path has to be absolute here, because withRealLetterCase() rebuilds it from the root
        // and puts "/" before each component.
        path = AppPaths::joinPath(QFileInfo(m_systemDir).absoluteFilePath(), path);
    }
    return withRealLetterCase(QDir::cleanPath(path));
#endif
}

SourcePaths::SourcePaths(const QString &systemDir, bool raw)
    : m_locator(systemDir)
    , m_hasSystem(!systemDir.isEmpty())
    , m_raw(raw)
{ }

QString SourcePaths::map(const QString &file)
{
#ifdef Q_OS_WIN
    if (m_raw || file.isEmpty() || (!m_hasSystem && QDir::isRelativePath(file)))
        return file;
    return QDir::toNativeSeparators(m_locator.locate(file));
#else
    const bool drive = file.size() >= 2 && file[1] == u':' && file[0].isLetter() && file[0].unicode() < 0x80;
    if (m_raw || file.isEmpty() || !(drive || (m_hasSystem && QDir::isRelativePath(file))))
        return file;
    // "..\MyMod\Classes\A.uc" splits into the folder "..\MyMod\Classes" and the name "A.uc". A
    // bare "A.uc" belongs to ".", the System folder, and "C:A.uc" to "C:", the root of the drive.
    qsizetype cut = file.size() - 1; // the last separator, -1 for none
    while (cut >= 0 && file[cut] != u'\\' && file[cut] != u'/')
        --cut;
    const QStringView folderName
        = cut < 0 ? (drive ? QStringView(file).left(2) : QStringView(u".")) : QStringView(file).left(cut);
    // A log names a few folders, most of its rows one after another in the same one.
    if (m_lastFolderName.isNull() || folderName != m_lastFolderName) {
        m_lastFolderName = folderName.toString();
        // Folders that could not be mapped are stored too, with an empty path, so they are not
        // tried again for each row.
        auto it = m_folders.constFind(m_lastFolderName);
        if (it == m_folders.cend())
            it = m_folders.insert(m_lastFolderName, mapFolder(m_lastFolderName));
        m_lastFolder = *it;
    }
    const Folder &folder = m_lastFolder;
    if (folder.path.isEmpty())
        return file; // a drive the prefix does not have
    const QStringView name = QStringView(file).mid(cut < 0 ? (drive ? 2 : 0) : cut + 1);
    QString exact = folder.path + u'/';
    exact += name;
    // The exact spelling goes first, as a case-sensitive folder may hold both "A.uc" and "a.uc".
    // This asks the disk, so it also finds a file created after the folder was listed.
    if (QFileInfo::exists(exact))
        return exact;
    for (const QString &entry : folder.entries) {
        if (entry.compare(name, Qt::CaseInsensitive) == 0)
            return folder.path + u'/' + entry;
    }
    // A file that is not there still gets its full path in the mapped folder.
    return exact;
#endif
}

QString SourcePaths::shortPath(const QString &file, const QString &gamePath)
{
    const QString path = QDir::cleanPath(QDir::fromNativeSeparators(map(file)));
    if (!gamePath.isEmpty() && !QDir::isRelativePath(path)) {
        const QString game = QDir::cleanPath(QDir(gamePath).absolutePath());
        // The added "/" keeps "/g/UT2004Old/A.uc" from counting as inside "/g/UT2004"; the + 1
        // below drops that same separator from the result.
        if (path.startsWith(game + u'/', Qt::CaseInsensitive))
            return QDir::toNativeSeparators(path.mid(game.size() + 1));
    }
    return QDir::toNativeSeparators(path);
}

SourcePaths::Folder SourcePaths::mapFolder(const QString &folder) const
{
    const QString path = m_locator.locate(folder);
    // locate() hands a drive path back unchanged when the prefix lacks the drive, so a colon in
    // second place means it was not mapped. The empty Folder then makes map() return the log's own
    // text.
    if (path.isEmpty() || (path.size() >= 2 && path[1] == u':'))
        return {};
    return { path, QDir(path).entryList(QDir::Files | QDir::Hidden | QDir::System) };
}
