#include "packages/EditPackages.h"

#include "core/AtomicFile.h"
#include "core/FileError.h"
#include "core/LineFile.h"
#include "core/PackageListModel.h"
#include "core/TextHelpers.h"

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

bool isAscii(const QStringList &names)
{
    for (const QString &name : names) {
        for (QChar c : name) {
            if (c.unicode() > 0x7F)
                return false;
        }
    }
    return true;
}

// The new file made from the old one's bytes: in 8-bit and UTF-8 text a line end is a
// single CR or LF byte, so every other line is copied as it is (its end made CR LF,
// as a rewrite writes it) and only lines holding "EditPackages" are decoded to be
// judged. Gives a null array when the file needs the whole rewrite: another encoding,
// names outside ASCII, or no package line to put the new ones in place of.
QByteArray splicePackageLines(const QByteArray &original, const QStringList &names)
{
    qsizetype mark = 0;
    const LineFile::Encoding encoding = LineFile::detect(original, &mark);
    if (encoding != LineFile::Encoding::Ansi && encoding != LineFile::Encoding::Utf8 && encoding != LineFile::Encoding::Utf8Bom)
        return {};
    if (!isAscii(names))
        return {};

    QByteArray packageLines;
    for (const QString &name : names) {
        packageLines += kKey.toLatin1();
        packageLines += '=';
        packageLines += name.toLatin1();
        packageLines += "\r\n";
    }

    QByteArray out;
    out.reserve(original.size() + packageLines.size() + original.size() / 32);
    out.append(original.constData(), mark);
    const char *data = original.constData();
    const qsizetype n = original.size();
    bool placed = false;
    qsizetype start = mark;
    while (start < n) {
        qsizetype end = start;
        while (end < n && data[end] != '\r' && data[end] != '\n')
            ++end;
        const QByteArrayView line(data + start, end - start);
        if (line.contains("EditPackages") && isEditPackagesLine(LineFile::decodePart(line, encoding))) {
            if (!placed)
                out += packageLines;
            placed = true;
        } else {
            out.append(line.data(), line.size());
            out += "\r\n";
        }
        if (end < n && data[end] == '\r' && end + 1 < n && data[end + 1] == '\n')
            ++end;
        start = end + 1;
    }
    return placed ? out : QByteArray();
}

} // namespace

bool isEditPackagesLine(QStringView line)
{
    const qsizetype eq = line.indexOf(u'=');
    return eq >= 0 && line.left(eq).trimmed() == kKey;
}

QStringList readEditPackageNames(const QString &iniPath)
{
    const LineFile file = LineFile::read(iniPath);
    QStringList names;
    for (const QString &line : file.lines) {
        if (isEditPackagesLine(line))
            names.append(ExtractField(line, u'=', 2));
    }
    return names;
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
    const QByteArray spliced = splicePackageLines(original, names);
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
