#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringView>

#include <memory>
#include <optional>

// An 8-bit Windows code page, the encoding of game files that carry no byte-order mark.
// The single-byte pages (874, 1250-1258) keep every byte through a decode and an
// encode: a byte the page leaves undefined becomes the C1 control of the same value
// (0x80-0x9F), as Windows does for 1252, or U+DC00 plus the byte above that. The
// double-byte pages (932, 936, 949, 950) read a lead and a trail byte as one
// character; a byte that starts no character becomes U+DC00 plus the byte and is
// written back as that byte. Bytes below 0x80 are ASCII in every page, so a CR, LF,
// "=" or "\" byte is always that character.
class CodePage
{
public:
    // The code page of 8-bit files: the system's active ANSI code page on Windows,
    // Windows-1252 elsewhere (and on Windows when the active page is none of the
    // above, a UTF-8 system locale for one).
    static const CodePage &ansi();
    static const CodePage &windows1252();
    // The code page with this Windows number, its tables built once from the system's
    // converters (Windows' own, else ICU through Qt); null when this system has none.
    static const CodePage *find(int number);

    int number() const { return m_number; }
    bool isDoubleByte() const { return m_doubleByte; }

    QString decode(QByteArrayView bytes) const;
    // Nothing when the text holds a character this page cannot hold.
    std::optional<QByteArray> encode(QStringView text) const;

    struct Tables;
    CodePage(int number, std::unique_ptr<const Tables> tables);
    ~CodePage();

private:
    int m_number;
    bool m_doubleByte;
    std::unique_ptr<const Tables> m_tables;
};

// While it lives, CodePage::ansi() is the page given, as if the system used it: lets
// tests on any system read and write files as a Polish or Japanese Windows would.
class ScopedAnsiCodePage
{
public:
    explicit ScopedAnsiCodePage(const CodePage &page);
    ~ScopedAnsiCodePage();
    ScopedAnsiCodePage(const ScopedAnsiCodePage &) = delete;
    ScopedAnsiCodePage &operator=(const ScopedAnsiCodePage &) = delete;

private:
    const CodePage *m_previous;
};
