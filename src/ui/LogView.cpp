#include "ui/LogView.h"

#include "ui/LogLineModel.h"

#include <QAction>
#include <QClipboard>
#include <QFontDatabase>
#include <QGuiApplication>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QListView>
#include <QScrollBar>
#include <QStyledItemDelegate>
#include <QTimer>

namespace {

// How long compiler output gathers before it is shown: a flood of lines costs one
// insertion per batch, and a person sees no delay.
constexpr int kOutputBatchMs = 50;

// Every log row is as high as one line and as wide as the longest line, so the view
// (uniform item sizes) asks once and can scroll to a long line's end.
class LogLineDelegate : public QStyledItemDelegate
{
public:
    LogLineDelegate(LogLineModel *model, QObject *parent)
        : QStyledItemDelegate(parent)
        , m_model(model)
    { }

    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        const int longest = m_model->longestRow();
        return QStyledItemDelegate::sizeHint(option, longest >= 0 ? m_model->index(longest) : index);
    }

private:
    LogLineModel *m_model;
};

} // namespace

LogView::LogView(QListView *view, QObject *parent)
    : QObject(parent)
    , m_view(view)
    , m_model(new LogLineModel(this))
    , m_copy(new QAction(QStringLiteral("Copy"), view))
    , m_batch(new QTimer(this))
{
    view->setModel(m_model);
    view->setItemDelegate(new LogLineDelegate(m_model, view));
    // A log reads best in fixed pitch, which also makes the line with the most characters
    // the widest, so the rows' width is exact.
    QFont fixed = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    fixed.setPointSizeF(view->font().pointSizeF());
    view->setFont(fixed);
    view->installEventFilter(this);

    m_copy->setObjectName(QStringLiteral("mnuCopyLog"));
    m_copy->setShortcut(QKeySequence::Copy);
    m_copy->setShortcutContext(Qt::WidgetShortcut);
    connect(m_copy, &QAction::triggered, this, &LogView::copySelection);
    view->addAction(m_copy);

    m_batch->setSingleShot(true);
    m_batch->setInterval(kOutputBatchMs);
    connect(m_batch, &QTimer::timeout, this, &LogView::flush);
}

void LogView::appendOutput(const QString &line)
{
    m_pending.append(line);
    if (!m_batch->isActive())
        m_batch->start();
}

void LogView::flush()
{
    m_batch->stop();
    if (m_pending.isEmpty())
        return;
    QScrollBar *bar = m_view->verticalScrollBar();
    const bool atEnd = bar->value() == bar->maximum();
    m_model->appendLines(m_pending);
    m_pending.clear();
    if (atEnd)
        m_view->scrollToBottom();
}

void LogView::setLines(const QStringList &lines)
{
    m_batch->stop();
    m_pending.clear();
    m_model->setLines(lines);
}

void LogView::clear()
{
    m_batch->stop();
    m_pending.clear();
    m_model->clear();
}

void LogView::copySelection()
{
    QList<int> rows;
    if (QItemSelectionModel *selection = m_view->selectionModel()) {
        for (const QItemSelectionRange &range : selection->selection()) {
            for (int row = range.top(); row <= range.bottom(); ++row)
                rows.append(row);
        }
    }
    if (rows.isEmpty() && m_view->currentIndex().isValid())
        rows.append(m_view->currentIndex().row());
    if (!rows.isEmpty())
        QGuiApplication::clipboard()->setText(m_model->copyText(std::move(rows)));
}

bool LogView::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_view && (event->type() == QEvent::ShortcutOverride || event->type() == QEvent::KeyPress)) {
        // The view's own Ctrl+C copies only the current line; the log copies its selection.
        if (static_cast<QKeyEvent *>(event)->matches(QKeySequence::Copy)) {
            event->accept();
            if (event->type() == QEvent::KeyPress)
                copySelection();
            return true;
        }
    }
    return QObject::eventFilter(watched, event);
}
