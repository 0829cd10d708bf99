#include "compiler/RestoreCompiled.h"

#include "core/AppPaths.h"
#include "packages/PackageState.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryFile>

namespace {

// Copies backup into a new file beside target and gives it target's name; returns
// the reason when that fails, after removing what was written.
QString restoreOne(const QString &backup, const QString &target)
{
    QFile source(backup);
    if (!source.open(QIODevice::ReadOnly))
        return source.errorString();
    const QDateTime modified = QFileInfo(source).lastModified();
    QTemporaryFile copy(target + QStringLiteral(".XXXXXX.restoring"));
    if (!copy.open())
        return copy.errorString();
    QByteArray block(256 * 1024, Qt::Uninitialized);
    for (;;) {
        const qint64 n = source.read(block.data(), block.size());
        if (n < 0)
            return source.errorString();
        if (n == 0)
            break;
        if (copy.write(block.constData(), n) != n)
            return copy.errorString();
    }
    if (!copy.flush())
        return copy.errorString();
    copy.setFileTime(modified, QFileDevice::FileModificationTime);
    // rename() never replaces an existing file: a compiled file that appeared in the
    // meantime stays.
    if (!copy.rename(target))
        return copy.errorString();
    copy.setAutoRemove(false);
    return {};
}

} // namespace

RestoreReport RestoreLastGoodCompiled(const QString &systemDir, const QStringList &packages)
{
    RestoreReport report;
    // A compiled file in any letter case is the one the engine loads.
    const QSet<QString> compiledNames = CompiledPackageNames(systemDir);
    for (const QString &name : packages) {
        if (!AppPaths::isSafePathComponent(name) || compiledNames.contains(name.toLower()))
            continue;
        const QString compiled = AppPaths::joinPath(systemDir, name + QStringLiteral(".u"));
        const QString backup = compiled + QStringLiteral(".backup");
        if (QFileInfo::exists(compiled) || !QFileInfo(backup).isFile())
            continue;
        const QString reason = restoreOne(backup, compiled);
        if (reason.isEmpty())
            report.restored.append(name);
        else
            report.failures.append({ name, compiled, backup, reason });
    }
    return report;
}
