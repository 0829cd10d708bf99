// Kelvo's performance figures, each next to its floor measured in the same run:
//   1. log to screen: compiler ended -> error list and log view filled and painted
//   2. waiting: Kelvo's processor time while a 10-second compile runs
//   3. start-up: process start -> main window with 300 packages shown
//   4. rewriting: WriteEditPackages on a 100,000-line INI
//   5. memory: peak resident memory with the 1,000,000-line log shown
//   6. from the outside: kelvo-make --parse-log against grep -c
// Run with QT_QPA_PLATFORM=offscreen; scripts/bench.sh does that.
#include "BenchSupport.h"

#include "compiler/CompileProgress.h"
#include "compiler/CompileRun.h"
#include "compiler/ErrorListModel.h"
#include "compiler/LogParser.h"
#include "core/AppPaths.h"
#include "core/AppState.h"
#include "core/AtomicFile.h"
#include "core/LogText.h"
#include "packages/EditPackages.h"
#include "ui/Dialogs.h"
#include "ui/LogLineModel.h"
#include "ui/fMain.h"

#include <QApplication>
#include <QDir>
#include <QEventLoop>
#include <QFileInfo>
#include <QProcess>
#include <QTabWidget>
#include <QTemporaryDir>

#include <cstdio>
#include <memory>
#include <set>

using namespace Bench;

