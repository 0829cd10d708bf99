#pragma once

#include "compiler/ErrorRow.h"

#include <QList>
#include <QString>
#include <QStringList>

class UiText;
struct CompileOutcome;
struct CompilePlan;
struct CompileProgressSnapshot;
struct CompileRequest;
struct OrderProblem;

// The user-facing texts of a compile run, from the language file; a text the file
// lacks (one written before the text existed) falls back to the built-in English.

// Fills the request's texts: the summary row's (Msg2, Msg3, SuccessWarnings and the
// counts, SummaryCounts) and the row for a compiled file that could not be put back.
void setCompileTexts(CompileRequest &request, const UiText &ui);

// "0:42", "12:05", "1:02:03".
QString elapsedText(qint64 ms);

// One line for a status bar while the compiler runs, e.g.
// "Compiling MyMod (2 of 3) · Parsing MyWeapon · 0:42"; without the class being
// worked on ("Compiling MyMod (2 of 3) · 0:42") when withClass is false.
QString progressStatusText(const CompileProgressSnapshot &progress, const UiText &ui, bool withClass = true);
// The shortest form, for a narrow window: "MyMod 2/3 · 0:42"; before the first package
// the same as without the class.
QString compactProgressText(const CompileProgressSnapshot &progress, const UiText &ui);

// One line saying how a run ended, for a status bar or a desktop notification: the
// plain no-error message (Msg1) for a clean success, the warning count for a success
// with warnings, the counts for a failure; then the packages whose last good compiled
// file was put back, if any.
QString outcomeText(const CompileOutcome &outcome, const UiText &ui);

// The question before a compile (Msg11), followed by the compiled files that go first
// and, when the compiler's own INI could not be read, why.
QString compileQuestion(const CompilePlan &plan, const UiText &ui);
// The questions a ticked package needs answered Yes before its compiled file goes: a
// package without sources cannot be rebuilt, and one the compiler's own list does not
// name is not rebuilt. Empty for a package that needs none.
QStringList confirmationsFor(const CompilePlan &plan, const QString &name, const UiText &ui);

// The order check's problems as error list rows, each at the reference that makes it
// (an Error or a Warning row), then a Note row for each further step round a cycle.
QList<ErrorRow> orderRows(const QList<OrderProblem> &problems, const UiText &ui);
// The question before a compile whose ticked packages have order errors: the problems,
// one a line, then whether to fix the order first (OrderAsk) or, when no order can be
// right, whether to compile anyway (OrderAskNoFix).
QString orderQuestion(const QList<OrderProblem> &problems, bool canFix, const UiText &ui);
