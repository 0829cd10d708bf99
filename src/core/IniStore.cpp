/*
 * Reads and edits sectioned key=value text as a list of lines. Reads go through a hash from
 * section and key to a line number, built on the first read after a change; edits search the lines
 * directly and mark that hash stale. The disk-backed store holds only a path: a read parses the
 * whole file anew, and an edit parses it, changes the copy and writes it all back. There, failed
 * reads fall back to defaults, while failed edits throw.
 */
#include "core/IniStore.h"

#include "core/AtomicFile.h"
#include "core/FileError.h"
#include "core/TextHelpers.h"

namespace {

// The section name of a "[name]" line, or a null string for any other line.
QString sectionName(const QString &line)
{
    const QStringView t = QStringView(line).trimmed();
    if (!t.startsWith(u'['))
        return {};
    const qsizetype close = t.indexOf(u']');
    if (close < 0)
        return {};
    QString name = t.mid(1, close - 1).trimmed().toString();
    // A null result means the line is no header, so "[]" must give an empty name that is not null;
    // otherwise its keys would count towards the section above.
    if (name.isNull())
        name = QLatin1String("");
    return name;
}

bool isComment(QStringView t)
{
    return t.startsWith(u';');
}

// The key of a "key=value" line (blanks around it removed); empty for other lines.
QStringView keyOf(QStringView line)
{
    const qsizetype eq = line.indexOf(u'=');
    if (eq < 0)
        return {};
    const QStringView k = line.left(eq).trimmed();
    if (isComment(k))
        return {};
    return k;
}

// "section\nkey" in lower case, the index's key. Names are nearly always ASCII, lowered
// here by hand: QString::toLower's Unicode tables cost many times more, and the index
// lowers every key of the file.
QString indexKey(QStringView section, QStringView key)
{
    // The newline keeps the two names apart: section "ab" with key "c" and section "a" with key
    // "bc" would otherwise share one entry.
    QString k(section.size() + 1 + key.size(), Qt::Uninitialized);
    QChar *out = k.data();
    bool ascii = true;
    const auto lower = [&](QStringView part) {
        for (const QChar c : part) {
            char16_t u = c.unicode();
            if (u >= u'A' && u <= u'Z')
                u += u'a' - u'A';
            else if (u >= 0x80)
                ascii = false;
            *out++ = QChar(u);
        }
    };
    lower(section);
    *out++ = u'\n';
    lower(key);
    return ascii ? k : k.toLower();
}

} // namespace

bool parseIniInteger(QStringView text, int *value)
{
    const QStringView t = text.trimmed();
    bool ok = false;
    // Parsed in 64 bits so that a number too large for int is refused, not cut: "0x1F" gives 31,
    // "0xFFFFFFFF" gives false. On false *value stays as it was.
    qlonglong v;
    if (t.startsWith(u"0x", Qt::CaseInsensitive))
        v = t.mid(2).toLongLong(&ok, 16);
    else
        v = t.toLongLong(&ok, 10);
    if (!ok || v < INT_MIN || v > INT_MAX)
        return false;
    *value = int(v);
    return true;
}

IniDocument IniDocument::fromFile(const QString &path)
{
    return fromBytes(readWholeFile(path));
}

IniDocument IniDocument::fromBytes(const QByteArray &bytes)
{
    return fromLineFile(LineFile::fromBytes(bytes));
}

IniDocument IniDocument::fromLineFile(LineFile file)
{
    IniDocument doc;
    doc.m_file = std::move(file);
    return doc;
}

void IniDocument::buildIndex() const
{
    m_keyIndex.clear();
    QString current;
    bool inSection = false;
    const QStringList &lines = m_file.lines;
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const QString name = sectionName(lines[i]);
        if (!name.isNull()) {
            current = name;
            inSection = true;
            continue;
        }
        if (!inSection)
            continue;
        const QStringView key = keyOf(lines[i]);
        if (key.isEmpty())
            continue;
        // The first occurrence wins, as in the platform's profile reader.
        const QString k = indexKey(current, key);
        // Sections of the same name share their keys here, so a key missing from the first one is
        // still found in a later one.
        if (!m_keyIndex.contains(k))
            m_keyIndex.insert(k, i);
    }
    m_indexed = true;
}

