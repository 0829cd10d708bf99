#pragma once

#include <QAbstractListModel>
#include <QList>
#include <QString>

// The package list: names in order, a tick mark each, at most one current item.
// Moving an item carries its tick mark. The list remembers the game INI it was read
// from (its source) and whether the user changed it since: it is written back to that
// file and nowhere else. Adding, removing and moving items mark it changed; loading
// and saving clear the mark; tick marks are not part of the INI and never mark it.
class PackageListModel : public QAbstractListModel
{
    Q_OBJECT
public:
    struct Item {
        QString name;
        bool checked = false;
    };

    // Where the list came from.
    struct Source {
        enum class Status {
            None, // no game: the list belongs to no INI
            Read, // read from iniPath
            Missing, // the game's INI does not exist
            Unreadable, // the game's INI exists but could not be read (error says why)
        };
        Status status = Status::None;
        QString gamePath; // the game's folder, as stored in its game entry
        QString gameIni; // the INI's file name, as stored in its game entry
        QString iniPath; // the full path the list is read from and written to
        QString error;
        QByteArray digest; // of the INI's bytes when the list was last read or written
        QStringList otherSections; // sections of the INI that list packages too, kept as they are

        friend bool operator==(const Source &, const Source &) = default;
    };

    using QAbstractListModel::QAbstractListModel;

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    bool setData(const QModelIndex &index, const QVariant &value, int role) override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;

    // Dragging a package to another place in the list moves it, tick mark and all.
    Qt::DropActions supportedDropActions() const override { return Qt::MoveAction; }
    QStringList mimeTypes() const override;
    QMimeData *mimeData(const QModelIndexList &indexes) const override;
    // Moves the dragged row to row (before it; -1 or past the end: to the end, or onto
    // parent's row when row is -1). Returns false, so the view removes nothing itself.
    bool dropMimeData(const QMimeData *data, Qt::DropAction action, int row, int column, const QModelIndex &parent) override;

    int count() const { return int(m_items.size()); }
    const QString &name(int row) const { return m_items[row].name; }
    bool isChecked(int row) const { return m_items[row].checked; }
    void setChecked(int row, bool checked);
    int checkedCount() const;
    QStringList names() const;
    QStringList checkedNames() const;
    int indexOf(const QString &name) const; // exact letter case

    void setNames(const QStringList &names); // all unticked, no current item, not changed
    void append(const QString &name, bool checked = false);
    void removeAt(int row);
    void move(int from, int to);
    void clear(); // no items and no source

    const Source &source() const { return m_source; }
    // The user may add, remove and move items only in a list read from its INI.
    bool isEditable() const { return m_source.status == Source::Status::Read; }
    bool isChanged() const { return m_changed; }
    // Replaces items and source at once: the list of another game (sourceChanged), or
    // the same INI read again, unchanged.
    void load(const Source &source, const QStringList &names);
    // The list's names are now what its INI holds, whose bytes have this digest.
    void markSaved(const QByteArray &digest);

    int currentRow() const { return m_current; }
    void setCurrentRow(int row); // -1 for none

Q_SIGNALS:
    void currentRowChanged(int row);
    void changedChanged(bool changed);
    void sourceChanged();

private:
    void setChangedFlag(bool changed);

    QList<Item> m_items;
    int m_current = -1;
    Source m_source;
    bool m_changed = false;
};
