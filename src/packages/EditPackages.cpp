#include "packages/EditPackages.h"

#include "core/AtomicFile.h"
#include "core/FileError.h"
#include "core/LineFile.h"
#include "core/PackageListModel.h"
#include "core/TextHelpers.h"

#include <cstring>

namespace {

const QString kKey = QStringLiteral("EditPackages");
const QString kEditorSection = QStringLiteral("Editor.EditorEngine");

// The name of a "[name]" line, or a null text for any other line.
QString sectionHeaderName(QStringView line)
{
    const QStringView t = line.trimmed();
    if (t.size() < 2 || t.front() != u'[')
        return {};
    const qsizetype close = t.indexOf(u']');
    if (close < 0)
        return {};
    return t.mid(1, close - 1).trimmed().toString();
}

// Where new package lines go in a file that has none: after the last non-blank line
// of [Editor.EditorEngine]; -1 when the file has no such section.
qsizetype editorSectionInsertPoint(const QStringList &lines)
{
    qsizetype header = -1;
    for (qsizetype i = 0; i < lines.size(); ++i) {
        if (sectionHeaderName(lines[i]).compare(kEditorSection, Qt::CaseInsensitive) == 0) {
            header = i;
            break;
        }
    }
    if (header < 0)
        return -1;
    qsizetype insertAt = header + 1;
    for (qsizetype i = header + 1; i < lines.size(); ++i) {
        if (!sectionHeaderName(lines[i]).isNull())
            break;
        if (!lines[i].trimmed().isEmpty())
            insertAt = i + 1;
    }
    return insertAt;
}

QStringList packageNames(const QStringList &lines)
{
    QStringList names;
    for (const QString &line : lines) {
        if (isEditPackagesLine(line))
            names.append(ExtractField(line, u'=', 2));
    }
    return names;
}

// Appends the lines of data[begin, end) with every line end made CR LF (a last line
// without one gets one). Text already in CR LF is copied in one piece.
void appendWithCrLf(QByteArray &out, const char *data, qsizetype begin, qsizetype end)
{
    if (begin >= end)
        return;
    const QByteArrayView part(data + begin, end - begin);
    // Every CR followed by an LF and as many LFs as CRs: every line ends in CR LF.
    // memchr finds them far faster than a byte loop.
    const char *p = part.data();
    const char *const stop = p + part.size();
    qsizetype pairs = 0, feeds = 0;
    bool crLf = true;
    for (const char *c = p; crLf && (c = static_cast<const char *>(std::memchr(c, '\r', stop - c))); ++c) {
        crLf = c + 1 < stop && c[1] == '\n';
        ++pairs;
    }
    for (const char *c = p; crLf && (c = static_cast<const char *>(std::memchr(c, '\n', stop - c))); ++c)
        ++feeds;
    crLf = crLf && pairs == feeds;
    if (crLf) {
        out.append(part.data(), part.size());
        if (!part.endsWith('\n'))
            out += "\r\n";
        return;
    }
    qsizetype start = begin;
    while (start < end) {
        qsizetype stop = start;
        while (stop < end && data[stop] != '\r' && data[stop] != '\n')
            ++stop;
        out.append(data + start, stop - start);
        out += "\r\n";
        if (stop + 1 < end && data[stop] == '\r' && data[stop + 1] == '\n')
            ++stop;
        start = stop + 1;
    }
}

// The new file made from the old one's bytes: in 8-bit and UTF-8 text a line end is a
// single CR or LF byte, so every other line is copied as it is (its end made CR LF,
// as a rewrite writes it) and only lines holding "EditPackages" are decoded to be
// judged. The names are written in the file's encoding, or in UTF-8 when namesAsUtf8.
// Gives a null array when the file needs the whole rewrite: another encoding, or no
// package line to put the new ones in place of.
QByteArray splicePackageLines(const QByteArray &original, const QStringList &names, bool namesAsUtf8)
{
    qsizetype mark = 0;
    const LineFile::Encoding encoding = LineFile::detect(original, &mark);
    if (encoding != LineFile::Encoding::Ansi && encoding != LineFile::Encoding::Utf8 && encoding != LineFile::Encoding::Utf8Bom)
        return {};
    // The mark stands once at the start; a name is encoded without one.
    const LineFile::Encoding nameEncoding = namesAsUtf8 || encoding == LineFile::Encoding::Utf8Bom ? LineFile::Encoding::Utf8 : encoding;

    const char *data = original.constData();
    const qsizetype n = original.size();
    const QByteArrayView bytes(data, n);
    QByteArray out;
    out.reserve(n + 32 * names.size() + 64);
    out.append(data, mark);
    bool placed = false;
    qsizetype copied = mark; // bytes before this are in out (or dropped)
    qsizetype hit = mark;
    while ((hit = bytes.indexOf("EditPackages", hit)) >= 0) {
        qsizetype lineStart = hit;
        while (lineStart > mark && data[lineStart - 1] != '\r' && data[lineStart - 1] != '\n')
            --lineStart;
        qsizetype lineEnd = hit;
        while (lineEnd < n && data[lineEnd] != '\r' && data[lineEnd] != '\n')
            ++lineEnd;
        qsizetype next = lineEnd;
        if (next < n)
            next += (data[next] == '\r' && next + 1 < n && data[next + 1] == '\n') ? 2 : 1;
        if (lineStart >= copied
            && isEditPackagesLine(LineFile::decodePart(bytes.sliced(lineStart, lineEnd - lineStart), encoding))) {
            appendWithCrLf(out, data, copied, lineStart);
            if (!placed) {
                for (const QString &name : names) {
                    out += "EditPackages=";
                    out += LineFile::encode(name, nameEncoding);
                    out += "\r\n";
                }
            }
            placed = true;
            copied = next;
        }
        hit = next;
    }
    if (!placed)
        return {};
    appendWithCrLf(out, data, copied, n);
    return out;
}

} // namespace

