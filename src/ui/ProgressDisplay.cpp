#include "ui/ProgressDisplay.h"

#include "compiler/CompileProgress.h"
#include "compiler/CompileTexts.h"

#include <QLabel>
#include <QProgressBar>
#include <QStatusBar>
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
    m_bar->setMaximumWidth(160);
    m_bar->setTextVisible(false);
    statusBar->addWidget(m_text, 1);
    statusBar->addPermanentWidget(m_bar);
    m_text->hide();
    m_bar->hide();
    // Only the elapsed time changes between outputs; one tick a second shows it.
    m_tick->setInterval(1000);
    connect(m_tick, &QTimer::timeout, this, &ProgressDisplay::refresh);
    connect(progress, &CompileProgress::changed, this, &ProgressDisplay::refresh);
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
    m_text->setText(progressStatusText(snapshot, m_ui));
    m_text->show();
    if (snapshot.countKnown && snapshot.total > 0) {
        m_bar->setRange(0, snapshot.total);
        m_bar->setValue(std::min(snapshot.done, snapshot.total));
    } else {
        m_bar->setRange(0, 0); // busy, no count
    }
    m_bar->show();
}
