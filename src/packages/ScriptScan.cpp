/*
 * Finds the names a script file refers to, such as parent classes, variable types, casts and
 * objects in packages, and turns the result into bytes and back. scanScript deals with the
 * encoding and runs a Scanner, whose byte loop hands names to identifier(); declarations are read
 * there as tokens, after which the scanner rewinds to bytes. What is found goes to
 * ScriptScan::add, which keeps one reference per kind, package and name. beginScan must come
 * before the scanner and settle after it, since they borrow and give back buffers shared by the
 * scans of one thread.
 */
#include "packages/ScriptScan.h"

#include "core/LineFile.h"

#include <algorithm>
#include <array>
#include <cstring>

namespace {

// Folds ASCII letters only and ignores the locale; other bytes, those above 0x7F included, come
// back unchanged.
constexpr char toLowerAscii(char c)
{
    return (c >= 'A' && c <= 'Z') ? char(c + ('a' - 'A')) : c;
}

Q_ALWAYS_INLINE bool equalsIgnoringCase(QByteArrayView a, QByteArrayView b)
{
    return foldedEquals(a, b);
}

Q_ALWAYS_INLINE std::uint32_t hashIgnoringCase(QByteArrayView text, std::uint64_t seed)
{
    return foldedHash(text, seed);
}

// Answers per byte value whether it may stand in a name or start one. It is filled at compile
// time, so a test in the scan loops is one array read.
struct CharTables {
    std::array<bool, 256> ident {};
    std::array<bool, 256> identStart {};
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
    // The cast matters where char is signed: a byte above 0x7F would otherwise be a negative
    // index.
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
    Other, // a statement word or built-in type: never a class of a package with sources
};

// The text must be lower case and start with a letter from a to z, because KeywordTable compares
// it unfolded and turns its first letter into a bit number.
struct KeywordEntry {
    const char *text;
    Keyword keyword;
};

// Lower case. Words that start a statement or name a built-in type are listed so that
// "if (" or "string(" is not taken for a cast.
constexpr KeywordEntry kKeywords[] = {
    { "class", Keyword::Class },
    { "interface", Keyword::Interface },
    { "extends", Keyword::Extends },
    { "expands", Keyword::Extends },
    { "within", Keyword::Within },
    { "dependson", Keyword::DependsOn },
    { "implements", Keyword::DependsOn },
    { "var", Keyword::Var },
    { "local", Keyword::Local },
    { "function", Keyword::Function },
    { "event", Keyword::Function },
    { "delegate", Keyword::Function },
    { "operator", Keyword::Operator },
    { "preoperator", Keyword::Operator },
    { "postoperator", Keyword::Operator },
    { "defaultproperties", Keyword::Defaults },
    { "structdefaultproperties", Keyword::Defaults },
    { "cpptext", Keyword::CppText },
    { "structcpptext", Keyword::CppText },
    { "cppstruct", Keyword::CppText },
    { "super", Keyword::Super },
    { "array", Keyword::Array },
    { "enum", Keyword::Enum },
    { "struct", Keyword::Struct },
    { "const", Keyword::Modifier },
    { "config", Keyword::Modifier },
    { "globalconfig", Keyword::Modifier },
    { "localized", Keyword::Modifier },
    { "transient", Keyword::Modifier },
    { "native", Keyword::Modifier },
    { "private", Keyword::Modifier },
    { "protected", Keyword::Modifier },
    { "public", Keyword::Modifier },
    { "editconst", Keyword::Modifier },
    { "editconstarray", Keyword::Modifier },
    { "editinline", Keyword::Modifier },
    { "editinlineuse", Keyword::Modifier },
    { "editinlinenotify", Keyword::Modifier },
    { "editfixedsize", Keyword::Modifier },
    { "edfindable", Keyword::Modifier },
    { "editoronly", Keyword::Modifier },
    { "edithide", Keyword::Modifier },
    { "deprecated", Keyword::Modifier },
    { "input", Keyword::Modifier },
    { "export", Keyword::Modifier },
    { "noexport", Keyword::Modifier },
    { "travel", Keyword::Modifier },
    { "cache", Keyword::Modifier },
    { "automated", Keyword::Modifier },
    { "noclear", Keyword::Modifier },
    { "noimport", Keyword::Modifier },
    { "repnotify", Keyword::Modifier },
    { "interp", Keyword::Modifier },
    { "nontransactional", Keyword::Modifier },
    { "duplicatetransient", Keyword::Modifier },
    { "databinding", Keyword::Modifier },
    { "instanced", Keyword::Modifier },
    { "optional", Keyword::Modifier },
    { "out", Keyword::Modifier },
    { "coerce", Keyword::Modifier },
    { "skip", Keyword::Modifier },
    { "init", Keyword::Modifier },
    { "ref", Keyword::Modifier },
    { "if", Keyword::Other },
    { "else", Keyword::Other },
    { "while", Keyword::Other },
    { "do", Keyword::Other },
    { "until", Keyword::Other },
    { "for", Keyword::Other },
    { "foreach", Keyword::Other },
    { "switch", Keyword::Other },
    { "case", Keyword::Other },
    { "default", Keyword::Other },
    { "return", Keyword::Other },
    { "break", Keyword::Other },
    { "continue", Keyword::Other },
    { "goto", Keyword::Other },
    { "assert", Keyword::Other },
    { "new", Keyword::Other },
    { "self", Keyword::Other },
    { "static", Keyword::Other },
    { "global", Keyword::Other },
    { "none", Keyword::Other },
    { "true", Keyword::Other },
    { "false", Keyword::Other },
    { "state", Keyword::Other },
    { "ignores", Keyword::Other },
    { "reliable", Keyword::Other },
    { "unreliable", Keyword::Other },
    { "replication", Keyword::Other },
    { "byte", Keyword::Other },
    { "int", Keyword::Other },
    { "float", Keyword::Other },
    { "bool", Keyword::Other },
    { "string", Keyword::Other },
    { "name", Keyword::Other },
    { "pointer", Keyword::Other },
    { "vector", Keyword::Other },
    { "rotator", Keyword::Other },
};

// Keywords by length, so that most identifiers are turned away after one look.
class KeywordTable
{
public:
    KeywordTable()
    {
        // Files each word under its length and sets a bit for its first letter in that length's
        // mask, bit 0 being "a". The length is used as an index unchecked, so a word of 24
        // characters or more needs larger arrays.
        for (const KeywordEntry &k : kKeywords) {
            const size_t n = std::strlen(k.text);
            m_byLength[n].push_back(k);
            m_firstChars[n] |= std::uint32_t(1) << (k.text[0] - 'a');
        }
    }
    Keyword find(const char *text, qsizetype length) const
    {
        // The shortest keywords, such as "if", have two characters, so a single letter is never
        // one.
        if (length < 2 || length >= qsizetype(m_byLength.size()))
            return Keyword::None;
        const char first = toLowerAscii(text[0]);
        // Most names end here. "Pawn" has four letters and no four-letter keyword starts with "p",
        // so no text is compared.
        if (first < 'a' || first > 'z' || !(m_firstChars[size_t(length)] & (std::uint32_t(1) << (first - 'a'))))
            return Keyword::None;
        for (const KeywordEntry &k : m_byLength[size_t(length)]) {
            if (k.text[0] != first)
                continue;
            qsizetype i = 1;
            while (i < length && toLowerAscii(text[i]) == k.text[i])
                ++i;
            // The candidates have the same length as the name, so reaching the end means that the
            // whole word matched.
            if (i == length)
                return k.keyword;
        }
        return Keyword::None;
    }

private:
    // Indexed by word length; the longest keyword, "structdefaultproperties", has 23 characters
    // and just fits.
    std::array<std::vector<KeywordEntry>, 24> m_byLength;
    std::array<std::uint32_t, 24> m_firstChars {};
};

const KeywordTable &keywords()
{
    static const KeywordTable table; // built once, read only afterwards
    return table;
}

enum class Tok : std::uint8_t { End, Ident, Name, String, Number, Punct };

// A view into the scanned bytes that owns nothing, so it is good only as long as those bytes are.
// A copied token stays usable after the look-ahead queue has been overwritten.
struct Token {
    const char *begin = nullptr; // its text: a name's without its quotes
    int length = 0;
    int line = 0;
    Tok type = Tok::End;
    char punct = 0;

