#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

// A text file as an ordered list of lines. The encoding comes from the byte-order
// mark; without one, valid UTF-8 holding non-ASCII text stays UTF-8, anything else is
// the 8-bit code page (Windows-1252, every byte kept). Written back, each line ends
// with CR LF and the encoding and mark are those it was read with.
class LineFile
{
public:
    enum class Encoding { Ansi, Utf8, Utf8Bom, Utf16LE, Utf16BE };

    QStringList lines;
    Encoding encoding = Encoding::Ansi;

    // Throws FileError when the file is missing or unreadable.
    static LineFile read(const QString &path);
    static LineFile fromBytes(const QByteArray &bytes);
    QByteArray toBytes() const;
    // Atomic replacement; throws FileError naming the file.
    void write(const QString &path) const;

    // The whole text of bytes, and the encoding it was found in.
    static QString decode(const QByteArray &bytes, Encoding *encoding = nullptr);
    static QByteArray encode(QStringView text, Encoding encoding);
    // CR, LF and CR LF each end a line; a final line end adds no empty line.
    static QStringList splitLines(QStringView text);
};
