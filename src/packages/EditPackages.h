#pragma once

#include <QString>
#include <QStringList>
#include <QStringView>

class PackageListModel;

// A package line is "EditPackages=<name>": the text before its first "=", blanks
// around it removed, is exactly "EditPackages". Keys such as "EditPackagesInPath",
// "EditPackagesOutPath", "+EditPackages" or "editpackages" are other settings.
bool isEditPackagesLine(QStringView line);

// The package names of a game INI in file order, each taken unchanged.
// Throws FileError when the file cannot be read.
QStringList readEditPackageNames(const QString &iniPath);

// Replaces the contents of list by the INI's package names, all unticked.
void ReadEditPackages(const QString &iniPath, PackageListModel &list);

// Rewrites the INI so that its package lines are exactly "EditPackages=" + name for
// each of names, in order, where the first package line stood; every other line keeps
// its bytes, and the file keeps its encoding and byte-order mark. Without any package
// line the new lines end the [Editor.EditorEngine] section (created at the end when
// missing). With backup, iniPath + ".backup" holds the file as it was before.
// Throws FileError; the INI is then unchanged.
void WriteEditPackages(const QString &iniPath, const QStringList &names, bool backup);
