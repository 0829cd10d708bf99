/*
 * Supports adding a package to a game: it judges a typed name, creates the package's folder and
 * first class file, and collects the folders and parent classes to offer. Names are compared
 * without letter case throughout, and folders on disk are searched the same way, so the results
 * also hold on file systems that tell case apart. Failures to create something are thrown as
 * FileError, while a rejected name comes back as a value that newPackageMessage turns into a
 * warning.
 */
#include "packages/NewPackage.h"

#include "core/AppPaths.h"
#include "core/FileError.h"
#include "core/TextHelpers.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QSet>

namespace {
constexpr int kMinimumNameLength = 4;
}

// The first failing test decides. " HelloMod" with a leading blank is not found in the list,
// passes the length test with 8 characters and ends as InvalidCharacter; "ab" is TooShort.
NewPackageProblem checkNewPackageName(const QStringList &listed, const QString &name)
{
    // The compiler knows packages without regard to letter case: "hellomod" is "HelloMod".
    if (listed.contains(name, Qt::CaseInsensitive))
        return NewPackageProblem::AlreadyListed;
    const QString trimmed = name.trimmed();
    if (trimmed.isEmpty())
        return NewPackageProblem::Empty;
    if (trimmed.size() < kMinimumNameLength)
        return NewPackageProblem::TooShort;
    // The untrimmed text, so a name with surrounding blanks is refused here.
    if (!IsValidPackageName(name))
        return NewPackageProblem::InvalidCharacter;
    return NewPackageProblem::None;
}

std::optional<Msg> newPackageMessage(NewPackageProblem problem)
{
    switch (problem) {
    case NewPackageProblem::AlreadyListed:
        return Msg::PackageAlreadyListed;
    case NewPackageProblem::Empty:
        return Msg::EnterPackageName;
    case NewPackageProblem::TooShort:
        return Msg::PackageNameTooShort;
    case NewPackageProblem::InvalidCharacter:
        return Msg::PackageNameInvalid;
    // Listed by name instead of through a default, so a compiler that checks enum switches can
    // point out a new problem without a message.
    case NewPackageProblem::None:
        break;
    }
    return std::nullopt;
}

QString classesFolder(const QString &gamePath, const QString &packageName)
{
    return AppPaths::joinPath(AppPaths::packageFolder(gamePath, packageName), QStringLiteral("Classes"));
}

QString skeletonClassPath(const QString &gamePath, const QString &packageName)
{
    return AppPaths::joinPath(classesFolder(gamePath, packageName), packageName + QStringLiteral(".uc"));
}

// A blank parent becomes Actor, and blanks around a given one are dropped: "HelloMod" with " Pawn
// " gives "class HelloMod extends Pawn;".
LineFile skeletonClass(const QString &packageName, const QString &parent)
{
    LineFile file;
    file.encoding = LineFile::Encoding::Ansi;
    file.lines = {
        QStringLiteral("class ") + packageName + QStringLiteral(" extends ")
            + (parent.trimmed().isEmpty() ? QStringLiteral("Actor") : parent.trimmed()) + u';',
        QString(),
        QStringLiteral("defaultproperties"),
        QStringLiteral("{"),
        QStringLiteral("}"),
    };
    return file;
}

void createFolderWithParents(const QString &path)
{
    if (QFileInfo(path).isDir())
        return;
    // Also fails when a plain file already has that name, since the test above accepts only a
    // folder.
    if (!QDir().mkpath(path))
        throw FileError(
            QCoreApplication::translate("NewPackage", "Unable to create the folder %1").arg(QDir::toNativeSeparators(path)));
}

bool isUsablePackageFolderName(const QString &packageName)
{
    return AppPaths::isSafePathComponent(packageName);
}

QString unusablePackageNameMessage(const QString &packageName)
{
    return QCoreApplication::translate("NewPackage",
        "The package name \"%1\" would point outside the game folder, "
        "so no folder or file is made for it.")
        .arg(packageName);
}

void requireUsablePackageFolderName(const QString &packageName)
{
    if (!isUsablePackageFolderName(packageName))
        throw FileError(unusablePackageNameMessage(packageName));
}

void createPackageSkeleton(const QString &gamePath, const QString &packageName, const QString &parent)
{
    // Must come first: the paths below are built from this name.
    requireUsablePackageFolderName(packageName);
    createFolderWithParents(classesFolder(gamePath, packageName));
    const QString classFile = skeletonClassPath(gamePath, packageName);
    // An existing class file is kept, so calling this for a package that already has sources does
    // not overwrite them.
    if (!QFileInfo::exists(classFile))
        skeletonClass(packageName, parent).write(classFile);
}

namespace {

// The Classes folder of a package folder, in any letter case; empty when there is none.
QString classesFolderAnyCase(const QDir &package)
{
    // Goes through the entries because asking for "Classes" directly would miss "classes" on a
    // case-sensitive file system. The first match wins.
    for (const QString &name : package.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        if (name.compare(QLatin1String("Classes"), Qt::CaseInsensitive) == 0)
            return package.filePath(name);
    }
    return {};
}

} // namespace

QStringList unlistedPackageFolders(const QString &gamePath, const QStringList &listed)
{
    QSet<QString> known;
    for (const QString &name : listed)
        known.insert(name.toLower());
    QStringList folders;
    const QDir game(gamePath);
    for (const QString &name : game.entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name | QDir::IgnoreCase)) {
        // The disk is searched last, so only unlisted folders with a valid name are opened.
        if (!known.contains(name.toLower()) && IsValidPackageName(name)
            && !classesFolderAnyCase(QDir(game.filePath(name))).isEmpty())
            folders.append(name);
    }
    return folders;
}

QStringList parentClassChoices(const QString &gamePath, const QStringList &listed)
{
    QStringList classes;
    // Seeded with Actor, which is put in front at the end; an Actor.uc in a listed package would
    // otherwise show it twice.
    QSet<QString> seen { QStringLiteral("actor") };
    const QDir game(gamePath);
    for (const QString &package : listed) {
        // Listed names come from the INI, not from checkNewPackageName, so each is tested before
        // it becomes part of a path.
        if (!isUsablePackageFolderName(package))
            continue;
        const QString folder = classesFolderAnyCase(QDir(game.filePath(package)));
        if (folder.isEmpty())
            continue;
        for (const QFileInfo &file : QDir(folder).entryInfoList(QDir::Files)) {
            if (file.suffix().compare(QLatin1String("uc"), Qt::CaseInsensitive) != 0)
                continue;
            // Cuts only the last suffix: "My.Class.uc" gives "My.Class". Of names differing only
            // in case, the first one found is kept.
            const QString name = file.completeBaseName();
            if (!seen.contains(name.toLower())) {
                seen.insert(name.toLower());
                classes.append(name);
            }
        }
    }
    classes.sort(Qt::CaseInsensitive);
    // Added after sorting so that it stays on top; sorted in, it would fall behind a class such as
    // "Ability".
    classes.prepend(QStringLiteral("Actor"));
    return classes;
}
