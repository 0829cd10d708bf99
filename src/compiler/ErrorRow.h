#pragma once

#include <QString>
#include <QTypeInfo>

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
