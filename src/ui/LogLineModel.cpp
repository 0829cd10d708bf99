#include "ui/LogLineModel.h"

#include "compiler/LogParser.h"
#include "ui/MarkIcons.h"

#include <algorithm>

LogLineModel::LogLineModel(QObject *parent)
    : QAbstractListModel(parent)
{ }

int LogLineModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : lineCount();
}

std::optional<Severity> LogLineModel::lineSeverity(QStringView line)
{
    if (line.startsWith(QLatin1String("Critical:")))
        return Severity::Error;
    const std::optional<ErrorRow> row = parseLogLine(line);
    if (!row)
        return std::nullopt;
    const std::optional<Severity> severity = severityOf(*row);
    // Only what fails or warns stands out; a line the error list keeps as a note does not.
    return severity == Severity::Note ? std::nullopt : severity;
}

std::optional<ErrorRow> LogLineModel::placeOf(int row) const
{
    if (row < 0 || row >= lineCount())
        return std::nullopt;
    std::optional<ErrorRow> parsed = parseLogLine(line(row));
    if (!parsed || parsed->file.trimmed().isEmpty())
        return std::nullopt;
    return parsed;
}

int LogLineModel::nextMarked(int from, int step) const
{
    for (int row = from + step; row >= 0 && row < lineCount(); row += step) {
        if (lineSeverity(line(row)))
            return row;
    }
    return -1;
}

QVariant LogLineModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= lineCount() || index.column() != 0)
        return {};
    const QString line = this->line(index.row());
    if (role == Qt::DecorationRole || role == Qt::ForegroundRole) {
        // Error and warning lines stand out as in the error list; the others keep a
        // blank mark so every line starts in the same column.
        const std::optional<Severity> severity = lineSeverity(line);
        if (role == Qt::DecorationRole)
            return severity ? severityIcon(*severity) : blankMarkIcon();
        return severity ? QVariant(severityColour(*severity)) : QVariant();
    }
    if (role != Qt::DisplayRole && role != Qt::EditRole)
        return {};
    if (role == Qt::EditRole || line.size() <= DisplayLimit)
        return line;
    // EditRole gives the whole line. Laying out megabytes of one line would stall painting; no screen shows that much.
    QString shown = line.left(DisplayLimit);
    shown += QChar(0x2026);
    return shown;
}

void LogLineModel::setLog(const LogText &log)
{
    beginResetModel();
    m_log = log;
    m_lines.clear();
    m_longestRow = -1;
    findLongest(0);
    endResetModel();
}

void LogLineModel::setLines(QStringList lines)
{
    beginResetModel();
    m_log = LogText();
    m_lines = std::move(lines);
    m_longestRow = -1;
    findLongest(0);
    endResetModel();
}

void LogLineModel::appendLines(const QStringList &lines)
{
    if (lines.isEmpty())
        return;
    const int first = lineCount();
    beginInsertRows(QModelIndex(), first, first + int(lines.size()) - 1);
    m_lines.append(lines);
    findLongest(first);
    endInsertRows();
}

void LogLineModel::clear()
{
    setLines({});
}

// A log file's line by its stored length, which is its length in characters for the
// ASCII and one-byte text of nearly every log (and never less than it).
qsizetype LogLineModel::lengthOf(int row) const
{
    return row < m_log.size() ? m_log.storedLength(row) : m_lines.at(row - m_log.size()).size();
}

void LogLineModel::findLongest(int from)
{
    qsizetype longest = m_longestRow >= 0 ? lengthOf(m_longestRow) : -1;
    const int count = lineCount();
    for (int row = from; row < count; ++row) {
        const qsizetype length = lengthOf(row);
        if (length > longest) {
            longest = length;
            m_longestRow = row;
        }
    }
}

QString LogLineModel::copyText(QList<int> rows) const
{
    std::sort(rows.begin(), rows.end());
    rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
    QString text;
    bool first = true;
    for (int row : std::as_const(rows)) {
        if (row < 0 || row >= lineCount())
            continue;
        if (!first)
            text += u'\n';
        first = false;
        text += line(row);
    }
    return text;
}
