// The window while the order check indexes a large game folder: 25 packages of 200
// classes (5,000 .uc files, about 20 MB), no index kept from an earlier run. A timer
// ticking every 5 ms on the window's thread measures the longest time the event loop
// did not answer, from the moment the window has been shown and painted until the
// check's result is on show; then again for a check after one file changed.
//   bench_order_window [--keep DIR]
#include "BenchSupport.h"

#include "core/AppPaths.h"
#include "core/AppState.h"
#include "ui/AppWindows.h"
#include "ui/CarbonStyle.h"
#include "ui/OrderDoctor.h"
#include "ui/fMain.h"

#include <QApplication>
#include <QDir>
#include <QTemporaryDir>
#include <QTimer>

#include <cstdio>

using namespace Bench;

namespace {

constexpr int Packages = 25;
constexpr int ClassesPerPackage = 200;

// A class extending one of the package before (or a stock class), with a body of
// code, comments and default properties so the file is about 4 KB.
QByteArray classSource(const QStringList &names, int p, int c)
{
    const QByteArray name = names[p].toLatin1() + "C" + QByteArray::number(c);
    const QByteArray super
        = p == 0 ? QByteArray("Actor") : names[p - 1].toLatin1() + "C" + QByteArray::number(c % ClassesPerPackage);
    QByteArray s = "// " + name + "\r\nclass " + name + " extends " + super + ";\r\n\r\nvar int Count;\r\nvar " + super
        + " Partner;\r\n\r\n";
    for (int f = 0; s.size() < 3800; ++f) {
        s += "/* Step " + QByteArray::number(f) + " of the work. */\r\nfunction int Step" + QByteArray::number(f)
            + "(int Amount)\r\n{\r\n\tlocal " + super + " Other;\r\n\tOther = " + super
            + "(Partner);\r\n\tif (Other != None)\r\n\t\tCount += Amount; // add\r\n\treturn Count;\r\n}\r\n\r\n";
    }
    s += "defaultproperties\r\n{\r\n\tCount=1\r\n}\r\n";
    return s;
}

struct Stall {
    double longestMs = 0;
    double totalMs = 0;
    bool checkedAfterStart = false;
};

// Runs the event loop until the watch reports a check, timing the gaps between ticks.
Stall measure(TfrmMain *w)
{
    Stall stall;
    QEventLoop loop;
    QTimer tick;
    tick.setInterval(5);
    auto last = Clock::now();
    const auto start = last;
    QObject::connect(&tick, &QTimer::timeout, [&] {
        const auto now = Clock::now();
        stall.longestMs = std::max(stall.longestMs, std::chrono::duration<double, std::milli>(now - last).count());
        last = now;
    });
    QObject::connect(&w->orderDoctor()->watch(), &PackageWatch::checked, &loop, [&] {
        stall.checkedAfterStart = true;
        loop.quit();
    });
    QTimer::singleShot(120000, &loop, &QEventLoop::quit);
    tick.start();
    loop.exec();
    stall.totalMs = msSince(start);
    return stall;
}

} // namespace

int main(int argc, char *argv[])
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QTemporaryDir dir;
    QString keep;
    for (int i = 1; i + 1 < argc; ++i) {
        if (qstrcmp(argv[i], "--keep") == 0)
            keep = QString::fromLocal8Bit(argv[i + 1]);
    }
    const QString root = keep.isEmpty() ? dir.path() : keep;
    qputenv("XDG_CACHE_HOME", QDir(root).filePath(QStringLiteral("cache")).toLocal8Bit());
    QDir(QDir(root).filePath(QStringLiteral("cache"))).removeRecursively();

    QApplication app(argc, argv);
    applyCarbonStyle(app);
    const GameSetup game = makeGame(root, Packages, 200);
    const QStringList names = packageNames(Packages);
    const QString gamePath = QDir(root).filePath(QStringLiteral("Game"));
    QString changed;
    for (int p = 0; p < Packages; ++p) {
        for (int c = 0; c < ClassesPerPackage; ++c) {
            changed = QStringLiteral("%1/%2/Classes/%2C%3.uc").arg(gamePath, names[p]).arg(c);
            writeFile(changed, classSource(names, p, c));
        }
    }
    AppPaths::setConfigDirOverride(game.root);

    printHeader();
    AppState state;
    const std::unique_ptr<TfrmMain> window = createAppWindows(state);
    window->show();
    QApplication::processEvents();
    const bool busy = !window->orderDoctor()->watch().hasResult();
    const Stall first = measure(window.get());
    std::printf("first check of %d files: %.0f ms after the window was shown (%s)\n", Packages * ClassesPerPackage, first.totalMs,
        busy ? "running when measuring began" : "done before measuring began");

    writeFile(changed, classSource(names, Packages - 1, ClassesPerPackage - 1) + "// changed\r\n");
    window->orderDoctor()->recheck();
    const Stall second = measure(window.get());

    printFigure({ QStringLiteral("longest event-loop stall while indexing 5,000 files"), first.longestMs,
        QStringLiteral("timer interval"), 5, QStringLiteral("ms"), QStringLiteral("<= 50 ms"), first.longestMs <= 50 });
    printFigure({ QStringLiteral("longest stall while checking again after one edit"), second.longestMs,
        QStringLiteral("timer interval"), 5, QStringLiteral("ms"), QStringLiteral("<= 50 ms"), second.longestMs <= 50 });
    std::printf("second check: %.0f ms; load %s\n", second.totalMs, qPrintable(loadAverage()));
    return 0;
}
