#pragma once

#include "compiler/ErrorRow.h"

#include <QList>
#include <QString>
#include <QStringList>

// How a compile run ended, as the user is told: a run that succeeds with warnings is
// reported as such, with the warnings on show; one without warnings keeps the plain
// no-error message.
enum class CompileResult { Failed, Succeeded, SucceededWithWarnings };

struct DiagnosticCounts {
    int errors = 0;
    int warnings = 0;

    friend bool operator==(const DiagnosticCounts &, const DiagnosticCounts &) = default;
};

// The errors and warnings among error-list rows. Every row whose type is not
// "Warning" or "Note" counts as an error ("Error", "Critical"); notes (Kelvo's own rows:
// why a run failed beyond the log, files it could not handle) and the summary row (no
// type) count as nothing. A warning counts only when it names a source file and line:
// that is what the compiler counts in its own "Success - 0 error(s), N warning(s)". A
// compile run shows the others ("Failed to load 'X.u'", written for every package
// built anew) as notes, so the counts are the rows of each kind on show.
DiagnosticCounts countDiagnostics(const QList<ErrorRow> &rows);

CompileResult compileResultOf(bool success, const DiagnosticCounts &counts);

// The texts of the summary row, from the language file.
struct SummaryTexts {
    QString failure; // "Compile failed (see the errors above)"
    QString success; // "Compile finished without errors"
    QString successWarnings; // "Compile finished with warnings"; success's text when empty
    QString counts; // "%s error(s), %s warning(s)"; no counts when empty
};

// text with each "%s" (either case) replaced by the next of values, in order; "%s"
// beyond the values stay.
QString fillPlaceholders(QString text, const QStringList &values);

// The summary row's message: the result's text, ": " and the counts, then ", " and the
// log's first line (null without a log) from its first comma on, as the plain summary
// has it. Without a counts text it is the plain summary.
QString summaryRowText(
    CompileResult result, const DiagnosticCounts &counts, const QString &firstLogLine, const SummaryTexts &texts);
