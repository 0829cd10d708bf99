#include "compiler/LogParser.h"

#include "core/LineFile.h"
#include "core/TextHelpers.h"

#include <QtAlgorithms>

#include <algorithm>
#include <cstring>

#if defined(__SSE2__) || defined(_M_X64)
#include <emmintrin.h>
#define KELVO_LOG_SCAN_SSE2
#endif
#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#include <immintrin.h>
#define KELVO_LOG_SCAN_AVX2
#endif

namespace {

bool isBlank(QChar c)
{
    return c == u' ' || c == u'\t';
}

// Whether the line holds "Error:" and whether it holds "Warning:". Every such mark ends
// in a colon and log lines have few colons, so only the colons are visited.
struct Marks {
    bool error = false;
    bool warning = false;
};

// Whether the text just before end is word (ASCII).
template <qsizetype N> bool endsAt(QStringView text, qsizetype end, const char (&word)[N])
{
    constexpr qsizetype size = N - 1;
    if (end < size)
        return false;
    const char16_t *at = text.utf16() + end - size;
    for (qsizetype i = 0; i < size; ++i) {
        if (at[i] != char16_t(word[i]))
            return false;
    }
    return true;
}

Marks findMarks(QStringView line)
{
    Marks marks;
    qsizetype p = line.indexOf(u':');
    while (p >= 0) {
        if (endsAt(line, p, "Error")) {
            marks.error = true;
            break;
        }
        if (endsAt(line, p, "Warning"))
            marks.warning = true;
        p = line.indexOf(u':', p + 1);
    }
    return marks;
}

// UE3 logs put "[0012.34] " before every line.
QStringView withoutTimestamp(QStringView line)
{
    if (line.startsWith(u'[')) {
        const qsizetype close = line.indexOf(u']');
        if (close > 0)
            return line.mid(close + 1).trimmed();
    }
    return line;
}

// The text after "Critical:" when the line is one a crashed compiler writes.
std::optional<QStringView> criticalText(QStringView line)
{
    if (line.isEmpty() || (line.front() != u'C' && line.front() != u'['))
        return std::nullopt;
    static constexpr QLatin1String tag("Critical:");
    const QStringView body = withoutTimestamp(line);
    if (!body.startsWith(tag))
        return std::nullopt;
    return body.mid(tag.size()).trimmed();
}

// The last word before the line's first colon: "Error" in 'Error: ...', and also in
// '[0000.54] Error: ...'.
QStringView typeWord(QStringView head)
{
    head = head.trimmed();
    qsizetype start = head.size();
    while (start > 0 && !head[start - 1].isSpace())
        --start;
    return head.mid(start);
}

struct Location {
    qsizetype open = -1; // the "(" before the digits
    qsizetype close = -1; // the ")" after them
    qsizetype colon = -1; // the ":" that follows, blanks between allowed
};

// Whether the text before "(digits)" names a source file: it holds a path separator
// or ends in a script extension. "Error: Too many errors (100): aborting" names none.
bool looksLikeFile(QStringView text)
{
    text = text.trimmed();
    if (text.contains(u'\\') || text.contains(u'/'))
        return true;
    for (QLatin1String extension : { QLatin1String(".uc"), QLatin1String(".uci") }) {
        if (text.size() > extension.size() && text.endsWith(extension, Qt::CaseInsensitive))
            return true;
    }
    return false;
}

// The first "(digits)" followed by blanks and ":" that has a file before it.
Location findLocation(QStringView text)
{
    qsizetype open = text.indexOf(u'(');
    while (open >= 0) {
        qsizetype i = open + 1;
        while (i < text.size() && text[i].unicode() >= u'0' && text[i].unicode() <= u'9')
            ++i;
        if (i > open + 1 && i < text.size() && text[i] == u')') {
            const qsizetype close = i;
            ++i;
            while (i < text.size() && isBlank(text[i]))
                ++i;
            if (i < text.size() && text[i] == u':' && looksLikeFile(text.left(open)))
                return { open, close, i };
        }
        open = text.indexOf(u'(', open + 1);
    }
    return {};
}

// Drops the severity word that follows a source location: "Error," and "Warning," in
// most engines, "error:" and "warning :" in others.
QStringView withoutSeverity(QStringView text)
{
    text = text.trimmed();
    for (QLatin1String word : { QLatin1String("error"), QLatin1String("warning") }) {
        if (!text.startsWith(word, Qt::CaseInsensitive))
            continue;
        qsizetype i = word.size();
        while (i < text.size() && isBlank(text[i]))
            ++i;
        if (i < text.size() && (text[i] == u',' || text[i] == u':'))
            return text.mid(i + 1).trimmed();
    }
    return text;
}

} // namespace

