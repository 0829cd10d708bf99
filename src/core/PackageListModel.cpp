/*
 * Holds an ordered list of names with tick marks and serves it to Qt views as a flat, one-level
 * model. Views read through data() and flags(), tick through setData(), and reorder by drag:
 * mimeData() packs the row number, and dropMimeData() unpacks it and calls move(). Structural
 * edits sit between Qt's begin and end calls, then set the changed flag, which load() and
 * markSaved() clear. The current row is kept as a number beside the items, so edits that renumber
 * rows have to consider it too.
 */
#include "core/PackageListModel.h"

#include <QMimeData>

#include <algorithm>

int PackageListModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_items.size());
}

QVariant PackageListModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= m_items.size())
        return {};
    const Item &item = m_items[index.row()];
    switch (role) {
    case Qt::DisplayRole:
    case Qt::EditRole:
        return item.name;
    case Qt::CheckStateRole:
        return item.checked ? Qt::Checked : Qt::Unchecked;
    default:
        return {};
    }
}

bool PackageListModel::setData(const QModelIndex &index, const QVariant &value, int role)
{
    if (!index.isValid() || role != Qt::CheckStateRole)
        return false;
    // A partly checked value counts as unticked, because only Qt::Checked compares equal.
    setChecked(index.row(), value.toInt() == Qt::Checked);
    return true;
}

Qt::ItemFlags PackageListModel::flags(const QModelIndex &index) const
{
    // Only a list read from its INI may be reordered.
    const Qt::ItemFlags drag = isEditable() ? Qt::ItemIsDragEnabled | Qt::ItemIsDropEnabled : Qt::NoItemFlags;
    // The invalid index stands for the space outside the items; accepting drops there is what lets
    // a view drop between rows or below the last one.
    if (!index.isValid())
        return isEditable() ? Qt::ItemIsDropEnabled : Qt::NoItemFlags;
    return Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable | Qt::ItemNeverHasChildren | drag;
}

namespace {
const QString kRowMime = QStringLiteral("application/x-kelvo-package-row");
}

QStringList PackageListModel::mimeTypes() const
{
    return { kRowMime };
}

QMimeData *PackageListModel::mimeData(const QModelIndexList &indexes) const
{
    // The payload is one row number as decimal text, so a drag of several rows is refused.
    if (indexes.size() != 1 || !indexes.first().isValid())
        return nullptr;
    auto *data = new QMimeData;
    data->setData(kRowMime, QByteArray::number(indexes.first().row()));
    return data;
}

bool PackageListModel::dropMimeData(const QMimeData *data, Qt::DropAction action, int row, int, const QModelIndex &parent)
{
    if (!data || action != Qt::MoveAction || !data->hasFormat(kRowMime) || !isEditable())
        return false;
    bool ok = false;
    const int from = data->data(kRowMime).toInt(&ok);
    // The number is checked against the list as it is now, which may have become shorter since the
    // drag began.
    if (!ok || from < 0 || from >= count())
        return false;
    int before = row >= 0 ? row : (parent.isValid() ? parent.row() : count());
    before = std::clamp(before, 0, count());
    // Taking the item out shifts later rows up by one. Dragging row 1 to before row 4 gives 3,
    // while dragging row 4 to before row 1 gives 1. Dropping row 2 before row 2 or 3 gives 2,
    // which move() ignores.
    const int to = before > from ? before - 1 : before;
    move(from, to);
    setCurrentRow(to);
    return false;
}

void PackageListModel::setChecked(int row, bool checked)
{
    if (row < 0 || row >= m_items.size() || m_items[row].checked == checked)
        return;
    m_items[row].checked = checked;
    const QModelIndex i = index(row);
    Q_EMIT dataChanged(i, i, { Qt::CheckStateRole });
}

int PackageListModel::checkedCount() const
{
    int n = 0;
    for (const Item &item : m_items)
        n += item.checked ? 1 : 0;
    return n;
}

QStringList PackageListModel::names() const
{
    QStringList out;
    out.reserve(m_items.size());
    for (const Item &item : m_items)
        out.append(item.name);
    return out;
}

QStringList PackageListModel::checkedNames() const
{
    QStringList out;
    for (const Item &item : m_items) {
        if (item.checked)
            out.append(item.name);
    }
    return out;
}

int PackageListModel::indexOf(const QString &name) const
{
    for (int i = 0; i < m_items.size(); ++i) {
        if (m_items[i].name == name)
            return i;
    }
    return -1;
}

void PackageListModel::setNames(const QStringList &names)
{
    const int oldCurrent = m_current;
    beginResetModel();
    m_items.clear();
    m_items.reserve(names.size());
    for (const QString &n : names)
        m_items.append({ n, false });
    // Reset before endResetModel(), so that slots run by the reset find no stale row; the signal
    // waits until the model is consistent again.
    m_current = -1;
    endResetModel();
    if (oldCurrent != -1)
        Q_EMIT currentRowChanged(-1);
    setChangedFlag(false);
}

void PackageListModel::load(const Source &source, const QStringList &names)
{
    // The same INI read again (after a change on disk) is the same source.
    const bool otherSource = source.status != m_source.status || source.gamePath != m_source.gamePath
        || source.gameIni != m_source.gameIni || source.iniPath != m_source.iniPath || source.error != m_source.error;
    // Stored after the comparison above, which needs the old source, and before setNames(), whose
    // signals let listeners ask for source() and isEditable().
    m_source = source;
    setNames(names);
    if (otherSource)
        Q_EMIT sourceChanged();
}

void PackageListModel::setChangedFlag(bool changed)
{
    if (changed == m_changed)
        return;
    m_changed = changed;
    Q_EMIT changedChanged(changed);
}

void PackageListModel::append(const QString &name, bool checked)
{
    const int row = int(m_items.size());
    beginInsertRows({}, row, row);
    m_items.append({ name, checked });
    endInsertRows();
    setChangedFlag(true);
}

void PackageListModel::removeAt(int row)
{
    if (row < 0 || row >= m_items.size())
        return;
    beginRemoveRows({}, row, row);
    m_items.removeAt(row);
    endRemoveRows();
    setChangedFlag(true);
    if (m_current == row)
        setCurrentRow(-1);
    else if (m_current > row)
        setCurrentRow(m_current - 1);
}

void PackageListModel::move(int from, int to)
{
    if (from == to || from < 0 || to < 0 || from >= m_items.size() || to >= m_items.size())
        return;
    // Qt wants the row to insert before, counted while the item is still in place, whereas
    // QList::move() takes the final position. Moving 1 to 3 therefore passes 4 here and 3 below;
    // moving 3 to 1 passes 1 to both.
    beginMoveRows({}, from, from, {}, to > from ? to + 1 : to);
    m_items.move(from, to);
    endMoveRows();
    setChangedFlag(true);
    if (m_current == from)
        setCurrentRow(to);
}

void PackageListModel::clear()
{
    load(Source {}, {});
}

void PackageListModel::setCurrentRow(int row)
{
    // A row out of range clears the current item instead of being ignored.
    if (row < -1 || row >= m_items.size())
        row = -1;
    if (row == m_current)
        return;
    m_current = row;
    Q_EMIT currentRowChanged(row);
}

void PackageListModel::markSaved(const QByteArray &digest)
{
    // Only the digest changes, so the list keeps its source and sourceChanged is not emitted.
    m_source.digest = digest;
    setChangedFlag(false);
}
