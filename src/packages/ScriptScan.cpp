#include "packages/ScriptScan.h"

#include "core/LineFile.h"

#include <algorithm>
#include <array>
#include <cstring>

namespace {

constexpr char toLowerAscii(char c)
{
    return (c >= 'A' && c <= 'Z') ? char(c + ('a' - 'A')) : c;
}

bool equalsIgnoringCase(QByteArrayView a, QByteArrayView b)
{
    if (a.size() != b.size())
        return false;
    for (qsizetype i = 0; i < a.size(); ++i) {
        if (toLowerAscii(a[i]) != toLowerAscii(b[i]))
            return false;
    }
    return true;
}

std::uint32_t hashIgnoringCase(QByteArrayView text, std::uint32_t h = 2166136261u)
{
    for (char c : text)
        h = (h ^ std::uint8_t(toLowerAscii(c))) * 16777619u;
    return h;
}

struct CharTables {
    std::array<bool, 256> ident{};
    std::array<bool, 256> identStart{};
    constexpr CharTables()
    {
        for (int c = 0; c < 256; ++c) {
            const bool letter = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_';
            identStart[size_t(c)] = letter;
            ident[size_t(c)] = letter || (c >= '0' && c <= '9');
        }
    }
};
constexpr CharTables kChars;

bool isIdentChar(char c)
{
    return kChars.ident[std::uint8_t(c)];
}

enum class Keyword : std::uint8_t {
    None,
    Class,
    Interface,
    Extends,
    Within,
    DependsOn,
    Var,
    Local,
    Function,
    Operator,
    Defaults,
    CppText,
    Super,
    Array,
    Enum,
    Struct,
    Modifier, // of a variable or parameter
    Other,    // a statement word or built-in type: never a class of a package with sources
};

struct KeywordEntry {
    const char *text;
    Keyword keyword;
};

// Lower case. Words that start a statement or name a built-in type are listed so that
// "if (" or "string(" is not taken for a cast.
constexpr KeywordEntry kKeywords[] = {
    {"class", Keyword::Class},
    {"interface", Keyword::Interface},
    {"extends", Keyword::Extends},
    {"expands", Keyword::Extends},
    {"within", Keyword::Within},
    {"dependson", Keyword::DependsOn},
    {"implements", Keyword::DependsOn},
    {"var", Keyword::Var},
    {"local", Keyword::Local},
    {"function", Keyword::Function},
    {"event", Keyword::Function},
    {"delegate", Keyword::Function},
    {"operator", Keyword::Operator},
    {"preoperator", Keyword::Operator},
    {"postoperator", Keyword::Operator},
    {"defaultproperties", Keyword::Defaults},
    {"structdefaultproperties", Keyword::Defaults},
    {"cpptext", Keyword::CppText},
    {"structcpptext", Keyword::CppText},
    {"cppstruct", Keyword::CppText},
    {"super", Keyword::Super},
    {"array", Keyword::Array},
    {"enum", Keyword::Enum},
    {"struct", Keyword::Struct},
    {"const", Keyword::Modifier},
    {"config", Keyword::Modifier},
    {"globalconfig", Keyword::Modifier},
    {"localized", Keyword::Modifier},
    {"transient", Keyword::Modifier},
    {"native", Keyword::Modifier},
    {"private", Keyword::Modifier},
    {"protected", Keyword::Modifier},
    {"public", Keyword::Modifier},
    {"editconst", Keyword::Modifier},
    {"editconstarray", Keyword::Modifier},
    {"editinline", Keyword::Modifier},
    {"editinlineuse", Keyword::Modifier},
    {"editinlinenotify", Keyword::Modifier},
    {"editfixedsize", Keyword::Modifier},
    {"edfindable", Keyword::Modifier},
    {"editoronly", Keyword::Modifier},
    {"edithide", Keyword::Modifier},
    {"deprecated", Keyword::Modifier},
    {"input", Keyword::Modifier},
    {"export", Keyword::Modifier},
    {"noexport", Keyword::Modifier},
    {"travel", Keyword::Modifier},
    {"cache", Keyword::Modifier},
    {"automated", Keyword::Modifier},
    {"noclear", Keyword::Modifier},
    {"noimport", Keyword::Modifier},
    {"repnotify", Keyword::Modifier},
    {"interp", Keyword::Modifier},
    {"nontransactional", Keyword::Modifier},
    {"duplicatetransient", Keyword::Modifier},
    {"databinding", Keyword::Modifier},
    {"instanced", Keyword::Modifier},
    {"optional", Keyword::Modifier},
    {"out", Keyword::Modifier},
    {"coerce", Keyword::Modifier},
    {"skip", Keyword::Modifier},
    {"init", Keyword::Modifier},
    {"ref", Keyword::Modifier},
    {"if", Keyword::Other},
    {"else", Keyword::Other},
    {"while", Keyword::Other},
    {"do", Keyword::Other},
    {"until", Keyword::Other},
    {"for", Keyword::Other},
    {"foreach", Keyword::Other},
    {"switch", Keyword::Other},
    {"case", Keyword::Other},
    {"default", Keyword::Other},
    {"return", Keyword::Other},
    {"break", Keyword::Other},
    {"continue", Keyword::Other},
    {"goto", Keyword::Other},
    {"assert", Keyword::Other},
    {"new", Keyword::Other},
    {"self", Keyword::Other},
    {"static", Keyword::Other},
    {"global", Keyword::Other},
    {"none", Keyword::Other},
    {"true", Keyword::Other},
    {"false", Keyword::Other},
    {"state", Keyword::Other},
    {"ignores", Keyword::Other},
    {"reliable", Keyword::Other},
    {"unreliable", Keyword::Other},
    {"replication", Keyword::Other},
    {"byte", Keyword::Other},
    {"int", Keyword::Other},
    {"float", Keyword::Other},
    {"bool", Keyword::Other},
    {"string", Keyword::Other},
    {"name", Keyword::Other},
    {"pointer", Keyword::Other},
    {"vector", Keyword::Other},
    {"rotator", Keyword::Other},
};

// Keywords by length, so that most identifiers are turned away after one look.
class KeywordTable
{
public:
    KeywordTable()
    {
        for (const KeywordEntry &k : kKeywords) {
            const size_t n = std::strlen(k.text);
            m_byLength[n].push_back(k);
            m_firstChars[n] |= std::uint32_t(1) << (k.text[0] - 'a');
        }
    }
    Keyword find(const char *text, qsizetype length) const
    {
        if (length < 2 || length >= qsizetype(m_byLength.size()))
            return Keyword::None;
        const char first = toLowerAscii(text[0]);
        if (first < 'a' || first > 'z' || !(m_firstChars[size_t(length)] & (std::uint32_t(1) << (first - 'a'))))
            return Keyword::None;
        for (const KeywordEntry &k : m_byLength[size_t(length)]) {
            if (k.text[0] != first)
                continue;
            qsizetype i = 1;
            while (i < length && toLowerAscii(text[i]) == k.text[i])
                ++i;
            if (i == length)
                return k.keyword;
        }
        return Keyword::None;
    }

private:
    std::array<std::vector<KeywordEntry>, 24> m_byLength;
    std::array<std::uint32_t, 24> m_firstChars{};
};

const KeywordTable &keywords()
{
    static const KeywordTable table; // built once, read only afterwards
    return table;
}

enum class Tok : std::uint8_t { End, Ident, Name, String, Number, Punct };

struct Token {
    Tok type = Tok::End;
    char punct = 0;
    const char *begin = nullptr; // a name's text without its quotes
    qsizetype length = 0;
    int line = 0;