ErrorRow ErrorRowView::toRow() const
{
    return { line.toString(), type.toString(), message.toString(), file.toString() };
}

namespace {

// The row of a line known to hold a mark and not to be a crash report.
ErrorRowView markedLineRow(QStringView line)
{
    const qsizetype firstColon = line.indexOf(u':');
    ErrorRowView row;
    row.type = typeWord(line.left(firstColon));
    const QStringView rest = line.mid(firstColon + 1);

    const Location loc = findLocation(rest);
    if (loc.open >= 0) {
        row.line = rest.mid(loc.open + 1, loc.close - loc.open - 1);
        row.file = rest.left(loc.open).trimmed();
        row.message = withoutSeverity(rest.mid(loc.colon + 1));
    } else {
        row.message = rest.trimmed();
    }
    return row;
}

} // namespace

std::optional<ErrorRowView> parseLogLineView(QStringView line)
{
    const Marks marks = findMarks(line);
    if (!marks.error && !marks.warning)
        return std::nullopt;
    if (criticalText(line))
        return std::nullopt;
    return markedLineRow(line);
}

std::optional<ErrorRow> parseLogLine(QStringView line)
{
    if (const std::optional<ErrorRowView> row = parseLogLineView(line))
        return row->toRow();
    return std::nullopt;
}

QString logSummaryText(const QString &firstLine, bool success, const QString &msgFailure, const QString &msgSuccess)
{
    const QString first = firstLine.isNull() ? QString() : ExtractField(firstLine, u',', 2);
    return (success ? msgSuccess : msgFailure) + QStringLiteral(", ") + first;
}

QString logSummaryText(const QStringList &lines, bool success, const QString &msgFailure, const QString &msgSuccess)
{
    return logSummaryText(lines.isEmpty() ? QString() : lines.first(), success, msgFailure, msgSuccess);
}

namespace {

// The parse of one log, fed its lines in order; lines holding no "Error:", "Warning:"
// or "Critical:" may be left out, they change nothing. Each row goes to onRow as it is
// found, its texts views of the line.
class LogScan
{
public:
    explicit LogScan(const LogRowSink &onRow)
        : m_onRow(onRow)
    { }

    void line(QStringView line)
    {
        if (const std::optional<QStringView> text = criticalText(line)) {
            // 'Critical: appError called:' comes first, the reason on the next line,
            // then the call history; only the reason is worth a row.
            m_success = false;
            if (!m_critical)
                m_firstCritical = text->toString();
            m_critical = true;
            if (m_reasonShown)
                return;
            QStringView reason = *text;
            static constexpr QLatin1String appError("appError called:");
            if (reason.startsWith(appError))
                reason = reason.mid(appError.size()).trimmed();
            if (!reason.isEmpty()) {
                m_onRow({ QStringView(), CriticalType, reason, QStringView() });
                m_reasonShown = true;
            }
            return;
        }
        const Marks marks = findMarks(line);
        if (!marks.error && !marks.warning)
            return;
        m_onRow(markedLineRow(line));
        if (marks.error)
            m_success = false;
    }

