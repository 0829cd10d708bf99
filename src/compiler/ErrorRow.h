#pragma once

#include <QString>

// One row of the error list: line number, type word, message and source file.
// Columns a row does not have stay empty.
struct ErrorRow {
    QString line;
    QString type;
    QString message;
    QString file;

    friend bool operator==(const ErrorRow &, const ErrorRow &) = default;
};