    QByteArrayView text() const { return QByteArrayView(begin, length); }
    bool is(char c) const { return type == Tok::Punct && punct == c; }
};

// Turns the bytes into tokens, dropping blanks, comments and directives; reports
// "#exec obj load" lines to scan as it passes them.
class Lexer
{
public:
    Lexer(const char *begin, const char *end, ScriptScan &scan)
        : m_p(begin)
        , m_end(end)
        , m_scan(scan)
    {
    }

    Token next()
    {
        if (m_queued > 0) {
            const Token t = m_queue[0];
            m_queue[0] = m_queue[1];
            --m_queued;
            return t;
        }
        return lex();
    }
    // ahead 0 is the token next() gives, ahead 1 the one after it.
    const Token &peek(int ahead = 0)
    {
        while (m_queued <= ahead)
            m_queue[m_queued++] = lex();
        return m_queue[ahead];
    }

private:
    void newLine(const char *&p)
    {
        if (*p == '\r' && p + 1 < m_end && p[1] == '\n')
            ++p;
        ++p;
        ++m_line;
        m_lineStart = true;
    }

    void skipToLineEnd(const char *&p)
    {
        while (p < m_end && *p != '\n' && *p != '\r')
            ++p;
    }

    void directive(const char *begin, const char *end);

    Token lex()
    {
        const char *p = m_p;
        for (;;) {
            if (p >= m_end) {
                m_p = p;
                return Token{Tok::End, 0, p, 0, m_line};
            }
            const char c = *p;
            if (c == ' ' || c == '\t' || c == '\f' || c == '\v') {
                ++p;
            } else if (c == '\n' || c == '\r') {
                newLine(p);
            } else if (c == '/' && p + 1 < m_end && p[1] == '/') {
                skipToLineEnd(p);
            } else if (c == '/' && p + 1 < m_end && p[1] == '*') {
                p += 2;
                while (p < m_end && !(*p == '*' && p + 1 < m_end && p[1] == '/')) {
                    if (*p == '\n' || *p == '\r')
                        newLine(p);
                    else
                        ++p;
                }
                p = std::min(p + 2, m_end);
            } else if (c == '#' && m_lineStart) {
                const char *start = p;
                skipToLineEnd(p);
                directive(start, p);
            } else {
                break;
            }
        }
        m_lineStart = false;
        Token t;
        t.line = m_line;
        t.begin = m_p = p;
        const char c = *p;
        if (kChars.identStart[std::uint8_t(c)]) {
            ++p;
            while (p < m_end && isIdentChar(*p))
                ++p;
            t.type = Tok::Ident;
        } else if ((c >= '0' && c <= '9') || (c == '.' && p + 1 < m_end && p[1] >= '0' && p[1] <= '9')) {
            ++p;
            while (p < m_end && (isIdentChar(*p) || (*p == '.' && p + 1 < m_end && p[1] >= '0' && p[1] <= '9')))
                ++p;
            t.type = Tok::Number;
        } else if (c == '"' || c == '\'') {
            // Neither strings nor names continue past the end of their line.
            ++p;
            while (p < m_end && *p != c && *p != '\n' && *p != '\r') {
                if (*p == '\\' && c == '"' && p + 1 < m_end && p[1] != '\n' && p[1] != '\r')
                    ++p;
                ++p;
            }
            t.type = c == '"' ? Tok::String : Tok::Name;
            if (t.type == Tok::Name) {
                t.begin = m_p + 1;
                t.length = p - t.begin;
            }
            if (p < m_end && *p == c)
                ++p;
            m_p = p;
            return t;
        } else {
            ++p;
            t.type = Tok::Punct;
            t.punct = c;
        }
        t.length = p - t.begin;
        m_p = p;
        return t;
    }

