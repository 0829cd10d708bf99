#include "ui/LogLineModel.h"

#include "compiler/LogParser.h"
#include "ui/MarkIcons.h"

#include <algorithm>

LogLineModel::LogLineModel(QObject *parent)
    : QAbstractListModel(parent)
{ }

int LogLineModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_lines.size());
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
    if (row < 0 || row >= m_lines.size())
        return std::nullopt;
    std::optional<ErrorRow> parsed = parseLogLine(m_lines.at(row));
    if (!parsed || parsed->file.trimmed().isEmpty())
        return std::nullopt;
    return parsed;
}

int LogLineModel::nextMarked(int from, int step) const
{
    for (int row = from + step; row >= 0 && row < m_lines.size(); row += step) {
        if (lineSeverity(m_lines.at(row)))
            return row;
    }
    return -1;
}

QVariant LogLineModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= m_lines.size() || index.column() != 0)
        return {};
    const QString &line = m_lines.at(index.row());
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

void LogLineModel::setLines(QStringList lines)
{
    beginResetModel();
    m_lines = std::move(lines);
    m_longestRow = -1;
    findLongest(0);
    endResetModel();
}

void LogLineModel::appendLines(const QStringList &lines)
{
    if (lines.isEmpty())
        return;
    const int first = int(m_lines.size());
    beginInsertRows(QModelIndex(), first, first + int(lines.size()) - 1);
    m_lines.append(lines);
    findLongest(first);
    endInsertRows();
}

void LogLineModel::clear()
{
    setLines({});
}

void LogLineModel::findLongest(int from)
{
    qsizetype longest = m_longestRow >= 0 ? m_lines.at(m_longestRow).size() : -1;
    for (int row = from; row < m_lines.size(); ++row) {
        if (m_lines.at(row).size() > longest) {
            longest = m_lines.at(row).size();
            m_longestRow = row;
        }
    }
}

QString LogLineModel::copyText(QList<int> rows) const
{
    std::sort(rows.begin(), rows.end());
    rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
    qsizetype size = 0;
    for (int row : std::as_const(rows)) {
        if (row >= 0 && row < m_lines.size())
            size += m_lines.at(row).size() + 1;
    }
    QString text;
    text.reserve(size);
    bool first = true;
    for (int row : std::as_const(rows)) {
        if (row < 0 || row >= m_lines.size())
            continue;
        if (!first)
            text += u'\n';
        first = false;
        text += m_lines.at(row);
    }
    return text;
}
