/*
 * Builds the messages for failed reads and writes, showing the path with the platform's directory
 * separators.
 */
#include "core/FileError.h"

#include <QDir>

FileError FileError::unableToWrite(const QString &path)
{
    return FileError(QStringLiteral("Unable to write to %1").arg(QDir::toNativeSeparators(path)));
}

FileError FileError::unableToRead(const QString &path)
{
    return FileError(QStringLiteral("Unable to read %1").arg(QDir::toNativeSeparators(path)));
}
