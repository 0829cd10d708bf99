/*
 * Reads Wine's text registry files into memory and answers lookups by key path and value name.
 * load() passes the bytes to parse(), which goes through the lines: a "[" line selects the current
 * key, and the value lines after it store their text there by way of parseEscaped() or
 * parseHexData(). keyFor() holds the keys in file order beside an index from case-folded path to
 * position, and the queries work on these two. Only string values are kept; lines that cannot be
 * read are passed over without an error.
 */
#include "games/WineRegistryFile.h"

#include <QFile>
#include <QSet>

namespace {

int hexDigit(QChar c)
{
    const char16_t u = c.unicode();
    if (u >= u'0' && u <= u'9')
        return u - u'0';
    if (u >= u'a' && u <= u'f')
        return u - u'a' + 10;
    if (u >= u'A' && u <= u'F')
        return u - u'A' + 10;
    return -1;
}

bool isOctal(const QString &s, qsizetype i)
{
    return i < s.size() && s[i] >= u'0' && s[i] <= u'7';
}

// Reads an escaped string from s at pos up to the unescaped end character, which pos is
// left behind. False when the end character never comes.
bool parseEscaped(const QString &s, qsizetype &pos, QChar end, QString &out)
{
    // On failure pos stays where it was, but out may already hold part of the text, so callers
    // must not use it then.
    out.clear();
    qsizetype i = pos;
    while (i < s.size() && s[i] != end) {
        if (s[i] != u'\\') {
            out.append(s[i++]);
            continue;
        }
        // A backslash at the very end of the line has nothing to escape, and the end character
        // cannot follow either.
        if (++i >= s.size())
            return false;
        const QChar c = s[i];
        switch (c.unicode()) {
        case u'a':
            out.append(QChar(0x07));
            ++i;
            break;
        case u'b':
            out.append(QChar(0x08));
            ++i;
            break;
        case u'e':
            out.append(QChar(0x1b));
            ++i;
            break;
        case u'f':
            out.append(QChar(0x0c));
            ++i;
            break;
        case u'n':
            out.append(QChar(0x0a));
            ++i;
            break;
        case u'r':
            out.append(QChar(0x0d));
            ++i;
            break;
        case u't':
            out.append(QChar(0x09));
            ++i;
            break;
        case u'v':
            out.append(QChar(0x0b));
            ++i;
            break;
        case u'x': {
            ++i;
            // "\x" without a hex digit after it stands for a plain "x"; the character that follows
            // is handled by the next round.
            if (i >= s.size() || hexDigit(s[i]) < 0) {
                out.append(QLatin1Char('x'));
                break;
            }
            char16_t value = 0;
            // At most four digits are taken, which just fits a char16_t. "\x41g" stops at the "g"
            // and gives 4 * 16 + 1 = 65, the letter "A".
            for (int n = 0; n < 4 && i < s.size() && hexDigit(s[i]) >= 0; ++n, ++i)
                value = char16_t(value * 16 + hexDigit(s[i]));
            out.append(QChar(value));
            break;
        }
        default:
            if (isOctal(s, i)) {
                char16_t value = 0;
                // At most three digits are taken: "\101" gives 1 * 64 + 0 * 8 + 1 = 65, again "A".
                for (int n = 0; n < 3 && isOctal(s, i); ++n, ++i)
                    value = char16_t(value * 8 + (s[i].unicode() - u'0'));
                out.append(QChar(value));
            } else {
                // Any other escaped character stands for itself. This covers the backslash, the
                // quote and "]", so an escaped end character does not end the string.
                out.append(c);
                ++i;
            }
            break;
        }
    }
    if (i >= s.size())
        return false;
    pos = i + 1;
    return true;
}

// Comma-separated hex bytes; a trailing "\" continues the data on the next line.
bool parseHexData(const QList<QString> &lines, qsizetype &lineNo, qsizetype pos, QByteArray &out)
{
    // A line ending in "\\" continues on the next; a key or value line never does, so a
    // damaged value cannot swallow the keys after it.
    QString text;
    // The pieces are joined before they are split at the commas: "43,00,\" followed by "3a,00"
    // becomes "43,00,3a,00". lineNo moves along with the lines used, so parse() resumes after the
    // last of them.
    QString part = lines[lineNo].mid(pos).trimmed();
    for (;;) {
        const bool more = part.endsWith(QLatin1Char('\\'));
        if (more)
            part.chop(1);
        text += part;
        if (!more)
            break;
        if (lineNo + 1 >= lines.size())
            return false;
        // lineNo has not moved yet, so when this line turns out to be a key or a value, parse()
        // visits it next in its own right.
        const QString next = lines[lineNo + 1].trimmed();
        if (next.startsWith(QLatin1Char('[')) || next.startsWith(QLatin1Char('"')) || next.startsWith(QLatin1Char('@')))
            return false;
        ++lineNo;
        part = next;
    }
    for (const QString &part : text.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        const QString byte = part.trimmed();
        bool ok = false;
        const uint value = byte.toUInt(&ok, 16);
        // One bad item rejects the whole value; an item of more than two digits is not a byte.
        if (!ok || byte.size() > 2)
            return false;
        out.append(char(value));
    }
    return true;
}

QString utf16FromHex(const QByteArray &bytes)
{
    QString text;
    // The low byte comes first: 43 00 gives 0x0043, "C". Reading stops at the first zero
    // character, and an odd last byte is ignored.
    for (qsizetype i = 0; i + 1 < bytes.size(); i += 2) {
        const char16_t u = char16_t(uchar(bytes[i]) | (uchar(bytes[i + 1]) << 8));
        if (u == 0)
            break;
        text.append(QChar(u));
    }
    return text;
}

} // namespace

