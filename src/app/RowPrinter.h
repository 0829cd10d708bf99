#pragma once

#include "compiler/LogParser.h"

#include <QByteArray>
#include <QString>
#include <QStringView>

#include <cstdio>
#include <cstring>
#include <memory>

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

    // Bytes waiting to be written: appending is a copy, growing it never clears.
    class Buffer
    {
    public:
        // Room for n more bytes at the end, counted as written.
        char *grow(qsizetype n)
        {
            if (m_size + n > m_capacity)
                reserve(m_size + n);
            char *at = m_data.get() + m_size;
            m_size += n;
            return at;
        }
        void append(const char *data, qsizetype n) { std::memcpy(grow(n), data, size_t(n)); }
        Buffer &operator+=(const char *text)
        {
            append(text, qsizetype(std::strlen(text)));
            return *this;
        }
        Buffer &operator+=(char c)
        {
            *grow(1) = c;
            return *this;
        }
        void reserve(qsizetype capacity);
        const char *data() const { return m_data.get(); }
        qsizetype size() const { return m_size; }
        void clear() { m_size = 0; }

    private:
        std::unique_ptr<char[]> m_data;
        qsizetype m_size = 0;
        qsizetype m_capacity = 0;
    };

    Format m_format;
    SourcePaths &m_paths;
    std::FILE *m_file;
    Buffer m_out;
};
