#include "packages/ChangedPackages.h"

#include "core/PackageListModel.h"
#include "packages/PackageState.h"

bool IsPackageChanged(const QString &gamePath, const QString &packageName)
{
    return NeedsCompiling(GetPackageState(gamePath, packageName));
}

QStringList ChangedPackages(const QString &gamePath, const QStringList &packageNames)
{
    const QList<PackageState> states = PackageStates(gamePath, packageNames);
    QStringList changed;
    for (qsizetype i = 0; i < packageNames.size(); ++i) {
        if (NeedsCompiling(states[i]))
            changed.append(packageNames[i]);
    }
    return changed;
}

int TickChangedPackages(const QString &gamePath, PackageListModel &list)
{
    const QList<PackageState> states = PackageStates(gamePath, list.names());
    int ticked = 0;
    for (int i = 0; i < list.count(); ++i) {
        const bool changed = NeedsCompiling(states[i]);
        if (list.isChecked(i) != changed)
            list.setChecked(i, changed);
        ticked += changed ? 1 : 0;
    }
    return ticked;
}
