#include "ui/ErrorListMarks.h"

#include "compiler/ErrorListModel.h"
#include "ui/MarkIcons.h"

#include <QEvent>
#include <QHeaderView>
#include <QTreeView>

namespace {

// The row as the compiler gave it: the list's own rows, without the file column's
// lookup of the path on this machine.
ErrorRow rowOf(const QAbstractItemModel *model, int row)
{
    if (const auto *errors = qobject_cast<const ErrorListModel *>(model))
        return errors->rows().value(row);
    auto cell = [&](int column) { return model->index(row, column).data().toString(); };
    return { cell(ErrorListModel::LineColumn), cell(ErrorListModel::TypeColumn), cell(ErrorListModel::MessageColumn),
        cell(ErrorListModel::FileColumn) };
}

} // namespace

// Keeps the file column as wide as its paths need, up to a third of the list, as rows
// come and as the list is resized (the panel opened, the window widened).
class FileColumnFit : public QObject
{
public:
    explicit FileColumnFit(QTreeView *view)
        : QObject(view)
        , m_view(view)
    {
        view->viewport()->installEventFilter(this);
    }
    void fit()
    {
        const QAbstractItemView *items = m_view;
        const int wanted = std::max(items->sizeHintForColumn(ErrorListModel::FileColumn), 40);
        m_view->header()->resizeSection(ErrorListModel::FileColumn, std::min(wanted, m_view->viewport()->width() / 3));
        m_view->resizeColumnToContents(ErrorListModel::TypeColumn);
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Resize && watched == m_view->viewport())
            fit();
        return false;
    }

private:
    QTreeView *m_view;
};

ErrorListMarks *ErrorListMarks::show(ErrorListModel *errors, QTreeView *view)
{
    auto *marks = new ErrorListMarks(view);
    marks->setSourceModel(errors);
    view->setModel(marks);
    view->setIconSize(QSize(16, 16));
    view->setTextElideMode(Qt::ElideMiddle);
    QHeaderView *header = view->header();
    header->setStretchLastSection(false);
    header->setSectionResizeMode(ErrorListModel::MessageColumn, QHeaderView::Stretch);
    // Columns fit the rows on show and the next 200, not the first thousand as Qt's
    // default: a long log's list stays quick to fill, and a few hundred rows show the
    // widths the paths need.
    header->setResizeContentsPrecision(200);
    auto *fit = new FileColumnFit(view);
    QObject::connect(
        marks, &QAbstractItemModel::rowsInserted, view, [view, marks, fit](const QModelIndex &, int first, int last) {
            for (int row = first; row <= last; ++row) {
                if (marks->isSentence(row))
                    view->setFirstColumnSpanned(row, {}, true);
            }
            fit->fit();
        });
    return marks;
}

bool ErrorListMarks::isSentence(int row) const
{
    const ErrorRow r = rowOf(sourceModel(), row);
    return r.line.isEmpty() && r.type.isEmpty() && r.file.isEmpty();
}

QVariant ErrorListMarks::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || !sourceModel())
        return QIdentityProxyModel::data(index, role);
    if (index.column() == ErrorListModel::LineColumn && (role == Qt::DisplayRole || role == Qt::ToolTipRole)
        && isSentence(index.row()))
        return sourceModel()->index(index.row(), ErrorListModel::MessageColumn).data(role);
    if (index.column() == ErrorListModel::TypeColumn && (role == Qt::DecorationRole || role == Qt::ForegroundRole)) {
        const std::optional<Severity> severity = severityOf(rowOf(sourceModel(), index.row()));
        if (!severity)
            return {};
        if (role == Qt::DecorationRole)
            return severityIcon(*severity);
        return severityColour(*severity);
    }
    return QIdentityProxyModel::data(index, role);
}
