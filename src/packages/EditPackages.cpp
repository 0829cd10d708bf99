#include "packages/EditPackages.h"

#include "core/AtomicFile.h"
#include "core/LineFile.h"
#include "core/PackageListModel.h"
#include "core/TextHelpers.h"

#include <QHash>
#include <QHashFunctions>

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
    QString name = t.mid(1, close - 1).trimmed().toString();
    if (name.isNull())
        name = QLatin1String("");
    return name;
}

// A game INI cut into lines as LineFile reads it: each line's text and line end as
// byte ranges of the file, and the package lines and section headers found in it.
// Only lines that may be one of those are decoded.
class IniLayout
{
public:
    struct Line {
        qsizetype begin = 0; // the line's text is [begin, end)
        qsizetype end = 0;
        qsizetype next = 0; // its line end is [end, next)
    };
    struct PackageLine {
        qsizetype line = 0;
        int section = 0;
        QString name;
    };

    explicit IniLayout(const QByteArray &bytes)
        : m_bytes(bytes)
    {
        encoding = LineFile::detect(bytes, &mark);
        m_wide = encoding == LineFile::Encoding::Utf16LE || encoding == LineFile::Encoding::Utf16BE;
        split();
        classify();
    }

    LineFile::Encoding encoding;
    qsizetype mark = 0;
    QList<Line> lines;
    QList<PackageLine> packageLines;
    QStringList sectionNames; // as first written; index = section number
    QList<qsizetype> sectionHeaders; // the line of each section's first header; -1 for text before any
    QByteArray lineEnd; // the bytes of the most common line end; empty when no line has one

    QByteArrayView text(qsizetype i) const
    {
        return QByteArrayView(m_bytes).sliced(lines[i].begin, lines[i].end - lines[i].begin);
    }
    QByteArrayView ending(qsizetype i) const
    {
        return QByteArrayView(m_bytes).sliced(lines[i].end, lines[i].next - lines[i].end);
    }
    QString decoded(qsizetype i) const { return LineFile::decodePart(text(i), encoding); }
    bool isWide() const { return m_wide; }

    // The section the list is: [Editor.EditorEngine] when it holds package lines, else
    // the first that does; -1 without package lines.
    int listSection() const
    {
        const int editor = int(m_sectionIds.value(kEditorSection.toLower(), -1));
        for (const PackageLine &p : packageLines) {
            if (p.section == editor)
                return editor;
        }
        return packageLines.isEmpty() ? -1 : packageLines.first().section;
    }

    // Encodes text as the file's lines are encoded (no byte-order mark).
    QByteArray encode(QStringView text, bool asUtf8 = false) const
    {
        using E = LineFile::Encoding;
        switch (encoding) {
        case E::Utf16LE:
        case E::Utf16BE:
            return LineFile::encode(text, encoding).sliced(2);
        case E::Utf8Bom:
        case E::Utf8:
            return LineFile::encode(text, E::Utf8);
        case E::Ansi:
            break;
        }
        return LineFile::encode(text, asUtf8 ? E::Utf8 : E::Ansi);
    }

private:
    char16_t unitAt(qsizetype i) const
    {
        const auto b0 = static_cast<unsigned char>(m_bytes[i]);
        if (!m_wide)
            return b0;
        const auto b1 = static_cast<unsigned char>(m_bytes[i + 1]);
        return encoding == LineFile::Encoding::Utf16LE ? char16_t(b0 | b1 << 8) : char16_t(b0 << 8 | b1);
    }

