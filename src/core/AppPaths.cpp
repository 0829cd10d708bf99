/*
 * Builds the paths of the program's own files and of a game's files. The game paths are plain
 * joins that never touch the disk, while settingsFile() and languageFile() look at what exists to
 * choose between a place beside the executable and a per-user or installed one. A folder set
 * through setConfigDirOverride() is shared state that settingsFile() consults first on each call.
 */
#include "core/AppPaths.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

namespace {
QString g_configDirOverride;
}

namespace AppPaths {

// Adds a slash only where folder does not end in a separator of either kind: "/g" and "/g/" with
// "System" both give "/g/System". An empty folder leaves name as a relative path.
QString joinPath(const QString &folder, const QString &name)
{
    if (folder.isEmpty())
        return name;
    if (folder.endsWith(u'/') || folder.endsWith(u'\\'))
        return folder + name;
    return folder + u'/' + name;
}

QString appDir()
{
    QString dir = QCoreApplication::applicationDirPath();
    if (!dir.endsWith(u'/'))
        dir += u'/';
    return dir;
}

QString exeStem()
{
    return QFileInfo(QCoreApplication::applicationFilePath()).completeBaseName();
}

void setConfigDirOverride(const QString &folder)
{
    g_configDirOverride = folder;
}

QString settingsFile()
{
    if (!g_configDirOverride.isEmpty())
        return joinPath(g_configDirOverride, QStringLiteral("kelvo.ini"));
    const QString portable = appDir() + QStringLiteral("kelvo.ini");
#ifndef Q_OS_WIN
    // Beside the program only when it is meant to travel: a "portable" file stands
    // there, or a kelvo.ini that is already in use there. Any other install (a
    // writable ~/.local/bin among them) keeps its settings in the user's own folder.
    const QFileInfo file(portable);
    const bool travels = QFileInfo::exists(appDir() + QStringLiteral("portable")) || (file.exists() && file.isWritable());
    if (!travels) {
        const QString dir = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) + QStringLiteral("/kelvo");
        // Made here so that the folder is there when the settings are first written.
        QDir().mkpath(dir);
        return joinPath(dir, QStringLiteral("kelvo.ini"));
    }
#endif
    return portable;
}

QString languageFile(const QString &language)
{
    const QString name = exeStem() + u'.' + language;
    const QString primary = appDir() + name;
#ifndef Q_OS_WIN
    if (!QFileInfo::exists(primary)) {
        // With the program kelvo in /usr/bin and language "int", this gives
        // /usr/share/kelvo/kelvo.int.
        const QString installed = QDir::cleanPath(appDir() + QStringLiteral("../share/kelvo/") + name);
        if (QFileInfo::exists(installed))
            return installed;
    }
#endif
    return primary;
}

QString systemDir(const QString &gamePath)
{
    return joinPath(gamePath, QStringLiteral("System"));
}

QString packageFolder(const QString &gamePath, const QString &packageName)
{
    return joinPath(gamePath, packageName);
}

QString gameIniPath(const QString &gamePath, const QString &iniName)
{
    return joinPath(systemDir(gamePath), iniName);
}

bool isSafePathComponent(const QString &name)
{
    if (name.trimmed().isEmpty() || name == u"." || name == u"..")
        return false;
    if (name.contains(u'/') || name.contains(u'\\') || name.contains(u':') || name.contains(QChar(0)))
        return false;
    // Two dots in a row are refused anywhere, so "a..b" fails while "a.b" passes.
    return !name.contains(QLatin1String(".."));
}

} // namespace AppPaths
