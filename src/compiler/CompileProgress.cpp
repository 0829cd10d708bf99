#include "compiler/CompileProgress.h"

#include "packages/PackageState.h"

#include <QProcess>
#include <QSet>

#include <algorithm>
#include <chrono>
#include <cstring>

namespace {

// Headings, class lines and summaries are short: of a longer line only this much is
// kept until its end, and it is not read.
constexpr qsizetype MaxLineBytes = 512;

bool isIdentifierChar(char c)
{
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_';
}

bool isBlank(char c)
{
    return c == ' ' || c == '\t';
}

QByteArrayView trimmedStart(QByteArrayView text)
{
    qsizetype i = 0;
    while (i < text.size() && isBlank(text[i]))
        ++i;
    return text.sliced(i);
}

// Text without its ANSI escape sequences; a compiler run through a terminal wrapper
// may colour its lines.
QByteArray withoutAnsi(QByteArrayView text)
{
    QByteArray out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i] != '\x1b') {
            out.append(text[i]);
            continue;
        }
        if (i + 1 < text.size() && text[i + 1] == '[') {
            i += 2;
            while (i < text.size() && !(text[i] >= 0x40 && text[i] <= 0x7e))
                ++i;
        } else {
            ++i;
        }
    }
    return out;
}

// The line without the "[0012.34] " time stamp of newer engines and without the
// "Heading: " or "Log: " tag the log file puts before the console's text.
QByteArrayView body(QByteArrayView text)
{
    text = trimmedStart(text);
    if (text.startsWith('[')) {
        const qsizetype close = text.indexOf(']');
        if (close > 0)
            text = trimmedStart(text.sliced(close + 1));
    }
    for (QByteArrayView tag : { QByteArrayView("Heading:"), QByteArrayView("Log:") }) {
        if (text.startsWith(tag))
            return trimmedStart(text.sliced(tag.size()));
    }
    return text;
}

// The package a heading names: "-----Core - Release-----", "-----Core - Debug-----",
// "-----Core-----", the dashes on each side of any count from three on.
std::optional<QString> headingName(QByteArrayView text)
{
    qsizetype begin = 0;
    while (begin < text.size() && text[begin] == '-')
        ++begin;
    qsizetype end = text.size();
    while (end > begin && isBlank(text[end - 1]))
        --end;
    const qsizetype beforeDashes = end;
    while (end > begin && text[end - 1] == '-')
        --end;
    if (begin < 3 || beforeDashes - end < 3)
        return std::nullopt;
    qsizetype nameEnd = begin;
    while (nameEnd < end && isIdentifierChar(text[nameEnd]))
        ++nameEnd;
    if (nameEnd == begin)
        return std::nullopt;
    // After the name only a build kind may follow: " - Release", " - Debug".
    const QByteArrayView rest = trimmedStart(text.sliced(nameEnd, end - nameEnd));
    if (!rest.isEmpty() && !rest.startsWith('-'))
        return std::nullopt;
    return QString::fromLatin1(text.sliced(begin, nameEnd - begin));
}

// The class name after word ("Parsing ", ...): one identifier, then the line's end
// or a blank. "Compiling scripts..." names no class.
std::optional<QByteArrayView> classAfter(QByteArrayView text, QByteArrayView word)
{
    if (!text.startsWith(word))
        return std::nullopt;
    const QByteArrayView rest = trimmedStart(text.sliced(word.size()));
    qsizetype n = 0;
    while (n < rest.size() && isIdentifierChar(rest[n]))
        ++n;
    if (n == 0 || (n < rest.size() && !isBlank(rest[n])))
        return std::nullopt;
    return rest.first(n);
}

qint64 steadyMs()
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

} // namespace

QStringList expectedBuilds(const QStringList &packageList, const QStringList &tickedPackages, const QString &systemDir)
{
    const QSet<QString> compiled = compiledPackageNames(systemDir);
    QSet<QString> ticked;
    for (const QString &name : tickedPackages)
        ticked.insert(name.toLower());
    QStringList plan;
    QSet<QString> planned;
    for (const QString &name : packageList) {
        const QString key = name.toLower();
        // A name listed twice is built once: the second time its compiled file is there.
        if (planned.contains(key) || !(ticked.contains(key) || !compiled.contains(key)))
            continue;
        planned.insert(key);
        plan.append(name);
    }
    return plan;
}

