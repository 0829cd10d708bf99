// Rewriting a game INI's package list: only the package lines of the list's section
// change (the names fill them in order, extra names follow the last); every other line,
// another section's package lines included, keeps its bytes, its place and its line end.
#include "FuzzSupport.h"

#include "core/AtomicFile.h"
#include "core/LineFile.h"
#include "packages/EditPackages.h"

#include <algorithm>
#include <cstdint>

namespace {

// Written here rather than taken from the code under test: a package line has only
// blanks around "EditPackages" before its first "="; a section header is "[name]"
// after blanks; the list is [Editor.EditorEngine]'s lines when it has any, else those
// of the first section that has some.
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

// Which lines are the list's package lines.
QList<bool> listLines(const QStringList &lines)
{
    QStringList sectionOf;
    QStringList withPackages;
    QString section;
    for (const QString &line : lines) {
        const QStringView t = QStringView(line).trimmed();
        const qsizetype close = t.indexOf(u']');
        const bool header = t.size() >= 2 && t.front() == u'[' && close >= 0;
        if (header)
            section = t.mid(1, close - 1).trimmed().toString().toLower();
        sectionOf.append(section);
        if (!header && isPackageLine(line) && !withPackages.contains(section))
            withPackages.append(section);
    }
    const QString editor = QStringLiteral("editor.editorengine");
    const QString list = withPackages.contains(editor) ? editor : withPackages.value(0, QStringLiteral("\x01none"));
    QList<bool> result;
    for (qsizetype i = 0; i < lines.size(); ++i)
        result.append(sectionOf[i] == list && isPackageLine(lines[i]));
    return result;
}

qsizetype firstOf(const QList<bool> &marks)
{
    return marks.indexOf(true);
}

bool mixedLineEnds(const QByteArray &bytes)
{
    const qsizetype crLf = bytes.count("\r\n");
    const qsizetype lf = bytes.count('\n') - crLf, cr = bytes.count('\r') - crLf;
    return (crLf > 0) + (lf > 0) + (cr > 0) > 1;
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
    const QList<bool> listBefore = listLines(before.lines);
    QStringList names;
    for (qsizetype i = 0; i < before.lines.size(); ++i) {
        if (listBefore[i])
            names.append(before.lines[i].mid(before.lines[i].indexOf(u'=') + 1).section(u'=', 0, 0));
    }
    FUZZ_CHECK(readEditPackageNames(path) == names);
    // The user reordered the list and added a package of their own.
    std::reverse(names.begin(), names.end());
    names.insert(names.size() / 2, QStringLiteral("FuzzPkg_1"));

    WriteEditPackages(path, names, size % 2 == 0);
    const QByteArray rewritten = readWholeFile(path);
    if (size % 2 == 0)
        FUZZ_CHECK(readWholeFile(path + QStringLiteral(".backup")) == original);
    FUZZ_CHECK(readEditPackageNames(path) == names);

    LineFile after = LineFile::fromBytes(rewritten);
    using E = LineFile::Encoding;
    const auto unmarked = [](E e) { return e == E::Ansi || e == E::Utf8; };
    if (after.encoding != before.encoding && unmarked(before.encoding) && unmarked(after.encoding)) {
        // Without a mark the encoding is read off the bytes: dropping the only bytes that
        // were not UTF-8 (the tail of a package line) changes that reading, not the bytes.
        after.lines = LineFile::splitLines(LineFile::decodePart(rewritten, before.encoding));
        after.encoding = before.encoding;
    }
    FUZZ_CHECK(after.encoding == before.encoding);
    const QList<bool> listAfter = listLines(after.lines);

    // The list's lines are the names, and the first stands where the first stood.
    qsizetype written = 0;
    for (qsizetype i = 0; i < after.lines.size(); ++i)
        written += listAfter[i];
    FUZZ_CHECK(written == names.size());
    const qsizetype oldFirst = firstOf(listBefore);
    if (oldFirst >= 0)
        FUZZ_CHECK(firstOf(listAfter) == oldFirst);

    // Every other line is as it was: as text in every encoding, and byte for byte (line
    // end included, unless the file mixed them) in 8-bit and UTF-8 text. A file without
    // a package line may have gained an [Editor.EditorEngine] section at its end.
    QStringList keptBefore, keptAfter;
    for (qsizetype i = 0; i < before.lines.size(); ++i) {
        if (!listBefore[i])
            keptBefore.append(before.lines[i]);
    }
    for (qsizetype i = 0; i < after.lines.size(); ++i) {
        if (!listAfter[i])
            keptAfter.append(after.lines[i]);
    }
    if (oldFirst >= 0) {
        FUZZ_CHECK(keptAfter == keptBefore);
    } else {
        const qsizetype added = keptAfter.size() - keptBefore.size();
        FUZZ_CHECK(added >= 0 && added <= 2 && keptAfter.mid(0, keptBefore.size()) == keptBefore);
        if (added > 0)
            FUZZ_CHECK(keptAfter.last() == QStringLiteral("[Editor.EditorEngine]"));
    }
    if (before.encoding == E::Ansi || before.encoding == E::Utf8 || before.encoding == E::Utf8Bom) {
        const qsizetype skip = before.encoding == E::Utf8Bom ? 3 : 0;
        const QList<QByteArray> oldRaw = FuzzSupport::linesWithEnds(original.mid(skip)),
                                newRaw = FuzzSupport::linesWithEnds(rewritten.mid(skip));
        FUZZ_CHECK(oldRaw.size() == before.lines.size() && newRaw.size() == after.lines.size());
        QList<QByteArray> oldKept, newKept;
        for (qsizetype i = 0; i < oldRaw.size(); ++i) {
            if (!listBefore[i])
                oldKept.append(oldRaw[i]);
        }
        for (qsizetype i = 0; i < newRaw.size(); ++i) {
            if (!listAfter[i])
                newKept.append(newRaw[i]);
        }
        // The last kept line may have gained a line end when lines were added after it.
        if (!oldKept.isEmpty() && newKept.size() >= oldKept.size() && !oldKept.last().endsWith('\n')
            && !oldKept.last().endsWith('\r') && newKept[oldKept.size() - 1].startsWith(oldKept.last()))
            newKept[oldKept.size() - 1] = oldKept.last();
        FUZZ_CHECK(newKept.mid(0, oldKept.size()) == oldKept);
        // A file whose lines all ended alike still does.
        if (!mixedLineEnds(original))
            FUZZ_CHECK(!mixedLineEnds(rewritten));
    }
    return 0;
}
