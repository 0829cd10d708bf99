// INI reads and writes: after writing a key into any file, reading it gives the value
// written, and every other line of the file is as it was.
#include "FuzzSupport.h"

#include "core/IniStore.h"

#include <cstdint>

namespace {

// A name of 1..8 characters from the letters, digits and "_." that settings use.
QString takeName(const uint8_t *&data, size_t &size)
{
    static const char alphabet[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789_.";
    if (size == 0)
        return QStringLiteral("Key");
    const int length = 1 + data[0] % 8;
    ++data;
    --size;
    QString name;
    for (int i = 0; i < length && size > 0; ++i, ++data, --size)
        name += QLatin1Char(alphabet[*data % (sizeof(alphabet) - 1)]);
    return name.isEmpty() ? QStringLiteral("Key") : name;
}

// A value of printable ASCII, up to 300 characters, ending at the first NUL byte.
QString takeValue(const uint8_t *&data, size_t &size)
{
    QString value;
    while (size > 0 && value.size() < 300) {
        const uint8_t b = *data++;
        --size;
        if (b == 0)
            break;
        value += QLatin1Char(char(0x20 + b % 0x5F));
    }
    return value;
}

// after is before with one line replaced, one inserted, or two added at the end.
bool onlyTheKeyChanged(const QStringList &before, const QStringList &after)
{
    const qsizetype grown = after.size() - before.size();
    if (grown == 0) {
        int differing = 0;
        for (qsizetype i = 0; i < before.size(); ++i)
            differing += before[i] != after[i];
        return differing <= 1;
    }
    if (grown == 1) {
        qsizetype i = 0;
        while (i < before.size() && before[i] == after[i])
            ++i;
        for (qsizetype j = i; j < before.size(); ++j) {
            if (before[j] != after[j + 1])
                return false;
        }
        return true;
    }
    if (grown == 2)
        return after.mid(0, before.size()) == before;
    return false;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QString section = takeName(data, size);
    const QString key = takeName(data, size);
    const QString value = takeValue(data, size);
    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));

    IniDocument doc = IniDocument::fromBytes(bytes);
    const QStringList before = doc.file().lines;
    // Reads of whatever the file holds stay within their limits.
    FUZZ_CHECK(doc.ReadString(section, key).size() <= IniDocument::kMaxValueLength);
    (void)doc.ReadInteger(section, key, 7);
    (void)doc.SectionExists(section);

    doc.WriteString(section, key, value);
    FUZZ_CHECK(doc.ReadString(section, key, QStringLiteral("\x01missing")) == value);
    FUZZ_CHECK(doc.SectionExists(section));
    FUZZ_CHECK(onlyTheKeyChanged(before, doc.file().lines));

    // The same holds for the file written and read back.
    const IniDocument reread = IniDocument::fromBytes(doc.toBytes());
    FUZZ_CHECK(reread.ReadString(section, key, QStringLiteral("\x01missing")) == value);
    FUZZ_CHECK(reread.file().lines == doc.file().lines);

    doc.WriteInteger(section, key, -123456);
    FUZZ_CHECK(doc.ReadInteger(section, key, 0) == -123456);

    doc.EraseSection(section);
    FUZZ_CHECK(!doc.SectionExists(section));
    FUZZ_CHECK(doc.ReadString(section, key, QStringLiteral("gone")) == QStringLiteral("gone"));
    return 0;
}