    // Reports a crash whose reason no line gave; whether the log reports success.
    bool finish()
    {
        if (m_critical && !m_reasonShown)
            m_onRow({ QStringView(), CriticalType, m_firstCritical, QStringView() });
        return m_success;
    }

private:
    static constexpr QStringView CriticalType = u"Critical";
    const LogRowSink &m_onRow;
    bool m_success = true;
    bool m_critical = false;
    bool m_reasonShown = false;
    QString m_firstCritical;
};

bool endsWith(const char *begin, const char *colon, QLatin1String word)
{
    return colon - begin >= word.size() && std::memcmp(colon - word.size(), word.data(), size_t(word.size())) == 0;
}

bool isLineEnd(char c)
{
    return c == '\n' || c == '\r';
}

// A colon that may end "Error", "Warning" or "Critical": the byte before it is r, g or
// l and the fourth before it r, n or i as in those words. Other colons ("Log:",
// "Heading:") cannot end a mark. The SIMD forms test 16 or 32 bytes at a time; each
// leaves p at its match, or at the first byte it did not test.
bool isMarkCandidate(const char *q)
{
    return *q == ':' && ((q[-1] == 'r' && q[-4] == 'r') || (q[-1] == 'g' && q[-4] == 'n') || (q[-1] == 'l' && q[-4] == 'i'));
}

#ifdef KELVO_LOG_SCAN_SSE2
bool findMarkCandidateSse2(const char *&p, const char *end)
{
    const auto load = [](const char *q) { return _mm_loadu_si128(reinterpret_cast<const __m128i *>(q)); };
    const auto is = [](__m128i bytes, char c) { return _mm_cmpeq_epi8(bytes, _mm_set1_epi8(c)); };
    for (; end - p >= 16; p += 16) {
        // Most blocks hold no colon at all; only those that do are looked at closer.
        const __m128i colons = is(load(p), ':');
        if (_mm_movemask_epi8(colons) == 0)
            continue;
        const __m128i before1 = load(p - 1), before4 = load(p - 4);
        const __m128i words = _mm_or_si128(
            _mm_or_si128(_mm_and_si128(is(before1, 'r'), is(before4, 'r')), _mm_and_si128(is(before1, 'g'), is(before4, 'n'))),
            _mm_and_si128(is(before1, 'l'), is(before4, 'i')));
        if (const int mask = _mm_movemask_epi8(_mm_and_si128(colons, words)); mask != 0) {
            p += qCountTrailingZeroBits(quint32(mask));
            return true;
        }
    }
    return false;
}
#endif

#ifdef KELVO_LOG_SCAN_AVX2
// Written out without helpers: a lambda would not take on the function's target.
__attribute__((target("avx2"))) bool findMarkCandidateAvx2(const char *&p, const char *end)
{
    const __m256i colon = _mm256_set1_epi8(':'), r = _mm256_set1_epi8('r'), g = _mm256_set1_epi8('g');
    const __m256i l = _mm256_set1_epi8('l'), n = _mm256_set1_epi8('n'), i = _mm256_set1_epi8('i');
    for (; end - p >= 32; p += 32) {
        const __m256i colons = _mm256_cmpeq_epi8(_mm256_loadu_si256(reinterpret_cast<const __m256i *>(p)), colon);
        if (_mm256_movemask_epi8(colons) == 0)
            continue;
        const __m256i before1 = _mm256_loadu_si256(reinterpret_cast<const __m256i *>(p - 1));
        const __m256i before4 = _mm256_loadu_si256(reinterpret_cast<const __m256i *>(p - 4));
        const __m256i words
            = _mm256_or_si256(_mm256_or_si256(_mm256_and_si256(_mm256_cmpeq_epi8(before1, r), _mm256_cmpeq_epi8(before4, r)),
                                  _mm256_and_si256(_mm256_cmpeq_epi8(before1, g), _mm256_cmpeq_epi8(before4, n))),
                _mm256_and_si256(_mm256_cmpeq_epi8(before1, l), _mm256_cmpeq_epi8(before4, i)));
        if (const int mask = _mm256_movemask_epi8(_mm256_and_si256(colons, words)); mask != 0) {
            p += qCountTrailingZeroBits(quint32(mask));
            return true;
        }
    }
    return false;
}

const bool HasAvx2 = __builtin_cpu_supports("avx2");
#endif

// The first mark candidate in [p, end); begin is where the text starts.
const char *nextMarkCandidate(const char *begin, const char *p, const char *end)
{
    // No mark fits before begin + 5, and the tests look 4 bytes back.
    if (end - begin < 5)
        return nullptr;
    p = std::max(p, begin + 5);
#ifdef KELVO_LOG_SCAN_AVX2
    if (HasAvx2 && findMarkCandidateAvx2(p, end))
        return p;
#endif
#ifdef KELVO_LOG_SCAN_SSE2
    if (findMarkCandidateSse2(p, end))
        return p;
#endif
    for (; p < end; ++p) {
        if (isMarkCandidate(p))
            return p;
    }
    return nullptr;
}

bool isAscii(const char *begin, const char *end)
{
#ifdef KELVO_LOG_SCAN_SSE2
    int high = 0;
    for (; end - begin >= 16; begin += 16)
        high |= _mm_movemask_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i *>(begin)));
    if (high != 0)
        return false;
#endif
    quint64 any = 0;
    for (; end - begin >= 8; begin += 8) {
        quint64 word;
        std::memcpy(&word, begin, 8);
        any |= word;
    }
    for (; begin < end; ++begin)
        any |= static_cast<unsigned char>(*begin);
    return (any & 0x8080808080808080ULL) == 0;
}

