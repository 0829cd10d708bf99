/*
 * Sets compiled .u files aside for one run and afterwards puts back those the run did not rebuild.
 * begin() makes a fresh folder and must succeed before hold(), which moves a file there and
 * remembers its package; release() then drops or returns each held file. Both directions go
 * through moveKeepingTimes(), which tries a rename and falls back to copyKeepingTimes(). These
 * helpers report failure as text, so an empty string means success.
 */
#include "compiler/RestoreCompiled.h"

#include "core/AppPaths.h"
#include "packages/PackageState.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTemporaryFile>

#include <filesystem>
#include <system_error>

namespace {

std::filesystem::path nativePath(const QString &path)
{
#ifdef Q_OS_WIN
    return std::filesystem::path(QDir::toNativeSeparators(path).toStdWString());
#else
    return std::filesystem::path(QFile::encodeName(path).toStdString());
#endif
}

} // namespace

QString copyKeepingTimes(const QString &source, const QString &target)
{
    QFile in(source);
    if (!in.open(QIODevice::ReadOnly))
        return in.errorString();
    const QDateTime modified = QFileInfo(source).lastModified();
    const QFileDevice::Permissions permissions = in.permissions();
    // Made beside target so that the final rename stays within one file system. Until that rename,
    // every early return lets the destructor delete the partial copy.
    QTemporaryFile copy(target + QStringLiteral(".XXXXXX.kelvo"));
    if (!copy.open())
        return copy.errorString();
    QByteArray block(qsizetype(256) * 1024, Qt::Uninitialized);
    for (;;) {
        const qint64 n = in.read(block.data(), block.size());
        if (n < 0)
            return in.errorString();
        if (n == 0)
            break;
        if (copy.write(block.constData(), n) != n)
            return copy.errorString();
    }
    // Flushed before the time is set: data still buffered would be written later and give the copy
    // a new modification time.
    if (!copy.flush())
        return copy.errorString();
    copy.setPermissions(permissions);
    copy.setFileTime(modified, QFileDevice::FileModificationTime);
    // rename() never replaces an existing file: one that appeared meanwhile stays.
    if (!copy.rename(target))
        return copy.errorString();
    // After the rename this object stands for target itself, so automatic removal would delete the
    // finished copy.
    copy.setAutoRemove(false);
    return {};
}

QString moveKeepingTimes(const QString &source, const QString &target)
{
    // std::filesystem::rename can replace an existing file, so target is checked first.
    if (QFileInfo::exists(target))
        return QStringLiteral("%1 exists").arg(QDir::toNativeSeparators(target));
    // A plain rename where one file system holds both. Not QFile::rename: across file
    // systems it copies by itself and the copy loses the times.
    std::error_code error;
    std::filesystem::rename(nativePath(source), nativePath(target), error);
    if (!error)
        return {};
    // Any rename error leads here, not only a crossing of file systems; if the copy fails too, its
    // reason is the one returned.
    const QString reason = copyKeepingTimes(source, target);
    if (!reason.isEmpty())
        return reason;
    QFile original(source);
    // When source cannot be removed, the new copy is taken away again, so the file does not end up
    // in both places.
    if (!original.remove()) {
        const QString why = original.errorString();
        QFile::remove(target);
        return why;
    }
    return {};
}

HeldCompiledFiles::~HeldCompiledFiles()
{
    // A run that never ended (the program quit meanwhile) still puts back what it took.
    if (!m_packages.isEmpty())
        release();
}

QString HeldCompiledFiles::begin(const QString &systemDir, const QString &parentDir)
{
    m_systemDir = systemDir;
    m_packages.clear();
    const QString parent = parentDir.isEmpty()
        ? QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation) + QStringLiteral("/kelvo/held")
        : parentDir;
    if (!QDir().mkpath(parent))
        return QStringLiteral("%1 cannot be made").arg(QDir::toNativeSeparators(parent));
    QTemporaryDir folder(parent + QStringLiteral("/run-XXXXXX"));
    if (!folder.isValid())
        return folder.errorString();
    // Otherwise the folder would be deleted on return from here, before hold() could use it.
    folder.setAutoRemove(false);
    m_folder = folder.path();
    return {};
}

QString HeldCompiledFiles::hold(const QString &package)
{
    if (m_folder.isEmpty())
        return QStringLiteral("no folder to hold it in");
    const QString compiled = AppPaths::joinPath(m_systemDir, package + QStringLiteral(".u"));
    const QString reason = moveKeepingTimes(compiled, AppPaths::joinPath(m_folder, package + QStringLiteral(".u")));
    // Only a file that was really moved is listed, so release() does not try to return one that
    // stayed in place.
    if (reason.isEmpty())
        m_packages.append(package);
    return reason;
}

RestoreReport HeldCompiledFiles::release()
{
    RestoreReport report;
    // A compiled file in any letter case is the one the engine loads.
    const QSet<QString> compiledNames = compiledPackageNames(m_systemDir);
    QStringList stillHeld;
    for (const QString &package : std::as_const(m_packages)) {
        const QString held = AppPaths::joinPath(m_folder, package + QStringLiteral(".u"));
        if (compiledNames.contains(package.toLower())) {
            QFile::remove(held); // rebuilt in this run
            continue;
        }
        const QString compiled = AppPaths::joinPath(m_systemDir, package + QStringLiteral(".u"));
        const QString reason = moveKeepingTimes(held, compiled);
        if (reason.isEmpty()) {
            report.restored.append(package);
        } else {
            report.failures.append({ package, compiled, held, reason });
            stillHeld.append(package);
        }
    }
    // What could not be put back stays in the folder the report names.
    if (stillHeld.isEmpty() && !m_folder.isEmpty())
        QDir().rmdir(m_folder);
    // Cleared even after failures, so the destructor does not try again and the report is what
    // still names those files.
    m_packages.clear();
    return report;
}
