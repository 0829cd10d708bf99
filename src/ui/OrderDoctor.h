#pragma once

#include "packages/PackageWatch.h"

#include <QObject>
#include <QString>

class AppState;
class PackageMarks;
class QAbstractItemModel;
class QTimer;

// The package checks in the window: keeps the chosen game's list checked off the user-
// interface thread (after each change of the list, and when asked: the window got the
// focus back, a compile ended), marks the list's packages with their states and order
// problems, and answers the list menu's Check order and Fix order and the question
// before a compile.
class OrderDoctor : public QObject
{
    Q_OBJECT
public:
    OrderDoctor(AppState &state, QObject *parent);

    // The model the package list view shows.
    QAbstractItemModel *listModel() const;
    PackageWatch &watch() { return m_watch; }

    // Checks the list again soon; changes in a row fold into one check.
    void recheck();
    // The marks' texts again, in the language now loaded.
    void retranslate();
    // Check order: reportReady once the check of the list as it is now has ended.
    void checkNow();
    // Fix order: once the check has ended, puts the list into the order that builds
    // (the list is then changed, and saved as every change is), or says why it cannot.
    void fixNow();
    // Before compiling ticked packages: when the last check, made for the list as it is,
    // found errors that concern them, asks whether to fix the order first, compile
    // anyway or cancel. Never waits for a check. False: cancel the compile.
    bool settleBeforeCompile(const QStringList &ticked);

Q_SIGNALS:
    // Check order's answer.
    void reportReady(const OrderReport &report, int packagesChecked);
    // A line for the status bar.
    void status(const QString &text);

private:
    enum class Pending { None, Report, Fix };
    void checked();
    bool isCurrent() const;
    void whenChecked(Pending action);
    void fix();
    void applyFix(const OrderFix &plan);

    AppState &m_state;
    PackageWatch m_watch;
    PackageMarks *m_marks;
    QTimer *m_soon;
    Pending m_pending = Pending::None;
};
