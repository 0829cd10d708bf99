#include "core/AtomicFile.h"

#include "core/FileError.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <atomic>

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
    if (!file.open(QIODevice::ReadOnly))
        throw FileError::unableToRead(path);
    return file.readAll();
}