    const char *m_p;
    const char *m_end;
    ScriptScan &m_scan;
    int m_line = 1;
    bool m_lineStart = true;
    std::array<Token, 2> m_queue;
    int m_queued = 0;
};

bool startsWithIgnoringCase(QByteArrayView text, const char *prefix)
{
    const qsizetype n = qsizetype(std::strlen(prefix));
    return text.size() >= n && equalsIgnoringCase(text.first(n), QByteArrayView(prefix, n));
}

// "#exec obj load file=..\System\Other.u package=Mine.Group": the package a script
// package file loads (Other) and the package the objects go into (Mine).
void Lexer::directive(const char *begin, const char *end)
{
    QList<QByteArrayView> words;
    const char *p = begin;
    while (p < end) {
        while (p < end && (*p == ' ' || *p == '\t'))
            ++p;
        const char *start = p;
        while (p < end && *p != ' ' && *p != '\t')
            ++p;
        if (p > start)
            words.append(QByteArrayView(start, p - start));
    }
    if (words.size() < 3 || !equalsIgnoringCase(words[0], "#exec") || !equalsIgnoringCase(words[1], "obj")
        || !equalsIgnoringCase(words[2], "load"))
        return;
    const auto unquoted = [](QByteArrayView v) {
        if (v.size() >= 2 && v.front() == '"' && v.back() == '"')
            v = v.sliced(1, v.size() - 2);
        return v;
    };
    for (qsizetype i = 3; i < words.size(); ++i) {
        if (startsWithIgnoringCase(words[i], "file=")) {
            QByteArrayView file = unquoted(words[i].sliced(5));
            const qsizetype slash = std::max(file.lastIndexOf('\\'), file.lastIndexOf('/'));
            file = file.sliced(slash + 1);
            const qsizetype dot = file.lastIndexOf('.');
            // Only a script package file (.u) is a package a compile makes.
            if (dot >= 0 && !equalsIgnoringCase(file.sliced(dot), ".u"))
                continue;
            if (dot >= 0)
                file = file.first(dot);
            if (!file.isEmpty())
                m_scan.add(ScriptReference::ObjLoad, {}, file, m_line);
        } else if (startsWithIgnoringCase(words[i], "package=")) {
            QByteArrayView package = unquoted(words[i].sliced(8));
            const qsizetype dot = package.indexOf('.');
            if (dot >= 0)
                package = package.first(dot);
            if (!package.isEmpty())
                m_scan.add(ScriptReference::ObjLoad, {}, package, m_line);
        }
    }
}

// Walks the tokens of one file and records what they name.
class Parser
{
public:
    Parser(const char *begin, const char *end, ScriptScan &scan, const PackageNameSet &packages)
        : m_lex(begin, end, scan)
        , m_scan(scan)
        , m_packages(packages)
    {
    }

