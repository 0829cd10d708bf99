#include "ui/LogView.h"

#include "ui/LogLineModel.h"

#include <QAction>
#include <QClipboard>
#include <QFontDatabase>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QLineEdit>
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

LogView::LogView(QListView *view, QLineEdit *findBox, QObject *parent)
    : QObject(parent)
    , m_view(view)
    , m_findBox(findBox)
    , m_model(new LogLineModel(this))
    , m_copy(new QAction(QStringLiteral("Copy"), view))
    , m_batch(new QTimer(this))
{
    view->setModel(m_model);
    view->setItemDelegate(new LogLineDelegate(m_model, view));
    // A log of a million lines is laid out a hundred thousand rows at a time, between
    // other events: the lines on show are painted at once and the window stays live.
    view->setLayoutMode(QListView::Batched);
    view->setBatchSize(100000);
    // A log reads best in fixed pitch, which also makes the line with the most characters
    // the widest, so the rows' width is exact.
    QFont fixed = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    fixed.setPointSizeF(view->font().pointSizeF());
    view->setFont(fixed);
    // The marks no taller than a line of text, so rows stay one line high.
    const int mark = std::min(16, QFontMetrics(fixed).height() - 2);
    view->setIconSize(QSize(mark, mark));
    view->installEventFilter(this);

    m_copy->setObjectName(QStringLiteral("mnuCopyLog"));
    m_copy->setShortcut(QKeySequence::Copy);
    m_copy->setShortcutContext(Qt::WidgetShortcut);
    connect(m_copy, &QAction::triggered, this, &LogView::copySelection);
    view->addAction(m_copy);

    connect(view, &QAbstractItemView::doubleClicked, this, [this](const QModelIndex &index) {
        if (const std::optional<ErrorRow> row = m_model->placeOf(index.row()))
            Q_EMIT openRequested(*row);
    });
    m_findBox->hide();
    m_findBox->installEventFilter(this);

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

void LogView::setLog(const LogText &log)
{
    m_batch->stop();
    m_pending.clear();
    m_model->setLog(log);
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

void LogView::select(int row)
{
    const QModelIndex index = m_model->index(row);
    m_view->selectionModel()->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect);
    m_view->scrollTo(index, QAbstractItemView::PositionAtCenter);
}

void LogView::startFind()
{
    m_findBox->show();
    m_findBox->setFocus();
    m_findBox->selectAll();
}

bool LogView::find(const QString &text, bool backwards)
{
    if (text.isEmpty())
        return false;
    const int count = m_model->lineCount();
    const int current = m_view->currentIndex().isValid() ? m_view->currentIndex().row() : (backwards ? count : -1);
    const int step = backwards ? -1 : 1;
    // Round the log once, from the line after the current one.
    for (int i = 1; i <= count; ++i) {
        const int row = ((current + step * i) % count + count) % count;
        if (m_model->line(row).contains(text, Qt::CaseInsensitive)) {
            select(row);
            return true;
        }
    }
    return false;
}

bool LogView::goToMarked(bool backwards)
{
    const int count = m_model->lineCount();
    const bool selected = m_view->currentIndex().isValid() && m_view->selectionModel()->hasSelection();
    const int current = selected ? m_view->currentIndex().row() : (backwards ? count : -1);
    const int row = m_model->nextMarked(current, backwards ? -1 : 1);
    if (row < 0)
        return false;
    select(row);
    return true;
}

bool LogView::eventFilter(QObject *watched, QEvent *event)
{
    // Esc closes the box, before the window's Esc (stop the run) can take it.
    if (watched == m_findBox && event->type() == QEvent::ShortcutOverride
        && static_cast<QKeyEvent *>(event)->key() == Qt::Key_Escape) {
        event->accept();
        return true;
    }
    if (watched == m_findBox && event->type() == QEvent::KeyPress) {
        const auto *key = static_cast<QKeyEvent *>(event);
        if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
            find(m_findBox->text(), key->modifiers() & Qt::ShiftModifier);
            return true;
        }
        if (key->key() == Qt::Key_Escape) {
            m_findBox->hide();
            m_view->setFocus();
            return true;
        }
    }
    if (watched == m_view && event->type() == QEvent::KeyPress) {
        const auto *key = static_cast<QKeyEvent *>(event);
        if ((key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) && m_view->currentIndex().isValid()) {
            if (const std::optional<ErrorRow> row = m_model->placeOf(m_view->currentIndex().row()))
                Q_EMIT openRequested(*row);
            return true;
        }
    }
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
