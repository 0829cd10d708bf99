#include "packages/CompiledPackage.h"

#include <cstdint>
#include <cstring>
#include <vector>

namespace {

constexpr std::uint32_t kPackageTag = 0x9E2A83C1;
constexpr int kOldestVersion = 61; // Unreal's first released packages
constexpr int kNewestVersion = 129; // UT2004 writes 128; Unreal Engine 3 starts well above
constexpr int kLengthPrefixedNames = 64; // older names end with a zero byte, and have no length
// Tag, version, package flags, then count and offset of the name, export and import
// tables. What follows (GUID and generations, or the heritage table) is not needed.
constexpr qsizetype kHeaderSize = 36;
// The smallest entry of each table, to refuse a count the file cannot hold before any
// memory is taken for it: a name of one byte and its flags; an export of four one-byte
// compact indexes, its outer reference and flags; an import of three and its outer.
constexpr qsizetype kMinName = 1 + 4;
constexpr qsizetype kMinExport = 1 + 1 + 4 + 1 + 4 + 1;
constexpr qsizetype kMinImport = 1 + 1 + 4 + 1;

// Reads little-endian values from a position of bytes; the first failure is kept and
// every later read fails too, so a caller can check once after a group of reads.
class Reader
{
public:
    Reader(QByteArrayView bytes, qsizetype at)
        : m_bytes(bytes)
        , m_at(at)
    { }

    qsizetype at() const { return m_at; }
    bool failed() const { return !m_error.isEmpty(); }
    const QString &error() const { return m_error; }
    void fail(const QString &error)
    {
        if (m_error.isEmpty())
            m_error = error;
    }

    std::int32_t int32()
    {
        std::uint32_t v = 0;
        if (need(4)) {
            for (int i = 3; i >= 0; --i)
                v = (v << 8) | std::uint8_t(m_bytes[m_at + i]);
            m_at += 4;
        }
        return std::int32_t(v);
    }

    // A compact index: sign and "more" bits and six value bits in the first byte, seven
    // value bits and a "more" bit in each of the next three, all eight bits in a fifth.
    std::int32_t compact()
    {
        const qsizetype start = m_at;
        if (!need(1))
            return 0;
        const std::uint8_t first = std::uint8_t(m_bytes[m_at++]);
        std::uint64_t value = first & 0x3F;
        bool more = (first & 0x40) != 0;
        for (int shift = 6; more; shift += 7) {
            if (!need(1))
                return 0;
            const std::uint8_t b = std::uint8_t(m_bytes[m_at++]);
            if (shift == 27) {
                value |= std::uint64_t(b) << shift; // the fifth byte: no "more" bit
                break;
            }
            value |= std::uint64_t(b & 0x7F) << shift;
            more = (b & 0x80) != 0;
        }
        if (value > 0x7FFFFFFF) {
            fail(QStringLiteral("the compact index at offset %1 does not fit in 32 bits").arg(start));
            return 0;
        }
        return (first & 0x80) ? -std::int32_t(value) : std::int32_t(value);
    }

    // n bytes from here, moved past; empty on a failure.
    QByteArrayView take(qsizetype n)
    {
        if (n < 0 || !need(n))
            return {};
        const QByteArrayView v = m_bytes.sliced(m_at, n);
        m_at += n;
        return v;
    }

    // The bytes up to the next zero byte, moved past it.
    QByteArrayView untilZero()
    {
        if (failed())
            return {};
        const void *zero = std::memchr(m_bytes.data() + m_at, 0, size_t(m_bytes.size() - m_at));
        if (!zero) {
            fail(QStringLiteral("the text at offset %1 runs past the end of the file").arg(m_at));
            return {};
        }
        const qsizetype n = static_cast<const char *>(zero) - (m_bytes.data() + m_at);
        const QByteArrayView v = m_bytes.sliced(m_at, n);
        m_at += n + 1;
        return v;
    }

private:
    bool need(qsizetype n)
    {
        if (failed())
            return false;
        if (n > m_bytes.size() - m_at) {
            fail(QStringLiteral("the file ends at offset %1, in the middle of a table").arg(m_bytes.size()));
            return false;
        }
        return true;
    }

    QByteArrayView m_bytes;
    qsizetype m_at;
    QString m_error;
};

struct Table {
    const char *what;
    std::int32_t count = 0;
    std::int32_t offset = 0;
    qsizetype minEntry = 1;
};

// Whether the file can hold count entries of the table from its offset on.
QString tableError(const Table &t, qsizetype fileSize)
{
    if (t.count < 0)
        return QStringLiteral("the %1 table's count is negative (%2)").arg(QLatin1String(t.what)).arg(t.count);
    if (t.count == 0)
        return {};
    if (t.offset < kHeaderSize || t.offset > fileSize)
        return QStringLiteral("the %1 table's offset %2 lies outside the file (%3 bytes)")
            .arg(QLatin1String(t.what))
            .arg(t.offset)
            .arg(fileSize);
    if (t.count > (fileSize - t.offset) / t.minEntry)
        return QStringLiteral("the %1 table's %2 entries cannot fit between offset %3 and the end of the file (%4 bytes)")
            .arg(QLatin1String(t.what))
            .arg(t.count)
            .arg(t.offset)
            .arg(fileSize);
    return {};
}

QString nameText(QByteArrayView bytes, bool utf16)
{
    if (!utf16) {
        const qsizetype zero = bytes.indexOf('\0');
        return QString::fromLatin1(zero >= 0 ? bytes.first(zero) : bytes);
    }
    QString s(bytes.size() / 2, Qt::Uninitialized);
    for (qsizetype i = 0; i < s.size(); ++i)
        s[i] = QChar(char16_t(std::uint8_t(bytes[2 * i]) | (std::uint8_t(bytes[2 * i + 1]) << 8)));
    const qsizetype zero = s.indexOf(QChar(0));
    return zero >= 0 ? s.first(zero) : s;
}

} // namespace

