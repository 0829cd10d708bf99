#pragma once

#include "compiler/LogParser.h"

#include <QByteArray>
#include <QString>
#include <QStringView>

#include <cstdio>
#include <string>

class SourcePaths;

// Prints error rows as kelvo-make shows them, one a line as each comes: GNU style
// ("FILE:LINE: severity: message", as editors and CI read it) or one JSON object a
// line; the summary last. Files go through paths. The text is written as UTF-8 in
// blocks: a log can give tens of thousands of rows, and a write for each would cost
// more than finding them.
class RowPrinter
{
public:
    enum class Format { Gnu, Json };

    RowPrinter(Format format, SourcePaths &paths, std::FILE *out = stdout);
    RowPrinter(const RowPrinter &) = delete;
    RowPrinter &operator=(const RowPrinter &) = delete;

    void row(const ErrorRowView &row);
    // The summary row's message and the run's outcome; writes out what is left.
    void finish(QStringView summary, bool success);

private:
    void append(QStringView text);
    void appendAscii(const char16_t *begin, const char16_t *end);
    void appendUtf8(QStringView text);
    void appendJson(QStringView text);
    void flush();

    Format m_format;
    SourcePaths &m_paths;
    std::FILE *m_file;
    std::string m_out;
};
