#pragma once

#include "compiler/ErrorRow.h"
#include "core/LogText.h"

#include <QObject>
#include <QStringList>

class LogLineModel;
class QAction;
class QLineEdit;
class QListView;
class QTimer;

// The log panel's view of the compiler's output: lines arrive in batches while a run
// lasts (the view follows them while it is scrolled to the end, like a terminal), the
// run's whole log replaces them at its end, and Ctrl+C or the Copy action puts the
// selected lines on the clipboard. Shown in fixed pitch, every row one line high; error
// and warning lines marked. A double-click on a line naming a file asks to open it; the
// find box (Ctrl+F in the window) looks for text, Enter forward, Shift+Enter back.
class LogView : public QObject
{
    Q_OBJECT
public:
    LogView(QListView *view, QLineEdit *findBox, QObject *parent);

    LogLineModel *model() const { return m_model; }
    // A line of output as it arrives; shown with the others of its batch.
    void appendOutput(const QString &line);
    // Shows the lines still waiting now.
    void flush();
    // The run's log in one piece, in place of its output.
    void setLog(const LogText &log);
    void clear();
    // The selected lines (the current one when none is selected) on the clipboard.
    void copySelection();
    // Shows the find box and puts the focus in it.
    void startFind();
    // The next (or previous) line holding text, without regard to letter case, made
    // current; false when there is none.
    bool find(const QString &text, bool backwards = false);
    // The next (or previous) error or warning line made current; false when none.
    bool goToMarked(bool backwards = false);

Q_SIGNALS:
    // A line that names a file was double-clicked or Enter was pressed on it.
    void openRequested(const ErrorRow &row);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void select(int row);

    QListView *m_view;
    QLineEdit *m_findBox;
    LogLineModel *m_model;
    QAction *m_copy;
    // Output lines not yet in the view: they go in batches, not one row at a time.
    QStringList m_pending;
    QTimer *m_batch;
};
