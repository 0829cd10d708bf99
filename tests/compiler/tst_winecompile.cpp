// The Windows build of the stand-in compiler, run as ucc.exe by the real Wine: the log
// it writes for Windows-style LOG= and ABSLOG= names is the one the run reads, and
// kelvo-make prints the files of its errors as this machine's paths.
#include "compiler/CompileRun.h"
#include "core/LineFile.h"
#include "support/TestSupport.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// The path counts from the System folder and the lines end in CR LF, as a Windows compiler writes
// them. The first test compares these three lines with the log in the outcome; in the second the
// path and the 12 come back as a host path followed by ":12: error:".
const QByteArray ErrorLog = "Log: Log file open, 01/02/25 10:00:00\r\n"
                            "Error: ..\\MyMod\\Classes\\MyActor.uc(12) : Error, Unexpected end of file\r\n"
                            "Log: Failure - 1 error(s), 0 warning(s)\r\n";

// Wine maps drive Z: to the root of the host, so /tmp/x/Game becomes Z:\tmp\x\Game. The path given
// must be absolute, or the result would count from the current folder of Z:.
QString windowsPath(const QString &hostPath)
{
    return QStringLiteral("Z:") + QString(hostPath).replace(u'/', u'\\');
}

} // namespace

// The tests share the one Wine prefix that initTestCase makes, but each run works in a game folder
// of its own name, so the logs of one run cannot be taken for those of another.
class TestWineCompile : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();
    void logNamedTheWindowsWay_isFound_data();
    void logNamedTheWindowsWay_isFound();
    void kelvoMake_printsHostPaths();

private:
    // The game folder for a test: outside the prefix (drive Z:) or inside its drive C:.
    QString makeGame(const QString &where, const QString &name) const;
    QString run(const QString &program, const QStringList &args, int seconds);

    QTemporaryDir m_dir;
    // Stays empty when initTestCase skips before setting it; cleanupTestCase then finds no such
    // folder and starts no wineserver.
    QString m_prefix;
    QString m_exe;
    QString m_wineserver;
};

void TestWineCompile::initTestCase()
{
    m_exe = QStringLiteral(KELVO_BIN_DIR "/kelvo-ucc-standin-win64.exe");
    const QString wine = QStandardPaths::findExecutable(QStringLiteral("wine"));
    m_wineserver = QStandardPaths::findExecutable(QStringLiteral("wineserver"));
    // A skip in initTestCase leaves out all the tests, so a machine without Wine reports them as
    // skipped and not as failed.
    if (wine.isEmpty() || m_wineserver.isEmpty())
        QSKIP("wine is not on the PATH; install wine and wine64 (scripts/setup.sh does) to run ucc.exe here");
    if (!QFileInfo::exists(m_exe))
        QSKIP("the Windows stand-in compiler was not built: install g++-mingw-w64-x86-64-posix (scripts/setup.sh does) and "
              "configure again");

    // The runs inherit this environment: a prefix of the test's own, quiet, no windows.
    m_prefix = QFileInfo(m_dir.path()).canonicalFilePath() + QStringLiteral("/prefix");
    qputenv("WINEPREFIX", m_prefix.toLocal8Bit());
    qputenv("WINEDEBUG", "-all");
    // The empty entry for mscoree and mshtml keeps wineboot from offering to install Mono and
    // Gecko, and turning winemenubuilder off keeps menu entries out of the user's desktop.
    qputenv("WINEDLLOVERRIDES", "mscoree,mshtml=;winemenubuilder.exe=d");
    qunsetenv("DISPLAY");
    qunsetenv("WAYLAND_DISPLAY");
    const QString failure = run(wine, { QStringLiteral("wineboot"), QStringLiteral("--init") }, 240);
    // An exit code of 0 is not enough: drive C: must exist in the prefix too, because two of the
    // rows write below it. If only the drive is missing, the skip message ends after its colon.
    if (!failure.isEmpty() || !QFileInfo::exists(m_prefix + QStringLiteral("/dosdevices/c:")))
        QSKIP(qPrintable(QStringLiteral("Wine cannot make a prefix here: ") + failure));
    // The "drive C" row logs to C:\logs\b.log, which needs this folder.
    QVERIFY(QDir().mkpath(m_prefix + QStringLiteral("/drive_c/logs")));
}

