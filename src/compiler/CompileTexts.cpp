/*
 * Builds the texts a user sees before, during and after a compile run from the language file:
 * questions, the progress line, the outcome and the rows for package order problems. Most texts
 * come through the text() helpers, which fall back to the built-in default, and fillPlaceholders()
 * puts the values in. The functions keep no state of their own; the caller passes a plan,
 * snapshot, outcome or list of problems and gets plain strings or rows back.
 */
#include "compiler/CompileTexts.h"

#include "compiler/CompilePlan.h"
#include "compiler/CompileProgress.h"
#include "compiler/CompileRun.h"
#include "compiler/CompileSummary.h"
#include "core/TextHelpers.h"
#include "core/UiText.h"
#include "packages/PackageOrder.h"

#include <QDir>

namespace {

QString text(const UiText &ui, const QString &key)
{
    // An empty entry counts as missing, so a language file that lacks a newer key still gives a
    // readable text.
    const QString value = ui.text(key);
    return value.isEmpty() ? UiText::defaultText(key) : value;
}

QString text(const UiText &ui, Msg message)
{
    return text(ui, UiText::key(message));
}

QString text(const UiText &ui, const QString &key, const QStringList &values)
{
    return fillPlaceholders(text(ui, key), values);
}

const QString Separator = QStringLiteral(" \u00b7 ");

} // namespace

void setCompileTexts(CompileRequest &request, const UiText &ui)
{
    request.msgFailure = text(ui, Msg::CompileFailed);
    request.msgSuccess = text(ui, Msg::CompileSucceeded);
    request.msgSuccessWarnings = text(ui, QStringLiteral("SuccessWarnings"));
    request.msgCounts = text(ui, QStringLiteral("SummaryCounts"));
    request.msgRestoreFailed = text(ui, QStringLiteral("RestoreFailed"));
    request.msgNotCompiledYet = text(ui, QStringLiteral("NotCompiledYet"));
}

QString elapsedText(qint64 ms)
{
    // Negative times count as zero and parts of a second are cut off. 65000 ms gives "1:05";
    // 3725000 ms is 3725 seconds and gives "1:02:05". Minutes get a leading zero only behind an
    // hour.
    const qint64 seconds = qMax<qint64>(0, ms) / 1000;
    const qint64 h = seconds / 3600, m = seconds / 60 % 60, s = seconds % 60;
    const QString ss = QStringLiteral("%1").arg(s, 2, 10, QChar(u'0'));
    if (h > 0)
        return QStringLiteral("%1:%2:%3").arg(h).arg(m, 2, 10, QChar(u'0')).arg(ss);
    return QStringLiteral("%1:%2").arg(m).arg(ss);
}

QString progressStatusText(const CompileProgressSnapshot &p, const UiText &ui, bool withClass)
{
    QString line;
    switch (p.step) {
    case CompileStep::Starting:
        line = text(ui, QStringLiteral("ProgressStarting"));
        break;
    case CompileStep::Checking:
        line = text(ui, QStringLiteral("ProgressChecking"), { p.package });
        break;
    default:
        // A compiler that printed no heading yet shows its class alone.
        if (!p.package.isEmpty())
            line = text(ui, QStringLiteral("ProgressPackage"), { p.package });
        // The count is left out while the total is unknown or no package has been numbered yet.
        if (!p.package.isEmpty() && p.countKnown && p.current > 0)
            line += u' ' + text(ui, QStringLiteral("ProgressCount"), { QString::number(p.current), QString::number(p.total) });
        break;
    }
    QString work;
    // Starting and Checking leave work empty, since their text already fills the first part of the
    // line.
    switch (p.step) {
    case CompileStep::Analyzing:
        work = text(ui, QStringLiteral("ProgressAnalyzing"));
        break;
    case CompileStep::Parsing:
        work = text(ui, QStringLiteral("ProgressParsing"), { p.className });
        break;
    case CompileStep::Compiling:
        work = text(ui, QStringLiteral("ProgressCompiling"), { p.className });
        break;
    case CompileStep::ImportingDefaults:
        work = text(ui, QStringLiteral("ProgressImporting"), { p.className });
        break;
    default:
        break;
    }
    // After the run's last line the class is done; the package stays on show.
    if (withClass && !work.isEmpty() && (p.step == CompileStep::Analyzing || !p.className.isEmpty()))
        line += (line.isEmpty() ? QString() : Separator) + work;
    // The elapsed time is always the last part, and stands alone when there is nothing else to
    // show.
    return (line.isEmpty() ? QString() : line + Separator) + elapsedText(p.elapsedMs);
}