namespace {

// The labels of figures 5 and 6 spell out "1,000,000-line" as plain text, so a change here has to
// be made in those strings too.
constexpr int BigLogLines = 1000000;
constexpr int SmallLogLines = 2000;
// Used for the game folders of figures 1 to 5, and as the number of names figure 4 rotates. The
// floor's label in figure 3 says "300-row list" as fixed text and has to follow this value.
constexpr int StartupPackages = 300;
constexpr int StartupIniLines = 2000;
constexpr int RewriteIniLines = 100000;
// Divided by 100 in figureWaiting to get the number of printed lines, one per 100 ms, so it should
// stay a multiple of 100.
constexpr int WaitMs = 10000;

struct Options {
    // Starts with every figure chosen; --figures empties the set before adding its own numbers.
    std::set<int> figures { 1, 2, 3, 4, 5, 6 };
    int runs = 0; // 0: each figure's own count
    bool smallLogOnly = false; // figure 1 without the 1,000,000-line log (for profiling)
};

// Zero and negative counts both fall back. QString::toInt() gives 0 for text that is no number, so
// "--runs abc" also ends up with each figure's own count.
int runsOr(const Options &options, int fallback)
{
    return options.runs > 0 ? options.runs : fallback;
}

void note(const QString &text)
{
    std::printf("    %s\n", text.toUtf8().constData());
    // Standard output to a pipe or file is buffered in blocks; flushing makes each note appear as
    // soon as its figure is done, which matters in a suite that runs for minutes.
    std::fflush(stdout);
}

QString ms(double value)
{
    // Two decimals below 10, one from there on: 3.456 becomes "3.46 ms" and 12.34 becomes "12.3
    // ms".
    return QString::number(value, 'f', value < 10 ? 2 : 1) + QStringLiteral(" ms");
}

// The main window on a game whose compiler writes logPath as its log.
struct Window {
    // Declared before main because main is constructed from *state. Members are destroyed in
    // reverse order, so the window goes first, while the state still exists.
    std::unique_ptr<AppState> state;
    std::unique_ptr<TfrmMain> main;
};

Window openWindow(const QString &configDir)
{
    // Has to come before AppState and the window are built, so that they start with this game's
    // configuration folder. Nothing here resets it; it holds until the next openWindow.
    AppPaths::setConfigDirOverride(configDir);
    Window w;
    w.state = std::make_unique<AppState>();
    w.main = std::make_unique<TfrmMain>(*w.state);
    w.main->show();
    // Handles the events that showing the window has queued, so this work does not fall into a
    // caller's measurement.
    QCoreApplication::processEvents();
    return w;
}

// Searches the whole tree of the window's children. A process still starting counts as running;
// null means that no compiler was started or that it has already ended.
QProcess *runningCompiler(TfrmMain &window)
{
    for (QProcess *p : window.findChildren<QProcess *>()) {
        if (p->state() != QProcess::NotRunning)
            return p;
    }
    return nullptr;
}

// One compile through the main window. Returns the milliseconds from the compiler's
// end (its process seen as ended) to the error list and the log view painted; presentMs gets the part up
// to the outcome being on show, before painting.
double compileToScreen(TfrmMain &window, double *presentMs = nullptr, int *rows = nullptr)
{
    // Both views are found by object name, so these strings must match the names the main window
    // gives its widgets.
    auto *errorList = window.findChild<QWidget *>(QStringLiteral("ErrorList"));
    auto *output = window.findChild<QWidget *>(QStringLiteral("OutputList"));
    QEventLoop loop;
    Clock::time_point compilerEnd {};
    bool ended = false;
    // Stays -1 if compileFinished never arrives, for instance when the command did not start a
    // compile.
    double total = -1;
    const QMetaObject::Connection done = QObject::connect(&window, &TfrmMain::compileFinished, &window, [&] {
        // If the process's end was not seen below, the clock starts here instead, and the part
        // before painting comes out as nearly zero.
        if (!ended)
            compilerEnd = Clock::now();
        // Read before the two grabs, so it covers only what the window did between the process
        // ending and this signal.
        if (presentMs)
            *presentMs = msSince(compilerEnd);
        // grab() renders the widget into a pixmap before it returns. The painting is therefore
        // complete when the total is read, with no wait for a paint event that might come later or
        // be merged with others.
        errorList->grab();
        output->grab();
        total = msSince(compilerEnd);
        if (rows)
            *rows = window.errorModel()->rowCount();
        loop.quit();
    });
    // The process can only be found once the command has created it, so its end is hooked up after
    // this call and not before.
    window.CompileCommand();
    if (QProcess *compiler = runningCompiler(window)) {
        // QProcess reports NotRunning before it emits finished(), so the clock starts ahead of the
        // handling that finished() sets off. The loop is the context object, which ends this
        // connection when the function returns.
        QObject::connect(compiler, &QProcess::stateChanged, &loop, [&](QProcess::ProcessState state) {
            if (state == QProcess::NotRunning && !ended) {
                compilerEnd = Clock::now();
                ended = true;
            }
        });
    }
    // A quit() sent before exec() is not remembered. If the compile is already over, entering the
    // loop would wait for a signal that has passed.
    if (window.isCompiling())
        loop.exec();
    // The lambda refers to local variables while the window lives on; left connected, the next
    // compile would write into variables that no longer exist.
    QObject::disconnect(done);
    // Deletes now what the run released with deleteLater(), so that this cost does not fall into
    // the next timed run.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    return total;
}

// The steps the log takes to the screen, one by one, on the main window's own controls.
void logStages(TfrmMain &window, const QString &logPath)
{
    auto *output = window.findChild<QWidget *>(QStringLiteral("OutputList"));
    // The last compile left both models filled. Emptying them before the first clock starts keeps
    // the release of the old contents out of the steps measured below.
    window.errorModel()->clear();
    window.logModel()->clear();
    Clock::time_point start = Clock::now();
    const LogText log = LogText::read(logPath);
    const double read = msSince(start);
    start = Clock::now();
    QList<ErrorRow> rows;
    parseCompilerLogBytes(log.bytes(), QStringLiteral("Failed"), QStringLiteral("Done"), rows);
    const double parse = msSince(start);
    start = Clock::now();
    window.logModel()->setLog(log);
    const double set = msSince(start);
    start = Clock::now();
    window.errorModel()->append(rows);
    const double fill = msSince(start);
    start = Clock::now();
    window.findChild<QWidget *>(QStringLiteral("ErrorList"))->grab();
    const double paintList = msSince(start);
    start = Clock::now();
    output->grab();
    // The sum of both views. The note takes the list's share off again to show the log view alone:
    // 3 ms for the list and 5 ms for the log view print as 8 (3, 5).
    const double paint = paintList + msSince(start);
    note(QStringLiteral("steps: read and split %1, parse %2, log view setLog %3, error list append %4, paint %5 "
                        "(error list %6, log view %7)")
             .arg(ms(read), ms(parse), ms(set), ms(fill), ms(paint), ms(paintList), ms(paint - paintList)));
}

// Only one of the two goals applies. A goalMs above 0 is a fixed limit and goalRatio is ignored;
// with goalMs at 0 the limit is goalRatio times the floor, so a ratio of 3 and a floor of 100 ms
// ask for less than 300 ms.
void figureLogToScreen(const QString &tmp, const QString &logPath, int lines, int runs, double goalMs, double goalRatio)
{
    const GameSetup game
        = makeGame(QDir(tmp).filePath(QStringLiteral("screen%1").arg(lines)), StartupPackages, StartupIniLines, logPath);
    Window w = openWindow(game.root);
    compileToScreen(*w.main); // warms the caches and opens the log panel, as after a first run

    QList<double> floors, totals, presents, parses;
    int rows = 0;
    for (int i = 0; i < runs; ++i) {
        // The floor is taken in the same round as the compile it is compared with, so a slow spell
        // of the machine tends to touch both. log and parsed live until the round ends, which
        // keeps their release out of the timings.
        Clock::time_point start = Clock::now();
        const LogText log = LogText::read(logPath);
        floors.append(msSince(start));
        start = Clock::now();
        QList<ErrorRow> parsed;
        parseCompilerLogBytes(log.bytes(), QStringLiteral("Failed"), QStringLiteral("Done"), parsed);
        parses.append(msSince(start));

        double present = 0;
        totals.append(compileToScreen(*w.main, &present, &rows));
        presents.append(present);
    }
    const double floor = median(floors), total = median(totals);
    // Decided by the kind of goal, not by the number of lines.
    const bool small = goalMs > 0;
    printFigure({ QStringLiteral("1. log to screen, %1 lines (%2 rows)").arg(lines).arg(rows), total,
        QStringLiteral("read and split the log"), floor, QStringLiteral("ms"),
        small ? QStringLiteral("< %1 ms").arg(goalMs) : QStringLiteral("< %1x floor").arg(goalRatio),
        small ? total < goalMs : total < goalRatio * floor });
    note(QStringLiteral("median of %1 runs; runs: %2").arg(runs).arg([&] {
        QStringList t;
        for (double v : totals)
            t.append(QString::number(v, 'f', 1));
        return t.join(u' ');
    }()));
    // The painting part is the difference of two medians, which need not equal the median of the
    // differences: totals 10, 20, 30 with presents 8, 12, 29 give 20 - 12 = 8, while the single
    // differences are 2, 8 and 1.
    note(QStringLiteral(
        "compiler end -> outcome on show (read, split, parse, fill, set text): %1; painting the error list and the log view: %2; "
        "parse alone: %3")
             .arg(ms(median(presents)), ms(total - median(presents)), ms(median(parses))));
    // Comes after the timed compiles because it empties and refills the window's models directly.
    logStages(*w.main, logPath);
}

void figureWaiting(const QString &tmp, const QString &logPath)
{
    // This game serves the first and the third measurement below; the one with progress has a
    // folder of its own.
    const GameSetup game
        = makeGame(QDir(tmp).filePath(QStringLiteral("wait")), StartupPackages, StartupIniLines, logPath, WaitMs);

    // The compile run on its own, in this program's event loop.
    {
        CompileRun run;
        CompileRequest request;
        request.systemDir = game.systemDir;
        request.gameIniPath = game.iniPath;
        request.params = QStringLiteral("-silent");
        QEventLoop loop;
        // Connected before start(), so the end of the run cannot be missed.
        QObject::connect(&run, &CompileRun::finished, &loop, &QEventLoop::quit);
        const double cpuStart = cpuMs();
        const Clock::time_point start = Clock::now();
        run.start(request);
        loop.exec();
        const double wall = msSince(start), cpu = cpuMs() - cpuStart;
        // There is no floor here, hence the empty name and 0. The limit scales with the measured
        // wall time: a run of 10,000 ms may use less than 100 ms of processor time.
        printFigure({ QStringLiteral("2. waiting, CompileRun (cpu/wall)"), 100.0 * cpu / wall, QString(), 0, QStringLiteral("%"),
            QStringLiteral("< 1% of wall time"), cpu < 0.01 * wall });
        note(QStringLiteral("%1 of processor time over %2 of wall time").arg(ms(cpu), ms(wall)));
    }
    // The same while the compiler prints a heading or a class line every 100 ms, as
    // it does while it builds: the progress reads each line as it comes.
    {
        const GameSetup game
            = makeGame(QDir(tmp).filePath(QStringLiteral("wait-progress")), StartupPackages, StartupIniLines, logPath, WaitMs);
        QByteArray printed;
        // With WaitMs at 10,000 this makes 100 lines: every tenth is a heading, Package0 at i = 0
        // up to Package9 at i = 90, each followed by nine class lines.
        for (int i = 0; i < WaitMs / 100; ++i)
            printed += i % 10 == 0
                ? "----------------------Package" + QByteArray::number(i / 10) + " - Release----------------------\n"
                : "Parsing MyClass" + QByteArray::number(i) + "\n";
        writeFile(QDir(game.systemDir).filePath(QStringLiteral("printed.txt")), printed);
        // The pace of 100 ms belongs with the WaitMs / 100 lines above: 100 lines at that pace
        // fill the 10 seconds. Change one and the other has to follow. The log's path is made
        // absolute so that it does not depend on a working directory.
        writeFile(QDir(game.systemDir).filePath(QStringLiteral("ucc-standin.ini")),
            "log=" + QFileInfo(logPath).absoluteFilePath().toUtf8() + "\nstdout=printed.txt\npace=100\n");
        CompileRun run;
        CompileRequest request;
        request.systemDir = game.systemDir;
        request.gameIniPath = game.iniPath;
        request.params = QStringLiteral("-silent");
        int reports = 0;
        // The count is printed beside the figure, so a run in which the progress reported nothing
        // can be told from one in which it was cheap.
        QObject::connect(run.progress(), &CompileProgress::changed, [&reports] { ++reports; });
        QEventLoop loop;
        QObject::connect(&run, &CompileRun::finished, &loop, &QEventLoop::quit);
        const double cpuStart = cpuMs();
        const Clock::time_point start = Clock::now();
        run.start(request);
        loop.exec();
        const double wall = msSince(start), cpu = cpuMs() - cpuStart;
        printFigure({ QStringLiteral("2. waiting, CompileRun with progress (cpu/wall)"), 100.0 * cpu / wall, QString(), 0,
            QStringLiteral("%"), QStringLiteral("< 1% of wall time"), cpu < 0.01 * wall });
        note(QStringLiteral("%1 of processor time over %2 of wall time; %3 lines, %4 progress reports")
                 .arg(ms(cpu), ms(wall))
                 .arg(WaitMs / 100)
                 .arg(reports));
    }
    // The same through the main window, as the Compile button runs it.
    {
        // Opened before the clocks are read, so the start-up of the window is not counted as
        // waiting.
        Window w = openWindow(game.root);
        const double cpuStart = cpuMs();
        const Clock::time_point start = Clock::now();
        compileToScreen(*w.main);
        const double wall = msSince(start), cpu = cpuMs() - cpuStart;
        printFigure({ QStringLiteral("2. waiting, main window (cpu/wall)"), 100.0 * cpu / wall, QString(), 0, QStringLiteral("%"),
            QStringLiteral("< 1% of wall time"), cpu < 0.01 * wall });
        note(QStringLiteral("%1 of processor time over %2 of wall time, presenting the outcome included").arg(ms(cpu), ms(wall)));
    }
}

void figureStartup(const QString &tmp, int runs)
{
    const GameSetup game = makeGame(QDir(tmp).filePath(QStringLiteral("startup")), StartupPackages, StartupIniLines);
    const QString minimal = QDir(binDir()).filePath(QStringLiteral("bench_minimal_window"));
    const QString kelvo = QDir(binDir()).filePath(QStringLiteral("bench_kelvo_window"));
    const QStringList arguments { QStringLiteral("--config-dir"), game.root };
    // The floor builds as many widgets as the main window holds (not its dialogs).
    qsizetype widgets = 0;
    {
        // In a block of its own, so this window is destroyed before the start-up runs begin.
        const Window w = openWindow(game.root);
        const QList<QWidget *> all = w.main->findChildren<QWidget *>();
        // findChildren() does not return the window itself, hence the 1. Widgets inside dialogs
        // have the dialog as their window() and are left out: 250 children, 40 of them in dialogs,
        // give 1 + 210 = 211.
        widgets = 1 + std::count_if(all.begin(), all.end(), [&w](QWidget *c) { return c->window() == w.main.get(); });
    }
    const QStringList floorArguments { QStringLiteral("--widgets"), QString::number(widgets) };
    // One unmeasured run of each program, so that the first timed pair does not pay for loading
    // the files from disk.
    runProcess(minimal, floorArguments);
    runProcess(kelvo, arguments);
    QList<double> floors, values;
    // Each pair on one core, the pairs taking the cores in turn: this machine's cores differ
    // in speed, and a scheduler that kept one program on the slower one would decide the
    // ratio.
    const int cores = coreCount();
    for (int i = 0; i < runs; ++i) {
        // Both programs of a pair get the same core number. With 4 cores the pairs use 0, 1, 2, 3,
        // 0 and so on.
        const ProcessRun f = runProcess(minimal, floorArguments, Output::DevNull, i % cores);
        const ProcessRun k = runProcess(kelvo, arguments, Output::DevNull, i % cores);
        // One failed run drops the whole figure, since a pair with a missing half would spoil the
        // ratio; the suite then goes on with the next figure.
        if (f.exitStatus != 0 || k.exitStatus != 0) {
            note(QStringLiteral("a start-up run failed (%1, %2)").arg(f.exitStatus).arg(k.exitStatus));
            return;
        }
        floors.append(f.wallMs);
        values.append(k.wallMs);
    }
    // medianRatio() needs both lists in the same order, entry i of each from pair i. Its result
    // can differ from value / floor: values 13, 20, 40 over floors 10, 10, 50 have medians 20 and
    // 10, a ratio of 2, but pair ratios of 1.3, 2 and 0.8, with a median of 1.3.
    const double floor = median(floors), value = median(values), ratio = medianRatio(values, floors);
    printFigure({ QStringLiteral("3. start-up, %1 packages").arg(StartupPackages), value,
        QStringLiteral("Qt window, %1 widgets, 300-row list").arg(widgets), floor, QStringLiteral("ms"),
        QStringLiteral("<= 1.3x floor"), ratio <= 1.3, ratio });
    note(QStringLiteral("medians of %1 runs each, whole processes, ended once the window is shown and painted, each pair "
                        "on one core, the cores in turn; the ratio is the median of the %1 pairs' ratios")
             .arg(runs));
}

void figureRewrite(const QString &tmp, int runs)
{
    const QString folder = QDir(tmp).filePath(QStringLiteral("rewrite"));
    const QStringList names = packageNames(StartupPackages);
    const QString ini = QDir(folder).filePath(QStringLiteral("UT2004.ini"));
    const QString copy = QDir(folder).filePath(QStringLiteral("copy.ini"));
    writeFile(ini, generateGameIni(RewriteIniLines, names));
    const qint64 size = QFileInfo(ini).size();

    QList<double> floors, values;
    // Runs one round more than asked for, because round 0 is not recorded.
    for (int i = 0; i <= runs; ++i) {
        Clock::time_point start = Clock::now();
        // The copy goes to another file, so the INI itself is changed only by WriteEditPackages;
        // each round reads it as the round before left it.
        writeFileAtomically(copy, readWholeFile(ini));
        const double floor = msSince(start);
        // A different order each time, so every run really rewrites the lines.
        QStringList order = names;
        // Round 1 moves the first name to the end, round 2 the first two. The remainder keeps the
        // turning point inside the list when there are more rounds than names. Done before the
        // clock starts, so it is not part of the value.
        std::rotate(order.begin(), order.begin() + (i % names.size()), order.end());
        start = Clock::now();
        WriteEditPackages(ini, order, false);
        const double value = msSince(start);
        if (i > 0) { // the first round warms the caches
            floors.append(floor);
            values.append(value);
        }
    }
    const double floor = median(floors), value = median(values);
    printFigure({ QStringLiteral("4. WriteEditPackages, %1-line INI").arg(RewriteIniLines), value,
        QStringLiteral("copy (read + atomic write)"), floor, QStringLiteral("ms"), QStringLiteral("< 2x floor"),
        value < 2 * floor });
    note(QStringLiteral("INI of %1 MiB, %2 packages; median of %3 runs")
             .arg(double(size) / 1048576, 0, 'f', 1)
             .arg(StartupPackages)
             .arg(runs));
}

void figureMemory(const QString &tmp, const QString &logPath)
{
    const GameSetup game = makeGame(QDir(tmp).filePath(QStringLiteral("memory")), StartupPackages, StartupIniLines, logPath);
    const QString kelvo = QDir(binDir()).filePath(QStringLiteral("bench_kelvo_window"));
    const QString report = QDir(tmp).filePath(QStringLiteral("peak.txt"));
    const auto peakKb = [&](const QStringList &extra, int *status) {
        // Without this, a run that fails to write its report would leave the number of the run
        // before to be read as its own.
        QFile::remove(report);
        *status = runProcess(
            kelvo, QStringList { QStringLiteral("--config-dir"), game.root, QStringLiteral("--report"), report } + extra)
                      .exitStatus;
        QFile file(report);
        // A report that cannot be opened counts as 0, which the check below treats as a failed
        // run.
        return file.open(QIODevice::ReadOnly) ? file.readAll().toLong() : 0L;
    };
    int emptyStatus = 0, shownStatus = 0;
    // Two processes are needed because a process's peak never goes down again: the empty window
    // has to be measured in one that never showed the log.
    const long emptyKb = peakKb({}, &emptyStatus);
    const long shownKb = peakKb({ QStringLiteral("--compile") }, &shownStatus);
    if (emptyStatus != 0 || shownStatus != 0 || emptyKb <= 0 || shownKb <= 0) {
        note(QStringLiteral("a memory run failed (%1, %2)").arg(emptyStatus).arg(shownStatus));
        return;
    }
    const double logMiB = double(QFileInfo(logPath).size()) / 1048576;
    const double emptyMiB = double(emptyKb) / 1024, peakMiB = double(shownKb) / 1024;
    // The floor shown is the empty window plus the log once, the limit allows the log 1.6 times.
    // An empty window of 60 MiB and a log of 50 MiB give a floor of 110 and a limit of 140.
    printFigure({ QStringLiteral("5. peak memory, 1,000,000-line log shown"), peakMiB, QStringLiteral("empty Kelvo + log size"),
        emptyMiB + logMiB, QStringLiteral("MiB"),
        QStringLiteral("<= empty + 1.6 x log = %1 MiB").arg(1.6 * logMiB + emptyMiB, 0, 'f', 0),
        peakMiB <= 1.6 * logMiB + emptyMiB });
    // The same test as a single number: the goal is met when this ratio is at most 1.6. A peak of
    // 125 MiB with the sizes 60 and 50 gives 1.30.
    note(QStringLiteral("empty Kelvo %1 MiB, log %2 MiB: (peak - empty) / log = %3")
             .arg(emptyMiB, 0, 'f', 1)
             .arg(logMiB, 0, 'f', 1)
             .arg((peakMiB - emptyMiB) / logMiB, 0, 'f', 2));
}

void figureOutside(const QString &logPath, int runs)
{
    const QString make = QDir(binDir()).filePath(QStringLiteral("kelvo-make"));
    const QStringList makeArgs { QStringLiteral("--parse-log"), logPath, QStringLiteral("--format"), QStringLiteral("json") };
    const QStringList grepArgs { QStringLiteral("-c"), QStringLiteral("Error:"), logPath };
    // Unmeasured runs first, so that both programs and the log are already in the file cache when
    // the timing starts.
    runProcess(make, makeArgs, Output::Pipe);
    runProcess(QStringLiteral("grep"), grepArgs, Output::Pipe);
    QList<double> floors, values;
    const int cores = coreCount();
    for (int i = 0; i < runs; ++i) { // each pair on one core, the cores in turn, as for start-up
        const ProcessRun g = runProcess(QStringLiteral("grep"), grepArgs, Output::Pipe, i % cores);
        const ProcessRun k = runProcess(make, makeArgs, Output::Pipe, i % cores);
        // kelvo-make may end with 0 or 1; a higher or negative status drops the figure.
        if (g.exitStatus < 0 || k.exitStatus < 0 || k.exitStatus > 1) {
            note(QStringLiteral("a run failed (grep %1, kelvo-make %2)").arg(g.exitStatus).arg(k.exitStatus));
            return;
        }
        floors.append(g.wallMs);
        values.append(k.wallMs);
    }
    const double floor = median(floors), value = median(values), ratio = medianRatio(values, floors);
    printFigure({ QStringLiteral("6. kelvo-make --parse-log --format json"), value, QStringLiteral("grep -c \"Error:\""), floor,
        QStringLiteral("ms"), QStringLiteral("<= 1x floor"), ratio <= 1, ratio });
    note(QStringLiteral("1,000,000-line log of %1 MiB; whole processes, output read through a pipe, medians of %2 runs "
                        "each, each pair on one core, the cores in turn; the ratio is the median of the %2 pairs' ratios")
             .arg(double(QFileInfo(logPath).size()) / 1048576, 0, 'f', 1)
             .arg(runs));
}

// Index 0 is the program's name and is skipped. An option that takes a value consumes it with ++i;
// given last, without a value, it matches no branch and ends in the usage text and exit status 2.
Options parseOptions(const QStringList &arguments)
{
    Options options;
    for (int i = 1; i < arguments.size(); ++i) {
        if (arguments[i] == QLatin1String("--figures") && i + 1 < arguments.size()) {
            // The numbers given replace the default set. An entry that is no number becomes 0,
            // which selects nothing: "1,x" runs figure 1 alone.
            options.figures.clear();
            for (const QString &n : arguments[++i].split(u','))
                options.figures.insert(n.toInt());
        } else if (arguments[i] == QLatin1String("--small-log-only")) {
            options.smallLogOnly = true;
        } else if (arguments[i] == QLatin1String("--runs") && i + 1 < arguments.size()) {
            options.runs = arguments[++i].toInt();
        } else {
            std::fprintf(stderr, "usage: bench_suite [--figures 1,2,3,4,5,6] [--runs N] [--small-log-only]\n");
            std::exit(2);
        }
    }
    return options;
}

} // namespace

