#pragma once

#include <QString>
#include <QStringList>

class PackageListModel;

// Which packages need compiling again: those whose Classes folder (or a folder below
// it) holds a source newer than the compiled file SystemDir/<name>.u, or that have
// sources and no .u at all; PackageState.h says what a source is. A package without
// sources (a stock package such as Engine) is never counted as changed.
bool isPackageChanged(const QString &gamePath, const QString &packageName);
QStringList changedPackages(const QString &gamePath, const QStringList &packageNames);

// Ticks exactly the changed packages of the list and unticks the others; returns how
// many are ticked.
int tickChangedPackages(const QString &gamePath, PackageListModel &list);
