#include "compiler/CompileProgress.h"
#include "compiler/CompileRun.h"
#include "core/LineFile.h"
#include "support/TestSupport.h"

#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// Gives a single row, the summary: no line of it names a source file. The date in the first line
// comes back at the end of that row.
const QByteArray SuccessLog = "Log: Log file open, 01/02/25 10:00:00\n"
                              "Log: Compiling MyMod\n"
                              "Log: Success - 0 error(s), 0 warning(s)\n";
// Gives two rows, the error and the summary; the line about the abort adds none. The doubled
// backslashes are single ones in the log, as the compiler writes Windows paths.
const QByteArray ErrorLog = "Log: Log file open, 01/02/25 10:00:00\n"
                            "Error: C:\\G\\MyMod\\Classes\\A.uc(12) : Error, Unexpected end of file\n"
                            "Log: Compile aborted due to errors.\n"
                            "Log: Failure - 1 error(s), 0 warning(s)\n";
const QByteArray WarningLog = "Log: Log file open, 01/02/25 10:00:00\n"
                              "Warning: C:\\G\\MyMod\\Classes\\A.uc(40) : Warning, 'i' : unreferenced local variable\n"
                              "Log: Success - 0 error(s), 1 warning(s)\n";

// A game folder with a System folder into which the stand-in compiler is copied.
class Game
{
public:
    // m_dir is created before this body runs, although it is declared last, so system() already
    // has a folder to name. The folder is removed with the object, so a Game must outlive the run
    // that works in it; the tests declare it first.
    Game() { QDir().mkpath(system()); }
    QString root() const { return m_dir.path(); }
    QString system() const { return m_dir.path() + QStringLiteral("/System"); }
    QString path(const QString &name) const { return system() + u'/' + name; }

    bool installCompiler(const QString &name = QStringLiteral("ucc")) const
    {
        return TestSupport::installStandInCompiler(path(name));
    }
    void control(const QByteArray &log, const QByteArray &more = {}) const
    {
        TestSupport::writeBytes(path(QStringLiteral("given.log")), log);
        TestSupport::writeBytes(path(QStringLiteral("ucc-standin.ini")), "log=given.log\n" + more);
    }
    // The first line is the working directory as "cwd=...", followed by one line per argument;
    // tests that want just the arguments skip the first.
    QStringList recordedArguments() const { return LineFile::read(path(QStringLiteral("ucc-standin.args"))).lines; }
    CompileRequest request(const QString &params = QStringLiteral("-silent")) const
    {
        // Leaves the text for warnings and the text for counts unset, so the summary of a plain
        // request is "Done, " or "Failed, " and the date, even after warnings. No package is
        // listed or ticked either; tests that need that add it.
        CompileRequest r;
        r.systemDir = system();
        r.gameIniPath = path(QStringLiteral("Game.ini"));
        r.params = params;
        r.msgFailure = QStringLiteral("Failed");
        r.msgSuccess = QStringLiteral("Done");
        r.holdFolder = m_dir.path() + QStringLiteral("/held");
        return r;
    }

private:
    QTemporaryDir m_dir;
};

// Starts the run and waits until it reports its end. If that takes more than a minute, the outcome
// is a default one, so the checks of the caller fail instead of the test hanging.
CompileOutcome runToEnd(CompileRun &run, const CompileRequest &request, QStringList *output = nullptr)
{
    // The spy has to listen before start, because a run that cannot begin may report its end from
    // within start.
    QSignalSpy finished(&run, &CompileRun::finished);
    // The connection lasts as long as the run. A second call on the same run adds another one, and
    // a list passed to the first call would go on receiving lines, so it must still exist then.
    QObject::connect(&run, &CompileRun::outputLine, &run, [output](const QString &line) {
        if (output)
            output->append(line);
    });
    run.start(request);
    // Looks for a signal already received before waiting: wait only returns true for a new one,
    // and would sit out the full minute after a run that ended inside start.
    if (finished.isEmpty() && !finished.wait(60000))
        return {};
    return finished.first().first().value<CompileOutcome>();
}

// Sets the modification time one hour back, far more than the coarseness of file times could blur.
// The checks in here end just this function when they fail; the test that called it goes on, but
// is still marked as failed.
void makeOld(const QString &file)
{
    QFile f(file);
    // Setting the time needs an open file. ReadWrite keeps the content, while opening it for
    // writing only would empty the log.
    QVERIFY(f.open(QIODevice::ReadWrite));
    QVERIFY(f.setFileTime(QDateTime::currentDateTime().addSecs(-3600), QFileDevice::FileModificationTime));
}

} // namespace

