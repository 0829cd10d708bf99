#include "core/CodePage.h"

#include <QHash>
#include <QStringDecoder>
#include <QStringEncoder>

#include <array>
#include <atomic>
#include <map>
#include <mutex>
#include <vector>

#ifdef Q_OS_WIN
#include <qt_windows.h>
#endif

namespace {

// Windows-1252 for 0x80..0x9F; the five undefined bytes map to the C1 control of the
// same value, as Windows itself does, so every byte survives a round trip.
constexpr std::array<char16_t, 32> kCp1252High = { 0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030,
    0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014, 0x02DC,
    0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178 };

bool isDoubleBytePage(int number)
{
    return number == 932 || number == 936 || number == 949 || number == 950;
}

bool isSingleBytePage(int number)
{
    return number == 874 || (number >= 1250 && number <= 1258);
}

// A byte no character of the page starts, kept as a lone low surrogate (as UTF-8
// files keep their stray bytes) so that it is written back unchanged.
constexpr char16_t keptByte(unsigned char b)
{
    return char16_t(0xDC00 | b);
}

constexpr bool isKeptByte(char16_t c)
{
    return c >= 0xDC80 && c <= 0xDCFF;
}

// The system's own conversion of one character, which the tables are built from.
#ifdef Q_OS_WIN
bool systemHasPage(int number)
{
    return IsValidCodePage(UINT(number)) != 0;
}

// The character bytes encode, or 0 when they are not exactly one character.
char16_t systemDecode(int number, QByteArrayView bytes)
{
    wchar_t out[4];
    const int n = MultiByteToWideChar(UINT(number), MB_ERR_INVALID_CHARS, bytes.data(), int(bytes.size()), out, 4);
    return n == 1 ? char16_t(out[0]) : char16_t(0);
}

// The bytes the system writes for c; empty when it has none (no best-fit guesses).
QByteArray systemEncode(int number, char16_t c)
{
    const wchar_t in = wchar_t(c);
    char out[4];
    BOOL usedDefault = FALSE;
    const int n = WideCharToMultiByte(UINT(number), WC_NO_BEST_FIT_CHARS, &in, 1, out, 4, nullptr, &usedDefault);
    return n > 0 && !usedDefault ? QByteArray(out, n) : QByteArray();
}

int activeAnsiPage()
{
    return int(GetACP());
}
#else
QByteArray icuName(int number)
{
    return "windows-" + QByteArray::number(number);
}

bool systemHasPage(int number)
{
    return QStringDecoder(icuName(number).constData()).isValid();
}

char16_t systemDecode(int number, QByteArrayView bytes)
{
    QStringDecoder decoder(icuName(number).constData(), QStringConverter::Flag::Stateless);
    const QString text = decoder(bytes);
    if (decoder.hasError() || text.size() != 1 || text[0] == QChar::ReplacementCharacter)
        return 0;
    return text[0].unicode();
}

QByteArray systemEncode(int number, char16_t c)
{
    QStringEncoder encoder(icuName(number).constData(), QStringConverter::Flag::Stateless);
    const QByteArray bytes = encoder(QStringView(&c, 1));
    return encoder.hasError() ? QByteArray() : bytes;
}

int activeAnsiPage()
{
    return 1252;
}
#endif

std::atomic<const CodePage *> g_ansiOverride { nullptr };

} // namespace

struct CodePage::Tables {
    // The character of each byte from 0x80 on; 0 for a lead byte of a double-byte page
    // and for a byte that starts no character there.
    std::array<char16_t, 128> high {};
    // Double-byte pages: the row in pairs of each lead byte, -1 for other bytes; a row
    // gives the character of each trail byte, 0 where the pair is none.
    std::array<qint16, 256> pairRow {};
    std::vector<std::array<char16_t, 256>> pairs;
    // Every character from U+0080 on that the page holds: its byte, or lead << 8 | trail.
    QHash<char16_t, quint16> bytesOf;
};

