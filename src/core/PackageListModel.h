#pragma once

#include <QAbstractListModel>
#include <QList>
#include <QString>

// The package list: names in order, a tick mark each, at most one current item.
// Moving an item carries its tick mark.
class PackageListModel : public QAbstractListModel
{
    Q_OBJECT
public:
    struct Item {
        QString name;
        bool checked = false;
    };

    using QAbstractListModel::QAbstractListModel;

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    bool setData(const QModelIndex &index, const QVariant &value, int role) override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;

    int count() const { return int(m_items.size()); }
    const QString &name(int row) const { return m_items[row].name; }
    bool isChecked(int row) const { return m_items[row].checked; }
    void setChecked(int row, bool checked);
    int checkedCount() const;
    QStringList names() const;
    QStringList checkedNames() const;
    int indexOf(const QString &name) const; // exact letter case

    void setNames(const QStringList &names); // all unticked, no current item
    void append(const QString &name, bool checked = false);
    void removeAt(int row);
    void move(int from, int to);
    void clear();

    int currentRow() const { return m_current; }
    void setCurrentRow(int row); // -1 for none

Q_SIGNALS:
    void currentRowChanged(int row);

private:
    QList<Item> m_items;
    int m_current = -1;
};
