#include "core/LineFile.h"

#include "core/AtomicFile.h"
#include "core/FileError.h"

#include <QFileInfo>
#include <QStringDecoder>
#include <QStringEncoder>
#include <QtAlgorithms>

#include <cstring>

#if defined(__SSE2__) || defined(_M_X64)
#include <emmintrin.h>
#define KELVO_LINE_SCAN_SSE2
#endif

namespace {

// The length of the valid UTF-8 sequence at p[i], or 0 when the byte starts none.
int utf8SequenceLength(const char *p, qsizetype i, qsizetype n)
{
    const auto b = static_cast<unsigned char>(p[i]);
    if (b < 0x80)
        return 1;
    int len;
    char32_t cp;
    if ((b & 0xE0) == 0xC0) {
        len = 2;
        cp = b & 0x1F;
    } else if ((b & 0xF0) == 0xE0) {
        len = 3;
        cp = b & 0x0F;
    } else if ((b & 0xF8) == 0xF0) {
        len = 4;
        cp = b & 0x07;
    } else {
        return 0;
    }
    if (i + len > n)
        return 0;
    for (int k = 1; k < len; ++k) {
        const auto c = static_cast<unsigned char>(p[i + k]);
        if ((c & 0xC0) != 0x80)
            return 0;
        cp = (cp << 6) | (c & 0x3F);
    }
    const char32_t minimum = len == 2 ? 0x80 : len == 3 ? 0x800 : 0x10000;
    if (cp < minimum || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF))
        return 0;
    return len;
}

// True when the bytes hold at least one non-ASCII character and are valid UTF-8.
bool isNonAsciiUtf8(const char *p, qsizetype n)
{
    bool nonAscii = false;
    for (qsizetype i = 0; i < n;) {
        // Runs of ASCII, the bulk of every log and INI, are skipped 32 bytes a time.
        while (i + 32 <= n) {
            quint64 chunk[4];
            std::memcpy(chunk, p + i, 32);
            if ((chunk[0] | chunk[1] | chunk[2] | chunk[3]) & 0x8080808080808080ULL)
                break;
            i += 32;
        }
        while (i < n && static_cast<unsigned char>(p[i]) < 0x80)
            ++i;
        if (i >= n)
            break;
        const int len = utf8SequenceLength(p, i, n);
        if (len == 0)
            return false;
        nonAscii = nonAscii || len > 1;
        i += len;
    }
    return nonAscii;
}

// A byte that is not valid UTF-8 in a file marked as UTF-8 becomes the lone surrogate
// U+DC80..U+DCFF and turns back into the same byte when written, so a stray 8-bit
// character in such a file survives a rewrite.
// QString::fromUtf8 drops a mark at the start of its input, which here is text.
QString fromUtf8KeepingMark(const char *p, qsizetype n)
{
    QStringDecoder decoder(QStringConverter::Utf8, QStringConverter::Flag::ConvertInitialBom | QStringConverter::Flag::Stateless);
    return decoder(QByteArrayView(p, n));
}

QString decodeUtf8KeepingBadBytes(const char *p, qsizetype n)
{
    QString text;
    text.reserve(n);
    qsizetype run = 0;
    for (qsizetype i = 0; i < n;) {
        const int len = utf8SequenceLength(p, i, n);
        if (len > 0) {
            i += len;
            continue;
        }
        text += fromUtf8KeepingMark(p + run, i - run);
        text += QChar(char16_t(0xDC00 | static_cast<unsigned char>(p[i])));
        run = ++i;
    }
    text += fromUtf8KeepingMark(p + run, n - run);
    return text;
}

QByteArray encodeUtf8KeepingBadBytes(QStringView text)
{
    QByteArray out;
    qsizetype run = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t c = text[i].unicode();
        const bool kept = c >= 0xDC80 && c <= 0xDCFF && (i == 0 || !text[i - 1].isHighSurrogate());
        if (!kept)
            continue;
        out += text.mid(run, i - run).toUtf8();
        out += char(c & 0xFF);
        run = i + 1;
    }
    if (run == 0)
        return text.toUtf8();
    out += text.mid(run).toUtf8();
    return out;
}

QString decodeUtf16(const char *data, qsizetype size, QStringConverter::Encoding enc)
{
    // The mark was skipped already; a second one is text and must stay.
    QStringDecoder decoder(enc, QStringConverter::Flag::Stateless | QStringConverter::Flag::ConvertInitialBom);
    QString text = decoder(QByteArrayView(data, size & ~qsizetype(1)));
    if (size & 1)
        text.append(QChar::ReplacementCharacter);
    return text;
}

} // namespace

