#pragma once

#include <QString>
#include <QStringList>

#include <array>

// The asset folders of a package, in the order of the dialog's check boxes.
enum class AssetFolder { Models, Sounds, Textures };
inline constexpr int kAssetFolderCount = 3;
const QStringList &assetFolderNames(); // "Models", "Sounds", "Textures"

// The [Flags] keys of a .upkg, in the order the dialog lists and writes them.
inline constexpr int kPackageFlagCount = 6;
const QStringList &packageFlagNames();
using PackageFlags = std::array<bool, kPackageFlagCount>;

QString upkgPath(const QString &gamePath, const QString &packageName);
QString assetFolderPath(const QString &gamePath, const QString &packageName, AssetFolder folder);

// What a package folder holds now.
struct PackageSettingsState {
    bool packageFolderExists = false;
    std::array<bool, kAssetFolderCount> assetFolders {}; // which exist
    bool upkgExists = false;
    PackageFlags flags {}; // from [Flags]; all false without a .upkg
};

// Looks at the package folder and reads the .upkg. Nothing is read for a name that
// would leave the game folder (all false). Throws FileError for an unreadable .upkg.
PackageSettingsState readPackageSettings(const QString &gamePath, const QString &packageName);

// Creates <package>/Classes with its parents (the answer to "create the missing folder?").
void createPackageClassesFolder(const QString &gamePath, const QString &packageName);

// Creates the ticked asset folders and the Classes folder, then writes all six flags to
// [Flags] in one atomic replacement that keeps every other section and line of the file.
// Throws FileError; a name that would leave the game folder is refused before anything
// is touched.
void writePackageSettings(const QString &gamePath, const QString &packageName,
    const std::array<bool, kAssetFolderCount> &createFolders, const PackageFlags &flags);