#ifdef KELVO_LOG_SCAN_SSE2
int lineEndMask(const char *p)
{
    const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i *>(p));
    return _mm_movemask_epi8(
        _mm_or_si128(_mm_cmpeq_epi8(bytes, _mm_set1_epi8('\n')), _mm_cmpeq_epi8(bytes, _mm_set1_epi8('\r'))));
}
#endif

// The first line end in [p, end), or end.
const char *lineEndFrom(const char *p, const char *end)
{
#ifdef KELVO_LOG_SCAN_SSE2
    for (; end - p >= 16; p += 16) {
        if (const int mask = lineEndMask(p); mask != 0)
            return p + qCountTrailingZeroBits(quint32(mask));
    }
#endif
    while (p < end && !isLineEnd(*p))
        ++p;
    return p;
}

// The start of the line p is in: the byte after the last line end in [begin, p), or begin.
const char *lineStartBefore(const char *begin, const char *p)
{
#ifdef KELVO_LOG_SCAN_SSE2
    for (; p - begin >= 16; p -= 16) {
        if (const int mask = lineEndMask(p - 16); mask != 0)
            return p - 16 + (32 - qCountLeadingZeroBits(quint32(mask)));
    }
#endif
    while (p > begin && !isLineEnd(p[-1]))
        --p;
    return p;
}

ErrorRow summaryRow(const QString &firstLine, bool success, const QString &msgFailure, const QString &msgSuccess)
{
    return { QString(), QString(), logSummaryText(firstLine, success, msgFailure, msgSuccess), QString() };
}

// The rows of lines, in order, to onRow; whether the log reports success.
bool scanLines(const QStringList &lines, const LogRowSink &onRow)
{
    LogScan scan(onRow);
    for (const QString &line : lines)
        scan.line(line);
    return scan.finish();
}

LogRowSink appendingTo(QList<ErrorRow> &rows)
{
    return [&rows](const ErrorRowView &row) { rows.append(row.toRow()); };
}

} // namespace

bool parseCompilerLog(const QStringList &lines, const QString &msgFailure, const QString &msgSuccess, QList<ErrorRow> &rows)
{
    const bool success = scanLines(lines, appendingTo(rows));
    rows.append(summaryRow(lines.isEmpty() ? QString() : lines.first(), success, msgFailure, msgSuccess));
    return success;
}

namespace {

// The byte scan of an 8-bit or UTF-8 log, fed its text in blocks of whole lines (the
// first beginning after any byte-order mark). Every mark ends in a colon, and in these
// encodings a colon, a letter and a line end are single bytes that occur in no other
// character: visiting the colons that follow a mark's letters finds every line worth
// decoding.
class ByteLogScan
{
public:
    // wholeEncoding gives the encoding of an unmarked log, read off all of its bytes.
    ByteLogScan(const LogRowSink &onRow, std::optional<LineFile::Encoding> marked,
        const std::function<LineFile::Encoding()> &wholeEncoding)
        : m_scan(onRow)
        , m_encoding(marked)
        , m_wholeEncoding(wholeEncoding)
    { }

    // The first line of the text that begins at begin.
    QString firstLine(const char *begin, const char *end) { return decoded(begin, lineEndFrom(begin, end)).toString(); }

    void block(const char *begin, const char *end)
    {
        const char *lineStart = begin; // the start of the line after the last one decoded
        const char *p = begin;
        while (p < end) {
            const char *colon = nextMarkCandidate(begin, p, end);
            if (!colon)
                break;
            if (!endsWith(lineStart, colon, QLatin1String("Error")) && !endsWith(lineStart, colon, QLatin1String("Warning"))
                && !endsWith(lineStart, colon, QLatin1String("Critical"))) {
                p = colon + 1;
                continue;
            }
            const char *start = lineStartBefore(lineStart, colon);
            const char *stop = lineEndFrom(colon, end);
            m_scan.line(decoded(start, stop));
            p = lineStart = stop;
        }
    }

    bool finish() { return m_scan.finish(); }

private:
    // A line of ASCII bytes reads the same in all of these encodings, so the whole text
    // is only looked through for the encoding when a line of other bytes is decoded.
    QStringView decoded(const char *start, const char *stop)
    {
        if (isAscii(start, stop)) {
            m_line = QLatin1StringView(start, stop);
            return m_line;
        }
        if (!m_encoding)
            m_encoding = m_wholeEncoding();
        m_line = LineFile::decodePart(QByteArrayView(start, stop), *m_encoding);
        return m_line;
    }

