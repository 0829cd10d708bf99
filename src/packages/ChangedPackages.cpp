#include "packages/ChangedPackages.h"

#include "core/AppPaths.h"
#include "core/PackageListModel.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>

namespace {

// The entry of folder named name in any letter case; empty when there is none.
QString entryIgnoringCase(const QString &folder, const QString &name, QDir::Filters kind)
{
    const QString exact = AppPaths::joinPath(folder, name);
    const QFileInfo info(exact);
    if (info.exists() && ((kind & QDir::Dirs) ? info.isDir() : info.isFile()))
        return exact;
    const QStringList entries = QDir(folder).entryList(kind | QDir::Hidden | QDir::NoDotAndDotDot);
    for (const QString &entry : entries) {
        if (entry.compare(name, Qt::CaseInsensitive) == 0)
            return AppPaths::joinPath(folder, entry);
    }
    return {};
}

bool isSource(const QString &fileName)
{
    for (QLatin1String ext : {QLatin1String(".uc"), QLatin1String(".uci"), QLatin1String(".upkg")}) {
        if (fileName.endsWith(ext, Qt::CaseInsensitive))
            return true;
    }
    return false;
}

// The newest modification time of the package's sources; invalid when it has none.
QDateTime newestSource(const QString &gamePath, const QString &packageName)
{
    const QString packageDir = entryIgnoringCase(gamePath, packageName, QDir::Dirs);
    if (packageDir.isEmpty())
        return {};
    const QString classesDir = entryIgnoringCase(packageDir, QStringLiteral("Classes"), QDir::Dirs);
    if (classesDir.isEmpty())
        return {};
    QDateTime newest;
    const QFileInfoList files = QDir(classesDir).entryInfoList(QDir::Files | QDir::Hidden);
    for (const QFileInfo &file : files) {
        if (!isSource(file.fileName()))
            continue;
        const QDateTime time = file.lastModified();
        if (!newest.isValid() || time > newest)
            newest = time;
    }
    return newest;
}

} // namespace

bool IsPackageChanged(const QString &gamePath, const QString &packageName)
{
    if (gamePath.isEmpty() || !AppPaths::isSafePathComponent(packageName))
        return false;
    const QDateTime sources = newestSource(gamePath, packageName);
    if (!sources.isValid())
        return false;
    const QString compiled = entryIgnoringCase(AppPaths::systemDir(gamePath), packageName + QStringLiteral(".u"), QDir::Files);
    if (compiled.isEmpty())
        return true;
    return sources > QFileInfo(compiled).lastModified();
}

QStringList ChangedPackages(const QString &gamePath, const QStringList &packageNames)
{
    QStringList changed;
    for (const QString &name : packageNames) {
        if (IsPackageChanged(gamePath, name))
            changed.append(name);
    }
    return changed;
}

int TickChangedPackages(const QString &gamePath, PackageListModel &list)
{
    int ticked = 0;
    for (int i = 0; i < list.count(); ++i) {
        const bool changed = IsPackageChanged(gamePath, list.name(i));
        if (list.isChecked(i) != changed)
            list.setChecked(i, changed);
        ticked += changed ? 1 : 0;
    }
    return ticked;
}
