#include "core/LogText.h"

#include "core/AtomicFile.h"
#include "core/FileError.h"

#include <type_traits>

LogText LogText::fromBytes(QByteArray bytes, const CodePage &codePage)
{
    LogText text;
    qsizetype mark = 0;
    text.m_encoding = LineFile::detect(bytes, &mark);
    text.m_codePage = &codePage;
    if (text.m_encoding == LineFile::Encoding::Utf16LE || text.m_encoding == LineFile::Encoding::Utf16BE) {
        text.m_decoded = LineFile::splitLines(LineFile::decodePart(QByteArrayView(bytes).sliced(mark), text.m_encoding));
        text.m_bytes = std::move(bytes);
        return text;
    }
    // In 8-bit and UTF-8 text a CR or LF byte is always a line end: CR, LF and CR LF
    // each end a line, and a final line end adds no empty line.
    const qsizetype n = bytes.size();
    const auto findStarts = [&](auto &starts) {
        using Offset = typename std::remove_reference_t<decltype(starts)>::value_type;
        // Room for lines of 32 bytes on average: memory never written is never taken.
        starts.reserve(n / 32 + 1);
        adviseLargePages(starts.data(), starts.capacity() * qsizetype(sizeof(Offset)));
        LineEndScanner scanner(bytes);
        qsizetype start = mark, end = 0, after = 0;
        while (scanner.next(start, &end, &after)) {
            starts.append(Offset(start));
            start = after;
        }
        if (start < n)
            starts.append(Offset(start));
    };
    if (quint64(n) > 0xFFFFFFFFu)
        findStarts(text.m_wideStarts);
    else
        findStarts(text.m_starts);
    text.m_bytes = std::move(bytes);
    return text;
}

LogText LogText::read(const QString &path)
{
    bool exists = false;
    QByteArray bytes = readWholeFile(path, &exists);
    if (!exists)
        throw FileError::unableToRead(path);
    return fromBytes(std::move(bytes));
}

qsizetype LogText::storedLength(qsizetype i) const
{
    if (!m_decoded.isEmpty())
        return m_decoded.at(i).size();
    const qint64 begin = start(i);
    qint64 end = i + 1 < size() ? start(i + 1) : m_bytes.size();
    // The line end that closes it: CR LF, CR or LF (none after a last line without one).
    const char *d = m_bytes.constData();
    if (end - begin >= 2 && d[end - 2] == '\r' && d[end - 1] == '\n')
        end -= 2;
    else if (end > begin && (d[end - 1] == '\r' || d[end - 1] == '\n'))
        end -= 1;
    return qsizetype(end - begin);
}

QString LogText::line(qsizetype i) const
{
    if (!m_decoded.isEmpty())
        return m_decoded.at(i);
    return LineFile::decodePart(QByteArrayView(m_bytes.constData() + start(i), storedLength(i)), m_encoding, *m_codePage);
}

QStringList LogText::toStringList() const
{
    if (!m_decoded.isEmpty())
        return m_decoded;
    QStringList lines;
    lines.reserve(size());
    for (qsizetype i = 0; i < size(); ++i)
        lines.append(line(i));
    return lines;
}
