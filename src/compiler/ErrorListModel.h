#pragma once

#include "compiler/ErrorRow.h"

#include <QAbstractTableModel>
#include <QList>
#include <QStringList>

// The error list: one row per error or warning, columns Line, Type, Message, File.
// Rows are kept in one flat list, so a log with 100,000 diagnostics stays quick to show.
class ErrorListModel : public QAbstractTableModel
{
    Q_OBJECT
public:
    enum Column { LineColumn, TypeColumn, MessageColumn, FileColumn, ColumnCount };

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

    // Column captions in column order; missing ones keep their current text.
    void setHeaderCaptions(const QStringList &captions);
    QStringList headerCaptions() const { return m_captions; }

private:
    QList<ErrorRow> m_rows;
    QStringList m_captions;
};
