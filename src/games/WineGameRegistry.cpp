/*
 * Lists the games recorded in a Wine prefix and translates Windows paths into host paths.
 * installedApps() parses both registry files on each call, merges the views read from them, and
 * passes each remaining folder through toHostPath(). That method finds the root of the drive in
 * the prefix and then follows the path one component at a time, with matchCase() supplying the
 * spelling on disk.
 */
#include "games/WineGameRegistry.h"

#include "games/WineRegistryFile.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>

namespace {

const QString installedAppsKey = QStringLiteral("Software\\Unreal Technology\\Installed Apps");
const QString installedApps32Key = QStringLiteral("Software\\Wow6432Node\\Unreal Technology\\Installed Apps");

QList<InstalledApp> readView(const WineRegistryFile &reg, const QString &keyPath)
{
    QList<InstalledApp> apps;
    for (const QString &name : reg.subKeys(keyPath))
        apps.append({ name, reg.stringValue(keyPath + QLatin1Char('\\') + name, QStringLiteral("Folder")) });
    return apps;
}

// The entry of folder spelled like name without regard to letter case, or name itself.
QString matchCase(const QString &folder, const QString &name)
{
    if (QFileInfo::exists(folder + QLatin1Char('/') + name))
        return name;
    const QStringList entries = QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    for (const QString &entry : entries) {
        if (entry.compare(name, Qt::CaseInsensitive) == 0)
            return entry;
    }
    return name;
}

} // namespace

WineGameRegistry::WineGameRegistry(QString prefix)
    : m_prefix(std::move(prefix))
{ }

QString WineGameRegistry::defaultPrefix()
{
    const QString fromEnv = qEnvironmentVariable("WINEPREFIX");
    if (!fromEnv.isEmpty())
        return fromEnv;
    return QDir::homePath() + QStringLiteral("/.wine");
}

QList<InstalledApp> WineGameRegistry::installedApps() const
{
    // A file that cannot be opened loads as an empty registry, so a missing prefix ends as an
    // empty list, not as an error.
    const WineRegistryFile machine = WineRegistryFile::load(m_prefix + QStringLiteral("/system.reg"));
    const WineRegistryFile user = WineRegistryFile::load(m_prefix + QStringLiteral("/user.reg"));
    QList<InstalledApp> apps = mergeInstalledApps(
        { readView(machine, installedApps32Key), readView(machine, installedAppsKey), readView(user, installedAppsKey) });
    // Translating after the merge spares the disk lookups for duplicates that were dropped.
    for (InstalledApp &app : apps)
        app.folder = toHostPath(app.folder);
    return apps;
}

QString WineGameRegistry::toHostPath(const QString &windowsPath) const
{
    // "C:\UT2004" captures "C" and "UT2004"; "C:" alone leaves the second capture empty and leads
    // to the root of the drive.
    static const QRegularExpression drivePath(QStringLiteral("^([A-Za-z]):(?:[\\\\/](.*))?$"));
    const QRegularExpressionMatch match = drivePath.match(windowsPath);
    if (!match.hasMatch())
        return windowsPath;

    const QString drive = match.captured(1).toLower();
    // The links are named in lower case ("c:"). canonicalFilePath() follows the link and is empty
    // when its target does not exist; only drive C has a second place to look, the drive_c folder.
    QString root = QFileInfo(m_prefix + QStringLiteral("/dosdevices/") + drive + QLatin1Char(':')).canonicalFilePath();
    if (root.isEmpty() && drive == QLatin1String("c"))
        root = QFileInfo(m_prefix + QStringLiteral("/drive_c")).canonicalFilePath();
    if (root.isEmpty())
        return windowsPath;

    QStringList parts;
    for (const QString &part : match.captured(2).split(QRegularExpression(QStringLiteral("[\\\\/]")), Qt::SkipEmptyParts)) {
        if (part == QLatin1String("."))
            continue;
        // ".." is resolved in the text before the disk is consulted, and at the root of the drive
        // it is dropped: "C:\..\UT2004" means "C:\UT2004".
        if (part == QLatin1String("..")) {
            if (!parts.isEmpty())
                parts.removeLast();
            continue;
        }
        parts.append(part);
    }

    // A drive that maps to "/" starts from an empty path, so that adding "/home" gives "/home" and
    // not "//home". If no component follows, the return below restores the "/".
    QString path = root == QLatin1String("/") ? QString() : root;
    bool exists = true;
    for (const QString &part : parts) {
        // After the first component that does not exist, the rest keep the spelling they came
        // with.
        const QString name = exists ? matchCase(path.isEmpty() ? QStringLiteral("/") : path, part) : part;
        path += QLatin1Char('/') + name;
        exists = exists && QFileInfo::exists(path);
    }
    return path.isEmpty() ? QStringLiteral("/") : path;
}
