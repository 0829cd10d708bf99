/*
 * Builds repeatable input for the benchmark programs, runs and times child processes, and prints
 * measured values beside their floors. The generators use no random source, so equal arguments
 * give equal bytes, and makeGame feeds two of them into one game folder. For a measurement,
 * runProcess turns a command into times and peak memory, median or medianRatio condenses repeated
 * runs, and printFigure lays the outcome out under printHeader's columns. Nothing is remembered
 * between calls except the files written. Failed writes and copies throw, while failed
 * measurements come back as fallback values such as -1.
 */
#include "BenchSupport.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSysInfo>
#include <QtGlobal>

#include <algorithm>
#include <cstdio>
#include <fcntl.h>
#include <sched.h>
#include <spawn.h>
#include <stdexcept>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

extern char **environ;

namespace Bench {

QByteArray generateLog(int lineCount)
{
    QByteArray log;
    // Reserving 80 bytes a line, a little above the average length, keeps the appends from
    // repeatedly reallocating a log that can reach tens of megabytes.
    log.reserve(qsizetype(lineCount) * 80);
    log += "Log: Log file open, 12/18/24 17:06:16\r\n";
    // Counting starts at 1 because the opening line is already written, so the total is lineCount
    // lines for any count of 1 or more.
    for (int i = 1; i < lineCount; ++i) {
        const int kind = i % 100;
        const QByteArray n = QByteArray::number(i);
        if (kind == 17) {
            log += "Error: G:\\Games\\UT2004\\MyModPackage\\Classes\\MyModActor" + n + ".uc(" + QByteArray::number(i % 900 + 1)
                + ") : Error, 'Wave': Bad command or expression\r\n";
        } else if (kind == 41 || kind == 83) {
            log += "Warning: G:\\Games\\UT2004\\MyModPackage\\Classes\\MyModActor" + n
                + ".uc(216) : Warning, 'CreditBonkX' : unreferenced local variable\r\n";
        } else {
            switch (kind % 4) {
            case 0:
                log += "Log: Parsing MyModPackage.MyModActor" + n + "\r\n";
                break;
            case 1:
                log += "Log: Compiling MyModPackage.MyModActor" + n + " (state Pickup, 12 functions)\r\n";
                break;
            case 2:
                log += "Log: FactoryCreateText: Class with ClassFactoryUC (0 1 ..\\MyModPackage\\Classes\\MyModActor" + n
                    + ".uc)\r\n";
                break;
            default:
                log += "Heading: --------------------MyModPackage" + n + " - Release--------------------\r\n";
                break;
            }
        }
    }
    return log;
}

// Numbers are padded to three digits, giving ModPackage000, ModPackage001 and so on; from 1000
// upward the name simply grows longer.
QStringList packageNames(int count)
{
    QStringList names;
    for (int i = 0; i < count; ++i)
        names.append(QStringLiteral("ModPackage%1").arg(i, 3, 10, QChar(u'0')));
    return names;
}

QByteArray generateGameIni(int lineCount, const QStringList &packages)
{
    QByteArray ini;
    int lines = 0;
    // Every line goes through add so that lines stays equal to what is in ini; the filler loop
    // relies on that count to stop.
    const auto add = [&](const QByteArray &line) {
        ini += line + "\r\n";
        ++lines;
    };
    add("[URL]");
    add("Protocol=unreal");
    add("Map=Index.ut2");
    add("");
    add("[Engine.Engine]");
    add("RenderDevice=D3DDrv.D3DRenderDevice");
    add("AudioDevice=ALAudio.ALAudioSubsystem");
    add("");
    add("[Editor.EditorEngine]");
    add("UseSound=True");
    add("CacheSizeMegs=32");
    for (const QString &name : packages)
        add("EditPackages=" + name.toLatin1());
    add("");
    // The fixed part takes 12 lines plus one per package. If that already reaches lineCount, no
    // filler is added and the file is longer than asked.
    for (int section = 0; lines < lineCount; ++section) {
        add("[ModPackage.Settings" + QByteArray::number(section) + "]");
        // Stopping at lineCount - 1 leaves room for the blank line that closes a section, so the
        // total lands exactly on lineCount. Values run on across sections: section 2, key 5 gets
        // number 65.
        for (int key = 0; key < 30 && lines < lineCount - 1; ++key)
            add("Setting" + QByteArray::number(key) + "=Value number " + QByteArray::number(section * 30 + key)
                + " of the mod's settings");
        if (lines < lineCount)
            add("");
    }
    return ini;
}

void writeFile(const QString &path, const QByteArray &bytes)
{
    // Missing parent folders are created first, since opening a file for writing does not create
    // them.
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(bytes) != bytes.size())
        throw std::runtime_error("cannot write " + path.toStdString());
}