    LogScan m_scan;
    std::optional<LineFile::Encoding> m_encoding;
    std::function<LineFile::Encoding()> m_wholeEncoding;
    QString m_line;
};

bool isUtf16(std::optional<LineFile::Encoding> encoding)
{
    return encoding == LineFile::Encoding::Utf16LE || encoding == LineFile::Encoding::Utf16BE;
}

bool scanUtf16(QByteArrayView bytes, LineFile::Encoding encoding, qsizetype mark, const LogRowSink &onRow, QString *firstLine)
{
    const QStringList lines = LineFile::splitLines(LineFile::decodePart(bytes.sliced(mark), encoding));
    if (firstLine)
        *firstLine = lines.isEmpty() ? QString() : lines.first();
    return scanLines(lines, onRow);
}

} // namespace

bool scanCompilerLogBytes(QByteArrayView bytes, const LogRowSink &onRow, QString *firstLine)
{
    qsizetype mark = 0;
    const std::optional<LineFile::Encoding> marked = LineFile::markedEncoding(bytes, &mark);
    if (isUtf16(marked))
        return scanUtf16(bytes, *marked, mark, onRow, firstLine);
    ByteLogScan scan(onRow, marked, [bytes] { return LineFile::detect(bytes); });
    const char *const begin = bytes.data() + mark;
    const char *const end = bytes.data() + bytes.size();
    if (firstLine)
        *firstLine = begin < end ? scan.firstLine(begin, end) : QString();
    scan.block(begin, end);
    return scan.finish();
}

LogReader logReaderOf(QByteArrayView bytes)
{
    return [bytes, at = qsizetype(0)](char *data, qsizetype size) mutable {
        const qsizetype n = std::min(size, bytes.size() - at);
        std::memcpy(data, bytes.data() + at, size_t(n));
        at += n;
        return n;
    };
}

bool scanCompilerLogStream(const LogReader &read, const std::function<QByteArray()> &wholeLog, const LogRowSink &onRow,
    QString *firstLine, qsizetype blockSize)
{
    blockSize = std::max<qsizetype>(blockSize, 1);
    // The buffer holds the start of a line read but not yet scanned, then a block more.
    QByteArray buffer(blockSize, Qt::Uninitialized);
    qsizetype held = 0;
    bool atEnd = false;
    const auto readMore = [&] {
        if (buffer.size() - held < blockSize)
            buffer.resize(held + blockSize);
        const qsizetype got = read(buffer.data() + held, blockSize);
        if (got <= 0)
            atEnd = true;
        else
            held += got;
    };
    // A byte-order mark is at most 3 bytes; the encoding is known once they are in.
    while (!atEnd && held < 4)
        readMore();
    qsizetype mark = 0;
    const std::optional<LineFile::Encoding> marked = LineFile::markedEncoding(QByteArrayView(buffer.constData(), held), &mark);
    if (isUtf16(marked)) {
        const QByteArray whole = wholeLog();
        return scanUtf16(whole, *marked, mark, onRow, firstLine);
    }
    ByteLogScan scan(onRow, marked, [&wholeLog] { return LineFile::detect(wholeLog()); });
    qsizetype start = mark; // the first byte not scanned yet, at a line's start
    bool first = true;
    for (;;) {
        const char *const data = buffer.constData();
        // Scanned up to the last line end read; the rest waits for its line to end.
        qsizetype stop = held;
        if (!atEnd) {
            while (stop > start && !isLineEnd(data[stop - 1]))
                --stop;
        }
        if (first && (stop > start || atEnd)) {
            if (firstLine)
                *firstLine = start < held ? scan.firstLine(data + start, data + held) : QString();
            first = false;
        }
        scan.block(data + start, data + stop);
        if (atEnd)
            break;
        held -= stop;
        std::memmove(buffer.data(), data + stop, size_t(held));
        start = 0;
        readMore();
    }
    return scan.finish();
}

bool parseCompilerLogBytes(QByteArrayView bytes, const QString &msgFailure, const QString &msgSuccess, QList<ErrorRow> &rows)
{
    QString firstLine;
    const bool success = scanCompilerLogBytes(bytes, appendingTo(rows), &firstLine);
    rows.append(summaryRow(firstLine, success, msgFailure, msgSuccess));
    return success;
}
