/*
 * Keeps the package list checked and acts on the results. Changes of the list restart a short
 * timer, whose timeout hands the game path and the names to the watch; the watch's checked signal
 * then refreshes the marks and carries out a report or fix that is waiting. Such a request stays
 * in m_pending until a result fits the list as it is now. The question before a compile stands
 * apart: it uses the result on hand and does not wait.
 */
#include "ui/OrderDoctor.h"

#include "compiler/CompileTexts.h"
#include "core/AppState.h"
#include "core/TextHelpers.h"
#include "core/UiText.h"
#include "ui/Dialogs.h"
#include "ui/PackageMarks.h"

#include <QTimer>

// m_watch is declared before m_marks in the class, so it already exists when the marks take a
// reference to it.
OrderDoctor::OrderDoctor(AppState &state, QObject *parent)
    : QObject(parent)
    , m_state(state)
    , m_marks(new PackageMarks(m_watch, state, this))
    , m_soon(new QTimer(this))
{
    m_marks->setSourceModel(&m_state.packages);
    // Edits come in bursts (a drag is a remove and an insert; a fix moves many rows):
    // one check after them.
    m_soon->setSingleShot(true);
    m_soon->setInterval(50);
    // The path and names are read at the timeout, not at the change, so the request holds the list
    // as the burst left it. A list that is not editable is requested with an empty path.
    connect(m_soon, &QTimer::timeout, this,
        [this] { m_watch.request(m_state.packages.isEditable() ? m_state.GamePath() : QString(), m_state.packages.names()); });
    connect(&m_watch, &PackageWatch::checked, this, &OrderDoctor::checked);

    const PackageListModel *list = &m_state.packages;
    connect(list, &QAbstractItemModel::rowsInserted, this, &OrderDoctor::recheck);
    connect(list, &QAbstractItemModel::rowsRemoved, this, &OrderDoctor::recheck);
    connect(list, &QAbstractItemModel::rowsMoved, this, &OrderDoctor::recheck);
    connect(list, &QAbstractItemModel::modelReset, this, &OrderDoctor::recheck);
    connect(list, &PackageListModel::sourceChanged, this, &OrderDoctor::recheck);
}

QAbstractItemModel *OrderDoctor::listModel() const
{
    return m_marks;
}

void OrderDoctor::recheck()
{
    // Starting a running timer begins its interval anew: changes at 0, 30 and 60 ms give one check
    // at 110 ms.
    m_soon->start();
}

bool OrderDoctor::isCurrent() const
{
    // A running timer means a change or recheck has not reached the watch yet, so its result does
    // not count as current.
    return !m_soon->isActive() && m_watch.isCurrent(m_state.GamePath(), m_state.packages.names());
}

void OrderDoctor::retranslate()
{
    m_marks->refresh();
}

void OrderDoctor::checked()
{
    m_marks->refresh();
    // A result for an older list still updates the marks, but the waiting action stays pending for
    // a later one.
    if (m_pending == Pending::None || !isCurrent())
        return;
    // Cleared before acting, so another check ending during the action, for instance while a
    // dialog is open, does not run it twice.
    const Pending pending = std::exchange(m_pending, Pending::None);
    if (pending == Pending::Report)
        Q_EMIT reportReady(m_watch.result().report, int(m_state.packages.count()));
    else
        fix();
}

void OrderDoctor::checkNow()
{
    whenChecked(Pending::Report);
}

void OrderDoctor::fixNow()
{
    whenChecked(Pending::Fix);
}

void OrderDoctor::whenChecked(Pending action)
{
    if (!m_state.packages.isEditable())
        return;
    // One slot: Fix order chosen while a report is waiting replaces it, and the report is not
    // sent.
    m_pending = action;
    Q_EMIT status(m_state.ui.text(QStringLiteral("OrderChecking")));
    // A check of the list as it is may be on hand; otherwise the one asked for answers.
    if (isCurrent()) {
        checked();
    } else {
        // The check starts now instead of after the delay. The timer has to stop, as isCurrent()
        // is false while it runs and the answer would be held back.
        m_soon->stop();
        m_watch.request(m_state.GamePath(), m_state.packages.names());
    }
}

void OrderDoctor::fix()
{
    const UiText &ui = m_state.ui;
    const OrderFix plan = planOrderFix(m_watch.result().sources, m_state.packages.names());
    if (!plan.possible) {
        // Clears the "checking" line before the dialog opens.
        Q_EMIT status({});
        ShowMessageDialog(ui, ui.text(QStringLiteral("OrderNoFix")), MessageKind::Warning, { MessageButton::OK },
            { ui.text(QStringLiteral("OK")) });
        return;
    }
    if (plan.moves.isEmpty()) {
        Q_EMIT status(ui.text(QStringLiteral("OrderRight")));
        return;
    }
    applyFix(plan);
}

void OrderDoctor::applyFix(const OrderFix &plan)
{
    applyOrderFix(m_state.packages, plan);
    QStringList moves;
    for (const OrderMove &move : plan.moves)
        moves.append(orderMoveText(move, m_state.ui));
    Q_EMIT status(moves.join(QStringLiteral("; ")));
}

bool OrderDoctor::settleBeforeCompile(const QStringList &ticked)
{
    // Without a check that fits the list there is nothing to ask about, so the compile goes ahead.
    if (!isCurrent())
        return true;
    const OrderCheck &check = m_watch.result();
    QList<OrderProblem> errors = check.report.problemsOf(ticked);
    // Warnings alone do not hold up a compile.
    errors.removeIf([](const OrderProblem &p) { return !p.isError(); });
    if (errors.isEmpty())
        return true;
    const UiText &ui = m_state.ui;
    const OrderFix plan = planOrderFix(check.sources, m_state.packages.names());
    // The fix is offered only when it would move something and the list may be changed.
    const bool canFix = plan.possible && !plan.moves.isEmpty() && m_state.packages.isEditable();
    const QString fixCaption = ui.text(QStringLiteral("OrderFixButton"));
    const QString anyway = ui.text(QStringLiteral("OrderCompileAnyway"));
    const QString cancel = ui.text(QStringLiteral("Cancel"));
    const QString question = orderQuestion(errors, canFix, ui);
    if (!canFix) {
        // Yes and Cancel: "Compile anyway" and "Cancel".
        return ShowMessageDialog(ui, question, MessageKind::Question, { MessageButton::Yes, MessageButton::Cancel },
                   { anyway, cancel }, MessageButton::Cancel)
            == MessageButton::Yes;
    }
    // The captions give the buttons their meaning: Yes fixes the order and compiles, No compiles
    // as it is. Cancel, or None from closing the box, ends in false.
    const MessageButton answer = ShowMessageDialog(ui, question, MessageKind::Question,
        { MessageButton::Yes, MessageButton::No, MessageButton::Cancel }, { fixCaption, anyway, cancel });
    if (answer == MessageButton::Yes) {
        applyFix(plan);
        return true;
    }
    return answer == MessageButton::No;
}
