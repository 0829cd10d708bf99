#include "core/LineFile.h"
#include "support/TestSupport.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

#include <fcntl.h>
#include <pty.h>
#include <unistd.h>

namespace {

// These five lines give four lines of output: the first supplies the time shown in the summary,
// the next three become messages and the last becomes the summary. Its count of 1 warning leaves
// out the load warning, which names no source line.
const QByteArray ErrorLog = "Log: Log file open, 01/02/25 10:00:00\n"
                            "Warning: C:\\G\\MyMod\\Classes\\A.uc(40) : Warning, 'i' : unreferenced local variable\n"
                            "Error: C:\\G\\MyMod\\Classes\\A.uc(12) : Error, Unexpected end of file\n"
                            "Warning: Failed to load 'MyMod.u'\n"
                            "Log: Failure - 1 error(s), 1 warning(s)\n";
// There is nothing to report in this log, so the summary is the one line a run prints to standard
// output.
const QByteArray SuccessLog = "Log: Log file open, 01/02/25 10:00:00\nLog: Success - 0 error(s), 0 warning(s)\n";
// What the compiler prints while it builds MyMod, the one package to build.
const QByteArray BuildOutput = "---Core - Release---\n---MyMod - Release---\nAnalyzing...\nParsing MyActor\nCompiling MyActor\n"
                               "Success - 0 error(s), 0 warning(s)\n";

// What a terminal shows after text: CR returns to the line's start, LF starts a new
// line, every other character overwrites the one under the cursor.
QStringList screen(const QString &text)
{
    // Starts with one empty line so that lines.last() is valid from the first character on.
    QStringList lines { QString() };
    qsizetype column = 0;
    for (QChar c : text) {
        if (c == u'\r') {
            column = 0;
        } else if (c == u'\n') {
            lines.append(QString());
            column = 0;
        } else {
            QString &line = lines.last();
            // column never passes the end of the line, since it goes back to 0 or moves one step
            // after a write, so appending fills no gap. "abc", CR, "X" gives "Xbc".
            if (column < line.size())
                line[column] = c;
            else
                line.append(c);
            ++column;
        }
    }
    // A status line wiped with spaces leaves blanks behind; trimming them makes it compare as the
    // empty line a user would see.
    for (QString &line : lines) {
        while (line.endsWith(u' '))
            line.chop(1);
    }
    return lines;
}

// The exit code stays -1 when the program does not start, times out or crashes. No test expects
// -1, so such a run fails at the exit code check.
struct Result {
    int exitCode = -1;
    QStringList out;
    QString err;
};

// A settings file with one game, "Shooter", whose System folder holds the stand-in.
class Setup
{
public:
    // Leaves a usable game without a compiler: a test that needs one calls installCompiler()
    // itself, and the "no compiler" case relies on its absence.
    Setup()
    {
        QDir().mkpath(system());
        TestSupport::writeBytes(
            system() + QStringLiteral("/Game.ini"), "[Editor.EditorEngine]\r\nEditPackages=Core\r\nEditPackages=MyMod\r\n");
        // Core is listed but not ticked. Runs that name no package therefore build MyMod alone,
        // and progress reads "1 of 1".
        writeSettings("Params=-silent\r\nbBackup=False\r\n", "NumPkg=2\r\nPackage0=Core,False\r\nPackage1=MyMod,True\r\n");
    }
    QString system() const { return m_dir.path() + QStringLiteral("/Game/System"); }
    QString settings() const { return m_dir.path() + QStringLiteral("/kelvo.ini"); }

    // Replaces the whole settings file, so a test can call it again to override what the
    // constructor wrote. The compiler text must end with a line break, because the [Packages]
    // header is appended directly to it.
    void writeSettings(const QByteArray &compiler, const QByteArray &packages) const
    {
        const QByteArray game = QDir(m_dir.path() + QStringLiteral("/Game")).absolutePath().toUtf8();
        // The fields of Game0 are split by "|": the game's name, its folder, the INI's name and a
        // flag. The folder is absolute, so it does not depend on the directory the child starts
        // in.
        TestSupport::writeBytes(settings(),
            "[InstalledGames]\r\nNumGames=1\r\nActiveGame=0\r\nGame0=Shooter|" + game
                + "|Game.ini|True\r\n"
                  "[Compiler]\r\n"
                + compiler + "[Packages]\r\n" + packages);
    }
    bool installCompiler(const QByteArray &log, const QByteArray &more = {}) const
    {
        if (!TestSupport::installStandInCompiler(system() + QStringLiteral("/ucc")))
            return false;
        TestSupport::writeBytes(system() + QStringLiteral("/given.log"), log);
        TestSupport::writeBytes(system() + QStringLiteral("/ucc-standin.ini"), "log=given.log\n" + more);
        return true;
    }
    QStringList compilerArguments() const { return LineFile::read(system() + QStringLiteral("/ucc-standin.args")).lines.mid(1); }
    QString root() const { return m_dir.path(); }
    QString game() const { return m_dir.path() + QStringLiteral("/Game"); }
    // Raw bytes rather than lines, so a comparison also catches changed line endings.
    QByteArray ini() const { return TestSupport::readBytes(system() + QStringLiteral("/Game.ini")); }

