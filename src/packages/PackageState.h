#pragma once

#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>

class UiText;

// Where a listed package stands, from file dates alone. Sources are the files ending in
// .uc, .uci or .upkg (any letter case) in GamePath/<name>/Classes and in every folder
// below it: newer compilers read sub-folders too, and a change there must not go
// unseen. The compiled file is SystemDir/<name>.u. Folder and file names are matched
// without letter case, as the compiler does on every platform.
enum class PackageState {
    UpToDate, // compiled after the last change to its sources
    SourcesChanged, // a source is newer than the compiled file
    NeverCompiled, // sources and no compiled file
    NoSources, // a compiled file and no sources: a stock package
    Missing, // neither: the compiler cannot build it
};

PackageState getPackageState(const QString &gamePath, const QString &packageName);
// The same for a whole list, in its order; each folder is listed at most once.
QList<PackageState> packageStates(const QString &gamePath, const QStringList &packageNames);

// Whether compiling would change the package: its sources are newer than its compiled
// file, or it has never been compiled.
inline bool needsCompiling(PackageState state)
{
    return state == PackageState::SourcesChanged || state == PackageState::NeverCompiled;
}

// The names of the compiled packages in a System folder (its .u files in any letter
// case), without the extension and in lower case.
QSet<QString> compiledPackageNames(const QString &systemDir);

// The package list's tooltip for a state, from the language file.
QString packageStateText(PackageState state, const UiText &ui);
