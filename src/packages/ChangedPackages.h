#pragma once

#include <QString>
#include <QStringList>

class PackageListModel;

// Which packages need compiling again: those whose Classes folder holds a source newer
// than the compiled file SystemDir/<name>.u, or that have sources and no .u at all.
// Sources are the files ending in .uc, .uci or .upkg (any letter case) directly in the
// Classes folder: the compiler reads those and nothing else. A package without
// sources (a stock package such as Engine) is never counted as changed. Folder and file
// names are matched without letter case, as the compiler does on every platform.
bool IsPackageChanged(const QString &gamePath, const QString &packageName);
QStringList ChangedPackages(const QString &gamePath, const QStringList &packageNames);

// Ticks exactly the changed packages of the list and unticks the others; returns how
// many are ticked.
int TickChangedPackages(const QString &gamePath, PackageListModel &list);