bool LineEndScanner::next(qsizetype pos, qsizetype *end, qsizetype *after)
{
    const char *d = m_bytes.data();
    const qsizetype n = m_bytes.size();
    qsizetype at = pos;
#ifdef KELVO_LINE_SCAN_SSE2
    const __m128i cr = _mm_set1_epi8('\r'), lf = _mm_set1_epi8('\n');
    for (; n - at >= 16; at += 16) {
        const __m128i block = _mm_loadu_si128(reinterpret_cast<const __m128i *>(d + at));
        if (const int mask = _mm_movemask_epi8(_mm_or_si128(_mm_cmpeq_epi8(block, cr), _mm_cmpeq_epi8(block, lf))); mask != 0) {
            at += qCountTrailingZeroBits(quint32(mask));
            break;
        }
    }
#endif
    while (at < n && d[at] != '\r' && d[at] != '\n')
        ++at;
    if (at >= n)
        return false;
    *end = at;
    *after = at + (d[at] == '\r' && at + 1 < n && d[at + 1] == '\n' ? 2 : 1);
    return true;
}

std::optional<LineFile::Encoding> LineFile::markedEncoding(QByteArrayView bytes, qsizetype *markSize)
{
    const qsizetype n = bytes.size();
    const auto at = [&](qsizetype i) { return static_cast<unsigned char>(bytes[i]); };
    std::optional<Encoding> enc;
    qsizetype mark = 0;
    if (n >= 3 && at(0) == 0xEF && at(1) == 0xBB && at(2) == 0xBF) {
        enc = Encoding::Utf8Bom;
        mark = 3;
    } else if (n >= 2 && at(0) == 0xFF && at(1) == 0xFE) {
        enc = Encoding::Utf16LE;
        mark = 2;
    } else if (n >= 2 && at(0) == 0xFE && at(1) == 0xFF) {
        enc = Encoding::Utf16BE;
        mark = 2;
    }
    if (markSize)
        *markSize = mark;
    return enc;
}

LineFile::Encoding LineFile::detect(QByteArrayView bytes, qsizetype *markSize)
{
    if (const std::optional<Encoding> marked = markedEncoding(bytes, markSize))
        return *marked;
    return isNonAsciiUtf8(bytes.data(), bytes.size()) ? Encoding::Utf8 : Encoding::Ansi;
}

QString LineFile::decodePart(QByteArrayView part, Encoding encoding, const CodePage &codePage)
{
    const char *d = part.data();
    const qsizetype n = part.size();
    switch (encoding) {
    case Encoding::Utf8Bom:
        return decodeUtf8KeepingBadBytes(d, n);
    case Encoding::Utf16LE:
        return decodeUtf16(d, n, QStringConverter::Utf16LE);
    case Encoding::Utf16BE:
        return decodeUtf16(d, n, QStringConverter::Utf16BE);
    case Encoding::Utf8: {
        // A part may begin with a byte-order mark that is text (a line after one that
        // ended); it must stay, where fromUtf8 would drop it.
        QStringDecoder decoder(
            QStringConverter::Utf8, QStringConverter::Flag::Stateless | QStringConverter::Flag::ConvertInitialBom);
        return decoder(QByteArrayView(d, n));
    }
    case Encoding::Ansi:
        break;
    }
    return codePage.decode(part);
}

QString LineFile::decode(const QByteArray &bytes, Encoding *encoding, const CodePage &codePage)
{
    qsizetype mark = 0;
    const Encoding enc = detect(bytes, &mark);
    if (encoding)
        *encoding = enc;
    return decodePart(QByteArrayView(bytes).sliced(mark), enc, codePage);
}

QByteArray LineFile::encode(QStringView text, Encoding encoding, const CodePage &codePage)
{
    switch (encoding) {
    case Encoding::Utf8:
        return encodeUtf8KeepingBadBytes(text);
    case Encoding::Utf8Bom:
        return QByteArray("\xEF\xBB\xBF") + encodeUtf8KeepingBadBytes(text);
    case Encoding::Utf16LE:
    case Encoding::Utf16BE: {
        const bool le = encoding == Encoding::Utf16LE;
        QByteArray out(2 + text.size() * 2, Qt::Uninitialized);
        char *p = out.data();
        *p++ = le ? char(0xFF) : char(0xFE);
        *p++ = le ? char(0xFE) : char(0xFF);
        for (QChar c : text) {
            const char16_t u = c.unicode();
            const char lo = char(u & 0xFF), hi = char(u >> 8);
            *p++ = le ? lo : hi;
            *p++ = le ? hi : lo;
        }
        return out;
    }
    case Encoding::Ansi:
        break;
    }
    // Text the code page cannot hold (a folder named in Cyrillic, say) is written as
    // UTF-8, which reads back as the same text, rather than as question marks.
    if (std::optional<QByteArray> bytes = codePage.encode(text))
        return std::move(*bytes);
    return encodeUtf8KeepingBadBytes(text);
}

