#pragma once

#include "core/CodePage.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringList>

#include <optional>

// Finds the line ends of 8-bit or UTF-8 text front to back (in those encodings a CR or
// LF byte is always a line end): a CR, an LF and a CR LF each end a line. Looks at 16
// bytes at a time where the processor can.
class LineEndScanner
{
public:
    explicit LineEndScanner(QByteArrayView bytes)
        : m_bytes(bytes)
    { }
    // The first line end at or after pos: where it starts, and the first byte after it.
    // False when there is none.
    bool next(qsizetype pos, qsizetype *end, qsizetype *after);

private:
    QByteArrayView m_bytes;
};

// A text file as an ordered list of lines. The encoding comes from the byte-order
// mark; without one, valid UTF-8 holding non-ASCII text stays UTF-8, anything else is
// the 8-bit code page (CodePage::ansi() unless one is given). Written back, the
// encoding, mark and code page are those it was read with, and so are the line ends
// when every line ended alike (a last line without one stays so); a file of mixed line
// ends, and one that was not read, gets CR LF after every line.
class LineFile
{
public:
    enum class Encoding { Ansi, Utf8, Utf8Bom, Utf16LE, Utf16BE };

    QStringList lines;
    Encoding encoding = Encoding::Ansi;
    const CodePage *codePage = &CodePage::ansi(); // for Encoding::Ansi; never null
    QString lineEnd = QStringLiteral("\r\n");
    bool lastLineEnded = true; // the last line is followed by lineEnd

    // Throws FileError when the file is missing or unreadable.
    static LineFile read(const QString &path);
    static LineFile fromBytes(const QByteArray &bytes, const CodePage &codePage = CodePage::ansi());
    QByteArray toBytes() const;
    // Atomic replacement; throws FileError naming the file.
    void write(const QString &path) const;

    // The whole text of bytes, and the encoding it was found in.
    static QString decode(const QByteArray &bytes, Encoding *encoding = nullptr, const CodePage &codePage = CodePage::ansi());
    static QByteArray encode(QStringView text, Encoding encoding, const CodePage &codePage = CodePage::ansi());
    // The encoding decode() finds in bytes and the size of its byte-order mark; and
    // part of such bytes (after the mark) decoded as decode() would decode it. Lets a
    // caller decode only the lines it needs: in the 8-bit and UTF-8 encodings a part
    // that starts and ends at a line end decodes to the same text either way (a line
    // end byte is never part of a double-byte character).
    static Encoding detect(QByteArrayView bytes, qsizetype *markSize = nullptr);
    // The encoding bytes' byte-order mark names, and the mark's size; nothing (and 0)
    // without a mark.
    static std::optional<Encoding> markedEncoding(QByteArrayView bytes, qsizetype *markSize = nullptr);
    static QString decodePart(QByteArrayView part, Encoding encoding, const CodePage &codePage = CodePage::ansi());
    // CR, LF and CR LF each end a line; a final line end adds no empty line.
    static QStringList splitLines(QStringView text);
};