    // A Wine prefix whose drive C: is its drive_c folder and Z: the root, as Wine makes it.
    QString makeWinePrefix() const
    {
        const QString prefix = m_dir.path() + QStringLiteral("/prefix");
        QDir().mkpath(prefix + QStringLiteral("/dosdevices"));
        QDir().mkpath(prefix + QStringLiteral("/drive_c"));
        // The relative target is resolved from the dosdevices folder holding the link, so
        // "../drive_c" leads to the prefix's own drive_c.
        QFile::link(QStringLiteral("../drive_c"), prefix + QStringLiteral("/dosdevices/c:"));
        QFile::link(QStringLiteral("/"), prefix + QStringLiteral("/dosdevices/z:"));
        return prefix;
    }

    // Without a prefix given, WINEPREFIX names none: drive paths stay as written
    // whatever prefix the machine has.
    Result run(QStringList args, bool withSettings = true, const QString &winePrefix = {}) const
    {
        // Pass false for withSettings when the arguments bring their own --settings or when the
        // mode under test has to work without one.
        if (withSettings)
            args = QStringList { QStringLiteral("--settings"), settings() } + args;
        QProcess p;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("WINEPREFIX"), winePrefix.isEmpty() ? m_dir.path() + QStringLiteral("/no-prefix") : winePrefix);
        p.setProcessEnvironment(env);
        p.start(QStringLiteral(KELVO_BIN_DIR "/kelvo-make"), args);
        // Also false when the program could not be started. The default Result carries -1, and the
        // QProcess destructor kills a child that is still running.
        if (!p.waitForFinished(60000))
            return {};
        Result r;
        // QProcess gives a meaningful exit code only after a normal exit, so a crash is turned
        // into -1 here.
        r.exitCode = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
        // Dropping empty parts removes the one after the final line break, so out.size() counts
        // the printed lines. Blank lines in the output are not counted.
        r.out = QString::fromUtf8(p.readAllStandardOutput()).split(u'\n', Qt::SkipEmptyParts);
        r.err = QString::fromUtf8(p.readAllStandardError());
        return r;
    }

private:
    // Deletes the whole folder with the Setup. In Setup().run(...) the temporary lives to the end
    // of the full expression, so the child has finished by then.
    QTemporaryDir m_dir;
};

} // namespace

