#pragma once

#include <QCoreApplication>
#include <QDir>
#include <QString>
#include <QStringList>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <unistd.h>

// A property that must hold for every input; a violation stops the fuzzer with a
// crash report and the input that caused it.
#define FUZZ_CHECK(cond)                                                                                                         \
    do {                                                                                                                         \
        if (!(cond)) {                                                                                                           \
            std::fprintf(stderr, "property failed: %s (%s:%d)\n", #cond, __FILE__, __LINE__);                                    \
            std::abort();                                                                                                        \
        }                                                                                                                        \
    } while (0)

namespace FuzzSupport {

// One QCoreApplication for the process, so code that asks Qt for paths finds one.
inline void initApplication()
{
    static int argc = 1;
    static char name[] = "kelvo_fuzz";
    static char *argv[] = { name, nullptr };
    static QCoreApplication *app = new QCoreApplication(argc, argv);
    (void)app;
}

// A private folder for the files a target writes, removed when the process ends.
inline QString scratchDir()
{
    // In memory where possible: every atomic write syncs the file to disk.
    static char path[] = "/dev/shm/kelvo_fuzz_XXXXXX";
    static const bool made = [] {
        if (access("/dev/shm", W_OK) != 0)
            std::memcpy(path, "/tmp/kelvo_fuzz_XXXXXX", 23);
        if (!mkdtemp(path))
            std::abort();
        std::atexit([] { QDir(QString::fromLocal8Bit(path)).removeRecursively(); });
        return true;
    }();
    (void)made;
    return QString::fromLocal8Bit(path);
}

// The lines of bytes split at CR, LF and CR LF, as raw bytes, without (rawLines) or
// with (linesWithEnds) their line ends: for 8-bit and UTF-8 text they correspond one to
// one with the decoded lines. memchr keeps the checks cheap: in a fuzz build every
// comparison of a byte loop is traced.
inline QList<QByteArray> splitLines(const QByteArray &bytes, bool keepEnds)
{
    QList<QByteArray> lines;
    const char *d = bytes.constData();
    const qsizetype n = bytes.size();
    // The next CR and LF at or after start, found again only when passed.
    qsizetype cr = -1, lf = -1;
    const auto next = [&](qsizetype &cached, char c, qsizetype from) {
        if (cached < from && cached != n) {
            const void *hit = std::memchr(d + from, c, size_t(n - from));
            cached = hit ? static_cast<const char *>(hit) - d : n;
        }
    };
    qsizetype start = 0;
    while (start < n) {
        next(cr, '\r', start);
        next(lf, '\n', start);
        const qsizetype at = std::min(cr, lf);
        if (at == n) {
            lines.append(bytes.mid(start));
            break;
        }
        const qsizetype after = at + (d[at] == '\r' && at + 1 < n && d[at + 1] == '\n' ? 2 : 1);
        lines.append(bytes.mid(start, (keepEnds ? after : at) - start));
        start = after;
    }
    return lines;
}
inline QList<QByteArray> rawLines(const QByteArray &bytes)
{
    return splitLines(bytes, false);
}
inline QList<QByteArray> linesWithEnds(const QByteArray &bytes)
{
    return splitLines(bytes, true);
}

} // namespace FuzzSupport
