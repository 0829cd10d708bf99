#include "ui/ProgressDisplay.h"

#include "compiler/CompileProgress.h"
#include "compiler/CompileTexts.h"

#include <QEvent>
#include <QFontMetrics>
#include <QLabel>
#include <QProgressBar>
#include <QStatusBar>
#include <QStyle>
#include <QTimer>

#include <algorithm>

ProgressDisplay::ProgressDisplay(QStatusBar *statusBar, const CompileProgress *progress, const UiText &ui, QObject *parent)
    : QObject(parent)
    , m_progress(progress)
    , m_ui(ui)
    , m_text(new QLabel(statusBar))
    , m_bar(new QProgressBar(statusBar))
    , m_tick(new QTimer(this))
{
    m_text->setObjectName(QStringLiteral("lbProgress"));
    // A screen reader says the text itself; the description says what it is.
    m_text->setAccessibleDescription(QStringLiteral("Compile progress"));
    m_bar->setObjectName(QStringLiteral("pbProgress"));
    m_bar->setAccessibleName(QStringLiteral("Compile progress"));
    m_bar->setTextVisible(false);
    // The text never pushes the bar out of a narrow window: it is shortened instead.
    m_text->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    statusBar->addWidget(m_text, 1);
    statusBar->addPermanentWidget(m_bar);
    m_text->hide();
    m_bar->hide();
    // Only the elapsed time changes between outputs; one tick a second shows it.
    m_tick->setInterval(1000);
    connect(m_tick, &QTimer::timeout, this, &ProgressDisplay::refresh);
    connect(progress, &CompileProgress::changed, this, &ProgressDisplay::refresh);
    statusBar->installEventFilter(this);
}

bool ProgressDisplay::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::Resize)
        refresh();
    return QObject::eventFilter(watched, event);
}

void ProgressDisplay::start()
{
    m_active = true;
    m_tick->start();
    refresh();
}

void ProgressDisplay::stop()
{
    m_active = false;
    m_tick->stop();
    m_bar->hide();
    m_text->hide();
}

void ProgressDisplay::refresh()
{
    if (!m_active)
        return;
    const CompileProgressSnapshot snapshot = m_progress->snapshot();
    // A quarter of the status bar for the bar, the rest for the longest text that fits
    // whole: with the class, without it, or the package, k/n and the time alone, the
    // package's name losing its middle if even that is too long. The tooltip has it all.
    const auto *statusBar = static_cast<QWidget *>(m_text->parent());
    m_bar->setFixedWidth(std::clamp(statusBar->width() / 4, 48, 160));
    const int room = m_text->isVisible() && m_text->width() > 0
        ? m_text->contentsRect().width()
        : statusBar->width() - m_bar->width() - 4 * statusBar->style()->pixelMetric(QStyle::PM_LayoutHorizontalSpacing);
    const QFontMetrics metrics = m_text->fontMetrics();
    const QString full = progressStatusText(snapshot, m_ui);
    QString shown = full;
    for (const QString &shorter : { progressStatusText(snapshot, m_ui, false), compactProgressText(snapshot, m_ui) }) {
        if (metrics.horizontalAdvance(shown) <= room)
            break;
        shown = shorter;
    }
    if (metrics.horizontalAdvance(shown) > room && !snapshot.package.isEmpty() && shown.startsWith(snapshot.package)) {
        const QString rest = shown.mid(snapshot.package.size());
        shown = metrics.elidedText(snapshot.package, Qt::ElideMiddle, room - metrics.horizontalAdvance(rest)) + rest;
    }
    m_text->setText(shown);
    m_text->setToolTip(full);
    m_text->show();
    if (snapshot.countKnown && snapshot.total > 0) {
        m_bar->setRange(0, snapshot.total);
        m_bar->setValue(std::min(snapshot.done, snapshot.total));
    } else {
        m_bar->setRange(0, 0); // busy, no count
    }
    m_bar->show();
}