    QByteArrayView text() const { return QByteArrayView(begin, length); }
    bool is(char c) const { return type == Tok::Punct && punct == c; }
    // Where the token starts in the bytes.
    const char *start() const { return type == Tok::Name || type == Tok::String ? begin - 1 : begin; }
};

// How the main loop treats each byte.
enum ByteClass : std::uint8_t { Other, Blank, Cr, Lf, Slash, DoubleQuote, Quote, IdentStart, Digit, Hash, Open, Close, Dot };

// Gives each byte value one class. IdentStart must cover the same characters as kChars.identStart:
// run() tests that table first, while lex() goes by the class alone.
constexpr std::array<ByteClass, 256> makeByteClasses()
{
    std::array<ByteClass, 256> classes {};
    for (int c = 0; c < 256; ++c) {
        ByteClass k = Other;
        if (c == ' ' || c == '\t' || c == '\f' || c == '\v')
            k = Blank;
        else if (c == '\r')
            k = Cr;
        else if (c == '\n')
            k = Lf;
        else if (c == '/')
            k = Slash;
        else if (c == '"')
            k = DoubleQuote;
        else if (c == '\'')
            k = Quote;
        else if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_')
            k = IdentStart;
        else if (c >= '0' && c <= '9')
            k = Digit;
        else if (c == '#')
            k = Hash;
        else if (c == '{')
            k = Open;
        else if (c == '}')
            k = Close;
        else if (c == '.')
            k = Dot;
        classes[size_t(c)] = k;
    }
    return classes;
}
constexpr std::array<ByteClass, 256> kByteClasses = makeByteClasses();

bool startsWithIgnoringCase(QByteArrayView text, const char *prefix)
{
    const qsizetype n = qsizetype(std::strlen(prefix));
    return text.size() >= n && equalsIgnoringCase(text.first(n), QByteArrayView(prefix, n));
}

// Walks one file. Code bodies, the bulk of every file, go through a byte loop that
// only stops at names; declarations (class, var, local, function, default properties)
// are read as tokens, since what they name depends on where it stands.
class Scanner
{
public:
    // Keeps pointers and references to what it is given, so the bytes, the scan and the package
    // names must outlive the scanner.
    Scanner(const char *begin, const char *end, ScriptScan &scan, const PackageNameSet &packages)
        : m_p(begin)
        , m_end(end)
        , m_scan(scan)
        , m_packages(packages)
        , m_keywords(keywords())
    { }

