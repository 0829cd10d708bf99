#pragma once

#include "core/FileError.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QStringView>

class PackageListModel;

// A package line is "EditPackages=<name>": the text before its first "=", blanks
// around it removed, is exactly "EditPackages". Keys such as "EditPackagesInPath",
// "EditPackagesOutPath", "+EditPackages" or "editpackages" are other settings.
bool isEditPackagesLine(QStringView line);

// The package list of a game INI is the package lines of one section: those of
// [Editor.EditorEngine], the section "ucc make" reads, when it holds any, otherwise
// those of the first section that does. Another section's package lines (the editor's
// own list under [UnrealEd.UnrealEdEngine] in UT2003-based games) are not the list and
// are never changed.
struct EditPackagesList {
    QStringList names; // the list's package names, in file order, each taken unchanged
    QString section; // the list's section as written ("" for lines before any section)
    QStringList otherSections; // other sections holding package lines, as written
    QByteArray digest; // identifies the bytes the list was read from
};

EditPackagesList parseEditPackages(const QByteArray &bytes);
// Throws FileError when the file cannot be read.
EditPackagesList readEditPackages(const QString &iniPath);
QStringList readEditPackageNames(const QString &iniPath);

// Replaces the contents of list by the INI's package names, all unticked.
void ReadEditPackages(const QString &iniPath, PackageListModel &list);

// The digest parseEditPackages gives for these bytes.
QByteArray editPackagesDigest(const QByteArray &bytes);

// The file with its list's package lines holding names, in order: the names fill the
// existing package lines of the list's section one by one (a line whose name stays
// keeps its bytes), names beyond them go right after the last of them, lines left over
// are removed. Every other line keeps its bytes and its place; every line keeps its
// line end, and a new line takes the file's most common one (CR LF in a file without
// any). Without any package line the new lines end the [Editor.EditorEngine] section
// (added at the end when missing). The encoding and byte-order mark stay.
QByteArray rewriteEditPackages(const QByteArray &original, const QStringList &names);

// The INI changed on disk since its list was read: writing would lose that change.
class IniChangedError : public FileError
{
public:
    explicit IniChangedError(const QString &path);
    const QString &path() const { return m_path; }

private:
    QString m_path;
};

// Rewrites the INI as rewriteEditPackages does, atomically. With backup, iniPath +
// ".backup" holds the file as it was before. With expectedDigest, the file must still
// hold the bytes of that digest, or IniChangedError is thrown and nothing is written.
// Returns the digest of the bytes written. Throws FileError; the INI is then unchanged.
QByteArray WriteEditPackages(
    const QString &iniPath, const QStringList &names, bool backup, const QByteArray &expectedDigest = {});
