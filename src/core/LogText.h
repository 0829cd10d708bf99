#pragma once

#include "core/CodePage.h"
#include "core/LineFile.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QList>
#include <QString>
#include <QStringList>

// A log file's text as its bytes and where each line starts: in memory about the
// file's own size, where a list of strings takes three to four times it. A line is
// decoded when asked for, as LineFile would decode it (8-bit, UTF-8 or, held decoded,
// UTF-16). Copies share the text.
class LogText
{
public:
    LogText() = default;
    static LogText fromBytes(QByteArray bytes, const CodePage &codePage = CodePage::ansi());
    // Throws FileError when the file is missing or unreadable.
    static LogText read(const QString &path);

    qsizetype size() const
    {
        return !m_decoded.isEmpty() ? m_decoded.size() : !m_wideStarts.isEmpty() ? m_wideStarts.size() : m_starts.size();
    }
    bool isEmpty() const { return size() == 0; }
    QString line(qsizetype i) const;
    // The line's length in bytes as stored (in characters for UTF-16): at least its
    // number of characters, and equal to it for ASCII and one-byte code pages.
    qsizetype storedLength(qsizetype i) const;
    QStringList toStringList() const;
    // The whole file as it was read, byte-order mark included.
    const QByteArray &bytes() const { return m_bytes; }

private:
    QByteArray m_bytes;
    LineFile::Encoding m_encoding = LineFile::Encoding::Ansi;
    const CodePage *m_codePage = &CodePage::ansi();
    qint64 start(qsizetype i) const { return m_wideStarts.isEmpty() ? qint64(m_starts.at(i)) : m_wideStarts.at(i); }

    // Where each line starts (a line ends at the next line end): in 32 bits, in 64 for a
    // file of 4 GiB and more.
    QList<quint32> m_starts;
    QList<qint64> m_wideStarts;
    QStringList m_decoded; // the lines of a UTF-16 file
};