CompiledClasses readCompiledClasses(QByteArrayView bytes)
{
    CompiledClasses out;
    const qsizetype size = bytes.size();
    if (size < kHeaderSize) {
        out.error = QStringLiteral("%1 bytes are too few for a package header (%2)").arg(size).arg(kHeaderSize);
        return out;
    }
    Reader header(bytes, 0);
    const auto tag = std::uint32_t(header.int32());
    if (tag != kPackageTag) {
        out.error = QStringLiteral("no Unreal package: it starts with 0x%1, not 0x%2")
                        .arg(tag, 8, 16, QLatin1Char('0'))
                        .arg(kPackageTag, 8, 16, QLatin1Char('0'));
        return out;
    }
    out.version = int(std::uint32_t(header.int32()) & 0xFFFF); // the high half is the licensee's
    if (out.version > kNewestVersion) {
        out.error = QStringLiteral("file version %1 is newer than Unreal Engine 2's (%2 to %3); packages of Unreal "
                                   "Engine 3 and later are not read")
                        .arg(out.version)
                        .arg(kOldestVersion)
                        .arg(kNewestVersion);
        return out;
    }
    if (out.version < kOldestVersion) {
        out.error = QStringLiteral("file version %1 is older than any this reader knows (%2 to %3)")
                        .arg(out.version)
                        .arg(kOldestVersion)
                        .arg(kNewestVersion);
        return out;
    }
    header.int32(); // package flags
    Table names { "name" }, exports { "export" }, imports { "import" };
    names.minEntry = kMinName;
    exports.minEntry = kMinExport;
    imports.minEntry = kMinImport;
    for (Table *t : { &names, &exports, &imports }) {
        t->count = header.int32();
        t->offset = header.int32();
    }
    for (const Table *t : { &names, &exports, &imports }) {
        out.error = tableError(*t, size);
        if (!out.error.isEmpty())
            return out;
    }

    // Each name's bytes; only those of the classes are made text.
    struct Name {
        QByteArrayView bytes;
        bool utf16 = false;
    };
    std::vector<Name> nameTable(size_t(names.count));
    Reader r(bytes, names.offset);
    for (Name &name : nameTable) {
        if (out.version < kLengthPrefixedNames) {
            name.bytes = r.untilZero();
        } else {
            // The length counts the closing zero; a negative one counts UTF-16 characters.
            const std::int32_t length = r.compact();
            name.utf16 = length < 0;
            name.bytes = r.take(name.utf16 ? -qsizetype(length) * 2 : qsizetype(length));
        }
        r.int32(); // flags
        if (r.failed()) {
            out.error = QStringLiteral("name %1 of %2: %3").arg(&name - nameTable.data()).arg(names.count).arg(r.error());
            return out;
        }
    }

    // An object reference: 0 none, n > 0 export n - 1, n < 0 import -n - 1.
    const auto validReference = [&](std::int32_t ref) { return ref >= 0 ? ref <= exports.count : ref >= -imports.count; };
    Reader e(bytes, exports.offset);
    for (std::int32_t i = 0; i < exports.count; ++i) {
        const std::int32_t classRef = e.compact();
        const std::int32_t superRef = e.compact();
        const std::int32_t outerRef = e.int32();
        const std::int32_t name = e.compact();
        e.int32(); // object flags
        const std::int32_t serialSize = e.compact();
        const std::int32_t serialOffset = serialSize > 0 ? e.compact() : 0;
        QString error = e.error();
        if (error.isEmpty() && (!validReference(classRef) || !validReference(superRef) || !validReference(outerRef)))
            error = QStringLiteral("a reference (class %1, super %2, outer %3) to no export or import of the %4 and %5")
                        .arg(classRef)
                        .arg(superRef)
                        .arg(outerRef)
                        .arg(exports.count)
                        .arg(imports.count);
        else if (error.isEmpty() && (name < 0 || name >= names.count))
            error = QStringLiteral("its name index %1 is not one of the %2 names").arg(name).arg(names.count);
        else if (error.isEmpty() && serialSize < 0)
            error = QStringLiteral("its data size is negative (%1)").arg(serialSize);
        else if (error.isEmpty() && (serialOffset < 0 || serialOffset > size || serialSize > size - serialOffset))
            error = QStringLiteral("its data (%1 bytes at offset %2) lies outside the file (%3 bytes)")
                        .arg(serialSize)
                        .arg(serialOffset)
                        .arg(size);
        if (!error.isEmpty()) {
            out.error = QStringLiteral("export %1 of %2: %3").arg(i).arg(exports.count).arg(error);
            out.classes.clear();
            return out;
        }
        if (classRef == 0) {
            const Name &n = nameTable[size_t(name)];
            out.classes.append(nameText(n.bytes, n.utf16));
        }
    }
    return out;
}