bool paramsNameOwnIni(const QString &params)
{
    const QStringList tokens = QProcess::splitCommand(params);
    for (QString token : tokens) {
        while (token.startsWith(u'-'))
            token.remove(0, 1);
        if (token.startsWith(QLatin1String("ini="), Qt::CaseInsensitive))
            return true;
    }
    return false;
}

CompileProgress::CompileProgress(QObject *parent, Clock clock)
    : QObject(parent)
    , m_clock(clock ? std::move(clock) : Clock(steadyMs))
{ }

void CompileProgress::start(const std::optional<QStringList> &plan)
{
    m_startMs = m_endMs = m_clock();
    m_encoding = Encoding::Unknown;
    m_undecided.clear();
    m_line.clear();
    m_lineCut = false;
    m_afterCr = false;
    m_plan.clear();
    m_built.clear();
    m_currentCounts = false;
    m_state = CompileProgressSnapshot();
    m_state.running = true;
    m_state.countKnown = plan.has_value();
    if (plan) {
        for (const QString &name : *plan)
            m_plan.insert(name.toLower());
        m_state.total = int(m_plan.size());
    }
    emitIfChanged();
}

void CompileProgress::feed(QByteArrayView bytes)
{
    if (bytes.isEmpty())
        return;
    if (m_encoding == Encoding::Unknown) {
        m_undecided.append(bytes);
        const QByteArray &b = m_undecided;
        const auto at = [&b](qsizetype i) { return static_cast<unsigned char>(b[i]); };
        // The first bytes decide; a UTF-8 mark needs three of them.
        if (b.size() < 2 || (b.size() < 3 && at(0) == 0xEF && at(1) == 0xBB))
            return;
        qsizetype mark = 0;
        if (at(0) == 0xFF && at(1) == 0xFE) {
            m_encoding = Encoding::Utf16LE;
            mark = 2;
        } else if (at(0) == 0xFE && at(1) == 0xFF) {
            m_encoding = Encoding::Utf16BE;
            mark = 2;
        } else if (at(0) != 0 && at(1) == 0) {
            m_encoding = Encoding::Utf16LE;
        } else if (at(0) == 0 && at(1) != 0) {
            m_encoding = Encoding::Utf16BE;
        } else {
            m_encoding = Encoding::Bytes;
            mark = b.size() >= 3 && at(0) == 0xEF && at(1) == 0xBB && at(2) == 0xBF ? 3 : 0;
        }
        if (m_encoding != Encoding::Bytes)
            m_utf16 = QStringDecoder(m_encoding == Encoding::Utf16LE ? QStringConverter::Utf16LE : QStringConverter::Utf16BE);
        const QByteArray first = m_undecided.sliced(mark);
        m_undecided.clear();
        feed(first);
        return;
    }
    if (m_encoding == Encoding::Bytes) {
        feedBytes(bytes);
    } else {
        // Every text worth reading is ASCII; other characters only need to stay one byte.
        const QString text = m_utf16.decode(bytes);
        feedBytes(text.toLatin1());
    }
    emitIfChanged();
}

void CompileProgress::feedBytes(QByteArrayView bytes)
{
    const char *p = bytes.data();
    const char *const end = p + bytes.size();
    while (p < end) {
        if (m_afterCr && *p == '\n') {
            m_afterCr = false;
            ++p;
            continue;
        }
        m_afterCr = false;
        // The line's end: a LF, or a CR before it (memchr is far quicker than a loop).
        const char *stop = static_cast<const char *>(std::memchr(p, '\n', size_t(end - p)));
        if (!stop)
            stop = end;
        if (const void *cr = std::memchr(p, '\r', size_t(stop - p)))
            stop = static_cast<const char *>(cr);
        // A whole line in this piece is read where it lies.
        if (m_line.isEmpty() && stop != end) {
            if (stop - p <= MaxLineBytes)
                line(QByteArrayView(p, stop));
            m_afterCr = *stop == '\r';
            p = stop + 1;
            continue;
        }
        const qsizetype room = MaxLineBytes - m_line.size();
        if (stop - p > room)
            m_lineCut = true;
        m_line.append(p, std::min<qsizetype>(stop - p, room));
        if (stop == end)
            break;
        m_afterCr = *stop == '\r';
        endLine();
        p = stop + 1;
    }
}