bool isEditPackagesLine(QStringView line)
{
    const qsizetype eq = line.indexOf(u'=');
    return eq >= 0 && line.left(eq).trimmed() == kKey;
}

QStringList readEditPackageNames(const QString &iniPath)
{
    return packageNames(LineFile::read(iniPath).lines);
}

void ReadEditPackages(const QString &iniPath, PackageListModel &list)
{
    list.setNames(readEditPackageNames(iniPath));
}

void WriteEditPackages(const QString &iniPath, const QStringList &names, bool backup)
{
    bool exists = false;
    const QByteArray original = readWholeFile(iniPath, &exists);
    if (!exists)
        throw FileError::unableToRead(iniPath);

    // The backup is written from the very bytes the new file was made from, atomically,
    // so an older backup is only replaced by a complete one.
    QByteArray spliced = splicePackageLines(original, names, false);
    // An 8-bit file is told from UTF-8 by its bytes alone. When the package lines held its
    // only bytes that were not UTF-8, the new file reads as UTF-8, and names written in
    // the 8-bit code page would read back as other letters: they go in as UTF-8 then.
    if (!spliced.isNull() && LineFile::detect(spliced) != LineFile::detect(original)
        && packageNames(LineFile::fromBytes(spliced).lines) != names) {
        const QByteArray utf8Names = splicePackageLines(original, names, true);
        if (packageNames(LineFile::fromBytes(utf8Names).lines) == names)
            spliced = utf8Names;
    }
    if (!spliced.isNull()) {
        if (backup)
            writeFileAtomically(iniPath + QStringLiteral(".backup"), original);
        writeFileAtomically(iniPath, spliced);
        return;
    }

    LineFile file = LineFile::fromBytes(original);

    // One pass that keeps every other line; removing and inserting lines one by one in
    // a large INI moves the whole list each time.
    QStringList lines;
    lines.reserve(file.lines.size() + names.size() + 2);
    qsizetype first = -1;
    for (const QString &line : std::as_const(file.lines)) {
        if (isEditPackagesLine(line)) {
            if (first < 0)
                first = lines.size();
            continue;
        }
        lines.append(line);
    }

    if (first < 0 && !names.isEmpty()) {
        first = editorSectionInsertPoint(lines);
        if (first < 0) {
            if (!lines.isEmpty() && !lines.last().trimmed().isEmpty())
                lines.append(QString());
            lines.append(u'[' + kEditorSection + u']');
            first = lines.size();
        }
    }
    if (first >= 0) {
        QStringList merged;
        merged.reserve(lines.size() + names.size());
        merged.append(lines.mid(0, first));
        for (const QString &name : names)
            merged.append(kKey + u'=' + name);
        merged.append(lines.mid(first));
        lines = std::move(merged);
    }
    file.lines = std::move(lines);

    if (backup)
        writeFileAtomically(iniPath + QStringLiteral(".backup"), original);
    file.write(iniPath);
}
