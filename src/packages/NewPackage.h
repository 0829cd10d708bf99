#pragma once

#include "core/LineFile.h"
#include "core/UiText.h"

#include <QString>
#include <QStringList>

#include <optional>

// What the Add Package dialog finds wrong with a typed name, in the order it checks.
enum class NewPackageProblem {
    None,
    AlreadyListed, // Msg5: the exact name (letter case counts) is in the list
    Empty, // Msg6
    TooShort, // Msg7: fewer than 4 characters once trimmed
    InvalidCharacter, // Msg8: anything but an ASCII letter, digit or "_"
};

// name is the text as typed; the blank and length tests use it trimmed, the others as is.
NewPackageProblem checkNewPackageName(const QStringList &listed, const QString &name);
// The warning for a problem; none for None.
std::optional<Msg> newPackageMessage(NewPackageProblem problem);

// <game folder>/<name>/Classes and the first class file in it.
QString classesFolder(const QString &gamePath, const QString &packageName);
QString skeletonClassPath(const QString &gamePath, const QString &packageName);

// The five-line first class of a new package: 8-bit, no mark, CR LF line ends. It
// extends parent (Actor unless given).
LineFile skeletonClass(const QString &packageName, const QString &parent = QStringLiteral("Actor"));

// Creates the Classes folder with its parents and, unless the file is there already,
// the skeleton class. Throws FileError; a name that would leave the game folder is
// refused before anything is touched.
void createPackageSkeleton(const QString &gamePath, const QString &packageName, const QString &parent = QStringLiteral("Actor"));

// The game's package folders (those with a Classes folder, any letter case) that the
// list does not name (letter case aside), sorted: what Add Package offers.
QStringList unlistedPackageFolders(const QString &gamePath, const QStringList &listed);
// The classes a new package's first class may extend: Actor first, then the classes of
// the listed packages that have sources (their Classes/*.uc file names), sorted.
QStringList parentClassChoices(const QString &gamePath, const QStringList &listed);

// Creates path with every missing parent; an existing folder is left alone.
// Throws FileError when it cannot.
void createFolderWithParents(const QString &path);

// True when the name can become a folder right under the game folder.
bool isUsablePackageFolderName(const QString &packageName);
// The text that tells the user why such a name is refused.
QString unusablePackageNameMessage(const QString &packageName);
// Throws FileError with that text when the name is not usable.
void requireUsablePackageFolderName(const QString &packageName);
