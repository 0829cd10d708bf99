#pragma once

#include <QCoreApplication>
#include <QDir>
#include <QString>
#include <QStringList>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <unistd.h>

// A property that must hold for every input; a violation stops the fuzzer with a
// crash report and the input that caused it.
#define FUZZ_CHECK(cond)                                                                     \
    do {                                                                                     \
        if (!(cond)) {                                                                       \
            std::fprintf(stderr, "property failed: %s (%s:%d)\n", #cond, __FILE__, __LINE__); \
            std::abort();                                                                    \
        }                                                                                    \
    } while (0)

namespace FuzzSupport {

// One QCoreApplication for the process, so code that asks Qt for paths finds one.
inline void initApplication()
{
    static int argc = 1;
    static char name[] = "kelvo_fuzz";
    static char *argv[] = {name, nullptr};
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

// The lines of bytes split at CR, LF and CR LF, as raw bytes: for 8-bit and UTF-8 text
// they correspond one to one with the decoded lines.
inline QList<QByteArray> rawLines(const QByteArray &bytes)
{
    QList<QByteArray> lines;
    qsizetype start = 0;
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        const char c = bytes[i];
        if (c != '\r' && c != '\n')
            continue;
        lines.append(bytes.mid(start, i - start));
        if (c == '\r' && i + 1 < bytes.size() && bytes[i + 1] == '\n')
            ++i;
        start = i + 1;
    }
    if (start < bytes.size())
        lines.append(bytes.mid(start));
    return lines;
}

} // namespace FuzzSupport