QString binDir()
{
    return QCoreApplication::applicationDirPath();
}

QString standInCompiler()
{
    return QDir(binDir()).filePath(QStringLiteral("kelvo-ucc-standin"));
}

GameSetup makeGame(const QString &root, int packageCount, int iniLines, const QString &compilerLog, int sleepMs)
{
    GameSetup game;
    game.root = root;
    const QString gamePath = QDir(root).filePath(QStringLiteral("Game"));
    game.systemDir = QDir(gamePath).filePath(QStringLiteral("System"));
    game.iniPath = QDir(game.systemDir).filePath(QStringLiteral("UT2004.ini"));
    // The same names go into the game INI and the settings file, so both list the same packages in
    // the same order.
    const QStringList names = packageNames(packageCount);
    writeFile(game.iniPath, generateGameIni(iniLines, names));

    QByteArray settings = "[Main]\r\nbShowLog=false\r\nLanguage=int\r\n[Compiler]\r\nParams=-silent\r\nbBackup=False\r\n"
                          "[InstalledGames]\r\nNumGames=1\r\nActiveGame=0\r\nGame0=UT2004|"
        + gamePath.toUtf8() + "|UT2004.ini|True\r\n[Packages]\r\nNumPkg=" + QByteArray::number(packageCount) + "\r\n";
    for (int i = 0; i < packageCount; ++i)
        settings += "Package" + QByteArray::number(i) + "=" + names[i].toLatin1() + ",True\r\n";
    writeFile(QDir(root).filePath(QStringLiteral("kelvo.ini")), settings);

    if (!compilerLog.isEmpty()) {
        const QString ucc = QDir(game.systemDir).filePath(QStringLiteral("ucc"));
        // QFile::copy refuses to overwrite, so a copy left from an earlier call in this folder has
        // to go first.
        QFile::remove(ucc);
        if (!QFile::copy(standInCompiler(), ucc))
            throw std::runtime_error("cannot copy the stand-in compiler from " + standInCompiler().toStdString());
        QFile::setPermissions(ucc, QFile::permissions(ucc) | QFile::ExeOwner);
        // The log path is made absolute so that it does not depend on the directory the copied
        // program runs in.
        QByteArray control = "log=" + QFileInfo(compilerLog).absoluteFilePath().toUtf8() + "\n";
        if (sleepMs > 0) {
            writeFile(QDir(game.systemDir).filePath(QStringLiteral("printed.txt")), "Log: waiting\n");
            control += "stdout=printed.txt\npace=" + QByteArray::number(sleepMs) + "\n";
        } else {
            // An empty printed.txt is still written, which also clears the waiting line a previous
            // call with a delay may have left.
            writeFile(QDir(game.systemDir).filePath(QStringLiteral("printed.txt")), QByteArray());
            control += "stdout=printed.txt\n";
        }
        writeFile(QDir(game.systemDir).filePath(QStringLiteral("ucc-standin.ini")), control);
    }
    return game;
}

double msSince(Clock::time_point start)
{
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

double cpuMs()
{
    rusage usage {};
    getrusage(RUSAGE_SELF, &usage);
    const auto ms = [](const timeval &t) { return double(t.tv_sec) * 1000.0 + double(t.tv_usec) / 1000.0; };
    return ms(usage.ru_utime) + ms(usage.ru_stime);
}

// Takes the number from a line such as "VmHWM:   1234 kB" by dropping the six-character label and
// cutting at the next space. Gives -1 when the file or the line is absent.
long peakRssKb()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').value(0).toLong();
    }
    return -1;
}

