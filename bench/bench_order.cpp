// The package order check against its floor measured in the same run:
//   7. kelvo-make --check-order over a game folder of 50 packages and 5,000 .uc files
//      (about 50 MB), and 40 compiled stock packages in System (whose classes the index
//      keeps), against grep -rci extends over the same folder read through a pipe,
//      whole processes, the files in the page cache: once building the index (no index
//      kept from an earlier run), once with the index an earlier run kept;
// and, for the window, SourceIndex::refresh in this process: the first index, a
// refresh with nothing changed, and one with a single file changed.
//   bench_order [--runs N] [--keep DIR]
#include "BenchSupport.h"

#include "packages/PackageOrder.h"
#include "support/PackageBuilder.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <cstdio>
#include <fcntl.h>
#include <sys/resource.h>
#include <vector>

using namespace Bench;

namespace {

constexpr int Packages = 50;
constexpr int ClassesPerPackage = 100;
constexpr int FileBytes = 10 * 1024;
// Stock packages without sources, shaped like a UT2004 System folder's larger ones.
constexpr int CompiledPackages = 40;
constexpr int CompiledNames = 3000;
constexpr int CompiledExports = 2000;
constexpr int CompiledClasses = 300;
constexpr int CompiledObjectBytes = 512;

QByteArray packageName(int p)
{
    return "WeaponPack" + QByteArray::number(p + 1).rightJustified(2, '0');
}

QByteArray className(int p, int c)
{
    return "WP" + QByteArray::number(p + 1).rightJustified(2, '0') + "Gun" + QByteArray::number(c + 1).rightJustified(3, '0');
}

// A class of package p shaped like a weapon pack's: it extends a class of an earlier
// package (the shared base package for most), names others in variable types, casts,
// class literals and default properties, and holds comments and strings that name
// classes too (which must be ignored).
QByteArray classSource(int p, int c)
{
    const auto earlier = [&](int salt) {
        const int q = p == 0 ? 0 : (salt * 7 + c) % (p + 1);
        const int k = q == p ? (c + ClassesPerPackage - 1 - salt % 3) % ClassesPerPackage : (c * 13 + salt) % ClassesPerPackage;
        return std::pair<QByteArray, QByteArray>(packageName(q), className(q, q == p && k >= c ? 0 : k));
    };
    const auto [superPackage, superClass] = earlier(1);
    QByteArray s;
    s.reserve(FileBytes + 1024);
    s += "//=============================================================================\r\n";
    s += "// " + className(p, c) + ": part of " + packageName(p) + ".\r\n";
    s += "// Written for the order benchmark; class'Nowhere.Thing' in a comment names nothing.\r\n";
    s += "//=============================================================================\r\n";
    s += "class " + className(p, c) + " extends " + (c == 0 && p > 0 ? superPackage + "." : QByteArray())
        + (c == 0 && p == 0 ? QByteArray("Weapon") : superClass) + "\r\n\tconfig(User);\r\n\r\n";
    s += "#exec OBJ LOAD FILE=Textures\\" + packageName(p) + "Tex.utx PACKAGE=" + packageName(p) + "\r\n\r\n";
    s += "var() config int AmmoAmount;\r\nvar class<" + earlier(2).second + "> FireClass;\r\nvar array<Pawn> Targets;\r\n";
    s += "var " + earlier(3).second + " Partner;\r\nvar localized string Description;\r\n\r\n";
    for (int f = 0; s.size() < FileBytes - 600; ++f) {
        const auto [castPackage, castClass] = earlier(4 + f);
        s += "/* Fires the weapon: " + QByteArray::number(f) + ".\r\n   Called by the pawn when the trigger is pulled. */\r\n";
        s += "simulated function bool FireMode" + QByteArray::number(f) + "(Pawn Shooter, optional float Rate)\r\n{\r\n";
        s += "\tlocal " + castClass + " Other;\r\n\tlocal int i;\r\n\r\n";
        s += "\tOther = " + castClass + "(Shooter.Weapon); // cast to the base class\r\n";
        s += "\tif (Other != None && Other.AmmoAmount > 0)\r\n\t{\r\n";
        s += "\t\tSpawn(class'" + castPackage + "." + castClass + "', self,, Location);\r\n";
        s += "\t\tLog(\"Fired \" $ \"" + castClass + "(\" @ Other @ \"at\" @ Level.TimeSeconds);\r\n\t}\r\n";
        s += "\tfor (i = 0; i < Targets.Length; i++)\r\n";
        s += "\t\tTargets[i].TakeDamage(10, Instigator, Location, vect(0,0,0), class'DamageType');\r\n";
        s += "\treturn Super.FireMode" + QByteArray::number(f) + "(Shooter, Rate);\r\n}\r\n\r\n";
    }
    s += "defaultproperties\r\n{\r\n\tAmmoAmount=30\r\n\tFireClass=Class'" + earlier(5).first + "." + earlier(5).second + "'\r\n";
    s += "\tDescription=\"A gun of " + packageName(p) + "\"\r\n\tItemClass=\"" + packageName(Packages - 1) + "."
        + className(Packages - 1, 0) + "\"\r\n}\r\n";
    return s;
}

struct Game {
    QString settings;
    QString gamePath;
    QStringList order;
    qint64 bytes = 0;
    int files = 0;
    qint64 compiledBytes = 0;
};

// A compiled stock package: names, classes first, then other objects, each with data.
QByteArray compiledPackage(int n)
{
    PackageBuilder b(128);
    // The stock classes the weapon packs build on.
    const QList<QByteArray> stock = n == 0 ? QList<QByteArray> { "Object" }
        : n == 1                           ? QList<QByteArray> { "Actor", "Inventory", "Weapon" }
                                           : QList<QByteArray> {};
    for (const QByteArray &name : stock)
        b.addClass(name);
    for (int i = 0; i < CompiledNames - CompiledExports; ++i)
        b.nameOf("Name" + QByteArray::number(n) + "_" + QByteArray::number(i));
    for (int e = 0; e < CompiledExports; ++e) {
        const QByteArray name = "Stock" + QByteArray::number(n) + "Object" + QByteArray::number(e);
        if (e < CompiledClasses)
            b.addClass(name);
        else
            b.addObject(name);
        b.exports.last().serialSize = CompiledObjectBytes;
    }
    return b.bytes();
}

// The list puts the base package (WeaponPack01) third from last, so that the packages
// between use it before it is built: the check has errors to print.
Game makeGame(const QString &root)
{
    Game g;
    g.gamePath = QDir(root).filePath(QStringLiteral("Game"));
    g.order = QStringList { QStringLiteral("Core"), QStringLiteral("Engine") };
    for (int p = 1; p < Packages; ++p) {
        if (p == Packages - 2)
            g.order.append(QString::fromLatin1(packageName(0)));
        g.order.append(QString::fromLatin1(packageName(p)));
    }
    for (int p = 0; p < Packages; ++p) {
        for (int c = 0; c < ClassesPerPackage; ++c) {
            const QByteArray source = classSource(p, c);
            writeFile(
                QDir(g.gamePath).filePath(QString::fromLatin1(packageName(p) + "/Classes/" + className(p, c) + ".uc")), source);
            g.bytes += source.size();
            ++g.files;
        }
    }
    QByteArray ini = "[Editor.EditorEngine]\r\nCacheSizeMegs=32\r\n";
    for (const QString &name : std::as_const(g.order))
        ini += "EditPackages=" + name.toLatin1() + "\r\n";
    writeFile(QDir(g.gamePath).filePath(QStringLiteral("System/UT2004.ini")), ini);
    for (int n = 0; n < CompiledPackages; ++n) {
        const QString name = n == 0 ? QStringLiteral("Core")
            : n == 1                ? QStringLiteral("Engine")
                                    : QStringLiteral("Stock%1").arg(n);
        const QByteArray bytes = compiledPackage(n);
        writeFile(QDir(g.gamePath).filePath(QStringLiteral("System/") + name + QStringLiteral(".u")), bytes);
        g.compiledBytes += bytes.size();
    }
    g.settings = QDir(root).filePath(QStringLiteral("kelvo.ini"));
    writeFile(g.settings,
        "[Compiler]\r\nParams=-silent\r\n[InstalledGames]\r\nNumGames=1\r\nActiveGame=0\r\nGame0=UT2004|" + g.gamePath.toUtf8()
            + "|UT2004.ini|True\r\n");
    return g;
}

// A whole process, output thrown away: wall time and processor time (user + system),
// which a busy machine stretches less than the wall time.
QString ms(double value)
{
    return QString::number(value, 'f', value < 10 ? 2 : 1) + QStringLiteral(" ms");
}

void note(const QString &text)
{
    std::printf("    %s\n", text.toUtf8().constData());
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    int runs = 11;
    QString keep;
    const QStringList args = QCoreApplication::arguments();
    for (int i = 1; i < args.size(); ++i) {
        if (args[i] == QLatin1String("--runs") && i + 1 < args.size()) {
            runs = args[++i].toInt();
        } else if (args[i] == QLatin1String("--keep") && i + 1 < args.size()) {
            keep = args[++i];
        } else {
            std::fprintf(stderr, "usage: bench_order [--runs N] [--keep DIR]\n");
            return 2;
        }
    }
    for (const QString &line : machineDescription())
        std::printf("%s\n", line.toUtf8().constData());
    QTemporaryDir tmp;
    const QString root = keep.isEmpty() ? tmp.path() : keep;
    const Game game = makeGame(root);
    std::printf("Game folder: %d packages, %d .uc files, %.1f MiB; System: %d compiled packages, %.1f MiB\n\n", Packages,
        game.files, double(game.bytes) / 1048576, CompiledPackages, double(game.compiledBytes) / 1048576);
    printHeader();

    const QString make = QDir(binDir()).filePath(QStringLiteral("kelvo-make"));
    const QStringList makeArgs { QStringLiteral("--settings"), game.settings, QStringLiteral("--check-order") };
    const QStringList grepArgs { QStringLiteral("-rci"), QStringLiteral("extends"), game.gamePath };
    // kelvo-make keeps its index in the cache folder: here one of the benchmark's own.
    const QString cache = QDir(root).filePath(QStringLiteral("cache"));
    qputenv("XDG_CACHE_HOME", QFile::encodeName(cache));
    const auto forgetIndex = [&] { QDir(cache).removeRecursively(); };
    // The first runs fill the page cache.
    const ProcessRun first = runProcess(make, makeArgs);
    runProcess(QStringLiteral("grep"), grepArgs, Output::Pipe);
    if (first.exitStatus != 1) {
        std::fprintf(stderr, "bench_order: kelvo-make --check-order gave %d, not 1 (errors found)\n", first.exitStatus);
        return 1;
    }
    QList<double> floors, cold, warm, floorsCpu, coldCpu, warmCpu;
    for (int i = 0; i < runs; ++i) {
        const ProcessRun g = runProcess(QStringLiteral("grep"), grepArgs, Output::Pipe);
        forgetIndex();
        const ProcessRun c = runProcess(make, makeArgs); // builds the index and keeps it
        const ProcessRun w = runProcess(make, makeArgs); // reads the kept index, no source file
        floors.append(g.wallMs);
        cold.append(c.wallMs);
        warm.append(w.wallMs);
        floorsCpu.append(g.cpuMs);
        coldCpu.append(c.cpuMs);
        warmCpu.append(w.cpuMs);
    }
    const double floor = median(floors), coldMs = median(cold), warmMs = median(warm);
    printFigure({ QStringLiteral("7. kelvo-make --check-order, index built"), coldMs, QStringLiteral("grep -rci extends"), floor,
        QStringLiteral("ms"), QStringLiteral("<= 2x floor"), coldMs <= 2 * floor });
    printFigure({ QStringLiteral("7. kelvo-make --check-order, index kept"), warmMs, QStringLiteral("grep -rci extends"), floor,
        QStringLiteral("ms"), QStringLiteral("<= 2x floor"), warmMs <= 2 * floor });
    note(QStringLiteral("whole processes, alternating, median of %1 runs each; kelvo-make --version alone: %2")
             .arg(runs)
             .arg(ms(runProcess(make, { QStringLiteral("--version") }).wallMs)));
    note(QStringLiteral("processor time (user + system): grep %1, index built %2 (%3x), index kept %4 (%5x)")
             .arg(ms(median(floorsCpu)), ms(median(coldCpu)))
             .arg(median(coldCpu) / median(floorsCpu), 0, 'f', 2)
             .arg(ms(median(warmCpu)))
             .arg(median(warmCpu) / median(floorsCpu), 0, 'f', 2));

    // The compiled packages' classes are kept in the index file with the scans: a run with
    // the index kept dates them and reads none. Against runs that find them set aside,
    // each measured after an untimed run that brought the index up to date.
    {
        const QDir system(QDir(game.gamePath).filePath(QStringLiteral("System")));
        const QString aside = QDir(root).filePath(QStringLiteral("compiled-aside"));
        QDir().mkpath(aside);
        const QStringList compiled = system.entryList({ QStringLiteral("*.u") }, QDir::Files);
        const auto moveAll = [&](const QDir &from, const QDir &to) {
            for (const QString &name : compiled)
                QFile::rename(from.filePath(name), to.filePath(name));
        };
        QList<double> with, without, withCpu, withoutCpu, reading, readingCpu;
        for (int i = 0; i < runs; ++i) {
            const ProcessRun w = runProcess(make, makeArgs);
            moveAll(system, QDir(aside));
            runProcess(make, makeArgs);
            const ProcessRun o = runProcess(make, makeArgs);
            moveAll(QDir(aside), system);
            const ProcessRun r = runProcess(make, makeArgs); // reads every compiled package again
            with.append(w.wallMs);
            withCpu.append(w.cpuMs);
            without.append(o.wallMs);
            withoutCpu.append(o.cpuMs);
            reading.append(r.wallMs);
            readingCpu.append(r.cpuMs);
        }
        note(QStringLiteral("index kept, the %1 compiled packages' classes in it: %2 (processor %3); reading them all again: "
                            "%4 (processor %5); with them set aside: %6 (processor %7); medians of %8")
                 .arg(compiled.size())
                 .arg(ms(median(with)), ms(median(withCpu)), ms(median(reading)), ms(median(readingCpu)), ms(median(without)),
                     ms(median(withoutCpu)))
                 .arg(runs));
    }

    // What the window pays: the index built once, then refreshed.
    SourceIndex index;
    Clock::time_point start = Clock::now();
    SourceSnapshot snapshot = index.refresh(game.gamePath, game.order);
    const double built = msSince(start);
    start = Clock::now();
    const OrderReport report = checkPackageOrder(snapshot, game.order);
    const double checked = msSince(start);
    start = Clock::now();
    const OrderFix fix = planOrderFix(snapshot, game.order);
    const double fixed = msSince(start);
    QList<double> unchanged, oneChanged;
    const QString touched = snapshot.packages[5].classes[7].file;
    for (int i = 0; i < runs; ++i) {
        start = Clock::now();
        snapshot = index.refresh(game.gamePath, game.order);
        unchanged.append(msSince(start));
        QFile file(touched);
        if (file.open(QIODevice::Append))
            file.write("// changed\r\n");
        file.close();
        start = Clock::now();
        snapshot = index.refresh(game.gamePath, game.order);
        oneChanged.append(msSince(start));
    }
    note(QStringLiteral("in process: first index %1 (%2 files read), check %3 (%4 errors, %5 warnings), fix %6 (%7 moves)")
             .arg(ms(built))
             .arg(game.files)
             .arg(ms(checked))
             .arg(report.errorCount())
             .arg(report.warningCount())
             .arg(ms(fixed))
             .arg(fix.moves.size()));
    const QString indexFile = QDir(root).filePath(QStringLiteral("bench.idx"));
    start = Clock::now();
    index.save(indexFile);
    const double saved = msSince(start);
    SourceIndex loaded;
    start = Clock::now();
    loaded.load(indexFile);
    const double read = msSince(start);
    note(QStringLiteral("index file of %1 MiB: written in %2, read in %3")
             .arg(double(QFileInfo(indexFile).size()) / 1048576, 0, 'f', 1)
             .arg(ms(saved), ms(read)));
    note(QStringLiteral("refresh, nothing changed: %1 (0 files read); one file changed: %2 (%3 file read); medians of %4")
             .arg(ms(median(unchanged)), ms(median(oneChanged)))
             .arg(snapshot.filesRead)
             .arg(runs));
    std::printf("\nLoad average (1, 5, 15 min) at the end: %s\n", loadAverage().toUtf8().constData());
    return 0;
}