QString compactProgressText(const CompileProgressSnapshot &p, const UiText &ui)
{
    // Without a package there is nothing to shorten, so the longer text is used, without the
    // class. Otherwise the result looks like "Foo 3/10 · 1:05".
    if (p.package.isEmpty() || p.step == CompileStep::Starting || p.step == CompileStep::Checking)
        return progressStatusText(p, ui, false);
    QString line = p.package;
    if (p.countKnown && p.current > 0)
        line += QStringLiteral(" %1/%2").arg(p.current).arg(p.total);
    return line + Separator + elapsedText(p.elapsedMs);
}

QString outcomeText(const CompileOutcome &outcome, const UiText &ui)
{
    const QString errors = QString::number(outcome.counts.errors), warnings = QString::number(outcome.counts.warnings);
    QString line;
    // Tested first, because a stopped run also has the result Failed and would otherwise be shown
    // as one. The line break in the success message becomes a space, as this text is a single
    // line.
    if (outcome.stopped)
        line = text(ui, QStringLiteral("ResultStopped"));
    else if (outcome.result == CompileResult::Succeeded)
        line = expandMessage(text(ui, Msg::CompiledWithoutErrors)).replace(QLatin1String("\r\n"), QLatin1String(" "));
    else if (outcome.result == CompileResult::SucceededWithWarnings)
        line = text(ui, QStringLiteral("ResultWarnings"), { warnings });
    else
        line = text(ui, QStringLiteral("ResultFailed"), { errors, warnings });
    // Added after every kind of outcome, since files can be put back after a stop or a failure
    // too.
    if (!outcome.restored.isEmpty())
        line += u' ' + text(ui, QStringLiteral("Restored"), { outcome.restored.join(QStringLiteral(", ")) });
    return line;
}

QString compileQuestion(const CompilePlan &plan, const UiText &ui)
{
    QString question = expandMessage(text(ui, Msg::AskCompile));
    if (!plan.compiledFiles.isEmpty())
        question += QStringLiteral("\r\n\r\n")
            + expandMessage(text(ui, QStringLiteral("FilesToDelete")), plan.compiledFiles.join(QStringLiteral(", ")));
    if (!plan.compilerIniError.isEmpty())
        question += QStringLiteral("\r\n\r\n") + plan.compilerIniError;
    return question;
}

// A package can be in both lists and then gets two questions, the one about missing sources first.
QStringList confirmationsFor(const CompilePlan &plan, const QString &name, const UiText &ui)
{
    QStringList questions;
    if (plan.withoutSources.contains(name))
        questions.append(expandMessage(text(ui, Msg::AskDeleteWithoutSources), name));
    if (plan.notInCompilerList.contains(name)) {
        // The language file writes a line break as a backslash and an "n". These are replaced
        // before the values go in: a path such as C:\new\x.ini holds the same two characters and
        // would be broken apart if it were filled in first.
        const QString question
            = QString(text(ui, Msg::AskNotInCompilerList)).replace(QLatin1String("\\n"), QLatin1String("\r\n"));
        questions.append(fillPlaceholders(question, { name, QDir::toNativeSeparators(plan.compilerIni) }));
    }
    return questions;
}

QList<ErrorRow> orderRows(const QList<OrderProblem> &problems, const UiText &ui)
{
    QList<ErrorRow> rows;
    for (const OrderProblem &problem : problems) {
        // value(0) gives a default reference when the list is empty, so such a problem still gets
        // a row. A line number of 0 or less is shown as an empty field.
        const OrderReference first = problem.references.value(0);
        rows.append({ first.line > 0 ? QString::number(first.line) : QString(),
            problem.isError() ? QStringLiteral("Error") : QStringLiteral("Warning"), orderProblemText(problem, ui),
            QDir::toNativeSeparators(first.file) });
        // The first reference is part of the problem's own row; each further one follows directly
        // below as a Note. Notes are left out by countDiagnostics(), so a problem with three
        // references counts once at most.
        for (qsizetype i = 1; i < problem.references.size(); ++i) {
            const OrderReference &r = problem.references[i];
            rows.append(
                { QString::number(r.line), QStringLiteral("Note"), orderReferenceText(r, ui), QDir::toNativeSeparators(r.file) });
        }
    }
    return rows;
}

QString orderQuestion(const QList<OrderProblem> &problems, bool canFix, const UiText &ui)
{
    QStringList lines;
    for (const OrderProblem &problem : problems)
        lines.append(orderProblemText(problem, ui));
    return expandMessage(ui.text(canFix ? QStringLiteral("OrderAsk") : QStringLiteral("OrderAskNoFix")), lines.join(u'\n'));
}