// The list is taken by value, so sorting leaves the caller's run order intact, which medianRatio's
// pairing depends on. An even count averages the middle two: 4, 1, 3, 2 gives 2.5. An empty list
// gives 0.
double median(QList<double> values)
{
    if (values.isEmpty())
        return 0;
    std::sort(values.begin(), values.end());
    const qsizetype n = values.size();
    return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

int coreCount()
{
    // The affinity mask is counted rather than the installed cores, so a process restricted to two
    // cores gets 2. If the mask cannot be read, the answer is 1.
    cpu_set_t set;
    CPU_ZERO(&set);
    return sched_getaffinity(0, sizeof set, &set) == 0 ? CPU_COUNT(&set) : 1;
}

ProcessRun runProcess(const QString &program, const QStringList &arguments, Output output, int core)
{
    // storage owns the bytes that argv points into, so it must stay alive and unchanged until the
    // spawn has returned.
    std::vector<QByteArray> storage;
    storage.push_back(QFile::encodeName(program));
    for (const QString &a : arguments)
        storage.push_back(a.toLocal8Bit());
    std::vector<char *> argv;
    for (QByteArray &s : storage)
        argv.push_back(s.data());
    argv.push_back(nullptr);

    int pipeEnds[2] = { -1, -1 };
    // Close-on-exec keeps the original pipe ends out of the child; the duplicate made on
    // descriptor 1 does not carry the flag and stays open as its standard output.
    if (output == Output::Pipe && pipe2(pipeEnds, O_CLOEXEC) != 0)
        return {};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    if (output == Output::Pipe)
        posix_spawn_file_actions_adddup2(&actions, pipeEnds[1], 1);
    else
        posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);

    // A child takes its parent's cores: this process moves to the core for the spawn.
    cpu_set_t before;
    const bool pinned = core >= 0 && sched_getaffinity(0, sizeof before, &before) == 0;
    if (pinned) {
        cpu_set_t only;
        CPU_ZERO(&only);
        CPU_SET(core, &only);
        sched_setaffinity(0, sizeof only, &only);
    }
    ProcessRun run;
    // The clock starts after the move to the core, so changing the mask is not part of the
    // measured time.
    const Clock::time_point start = Clock::now();
    pid_t pid = 0;
    // posix_spawnp searches PATH, so a bare name such as grep works, and it returns an error
    // number directly, with 0 for success.
    const bool started = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ) == 0;
    // The old mask comes back before the pipe is read; otherwise this thread would compete with
    // the child for its one core and pass the restriction on to later children.
    if (pinned)
        sched_setaffinity(0, sizeof before, &before);
    posix_spawn_file_actions_destroy(&actions);
    if (output == Output::Pipe) {
        // The parent's write end must be closed before reading, or the read would never see the
        // end of the output.
        close(pipeEnds[1]);
        char buffer[65536];
        // Draining comes before wait4 because a child blocked on a full pipe would never exit.
        while (started && read(pipeEnds[0], buffer, sizeof buffer) > 0) { }
        close(pipeEnds[0]);
    }
    if (!started)
        return run;
    int status = 0;
    rusage usage {};
    // wait4 reports the usage of this one child, where getrusage with RUSAGE_CHILDREN would add up
    // all those waited for so far.
    wait4(pid, &status, 0, &usage);
    run.wallMs = msSince(start);
    const auto msOf = [](const timeval &v) { return double(v.tv_sec) * 1000.0 + double(v.tv_usec) / 1000.0; };
    run.cpuMs = msOf(usage.ru_utime) + msOf(usage.ru_stime);
    // Linux gives this in KiB. A spawned child can inherit its parent's high-water mark, so a
    // small program may show the benchmark's own peak.
    run.maxRssKb = usage.ru_maxrss;
    run.exitStatus = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return run;
}