    // Goes through the file once, keeping count of lines and braces. Branches that end in continue
    // leave the two flags as they are or set them themselves; those that break fall through to the
    // reset at the bottom.
    void run()
    {
        // The position lives in a local while the loop runs on its own, in the member
        // while a declaration is read; identifier() hands it over.
        const char *p = m_p;
        const char *const end = m_end;
        bool afterDot = false;
        while (p < end) {
            // Names and blanks are most of every file: they are looked at first.
            if (kChars.identStart[std::uint8_t(*p)]) {
                const char *begin = p++;
                while (p < end && isIdentChar(*p))
                    ++p;
                m_lineStart = false;
                // A name after a dot is a member of what stands before it, so it is neither looked
                // up nor taken for a declaration word. Blanks, line ends and comments in between
                // do not change that.
                if (!afterDot) {
                    // identifier() may read far past this name, over several lines even, so the
                    // loop goes on from wherever it left m_p.
                    m_p = p;
                    identifier(begin, p);
                    p = m_p;
                }
                afterDot = false;
                continue;
            }
            if (*p == ' ' || *p == '\t') {
                do
                    ++p;
                while (p < end && (*p == ' ' || *p == '\t'));
                continue; // keeps m_lineStart
            }
            switch (kByteClasses[std::uint8_t(*p)]) {
            case Blank:
                ++p;
                continue;
            case Cr:
            case Lf:
                newLine(p);
                continue;
            case Slash:
                if (p + 1 < end && p[1] == '/') {
                    skipToLineEnd(p);
                    continue;
                }
                if (p + 1 < end && p[1] == '*') {
                    skipBlockComment(p);
                    continue;
                }
                ++p;
                break;
            case DoubleQuote:
            case Quote:
                skipQuoted(p);
                break;
            case Digit:
                ++p;
                // Takes the letters along, so that the "x1F" of 0x1F is not read as a name. A dot
                // belongs to the number only before a digit, as in 1.5.
                while (p < end && (isIdentChar(*p) || (*p == '.' && p + 1 < end && p[1] >= '0' && p[1] <= '9')))
                    ++p;
                break;
            case Hash:
                // Only a "#" with nothing but blanks or comments before it on its line starts a
                // directive. The line end is not consumed yet, so directive() still sees the right
                // m_line.
                if (m_lineStart) {
                    const char *begin = p;
                    skipToLineEnd(p);
                    directive(begin, p);
                    continue;
                }
                ++p;
                break;
            case Open:
                ++m_depth;
                ++p;
                break;
            case Close:
                closeBrace();
                ++p;
                break;
            case Dot:
                ++p;
                // Set here because the continue skips the reset below the switch.
                m_lineStart = false;
                afterDot = true;
                continue;
            case IdentStart:
            case Other:
                ++p;
                break;
            }
            m_lineStart = false;
            afterDot = false;
        }
        m_p = p;
    }

private:
    bool inDefaults() const { return m_defaultsDepth >= 0; }

    // Shared by the byte loop and next(), so that both keep the same depth. A surplus closing
    // brace leaves the depth at 0.
    void closeBrace()
    {
        if (m_depth > 0)
            --m_depth;
        // Entering the defaults at depth 0 stores 0 and makes the depth 1. An inner pair goes to 2
        // and back to 1 without effect; the closing brace brings 0 and ends the block. Outside a
        // block the stored -1 is below every depth.
        if (m_depth <= m_defaultsDepth)
            m_defaultsDepth = -1;
    }

    // ---- bytes

    void newLine(const char *&p)
    {
        // CR LF counts as one line end; a CR or an LF alone counts as well.
        if (*p == '\r' && p + 1 < m_end && p[1] == '\n')
            ++p;
        ++p;
        ++m_line;
        m_lineStart = true;
    }

    // Stops before the line end and leaves it to newLine(), which counts the line and sets
    // m_lineStart.
    void skipToLineEnd(const char *&p)
    {
        const qsizetype n = m_end - p;
        const char *lf = static_cast<const char *>(std::memchr(p, '\n', size_t(n)));
        const char *stop = lf ? lf : m_end;
        // A lone CR ends a line too; rare, so looked for only before the LF.
        if (const char *cr = static_cast<const char *>(std::memchr(p, '\r', size_t(stop - p))))
            stop = cr;
        p = stop;
    }

    void skipBlockComment(const char *&p)
    {
        p += 2;
        for (;;) {
            const char *star = static_cast<const char *>(std::memchr(p, '*', size_t(m_end - p)));
            const char *stop = star ? star : m_end;
            for (; p < stop; ++p) {
                // In a CR LF pair only the LF is counted, or each such line would count twice.
                if (*p == '\n' || (*p == '\r' && !(p + 1 < m_end && p[1] == '\n')))
                    ++m_line;
            }
            // An unclosed comment runs to the end of the file.
            if (!star) {
                p = m_end;
                return;
            }
            if (star + 1 < m_end && star[1] == '/') {
                p = star + 2;
                return;
            }
            p = star + 1;
        }
    }

    // A string or name: neither continues past the end of its line. Returns its text.
    QByteArrayView skipQuoted(const char *&p)
    {
        const char quote = *p++;
        const char *begin = p;
        while (p < m_end && *p != quote && *p != '\n' && *p != '\r') {
            // A backslash guards the next character in strings only, so "a\"b" is one string. It
            // never carries the scan over a line end.
            if (*p == '\\' && quote == '"' && p + 1 < m_end && p[1] != '\n' && p[1] != '\r')
                ++p;
            ++p;
        }
        const QByteArrayView text(begin, p - begin);
        // The closing quote is taken if there is one; a line end stays where it is, to be counted
        // by the caller's loop.
        if (p < m_end && *p == quote)
            ++p;
        return text;
    }