QStringList LineFile::splitLines(QStringView text)
{
    QStringList lines;
    const char16_t *d = text.utf16();
    const qsizetype n = text.size();
    qsizetype start = 0;
    for (qsizetype i = 0; i < n; ++i) {
        const char16_t c = d[i];
        if (c != u'\r' && c != u'\n')
            continue;
        lines.append(text.mid(start, i - start).toString());
        if (c == u'\r' && i + 1 < n && d[i + 1] == u'\n')
            ++i;
        start = i + 1;
    }
    if (start < n)
        lines.append(text.mid(start).toString());
    return lines;
}

namespace {

// The line ends found while splitting: which kinds, the first kind and whether the
// text ended with one.
struct LineEnds {
    enum Kind { CrLf = 1, Lf = 2, Cr = 4 };
    int kinds = 0;
    int first = 0;
    bool atEnd = false;

    void add(int kind)
    {
        if (kinds == 0)
            first = kind;
        kinds |= kind;
    }
    // A file whose lines all ended alike keeps its line end; any other gets CR LF
    // after every line.
    void applyTo(LineFile &file) const
    {
        if (kinds == 0) {
            file.lastLineEnded = file.lines.isEmpty(); // one line without an end stays so
            return;
        }
        if ((kinds & (kinds - 1)) != 0)
            return;
        file.lineEnd = first == Lf ? QStringLiteral("\n") : first == Cr ? QStringLiteral("\r") : QStringLiteral("\r\n");
        file.lastLineEnded = atEnd;
    }
};

} // namespace

LineFile LineFile::fromBytes(const QByteArray &bytes, const CodePage &codePage)
{
    LineFile file;
    file.codePage = &codePage;
    qsizetype mark = 0;
    file.encoding = detect(bytes, &mark);
    LineEnds ends;
    if (file.encoding == Encoding::Utf16LE || file.encoding == Encoding::Utf16BE) {
        const QString text = decodePart(QByteArrayView(bytes).sliced(mark), file.encoding);
        file.lines = splitLines(text);
        for (qsizetype i = 0; i < text.size(); ++i) {
            if (text[i] == u'\n')
                ends.add(LineEnds::Lf);
            else if (text[i] == u'\r')
                ends.add(i + 1 < text.size() && text[i + 1] == u'\n' ? (++i, LineEnds::CrLf) : LineEnds::Cr);
        }
        ends.atEnd = text.endsWith(u'\n') || text.endsWith(u'\r');
        ends.applyTo(file);
        return file;
    }
    // In 8-bit and UTF-8 text a CR or LF byte is always a line end, so each line is
    // decoded on its own and the whole text is never held decoded next to its lines.
    const char *d = bytes.constData();
    const qsizetype n = bytes.size();
    qsizetype start = mark;
    LineEndScanner scanner(bytes);
    qsizetype end = 0, after = 0;
    while (scanner.next(start, &end, &after)) {
        file.lines.append(decodePart(QByteArrayView(d + start, end - start), file.encoding, codePage));
        ends.add(after - end == 2 ? LineEnds::CrLf : d[end] == '\n' ? LineEnds::Lf : LineEnds::Cr);
        start = after;
    }
    if (start < n)
        file.lines.append(decodePart(QByteArrayView(d + start, n - start), file.encoding, codePage));
    ends.atEnd = start >= n;
    ends.applyTo(file);
    return file;
}

LineFile LineFile::read(const QString &path)
{
    bool exists = false;
    const QByteArray bytes = readWholeFile(path, &exists);
    if (!exists)
        throw FileError::unableToRead(path);
    return fromBytes(bytes);
}

QByteArray LineFile::toBytes() const
{
    qsizetype total = 0;
    for (const QString &line : lines)
        total += line.size() + lineEnd.size();
    QString text;
    text.reserve(total);
    for (qsizetype i = 0; i < lines.size(); ++i) {
        text += lines[i];
        if (lastLineEnded || i + 1 < lines.size())
            text += lineEnd;
    }
    return encode(text, encoding, *codePage);
}

void LineFile::write(const QString &path) const
{
    writeFileAtomically(path, toBytes());
}
