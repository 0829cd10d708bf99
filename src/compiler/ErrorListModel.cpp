#include "compiler/ErrorListModel.h"

ErrorListModel::ErrorListModel(QObject *parent)
    : QAbstractTableModel(parent)
    , m_captions { QStringLiteral(" Line:"), QStringLiteral("Type:"), QStringLiteral("Message:"), QStringLiteral("File:") }
{ }

int ErrorListModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_rows.size());
}

int ErrorListModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : ColumnCount;
}

QVariant ErrorListModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= m_rows.size())
        return {};
    if (role != Qt::DisplayRole && role != Qt::ToolTipRole)
        return {};
    const ErrorRow &r = m_rows[index.row()];
    switch (index.column()) {
    case LineColumn:
        return r.line;
    case TypeColumn:
        return r.type;
    case MessageColumn:
        return r.message;
    case FileColumn:
        return r.file;
    default:
        return {};
    }
}

QVariant ErrorListModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole || section < 0 || section >= m_captions.size())
        return QAbstractTableModel::headerData(section, orientation, role);
    return m_captions[section];
}

void ErrorListModel::append(const QList<ErrorRow> &rows)
{
    if (rows.isEmpty())
        return;
    const int first = int(m_rows.size());
    beginInsertRows(QModelIndex(), first, first + int(rows.size()) - 1);
    m_rows.append(rows);
    endInsertRows();
}

void ErrorListModel::clear()
{
    if (m_rows.isEmpty())
        return;
    beginResetModel();
    m_rows.clear();
    endResetModel();
}

void ErrorListModel::setHeaderCaptions(const QStringList &captions)
{
    for (int i = 0; i < ColumnCount && i < captions.size(); ++i)
        m_captions[i] = captions[i];
    Q_EMIT headerDataChanged(Qt::Horizontal, 0, ColumnCount - 1);
}