    void run()
    {
        bool afterDot = false;
        for (;;) {
            const Token t = m_lex.next();
            if (t.type == Tok::End)
                return;
            if (t.type == Tok::Punct) {
                if (t.punct == '{') {
                    ++m_depth;
                } else if (t.punct == '}') {
                    if (m_depth > 0)
                        --m_depth;
                    if (m_depth <= m_defaultsDepth)
                        m_defaultsDepth = -1;
                }
                afterDot = t.punct == '.';
                continue;
            }
            if (t.type == Tok::Ident && !afterDot)
                identifier(t);
            afterDot = false;
        }
    }

private:
    bool inDefaults() const { return m_defaultsDepth >= 0; }

    static Keyword keywordOf(const Token &t) { return t.type == Tok::Ident ? keywords().find(t.begin, t.length) : Keyword::None; }

    void add(ScriptReference::Kind kind, QByteArrayView package, const Token &name)
    {
        m_scan.add(kind, package, name.text(), name.line);
    }

    void identifier(const Token &t)
    {
        switch (keywordOf(t)) {
        case Keyword::Class:
            classWord();
            return;
        case Keyword::Interface:
            if (!m_declared && m_lex.peek().type == Tok::Ident)
                declaration(m_lex.next());
            return;
        case Keyword::Var:
            variable();
            return;
        case Keyword::Local:
            type(m_lex.next());
            return;
        case Keyword::Function:
            function(false);
            return;
        case Keyword::Operator:
            function(true);
            return;
        case Keyword::Defaults:
            if (m_lex.peek().is('{')) {
                m_lex.next();
                m_defaultsDepth = m_depth++;
            }
            return;
        case Keyword::CppText:
            if (m_lex.peek().is('{'))
                skipGroup('{', '}');
            return;
        case Keyword::Super:
            if (m_lex.peek().is('(') && m_lex.peek(1).type == Tok::Ident) {
                m_lex.next();
                qualifiedName(m_lex.next(), ScriptReference::ClassName);
            }
            return;
        case Keyword::None:
            break;
        default:
            return;
        }

        const Token &after = m_lex.peek();
        if (after.type == Tok::Name) {
            // Texture'Pkg.Group.Name': only when the quote follows the type word at once.
            if (after.begin - 1 == t.begin + t.length)
                objectLiteral(m_lex.next(), ScriptReference::Object);
        } else if (after.is('.')) {
            if (m_lex.peek(1).type == Tok::Ident && m_packages.contains(t.text())) {
                m_lex.next();
                add(ScriptReference::Qualified, t.text(), m_lex.next());
            }
        } else if (after.is('(') && !inDefaults()) {
            add(ScriptReference::Cast, {}, t);
        }
    }

