#pragma once

#include <QByteArray>
#include <QString>

class QSaveFile;

// Replaces path with data through a temporary file and a rename, so a failed or
// cut-off write leaves the old file as it was. Throws FileError naming the file.
void writeFileAtomically(const QString &path, const QByteArray &data);

// The last step of an atomic write: QSaveFile::commit(), which flushes the temporary
// file and renames it over the target. Tests put their own in its place to make the
// commit fail as a full disk or a refused rename would; nullptr restores the real one.
using AtomicCommit = bool (*)(QSaveFile &file);
void setAtomicCommitForTesting(AtomicCommit commit);

// Reads the whole file; throws FileError when it exists but cannot be read.
// A missing file gives an empty array and sets *exists to false when asked.
QByteArray readWholeFile(const QString &path, bool *exists = nullptr);
// Asks the system to back a large buffer not yet touched with large pages (Linux),
// which a big file's text fills with far fewer page faults. Nothing elsewhere.
void adviseLargePages(void *data, qsizetype size);
