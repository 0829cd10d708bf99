#include "RowPrinter.h"

#include "games/SourceLocator.h"

#include <algorithm>
#include <string>

#if defined(__SSE2__) || defined(_M_X64)
#include <emmintrin.h>
#define KELVO_ROWS_SSE2
#endif

namespace {

constexpr qsizetype BlockSize = qsizetype(64) * 1024;

// Rows typed "Error", "Warning" or "Critical" (or not at all: Kelvo's own reasons) as
// opposed to a line of another tag that holds a mark, such as "Log: Error: none".
bool hasSeverityType(const ErrorRowView &r)
{
    for (QLatin1String type :
        { QLatin1String("Error"), QLatin1String("Warning"), QLatin1String("Critical"), QLatin1String("Note") }) {
        if (r.type.compare(type, Qt::CaseInsensitive) == 0)
            return true;
    }
    return r.type.isEmpty();
}

// "error" for what fails the run: an "Error" or "Critical" row, and a line of another
// tag that holds "Error:". "warning" for "Warning" rows. A line of another tag holding
// only "Warning:" ("Log: Warning: ...") is a note: it does not fail the run, and no
// real log shows such a line among the compiler's warnings.
const char *gnuSeverity(const ErrorRowView &r)
{
    if (r.type.compare(QLatin1String("Warning"), Qt::CaseInsensitive) == 0)
        return "warning";
    if (r.type.compare(QLatin1String("Note"), Qt::CaseInsensitive) == 0)
        return "note";
    if (hasSeverityType(r) || r.message.contains(QLatin1String("Error:")) || r.file.contains(QLatin1String("Error:")))
        return "error";
    return "note";
}

} // namespace

RowPrinter::RowPrinter(Format format, SourcePaths &paths, std::FILE *out)
    : m_format(format)
    , m_paths(paths)
    , m_file(out)
{
    m_out.reserve(BlockSize + 4096);
}

void RowPrinter::row(const ErrorRowView &r)
{
    const QString file = m_paths.map(r.file.toString());
    if (m_format == Format::Json) {
        // The line number as a JSON number; null for a row without one.
        bool ok = false;
        const qlonglong number = r.line.toLongLong(&ok);
        m_out += "{\"line\": ";
        if (ok) {
            const std::string digits = std::to_string(number);
            m_out.append(digits.data(), qsizetype(digits.size()));
        } else {
            m_out += "null";
        }
        m_out += ", \"type\": ";
        appendJson(r.type);
        m_out += ", \"message\": ";
        appendJson(r.message);
        m_out += ", \"file\": ";
        appendJson(file);
        m_out += "}\n";
    } else {
        const char *severity = gnuSeverity(r);
        if (!file.isEmpty() && !r.line.isEmpty()) {
            append(file);
            m_out += ':';
            append(r.line);
            m_out += ": ";
        } else {
            m_out += "kelvo-make: ";
        }
        m_out += severity;
        m_out += ": ";
        // A line of another tag keeps the tag: "note: Log: Warning: x".
        if (!hasSeverityType(r)) {
            append(r.type);
            m_out += ": ";
        }
        append(r.message);
        m_out += '\n';
    }
    if (m_out.size() >= BlockSize)
        flush();
}

void RowPrinter::finish(QStringView summary, bool success)
{
    if (m_format == Format::Json) {
        m_out += "{\"summary\": ";
        appendJson(summary);
        m_out += success ? ", \"success\": true}" : ", \"success\": false}";
    } else {
        m_out += "kelvo-make: note: ";
        append(summary);
    }
    m_out += '\n';
    flush();
    std::fflush(m_file);
}