    void classWord()
    {
        const Token &after = m_lex.peek();
        if (after.type == Tok::Name) {
            objectLiteral(m_lex.next(), ScriptReference::ClassName);
        } else if (after.is('<')) {
            m_lex.next();
            qualifiedName(m_lex.next(), ScriptReference::ClassName);
        } else if (inDefaults() && after.is('=')) {
            // Begin Object Class=Name ...
            m_lex.next();
            qualifiedName(m_lex.next(), ScriptReference::ClassName);
        } else if (!m_declared && after.type == Tok::Ident && !inDefaults()) {
            declaration(m_lex.next());
        }
    }

    // Name or Pkg.Name starting at first.
    void qualifiedName(const Token &first, ScriptReference::Kind kind)
    {
        if (first.type != Tok::Ident)
            return;
        if (m_lex.peek().is('.') && m_lex.peek(1).type == Tok::Ident) {
            m_lex.next();
            add(kind, first.text(), m_lex.next());
        } else {
            add(kind, {}, first);
        }
    }

    // The text of 'Pkg.Name' or 'Name' after a type word.
    void objectLiteral(const Token &quoted, ScriptReference::Kind kind)
    {
        QByteArrayView text = quoted.text().trimmed();
        const qsizetype dot = text.indexOf('.');
        if (dot < 0) {
            if (kind == ScriptReference::ClassName && !text.isEmpty())
                m_scan.add(kind, {}, text, quoted.line);
            return;
        }
        const QByteArrayView package = text.first(dot);
        QByteArrayView name = text.sliced(dot + 1);
        qsizetype end = 0;
        while (end < name.size() && (isIdentChar(name[end]) || (kind == ScriptReference::Object && (name[end] == '.' || name[end] == '-'))))
            ++end;
        name = name.first(end);
        if (!package.isEmpty() && !name.isEmpty())
            m_scan.add(kind, package, name, quoted.line);
    }

    void declaration(const Token &name)
    {
        m_declared = true;
        m_scan.className = QString::fromLatin1(name.text());
        m_scan.classLine = name.line;
        for (;;) {
            const Token t = m_lex.next();
            if (t.type == Tok::End || t.is(';') || t.is('{'))
                return;
            if (t.is('(')) {
                skipRest('(', ')');
                continue;
            }
            switch (keywordOf(t)) {
            case Keyword::Extends:
            case Keyword::Within:
                qualifiedName(m_lex.next(), ScriptReference::ClassName);
                break;
            case Keyword::DependsOn:
                if (m_lex.peek().is('(')) {
                    m_lex.next();
                    for (Token n = m_lex.next(); n.type != Tok::End && !n.is(')') && !n.is(';'); n = m_lex.next())
                        qualifiedName(n, ScriptReference::ClassName);
                }
                break;
            default:
                break;
            }
        }
    }

