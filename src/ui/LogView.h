#pragma once

#include <QObject>
#include <QStringList>

class LogLineModel;
class QAction;
class QListView;
class QTimer;

// The log panel's view of the compiler's output: lines arrive in batches while a run
// lasts (the view follows them while it is scrolled to the end, like a terminal), the
// run's whole log replaces them at its end, and Ctrl+C or the Copy action puts the
// selected lines on the clipboard. Shown in fixed pitch, every row one line high.
class LogView : public QObject
{
    Q_OBJECT
public:
    LogView(QListView *view, QObject *parent);

    LogLineModel *model() const { return m_model; }
    // A line of output as it arrives; shown with the others of its batch.
    void appendOutput(const QString &line);
    // Shows the lines still waiting now.
    void flush();
    // The run's log in one piece, in place of its output.
    void setLines(const QStringList &lines);
    void clear();
    // The selected lines (the current one when none is selected) on the clipboard.
    void copySelection();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QListView *m_view;
    LogLineModel *m_model;
    QAction *m_copy;
    // Output lines not yet in the view: they go in batches, not one row at a time.
    QStringList m_pending;
    QTimer *m_batch;
};