void TestWineCompile::cleanupTestCase()
{
    // A wineserver left running would keep writing into the folder being removed.
    if (!m_wineserver.isEmpty() && QFileInfo::exists(m_prefix)) {
        // -k ends the server of this WINEPREFIX and -w returns once it is gone, hence the order.
        // The results are ignored, so a failed cleanup fails no test.
        run(m_wineserver, { QStringLiteral("-k") }, 30);
        run(m_wineserver, { QStringLiteral("-w") }, 30);
    }
}

// Runs a program to its end. An empty result means success; otherwise the text says whether the
// start, the time limit or the exit code was the trouble.
QString TestWineCompile::run(const QString &program, const QStringList &args, int seconds)
{
    QProcess process;
    // With the channels merged, readAll() below puts the program's error output into the failure
    // message too.
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(program, args);
    // A program that reads its input gets the end of it at once and does not hang until the time
    // limit.
    process.closeWriteChannel();
    if (!process.waitForStarted(10000))
        return QStringLiteral("%1 did not start: %2").arg(program, process.errorString());
    if (!process.waitForFinished(seconds * 1000)) {
        process.kill();
        process.waitForFinished(5000);
        return QStringLiteral("%1 %2 did not finish in time").arg(program, args.join(u' '));
    }
    // The exit code is valid only after a normal exit, so the status is tested first.
    if (process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0)
        return QStringLiteral("%1 %2 failed (exit code %3): %4")
            .arg(program, args.join(u' '))
            .arg(process.exitCode())
            .arg(QString::fromLocal8Bit(process.readAll()));
    return {};
}

QString TestWineCompile::makeGame(const QString &where, const QString &name) const
{
    const QString root = where == QLatin1String("C:") ? m_prefix + QStringLiteral("/drive_c/") + name
                                                      : QFileInfo(m_dir.path()).canonicalFilePath() + u'/' + name;
    const QString system = root + QStringLiteral("/System");
    // Logs is needed in both places: Logs\b.log lands inside System, ..\Logs\b.log beside it.
    for (const QString &folder :
        { system + QStringLiteral("/Logs"), root + QStringLiteral("/Logs"), root + QStringLiteral("/MyMod/Classes") })
        QDir().mkpath(folder);
    QFile::copy(m_exe, system + QStringLiteral("/ucc.exe"));
    TestSupport::writeBytes(root + QStringLiteral("/MyMod/Classes/MyActor.uc"), "class MyActor extends Actor;\r\n");
    TestSupport::writeBytes(system + QStringLiteral("/given.log"), ErrorLog);
    TestSupport::writeBytes(system + QStringLiteral("/ucc-standin.ini"), "log=given.log\n");
    return root;
}

// Relative log names count from System, so ..\Logs\b.log is expected at <game>/Logs/b.log.
void TestWineCompile::logNamedTheWindowsWay_isFound_data()
{
    QTest::addColumn<QString>("where");
    QTest::addColumn<QString>("params");
    QTest::addColumn<QString>("log"); // <game> the game folder, <prefix> the Wine prefix
    QTest::newRow("default name") << "Z:"
                                  << "-silent"
                                  << "<game>/System/ucc.log";
    QTest::newRow("relative, backslashes") << "Z:"
                                           << "-silent -log=..\\Logs\\b.log"
                                           << "<game>/Logs/b.log";
    QTest::newRow("in a folder of System") << "Z:"
                                           << "-silent LOG=Logs\\b.log"
                                           << "<game>/System/Logs/b.log";
    // The folder on disk is Logs. Wine finds it for "logs" whatever the letter case, while the new
    // file keeps the spelling B.log.
    QTest::newRow("other letter case") << "Z:"
                                       << "-silent -LOG=..\\logs\\B.log"
                                       << "<game>/Logs/B.log";
    QTest::newRow("drive C") << "Z:"
                             << "-silent ABSLOG=C:\\logs\\b.log"
                             << "<prefix>/drive_c/logs/b.log";
    QTest::newRow("drive Z") << "Z:"
                             << "-silent -abslog=<zgame>\\Logs\\z.log"
                             << "<game>/Logs/z.log";
    QTest::newRow("game on drive C, relative") << "C:"
                                               << "-silent -log=..\\Logs\\b.log"
                                               << "<game>/Logs/b.log";
}