    void variable()
    {
        Token t = m_lex.next();
        if (t.is('(')) { // var(Category)
            skipRest('(', ')');
            t = m_lex.next();
        }
        while (keywordOf(t) == Keyword::Modifier) {
            if (m_lex.peek().is('{'))
                skipGroup('{', '}');
            else if (m_lex.peek().is('('))
                skipGroup('(', ')');
            t = m_lex.next();
        }
        type(t);
    }

    // A type starting at t: Name, Pkg.Name, class<...>, array<...>; enum and struct
    // definitions are left to the main walk.
    void type(const Token &t)
    {
        switch (keywordOf(t)) {
        case Keyword::Array:
            if (m_lex.peek().is('<')) {
                m_lex.next();
                type(m_lex.next());
            }
            return;
        case Keyword::Class:
            if (m_lex.peek().is('<')) {
                m_lex.next();
                qualifiedName(m_lex.next(), ScriptReference::ClassName);
            }
            return;
        case Keyword::None:
            qualifiedName(t, ScriptReference::ClassName);
            return;
        default:
            return;
        }
    }

    void function(bool isOperator)
    {
        if (isOperator) {
            if (m_lex.peek().is('('))
                skipGroup('(', ')');
            type(m_lex.next());
            // The operator's symbol or word, then its parameters.
            for (int i = 0; i < 4 && !m_lex.peek().is('('); ++i) {
                if (m_lex.peek().type == Tok::End)
                    return;
                m_lex.next();
            }
        } else {
            const Token first = m_lex.next();
            if (first.type != Tok::Ident)
                return;
            Token name = first;
            if (!m_lex.peek().is('(')) {
                type(first);
                name = m_lex.next();
                if (name.type != Tok::Ident || !m_lex.peek().is('('))
                    return;
            }
            add(ScriptReference::Function, {}, name);
        }
        if (!m_lex.peek().is('('))
            return;
        m_lex.next();
        parameters();
    }

    void parameters()
    {
        Token t = m_lex.next();
        while (t.type != Tok::End && !t.is(')')) {
            while (keywordOf(t) == Keyword::Modifier)
                t = m_lex.next();
            type(t);
            // The rest of this parameter: its name, an array size, a default value.
            int depth = 0;
            for (;;) {
                t = m_lex.next();
                if (t.type == Tok::End)
                    return;
                if (t.is('(')) {
                    ++depth;
                } else if (t.is(')')) {
                    if (depth == 0)
                        return;
                    --depth;
                } else if (t.is(',') && depth == 0) {
                    break;
                }
            }
            t = m_lex.next();
        }
    }

    // Skips from before an opening bracket to after its match.
    void skipGroup(char open, char close)
    {
        m_lex.next();
        skipRest(open, close);
    }

    // Skips to after the bracket that closes one already read.
    void skipRest(char open, char close)
    {
        int depth = 1;
        for (Token t = m_lex.next(); t.type != Tok::End; t = m_lex.next()) {
            if (t.is(open)) {
                ++depth;
            } else if (t.is(close) && --depth == 0) {
                return;
            }
        }
    }

    Lexer m_lex;
    ScriptScan &m_scan;
    const PackageNameSet &m_packages;
    bool m_declared = false;
    int m_depth = 0;
    int m_defaultsDepth = -1; // the depth outside the default properties block, while in it
};

} // namespace