    void split()
    {
        const qsizetype n = m_bytes.size();
        const qsizetype unit = m_wide ? 2 : 1;
        // An odd byte at the end of UTF-16 text belongs to the last line's text.
        const qsizetype limit = m_wide ? mark + ((n - mark) & ~qsizetype(1)) : n;
        enum { CrLf, Lf, Cr };
        qsizetype counts[3] = { 0, 0, 0 };
        qsizetype firstAt[3] = { -1, -1, -1 };
        qsizetype start = mark;
        const auto add = [&](qsizetype end, qsizetype next, int kind) {
            if (counts[kind]++ == 0)
                firstAt[kind] = end;
            lines.append({ start, end, next });
            start = next;
        };
        if (!m_wide) {
            LineEndScanner scanner(m_bytes);
            qsizetype end = 0, next = 0;
            while (scanner.next(start, &end, &next))
                add(end, next, next - end == 2 ? CrLf : m_bytes.at(end) == '\n' ? Lf : Cr);
        }
        for (qsizetype i = mark; m_wide && i < limit; i += unit) {
            const char16_t c = unitAt(i);
            if (c != u'\r' && c != u'\n')
                continue;
            qsizetype next = i + unit;
            int kind = c == u'\n' ? Lf : Cr;
            if (c == u'\r' && next < limit && unitAt(next) == u'\n') {
                next += unit;
                kind = CrLf;
            }
            add(i, next, kind);
            i = next - unit;
        }
        if (start < n)
            lines.append({ start, n, n });
        // Ties go to CR LF, then LF.
        int common = CrLf;
        for (int kind : { Lf, Cr }) {
            if (counts[kind] > counts[common])
                common = kind;
        }
        if (counts[common] > 0)
            lineEnd = m_bytes.mid(firstAt[common], (common == CrLf ? 2 : 1) * unit);
    }

    // Whether line i may be a section header or a package line; the others need no
    // decoding (in 8-bit and UTF-8 text "[" and "EditPackages" are always those bytes).
    bool mayMatter(qsizetype i) const
    {
        if (m_wide)
            return true;
        const QByteArrayView t = text(i);
        return std::memchr(t.data(), '[', size_t(t.size())) != nullptr || holdsKey(t);
    }

    // Whether t holds "EditPackages": most lines hold no "E" at all, and memchr passes
    // over them many bytes at a time.
    static bool holdsKey(QByteArrayView t)
    {
        static constexpr char key[] = "EditPackages";
        constexpr qsizetype keySize = sizeof key - 1;
        for (qsizetype at = 0; t.size() - at >= keySize;) {
            const void *e = std::memchr(t.data() + at, 'E', size_t(t.size() - at - keySize + 1));
            if (!e)
                return false;
            at = static_cast<const char *>(e) - t.data();
            if (std::memcmp(t.data() + at, key, keySize) == 0)
                return true;
            ++at;
        }
        return false;
    }

    int sectionId(const QString &name, qsizetype header)
    {
        const QString key = name.toLower();
        auto it = m_sectionIds.constFind(key);
        if (it != m_sectionIds.constEnd())
            return *it;
        sectionNames.append(name);
        sectionHeaders.append(header);
        const int id = int(sectionNames.size()) - 1;
        m_sectionIds.insert(key, id);
        return id;
    }

    void classify()
    {
        int current = -1;
        for (qsizetype i = 0; i < lines.size(); ++i) {
            if (!mayMatter(i))
                continue;
            const QString line = decoded(i);
            const QString header = sectionHeaderName(line);
            if (!header.isNull()) {
                current = sectionId(header, i);
                continue;
            }
            if (!isEditPackagesLine(line))
                continue;
            if (current < 0)
                current = sectionId(QString(), -1);
            packageLines.append({ i, current, ExtractField(line, u'=', 2) });
        }
    }

    const QByteArray &m_bytes;
    bool m_wide = false;
    QHash<QString, int> m_sectionIds; // lower-case name -> section number
};

QStringList namesOf(const IniLayout &layout)
{
    QStringList names;
    const int section = layout.listSection();
    for (const IniLayout::PackageLine &p : layout.packageLines) {
        if (p.section == section)
            names.append(p.name);
    }
    return names;
}

// Where new package lines go in a file that has none: after the last non-blank line
// of [Editor.EditorEngine]; -1 when the file has no such section.
qsizetype editorSectionInsertPoint(const IniLayout &layout)
{
    qsizetype header = -1;
    for (qsizetype i = 0; i < layout.sectionNames.size(); ++i) {
        if (layout.sectionNames[i].compare(kEditorSection, Qt::CaseInsensitive) == 0)
            header = layout.sectionHeaders[i];
    }
    if (header < 0)
        return -1;
    qsizetype insertAt = header + 1;
    for (qsizetype i = header + 1; i < layout.lines.size(); ++i) {
        const QString line = layout.decoded(i);
        if (!sectionHeaderName(line).isNull())
            break;
        if (!line.trimmed().isEmpty())
            insertAt = i + 1;
    }
    return insertAt;
}

