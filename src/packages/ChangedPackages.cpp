/*
 * Puts package states through needsCompiling, for one package, a list of names or a list model's
 * ticks.
 */
#include "packages/ChangedPackages.h"

#include "core/PackageListModel.h"
#include "packages/PackageState.h"

bool isPackageChanged(const QString &gamePath, const QString &packageName)
{
    return needsCompiling(getPackageState(gamePath, packageName));
}

QStringList changedPackages(const QString &gamePath, const QStringList &packageNames)
{
    // States pair with names by index below, so packageStates must return one per name, in the
    // same order.
    const QList<PackageState> states = packageStates(gamePath, packageNames);
    QStringList changed;
    for (qsizetype i = 0; i < packageNames.size(); ++i) {
        if (needsCompiling(states[i]))
            changed.append(packageNames[i]);
    }
    return changed;
}

int tickChangedPackages(const QString &gamePath, PackageListModel &list)
{
    const QList<PackageState> states = packageStates(gamePath, list.names());
    int ticked = 0;
    for (int i = 0; i < list.count(); ++i) {
        const bool changed = needsCompiling(states[i]);
        if (list.isChecked(i) != changed)
            list.setChecked(i, changed);
        // Rows that were already ticked count too: with two changed rows, one ticked before, only
        // one gets ticked here but 2 is returned.
        ticked += changed ? 1 : 0;
    }
    return ticked;
}