namespace {

std::unique_ptr<const CodePage::Tables> windows1252Tables()
{
    auto t = std::make_unique<CodePage::Tables>();
    t->pairRow.fill(-1);
    for (int b = 0x80; b <= 0xFF; ++b) {
        const char16_t c = b < 0xA0 ? kCp1252High[b - 0x80] : char16_t(b);
        t->high[b - 0x80] = c;
        t->bytesOf.insert(c, quint16(b));
    }
    return t;
}

std::unique_ptr<const CodePage::Tables> singleByteTables(int number)
{
    auto t = std::make_unique<CodePage::Tables>();
    t->pairRow.fill(-1);
    for (int b = 0x80; b <= 0xFF; ++b) {
        const char ch = char(b);
        char16_t c = systemDecode(number, QByteArrayView(&ch, 1));
        // An undefined byte, or one whose character another byte has already, keeps
        // its own value so the table stays one to one.
        if (c < 0x80 || t->bytesOf.contains(c))
            c = b < 0xA0 ? char16_t(b) : keptByte(uchar(b));
        if (t->bytesOf.contains(c))
            c = keptByte(uchar(b));
        t->high[b - 0x80] = c;
        t->bytesOf.insert(c, quint16(b));
    }
    return t;
}

std::unique_ptr<const CodePage::Tables> doubleByteTables(int number)
{
    auto t = std::make_unique<CodePage::Tables>();
    t->pairRow.fill(-1);
    QHash<char16_t, int> seen; // characters more than one byte sequence gives
    const auto add = [&](char16_t c, quint16 bytes) {
        if (t->bytesOf.contains(c))
            ++seen[c];
        else
            t->bytesOf.insert(c, bytes);
    };
    for (int b = 0x80; b <= 0xFF; ++b) {
        const char ch = char(b);
        const char16_t c = systemDecode(number, QByteArrayView(&ch, 1));
        if (c >= 0x80) {
            t->high[b - 0x80] = c;
            add(c, quint16(b));
            continue;
        }
        // Not a character alone: a lead byte when some trail completes it. Trail bytes
        // are never below 0x21, so a line end never hides inside a character.
        std::array<char16_t, 256> row {};
        bool any = false;
        for (int trail = 0x21; trail <= 0xFF; ++trail) {
            const char pair[2] = { char(b), char(trail) };
            const char16_t pc = systemDecode(number, QByteArrayView(pair, 2));
            if (pc == 0 || isKeptByte(pc))
                continue;
            row[trail] = pc;
            add(pc, quint16(b << 8 | trail));
            any = true;
        }
        if (any) {
            t->pairRow[b] = qint16(t->pairs.size());
            t->pairs.push_back(row);
        }
    }
    // Where several sequences give one character, write the one the system writes.
    for (auto it = seen.cbegin(); it != seen.cend(); ++it) {
        const QByteArray preferred = systemEncode(number, it.key());
        if (preferred.size() == 1 && uchar(preferred[0]) >= 0x80)
            t->bytesOf.insert(it.key(), quint16(uchar(preferred[0])));
        else if (preferred.size() == 2)
            t->bytesOf.insert(it.key(), quint16(uchar(preferred[0]) << 8 | uchar(preferred[1])));
    }
    return t;
}

// Latin-1 is right for every byte but 0x80..0x9F, which are rare: convert in bulk,
// then mend those.
QString decodeCp1252(const char *data, qsizetype size)
{
    QString text = QString::fromLatin1(data, size);
    char16_t *out = nullptr;
    for (qsizetype i = 0; i < size; ++i) {
        const auto b = static_cast<unsigned char>(data[i]);
        if ((b & 0xE0) != 0x80)
            continue;
        if (!out)
            out = reinterpret_cast<char16_t *>(text.data());
        out[i] = kCp1252High[b - 0x80];
    }
    return text;
}

} // namespace