QString IniDocument::ReadString(const QString &section, const QString &key, const QString &defaultValue) const
{
    if (!m_indexed)
        buildIndex();
    const auto it = m_keyIndex.constFind(indexKey(section, key));
    // A key that is present but has no value gives an empty string; the default is only for a
    // missing key.
    if (it == m_keyIndex.constEnd())
        return defaultValue;
    const QString &line = m_file.lines[*it];
    QStringView value = QStringView(line).mid(line.indexOf(u'=') + 1).trimmed();
    // Only one matching pair comes off, after the trim, so blanks inside the quotes survive. The
    // size check leaves a lone quote alone.
    if (value.size() >= 2 && value.front() == value.back() && (value.front() == u'"' || value.front() == u'\''))
        value = value.mid(1, value.size() - 2);
    return value.left(kMaxValueLength).toString();
}

int IniDocument::ReadInteger(const QString &section, const QString &key, int defaultValue) const
{
    int v;
    return parseIniInteger(ReadString(section, key), &v) ? v : defaultValue;
}

bool IniDocument::ReadBool(const QString &section, const QString &key) const
{
    return isTrueText(ReadString(section, key));
}

// Finds the first section of that name as a half-open range: for "[a]", "x=1", "[b]" section a has
// header 0 and end 2. Any next header closes it, even one of the same name.
IniDocument::Section IniDocument::findSection(const QString &section) const
{
    const QStringList &lines = m_file.lines;
    Section s;
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const QString name = sectionName(lines[i]);
        if (name.isNull())
            continue;
        if (s.header >= 0) {
            s.end = i;
            return s;
        }
        if (name.compare(section, Qt::CaseInsensitive) == 0)
            s.header = i;
    }
    if (s.header >= 0)
        s.end = lines.size();
    return s;
}

qsizetype IniDocument::findKey(const Section &s, const QString &key) const
{
    for (qsizetype i = s.header + 1; i < s.end; ++i) {
        if (keyOf(m_file.lines[i]).compare(key, Qt::CaseInsensitive) == 0)
            return i;
    }
    return -1;
}

// A header alone does not count: some section of that name must hold a key, and comment lines hold
// none.
bool IniDocument::SectionExists(const QString &section) const
{
    const QStringList &lines = m_file.lines;
    bool inSection = false;
    for (const QString &line : lines) {
        const QString name = sectionName(line);
        if (!name.isNull()) {
            inSection = name.compare(section, Qt::CaseInsensitive) == 0;
            continue;
        }
        if (inSection && !keyOf(line).isEmpty())
            return true;
    }
    return false;
}

namespace {

// A value reads back as it was written: one that reading would change (quotes around
// it, which reading strips, or blanks at its ends, which reading trims) is written in
// one more pair of quotes.
QString quotedForReading(const QString &value)
{
    const bool quoted = value.size() >= 2 && value.front() == value.back() && (value.front() == u'"' || value.front() == u'\'');
    const bool blankEnds = !value.isEmpty() && (value.front().isSpace() || value.back().isSpace());
    return quoted || blankEnds ? u'"' + value + u'"' : value;
}

} // namespace

void IniDocument::WriteString(const QString &section, const QString &key, const QString &value)
{
    writeEntry(section, key, key + u'=' + quotedForReading(value));
}

void IniDocument::WriteRawString(const QString &section, const QString &key, const QString &value)
{
    writeEntry(section, key, key + u'=' + value);
}

