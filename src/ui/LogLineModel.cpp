#include "ui/LogLineModel.h"

#include <algorithm>

LogLineModel::LogLineModel(QObject *parent)
    : QAbstractListModel(parent)
{ }

int LogLineModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_lines.size());
}

QVariant LogLineModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= m_lines.size() || index.column() != 0)
        return {};
    if (role != Qt::DisplayRole && role != Qt::EditRole)
        return {};
    const QString &line = m_lines.at(index.row());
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
