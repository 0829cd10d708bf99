#pragma once

// Helpers shared by the benchmark programs: the generated compiler logs and game
// folders, clocks, child processes and the printed table.

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

#include <chrono>

namespace Bench {

// A compiler log shaped like a UT2004 "ucc make" log: 1% error lines, 2% warning lines
// (so 30,000 rows per 1,000,000 lines), the rest "Log:" and "Heading:" lines, CR LF line
// ends, about 75 bytes a line.
QByteArray generateLog(int lineCount);

// Lines of a game INI: [Engine.Engine] and friends, then [Editor.EditorEngine] with the
// package lines, then filler sections until lineCount lines in all.
QByteArray generateGameIni(int lineCount, const QStringList &packages);
QStringList packageNames(int count);

void writeFile(const QString &path, const QByteArray &bytes);

// A game in root/Game with System/UT2004.ini (iniLines lines, packageCount packages) and
// kelvo.ini in root, the game chosen and every package ticked. When compilerLog is
// given, System/ucc is the stand-in compiler copying that file as its log and printing
// nothing; with sleepMs it waits that long first.
struct GameSetup {
    QString root; // the config folder (kelvo.ini)
    QString systemDir;
    QString iniPath;
};
GameSetup makeGame(const QString &root, int packageCount, int iniLines, const QString &compilerLog = {}, int sleepMs = 0);

// The stand-in compiler built next to the benchmarks.
QString standInCompiler();
QString binDir();

using Clock = std::chrono::steady_clock;
double msSince(Clock::time_point start);

// Processor time of this process so far (user + system), in milliseconds.
double cpuMs();
// Peak resident memory of this process so far (VmHWM), in KiB.
long peakRssKb();

double median(QList<double> values);

// Runs program with arguments as a child; wall time and peak RSS. Its output goes to
// /dev/null, or into a pipe this process reads to the end, as a consumer of the
// output would (GNU grep stops at its first match when it writes to /dev/null).
struct ProcessRun {
    double wallMs = 0;
    double cpuMs = 0; // user + system
    long maxRssKb = 0;
    int exitStatus = -1; // the exit code, or -1 when it did not exit normally
};
// With core >= 0 the child runs on that core alone (its threads included).
enum class Output { DevNull, Pipe };
ProcessRun runProcess(const QString &program, const QStringList &arguments, Output output = Output::DevNull, int core = -1);
// The number of cores this process may run on.
int coreCount();

// One line of the results table: the figure, its floor and the goal.
struct Figure {
    QString name;
    double value = 0;
    QString floorName;
    double floor = 0;
    QString unit; // "ms", "MiB", "%"
    QString goal; // as text
    bool met = false;
    // The ratio to print when it is not value / floor: the median of the ratios of
    // alternating runs taken pair by pair, which keeps each pair's machine state alike.
    double ratio = 0;
};
// The median of values[i] / floors[i].
double medianRatio(const QList<double> &values, const QList<double> &floors);
void printFigure(const Figure &figure);
void printHeader();

// CPU model, cores, memory, Qt version, build type, load: one line each.
QStringList machineDescription();

QString loadAverage();

} // namespace Bench