// The rewrite itself. namesAsUtf8 writes every package line of the list anew with its
// name in UTF-8 (for an 8-bit file that reads as UTF-8 once rewritten).
QByteArray rewrite(const QByteArray &original, const QStringList &names, bool namesAsUtf8)
{
    const IniLayout layout(original);
    const qsizetype lineCount = layout.lines.size();

    // The list's lines, and what goes in place of each: a name, or nothing.
    QList<const IniLayout::PackageLine *> slots; // in the order of their lines
    const int section = layout.listSection();
    for (const IniLayout::PackageLine &p : layout.packageLines) {
        if (p.section == section)
            slots.append(&p);
    }

    // Without package lines, the new ones go into [Editor.EditorEngine] (added at the end).
    qsizetype insertAt = -1;
    bool addSection = false, blankFirst = false;
    if (slots.isEmpty()) {
        if (names.isEmpty())
            return original;
        insertAt = editorSectionInsertPoint(layout);
        if (insertAt < 0) {
            insertAt = lineCount;
            addSection = true;
            blankFirst = lineCount > 0 && !layout.decoded(lineCount - 1).trimmed().isEmpty();
        }
    }

    const QByteArray newEnd = layout.lineEnd.isEmpty() ? layout.encode(u"\r\n") : layout.lineEnd;
    const QByteArray key = layout.encode(QStringView(kKey + u'='));
    QByteArray out;
    out.reserve(original.size() + 32 * names.size() + 64);
    out.append(original.constData(), layout.mark);
    // A line's own end; a line written before new ones gets one even when it was the
    // last and had none. A UTF-16 file may end in half a character, which reads as
    // U+FFFD: before new lines it becomes a whole U+FFFD, or they would be cut in halves.
    const auto endLine = [&](qsizetype i, bool more) {
        if (!layout.ending(i).isEmpty()) {
            out += layout.ending(i);
        } else if (more) {
            if (layout.isWide() && (out.size() - layout.mark) % 2 != 0) {
                out.chop(1);
                out += layout.encode(u"\uFFFD");
            }
            out += newEnd;
        }
    };
    const auto addNewLine = [&](QStringView text) {
        out += layout.encode(text, namesAsUtf8);
        out += newEnd;
    };
    const auto addPackageLine = [&](const QString &name) {
        out += key;
        out += layout.encode(name, namesAsUtf8);
    };
    const auto insertNew = [&] {
        // The blank line before an added section ends as the line above it does: after a
        // lone CR an LF would join it into one CR LF, and the blank line would be gone.
        if (blankFirst)
            out += layout.ending(lineCount - 1).isEmpty() ? newEnd : layout.ending(lineCount - 1).toByteArray();
        if (addSection)
            addNewLine(QString(u'[' + kEditorSection + u']'));
        for (const QString &name : names) {
            addPackageLine(name);
            out += newEnd;
        }
    };

    // A blank line that ends in LF, written straight after a lone CR (a new line's end,
    // or the end of the line above a removed one), would read as one CR LF with it and
    // be gone: that CR becomes a CR LF. Only files that mix lone CRs and LFs have both.
    const QByteArray cr = layout.encode(u"\r"), lf = layout.encode(u"\n");
    const auto keepBlankLine = [&](qsizetype i) {
        if (layout.text(i).isEmpty() && layout.ending(i) == QByteArrayView(lf) && out.endsWith(cr)
            && (out.size() - layout.mark) % cr.size() == 0)
            out += lf;
    };

    // Kept lines are copied a run at a time: the bytes from copyFrom on, not yet written.
    qsizetype copyFrom = -1;
    const auto copyUpTo = [&](qsizetype end) {
        if (copyFrom >= 0)
            out.append(original.constData() + copyFrom, end - copyFrom);
        copyFrom = -1;
    };
    qsizetype k = 0; // the next of the list's lines
    for (qsizetype i = 0; i < lineCount; ++i) {
        const IniLayout::Line &line = layout.lines[i];
        if (i == insertAt) {
            copyUpTo(line.begin);
            insertNew();
        }
        if (k >= slots.size() || slots[k]->line != i) {
            // Within a run the line above ended in the file as it ends here, so only a
            // run's first line may need keepBlankLine.
            if (copyFrom < 0) {
                keepBlankLine(i);
                copyFrom = line.begin;
            }
            if (line.next == line.end && i + 1 == insertAt) {
                copyUpTo(line.end);
                endLine(i, true);
            }
            continue;
        }
        copyUpTo(line.begin);
        const qsizetype slot = k++;
        if (slot >= names.size())
            continue; // a package line left over
        const bool last = slot + 1 == slots.size();
        if (names[slot] == slots[slot]->name && !namesAsUtf8)
            out += layout.text(i);
        else
            addPackageLine(names[slot]);
        endLine(i, last && names.size() > slots.size());
        if (last) {
            for (qsizetype extra = slots.size(); extra < names.size(); ++extra) {
                addPackageLine(names[extra]);
                if (extra + 1 < names.size() || !layout.ending(i).isEmpty())
                    out += newEnd;
            }
        }
    }
    copyUpTo(original.size());
    if (insertAt == lineCount)
        insertNew();
    return out;
}

} // namespace

