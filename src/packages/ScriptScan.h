#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QList>
#include <QString>

#include <array>
#include <cstdint>
#include <cstring>
#include <vector>

// What one UnrealScript class file names at compile time, found without compiling
// it. Comments and string literals name nothing; single-quoted names name an object
// only after a type word (class'Pkg.Name', Texture'Pkg.Group.Name'). Letter case is
// kept as written; UnrealScript compares names without it.
struct ScriptReference {
    enum Kind : std::uint8_t {
        // Certainly a class: extends/expands, within, dependson(), implements(),
        // class'...', class<...>, the types of variables, parameters and return
        // values, Super(...), and Class=... in default properties.
        ClassName,
        // Name(...) outside default properties: a cast when Name is a class, but
        // just as well a call of a function of that name.
        Cast,
        // Pkg.Name written bare in code or default properties; only kept when Pkg is
        // one of the package names the scan was given, since A.B is most often a
        // variable's member.
        Qualified,
        // Type'Pkg.Name...' for any type word but class: an object inside Pkg.
        Object,
        // #exec obj load: the package it loads (file=Name.u, or package=Name).
        ObjLoad,
        // A function, event or delegate this file declares (so Name(...) is a call).
        Function,
    };
    Kind kind = ClassName;
    QString package; // the qualifier as written; empty when the name stands alone
    QString name;
    int line = 0;
    // Written in the default properties: resolved when the defaults are imported, and
    // left None (with a warning) when its package is not loaded yet; no compile fails.
    bool inDefaults = false;

    friend bool operator==(const ScriptReference &, const ScriptReference &) = default;
};

// The findings for one file. Each (kind, package, name) is kept once, at its first
// line, in code and once more in the default properties. Built on any thread: the scan touches nothing but its arguments.
class ScriptScan
{
public:
    QString className; // as declared; empty when no declaration was found
    int classLine = 0;

    qsizetype size() const { return qsizetype(m_refs.size()); }
    ScriptReference::Kind kind(qsizetype i) const { return ScriptReference::Kind(m_refs[size_t(i)].kind & ~kDefaultsBit); }
    bool inDefaults(qsizetype i) const { return (m_refs[size_t(i)].kind & kDefaultsBit) != 0; }
    int line(qsizetype i) const { return m_refs[size_t(i)].line; }
    QByteArrayView name(qsizetype i) const { return view(m_refs[size_t(i)].name, m_refs[size_t(i)].nameLength); }
    QByteArrayView package(qsizetype i) const { return view(m_refs[size_t(i)].package, m_refs[size_t(i)].packageLength); }
    // foldedHash() of name(i) and of package(i), kept from the scan.
    std::uint32_t nameHash(qsizetype i) const { return m_refs[size_t(i)].nameHash; }
    std::uint32_t packageHash(qsizetype i) const { return m_refs[size_t(i)].packageHash; }
    QList<ScriptReference> references() const;

    // The scan as bytes for an index file, and back: readFrom takes one scan off the
    // front of bytes and gives false for bytes that are not one.
    void appendTo(QByteArray &out) const;
    static bool readFrom(QByteArrayView &bytes, ScriptScan &scan);
    // Changes whenever what a scan keeps or how it is stored changes.
    static std::uint32_t storedFormat();

    // Names are kept as bytes; UnrealScript names hold ASCII letters, digits and "_".
    void add(ScriptReference::Kind kind, QByteArrayView package, QByteArrayView name, int line, bool inDefaults = false);

private:
    friend ScriptScan scanScript(QByteArrayView bytes, const class PackageNameSet &packages);
    // While a file is scanned its references grow in tables its thread keeps from one
    // scan to the next; settle() keeps an exact copy and gives the tables back (a later
    // add() builds its own).
    struct Scratch;
    void beginScan();
    void settle();