WineRegistryFile WineRegistryFile::load(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return parse(file.readAll());
}

WineRegistryFile WineRegistryFile::parse(const QByteArray &bytes)
{
    // Wine takes every byte that is not part of an escape as one character (Latin-1).
    QList<QString> lines;
    for (QByteArray line : bytes.split('\n')) {
        if (line.endsWith('\r'))
            line.chop(1);
        lines.append(QString::fromLatin1(line));
    }

    WineRegistryFile reg;
    Key *current = nullptr;
    for (qsizetype n = 0; n < lines.size(); ++n) {
        const QString &line = lines[n];
        if (line.startsWith(QLatin1Char('['))) {
            // Text after the closing "]" is ignored. With no closing "]", current becomes null, so
            // the values below are skipped and do not land in the previous key. The pointer refers
            // into m_keys and holds only until the next keyFor() call, which may append and move
            // the list; it is set anew at each key line for that reason.
            qsizetype pos = 1;
            QString path;
            current = parseEscaped(line, pos, QLatin1Char(']'), path) ? &reg.keyFor(path) : nullptr;
            continue;
        }
        if (!current)
            continue;

        QString name;
        qsizetype pos = 0;
        // "@" marks the key's default value, which has no name of its own and is stored under the
        // empty one.
        if (line.startsWith(QLatin1Char('@'))) {
            pos = 1;
        } else if (line.startsWith(QLatin1Char('"'))) {
            pos = 1;
            if (!parseEscaped(line, pos, QLatin1Char('"'), name))
                continue;
        } else {
            continue; // comments, "#time=", "#link" and the header
        }
        while (pos < line.size() && line[pos].isSpace())
            ++pos;
        if (pos >= line.size() || line[pos] != u'=')
            continue;
        ++pos;
        while (pos < line.size() && line[pos].isSpace())
            ++pos;
        const QString data = line.mid(pos);
        const QString nameKey = name.toCaseFolded();

        // A later line for the same name replaces the earlier string, and one of another type
        // removes it: a dword after a string leaves no string behind.
        if (data.startsWith(QLatin1Char('"')) || data.startsWith(QLatin1String("str(2):\""))
            || data.startsWith(QLatin1String("str(1):\""))) {
            // Counted from the start of the line, this is the first character after the opening
            // quote, with or without a "str(2):" before it.
            qsizetype start = pos + data.indexOf(QLatin1Char('"')) + 1;
            QString value;
            if (parseEscaped(line, start, QLatin1Char('"'), value))
                current->strings.insert(nameKey, value);
            else
                current->strings.remove(nameKey);
        } else if (data.startsWith(QLatin1String("hex"))) {
            const qsizetype colon = data.indexOf(QLatin1Char(':'));
            if (colon < 0)
                continue;
            const QString type = data.left(colon);
            QByteArray raw;
            // The data is read even for hex types that are not kept, because this moves n past
            // their continuation lines.
            const bool ok = parseHexData(lines, n, pos + colon + 1, raw);
            if (ok && (type == QLatin1String("hex(1)") || type == QLatin1String("hex(2)")))
                current->strings.insert(nameKey, utf16FromHex(raw));
            else
                current->strings.remove(nameKey);
        } else {
            current->strings.remove(nameKey); // dword:, str(7): and other types
        }
    }
    return reg;
}

