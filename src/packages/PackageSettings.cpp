/*
 * Reads and writes one package's settings on disk: which asset folders exist, and the flags in the
 * .upkg inside its Classes folder. Reader and writer share the path helpers and walk the same name
 * lists by index, so an array position means the same key or folder in both directions. For an
 * unusable name the reader returns its defaults, while the writers call
 * requireUsablePackageFolderName before creating folders.
 */
#include "packages/PackageSettings.h"

#include "core/AppPaths.h"
#include "core/FileError.h"
#include "core/IniStore.h"
#include "packages/NewPackage.h"

#include <QFileInfo>

namespace {
const QString kFlagsSection = QStringLiteral("Flags");
}

const QStringList &assetFolderNames()
{
    // Must keep the order of AssetFolder, whose value is the index here: AssetFolder::Sounds is 1
    // and yields "Sounds".
    static const QStringList names { QStringLiteral("Models"), QStringLiteral("Sounds"), QStringLiteral("Textures") };
    return names;
}

const QStringList &packageFlagNames()
{
    // The position is the index into PackageFlags, so flags[2] belongs to ServerSideOnly; the list
    // needs kPackageFlagCount entries because the loops call at(i) up to that count.
    static const QStringList names { QStringLiteral("AllowDownload"), QStringLiteral("ClientOptional"),
        QStringLiteral("ServerSideOnly"), QStringLiteral("BrokenLinks"), QStringLiteral("Unsecure"), QStringLiteral("Need") };
    return names;
}

QString upkgPath(const QString &gamePath, const QString &packageName)
{
    return AppPaths::joinPath(classesFolder(gamePath, packageName), packageName + QStringLiteral(".upkg"));
}

QString assetFolderPath(const QString &gamePath, const QString &packageName, AssetFolder folder)
{
    return AppPaths::joinPath(AppPaths::packageFolder(gamePath, packageName), assetFolderNames().at(int(folder)));
}

PackageSettingsState readPackageSettings(const QString &gamePath, const QString &packageName)
{
    PackageSettingsState state;
    if (!isUsablePackageFolderName(packageName))
        return state;
    state.packageFolderExists = QFileInfo(AppPaths::packageFolder(gamePath, packageName)).isDir();
    if (!state.packageFolderExists)
        return state;
    for (int i = 0; i < kAssetFolderCount; ++i)
        state.assetFolders[i] = QFileInfo(assetFolderPath(gamePath, packageName, AssetFolder(i))).isDir();
    // The asset folder results found so far are kept; only the flags stay false.
    if (!QFileInfo(classesFolder(gamePath, packageName)).isDir())
        return state;
    const QString path = upkgPath(gamePath, packageName);
    if (!QFileInfo(path).isFile())
        return state;
    state.upkgExists = true;
    const IniDocument doc = IniStore(path).snapshot();
    for (int i = 0; i < kPackageFlagCount; ++i)
        state.flags[i] = doc.ReadBool(kFlagsSection, packageFlagNames().at(i));
    return state;
}

void createPackageClassesFolder(const QString &gamePath, const QString &packageName)
{
    requireUsablePackageFolderName(packageName);
    createFolderWithParents(classesFolder(gamePath, packageName));
}

void writePackageSettings(const QString &gamePath, const QString &packageName,
    const std::array<bool, kAssetFolderCount> &createFolders, const PackageFlags &flags)
{
    requireUsablePackageFolderName(packageName);
    // An unticked box only skips creation; a folder that already exists stays.
    for (int i = 0; i < kAssetFolderCount; ++i) {
        if (createFolders[i])
            createFolderWithParents(assetFolderPath(gamePath, packageName, AssetFolder(i)));
    }
    createFolderWithParents(classesFolder(gamePath, packageName));

    IniStore store(upkgPath(gamePath, packageName));
    IniDocument doc;
    try {
        doc = store.snapshot();
    } catch (const FileError &) {
        // Writing over a file that could not be read would lose what it holds.
        throw FileError::unableToWrite(store.path());
    }
    // False is written out too, so a key that was True before gets replaced.
    for (int i = 0; i < kPackageFlagCount; ++i)
        doc.WriteString(kFlagsSection, packageFlagNames().at(i), flags[i] ? QStringLiteral("True") : QStringLiteral("False"));
    // If this throws, the folders created above remain.
    store.save(doc);
}