    // "#exec obj load file=..\System\Other.u package=Mine.Group": the package a script
    // package file loads (Other) and the package the objects go into (Mine).
    void directive(const char *begin, const char *end)
    {
        // Splits the line at blanks and tabs; the words are views into the file's bytes.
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
                // Without a slash this is -1, and the slice below then starts at 0 and keeps the
                // whole name. For "..\System\Other.u" the path and the extension go and "Other" is
                // left.
                const qsizetype slash = std::max(file.lastIndexOf('\\'), file.lastIndexOf('/'));
                file = file.sliced(slash + 1);
                const qsizetype dot = file.lastIndexOf('.');
                // Only a script package file (.u) is a package a compile makes.
                if (dot >= 0 && !equalsIgnoringCase(file.sliced(dot), ".u"))
                    continue;
                if (dot >= 0)
                    file = file.first(dot);
                if (!file.isEmpty())
                    add(ScriptReference::ObjLoad, {}, file, m_line);
            } else if (startsWithIgnoringCase(words[i], "package=")) {
                QByteArrayView package = unquoted(words[i].sliced(8));
                // Only the part before the first dot is the package: "Mine.Group" gives "Mine".
                const qsizetype dot = package.indexOf('.');
                if (dot >= 0)
                    package = package.first(dot);
                if (!package.isEmpty())
                    add(ScriptReference::ObjLoad, {}, package, m_line);
            }
        }
    }

    // A name in code: a declaration word hands over to the token reader; any other
    // name is looked at for what follows it on the line.
    void identifier(const char *begin, const char *end)
    {
        const Keyword keyword = m_keywords.find(begin, end - begin);
        // Keywords are settled before anything else, so "if (" never reaches the cast test below.
        if (keyword != Keyword::None) {
            declarationWord(keyword);
            return;
        }
        const char *q = end;
        while (q < m_end && (*q == ' ' || *q == '\t'))
            ++q;
        if (q >= m_end)
            return;
        const QByteArrayView name(begin, end - begin);
        if (*q == '(') {
            // In the default properties a name before a bracket is an indexed property, such as
            // Skins(0)=, and not a cast.
            if (!inDefaults())
                add(ScriptReference::Cast, {}, name, m_line);
        } else if (*q == '\'') {
            // Texture'Pkg.Group.Name': only when the quote follows the type word at once.
            if (q == end) {
                // Moves the scanner past the literal, so the loop does not take its quote for the
                // start of another one.
                m_p = q;
                objectLiteral(skipQuoted(m_p), ScriptReference::Object, m_line);
            }
        } else if (*q == '.') {
            const char *b = q + 1;
            while (b < m_end && (*b == ' ' || *b == '\t'))
                ++b;
            // A dot between two names is usually a variable and its member. Only a name from the
            // known packages makes it a package reference, and m_p then moves past the second
            // name.
            if (b < m_end && kChars.identStart[std::uint8_t(*b)] && m_packages.contains(name)) {
                const char *e = b + 1;
                while (e < m_end && isIdentChar(*e))
                    ++e;
                add(ScriptReference::Qualified, name, QByteArrayView(b, e - b), m_line);
                m_p = e;
            }
        }
    }

    // ---- tokens, for declarations

    void declarationWord(Keyword keyword)
    {
        // Each case reads as many tokens as it needs. A word that turns out not to open a
        // declaration may leave tokens only looked at, and the rewind at the end gives those back
        // to the byte loop.
        switch (keyword) {
        case Keyword::Class:
            classWord();
            break;
        case Keyword::Interface:
            if (!m_declared && peek().type == Tok::Ident)
                declaration(next());
            break;
        case Keyword::Var:
            variable();
            break;
        case Keyword::Local:
            type(next());
            break;
        case Keyword::Function:
            function(false);
            break;
        case Keyword::Operator:
            function(true);
            break;
        case Keyword::Defaults:
            if (peek().is('{')) {
                next();
                // next() has just counted the opening brace, so the depth outside the block is one
                // less.
                m_defaultsDepth = m_depth - 1;
            }
            break;
        case Keyword::CppText:
            if (peek().is('{'))
                skipGroup('{', '}');
            // The body is C++ code, whose names must not be recorded as script references.
            break;
        case Keyword::Super:
            if (peek().is('(') && peek(1).type == Tok::Ident) {
                next();
                qualifiedName(next(), ScriptReference::ClassName);
            }
            break;
        default:
            // No token was looked at, so there is nothing to rewind.
            return; // a statement word, modifier or built-in type: names nothing
        }
        rewind();
    }

    Token next()
    {
        Token t;
        // Tokens already looked at come first, so peek() never changes the order in which tokens
        // are taken.
        if (m_queued > 0) {
            t = m_queue[m_head];
            m_head ^= 1;
            --m_queued;
        } else {
            t = lex();
        }
        // The loop counts braces; the token reader keeps it told of those it takes.
        if (t.type == Tok::Punct) {
            // Braces count when taken, not when looked at. A brace that was only peeked at is read
            // again after rewind() and counted then, once.
            if (t.punct == '{')
                ++m_depth;
            else if (t.punct == '}')
                closeBrace();
        }
        return t;
    }

    // ahead 0 is the token next() gives, ahead 1 the one after it.
    const Token &peek(int ahead = 0)
    {
        // ahead may be 0 or 1 only, since the queue holds two tokens. The reference returned
        // points into that queue and is overwritten as reading goes on.
        while (m_queued <= ahead) {
            m_queue[size_t((m_head + m_queued) & 1)] = lex();
            ++m_queued;
        }
        return m_queue[size_t((m_head + ahead) & 1)];
    }

    // Back to bytes: the tokens looked at but not taken are read again by the loop.
    void rewind()
    {
        // With an empty queue m_p already stands right after the last token taken.
        if (m_queued == 0)
            return;
        const Token &first = m_queue[size_t(m_head)];
        m_p = first.start();
        // The line goes back together with the position, or the line ends between the queued
        // tokens would count twice. A directive between them is read twice, but add() drops the
        // repeat.
        m_line = first.line;
        m_lineStart = false;
        m_queued = 0;
    }

    // Skips blanks, comments and directives, then reads one token. At the end of the bytes it
    // gives an End token on every call, which the loops over next() rely on to stop.
    Token lex()
    {
        for (;;) {
            if (m_p >= m_end)
                return Token { m_end, 0, m_line, Tok::End, 0 };
            switch (kByteClasses[std::uint8_t(*m_p)]) {
            case Blank:
                ++m_p;
                continue;
            case Cr:
            case Lf:
                newLine(m_p);
                continue;
            case Slash:
                if (m_p + 1 < m_end && m_p[1] == '/') {
                    skipToLineEnd(m_p);
                    continue;
                }
                if (m_p + 1 < m_end && m_p[1] == '*') {
                    skipBlockComment(m_p);
                    continue;
                }
                break;
            case Hash:
                if (m_lineStart) {
                    const char *start = m_p;
                    skipToLineEnd(m_p);
                    directive(start, m_p);
                    continue;
                }
                break;
            default:
                break;
            }
            break;
        }
        m_lineStart = false;
        Token t;
        // Taken after the skipping, so it is the line the token itself stands on.
        t.line = m_line;
        t.begin = m_p;
        const char *p = m_p;
        switch (kByteClasses[std::uint8_t(*p)]) {
        case IdentStart:
            ++p;
            while (p < m_end && isIdentChar(*p))
                ++p;
            t.type = Tok::Ident;
            break;
        case Digit:
            ++p;
            while (p < m_end && (isIdentChar(*p) || (*p == '.' && p + 1 < m_end && p[1] >= '0' && p[1] <= '9')))
                ++p;
            t.type = Tok::Number;
            break;
        case DoubleQuote:
        case Quote: {
            const QByteArrayView text = skipQuoted(p);
            // m_p still points at the opening quote here, because only the local p has moved.
            t.type = *m_p == '"' ? Tok::String : Tok::Name;
            t.begin = text.data();
            t.length = int(text.size());
            m_p = p;
            return t;
        }
        default:
            ++p;
            t.type = Tok::Punct;
            // Punctuation comes one byte at a time, so "==" is two tokens.
            t.punct = *t.begin;
            break;
        }
        t.length = int(p - t.begin);
        m_p = p;
        return t;
    }

    // None means either an ordinary name or no name at all; qualifiedName() later turns away the
    // tokens that are not names.
    Keyword keywordOf(const Token &t) const { return t.type == Tok::Ident ? m_keywords.find(t.begin, t.length) : Keyword::None; }

    void add(ScriptReference::Kind kind, QByteArrayView package, const Token &name)
    {
        add(kind, package, name.text(), name.line);
    }
    void add(ScriptReference::Kind kind, QByteArrayView package, QByteArrayView name, int line)
    {
        m_scan.add(kind, package, name, line, inDefaults());
    }

    void classWord()
    {
        // The word has several uses: class'Pkg.Name' is a literal, class<Name> a type, and class
        // Name the file's own declaration, which is accepted once and outside the default
        // properties only.
        const Token &after = peek();
        if (after.type == Tok::Name) {
            const Token literal = next();
            objectLiteral(literal.text(), ScriptReference::ClassName, literal.line);
        } else if (after.is('<') || (inDefaults() && after.is('='))) {
            // class<Name>, or Begin Object Class=Name ... in the defaults
            next();
            qualifiedName(next(), ScriptReference::ClassName);
        } else if (!m_declared && after.type == Tok::Ident && !inDefaults()) {
            declaration(next());
        }
    }

    // Name or Pkg.Name starting at first.
    void qualifiedName(const Token &first, ScriptReference::Kind kind)
    {
        if (first.type != Tok::Ident)
            return;
        // Needs both tokens of look-ahead: the dot is taken only when a name follows it, otherwise
        // it is left for the caller.
        if (peek().is('.') && peek(1).type == Tok::Ident) {
            next();
            add(kind, first.text(), next());
        } else {
            add(kind, {}, first);
        }
    }

    // The text of 'Pkg.Name' or 'Name' after a type word.
    void objectLiteral(QByteArrayView text, ScriptReference::Kind kind, int line)
    {
        text = text.trimmed();
        const qsizetype dot = text.indexOf('.');
        if (dot < 0) {
            // A bare class name is worth recording, while an object without a package points to no
            // package and is dropped.
            if (kind == ScriptReference::ClassName && !text.isEmpty())
                add(kind, {}, text, line);
            return;
        }
        const QByteArrayView package = text.first(dot);
        QByteArrayView name = text.sliced(dot + 1);
        qsizetype end = 0;
        // The name ends at the first character that cannot belong to it. An object keeps its
        // groups, so 'Pkg.Group.Name' gives the package "Pkg" and the name "Group.Name".
        while (end < name.size()
            && (isIdentChar(name[end]) || (kind == ScriptReference::Object && (name[end] == '.' || name[end] == '-'))))
            ++end;
        name = name.first(end);
        if (!package.isEmpty() && !name.isEmpty())
            add(kind, package, name, line);
    }

    void declaration(const Token &name)
    {
        // Set at once, so a later "class" or "interface" word in the file cannot replace the
        // declared name.
        m_declared = true;
        m_scan.className = QString::fromLatin1(name.text());
        m_scan.classLine = name.line;
        for (;;) {
            // The brace is only looked at, which leaves it to the byte loop to take and count.
            if (peek().type == Tok::End || peek().is('{'))
                return;
            const Token t = next();
            if (t.is(';'))
                return;
            if (t.is('(')) {
                // Skips the arguments of a class modifier, so that the names in them are not read
                // as "extends" or the like.
                skipRest('(', ')');
                continue;
            }
            switch (keywordOf(t)) {
            case Keyword::Extends:
            case Keyword::Within:
                qualifiedName(next(), ScriptReference::ClassName);
                break;
            case Keyword::DependsOn:
                if (peek().is('(')) {
                    next();
                    // Commas go through qualifiedName() too, which ignores whatever is not a name.
                    // "dependson(A, B)" therefore records A and B.
                    for (Token n = next(); n.type != Tok::End && !n.is(')') && !n.is(';'); n = next())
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
        Token t = next();
        if (t.is('(')) { // var(Category)
            skipRest('(', ')');
            t = next();
        }
        // Modifiers come in any number before the type, and one may carry a group in braces or
        // round brackets that has to be skipped with it.
        while (keywordOf(t) == Keyword::Modifier) {
            if (peek().is('{'))
                skipGroup('{', '}');
            else if (peek().is('('))
                skipGroup('(', ')');
            t = next();
        }
        type(t);
    }

    // A type starting at t: Name, Pkg.Name, class<...>, array<...>; enum and struct
    // definitions are left to the main walk.
    void type(const Token &t)
    {
        switch (keywordOf(t)) {
        case Keyword::Array:
            if (peek().is('<')) {
                next();
                // Calls itself for the element, so array<class<Actor>> records Actor. The closing
                // ">" is left to the caller.
                type(next());
            }
            return;
        case Keyword::Class:
            if (peek().is('<')) {
                next();
                qualifiedName(next(), ScriptReference::ClassName);
            }
            return;
        case Keyword::None:
            qualifiedName(t, ScriptReference::ClassName);
            return;
        default:
            return;
        }
    }

    // Records a function's name and the types in its signature. For an operator only the types are
    // recorded, since its symbol is no name to refer to.
    void function(bool isOperator)
    {
        if (isOperator) {
            if (peek().is('('))
                skipGroup('(', ')');
            type(next());
            // The operator's symbol or word, then its parameters.
            for (int i = 0; i < 4 && !peek().is('('); ++i) {
                // A symbol may take several tokens: in "bool ==(" two turns pass before the
                // bracket. The limit of four keeps a malformed declaration from eating the code
                // after it.
                if (peek().type == Tok::End)
                    return;
                next();
            }
        } else {
            const Token first = next();
            if (first.type != Tok::Ident)
                return;
            Token name = first;
            // A bracket right after the first name means there is no return type: "Foo(" names the
            // function at once, while in "int Foo(" the first name is the type.
            if (!peek().is('(')) {
                type(first);
                name = next();
                if (name.type != Tok::Ident || !peek().is('('))
                    return;
            }
            add(ScriptReference::Function, {}, name);
        }
        if (!peek().is('('))
            return;
        next();
        parameters();
    }

    // Starts after the opening bracket and ends after the matching one. An empty list ends at
    // once, because its first token is already the closing bracket.
    void parameters()
    {
        Token t = next();
        while (t.type != Tok::End && !t.is(')')) {
            while (keywordOf(t) == Keyword::Modifier)
                t = next();
            type(t);
            // The rest of this parameter: its name, an array size, a default value.
            int depth = 0;
            for (;;) {
                t = next();
                if (t.type == Tok::End)
                    return;
                if (t.is('(')) {
                    ++depth;
                } else if (t.is(')')) {
                    if (depth == 0)
                        return;
                    --depth;
                } else if (t.is(',') && depth == 0) {
                    // Only a comma outside inner brackets separates parameters; the one in a
                    // default such as Max(1, 2) is at depth 1 and passed over.
                    break;
                }
            }
            t = next();
        }
    }

    // Skips from before an opening bracket to after its match.
    void skipGroup(char open, char close)
    {
        next();
        skipRest(open, close);
    }

    // Skips to after the bracket that closes one already read.
    void skipRest(char open, char close)
    {
        int depth = 1;
        // Only brackets of the given kind are counted. Brackets inside strings and comments do not
        // matter, since lex() never gives them as punctuation.
        for (Token t = next(); t.type != Tok::End; t = next()) {
            if (t.is(open)) {
                ++depth;
            } else if (t.is(close) && --depth == 0) {
                return;
            }
        }
    }

    const char *m_p;
    const char *const m_end;
    ScriptScan &m_scan;
    const PackageNameSet &m_packages;
    const KeywordTable &m_keywords;
    int m_line = 1;
    bool m_lineStart = true;
    // A ring of two: m_head is the index of the next token to take and m_queued says how many are
    // waiting.
    std::array<Token, 2> m_queue;
    int m_head = 0;
    int m_queued = 0;
    bool m_declared = false;
    int m_depth = 0;
    int m_defaultsDepth = -1; // the depth outside the default properties block, while in it
};

} // namespace

// The multiplication makes name and package count differently, so swapping them normally changes
// the hash. Overflow wraps, as unsigned arithmetic does. add() and readFrom() both use this, so a
// restored reference is combined in the same way.
std::uint32_t ScriptScan::combinedHash(std::uint32_t nameHash, std::uint32_t packageHash, std::uint8_t kind)
{
    return (nameHash * 31u + packageHash) * 0x9E3779B1u + std::uint32_t(kind);
}

void ScriptScan::add(ScriptReference::Kind plainKind, QByteArrayView package, QByteArrayView name, int line, bool inDefaults)
{
    const std::uint8_t kind = std::uint8_t(plainKind) | (inDefaults ? kDefaultsBit : 0);
    // Lengths are kept in 16 bits, so anything longer than 65535 bytes is dropped, as is an empty
    // name.
    if (name.isEmpty() || name.size() > 0xFFFF || package.size() > 0xFFFF)
        return;
    const std::uint32_t nameHash = hashIgnoringCase(name, 0);
    const std::uint32_t packageHash = package.isEmpty() ? 0 : hashIgnoringCase(package, 0);
    const std::uint32_t hash = combinedHash(nameHash, packageHash, kind);
    // Grows before searching, so the table is at most half full and the search below always meets
    // a free slot. With 256 slots, the call made while 128 references are held doubles them to
    // 512.
    if ((m_refs.size() + 1) * 2 > m_slots.size()) {
        if (m_slots.empty()) { // a class file names some tens of things
            m_refs.reserve(64);
            m_text.reserve(1024);
        }
        grow();
    }
    const size_t mask = m_slots.size() - 1;
    // Tries the slot the hash gives and then the following ones, wrapping at the end. The mask
    // works because the table size is a power of two.
    for (size_t slot = hash & mask;; slot = (slot + 1) & mask) {
        const std::int32_t index = m_slots[slot];
        if (index < 0) {
            Ref ref;
            ref.kind = kind;
            ref.line = line;
            ref.hash = hash;
            ref.nameHash = nameHash;
            ref.packageHash = packageHash;
            // Offsets and not pointers, since m_text may move when it grows. The bytes are copied,
            // so the scanned file need not outlive the scan.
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
        // The hash rejects nearly all strangers cheaply, but different references can share one,
        // so the texts decide. The line is not compared: the first one stays.
        if (ref.hash == hash && ref.kind == kind && equalsIgnoringCase(view(ref.name, ref.nameLength), name)
            && equalsIgnoringCase(view(ref.package, ref.packageLength), package))
            return; // seen before, on an earlier line
    }
}

// Working buffers that keep their capacity from file to file, one set per thread, so scans on
// different threads need no lock.
struct ScriptScan::Scratch {
    std::vector<Ref> refs;
    std::vector<std::int32_t> slots;

    static Scratch &ofThisThread()
    {
        thread_local Scratch scratch;
        return scratch;
    }
};

// Swaps in the thread's large buffers and clears what the last scan left in them. The empty slot
// table makes the first add() set it up.
void ScriptScan::beginScan()
{
    Scratch &scratch = Scratch::ofThisThread();
    m_refs.swap(scratch.refs);
    m_refs.clear();
    m_slots.swap(scratch.slots);
    m_slots.clear();
}

void ScriptScan::settle()
{
    Scratch &scratch = Scratch::ofThisThread();
    // Copies the references into a vector of just their size before the large buffer goes back to
    // the thread. The slots serve only to find duplicates, so a finished scan keeps none and
    // nothing is to be added to it afterwards.
    std::vector<Ref> exact(m_refs.begin(), m_refs.end());
    m_refs.swap(scratch.refs);
    m_refs.swap(exact);
    m_slots.swap(scratch.slots);
    m_slots = {};
    m_text.squeeze();
}

void ScriptScan::grow()
{
    const size_t size = std::max<size_t>(256, m_slots.size() * 2);
    m_slots.assign(size, -1);
    // Refills the table from the references, whose stored hashes save hashing the text again. They
    // are known to differ, so each just takes the first free slot.
    for (size_t i = 0; i < m_refs.size(); ++i) {
        size_t slot = m_refs[i].hash & (size - 1);
        while (m_slots[slot] >= 0)
            slot = (slot + 1) & (size - 1);
        m_slots[slot] = std::int32_t(i);
    }
}

namespace {

// Writes the value as it lies in memory, so the bytes can be read back only on a machine with the
// same byte order.
template <typename T> void appendValue(QByteArray &out, T value)
{
    out.append(reinterpret_cast<const char *>(&value), sizeof(T));
}

template <typename T> bool takeValue(QByteArrayView &bytes, T &value)
{
    // Too few bytes leave both the view and the value untouched; otherwise the view moves past
    // what was taken.
    if (bytes.size() < qsizetype(sizeof(T)))
        return false;
    std::memcpy(&value, bytes.data(), sizeof(T));
    bytes = bytes.sliced(sizeof(T));
    return true;
}

// Reads a 32-bit length and then that many bytes. The part is a view into the same memory, not a
// copy.
bool takeBytes(QByteArrayView &bytes, QByteArrayView &part)
{
    std::uint32_t size = 0;
    if (!takeValue(bytes, size) || bytes.size() < qsizetype(size))
        return false;
    part = bytes.first(size);
    bytes = bytes.sliced(size);
    return true;
}

} // namespace

std::uint32_t ScriptScan::storedFormat()
{
    return 3; // raise when the scan finds other things or stores them otherwise
}

// A reference as stored: offsets into the text, lengths, and the line with the kind in
// its low byte; the hashes are made again when read, which costs less than storing them.
struct StoredRef {
    std::uint32_t package;
    std::uint32_t name;
    std::uint16_t packageLength;
    std::uint16_t nameLength;
    std::uint32_t lineAndKind;
};
// Records are copied as raw memory, so the fields must fill the struct without padding: 4 + 4 + 2
// + 2 + 4 bytes.
static_assert(sizeof(StoredRef) == 16);

// Writes the class line, the class name, the text and the references, with a length or count
// before each part of variable size. readFrom() takes them in the same order, so the two must
// change together.
void ScriptScan::appendTo(QByteArray &out) const
{
    const QByteArray name = className.toUtf8();
    appendValue(out, std::int32_t(classLine));
    appendValue(out, std::uint32_t(name.size()));
    out += name;
    appendValue(out, std::uint32_t(m_text.size()));
    out += m_text;
    appendValue(out, std::uint32_t(m_refs.size()));
    // Gathered first: an append per reference would cost more than all the rest.
    std::vector<StoredRef> stored;
    stored.reserve(m_refs.size());
    for (const Ref &r : m_refs)
        stored.push_back(StoredRef { r.package, r.name, r.packageLength, r.nameLength, std::uint32_t(r.line) << 8 | r.kind });
    out.append(reinterpret_cast<const char *>(stored.data()), qsizetype(stored.size()) * qsizetype(sizeof(StoredRef)));
}

bool ScriptScan::readFrom(QByteArrayView &bytes, ScriptScan &scan)
{
    std::int32_t line = 0;
    std::uint32_t count = 0;
    QByteArrayView name, text;
    // The count is checked against the bytes left before anything is sized by it, so a damaged
    // count cannot ask for a huge array.
    if (!takeValue(bytes, line) || !takeBytes(bytes, name) || !takeBytes(bytes, text) || !takeValue(bytes, count)
        || bytes.size() < qsizetype(count) * qsizetype(sizeof(StoredRef)))
        return false;
    // Up to here scan is untouched. A bad reference further down returns false with scan partly
    // filled, so the caller must discard it then.
    scan = ScriptScan();
    scan.classLine = line;
    scan.className = QString::fromUtf8(name);
    scan.m_text = text.toByteArray();
    scan.m_refs.resize(count);
    const char *next = bytes.data();
    bytes = bytes.sliced(qsizetype(count) * qsizetype(sizeof(StoredRef)));
    for (Ref &r : scan.m_refs) {
        StoredRef stored;
        // Copied out because the records follow text of any length and may not be aligned for
        // direct access.
        std::memcpy(&stored, next, sizeof(StoredRef));
        next += sizeof(StoredRef);
        r.package = stored.package;
        r.name = stored.name;
        r.packageLength = stored.packageLength;
        r.nameLength = stored.nameLength;
        r.kind = std::uint8_t(stored.lineAndKind & 0xFF);
        r.line = int(stored.lineAndKind >> 8);
        // The sums are made in 64 bits, so an offset near the 32-bit limit cannot wrap round and
        // pass. Checking comes first, because the hashing below reads the text at these offsets.
        // Function must stay the highest kind, or later ones are refused.
        if ((r.kind & ~kDefaultsBit) > ScriptReference::Function
            || std::uint64_t(r.name) + r.nameLength > std::uint64_t(text.size())
            || std::uint64_t(r.package) + r.packageLength > std::uint64_t(text.size()))
            return false;
        r.nameHash = foldedHash(scan.view(r.name, r.nameLength));
        r.packageHash = r.packageLength == 0 ? 0 : foldedHash(scan.view(r.package, r.packageLength));
        r.hash = combinedHash(r.nameHash, r.packageHash, r.kind);
    }
    return true;
}

// Makes an independent copy with strings of its own, in the order in which the references were
// first met.
QList<ScriptReference> ScriptScan::references() const
{
    QList<ScriptReference> list;
    list.reserve(size());
    for (qsizetype i = 0; i < size(); ++i)
        list.append(
            ScriptReference { kind(i), QString::fromLatin1(package(i)), QString::fromLatin1(name(i)), line(i), inDefaults(i) });
    return list;
}

PackageNameSet::PackageNameSet(const QStringList &names)
{
    for (const QString &name : names) {
        QByteArray lower = name.toLatin1().toLower();
        if (!lower.isEmpty() && !m_names.contains(lower))
            m_names.append(lower);
    }
    // Sorted, lower-cased and without duplicates, the names give the same stamp whatever the order
    // or letter case of the list: "Engine", "core" and "CORE" give "core" and "engine", each
    // followed by a line feed.
    std::sort(m_names.begin(), m_names.end());
    for (const QByteArray &name : std::as_const(m_names)) {
        m_stamp += name + '\n';
        // A name too long for the buckets is still part of the stamp, but contains() will not find
        // it.
        if (name.size() < qsizetype(m_byLength.size()))
            m_byLength[size_t(name.size())].append(name);
    }
}

bool PackageNameSet::contains(QByteArrayView name) const
{
    if (name.size() >= qsizetype(m_byLength.size()))
        return false;
    // Only names of the same length are compared, which suits a test made for nearly every
    // "name.name" in the code.
    for (const QByteArray &candidate : m_byLength[size_t(name.size())]) {
        if (equalsIgnoringCase(candidate, name))
            return true;
    }
    return false;
}

ScriptScan scanScript(QByteArrayView bytes, const PackageNameSet &packages)
{
    ScriptScan scan;
    scan.beginScan();
    qsizetype mark = 0;
    const char *data = bytes.data();
    const qsizetype n = bytes.size();
    const auto at = [&](qsizetype i) { return std::uint8_t(data[i]); };
    // The two byte orders of a UTF-16 mark: FF FE is little endian and FE FF big endian.
    if (n >= 2 && ((at(0) == 0xFF && at(1) == 0xFE) || (at(0) == 0xFE && at(1) == 0xFF))) {
        // UTF-16: names are ASCII, so its UTF-8 form has the same tokens on the same lines.
        const LineFile::Encoding encoding = LineFile::detect(bytes.first(2), &mark);
        const QByteArray utf8 = LineFile::decodePart(bytes.sliced(mark), encoding).toUtf8();
        // The converted text may go when this block ends, because the scan holds copies of all it
        // found.
        Scanner(utf8.constData(), utf8.constData() + utf8.size(), scan, packages).run();
        scan.settle();
        return scan;
    }
    // The UTF-8 mark has to be skipped: its bytes would count as code at the start of the line and
    // hide a directive on the first one.
    if (n >= 3 && at(0) == 0xEF && at(1) == 0xBB && at(2) == 0xBF)
        mark = 3;
    Scanner(data + mark, data + n, scan, packages).run();
    scan.settle();
    return scan;
}
