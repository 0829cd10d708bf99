#pragma once

#include <QIdentityProxyModel>

class ErrorListModel;
class QTreeView;

// The error list as the view shows it: each row's severity as a mark in the Type column
// and its type word in the severity's colour; a row without line, type or file (the
// summary, a note of Kelvo's own) keeps its text in the first column, which the view
// spans across the row, so the whole sentence shows.
class ErrorListMarks : public QIdentityProxyModel
{
    Q_OBJECT
public:
    using QIdentityProxyModel::QIdentityProxyModel;

    // Shows errors in view through the marks: a sentence row spans the row, the message
    // takes the width to spare, the file column as much as its paths need up to a third
    // of the list, and text too long loses its middle (the tooltip has it whole).
    static ErrorListMarks *show(ErrorListModel *errors, QTreeView *view);

    QVariant data(const QModelIndex &index, int role) const override;

    // Whether the row is one sentence across the list.
    bool isSentence(int row) const;
};