// Each test that starts a compiler builds its own Game, so no log or package left by one can be
// found by another.
class TestCompileRun : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void logPath_data()
    {
        QTest::addColumn<QString>("params");
        QTest::addColumn<QString>("name");
        // The folder /sys is only text here; nothing is opened. A relative name is joined to it,
        // an absolute one replaces it, and without a name the log is ucc.log.
        QTest::newRow("default") << QStringLiteral("-silent") << QStringLiteral("/sys/ucc.log");
        QTest::newRow("blank") << QStringLiteral("  ") << QStringLiteral("/sys/ucc.log");
        QTest::newRow("between others") << QStringLiteral("-silent -log=build.log -debug") << QStringLiteral("/sys/build.log");
        // The option is recognised in any letter case, but the file name keeps its own.
        QTest::newRow("upper case") << QStringLiteral("-LOG=Build.log") << QStringLiteral("/sys/Build.log");
        QTest::newRow("without dash") << QStringLiteral("make2 log=x.log") << QStringLiteral("/sys/x.log");
        QTest::newRow("absolute") << QStringLiteral("ABSLOG=/tmp/elsewhere.log") << QStringLiteral("/tmp/elsewhere.log");
        // Without an equals sign there is no name to take, so the default stays.
        QTest::newRow("dash log alone") << QStringLiteral("-log -silent") << QStringLiteral("/sys/ucc.log");
        // Deliberate: ucc reads only log= and abslog=, so "-logfile=" does not move the log.
        QTest::newRow("logfile is another option") << QStringLiteral("-logfile=x.log") << QStringLiteral("/sys/ucc.log");
        // The quotes go around the whole parameter because of the blank; they are removed before
        // the option is read and are no part of the name.
        QTest::newRow("quoted") << QStringLiteral("\"-log=my build.log\"") << QStringLiteral("/sys/my build.log");
    }
    void logPath()
    {
        QFETCH(QString, params);
        QFETCH(QString, name);
        QCOMPARE(compilerLogPath(QStringLiteral("/sys"), params), name);
    }

    // ucc.exe under Wine takes a log name as a Windows path; a native ucc does not.
    void logPath_underWine_data()
    {
        QTest::addColumn<QString>("params");
        QTest::addColumn<bool>("throughWine");
        QTest::addColumn<QString>("name"); // <game> the game folder, <prefix> the Wine prefix
        // From the System folder, ".." leads to the game folder, and the backslashes are turned
        // into slashes on the way.
        QTest::newRow("relative, backslashes")
            << QStringLiteral("-log=..\\Logs\\b.log") << true << QStringLiteral("<game>/Logs/b.log");
        // The folder exists as Logs, and that spelling has to come out, or the log would not be
        // found on a file system that tells letter cases apart. The log itself does not exist, so
        // its name is kept as given.
        QTest::newRow("existing folder in other letter case")
            << QStringLiteral("-log=..\\LOGS\\b.log") << true << QStringLiteral("<game>/Logs/b.log");
        QTest::newRow("abslog, relative") << QStringLiteral("ABSLOG=..\\Logs\\b.log") << true
                                          << QStringLiteral("<game>/Logs/b.log");
        QTest::newRow("abslog on drive C") << QStringLiteral("ABSLOG=C:\\logs\\b.log") << true
                                           << QStringLiteral("<prefix>/drive_c/logs/b.log");
        // There is no link for Q: in the prefix, so the name cannot be turned into a path and
        // comes back unchanged.
        QTest::newRow("abslog on a drive the prefix lacks")
            << QStringLiteral("ABSLOG=Q:\\b.log") << true << QStringLiteral("Q:\\b.log");
        QTest::newRow("default") << QStringLiteral("-silent") << true << QStringLiteral("<game>/System/ucc.log");
        // Here the same text stays one odd file name inside System, because a backslash separates
        // nothing for a native program.
        QTest::newRow("native ucc: a backslash is part of the name")
            << QStringLiteral("-log=..\\Logs\\b.log") << false << QStringLiteral("<game>/System/..\\Logs\\b.log");
    }
    void logPath_underWine()
    {
        QFETCH(QString, params);
        QFETCH(bool, throughWine);
        QFETCH(QString, name);
        QTemporaryDir dir;
        // The temporary folder may itself be reached through a link. Comparing with the resolved
        // path keeps that from looking like a wrong result.
        const QString root = QFileInfo(dir.path()).canonicalFilePath();
        const QString game = root + QStringLiteral("/Game"), prefix = root + QStringLiteral("/prefix");
        QVERIFY(QDir().mkpath(game + QStringLiteral("/System")) && QDir().mkpath(game + QStringLiteral("/Logs")));
        QVERIFY(QDir().mkpath(prefix + QStringLiteral("/dosdevices")) && QDir().mkpath(prefix + QStringLiteral("/drive_c")));
        // Wine keeps its drives as links in dosdevices. The target is relative, so it is resolved
        // from that folder and leads to drive_c beside it.
        QVERIFY(QFile::link(QStringLiteral("../drive_c"), prefix + QStringLiteral("/dosdevices/c:")));
        // A null value means the variable was not set at all, as opposed to set but empty; the two
        // are put back differently below.
        const QByteArray savedPrefix = qgetenv("WINEPREFIX");
        qputenv("WINEPREFIX", prefix.toLocal8Bit());
        const QString path = compilerLogPath(game + QStringLiteral("/System"), params, throughWine);
        if (savedPrefix.isNull())
            qunsetenv("WINEPREFIX");
        else
            qputenv("WINEPREFIX", savedPrefix);
        // The comparison comes after the variable is restored, since a failing QCOMPARE returns at
        // once and would leave the changed prefix to the tests that follow.
        QCOMPARE(path, QString(name).replace(QLatin1String("<game>"), game).replace(QLatin1String("<prefix>"), prefix));
    }

    void arguments()
    {
        QCOMPARE(
            compilerArguments(QStringLiteral("-silent")), (QStringList { QStringLiteral("make"), QStringLiteral("-silent") }));
        // Blank parameters must not turn into an empty argument after "make".
        QCOMPARE(compilerArguments(QStringLiteral(" ")), QStringList { QStringLiteral("make") });
        // Quotes may also stand inside a parameter. They keep the blank from splitting it and are
        // then dropped, which leaves three arguments and not four.
        QCOMPARE(compilerArguments(QStringLiteral("-silent ini=\"My Make.ini\"")),
            (QStringList { QStringLiteral("make"), QStringLiteral("-silent"), QStringLiteral("ini=My Make.ini") }));
    }

    void stripAnsi_dropsEscapes()
    {
        QCOMPARE(stripAnsi(u"\x1b[1;31mError\x1b[0m: x"), QStringLiteral("Error: x"));
        // A title sequence is dropped together with its text, up to the bell character that ends
        // it. In the literal, the letter after \x07 must not be a hexadecimal digit, or it would
        // become part of the escape.
        QCOMPARE(stripAnsi(u"\x1b]0;title\x07text\x1b[K"), QStringLiteral("text"));
        QCOMPARE(stripAnsi(u"plain"), QStringLiteral("plain"));
    }

    void successfulRun()
    {
        Game game;
        QVERIFY(game.installCompiler());
        game.control(SuccessLog, "pace=5\n");
        CompileRun run;
        QStringList output;
        const CompileOutcome o = runToEnd(run, game.request(), &output);
        QVERIFY(o.started);
        QVERIFY(o.success);
        QVERIFY(o.failureReason.isEmpty());
        QCOMPARE(o.exitCode, 0);
        QCOMPARE(o.log.toStringList(), LineFile::fromBytes(SuccessLog).lines);
        QCOMPARE(output, o.log.toStringList());
        QCOMPARE(o.rows.size(), 1);
        // The two blanks are right: one belongs to the separator after "Done,", the other is taken
        // from the log along with the date. Without a log the row ends after the first.
        QCOMPARE(o.rows[0].message, QStringLiteral("Done,  01/02/25 10:00:00"));
        const QStringList args = game.recordedArguments();
        // The working directory is reported with links resolved, so the expected path is resolved
        // too. The compiler has to run in the System folder, because it finds its files from
        // there.
        QCOMPARE(args.value(0), QStringLiteral("cwd=") + QDir(game.system()).canonicalPath());
        QCOMPARE(args.mid(1), (QStringList { QStringLiteral("make"), QStringLiteral("-silent") }));
        QVERIFY(!run.isRunning());
    }

    void logDecidesTheRows_data()
    {
        QTest::addColumn<QByteArray>("log");
        QTest::addColumn<bool>("success");
        QTest::addColumn<QString>("type");
        QTest::newRow("errors") << ErrorLog << false << QStringLiteral("Error");
        QTest::newRow("warnings only") << WarningLog << true << QStringLiteral("Warning");
    }
    void logDecidesTheRows()
    {
        QFETCH(QByteArray, log);
        QFETCH(bool, success);
        QFETCH(QString, type);
        Game game;
        QVERIFY(game.installCompiler());
        game.control(log);
        CompileRun run;
        const CompileOutcome o = runToEnd(run, game.request());
        QCOMPARE(o.success, success);
        // The failed log leaves the reason empty as well: its own error row already explains the
        // failure. A reason is given when something other than the log made the run fail, such as
        // the exit code.
        QVERIFY(o.failureReason.isEmpty());
        QCOMPARE(o.rows.size(), 2);
        QCOMPARE(o.rows[0].type, type);
        // The file is shown exactly as the compiler wrote it, as a Windows path, on whatever
        // platform the run took place.
        QCOMPARE(o.rows[0].file, QStringLiteral("C:\\G\\MyMod\\Classes\\A.uc"));
        // The summary comes last, after the rows that led to it.
        QVERIFY(o.rows[1].message.startsWith(success ? QStringLiteral("Done, ") : QStringLiteral("Failed, ")));
    }

    // The summary row counts errors and warnings when the counts text is given, and a
    // run with warnings only is a success with warnings.
    void summaryCounts_data()
    {
        QTest::addColumn<QByteArray>("log");
        QTest::addColumn<int>("result");
        QTest::addColumn<QString>("summary");
        // The counts text has two places, filled with the errors first and the warnings second:
        // one error and no warning give "1 error(s), 0 warning(s)". A colon now follows the
        // result, since the counts stand between it and the date.
        QTest::newRow("clean") << SuccessLog << int(CompileResult::Succeeded)
                               << QStringLiteral("Done: 0 error(s), 0 warning(s),  01/02/25 10:00:00");
        QTest::newRow("warnings only") << WarningLog << int(CompileResult::SucceededWithWarnings)
                                       << QStringLiteral("Done, with warnings: 0 error(s), 1 warning(s),  01/02/25 10:00:00");
        QTest::newRow("errors") << ErrorLog << int(CompileResult::Failed)
                                << QStringLiteral("Failed: 1 error(s), 0 warning(s),  01/02/25 10:00:00");
    }
    void summaryCounts()
    {
        QFETCH(QByteArray, log);
        QFETCH(int, result);
        QFETCH(QString, summary);
        Game game;
        game.installCompiler();
        game.control(log);
        CompileRequest request = game.request();
        // With this text set, a run that has warnings but no error gets a summary of its own
        // instead of the plain "Done".
        request.msgSuccessWarnings = QStringLiteral("Done, with warnings");
        request.msgCounts = QStringLiteral("%s error(s), %s warning(s)");
        CompileRun run;
        const CompileOutcome o = runToEnd(run, request);
        QCOMPARE(int(o.result), result);
        QCOMPARE(o.rows.last().message, summary);
        // Counting the rows on show again must give the same numbers, so the summary can never
        // disagree with the list above it.
        QCOMPARE(o.counts, countDiagnostics(o.rows));
    }

    // The progress follows the compiler's output: headings and classes, and packages
    // done of those expected (the ticked ones and the listed ones without a .u).
    void progressFollowsTheOutput()
    {
        Game game;
        game.installCompiler();
        // The printed output differs from the log here, because the headings and class lines that
        // drive the progress come from the output alone.
        TestSupport::writeBytes(game.path(QStringLiteral("printed.txt")),
            "---Core - Release---\n---MyMod - Release---\nAnalyzing...\nParsing A\nCompiling A\n"
            "---NewMod - Release---\nParsing B\nSuccess - 0 error(s), 0 warning(s)\n");
        game.control(SuccessLog, "stdout=printed.txt\nbuilt=MyMod,NewMod\n");
        // Two of the three packages are compiled already. MyMod is ticked and NewMod has no file,
        // so these two are expected and Core is not, which makes the total of 2 checked below.
        TestSupport::writeBytes(game.path(QStringLiteral("Core.u")), "stock");
        TestSupport::writeBytes(game.path(QStringLiteral("MyMod.u")), "old");
        CompileRequest request = game.request();
        request.packageList = QStringList { QStringLiteral("Core"), QStringLiteral("MyMod"), QStringLiteral("NewMod") };
        request.tickedPackages = QStringList { QStringLiteral("MyMod") };
        CompileRun run;
        // The progress object exists before the first start, so listeners can be connected early
        // and miss nothing.
        QSignalSpy changed(run.progress(), &CompileProgress::changed);
        QList<CompileProgressSnapshot> seen;
        // Takes the state at each signal; a plain spy would only show afterwards how often it
        // changed.
        connect(run.progress(), &CompileProgress::changed, this, [&] { seen.append(run.progress()->snapshot()); });
        const CompileOutcome o = runToEnd(run, request);
        QVERIFY(o.success);
        CompileProgressSnapshot last = run.progress()->snapshot();
        QVERIFY(!last.running);
        QVERIFY(last.countKnown);
        QCOMPARE(last.total, 2);
        QCOMPARE(last.done, 2);
        QCOMPARE(last.package, QStringLiteral("NewMod"));
        QVERIFY(!changed.isEmpty());
        // The first signal comes with the start of the run, before any package has been counted.
        QVERIFY(seen.first().running);
        QCOMPARE(seen.first().done, 0);

        // Parameters naming another INI: that INI's list is built, its count unknown.
        request.params = QStringLiteral("-silent ini=Other.ini");
        // Starts the same object a second time. The list in the request no longer says what will
        // be built, so there is no total, but the packages done are still counted from the output:
        // MyMod and NewMod.
        runToEnd(run, request);
        last = run.progress()->snapshot();
        QVERIFY(!last.countKnown);
        QCOMPARE(last.done, 2);
    }

    void compilerFailureFailsACleanLog_data()
    {
        QTest::addColumn<QByteArray>("control");
        QTest::addColumn<bool>("crashed");
        QTest::addColumn<int>("exitCode");
        QTest::addColumn<QString>("reason");
        // A real ucc ends with 1 when it fails.
        QTest::newRow("exit code 1") << QByteArray("exit=1\n") << false << 1 << QStringLiteral("exit code 1.");
        QTest::newRow("exit code 3") << QByteArray("exit=3\n") << false << 3 << QStringLiteral("exit code 3.");
        QTest::newRow("exit code 255") << QByteArray("exit=255\n") << false << 255 << QStringLiteral("exit code 255.");
        // A crash has no exit code of its own; the outcome shows -1, and the reason speaks of the
        // crash instead of a code.
        QTest::newRow("crash") << QByteArray("crash=1\n") << true << -1 << QStringLiteral("crashed");
    }
    void compilerFailureFailsACleanLog()
    {
        QFETCH(QByteArray, control);
        QFETCH(bool, crashed);
        QFETCH(int, exitCode);
        QFETCH(QString, reason);
        Game game;
        QVERIFY(game.installCompiler());
        // The log reports success in each row of this test, so only the way the process ended can
        // make the run fail.
        game.control(SuccessLog, control);
        CompileRun run;
        const CompileOutcome o = runToEnd(run, game.request());
        QVERIFY(o.started);
        QVERIFY(!o.success);
        QCOMPARE(o.crashed, crashed);
        QCOMPARE(o.exitCode, exitCode);
        QVERIFY2(o.failureReason.contains(reason), qPrintable(o.failureReason));
        QCOMPARE(o.log.size(), 3); // the log is still shown
        // The reason comes first as a row of its own, followed by the summary; a successful run
        // with this log has the summary alone.
        QCOMPARE(o.rows.size(), 2);
        QCOMPARE(o.rows[0].type, QStringLiteral("Note")); // Kelvo's own row: no compiler error
        // A note is neither an error nor a warning, so the counts stay at zero although the run
        // failed.
        QCOMPARE(o.counts, (DiagnosticCounts { 0, 0 }));
        QVERIFY(o.rows[1].message.startsWith(QStringLiteral("Failed, ")));
    }

    void logNotWrittenByThisRun_data()
    {
        QTest::addColumn<bool>("oldLogThere");
        QTest::addColumn<QString>("reason");
        QTest::newRow("no log") << false << QStringLiteral("wrote no log");
        QTest::newRow("stale log") << true << QStringLiteral("older than the run's start");
    }
    void logNotWrittenByThisRun()
    {
        QFETCH(bool, oldLogThere);
        QFETCH(QString, reason);
        Game game;
        QVERIFY(game.installCompiler());
        game.control(SuccessLog, "nolog=1\n");
        if (oldLogThere) {
            // The old log reports success. Taking it for the new one would show a compile that
            // never wrote its result as a good one, which is why a log older than the start is
            // refused and not even shown.
            TestSupport::writeBytes(game.path(QStringLiteral("ucc.log")), SuccessLog);
            makeOld(game.path(QStringLiteral("ucc.log")));
        }
        CompileRun run;
        const CompileOutcome o = runToEnd(run, game.request());
        QVERIFY(o.started);
        QVERIFY(!o.success);
        QVERIFY2(o.failureReason.contains(reason), qPrintable(o.failureReason));
        QVERIFY(o.log.isEmpty());
        QCOMPARE(o.rows.size(), 2);
        // Nothing was read, so there is no date to put after the comma.
        QCOMPARE(o.rows[1].message, QStringLiteral("Failed, "));
    }

    void logNamedByTheParameters()
    {
        Game game;
        QVERIFY(game.installCompiler());
        game.control(WarningLog);
        // This log holds an error, so reading it by mistake would turn the run into a failed one.
        TestSupport::writeBytes(game.path(QStringLiteral("ucc.log")), ErrorLog); // an older run's
        CompileRun run;
        const CompileOutcome o = runToEnd(run, game.request(QStringLiteral("-silent -LOG=Build.log")));
        QVERIFY(o.success);
        QCOMPARE(o.log.toStringList(), LineFile::fromBytes(WarningLog).lines);
        QVERIFY(QFileInfo::exists(game.path(QStringLiteral("Build.log"))));
    }

    void logNameInOtherLetterCase()
    {
        Game game;
        QVERIFY(game.installCompiler());
        // The run looks for ucc.log, but the file is called UCC.log. On a file system that tells
        // letter cases apart, only a search that ignores them finds it.
        game.control(ErrorLog, "logname=UCC.log\n");
        CompileRun run;
        const CompileOutcome o = runToEnd(run, game.request());
        QVERIFY(!o.success);
        QVERIFY(o.failureReason.isEmpty());
        // The error log has four lines; having all of them shows that the file was found and read,
        // and did not merely count as missing.
        QCOMPARE(o.log.size(), 4);
    }

    void noCompiler()
    {
        Game game;
        TestSupport::writeBytes(game.path(QStringLiteral("ucc.log")), SuccessLog); // an earlier run's
        // A file of the right name is not enough: it cannot be executed, so the search passes over
        // it and goes on to the other names.
        TestSupport::writeBytes(game.path(QStringLiteral("ucc")), "not a program"); // not executable
        CompileRun run;
        const CompileOutcome o = runToEnd(run, game.request());
        QVERIFY(!o.started);
        QVERIFY(!o.success);
        QVERIFY(o.log.isEmpty());
        // Each name that was tried has to appear with its full path, both in the list and in the
        // reason, so that the user can see where a compiler was expected.
        for (const char *name : { "ucc", "ucc-bin", "ucc-bin-amd64", "ucc-bin-x86", "ucc-bin-arm64", "ucc.exe" }) {
            const QString expected = QDir::toNativeSeparators(game.path(QString::fromLatin1(name)));
            QVERIFY2(o.lookedFor.join(u'|').contains(expected), name);
            QVERIFY2(o.failureReason.contains(expected), qPrintable(o.failureReason));
        }
        // The reason and the summary. The log left by the earlier run adds no rows, since nothing
        // was started.
        QCOMPARE(o.rows.size(), 2);
        QCOMPARE(o.rows[0].message, o.failureReason);
    }

    void laterCompilerNames()
    {
        Game game;
        // None of the names tried before this one exists, so the search has to go on to it.
        QVERIFY(game.installCompiler(QStringLiteral("ucc-bin-amd64")));
        game.control(SuccessLog);
        CompileRun run;
        const CompileOutcome o = runToEnd(run, game.request());
        QVERIFY(o.started);
        QVERIFY(o.success);
    }

    void windowsCompilerThroughWine()
    {
        Game game;
        // The name is in capitals, so it also has to be found in another letter case than ucc.exe.
        // The content does not matter, because the script below never opens it.
        TestSupport::writeBytes(game.path(QStringLiteral("UCC.EXE")), "MZ");
        game.control(WarningLog);
        QTemporaryDir bin;
        const QString wine = bin.path() + QStringLiteral("/wine");
        TestSupport::writeBytes(
            wine, "#!/bin/sh\necho \"$1\" > wine.args\nshift\nexec '" KELVO_BIN_DIR "/kelvo-ucc-standin' \"$@\"\n");
        // A file just written is not executable, and a search along PATH would pass over it.
        QFile::setPermissions(wine, QFile::permissions(wine) | QFile::ExeOwner);
        const QByteArray oldPath = qgetenv("PATH");
        // PATH holds this one folder, so a Wine installed on the machine cannot be picked up. The
        // script still works, because its shell is named by full path and its commands are built
        // into the shell.
        qputenv("PATH", bin.path().toLocal8Bit());
        CompileRun run;
        const CompileOutcome o = runToEnd(run, game.request());
        // Put back before the first check, as a failing check leaves the function at once.
        qputenv("PATH", oldPath);
        QVERIFY(o.started);
        QVERIFY(o.success);
        // The compiler is named without a folder. The script writes to a relative path, so finding
        // its file in System also shows where Wine was started.
        QCOMPARE(TestSupport::readBytes(game.path(QStringLiteral("wine.args"))), QByteArray("UCC.EXE\n"));
        QCOMPARE(game.recordedArguments().mid(1), (QStringList { QStringLiteral("make"), QStringLiteral("-silent") }));
    }

    void windowsCompilerWithoutWine()
    {
        Game game;
        TestSupport::writeBytes(game.path(QStringLiteral("ucc.exe")), "MZ");
        QTemporaryDir emptyBin;
        const QByteArray oldPath = qgetenv("PATH");
        // An empty folder as the whole PATH makes certain that no Wine is found, whatever the
        // machine has installed.
        qputenv("PATH", emptyBin.path().toLocal8Bit());
        CompileRun run;
        const CompileOutcome o = runToEnd(run, game.request());
        qputenv("PATH", oldPath);
        QVERIFY(!o.started);
        // The compiler is there, so the message has to name what is missing: wine.
        QVERIFY2(o.failureReason.contains(QStringLiteral("wine")), qPrintable(o.failureReason));
    }

    void stopKillsTheCompiler()
    {
        Game game;
        QVERIFY(game.installCompiler());
        game.control(SuccessLog, "hang=1\n");
        CompileRun run;
        // Stops the run from inside its own signal, while it is still passing on output. This can
        // happen again with each further line, so repeated calls to stop have to be harmless.
        connect(&run, &CompileRun::outputLine, &run, [&run] { run.stop(); });
        const CompileOutcome o = runToEnd(run, game.request());
        // A stopped run did start, and it counts as failed although the log it was given reports
        // success.
        QVERIFY(o.started);
        QVERIFY(o.stopped);
        QVERIFY(!o.success);
        QVERIFY(!run.isRunning());
        QVERIFY(o.rows.last().message.startsWith(QStringLiteral("Failed, ")));
    }

    void outputWithoutColourAndStandardInputClosed()
    {
        Game game;
        QVERIFY(game.installCompiler());
        game.control(ErrorLog, "ansi=1\nreadstdin=1\n");
        CompileRun run;
        QStringList output;
        const CompileOutcome o = runToEnd(run, game.request(), &output);
        QVERIFY(o.started);
        // The lines must arrive as if there had been no colour at all.
        QCOMPARE(output, LineFile::fromBytes(ErrorLog).lines);
    }

    // The ticked packages' compiled files go before the compiler starts (it builds the
    // packages without one), their backups first when asked.
    void tickedPackagesAreDeletedAndBackedUp()
    {
        Game game;
        QVERIFY(game.installCompiler());
        game.control(SuccessLog, "built=MyMod,Other\n");
        TestSupport::writeBytes(game.path(QStringLiteral("MyMod.u")), "new");
        TestSupport::writeBytes(game.path(QStringLiteral("MyMod.u.backup")), "old");
        TestSupport::writeBytes(game.path(QStringLiteral("Other.u")), "other");
        CompileRequest r = game.request();
        // Missing has no compiled file: there is nothing to delete or to back up, and that is no
        // failure.
        r.tickedPackages = { QStringLiteral("MyMod"), QStringLiteral("Missing") };
        r.backup = true;
        CompileRun run;
        const CompileOutcome o = runToEnd(run, r);
        QVERIFY(o.success);
        QCOMPARE(TestSupport::readBytes(game.path(QStringLiteral("MyMod.u"))), QByteArray("stand-in package MyMod\n"));
        // An older backup is replaced by the file as it was just before this run.
        QCOMPARE(TestSupport::readBytes(game.path(QStringLiteral("MyMod.u.backup"))), QByteArray("new"));
        QVERIFY(!QFileInfo::exists(game.path(QStringLiteral("Missing.u.backup"))));
        QCOMPARE(TestSupport::readBytes(game.path(QStringLiteral("Other.u"))), QByteArray("other"));
    }

    void packageNameReachingOutsideIsSkipped()
    {
        Game game;
        QVERIFY(game.installCompiler());
        game.control(SuccessLog, "built=Good\n");
        // This is the file that "../Evil" would reach from the System folder once ".u" is added.
        TestSupport::writeBytes(game.root() + QStringLiteral("/Evil.u"), "keep me");
        TestSupport::writeBytes(game.path(QStringLiteral("Good.u")), "x");
        CompileRequest r = game.request();
        r.tickedPackages = { QStringLiteral("../Evil"), QStringLiteral("Good") };
        CompileRun run;
        const CompileOutcome o = runToEnd(run, r);
        QVERIFY(o.started);
        // The compiler ran and Good was built anew, yet the run does not count as a success,
        // because one ticked package was not handled as asked.
        QVERIFY(!o.success);
        QCOMPARE(TestSupport::readBytes(game.root() + QStringLiteral("/Evil.u")), QByteArray("keep me"));
        QCOMPARE(TestSupport::readBytes(game.path(QStringLiteral("Good.u"))), QByteArray("stand-in package Good\n"));
        QCOMPARE(o.rows.size(), 2);
        QCOMPARE(o.rows[0].type, QStringLiteral("Note"));
        QVERIFY(o.rows[0].message.contains(QStringLiteral("../Evil")));
    }

    // "Failed to load" for the packages this run builds is one note for all of them; one
    // for another package stays a note of its own; neither counts as a warning, and the
    // counts are the warning and error rows on show.
    void notLoadedYet_isOneNote()
    {
        Game game;
        QVERIFY(game.installCompiler());
        // Five lines start with "Warning:", but only the one that names a source file is a warning
        // of the compiler. Two lines are about MyMod and one about NewMod, and these three become
        // one note. Elsewhere is not built by this run and gets its own. With the warning and the
        // summary that makes four rows.
        game.control("Log: Log file open, 01/02/25 10:00:00\r\n"
                     "Warning: Failed to load 'MyMod.u': Can't find file 'MyMod.u'\r\n"
                     "Warning: Failed loading package: Can't find file 'MyMod.u'\r\n"
                     "Warning: Failed to load '..\\GUIRes\\NewMod.u': Can't find file '..\\GUIRes\\NewMod.u'\r\n"
                     "Warning: Failed to load 'Elsewhere.u': Can't find file 'Elsewhere.u'\r\n"
                     "Warning: C:\\G\\MyMod\\Classes\\A.uc(4) : Warning, 'i' : unreferenced local variable\r\n"
                     "Log: Success - 0 error(s), 1 warning(s)\r\n",
            "built=MyMod,NewMod\n");
        TestSupport::writeBytes(game.path(QStringLiteral("MyMod.u")), "old");
        CompileRequest r = game.request();
        r.packageList = { QStringLiteral("Core"), QStringLiteral("MyMod"), QStringLiteral("NewMod") };
        // MyMod is built because it is ticked, NewMod because it has no compiled file. Core has
        // none either, but no line complains about it, so the note does not name it.
        r.tickedPackages = { QStringLiteral("MyMod") };
        CompileRun run;
        const CompileOutcome o = runToEnd(run, r);
        QVERIFY(o.success);
        QCOMPARE(o.rows.size(), 4);
        QCOMPARE(o.rows[0].type, QStringLiteral("Note"));
        // Each package is named once, however many lines spoke of it, and without the folder and
        // extension that the log gives for NewMod.
        QCOMPARE(
            o.rows[0].message, QStringLiteral("Not compiled yet when first loaded, as every package built anew: MyMod, NewMod"));
        QCOMPARE(o.rows[1].type, QStringLiteral("Note"));
        QVERIFY(o.rows[1].message.contains(QStringLiteral("Elsewhere.u")));
        QCOMPARE(o.rows[2].type, QStringLiteral("Warning"));
        // No errors and one warning; the two notes are left out, which agrees with the end line of
        // the log.
        QCOMPARE(o.counts, (DiagnosticCounts { 0, 1 }));
        QCOMPARE(o.result, CompileResult::SucceededWithWarnings);
    }

    // The run compiles; writing the list is the caller's, before it.
    void runNeverWritesTheIni()
    {
        Game game;
        QVERIFY(game.installCompiler());
        game.control(SuccessLog);
        // The list here lacks MyMod, which the request has. A run that wrote its list would change
        // the file, and the comparison of bytes would show it, line ends included.
        const QByteArray ini = "[Editor.EditorEngine]\r\nEditPackages=Core\r\nEditPackages=Engine\r\n";
        TestSupport::writeBytes(game.path(QStringLiteral("Game.ini")), ini);
        CompileRequest r = game.request();
        // Backups are asked for as well, so a missing backup of the INI shows that the setting
        // covers packages only.
        r.backup = true;
        r.packageList = { QStringLiteral("Core"), QStringLiteral("Engine"), QStringLiteral("MyMod") };
        CompileRun run;
        QVERIFY(runToEnd(run, r).success);
        QCOMPARE(TestSupport::readBytes(game.path(QStringLiteral("Game.ini"))), ini);
        QVERIFY(!QFileInfo::exists(game.path(QStringLiteral("Game.ini.backup"))));
    }
};

// Waiting for signals and for a child process takes an event loop, which the QCoreApplication made
// by this main provides; no window system is needed.
QTEST_GUILESS_MAIN(TestCompileRun)
#include "tst_compilerun.moc"
