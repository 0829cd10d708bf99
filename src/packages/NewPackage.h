#pragma once

#include "core/LineFile.h"

#include <QString>
#include <QStringList>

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
// The language-file key of the warning for a problem; empty for None.
QString newPackageMessageKey(NewPackageProblem problem);

// <game folder>/<name>/Classes and the first class file in it.
QString classesFolder(const QString &gamePath, const QString &packageName);
QString skeletonClassPath(const QString &gamePath, const QString &packageName);

// The five-line first class of a new package: 8-bit, no mark, CR LF line ends.
LineFile skeletonClass(const QString &packageName);

// Creates the Classes folder with its parents and, unless the file is there already,
// the skeleton class. Throws FileError; a name that would leave the game folder is
// refused before anything is touched.
void createPackageSkeleton(const QString &gamePath, const QString &packageName);

// Creates path with every missing parent; an existing folder is left alone.
// Throws FileError when it cannot.
void createFolderWithParents(const QString &path);

// True when the name can become a folder right under the game folder.
bool isUsablePackageFolderName(const QString &packageName);
// The text that tells the user why such a name is refused.
QString unusablePackageNameMessage(const QString &packageName);
// Throws FileError with that text when the name is not usable.
void requireUsablePackageFolderName(const QString &packageName);