int main(int argc, char *argv[])
{
    // Built before the options are read: QApplication takes out the arguments it handles itself,
    // such as -platform, which parseOptions would otherwise reject.
    QApplication app(argc, argv);
    const Options options = parseOptions(QCoreApplication::arguments());
    // Every question of the compile command is answered Yes, every notice OK.
    setMessageHandler([](QWidget *, const MessageRequest &request) {
        // Nobody is there to press a button, so a message waiting for an answer would hold up the
        // compile and the measurement with it.
        return request.buttons.contains(MessageButton::Yes) ? MessageButton::Yes : MessageButton::OK;
    });

    for (const QString &line : machineDescription())
        std::printf("%s\n", line.toUtf8().constData());

    // Holds the logs and all the game folders made by the figures; its destructor removes them
    // when main returns, after an exception as well.
    QTemporaryDir tmp;
    const QString bigLog = tmp.filePath(QStringLiteral("big.log"));
    const QString smallLog = tmp.filePath(QStringLiteral("small.log"));
    // Both logs are written whichever figures are chosen, so each figure can be run alone.
    writeFile(bigLog, generateLog(BigLogLines));
    writeFile(smallLog, generateLog(SmallLogLines));
    std::printf("Logs: %d lines (%.1f MiB), %d lines (%.1f KiB)\n\n", BigLogLines, double(QFileInfo(bigLog).size()) / 1048576,
        SmallLogLines, double(QFileInfo(smallLog).size()) / 1024);
    printHeader();

    try {
        if (options.figures.count(1)) {
            // An absolute limit of 20 ms; the ratio is unused. The large log below is judged by 3
            // times its floor instead.
            figureLogToScreen(tmp.path(), smallLog, SmallLogLines, runsOr(options, 21), 20, 0);
            // Nine runs: on a virtual machine one run in three or four may take twice as
            // long, the new memory's first touches costing more, and a median of three
            // then shows the machine rather than Kelvo.
            if (!options.smallLogOnly)
                figureLogToScreen(tmp.path(), bigLog, BigLogLines, runsOr(options, 9), 0, 3);
        }
        if (options.figures.count(2))
            figureWaiting(tmp.path(), smallLog);
        if (options.figures.count(3))
            figureStartup(tmp.path(), runsOr(options, 15));
        if (options.figures.count(4))
            figureRewrite(tmp.path(), runsOr(options, 15));
        // The peaks come from child processes, so the memory this process used for the large log
        // in figure 1 does not count.
        if (options.figures.count(5))
            figureMemory(tmp.path(), bigLog);
        if (options.figures.count(6))
            figureOutside(bigLog, runsOr(options, 7));
    } catch (const std::exception &e) {
        // An exception ends the suite: the figures after it are not run and the exit status is 1.
        // A missed goal does not change the status; it shows only in the printed rows.
        std::fprintf(stderr, "bench_suite: %s\n", e.what());
        return 1;
    }
    std::printf("\nLoad average (1, 5, 15 min) at the end: %s\n", loadAverage().toUtf8().constData());
    return 0;
}