void CompileProgress::endLine()
{
    // No line worth reading is that long; the start of a longer one could mislead.
    if (!m_lineCut)
        line(m_line);
    m_line.clear();
    m_lineCut = false;
}

void CompileProgress::finish()
{
    if (!m_state.running)
        return;
    if (m_encoding == Encoding::Unknown && !m_undecided.isEmpty()) {
        m_encoding = Encoding::Bytes;
        feedBytes(m_undecided);
        m_undecided.clear();
    }
    if (!m_line.isEmpty())
        endLine();
    m_endMs = m_clock();
    m_state.running = false;
    emitIfChanged();
}

CompileProgressSnapshot CompileProgress::snapshot() const
{
    CompileProgressSnapshot s = m_state;
    s.elapsedMs = std::max<qint64>(0, (m_state.running ? m_clock() : m_endMs) - m_startMs);
    return s;
}

void CompileProgress::line(QByteArrayView raw)
{
    if (raw.isEmpty() || !m_state.running)
        return;
    QByteArray plain;
    if (raw.contains('\x1b')) {
        plain = withoutAnsi(raw);
        raw = plain;
    }
    const QByteArrayView text = body(raw);
    if (text.isEmpty())
        return;
    switch (text.front()) {
    case '-':
        if (const std::optional<QString> name = headingName(text))
            heading(*name);
        return;
    case 'A':
        if (text.startsWith("Analyzing"))
            packageWork(CompileStep::Analyzing, {});
        return;
    case 'P':
        if (const auto name = classAfter(text, "Parsing "))
            packageWork(CompileStep::Parsing, *name);
        return;
    case 'C':
        if (const auto name = classAfter(text, "Compiling "))
            packageWork(CompileStep::Compiling, *name);
        return;
    case 'I':
        if (const auto name = classAfter(text, "Importing Defaults for "))
            packageWork(CompileStep::ImportingDefaults, *name);
        return;
    case 'S':
        // The run's own verdict; "Success: Compiled N line(s)" ends one package only.
        if (text.startsWith("Success - ")) {
            closePackage();
            m_state.className.clear();
        }
        return;
    default:
        return;
    }
}

void CompileProgress::heading(const QString &name)
{
    closePackage();
    const QString key = name.toLower();
    m_state.package = name;
    m_state.className.clear();
    m_currentCounts = m_plan.contains(key) && !m_built.contains(key);
    m_state.step = m_currentCounts ? CompileStep::Analyzing : CompileStep::Checking;
    m_state.current = m_currentCounts ? m_state.done + 1 : 0;
    // Each package to build is reported, even when its whole output came in one piece.
    if (m_currentCounts)
        emitIfChanged();
}

void CompileProgress::packageWork(CompileStep step, QByteArrayView className)
{
    // A package the plan did not expect is built all the same: count it too.
    const QString key = m_state.package.toLower();
    if (!m_currentCounts && !key.isEmpty() && !m_built.contains(key)) {
        m_currentCounts = true;
        if (!m_plan.contains(key)) {
            m_plan.insert(key);
            ++m_state.total;
        }
        m_state.current = m_state.done + 1;
        m_state.step = step;
        m_state.className = QString::fromLatin1(className);
        emitIfChanged();
        return;
    }
    m_state.step = step;
    m_state.className = QString::fromLatin1(className);
}

void CompileProgress::closePackage()
{
    if (!m_currentCounts)
        return;
    m_currentCounts = false;
    m_built.insert(m_state.package.toLower());
    // Each package counts once and only from m_plan, whose size total is: done stays within it.
    ++m_state.done;
    m_state.current = 0;
}

void CompileProgress::emitIfChanged()
{
    if (m_state == m_reported)
        return;
    m_reported = m_state;
    Q_EMIT changed();
}