bool isEditPackagesLine(QStringView line)
{
    const qsizetype eq = line.indexOf(u'=');
    return eq >= 0 && line.left(eq).trimmed() == kKey;
}

QByteArray editPackagesDigest(const QByteArray &bytes)
{
    // It tells this process's reads of a file apart, and is never stored: the size and
    // two 64-bit hashes of the bytes, many times faster than a cryptographic hash on a
    // large INI.
    QByteArray digest;
    const auto put = [&digest](quint64 value) { digest.append(reinterpret_cast<const char *>(&value), sizeof value); };
    put(quint64(bytes.size()));
    put(quint64(qHashBits(bytes.constData(), size_t(bytes.size()), 0x6b656c766fu)));
    put(quint64(qHashBits(bytes.constData(), size_t(bytes.size()), 0x9e3779b97f4a7c15u)));
    return digest;
}

EditPackagesList parseEditPackages(const QByteArray &bytes)
{
    const IniLayout layout(bytes);
    EditPackagesList list;
    list.names = namesOf(layout);
    const int section = layout.listSection();
    if (section >= 0)
        list.section = layout.sectionNames[section];
    QList<bool> listed(layout.sectionNames.size(), false);
    for (const IniLayout::PackageLine &p : layout.packageLines) {
        if (p.section != section && !listed[p.section]) {
            listed[p.section] = true;
            list.otherSections.append(layout.sectionNames[p.section]);
        }
    }
    list.digest = editPackagesDigest(bytes);
    return list;
}

EditPackagesList readEditPackages(const QString &iniPath)
{
    bool exists = false;
    const QByteArray bytes = readWholeFile(iniPath, &exists);
    if (!exists)
        throw FileError::unableToRead(iniPath);
    return parseEditPackages(bytes);
}

QStringList readEditPackageNames(const QString &iniPath)
{
    return readEditPackages(iniPath).names;
}

void ReadEditPackages(const QString &iniPath, PackageListModel &list)
{
    list.setNames(readEditPackageNames(iniPath));
}

QByteArray rewriteEditPackages(const QByteArray &original, const QStringList &names)
{
    QByteArray out = rewrite(original, names, false);
    // An 8-bit file is told from UTF-8 by its bytes alone. When the package lines held its
    // only bytes that were not UTF-8, the new file reads as UTF-8, and names written in
    // the 8-bit code page would read back as other letters: they go in as UTF-8 then.
    if (LineFile::detect(out) != LineFile::detect(original) && namesOf(IniLayout(out)) != names) {
        QByteArray utf8Names = rewrite(original, names, true);
        if (namesOf(IniLayout(utf8Names)) == names)
            out = std::move(utf8Names);
    }
    return out;
}

IniChangedError::IniChangedError(const QString &path)
    : FileError(QStringLiteral("%1 was changed outside Kelvo after its package list was read.").arg(path))
    , m_path(path)
{ }

QByteArray WriteEditPackages(const QString &iniPath, const QStringList &names, bool backup, const QByteArray &expectedDigest)
{
    bool exists = false;
    const QByteArray original = readWholeFile(iniPath, &exists);
    if (!exists)
        throw FileError::unableToRead(iniPath);
    if (!expectedDigest.isEmpty() && editPackagesDigest(original) != expectedDigest)
        throw IniChangedError(iniPath);

    const QByteArray rewritten = rewriteEditPackages(original, names);
    // The backup is written from the very bytes the new file was made from, atomically,
    // so an older backup is only replaced by a complete one.
    if (backup)
        writeFileAtomically(iniPath + QStringLiteral(".backup"), original);
    if (rewritten != original)
        writeFileAtomically(iniPath, rewritten);
    return editPackagesDigest(rewritten);
}