CodePage::CodePage(int number, std::unique_ptr<const Tables> tables)
    : m_number(number)
    , m_doubleByte(isDoubleBytePage(number))
    , m_tables(std::move(tables))
{ }

CodePage::~CodePage() = default;

const CodePage &CodePage::windows1252()
{
    static const CodePage page(1252, windows1252Tables());
    return page;
}

const CodePage *CodePage::find(int number)
{
    if (number == 1252)
        return &windows1252();
    if (!isSingleBytePage(number) && !isDoubleBytePage(number))
        return nullptr;
    // Built on first use and kept for the life of the program: callers hold pointers.
    static std::mutex mutex;
    static std::map<int, std::unique_ptr<const CodePage>> pages;
    const std::lock_guard<std::mutex> lock(mutex);
    auto it = pages.find(number);
    if (it == pages.end()) {
        std::unique_ptr<const CodePage> page;
        if (systemHasPage(number))
            page = std::make_unique<const CodePage>(
                number, isDoubleBytePage(number) ? doubleByteTables(number) : singleByteTables(number));
        it = pages.emplace(number, std::move(page)).first;
    }
    return it->second.get();
}

const CodePage &CodePage::ansi()
{
    if (const CodePage *page = g_ansiOverride.load(std::memory_order_acquire))
        return *page;
    static const CodePage *const system = [] {
        const CodePage *page = find(activeAnsiPage());
        return page ? page : &windows1252();
    }();
    return *system;
}

QString CodePage::decode(QByteArrayView bytes) const
{
    const char *data = bytes.data();
    const qsizetype n = bytes.size();
    if (m_number == 1252)
        return decodeCp1252(data, n);
    const Tables &t = *m_tables;
    QString text(n, Qt::Uninitialized);
    char16_t *out = reinterpret_cast<char16_t *>(text.data());
    qsizetype length = 0;
    for (qsizetype i = 0; i < n; ++i) {
        const auto b = static_cast<unsigned char>(data[i]);
        if (b < 0x80) {
            out[length++] = b;
            continue;
        }
        if (m_doubleByte && t.pairRow[b] >= 0 && i + 1 < n) {
            const char16_t c = t.pairs[size_t(t.pairRow[b])][static_cast<unsigned char>(data[i + 1])];
            if (c != 0) {
                out[length++] = c;
                ++i;
                continue;
            }
        }
        const char16_t c = t.high[b - 0x80];
        out[length++] = c != 0 ? c : keptByte(b);
    }
    text.truncate(length);
    return text;
}

std::optional<QByteArray> CodePage::encode(QStringView text) const
{
    const Tables &t = *m_tables;
    // At most two bytes a character, one in the single-byte pages.
    QByteArray out(text.size() * (m_doubleByte ? 2 : 1), Qt::Uninitialized);
    char *p = out.data();
    for (const QChar qc : text) {
        const char16_t c = qc.unicode();
        if (c < 0x80 || (m_number == 1252 && c >= 0xA0 && c <= 0xFF)) {
            *p++ = char(c);
            continue;
        }
        if (m_doubleByte && isKeptByte(c)) {
            *p++ = char(c & 0xFF);
            continue;
        }
        const auto it = t.bytesOf.constFind(c);
        if (it == t.bytesOf.cend())
            return std::nullopt;
        const quint16 bytes = *it;
        if (bytes > 0xFF)
            *p++ = char(bytes >> 8);
        *p++ = char(bytes & 0xFF);
    }
    out.truncate(p - out.constData());
    return out;
}

ScopedAnsiCodePage::ScopedAnsiCodePage(const CodePage &page)
    : m_previous(g_ansiOverride.exchange(&page, std::memory_order_acq_rel))
{ }

ScopedAnsiCodePage::~ScopedAnsiCodePage()
{
    g_ansiOverride.store(m_previous, std::memory_order_release);
}
