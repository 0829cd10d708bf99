#pragma once

#include <QString>

class UiText;
struct CompileOutcome;
struct CompileProgressSnapshot;
struct CompileRequest;

// The user-facing texts of a compile run, from the language file; a text the file
// lacks (one written before the text existed) falls back to the built-in English.

// Fills the request's texts: the summary row's (Msg2, Msg3, SuccessWarnings and the
// counts, SummaryCounts) and the row for a compiled file that could not be put back.
void SetCompileTexts(CompileRequest &request, const UiText &ui);

// "0:42", "12:05", "1:02:03".
QString ElapsedText(qint64 ms);

// One line for a status bar while the compiler runs, e.g.
// "Compiling MyMod (2 of 3) · Parsing MyWeapon · 0:42"; without the class being
// worked on ("Compiling MyMod (2 of 3) · 0:42") when withClass is false.
QString ProgressStatusText(const CompileProgressSnapshot &progress, const UiText &ui, bool withClass = true);

// One line saying how a run ended, for a status bar or a desktop notification: the
// plain no-error message (Msg1) for a clean success, the warning count for a success
// with warnings, the counts for a failure; then the packages whose last good compiled
// file was put back, if any.
QString OutcomeText(const CompileOutcome &outcome, const UiText &ui);
