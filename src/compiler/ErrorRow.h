#pragma once

#include <QString>
#include <QTypeInfo>

#include <optional>

// One row of the error list: line number, type word, message and source file.
// Columns a row does not have stay empty.
struct ErrorRow {
    QString line;
    QString type;
    QString message;
    QString file;

    friend bool operator==(const ErrorRow &, const ErrorRow &) = default;
};
// Lists of tens of thousands of rows grow by moving their memory, not row by row.
Q_DECLARE_TYPEINFO(ErrorRow, Q_RELOCATABLE_TYPE);

// How grave a row is: its type word "Warning" or "Note" (any letter case), an error for
// every other word ("Error", "Critical"); none for a row without a type (the summary).
enum class Severity { Error, Warning, Note };
inline std::optional<Severity> severityOf(const ErrorRow &row)
{
    if (row.type.isEmpty())
        return std::nullopt;
    if (row.type.compare(QLatin1String("Warning"), Qt::CaseInsensitive) == 0)
        return Severity::Warning;
    if (row.type.compare(QLatin1String("Note"), Qt::CaseInsensitive) == 0)
        return Severity::Note;
    return Severity::Error;
}