    // Ref::kind holds the kind, and this bit for a reference in the default properties.
    static constexpr std::uint8_t kDefaultsBit = 0x80;
    struct Ref {
        std::uint32_t package = 0;
        std::uint32_t name = 0;
        std::uint16_t packageLength = 0;
        std::uint16_t nameLength = 0;
        std::uint8_t kind = 0;
        int line = 0;
        std::uint32_t hash = 0; // of kind, package and name
        std::uint32_t nameHash = 0;
        std::uint32_t packageHash = 0;
    };
    static std::uint32_t combinedHash(std::uint32_t nameHash, std::uint32_t packageHash, std::uint8_t kind);
    QByteArrayView view(std::uint32_t offset, std::uint16_t length) const
    {
        return QByteArrayView(m_text.constData() + offset, length);
    }
    void grow();

    QByteArray m_text; // every name and qualifier, back to back
    std::vector<Ref> m_refs;
    std::vector<std::int32_t> m_slots; // open-addressing table of m_refs indexes, -1 free
};

// Names compared as UnrealScript compares them, without regard to letter case. Case is
// folded by setting bit 5 of every byte: exact for the bytes names hold (letters,
// digits, "_", and "." and "-" in object paths), where no two bytes differ in that bit
// alone unless they are the two cases of a letter. Inline: the index compares names
// hundreds of thousands of times.
namespace ScriptNames {
constexpr std::uint64_t kFold = 0x2020202020202020ull;

// Up to 8 bytes as one word; a constant-size copy is a single load.
inline std::uint64_t word(const char *p, qsizetype n)
{
    std::uint64_t w = 0;
    if (n >= 8) {
        std::memcpy(&w, p, 8);
        return w;
    }
    for (qsizetype i = 0; i < n; ++i)
        w |= std::uint64_t(std::uint8_t(p[i])) << (8 * i);
    return w;
}
} // namespace ScriptNames

inline bool foldedEquals(QByteArrayView a, QByteArrayView b)
{
    if (a.size() != b.size())
        return false;
    const qsizetype n = a.size();
    for (qsizetype i = 0; i < n; i += 8) {
        const qsizetype k = n - i < 8 ? n - i : 8;
        if ((ScriptNames::word(a.data() + i, k) | ScriptNames::kFold)
            != (ScriptNames::word(b.data() + i, k) | ScriptNames::kFold))
            return false;
    }
    return true;
}

inline std::uint32_t foldedHash(QByteArrayView name, std::uint64_t seed = 0)
{
    std::uint64_t h = seed ^ (std::uint64_t(name.size()) * 0x9E3779B97F4A7C15ull);
    for (qsizetype i = 0; i < name.size(); i += 8) {
        const qsizetype k = name.size() - i < 8 ? name.size() - i : 8;
        h = (h ^ (ScriptNames::word(name.data() + i, k) | ScriptNames::kFold)) * 0xFF51AFD7ED558CCDull;
        h ^= h >> 32;
    }
    return std::uint32_t(h);
}

// The names that count when written as Pkg.Name in code: the packages with sources and
// the listed ones. Lower-case ASCII.
class PackageNameSet
{
public:
    PackageNameSet() = default;
    explicit PackageNameSet(const QStringList &names);
    bool contains(QByteArrayView name) const;
    bool isEmpty() const { return m_names.isEmpty(); }
    // Identifies the set: two sets with the same stamp hold the same names.
    const QByteArray &stamp() const { return m_stamp; }

private:
    QList<QByteArray> m_names; // sorted, lower case
    QByteArray m_stamp;
    // Most names looked up are a variable's, and are turned away by their length.
    std::array<QList<QByteArray>, 64> m_byLength;
};

// Scans the bytes of a .uc file: 8-bit or UTF-8 text as it is, UTF-16 (with its byte
// order mark) decoded first, as the line files are read. Lines end at CR, LF or CR LF.
ScriptScan scanScript(QByteArrayView bytes, const PackageNameSet &packages);
