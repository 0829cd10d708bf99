#include "core/LogText.h"

#include "core/AtomicFile.h"
#include "core/FileError.h"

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
    // Room for lines of 32 bytes on average: memory never written is never taken.
    text.m_starts.reserve(n / 32 + 1);
    adviseLargePages(text.m_starts.data(), text.m_starts.capacity() * qsizetype(sizeof(qint64)));
    LineEndScanner scanner(bytes);
    qsizetype start = mark, end = 0, after = 0;
    while (scanner.next(start, &end, &after)) {
        text.m_starts.append(start);
        start = after;
    }
    if (start < n)
        text.m_starts.append(start);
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
    const qint64 start = m_starts.at(i);
    qint64 end = i + 1 < m_starts.size() ? m_starts.at(i + 1) : m_bytes.size();
    // The line end that closes it: CR LF, CR or LF (none after a last line without one).
    const char *d = m_bytes.constData();
    if (end - start >= 2 && d[end - 2] == '\r' && d[end - 1] == '\n')
        end -= 2;
    else if (end > start && (d[end - 1] == '\r' || d[end - 1] == '\n'))
        end -= 1;
    return qsizetype(end - start);
}

QString LogText::line(qsizetype i) const
{
    if (!m_decoded.isEmpty())
        return m_decoded.at(i);
    return LineFile::decodePart(
        QByteArrayView(m_bytes.constData() + m_starts.at(i), storedLength(i)), m_encoding, *m_codePage);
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