void IniDocument::writeEntry(const QString &section, const QString &key, const QString &entry)
{
    // An inserted line shifts the numbers of those after it, so the index must be built again
    // before the next read.
    m_indexed = false;
    QStringList &lines = m_file.lines;
    // Edits touch only the first section of the name. A new key put there stands before the same
    // key in a later one, so the next read finds it.
    const Section s = findSection(section);
    if (s.header < 0) {
        lines.append(u'[' + section + u']');
        lines.append(entry);
        return;
    }
    const qsizetype existing = findKey(s, key);
    if (existing >= 0) {
        lines[existing] = entry;
        return;
    }
    // After the section's last line that is not blank.
    qsizetype at = s.end;
    // Blank lines before the next header stay below the new entry: with "[a]", "x=1", "", "[b]"
    // the position moves from 3 to 2. The bound keeps the entry under its own header.
    while (at > s.header + 1 && lines[at - 1].trimmed().isEmpty())
        --at;
    lines.insert(at, entry);
}

void IniDocument::ReplaceSection(const QString &section, const QList<std::pair<QString, QString>> &entries)
{
    // This also marks the index stale, which covers the lines appended below. A key given twice is
    // written twice, and reads take the first.
    EraseSection(section);
    QStringList &lines = m_file.lines;
    lines.reserve(lines.size() + entries.size() + 1);
    lines.append(u'[' + section + u']');
    for (const auto &[key, value] : entries)
        lines.append(key + u'=' + quotedForReading(value));
}

void IniDocument::WriteInteger(const QString &section, const QString &key, int value)
{
    WriteString(section, key, QString::number(value));
}

void IniDocument::EraseSection(const QString &section)
{
    m_indexed = false;
    // Each pass removes one header with everything up to the next, comments included, then
    // searches again because the line numbers have moved.
    for (;;) {
        const Section s = findSection(section);
        if (s.header < 0)
            return;
        m_file.lines.remove(s.header, s.end - s.header);
    }
}

IniStore::IniStore(QString path)
    : m_path(std::move(path))
{ }

IniDocument IniStore::snapshot() const
{
    return IniDocument::fromFile(m_path);
}

void IniStore::save(const IniDocument &doc)
{
    try {
        writeFileAtomically(m_path, doc.toBytes());
    } catch (const FileError &) {
        throw FileError::unableToWrite(m_path);
    }
}

QString IniStore::ReadString(const QString &section, const QString &key, const QString &defaultValue) const
{
    try {
        return snapshot().ReadString(section, key, defaultValue);
    } catch (const FileError &) {
        return defaultValue; // reads never fail: an unreadable file is an empty one
    }
}

int IniStore::ReadInteger(const QString &section, const QString &key, int defaultValue) const
{
    int v;
    return parseIniInteger(ReadString(section, key), &v) ? v : defaultValue;
}

bool IniStore::ReadBool(const QString &section, const QString &key) const
{
    return isTrueText(ReadString(section, key));
}

bool IniStore::SectionExists(const QString &section) const
{
    try {
        return snapshot().SectionExists(section);
    } catch (const FileError &) {
        return false;
    }
}

// Unlike the reads, an edit must not treat an unreadable file as empty: saving that copy would
// replace the whole file with just the new entry.
IniDocument IniStore::snapshotForWrite() const
{
    try {
        return snapshot();
    } catch (const FileError &) {
        throw FileError::unableToWrite(m_path);
    }
}

void IniStore::WriteString(const QString &section, const QString &key, const QString &value)
{
    // Each call reads and rewrites the whole file; to change many keys, edit one snapshot() and
    // save() it once.
    IniDocument doc = snapshotForWrite();
    doc.WriteString(section, key, value);
    save(doc);
}

void IniStore::WriteInteger(const QString &section, const QString &key, int value)
{
    WriteString(section, key, QString::number(value));
}

void IniStore::EraseSection(const QString &section)
{
    // The file is written even when the section was not there.
    IniDocument doc = snapshotForWrite();
    doc.EraseSection(section);
    save(doc);
}