namespace {

bool isPlainJson(char16_t c)
{
    return c >= 0x20 && c < 0x80 && c != u'"' && c != u'\\';
}

// The end of the run of characters from p on that JSON takes as they are: printable
// ASCII but for the quote and the backslash. Most texts are one such run.
const char16_t *plainJsonRun(const char16_t *p, const char16_t *end)
{
#ifdef KELVO_ROWS_SSE2
    const __m128i high = _mm_set1_epi16(short(0xFF80)), space = _mm_set1_epi16(0x20);
    const __m128i quote = _mm_set1_epi16('"'), backslash = _mm_set1_epi16('\\');
    for (; end - p >= 8; p += 8) {
        const __m128i c = _mm_loadu_si128(reinterpret_cast<const __m128i *>(p));
        const __m128i ascii = _mm_cmpeq_epi16(_mm_and_si128(c, high), _mm_setzero_si128());
        const __m128i special
            = _mm_or_si128(_mm_cmplt_epi16(c, space), _mm_or_si128(_mm_cmpeq_epi16(c, quote), _mm_cmpeq_epi16(c, backslash)));
        const int plain = _mm_movemask_epi8(_mm_andnot_si128(special, ascii));
        if (plain != 0xFFFF)
            return p + qCountTrailingZeroBits(quint32(~plain & 0xFFFF)) / 2;
    }
#endif
    while (p < end && isPlainJson(*p))
        ++p;
    return p;
}

} // namespace

// Characters below 0x80, one byte each.
void RowPrinter::appendAscii(const char16_t *begin, const char16_t *end)
{
    char *d = m_out.grow(end - begin);
#ifdef KELVO_ROWS_SSE2
    for (; end - begin >= 8; begin += 8, d += 8) {
        const __m128i c = _mm_loadu_si128(reinterpret_cast<const __m128i *>(begin));
        _mm_storel_epi64(reinterpret_cast<__m128i *>(d), _mm_packus_epi16(c, c));
    }
#endif
    while (begin < end)
        *d++ = char(*begin++);
}

void RowPrinter::appendUtf8(QStringView text)
{
    const QByteArray bytes = text.toUtf8();
    m_out.append(bytes.constData(), bytes.size());
}

// ASCII as it is; each run of other characters through QStringView::toUtf8, so a
// character that has no UTF-8 form comes out as it would from the whole text.
void RowPrinter::append(QStringView text)
{
    const char16_t *p = text.utf16();
    const char16_t *const end = p + text.size();
    while (p < end) {
        const char16_t *run = p;
        while (p < end && *p < 0x80)
            ++p;
        appendAscii(run, p);
        run = p;
        while (p < end && *p >= 0x80)
            ++p;
        if (p > run)
            appendUtf8(QStringView(run, p));
    }
}

void RowPrinter::appendJson(QStringView text)
{
    static constexpr char hex[] = "0123456789abcdef";
    m_out += '"';
    const char16_t *p = text.utf16();
    const char16_t *const end = p + text.size();
    while (p < end) {
        const char16_t *run = p;
        p = plainJsonRun(p, end);
        appendAscii(run, p);
        run = p;
        while (p < end && *p >= 0x80)
            ++p;
        if (p > run) {
            appendUtf8(QStringView(run, p));
            continue;
        }
        if (p == end)
            break;
        const char16_t c = *p++;
        switch (c) {
        case u'"':
            m_out += "\\\"";
            break;
        case u'\\':
            m_out += "\\\\";
            break;
        case u'\n':
            m_out += "\\n";
            break;
        case u'\r':
            m_out += "\\r";
            break;
        case u'\t':
            m_out += "\\t";
            break;
        default: {
            const char escape[] = { '\\', 'u', '0', '0', hex[c >> 4], hex[c & 0xF] };
            m_out.append(escape, sizeof escape);
        }
        }
    }
    m_out += '"';
}

void RowPrinter::flush()
{
    std::fwrite(m_out.data(), 1, size_t(m_out.size()), m_file);
    m_out.clear();
}

void RowPrinter::Buffer::reserve(qsizetype capacity)
{
    if (capacity <= m_capacity)
        return;
    capacity = std::max(capacity, 2 * m_capacity);
    auto data = std::make_unique_for_overwrite<char[]>(size_t(capacity));
    if (m_size > 0)
        std::memcpy(data.get(), m_data.get(), size_t(m_size));
    m_data = std::move(data);
    m_capacity = capacity;
}