void TestWineCompile::logNamedTheWindowsWay_isFound()
{
    QFETCH(QString, where);
    QFETCH(QString, params);
    QFETCH(QString, log);
    // The row name gives each run its own folder, "drive Z" for example Game-drive-Z. Blanks are
    // replaced because the path can become part of params, where blanks part the arguments.
    const QString game
        = makeGame(where, QStringLiteral("Game-") + QString::fromLatin1(QTest::currentDataTag()).replace(u' ', u'-'));
    params.replace(QLatin1String("<zgame>"), windowsPath(game));
    log.replace(QLatin1String("<game>"), game).replace(QLatin1String("<prefix>"), m_prefix);

    CompileRequest request;
    request.systemDir = game + QStringLiteral("/System");
    request.gameIniPath = request.systemDir + QStringLiteral("/Game.ini");
    request.params = params;
    request.msgFailure = QStringLiteral("Failed");
    request.msgSuccess = QStringLiteral("Done");
    const CompilerLaunch launch = findCompiler(request.systemDir);
    // Without this check a compiler started in some other way could pass the test and never touch
    // Wine.
    QVERIFY(launch.throughWine);

    CompileRun run;
    // The spy must exist before start(), or a signal sent early would go unseen.
    QSignalSpy finished(&run, &CompileRun::finished);
    run.start(request);
    QVERIFY(finished.wait(120000));
    const CompileOutcome o = finished.first().first().value<CompileOutcome>();
    QVERIFY(o.started);
    QVERIFY2(QFileInfo::exists(log), qPrintable(log));
    // The log was read: its error is listed, and nothing says the log is missing.
    QCOMPARE(o.log.toStringList(), LineFile::fromBytes(ErrorLog).lines);
    QCOMPARE(o.failureReason, QString());
    QCOMPARE(o.rows.first().message, QStringLiteral("Unexpected end of file"));
}

// Goes through the kelvo-make program itself. The relative path and the Z: path in small letters
// must both come out as the same host path, spelled MyActor.uc as on disk.
void TestWineCompile::kelvoMake_printsHostPaths()
{
    const QString game = makeGame(QStringLiteral("Z:"), QStringLiteral("Game-make"));
    TestSupport::writeBytes(
        game + QStringLiteral("/System/Game.ini"), "[Editor.EditorEngine]\r\nEditPackages=Core\r\nEditPackages=MyMod\r\n");
    // A second error names the file by its Z: path, in other letter case.
    TestSupport::writeBytes(game + QStringLiteral("/System/given.log"),
        ErrorLog + "Error: " + windowsPath(game).toUtf8() + "\\mymod\\classes\\myactor.uc(3) : Error, Again\r\n");
    const QString settings = game + QStringLiteral("/kelvo.ini");
    // ActiveGame=0 selects Game0, whose second field is the game folder and whose third is its INI
    // file. The log name counts from System, which makes it <game>/Logs/make.log.
    TestSupport::writeBytes(settings,
        "[InstalledGames]\r\nNumGames=1\r\nActiveGame=0\r\nGame0=Shooter|" + game.toUtf8()
            + "|Game.ini|True\r\n[Compiler]\r\nParams=-silent -log=..\\Logs\\make.log\r\n[Packages]\r\nNumPkg=2\r\n"
              "Package0=Core,False\r\nPackage1=MyMod,True\r\n");
    QProcess make;
    make.start(
        QStringLiteral(KELVO_BIN_DIR "/kelvo-make"), { QStringLiteral("--settings"), settings, QStringLiteral("--quiet") });
    QVERIFY(make.waitForFinished(120000));
    // Errors in the compiled code give exit code 1, so a 0 here would mean that they were missed.
    QCOMPARE(make.exitCode(), 1);
    const QStringList out = QString::fromUtf8(make.readAllStandardOutput()).split(u'\n', Qt::SkipEmptyParts);
    const QString actor = game + QStringLiteral("/MyMod/Classes/MyActor.uc");
    // Only the first two lines are compared; further output would not fail the test.
    QCOMPARE(out.mid(0, 2),
        (QStringList {
            actor + QStringLiteral(":12: error: Unexpected end of file"), actor + QStringLiteral(":3: error: Again") }));
}

QTEST_GUILESS_MAIN(TestWineCompile)
#include "tst_winecompile.moc"