// Qt Test calls the private slots as test cases; one ending in _data supplies the rows for the
// slot of the same name. No state is shared between them, as they create their own folders.
class TestKelvoMake : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void savedTicksCompileWithGnuOutput()
    {
        Setup s;
        QVERIFY(s.installCompiler(ErrorLog));
        TestSupport::writeBytes(s.system() + QStringLiteral("/MyMod.u"), "x");
        TestSupport::writeBytes(s.system() + QStringLiteral("/Core.u"), "x");
        const Result r = s.run({});
        QCOMPARE(r.exitCode, 1);
        // Not rebuilt, so put back as it was.
        QCOMPARE(TestSupport::readBytes(s.system() + QStringLiteral("/MyMod.u")), QByteArray("x"));
        QVERIFY(QFileInfo::exists(s.system() + QStringLiteral("/Core.u")));
        // The saved Params follow "make" as separate arguments.
        QCOMPARE(s.compilerArguments(), (QStringList { QStringLiteral("make"), QStringLiteral("-silent") }));
        QCOMPARE(r.out.size(), 4);
        // The compiler's "A.uc(40) : Warning, text" becomes "A.uc:40: warning: text", the form
        // editors know from GNU tools. The severity moves forward and is not repeated in the
        // message.
        QCOMPARE(r.out[0], QStringLiteral("C:\\G\\MyMod\\Classes\\A.uc:40: warning: 'i' : unreferenced local variable"));
        QCOMPARE(r.out[1], QStringLiteral("C:\\G\\MyMod\\Classes\\A.uc:12: error: Unexpected end of file"));
        // Written for every package built anew and not counted by the compiler: a note,
        // one for all the packages the run builds.
        QCOMPARE(
            r.out[2], QStringLiteral("kelvo-make: note: Not compiled yet when first loaded, as every package built anew: MyMod"));
        // The summary closes the output, and its time is taken from the log's "Log file open"
        // line.
        QVERIFY(r.out[3].startsWith(QStringLiteral("kelvo-make: note: ")));
        QVERIFY(r.out[3].endsWith(QStringLiteral(",  01/02/25 10:00:00")));
        QVERIFY(r.err.contains(QStringLiteral("Log: Failure - 1 error(s), 1 warning(s)"))); // the compiler's output
    }

    void jsonOutputAndQuiet()
    {
        Setup s;
        QVERIFY(s.installCompiler(ErrorLog));
        const Result r = s.run({ QStringLiteral("--format"), QStringLiteral("json"), QStringLiteral("--quiet") });
        QCOMPARE(r.exitCode, 1);
        // --quiet silences the compiler's own output too, not just the progress lines.
        QVERIFY(r.err.isEmpty());
        QCOMPARE(r.out.size(), 4);
        // The output is one complete object per line, not a single array, so a reader can handle
        // it line by line.
        for (const QString &line : r.out)
            QVERIFY2(QJsonDocument::fromJson(line.toUtf8()).isObject(), qPrintable(line));
        const QJsonObject error = QJsonDocument::fromJson(r.out[1].toUtf8()).object();
        // Qt holds JSON numbers as doubles, so this tells a number from a string such as "12".
        QVERIFY(error.value(QStringLiteral("line")).isDouble());
        QCOMPARE(error.value(QStringLiteral("line")).toInt(), 12);
        QCOMPARE(error.value(QStringLiteral("type")).toString(), QStringLiteral("Error"));
        QCOMPARE(error.value(QStringLiteral("message")).toString(), QStringLiteral("Unexpected end of file"));
        QCOMPARE(error.value(QStringLiteral("file")).toString(), QStringLiteral("C:\\G\\MyMod\\Classes\\A.uc"));
        // The load warning has no source line. isNull() is false for an absent key, so the key has
        // to be present with the value null.
        QVERIFY(QJsonDocument::fromJson(r.out[2].toUtf8()).object().value(QStringLiteral("line")).isNull());
        const QJsonObject summary = QJsonDocument::fromJson(r.out[3].toUtf8()).object();
        // The default of true makes an absent or non-boolean value fail the check.
        QCOMPARE(summary.value(QStringLiteral("success")).toBool(true), false);
        QVERIFY(summary.value(QStringLiteral("summary")).toString().endsWith(QStringLiteral(",  01/02/25 10:00:00")));
    }

    // Standard error is no terminal here: the compiler's output, and a plain line as
    // each package starts to be built.
    void progressAsPlainLines()
    {
        Setup s;
        s.installCompiler(SuccessLog, "stdout=printed.txt\n");
        TestSupport::writeBytes(s.system() + QStringLiteral("/printed.txt"), BuildOutput);
        TestSupport::writeBytes(s.system() + QStringLiteral("/Core.u"), "x");
        const Result r = s.run({});
        QCOMPARE(r.exitCode, 0);
        const QStringList err = r.err.split(u'\n');
        // The elapsed seconds vary between runs, so the pattern leaves those two digits open.
        // indexOf() gives -1 when no line matches.
        const qsizetype progress
            = err.indexOf(QRegularExpression(QStringLiteral("^kelvo-make: Compiling MyMod \\(1 of 1\\) \u00b7 0:\\d\\d$")));
        // In its place among the compiler's lines, though they all came at once.
        QVERIFY2(progress == 1, qPrintable(r.err));
        // The progress line sits at index 1, between the two banners: it comes just before the
        // banner that triggers it.
        QCOMPARE(err[0], QStringLiteral("---Core - Release---"));
        QCOMPARE(err[2], QStringLiteral("---MyMod - Release---"));
        // A carriage return would mean the rewriting status line was used although standard error
        // is a pipe.
        QVERIFY2(!r.err.contains(u'\r'), qPrintable(r.err));
        // Core's banner brings no progress line, because Core is not among the packages to build.
        QCOMPARE(r.err.count(QStringLiteral("kelvo-make:")), 1);
    }

    // Standard error is a terminal: one status line, rewritten in place below the
    // compiler's output, and gone before the result is printed.
    void progressOnATerminal()
    {
        Setup s;
        s.installCompiler(SuccessLog, "stdout=printed.txt\n");
        TestSupport::writeBytes(s.system() + QStringLiteral("/printed.txt"), BuildOutput);
        TestSupport::writeBytes(s.system() + QStringLiteral("/Core.u"), "x");
        // The test reads what the child writes from the master end; the child gets the slave end,
        // by name, as its standard error.
        int master = -1, slave = -1;
        char name[256] = {};
        winsize size {};
        // Without a size given, a new pseudo-terminal reports zero columns and rows.
        size.ws_col = 100;
        size.ws_row = 30;
        if (openpty(&master, &slave, name, nullptr, &size) != 0)
            QSKIP("no pseudo-terminal can be opened here");
        // The test keeps the slave open, so a blocking read would wait forever once the output ran
        // dry. Non-blocking, it returns -1 and drain() ends.
        fcntl(master, F_SETFL, fcntl(master, F_GETFL) | O_NONBLOCK);
        QProcess p;
        // Only standard error goes to the terminal. Standard output stays a pipe and can be
        // checked on its own below.
        p.setStandardErrorFile(QString::fromLocal8Bit(name));
        p.start(QStringLiteral(KELVO_BIN_DIR "/kelvo-make"), { QStringLiteral("--settings"), s.settings() });
        QByteArray err;
        // Takes whatever is waiting and returns at once; a result of zero or below means there is
        // nothing more to read for now.
        const auto drain = [&] {
            char buffer[4096];
            for (ssize_t n; (n = read(master, buffer, sizeof buffer)) > 0;)
                err.append(buffer, qsizetype(n));
        };
        // Waits up to 3000 times 20 ms, about a minute. Draining between the waits matters: a full
        // terminal buffer would block the child, which would then never finish.
        for (int i = 0; i < 3000 && !p.waitForFinished(20); ++i)
            drain();
        // Collects what was written between the last read and the exit, and has to come before the
        // descriptors are closed.
        drain();
        close(slave);
        close(master);
        QCOMPARE(p.exitCode(), 0);
        const QString text = QString::fromUtf8(err);
        // The raw bytes have to hold the status text, since the replayed screen must no longer
        // show it. Together the two checks prove that it appeared and was removed.
        QVERIFY2(text.contains(QStringLiteral("Compiling MyMod (1 of 1) \u00b7 ")), qPrintable(text));
        QVERIFY2(text.contains(u'\r'), qPrintable(text));
        QStringList shown = screen(text);
        // A final line break leaves an empty last line in screen(), which would hide the last
        // visible one.
        while (!shown.isEmpty() && shown.last().isEmpty())
            shown.removeLast();
        QVERIFY2(shown.contains(QStringLiteral("Compiling MyActor")), qPrintable(text));
        QVERIFY2(!shown.join(u'\n').contains(QStringLiteral("(1 of 1)")),
            qPrintable(shown.join(u'\n'))); // the status line was cleared
        QCOMPARE(shown.last(), QStringLiteral("Success - 0 error(s), 0 warning(s)"));
        // The summary is the one line on standard output; progress never leaks into it.
        QCOMPARE(QString::fromUtf8(p.readAllStandardOutput()).count(u'\n'), 1);
    }

    // The summary counts errors and warnings; a failed run with backups on puts the
    // last good .u back, and says so.
    void summaryCountsAndRestoredPackage()
    {
        Setup s;
        // Overrides the constructor's settings to turn backups on; the packages stay the same.
        s.writeSettings("Params=-silent\r\nbBackup=True\r\n", "NumPkg=2\r\nPackage0=Core,False\r\nPackage1=MyMod,True\r\n");
        s.installCompiler(ErrorLog);
        TestSupport::writeBytes(s.system() + QStringLiteral("/MyMod.u"), "last good");
        const Result r = s.run({});
        QCOMPARE(r.exitCode, 1);
        // The numbers agree with the log's closing line, 1 and 1, though the log holds two lines
        // starting with "Warning:".
        QCOMPARE(r.out.last(),
            QStringLiteral(
                "kelvo-make: note: Compile failed (see the errors above): 1 error(s), 1 warning(s),  01/02/25 10:00:00"));
        QVERIFY2(r.err.contains(QStringLiteral("kelvo-make: The last good compiled file was put back for: MyMod.")),
            qPrintable(r.err));
        QCOMPARE(TestSupport::readBytes(s.system() + QStringLiteral("/MyMod.u")), QByteArray("last good"));
        // Quiet: the file comes back all the same, without a word.
        const Result quiet = s.run({ QStringLiteral("--quiet") });
        QVERIFY(quiet.err.isEmpty());
        QCOMPARE(TestSupport::readBytes(s.system() + QStringLiteral("/MyMod.u")), QByteArray("last good"));
    }

    void namedPackageIsAddedToTheIni()
    {
        Setup s;
        QVERIFY(s.installCompiler(SuccessLog, "built=NewMod\n"));
        // --add accepts a package only if its Classes folder exists.
        QVERIFY(QDir().mkpath(s.game() + QStringLiteral("/NewMod/Classes")));
        TestSupport::writeBytes(s.system() + QStringLiteral("/MyMod.u"), "x");
        TestSupport::writeBytes(s.system() + QStringLiteral("/NewMod.u"), "x");
        // --params takes the place of the saved Params, and "shooter" finds the game "Shooter"
        // despite the letter case. --add is a plain switch; NewMod is a separate package argument.
        const Result r = s.run({ QStringLiteral("--params"), QStringLiteral("-silent -LOG=b.log"), QStringLiteral("--game"),
            QStringLiteral("shooter"), QStringLiteral("--add"), QStringLiteral("NewMod") });
        QCOMPARE(r.exitCode, 0);
        QVERIFY2(r.err.contains(QStringLiteral("kelvo-make: added EditPackages=NewMod to ")), qPrintable(r.err));
        // The old content was "x", so the new text proves that the package was really rebuilt.
        QCOMPARE(TestSupport::readBytes(s.system() + QStringLiteral("/NewMod.u")), QByteArray("stand-in package NewMod\n"));
        QCOMPARE(TestSupport::readBytes(s.system() + QStringLiteral("/MyMod.u")),
            QByteArray("x")); // the named packages replace the saved ticks
        // The -LOG parameter moves the log to b.log, and the run still has to find it there to
        // succeed.
        QVERIFY(QFileInfo::exists(s.system() + QStringLiteral("/b.log")));
        QCOMPARE(s.compilerArguments(),
            (QStringList { QStringLiteral("make"), QStringLiteral("-silent"), QStringLiteral("-LOG=b.log") }));
        // The new package goes after the existing ones, so the order in which packages are built
        // is kept.
        QCOMPARE(LineFile::read(s.system() + QStringLiteral("/Game.ini")).lines,
            (QStringList { QStringLiteral("[Editor.EditorEngine]"), QStringLiteral("EditPackages=Core"),
                QStringLiteral("EditPackages=MyMod"), QStringLiteral("EditPackages=NewMod") }));
        // The message about the added package went to standard error, leaving just the summary
        // here.
        QCOMPARE(r.out.size(), 1);
    }

    // The rows are requests that must be turned down before anything is compiled. The message
    // column holds a fragment, since the full text may contain paths that differ per run.
    void setupErrors_data()
    {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<bool>("compiler");
        QTest::addColumn<QString>("message");
        QTest::newRow("unknown game") << QStringList { QStringLiteral("--game"), QStringLiteral("Nope") } << true
                                      << QStringLiteral("unknown game: Nope");
        QTest::newRow("unknown game lists the known ones")
            << QStringList { QStringLiteral("--game"), QStringLiteral("Nope") } << true << QStringLiteral(": Shooter)");
        // Qt's command line parser offers --help-all along with its standard help option; here it
        // has to be refused like an unknown option.
        QTest::newRow("Qt's options are none of ours")
            << QStringList { QStringLiteral("--help-all") } << true << QStringLiteral("help-all");
        // With no arguments and an otherwise valid setup, the absent compiler is all that can go
        // wrong.
        QTest::newRow("no compiler") << QStringList() << false << QStringLiteral("ucc-bin-amd64");
        QTest::newRow("unknown option") << QStringList { QStringLiteral("--frobnicate") } << true << QStringLiteral("frobnicate");
        QTest::newRow("unknown format") << QStringList { QStringLiteral("--format"), QStringLiteral("xml") } << true
                                        << QStringLiteral("xml");
        // Package names become file and folder names, so one that climbs out of the game folder is
        // refused.
        QTest::newRow("package name with a path")
            << QStringList { QStringLiteral("../Evil") } << true << QStringLiteral("../Evil");
    }
    void setupErrors()
    {
        QFETCH(QStringList, args);
        QFETCH(bool, compiler);
        QFETCH(QString, message);
        Setup s;
        if (compiler)
            QVERIFY(s.installCompiler(SuccessLog));
        const Result r = s.run(args);
        // Code 2 keeps a bad request apart from a failed compile, which gives 1.
        QCOMPARE(r.exitCode, 2);
        QVERIFY(r.out.isEmpty());
        QVERIFY2(r.err.contains(message), qPrintable(r.err));
        // Exactly one line: the reason, without a usage text after it.
        QCOMPARE(r.err.count(u'\n'), 1);
    }

    // Parameters naming another INI build that INI's list: a ticked package it does not
    // name would lose its compiled file for nothing, so nothing runs and nothing is touched.
    void packageNotInTheCompilersList_isRefused()
    {
        Setup s;
        QVERIFY(s.installCompiler(SuccessLog));
        // Game.ini still lists MyMod, so the refusal can only come from reading the INI named in
        // the parameters.
        TestSupport::writeBytes(s.system() + QStringLiteral("/MAKE.ini"), "[Editor.EditorEngine]\r\nEditPackages=Core\r\n");
        TestSupport::writeBytes(s.system() + QStringLiteral("/MyMod.u"), "x");
        const Result r = s.run({ QStringLiteral("--params"), QStringLiteral("-silent ini=MAKE.ini"), QStringLiteral("MyMod") });
        QCOMPARE(r.exitCode, 2);
        QVERIFY2(
            r.err.contains(QStringLiteral("MyMod is not in the package list of ")) && r.err.contains(QStringLiteral("MAKE.ini")),
            qPrintable(r.err));
        QCOMPARE(TestSupport::readBytes(s.system() + QStringLiteral("/MyMod.u")), QByteArray("x"));
        QVERIFY(!QFileInfo::exists(s.system() + QStringLiteral("/ucc-standin.args")));
    }

    // A name the package list does not hold is compiled only when its sources are
    // there and --add asks for it; otherwise nothing is written and nothing runs.
    void unknownPackage_isRefused_data()
    {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<QString>("message");
        QTest::newRow("typo of a listed name")
            << QStringList { QStringLiteral("MyMdo") } << QStringLiteral("did you mean MyMod?");
        // HelloMod is not in the INI; the suggestion comes from the folders that hold sources.
        QTest::newRow("typo of a folder with sources")
            << QStringList { QStringLiteral("HeloMod") } << QStringLiteral("did you mean HelloMod?");
        // MyModes is one changed letter away from MyModee and MyMod is two removed letters away,
        // so MyModes is named first.
        QTest::newRow("closest first") << QStringList { QStringLiteral("MyModee") }
                                       << QStringLiteral("did you mean MyModes, MyMod?");
        QTest::newRow("nothing near") << QStringList { QStringLiteral("Zzzzzz") }
                                      << QStringLiteral("no package has a similar name");
        // --add does not override the need for sources, so a mistyped name cannot end up in the
        // INI.
        QTest::newRow("--add without sources") << QStringList { QStringLiteral("--add"), QStringLiteral("HeloMod") }
                                               << QStringLiteral("HeloMod/Classes does not exist");
        QTest::newRow("sources there but no --add")
            << QStringList { QStringLiteral("HelloMod") } << QStringLiteral("HelloMod is not in the package list of ");
        // A difference in letter case alone counts as a match with the folder, so the user is
        // pointed to --add instead of getting a spelling suggestion.
        QTest::newRow("sources there, any letter case, no --add")
            << QStringList { QStringLiteral("hellomod") } << QStringLiteral("--add adds it");
    }
    void unknownPackage_isRefused()
    {
        QFETCH(QStringList, args);
        QFETCH(QString, message);
        Setup s;
        QVERIFY(s.installCompiler(SuccessLog));
        QVERIFY(QDir().mkpath(s.game() + QStringLiteral("/HelloMod/Classes")));
        QVERIFY(QDir().mkpath(s.game() + QStringLiteral("/MyModes/Classes")));
        QVERIFY(QDir().mkpath(s.game() + QStringLiteral("/MyMods"))); // no Classes: not a package
        // Taken before the run, so the comparison below shows that not one byte was changed.
        const QByteArray ini = s.ini();
        const Result r = s.run(args);
        QCOMPARE(r.exitCode, 2);
        QVERIFY2(r.err.contains(message), qPrintable(r.err));
        // MyMods is as near to MyModee as MyMod is, so a search that ignored the lack of Classes
        // would suggest it. The name MyModes does not contain this text and cannot trip the check.
        QVERIFY2(!r.err.contains(QStringLiteral("MyMods")), qPrintable(r.err));
        QCOMPARE(r.err.count(u'\n'), 1);
        QVERIFY(r.out.isEmpty());
        QCOMPARE(s.ini(), ini);
        QVERIFY(!QFileInfo::exists(s.system() + QStringLiteral("/ucc-standin.args"))); // the compiler did not run
    }

    // The folder's spelling is what goes into the INI, so a compiler that matches
    // letter case finds the sources; a listed package named in another letter case is
    // that package, never added again.
    void addedPackage_takesTheFoldersSpelling()
    {
        Setup s;
        QVERIFY(s.installCompiler(SuccessLog));
        QVERIFY(QDir().mkpath(s.game() + QStringLiteral("/HelloMod/Classes")));
        QVERIFY(QDir().mkpath(s.game() + QStringLiteral("/MyMod/Classes")));
        // Both names are typed in lower case: hellomod is new and takes the folder's spelling,
        // while mymod matches the entry already listed.
        const Result r = s.run({ QStringLiteral("--add"), QStringLiteral("hellomod"), QStringLiteral("mymod") });
        QCOMPARE(r.exitCode, 0);
        // Compares bytes, so the CRLF endings must be kept and the added line must have one as
        // well.
        QCOMPARE(
            s.ini(), QByteArray("[Editor.EditorEngine]\r\nEditPackages=Core\r\nEditPackages=MyMod\r\nEditPackages=HelloMod\r\n"));
        QVERIFY2(r.err.contains(QStringLiteral("added EditPackages=HelloMod to ")), qPrintable(r.err));
        QCOMPARE(r.err.count(QStringLiteral("kelvo-make: added")), 1);
    }

    void help_listsTheExitStatus()
    {
        // Runs without settings: help has to work before anything is set up.
        const Result r = Setup().run({ QStringLiteral("--help") }, false);
        QCOMPARE(r.exitCode, 0);
        const QString help = r.out.join(u'\n');
        QVERIFY2(!help.contains(QStringLiteral("help-all")), qPrintable(help));
        QVERIFY2(help.contains(QStringLiteral("--add")) && help.contains(QStringLiteral("--raw-paths")), qPrintable(help));
        // The codes are searched for from this position on, so a similar line among the options
        // cannot satisfy the check. A code that is not found gives -1 and fails.
        const qsizetype status = help.indexOf(QStringLiteral("Exit status:"));
        QVERIFY2(status > 0, qPrintable(help));
        for (const QString &code : { QStringLiteral("\n  0  "), QStringLiteral("\n  1  "), QStringLiteral("\n  2  ") })
            QVERIFY2(help.indexOf(code, status) > status, qPrintable(code));
    }

    // Only what fails the run reads as an error: the real logs show no "Log: Warning:"
    // line among the compiler's warnings, so such a line is a note.
    void severity_followsWhatFailsTheRun_data()
    {
        // A row is a single log line, the exit code it must lead to and the way it is printed.
        QTest::addColumn<QByteArray>("line");
        QTest::addColumn<int>("exitCode");
        QTest::addColumn<QString>("printed");
        // The line names no source file, so "kelvo-make" stands where the path would be.
        QTest::newRow("warning") << QByteArray("Warning: Failed to load 'X.u'") << 0
                                 << QStringLiteral("kelvo-make: warning: Failed to load 'X.u'");
        // The "Log:" tag stays in the text and lowers a warning to a note; an error after the same
        // tag, in the next row, still fails the run.
        QTest::newRow("warning after the Log tag") << QByteArray("Log: Warning: no sound device") << 0
                                                   << QStringLiteral("kelvo-make: note: Log: Warning: no sound device");
        QTest::newRow("error after the Log tag")
            << QByteArray("Log: Error: none") << 1 << QStringLiteral("kelvo-make: error: Log: Error: none");
        QTest::newRow("critical") << QByteArray("Critical: Out of memory") << 1
                                  << QStringLiteral("kelvo-make: error: Out of memory");
    }
    void severity_followsWhatFailsTheRun()
    {
        QFETCH(QByteArray, line);
        QFETCH(int, exitCode);
        QFETCH(QString, printed);
        QTemporaryDir dir;
        const QString log = dir.path() + QStringLiteral("/ucc.log");
        // The log has no closing Success or Failure line, so the exit code depends on the line
        // under test alone.
        TestSupport::writeBytes(log, "Log: Log file open, 01/02/25 10:00:00\n" + line + "\n");
        const Result r = Setup().run({ QStringLiteral("--parse-log"), log }, false);
        QCOMPARE(r.exitCode, exitCode);
        // The message and the summary; the "Log file open" line is not printed as a message.
        QCOMPARE(r.out.size(), 2);
        QCOMPARE(r.out[0], printed);
    }

    // ucc.exe under Wine names files by drive ("Z:\home\...", "C:\..."), any compiler
    // from its System folder ("../MyMod/..."): they are printed as this machine's paths,
    // with the real letter case, unless --raw-paths is given.
    void winePaths_areMappedThroughThePrefix()
    {
        Setup s;
        const QString prefix = s.makeWinePrefix();
        // Created with mixed letter case while the log names it in lower case, so the printed path
        // has to be looked up on disk.
        QVERIFY(QDir().mkpath(prefix + QStringLiteral("/drive_c/UT2004/MyMod/Classes")));
        TestSupport::writeBytes(prefix + QStringLiteral("/drive_c/UT2004/MyMod/Classes/MyActor.uc"), "class MyActor;");
        // Resolves symbolic links, since the temporary folder may be reached through one and the
        // printed paths are the resolved ones.
        const QString root = QFileInfo(s.root()).canonicalFilePath();
        // A root of /tmp/t gives Z:\tmp\t\Game\MyMod\Classes\A.uc. Neither this file nor its
        // folder is created, so mapping must also work for paths that do not exist.
        const QByteArray zPath = "Z:" + QByteArray(root.toUtf8()).replace('/', '\\') + "\\Game\\MyMod\\Classes\\A.uc";
        // Four kinds of path: one through Z:, one through C: in the wrong letter case, one on a
        // drive the prefix lacks, and one relative to the System folder.
        const QByteArray log = "Log: Log file open, 01/02/25 10:00:00\n"
                               "Error: "
            + zPath
            + "(3) : Error, Bad\n"
              "Warning: C:\\ut2004\\mymod\\classes\\myactor.uc(40) : Warning, 'i' : unreferenced local variable\n"
              "Error: Q:\\Elsewhere\\B.uc(5) : Error, Far\n"
              "Error: ../MyMod/Classes/Near.uc(7) : Error, Near\n"
              "Log: Failure - 3 error(s), 1 warning(s)\n";
        QVERIFY(s.installCompiler(log));
        const QString mapped = root + QStringLiteral("/Game/MyMod/Classes/A.uc");
        const QString actor = QFileInfo(prefix).canonicalFilePath() + QStringLiteral("/drive_c/UT2004/MyMod/Classes/MyActor.uc");

        Result r = s.run({}, true, prefix);
        QCOMPARE(r.exitCode, 1);
        // The Q: path stays as written because no drive link exists for it. The relative one
        // starts at Game/System, so "../MyMod" leads to Game/MyMod.
        QCOMPARE(r.out.mid(0, 4),
            (QStringList { mapped + QStringLiteral(":3: error: Bad"),
                actor + QStringLiteral(":40: warning: 'i' : unreferenced local variable"),
                QStringLiteral("Q:\\Elsewhere\\B.uc:5: error: Far"),
                root + QStringLiteral("/Game/MyMod/Classes/Near.uc:7: error: Near") }));

        r = s.run({ QStringLiteral("--format"), QStringLiteral("json") }, true, prefix);
        QCOMPARE(QJsonDocument::fromJson(r.out[0].toUtf8()).object().value(QStringLiteral("file")).toString(), mapped);

        // Mapping through the prefix has to work for a log read on its own, without any settings.
        TestSupport::writeBytes(s.root() + QStringLiteral("/ucc.log"), log);
        r = s.run({ QStringLiteral("--parse-log"), s.root() + QStringLiteral("/ucc.log") }, false, prefix);
        QCOMPARE(r.out[1], actor + QStringLiteral(":40: warning: 'i' : unreferenced local variable"));

        // The prefix is still given, so the unchanged paths are due to --raw-paths and not to a
        // lack of drives.
        r = s.run({ QStringLiteral("--raw-paths") }, true, prefix);
        QCOMPARE(r.out[0], QString::fromUtf8(zPath) + QStringLiteral(":3: error: Bad"));
        QCOMPARE(
            r.out[1], QStringLiteral("C:\\ut2004\\mymod\\classes\\myactor.uc:40: warning: 'i' : unreferenced local variable"));
        QCOMPARE(r.out[3], QStringLiteral("../MyMod/Classes/Near.uc:7: error: Near"));
    }

    void missingIniAndSettings()
    {
        Setup s;
        // With the compiler in place, the absent INI is the one thing that can stop the run.
        QVERIFY(s.installCompiler(SuccessLog));
        QFile::remove(s.system() + QStringLiteral("/Game.ini"));
        Result r = s.run({});
        QCOMPARE(r.exitCode, 2);
        QVERIFY2(r.err.contains(QStringLiteral("Game.ini")), qPrintable(r.err));

        // Passes its own --settings, so run() must not add the usual one in front.
        r = s.run({ QStringLiteral("--settings"), s.settings() + QStringLiteral(".nope") }, false);
        QCOMPARE(r.exitCode, 2);
        QVERIFY2(r.err.contains(QStringLiteral("kelvo.ini.nope")), qPrintable(r.err));
    }

    void parseLogAlone()
    {
        QTemporaryDir dir;
        const QString log = dir.path() + QStringLiteral("/ucc.log");
        TestSupport::writeBytes(log, ErrorLog);
        // Reading a saved log gives the same four lines and exit code as a live run that produced
        // it.
        Result r = Setup().run({ QStringLiteral("--parse-log"), log }, false);
        QCOMPARE(r.exitCode, 1);
        QCOMPARE(r.out.size(), 4);
        QCOMPARE(r.out[1], QStringLiteral("C:\\G\\MyMod\\Classes\\A.uc:12: error: Unexpected end of file"));

        TestSupport::writeBytes(log, SuccessLog);
        r = Setup().run({ QStringLiteral("--parse-log"), log, QStringLiteral("--format=json") }, false);
        QCOMPARE(r.exitCode, 0);
        QCOMPARE(r.out.size(), 1);
        QCOMPARE(QJsonDocument::fromJson(r.out[0].toUtf8()).object().value(QStringLiteral("success")).toBool(false), true);

        // JSON escapes wherever they fall among the characters copied 8 at a time; a
        // UTF-8 log without a mark (read whole once, for its encoding) longer than
        // one block of reading.
        QByteArray utf8Log = "Log: Log file open, 01/02/25 10:00:00\n" + QByteArray(300000, 'x') + '\n';
        QStringList messages;
        // The growing run of "m" moves the first character to be escaped through offsets 1 to 20,
        // so it meets all 8 positions within a group more than once.
        for (int shift = 0; shift < 20; ++shift) {
            // Mixes a quote, a backslash followed by the letter t, a real tab, a control
            // character, a two-byte and a four-byte UTF-8 character. The backslash with t and the
            // real tab must not turn into one another.
            const QString message = QString(shift, u'm') + QStringLiteral("q\"b\\t\tc\x01\u00e9\U0001F600z");
            messages.append(message);
            // The line number is shift + 1, which lets the loop below check that the rows keep
            // their order.
            utf8Log += "Error: C:\\G\\A.uc(" + QByteArray::number(shift + 1) + ") : Error, " + message.toUtf8() + "\n";
        }
        TestSupport::writeBytes(log, utf8Log);
        r = Setup().run({ QStringLiteral("--parse-log"), log, QStringLiteral("--format=json") }, false);
        QCOMPARE(r.exitCode, 1);
        // Twenty messages and the summary make 21 lines; the long filler line is not reported.
        QCOMPARE(r.out.size(), messages.size() + 1);
        for (qsizetype i = 0; i < messages.size(); ++i) {
            const QJsonObject row = QJsonDocument::fromJson(r.out[i].toUtf8()).object();
            QCOMPARE(row.value(QStringLiteral("message")).toString(), messages[i]);
            QCOMPARE(row.value(QStringLiteral("line")).toInt(), int(i) + 1);
        }

        // A log that cannot be found is a bad request, not a failed compile, hence 2.
        r = Setup().run({ QStringLiteral("--parse-log"), dir.path() + QStringLiteral("/none.log") }, false);
        QCOMPARE(r.exitCode, 2);
        QVERIFY(r.err.contains(QStringLiteral("none.log")));
    }
};

// The guiless main needs no display, so the tests can run on a machine without one. The .moc file
// has to be included below because the Q_OBJECT class is defined in a source file.
QTEST_GUILESS_MAIN(TestKelvoMake)
#include "tst_kelvomake.moc"
