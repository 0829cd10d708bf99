#include "compiler/LogParser.h"

#include "core/LineFile.h"
#include "core/TextHelpers.h"

#include <cstring>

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

Marks findMarks(QStringView line)
{
    Marks marks;
    qsizetype p = line.indexOf(u':');
    while (p >= 0) {
        if (p >= 5 && line.mid(p - 5, 5) == QLatin1String("Error")) {
            marks.error = true;
            break;
        }
        if (p >= 7 && line.mid(p - 7, 7) == QLatin1String("Warning"))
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
QString typeWord(QStringView head)
{
    head = head.trimmed();
    qsizetype start = head.size();
    while (start > 0 && !head[start - 1].isSpace())
        --start;
    return head.mid(start).toString();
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

std::optional<ErrorRow> parseLogLine(QStringView line)
{
    const Marks marks = findMarks(line);
    if (!marks.error && !marks.warning)
        return std::nullopt;
    if (criticalText(line))
        return std::nullopt;

    const qsizetype firstColon = line.indexOf(u':');
    ErrorRow row;
    row.type = typeWord(line.left(firstColon));
    const QStringView rest = line.mid(firstColon + 1);

    const Location loc = findLocation(rest);
    if (loc.open >= 0) {
        row.line = rest.mid(loc.open + 1, loc.close - loc.open - 1).toString();
        row.file = rest.left(loc.open).trimmed().toString();
        row.message = withoutSeverity(rest.mid(loc.colon + 1)).toString();
    } else {
        row.message = rest.trimmed().toString();
    }
    return row;
}

QString logSummaryText(const QStringList &lines, bool success, const QString &msgFailure, const QString &msgSuccess)
{
    const QString first = lines.isEmpty() ? QString() : ExtractField(lines.first(), u',', 2);
    return (success ? msgSuccess : msgFailure) + QStringLiteral(", ") + first;
}

namespace {

// The parse of one log, fed its lines in order; lines holding no "Error:", "Warning:"
// or "Critical:" may be left out, they change nothing.
class LogScan
{
public:
    explicit LogScan(QList<ErrorRow> &rows)
        : m_rows(rows)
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
                m_rows.append({ QString(), QStringLiteral("Critical"), reason.toString(), QString() });
                m_reasonShown = true;
            }
            return;
        }
        const Marks marks = findMarks(line);
        if (!marks.error && !marks.warning)
            return;
        if (std::optional<ErrorRow> row = parseLogLine(line))
            m_rows.append(std::move(*row));
        if (marks.error)
            m_success = false;
    }

    // Appends the summary row; firstLine is the log's first line, null for no lines.
    bool finish(const QString &firstLine, const QString &msgFailure, const QString &msgSuccess)
    {
        if (m_critical && !m_reasonShown)
            m_rows.append({ QString(), QStringLiteral("Critical"), m_firstCritical, QString() });
        const QString first = firstLine.isNull() ? QString() : ExtractField(firstLine, u',', 2);
        m_rows.append({ QString(), QString(), (m_success ? msgSuccess : msgFailure) + QStringLiteral(", ") + first, QString() });
        return m_success;
    }

private:
    QList<ErrorRow> &m_rows;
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

} // namespace

bool parseCompilerLog(const QStringList &lines, const QString &msgFailure, const QString &msgSuccess, QList<ErrorRow> &rows)
{
    LogScan scan(rows);
    for (const QString &line : lines)
        scan.line(line);
    return scan.finish(lines.isEmpty() ? QString() : lines.first(), msgFailure, msgSuccess);
}

bool parseCompilerLogBytes(QByteArrayView bytes, const QString &msgFailure, const QString &msgSuccess, QList<ErrorRow> &rows)
{
    qsizetype mark = 0;
    const LineFile::Encoding encoding = LineFile::detect(bytes, &mark);
    if (encoding == LineFile::Encoding::Utf16LE || encoding == LineFile::Encoding::Utf16BE)
        return parseCompilerLog(
            LineFile::splitLines(LineFile::decodePart(bytes.sliced(mark), encoding)), msgFailure, msgSuccess, rows);

    // Every mark ends in a colon, and in these encodings a colon, a letter and a line
    // end are single bytes that occur in no other character: visiting the colons finds
    // every line worth decoding.
    const char *const begin = bytes.data() + mark;
    const char *const end = bytes.data() + bytes.size();
    const auto lineEnd = [end](const char *p) {
        while (p < end && !isLineEnd(*p))
            ++p;
        return p;
    };
    QString firstLine;
    if (begin < end)
        firstLine = LineFile::decodePart(QByteArrayView(begin, lineEnd(begin)), encoding);

    LogScan scan(rows);
    const char *lineStart = begin; // the start of the line after the last one decoded
    const char *p = begin;
    while (p < end) {
        const char *colon = static_cast<const char *>(std::memchr(p, ':', size_t(end - p)));
        if (!colon)
            break;
        if (!endsWith(lineStart, colon, QLatin1String("Error")) && !endsWith(lineStart, colon, QLatin1String("Warning"))
            && !endsWith(lineStart, colon, QLatin1String("Critical"))) {
            p = colon + 1;
            continue;
        }
        const char *start = colon;
        while (start > lineStart && !isLineEnd(start[-1]))
            --start;
        const char *stop = lineEnd(colon);
        scan.line(LineFile::decodePart(QByteArrayView(start, stop), encoding));
        p = lineStart = stop;
    }
    return scan.finish(firstLine, msgFailure, msgSuccess);
}
