/*
 * Turns the rows and the success flag of a run into counts, a result and the text of the summary
 * row. The counts come first: compileResultOf() needs the warnings to choose between the two kinds
 * of success, and summaryRowText() writes both numbers into the text through fillPlaceholders().
 */
#include "compiler/CompileSummary.h"

#include "compiler/LogParser.h"

DiagnosticCounts countDiagnostics(const QList<ErrorRow> &rows)
{
    DiagnosticCounts counts;
    for (const ErrorRow &row : rows) {
        if (row.type.isEmpty() || row.type.compare(QLatin1String("Note"), Qt::CaseInsensitive) == 0)
            continue;
        if (row.type.compare(QLatin1String("Warning"), Qt::CaseInsensitive) != 0)
            ++counts.errors;
        else if (!row.file.isEmpty() && !row.line.isEmpty())
            ++counts.warnings;
    }
    return counts;
}

QString fillPlaceholders(QString text, const QStringList &values)
{
    // For "%s error(s), %s warning(s)" and the values 2 and 5, the first search replaces at 0 and
    // goes on from 1, which gives "2 error(s), 5 warning(s)". Values left over are ignored.
    qsizetype from = 0;
    for (const QString &value : values) {
        const qsizetype at = text.indexOf(QLatin1String("%s"), from, Qt::CaseInsensitive);
        if (at < 0)
            break;
        text.replace(at, 2, value);
        from = at + value.size(); // a value holding "%s" is not filled in again
    }
    return text;
}

CompileResult compileResultOf(bool success, const DiagnosticCounts &counts)
{
    if (!success)
        return CompileResult::Failed;
    return counts.warnings > 0 ? CompileResult::SucceededWithWarnings : CompileResult::Succeeded;
}

QString summaryRowText(
    CompileResult result, const DiagnosticCounts &counts, const QString &firstLogLine, const SummaryTexts &texts)
{
    const bool success = result != CompileResult::Failed;
    if (texts.counts.isEmpty())
        return logSummaryText(firstLogLine, success, texts.failure, texts.success);
    QString message = result == CompileResult::Failed                                        ? texts.failure
        : result == CompileResult::SucceededWithWarnings && !texts.successWarnings.isEmpty() ? texts.successWarnings
                                                                                             : texts.success;
    message += QStringLiteral(": ")
        + fillPlaceholders(texts.counts, { QString::number(counts.errors), QString::number(counts.warnings) });
    // The message has been chosen already, so it is passed for both outcomes.
    return logSummaryText(firstLogLine, success, message, message);
}
