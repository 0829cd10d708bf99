#include "core/AtomicFile.h"

#include "core/FileError.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <atomic>

#ifdef Q_OS_LINUX
#include <sys/mman.h>
#endif

namespace {

std::atomic<AtomicCommit> g_commit { nullptr };

} // namespace

void setAtomicCommitForTesting(AtomicCommit commit)
{
    g_commit = commit;
}

void writeFileAtomically(const QString &path, const QByteArray &data)
{
    QSaveFile file(path);
    // A read-only target must stay untouched even though the rename would succeed.
    const QFileInfo info(path);
    if (info.exists() && !info.isWritable())
        throw FileError::unableToWrite(path);
    // Unbuffered, so a write the file system cuts short (file size limit, full disk) is
    // seen here; buffered, a small file's short final flush still commits.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
        throw FileError::unableToWrite(path);
    if (file.write(data) != data.size()) {
        file.cancelWriting();
        throw FileError::unableToWrite(path);
    }
    const AtomicCommit commit = g_commit;
    const bool committed = commit ? commit(file) : file.commit();
    if (!committed)
        throw FileError::unableToWrite(path);
}

QByteArray readWholeFile(const QString &path, bool *exists)
{
    QFile file(path);
    const bool present = QFileInfo(path).isFile();
    if (exists)
        *exists = present;
    if (!present)
        return {};
    if (!file.open(QIODevice::ReadOnly | QIODevice::Unbuffered))
        throw FileError::unableToRead(path);
    // Read straight into a buffer of the file's size; a file that grows meanwhile is
    // read on to its end.
    const qint64 size = file.size();
    QByteArray bytes(qsizetype(size), Qt::Uninitialized);
    adviseLargePages(bytes.data(), bytes.size());
    const qint64 got = size > 0 ? file.read(bytes.data(), size) : 0;
    if (got < 0)
        throw FileError::unableToRead(path);
    bytes.truncate(qsizetype(got));
    if (got == size)
        bytes += file.readAll();
    return bytes;
}

void adviseLargePages(void *data, qsizetype size)
{
#ifdef Q_OS_LINUX
    // Only the whole 2 MiB pages inside the buffer; a smaller one gains nothing.
    constexpr quintptr Page = quintptr(2) * 1024 * 1024;
    const quintptr begin = (quintptr(data) + Page - 1) & ~(Page - 1);
    const quintptr end = (quintptr(data) + quintptr(size)) & ~(Page - 1);
    if (end > begin)
        madvise(reinterpret_cast<void *>(begin), size_t(end - begin), MADV_HUGEPAGE);
#else
    Q_UNUSED(data);
    Q_UNUSED(size);
#endif
}
