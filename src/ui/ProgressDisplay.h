#pragma once

#include <QObject>

class CompileProgress;
class QLabel;
class QProgressBar;
class QStatusBar;
class QTimer;
class UiText;

// The status bar's part while a compile runs: the package and class being compiled,
// the packages done of those to build and the time so far, beside a bar that counts
// once the number of packages is known (busy until then). In a narrow window the text
// is shortened (the class first) so that what shows is whole; the tooltip has it all.
class ProgressDisplay : public QObject
{
    Q_OBJECT
public:
    ProgressDisplay(QStatusBar *statusBar, const CompileProgress *progress, const UiText &ui, QObject *parent);

    // Shows the run's progress from now on, refreshed as it changes and once a second.
    void start();
    // Hides it again.
    void stop();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void refresh();

    const CompileProgress *m_progress;
    const UiText &m_ui;
    QLabel *m_text;
    QProgressBar *m_bar;
    QTimer *m_tick;
    bool m_active = false;
};