void ScriptScan::add(ScriptReference::Kind kind, QByteArrayView package, QByteArrayView name, int line)
{
    if (name.isEmpty() || name.size() > 0xFFFF || package.size() > 0xFFFF)
        return;
    const std::uint32_t hash = hashIgnoringCase(name, hashIgnoringCase(package, 2166136261u ^ kind));
    if ((m_refs.size() + 1) * 2 > m_slots.size())
        grow();
    const size_t mask = m_slots.size() - 1;
    for (size_t slot = hash & mask;; slot = (slot + 1) & mask) {
        const std::int32_t index = m_slots[slot];
        if (index < 0) {
            Ref ref;
            ref.kind = kind;
            ref.line = line;
            ref.hash = hash;
            ref.package = std::uint32_t(m_text.size());
            ref.packageLength = std::uint16_t(package.size());
            m_text.append(package.data(), package.size());
            ref.name = std::uint32_t(m_text.size());
            ref.nameLength = std::uint16_t(name.size());
            m_text.append(name.data(), name.size());
            m_slots[slot] = std::int32_t(m_refs.size());
            m_refs.push_back(ref);
            return;
        }
        const Ref &ref = m_refs[size_t(index)];
        if (ref.hash == hash && ref.kind == kind && equalsIgnoringCase(view(ref.name, ref.nameLength), name)
            && equalsIgnoringCase(view(ref.package, ref.packageLength), package))
            return; // seen before, on an earlier line
    }
}

void ScriptScan::grow()
{
    const size_t size = std::max<size_t>(64, m_slots.size() * 2);
    m_slots.assign(size, -1);
    for (size_t i = 0; i < m_refs.size(); ++i) {
        size_t slot = m_refs[i].hash & (size - 1);
        while (m_slots[slot] >= 0)
            slot = (slot + 1) & (size - 1);
        m_slots[slot] = std::int32_t(i);
    }
}

QList<ScriptReference> ScriptScan::references() const
{
    QList<ScriptReference> list;
    list.reserve(size());
    for (qsizetype i = 0; i < size(); ++i)
        list.append(ScriptReference{kind(i), QString::fromLatin1(package(i)), QString::fromLatin1(name(i)), line(i)});
    return list;
}

PackageNameSet::PackageNameSet(const QStringList &names)
{
    for (const QString &name : names) {
        QByteArray lower = name.toLatin1().toLower();
        if (!lower.isEmpty() && !m_names.contains(lower))
            m_names.append(lower);
    }
    std::sort(m_names.begin(), m_names.end());
    for (const QByteArray &name : std::as_const(m_names)) {
        m_stamp += name + '\n';
        if (name.size() < qsizetype(m_byLength.size()))
            m_byLength[size_t(name.size())].append(name);
    }
}

bool PackageNameSet::contains(QByteArrayView name) const
{
    if (name.size() >= qsizetype(m_byLength.size()))
        return false;
    for (const QByteArray &candidate : m_byLength[size_t(name.size())]) {
        if (equalsIgnoringCase(candidate, name))
            return true;
    }
    return false;
}

ScriptScan scanScript(QByteArrayView bytes, const PackageNameSet &packages)
{
    ScriptScan scan;
    qsizetype mark = 0;
    const char *data = bytes.data();
    const qsizetype n = bytes.size();
    const auto at = [&](qsizetype i) { return std::uint8_t(data[i]); };
    if (n >= 2 && ((at(0) == 0xFF && at(1) == 0xFE) || (at(0) == 0xFE && at(1) == 0xFF))) {
        // UTF-16: names are ASCII, so its UTF-8 form has the same tokens on the same lines.
        const LineFile::Encoding encoding = LineFile::detect(bytes.first(2), &mark);
        const QByteArray utf8 = LineFile::decodePart(bytes.sliced(mark), encoding).toUtf8();
        Parser(utf8.constData(), utf8.constData() + utf8.size(), scan, packages).run();
        return scan;
    }
    if (n >= 3 && at(0) == 0xEF && at(1) == 0xBB && at(2) == 0xBF)
        mark = 3;
    Parser(data + mark, data + n, scan, packages).run();
    return scan;
}
