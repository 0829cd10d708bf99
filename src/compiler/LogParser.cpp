#include "compiler/LogParser.h"

#include "core/TextHelpers.h"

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
    qsizetype open = -1;  // the "(" before the digits
    qsizetype close = -1; // the ")" after them
    qsizetype colon = -1; // the ":" that follows, blanks between allowed
};

// The first "(digits)" followed by blanks and ":" that has a path before it.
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
            if (i < text.size() && text[i] == u':' && !text.left(open).trimmed().isEmpty())
                return {open, close, i};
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
    for (QLatin1String word : {QLatin1String("error"), QLatin1String("warning")}) {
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

std::optional<ErrorRow> ParseLogLine(QStringView line)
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

QString LogSummaryText(const QStringList &lines, bool success, const QString &msgFailure, const QString &msgSuccess)
{
    const QString first = lines.isEmpty() ? QString() : ExtractField(lines.first(), u',', 2);
    return (success ? msgSuccess : msgFailure) + QStringLiteral(", ") + first;
}

bool ParseCompilerLog(const QStringList &lines, const QString &msgFailure, const QString &msgSuccess, QList<ErrorRow> &rows)
{
    bool success = true;
    bool critical = false;
    bool reasonShown = false;
    QString firstCritical;

    for (const QString &line : lines) {
        if (const std::optional<QStringView> text = criticalText(line)) {
            // 'Critical: appError called:' comes first, the reason on the next line,
            // then the call history; only the reason is worth a row.
            success = false;
            if (!critical)
                firstCritical = text->toString();
            critical = true;
            if (reasonShown)
                continue;
            QStringView reason = *text;
            static constexpr QLatin1String appError("appError called:");
            if (reason.startsWith(appError))
                reason = reason.mid(appError.size()).trimmed();
            if (!reason.isEmpty()) {
                rows.append({QString(), QStringLiteral("Critical"), reason.toString(), QString()});
                reasonShown = true;
            }
            continue;
        }
        const Marks marks = findMarks(line);
        if (!marks.error && !marks.warning)
            continue;
        if (std::optional<ErrorRow> row = ParseLogLine(line))
            rows.append(std::move(*row));
        if (marks.error)
            success = false;
    }
    if (critical && !reasonShown)
        rows.append({QString(), QStringLiteral("Critical"), firstCritical, QString()});

    rows.append({QString(), QString(), LogSummaryText(lines, success, msgFailure, msgSuccess), QString()});
    return success;
}
