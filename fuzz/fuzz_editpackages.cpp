// Rewriting a game INI's package list: every line that is not a package line keeps its
// bytes and its place, and the new list stands where the first package line stood.
#include "FuzzSupport.h"

#include "core/AtomicFile.h"
#include "core/LineFile.h"
#include "packages/EditPackages.h"

#include <algorithm>
#include <cstdint>

namespace {

// Written here rather than taken from the code under test: a package line has only
// blanks around "EditPackages" before its first "=".
bool isPackageLine(QStringView line)
{
    static constexpr QLatin1String key("EditPackages");
    qsizetype i = 0;
    while (i < line.size() && line[i].isSpace())
        ++i;
    if (!line.mid(i).startsWith(key))
        return false;
    i += key.size();
    while (i < line.size() && line[i].isSpace())
        ++i;
    return i < line.size() && line[i] == u'=';
}

QStringList nonPackageLines(const QStringList &lines)
{
    QStringList kept;
    for (const QString &line : lines) {
        if (!isPackageLine(line))
            kept.append(line);
    }
    return kept;
}

qsizetype firstPackageLine(const QStringList &lines)
{
    for (qsizetype i = 0; i < lines.size(); ++i) {
        if (isPackageLine(lines[i]))
            return i;
    }
    return -1;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    FuzzSupport::initApplication();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray original(reinterpret_cast<const char *>(data), qsizetype(size));
    const QString path = FuzzSupport::scratchDir() + QStringLiteral("/Game.ini");
    writeFileAtomically(path, original);

    const LineFile before = LineFile::fromBytes(original);
    QStringList names = readEditPackageNames(path);
    // The user reordered the list and added a package of their own.
    std::reverse(names.begin(), names.end());
    names.insert(names.size() / 2, QStringLiteral("FuzzPkg_1"));

    WriteEditPackages(path, names, size % 2 == 0);
    const QByteArray rewritten = readWholeFile(path);
    const LineFile actual = LineFile::fromBytes(rewritten);
    LineFile after = actual;
    using E = LineFile::Encoding;
    const auto unmarked = [](E e) { return e == E::Ansi || e == E::Utf8; };
    if (after.encoding != before.encoding && unmarked(before.encoding) && unmarked(after.encoding)) {
        // Without a mark the encoding is read off the bytes: dropping the only bytes that
        // were not UTF-8 (the tail of a package line) changes that reading, not the bytes.
        after.lines = LineFile::splitLines(LineFile::decodePart(rewritten, before.encoding));
        after.encoding = before.encoding;
    }

    if (size % 2 == 0)
        FUZZ_CHECK(readWholeFile(path + QStringLiteral(".backup")) == original);
    FUZZ_CHECK(after.encoding == before.encoding);
    // A file without package lines gets them at the end of [Editor.EditorEngine], and
    // that section is added at the end of the file when it is missing.
    const QStringList keptBefore = nonPackageLines(before.lines), keptAfter = nonPackageLines(after.lines);
    const qsizetype oldFirst = firstPackageLine(before.lines);
    if (oldFirst >= 0) {
        FUZZ_CHECK(keptAfter == keptBefore);
    } else {
        const qsizetype added = keptAfter.size() - keptBefore.size();
        FUZZ_CHECK(added >= 0 && added <= 2 && keptAfter.mid(0, keptBefore.size()) == keptBefore);
        if (added > 0)
            FUZZ_CHECK(keptAfter.last() == QStringLiteral("[Editor.EditorEngine]"));
    }
    FUZZ_CHECK(readEditPackageNames(path) == names);

    const qsizetype first = firstPackageLine(after.lines);
    FUZZ_CHECK(first >= 0);
    // The package lines as the file reads now (their names may have gone in as UTF-8).
    for (qsizetype i = 0; i < names.size(); ++i)
        FUZZ_CHECK(actual.lines.value(first + i) == QStringLiteral("EditPackages=") + names[i]);
    if (oldFirst >= 0)
        FUZZ_CHECK(first == oldFirst);

    // Byte for byte: 8-bit and UTF-8 lines that are not package lines are unchanged.
    using E = LineFile::Encoding;
    if (before.encoding == E::Ansi || before.encoding == E::Utf8 || before.encoding == E::Utf8Bom) {
        const qsizetype skip = before.encoding == E::Utf8Bom ? 3 : 0;
        const QList<QByteArray> oldRaw = FuzzSupport::rawLines(original.mid(skip));
        const QList<QByteArray> newRaw = FuzzSupport::rawLines(rewritten.mid(skip));
        QList<QByteArray> oldKept, newKept;
        for (qsizetype i = 0; i < oldRaw.size(); ++i) {
            if (!isPackageLine(before.lines.value(i)))
                oldKept.append(oldRaw[i]);
        }
        for (qsizetype i = 0; i < newRaw.size(); ++i) {
            if (!isPackageLine(after.lines.value(i)))
                newKept.append(newRaw[i]);
        }
        FUZZ_CHECK(newKept.mid(0, oldKept.size()) == oldKept);
    }
    return 0;
}
