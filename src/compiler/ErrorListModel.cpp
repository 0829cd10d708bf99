/*
 * Feeds the parsed rows to Qt's views and works out a file's path only when a view asks for it.
 * data() gets both path forms from place(), which maps each distinct file text once and keeps the
 * result in m_places, so rows naming the same file share one lookup. The cached paths depend on
 * the game, so setGame() drops them, while append() leaves them in place.
 */
#include "compiler/ErrorListModel.h"

#include <QDir>

ErrorListModel::ErrorListModel(QObject *parent)
    : QAbstractTableModel(parent)
    , m_paths(std::make_unique<SourcePaths>(QString()))
    , m_captions { QStringLiteral(" Line:"), QStringLiteral("Type:"), QStringLiteral("Message:"), QStringLiteral("File:") }
{ }

void ErrorListModel::setGame(const QString &gamePath, const QString &systemDir)
{
    m_gamePath = gamePath;
    m_paths = std::make_unique<SourcePaths>(systemDir);
    m_places.clear();
    // Without rows the last index would be row -1, which is invalid, so nothing is signalled.
    if (!m_rows.isEmpty())
        Q_EMIT dataChanged(index(0, FileColumn), index(rowCount() - 1, FileColumn));
}

// The reference points into the hash and may dangle after the next insert or clear, so take the
// string out at once, as data() does.
const ErrorListModel::Place &ErrorListModel::place(const QString &file) const
{
    auto it = m_places.constFind(file);
    if (it == m_places.cend()) {
        const QString trimmed = file.trimmed();
        Place p;
        if (!trimmed.isEmpty()) {
            p.full = QDir::toNativeSeparators(m_paths->map(trimmed));
            p.shown = m_paths->shortPath(trimmed, m_gamePath);
        }
        // The key is the untrimmed text, and a blank one is stored too, with both paths empty.
        it = m_places.insert(file, p);
    }
    return *it;
}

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
    const ErrorRow &r = m_rows[index.row()];
    if (role == FullPathRole)
        return place(r.file).full;
    if (role != Qt::DisplayRole && role != Qt::ToolTipRole)
        return {};
    switch (index.column()) {
    case LineColumn:
        return r.line;
    case TypeColumn:
        return r.type;
    case MessageColumn:
        return r.message;
    case FileColumn:
        return role == Qt::DisplayRole ? place(r.file).shown : place(r.file).full;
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
    // Qt wants the last row inclusive: 3 rows added to 10 are rows 10 to 12.
    beginInsertRows(QModelIndex(), first, first + int(rows.size()) - 1);
    if (m_rows.isEmpty())
        m_rows = rows; // shared with the caller's list, not copied
    else
        m_rows.append(rows);
    endInsertRows();
}

void ErrorListModel::clear()
{
    if (m_rows.isEmpty())
        return;
    beginResetModel();
    m_rows.clear();
    m_places.clear();
    endResetModel();
}

void ErrorListModel::setHeaderCaptions(const QStringList &captions)
{
    // Two captions replace Line and Type only; entries past the fourth are ignored.
    for (int i = 0; i < ColumnCount && i < captions.size(); ++i)
        m_captions[i] = captions[i];
    Q_EMIT headerDataChanged(Qt::Horizontal, 0, ColumnCount - 1);
}
