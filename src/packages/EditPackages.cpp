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

    // The backup is written from the very bytes the new file was made from, atomically,
    // so an older backup is only replaced by a complete one.
    if (backup)
        writeFileAtomically(iniPath + QStringLiteral(".backup"), original);
    file.write(iniPath);
}
