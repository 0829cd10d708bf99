#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QObject>
#include <QSet>
#include <QString>
#include <QStringDecoder>
#include <QStringList>

#include <functional>
#include <optional>

// What the compiler is doing, as far as its output tells.
enum class CompileStep {
    Starting, // no package heading yet
    Checking, // a package it only loads: its compiled file is there
    Analyzing, // a package it builds, before its first class
    Parsing,
    Compiling,
    ImportingDefaults,
};

struct CompileProgressSnapshot {
    CompileStep step = CompileStep::Starting;
    QString package; // the package of the last heading; empty before the first
    QString className; // the class being parsed, compiled or given its defaults
    int done = 0; // packages built, or passed on the way, of those to build
    int total = 0; // packages to build; meaningful only when countKnown
    int current = 0; // 1-based place of package among those to build; 0 when it is not one
    bool countKnown = false;
    bool running = false;
    qint64 elapsedMs = 0; // since start(); frozen by finish()

    friend bool operator==(const CompileProgressSnapshot &, const CompileProgressSnapshot &) = default;
};

// The packages a "make" run is expected to build, in list order: the ticked ones
// (their compiled files are deleted first) and those of the list that have no compiled
// file in the System folder. The compiler only loads the others.
QStringList expectedBuilds(const QStringList &packageList, const QStringList &tickedPackages, const QString &systemDir);

// Whether the compiler parameters name an INI of their own ("ini=", "-ini=" in any
// letter case): the compiler then builds that INI's list, not the one Kelvo shows.
bool paramsNameOwnIni(const QString &params);

// Follows a compile from the compiler's output: the package headings every engine
// prints ("----Core - Release----", "----Core - Debug----", "----Core----", with or
// without "Heading: " or "Log: " before them), the "Analyzing...", "Parsing X",
// "Compiling X" and "Importing Defaults for X" lines, and the final "Success -" /
// "Failure -" line. Fed the output bytes as they arrive, lines may be cut anywhere;
// 8-bit, UTF-8 and UTF-16 output (with or without a byte-order mark) are read.
// It works only when fed: no timer, no polling. changed() is emitted when the snapshot
// changed apart from the elapsed time: after each feed, start or finish, and also
// within a feed as each package to build starts, so none goes unreported; the lines
// about classes in between are reported together.
class CompileProgress : public QObject
{
    Q_OBJECT
public:
    // Milliseconds from any fixed point; a steady clock unless tests give their own.
    using Clock = std::function<qint64()>;

    explicit CompileProgress(QObject *parent = nullptr, Clock clock = {});

    // Starts following a run; plan holds the packages it is expected to build (see
    // expectedBuilds), or nothing when that is not known.
    void start(const std::optional<QStringList> &plan);
    void feed(QByteArrayView bytes);
    // The output has ended: a last line without its line end is read, the clock stops.
    void finish();

    CompileProgressSnapshot snapshot() const;

Q_SIGNALS:
    void changed();

private:
    enum class Encoding { Unknown, Bytes, Utf16LE, Utf16BE };

    void feedBytes(QByteArrayView bytes);
    void endLine();
    void line(QByteArrayView text);
    void heading(const QString &name);
    void packageWork(CompileStep step, QByteArrayView className);
    void closePackage();
    void emitIfChanged();

    Clock m_clock;
    qint64 m_startMs = 0;
    qint64 m_endMs = 0;

    // Lines: only a line's start matters, so a long line keeps its first bytes only.
    Encoding m_encoding = Encoding::Unknown;
    QByteArray m_undecided; // the first bytes, until the encoding is known
    QStringDecoder m_utf16;
    QByteArray m_line;
    bool m_lineCut = false;
    bool m_afterCr = false;

    QSet<QString> m_plan; // lower-case names
    QSet<QString> m_built; // lower-case names of the packages passed that counted
    bool m_currentCounts = false; // the current package is one of those to build
    CompileProgressSnapshot m_state;
    CompileProgressSnapshot m_reported;
};