WineRegistryFile::Key &WineRegistryFile::keyFor(const QString &path)
{
    // A key that occurs twice in the file shares one entry: its values come together under the
    // spelling seen first.
    const QString folded = path.toCaseFolded();
    const auto it = m_index.constFind(folded);
    if (it != m_index.constEnd())
        return m_keys[*it];
    // The size before the append is the position the new key is about to take, so the index has to
    // be filled first.
    m_index.insert(folded, m_keys.size());
    m_keys.append({ path, {} });
    return m_keys.last();
}

namespace {

QStringList foldedComponents(const QString &path)
{
    return path.toCaseFolded().split(QLatin1Char('\\'), Qt::SkipEmptyParts);
}

// The component of path right below parent, or an empty text when path is not below it.
QString childBelow(const QString &path, const QStringList &parent)
{
    const QStringList parts = path.split(QLatin1Char('\\'), Qt::SkipEmptyParts);
    // For the parent "software\a", the path "Software\A\B\C" gives "B", while "Software\A" itself
    // is not below it and gives nothing.
    if (parts.size() <= parent.size())
        return {};
    for (qsizetype i = 0; i < parent.size(); ++i) {
        // The parent's components come already folded from foldedComponents(), so only the path's
        // side is folded here.
        if (parts[i].toCaseFolded() != parent[i])
            return {};
    }
    return parts[parent.size()];
}

} // namespace

bool WineRegistryFile::hasKey(const QString &keyPath) const
{
    if (m_index.contains(keyPath.toCaseFolded()))
        return true;
    // A key without an entry of its own still exists when a deeper key passes through it.
    const QStringList parent = foldedComponents(keyPath);
    for (const Key &key : m_keys) {
        if (!childBelow(key.path, parent).isEmpty())
            return true;
    }
    return false;
}

QStringList WineRegistryFile::subKeys(const QString &keyPath) const
{
    // Wine writes only keys that hold values or have no sub-keys, so a sub-key can show
    // up only through a deeper key.
    const QStringList parent = foldedComponents(keyPath);
    QStringList names;
    QSet<QString> seen;
    for (const Key &key : m_keys) {
        const QString name = childBelow(key.path, parent);
        // Several deeper keys can pass through the same sub-key: "A\X\P" and "A\x\Q" give a single
        // name, "X", in the spelling met first.
        if (name.isEmpty() || seen.contains(name.toCaseFolded()))
            continue;
        seen.insert(name.toCaseFolded());
        names.append(name);
    }
    return names;
}

QString WineRegistryFile::stringValue(const QString &keyPath, const QString &valueName) const
{
    // The key needs an entry of its own here, and the path is compared as a whole, so a trailing
    // "\" would keep it from matching although hasKey() and subKeys() ignore one.
    const auto it = m_index.constFind(keyPath.toCaseFolded());
    if (it == m_index.constEnd())
        return {};
    // A value that is missing and one that holds an empty string both come back empty.
    return m_keys[*it].strings.value(valueName.toCaseFolded());
}
