#pragma once

#include <QByteArray>
#include <QString>

// Replaces path with data through a temporary file and a rename, so a failed or
// cut-off write leaves the old file as it was. Throws FileError naming the file.
void writeFileAtomically(const QString &path, const QByteArray &data);

// Reads the whole file; throws FileError when it exists but cannot be read.
// A missing file gives an empty array and sets *exists to false when asked.
QByteArray readWholeFile(const QString &path, bool *exists = nullptr);