void printHeader()
{
    // The column widths repeat those in printFigure's format string; change both together.
    std::printf("%-46s %12s   %-34s %12s %7s   %-22s %s\n", "figure", "measured", "floor", "floor value", "ratio", "goal", "met");
}

double medianRatio(const QList<double> &values, const QList<double> &floors)
{
    QList<double> ratios;
    // Pairs by index, ignores the surplus of the longer list and skips floors that are not
    // positive. Values 10 and 30 over floors 5 and 10 give ratios 2 and 3, hence 2.5, while
    // dividing the two medians would give 2.67.
    for (qsizetype i = 0; i < values.size() && i < floors.size(); ++i) {
        if (floors[i] > 0)
            ratios.append(values[i] / floors[i]);
    }
    return median(ratios);
}

void printFigure(const Figure &f)
{
    const QByteArray value = (QString::number(f.value, 'f', f.value < 10 ? 2 : 1) + u' ' + f.unit).toUtf8();
    const QByteArray floorValue = f.floorName.isEmpty()
        ? QByteArray("-")
        : (QString::number(f.floor, 'f', f.floor < 10 ? 2 : 1) + u' ' + f.unit).toUtf8();
    // A ratio set by the caller wins, then value / floor; with neither available r is 0 and a dash
    // is printed.
    const double r = f.ratio > 0 ? f.ratio : f.floor > 0 ? f.value / f.floor : 0;
    const QByteArray ratio = r > 0 ? QByteArray::number(r, 'f', 2) + "x" : QByteArray("-");
    std::printf("%-46s %12s   %-34s %12s %7s   %-22s %s\n", f.name.toUtf8().constData(), value.constData(),
        f.floorName.isEmpty() ? "-" : f.floorName.toUtf8().constData(), floorValue.constData(), ratio.constData(),
        f.goal.toUtf8().constData(), f.met ? "yes" : "NO");
    // Flushing after each row shows progress during long runs and keeps rows in order with what
    // child processes write.
    std::fflush(stdout);
}

QString loadAverage()
{
    QFile file(QStringLiteral("/proc/loadavg"));
    if (!file.open(QIODevice::ReadOnly))
        return QStringLiteral("?");
    const QList<QByteArray> parts = file.readAll().split(' ');
    return QString::fromLatin1(parts.mid(0, 3).join(' '));
}

QStringList machineDescription()
{
    QString cpu = QStringLiteral("?");
    QFile cpuinfo(QStringLiteral("/proc/cpuinfo"));
    if (cpuinfo.open(QIODevice::ReadOnly)) {
        for (const QByteArray &line : cpuinfo.readAll().split('\n')) {
            // The model name is repeated for every logical processor, so the first is enough;
            // where no such line exists the question mark stays.
            if (line.startsWith("model name")) {
                cpu = QString::fromLatin1(line.mid(line.indexOf(':') + 1).trimmed());
                break;
            }
        }
    }
    long memKb = 0;
    QFile meminfo(QStringLiteral("/proc/meminfo"));
    if (meminfo.open(QIODevice::ReadOnly)) {
        for (const QByteArray &line : meminfo.readAll().split('\n')) {
            if (line.startsWith("MemTotal:"))
                memKb = line.mid(9).trimmed().split(' ').value(0).toLong();
        }
    }
    // The core count here is that of all online processors, which can exceed coreCount when this
    // process is restricted. Memory goes from KiB to GiB by two divisions: 16384000 prints as
    // 15.6.
    return {
        QStringLiteral("CPU: %1, %2 cores").arg(cpu).arg(sysconf(_SC_NPROCESSORS_ONLN)),
        QStringLiteral("Memory: %1 GiB").arg(double(memKb) / 1024 / 1024, 0, 'f', 1),
        QStringLiteral("System: %1, Qt %2, build type %3")
            .arg(QSysInfo::prettyProductName(), QString::fromLatin1(qVersion()), QStringLiteral(KELVO_BENCH_BUILD_TYPE)),
        QStringLiteral("Load average (1, 5, 15 min) at start: %1").arg(loadAverage()),
    };
}

} // namespace Bench
