#pragma once

#include "compiler/ErrorRow.h"
#include "games/SourceLocator.h"

#include <QAbstractTableModel>
#include <QHash>
#include <QList>
#include <QStringList>

#include <memory>

// The error list: one row per error or warning, columns Line, Type, Message, File.
// Rows are kept in one flat list, so a log with 100,000 diagnostics stays quick to show.
// The File column shows where the file is inside the game folder ("MyMod/Classes/A.uc"),
// its tooltip and FullPathRole the whole path on this machine; the rows keep the
// compiler's own text.
class ErrorListModel : public QAbstractTableModel
{
    Q_OBJECT
public:
    enum Column { LineColumn, TypeColumn, MessageColumn, FileColumn, ColumnCount };
    // Any column: the row's file as a path on this machine (empty for none).
    static constexpr int FullPathRole = Qt::UserRole + 1;

    explicit ErrorListModel(QObject *parent = nullptr);

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

    void append(const QList<ErrorRow> &rows);
    void clear();
    int count() const { return int(m_rows.size()); }
    const ErrorRow &row(int i) const { return m_rows.at(i); }
    const QList<ErrorRow> &rows() const { return m_rows; }

    // The game the rows' files are in: relative paths are taken from its System folder,
    // Wine drive paths through its prefix.
    void setGame(const QString &gamePath, const QString &systemDir);

    // Column captions in column order; missing ones keep their current text.
    void setHeaderCaptions(const QStringList &captions);
    QStringList headerCaptions() const { return m_captions; }

private:
    struct Place {
        QString full;
        QString shown;
    };
    const Place &place(const QString &file) const;

    QList<ErrorRow> m_rows;
    QString m_gamePath;
    std::unique_ptr<SourcePaths> m_paths;
    mutable QHash<QString, Place> m_places; // by the compiler's text
    QStringList m_captions;
};
