// A compiler that misbehaves: prints nothing, prints megabytes, writes huge, binary or
// damaged logs, hangs, or is not a program at all. Every run ends, the user is told
// why it failed, and the compiled files are never lost. The game lives in a folder
// whose path has blanks, parentheses, an apostrophe and non-ASCII letters.
#include "FaultSupport.h"

#include "compiler/CompileRun.h"
#include "compiler/RestoreCompiled.h"
#include "core/LineFile.h"
#include "support/TestSupport.h"

#include <QDirIterator>
#include <QRandomGenerator>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

#include <csignal>
#include <sys/resource.h>

namespace {

// Two lines, each closed by CRLF, and neither reports an error, so a run that reads this log must
// succeed with a log of exactly 2 lines.
const QByteArray kSuccessLog = "Log: Log file open, 01/02/25 10:00:00\r\nLog: Success - 0 error(s), 0 warning(s)\r\n";

// A throwaway game installation in its own temporary folder. The System folder and the hold folder
// that request() names both lie below root(), so the QTemporaryDir removes them together when the
// object goes, provided their permissions still allow it.
class Game
{
public:
    // Members are initialised in declaration order, so m_dir must stay declared before m_system,
    // whose path is built from it.
    Game()
        : m_system(m_dir.path() + QStringLiteral("/Jeux (x86)/L'Été Unreal/System"))
    {
        QDir().mkpath(m_system);
    }
    QString root() const { return m_dir.path(); }
    QString system() const { return m_system; }
    QString path(const QString &name) const { return m_system + u'/' + name; }

    // From another copy of the stand-in when given (one an unprivileged user can read).
    bool installCompiler(const QString &from = {}) const
    {
        if (from.isEmpty())
            return TestSupport::installStandInCompiler(path(QStringLiteral("ucc")));
        const QString target = path(QStringLiteral("ucc"));
        // QFile::copy refuses to overwrite, so this branch returns false when a ucc is already
        // there.
        return QFile::copy(from, target)
            && QFile::setPermissions(target, QFile::permissions(target) | QFile::ExeOwner | QFile::ExeOther);
    }
    // The stand-in copies log as its log and prints printed (the log when null).
    void control(const QByteArray &log, const QByteArray &more = {}, const QByteArray &printed = QByteArray()) const
    {
        TestSupport::writeBytes(path(QStringLiteral("given.log")), log);
        // Each entry in more needs its own newline. Without it "hang=1" would run into the
        // "stdout=" entry appended below.
        QByteArray c = "log=given.log\n" + more;
        // Null and empty differ here: the default QByteArray() is null and adds no stdout entry,
        // while QByteArray("") is empty but not null, so it writes an empty printed.txt and the
        // compiler prints nothing.
        if (!printed.isNull()) {
            TestSupport::writeBytes(path(QStringLiteral("printed.txt")), printed);
            c += "stdout=printed.txt\n";
        }
        TestSupport::writeBytes(path(QStringLiteral("ucc-standin.ini")), c);
    }
    CompileRequest request(const QStringList &ticked = {}, bool backup = false) const
    {
        CompileRequest r;
        r.systemDir = m_system;
        r.gameIniPath = path(QStringLiteral("Game.ini"));
        r.params = QStringLiteral("-silent");
        r.tickedPackages = ticked;
        r.backup = backup;
        // checkSummaryLast() looks for these two words at the start of the last row, so they must
        // change together.
        r.msgFailure = QStringLiteral("Failed");
        r.msgSuccess = QStringLiteral("Done");
        // Beside the System folder, not in it, so held files do not show up when a test lists
        // System. The restore test looks for "/held/run-" in the message.
        r.holdFolder = m_dir.path() + QStringLiteral("/held");
        return r;
    }

private:
    QTemporaryDir m_dir;
    QString m_system;
};

// outcome means something only when finished is true. After a timeout it is still
// default-constructed, so tests check finished first.
struct Run {
    CompileOutcome outcome;
    QStringList output;
    bool finished = false;
};

// Starts the run and blocks, with the event loop turning, until finished arrives or timeoutMs
// passes. The spy and the output connection are made before start() so that nothing emitted during
// start() is missed.
Run runToEnd(CompileRun &run, const CompileRequest &request, int timeoutMs = 120000)
{
    Run result;
    QSignalSpy finished(&run, &CompileRun::finished);
    QObject::connect(&run, &CompileRun::outputLine, &run, [&result](const QString &line) { result.output.append(line); });
    run.start(request);
    // The spy may already hold the signal if the run ended inside start(). Waiting then would look
    // for a second one and time out, so wait() is called only while the spy is empty.
    if (finished.isEmpty() && !finished.wait(timeoutMs))
        return result;
    result.finished = true;
    // The first argument of the first emission; later emissions would not be looked at.
    result.outcome = finished.first().first().value<CompileOutcome>();
    return result;
}

// Processes whose program lies below folder: a compiler left running.
int processesBelow(const QString &folder)
{
    int count = 0;
    QDirIterator it(QStringLiteral("/proc"), QDir::Dirs | QDir::NoDotAndDotDot);
    while (it.hasNext()) {
        // /proc/<pid>/exe links to the program file of a process. Entries without such a link, or
        // whose link may not be read, give an empty target, which does not start with folder and
        // so is not counted.
        const QString exe = QFileInfo(it.next() + QStringLiteral("/exe")).symLinkTarget();
        if (exe.startsWith(folder))
            ++count;
    }
    return count;
}

// A failing QVERIFY here marks the test as failed but returns only from this helper, so the
// calling test goes on to its next line.
void checkSummaryLast(const CompileOutcome &o, bool success)
{
    QVERIFY(!o.rows.isEmpty());
    QVERIFY2(o.rows.last().message.startsWith(success ? QStringLiteral("Done, ") : QStringLiteral("Failed, ")),
        qPrintable(o.rows.last().message));
}

} // namespace

// Each test builds its own Game, so none sees another's files, and a slot ending in _data supplies
// the rows for the slot of the same name. Tests that do their work in a child process cannot
// assert there: the child hands back text or an exit status, and the parent checks it.
class TestCompilerFaults : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void printsNothing_logStillDecides()
    {
        Game game;
        QVERIFY(game.installCompiler());
        // The third argument is empty but not null, so the output is redirected to an empty file
        // and the verdict can come only from the log.
        game.control(kSuccessLog, {}, QByteArray(""));
        CompileRun run;
        const Run r = runToEnd(run, game.request());
        QVERIFY(r.finished);
        QVERIFY(r.output.isEmpty());
        QVERIFY(r.outcome.success);
        QCOMPARE(r.outcome.log.size(), 2);
        checkSummaryLast(r.outcome, true);
    }

    // Megabytes of output arrive line by line, none lost or merged.
    void printsMegabytes()
    {
        QByteArray printed;
        const int lines = 100000;
        for (int i = 0; i < lines; ++i)
            printed += "Compiling class number " + QByteArray::number(i) + " of the big package, still going\r\n";
        // Each line is 57 bytes plus the digits of its number, 6,188,890 bytes in all, against a
        // threshold of 5,242,880. The check keeps the test meaningful if the text is shortened.
        QVERIFY(printed.size() > 5 * 1024 * 1024);
        Game game;
        QVERIFY(game.installCompiler());
        game.control(kSuccessLog, {}, printed);
        CompileRun run;
        const Run r = runToEnd(run, game.request());
        QVERIFY(r.finished);
        QCOMPARE(r.output.size(), lines);
        // The count alone would not notice a line lost and another split. The last line must also
        // carry number 99999, with its CRLF removed.
        QCOMPARE(r.output.last(), QStringLiteral("Compiling class number 99999 of the big package, still going"));
        QVERIFY(r.outcome.success);
    }

    void printsOneHugeLineWithoutEnd()
    {
        Game game;
        QVERIFY(game.installCompiler());
        game.control(kSuccessLog, {}, QByteArray(10 * 1024 * 1024, 'x'));
        CompileRun run;
        const Run r = runToEnd(run, game.request());
        QVERIFY(r.finished);
        // Without a line break the text can be delivered only once the output ends. It must then
        // come as one line of 10,485,760 characters, not in pieces and not dropped.
        QCOMPARE(r.output.size(), 1);
        QCOMPARE(r.output.first().size(), 10 * 1024 * 1024);
        QVERIFY(r.outcome.success);
    }

    // Logs of every odd kind are read whole and parsed; the summary row comes last and
    // the run fails exactly when the log reports an error.
    void oddLogs_data()
    {
        QTest::addColumn<QByteArray>("log");
        QTest::addColumn<bool>("success");
        QTest::addColumn<int>("lines");

        QByteArray big = "Log: Log file open, 01/02/25 10:00:00\r\n";
        const QByteArray filler = QByteArray(100, 'a') + "\r\n";
        while (big.size() < 50 * 1024 * 1024)
            big += filler;
        // Placed last so that it is reached only if the whole log is read. A warning must not fail
        // the run.
        big += "Warning: C:\\G\\MyMod\\Classes\\A.uc(40) : Warning, late warning\r\n";
        QTest::newRow("50 MB log") << big << true << int(big.count("\r\n"));

        // The error stands behind 10 MB of text on a line that never ends, so cutting long lines
        // short would turn this failure into a success.
        QTest::newRow("single 10 MB line") << QByteArray(10 * 1024 * 1024, 'z') + " Error: at the very end" << false << 1;

        QByteArray binary;
        // A fixed seed gives the same bytes on every run, so a failure can be repeated.
        QRandomGenerator random(1234);
        for (int i = 0; i < 1024 * 1024; ++i)
            binary += char(random.bounded(256));
        // Random bytes could happen to spell an error marker, which would make the expected
        // success wrong. The replacements have the same length, so the size stays 1 MiB.
        binary.replace("Error:", "Errox:");
        binary.replace("Critical:", "Criticax:");
        // The number of line breaks in random bytes is not worked out, so -1 tells the test to
        // skip the line count.
        QTest::newRow("binary bytes") << binary << true << -1;

        // The byte order mark FF FE announces little-endian UTF-16, so the loop below writes the
        // low byte first: Ü (U+00DC) becomes DC 00.
        QByteArray utf16("\xFF\xFE");
        for (QChar c : QStringLiteral("Log: Log file open, 01/02/25\r\nWarning: Failed to load Ünï\r\n"))
            utf16 += char(c.unicode() & 0xFF), utf16 += char(c.unicode() >> 8);
        utf16 += 'A'; // half a character
        // Two complete lines, and the lone byte after the last line break counts as a third.
        QTest::newRow("UTF-16 with a broken last character") << utf16 << true << 3;
    }
    void oddLogs()
    {
        QFETCH(QByteArray, log);
        QFETCH(bool, success);
        QFETCH(int, lines);
        Game game;
        QVERIFY(game.installCompiler());
        game.control(log, {}, QByteArray("")); // print nothing: only the log is big
        CompileRun run;
        const Run r = runToEnd(run, game.request());
        QVERIFY(r.finished);
        QVERIFY(r.outcome.started);
        QCOMPARE(r.outcome.success, success);
        if (lines >= 0)
            QCOMPARE(r.outcome.log.size(), lines);
        // A log line yields at most one row, and the summary adds one more.
        QVERIFY(r.outcome.rows.size() <= r.outcome.log.size() + 1);
        checkSummaryLast(r.outcome, success);
        if (QTest::currentDataTag() == QByteArray("UTF-16 with a broken last character")) {
            // The row carries the text without its "Warning: " prefix, with the accented letters
            // intact. The half character must come out as a single U+FFFD rather than vanish or
            // spoil the lines before it.
            QCOMPARE(r.outcome.rows.first().message, QStringLiteral("Failed to load Ünï"));
            QCOMPARE(r.outcome.log.line(r.outcome.log.size() - 1), QStringLiteral("\uFFFD"));
        }
    }

    // A compiler that hangs without printing anything is ended by Stop.
    void hangsSilently_stopEndsIt()
    {
        Game game;
        QVERIFY(game.installCompiler());
        game.control(kSuccessLog, "hang=1\n", QByteArray(""));
        CompileRun run;
        // The timer fires inside the wait in runToEnd(), whose event loop delivers it. Using run
        // as the context object drops the call if run is gone first.
        QTimer::singleShot(500, &run, [&run] { run.stop(); });
        const Run r = runToEnd(run, game.request(), 30000);
        QVERIFY(r.finished);
        QVERIFY(r.outcome.stopped);
        QVERIFY(!r.outcome.success);
        QVERIFY(!r.outcome.failureReason.isEmpty());
        // Polled, because the process may still be listed in /proc for a moment after finished is
        // emitted.
        QTRY_COMPARE(processesBelow(game.root()), 0);
    }

    // Quitting the application, or the run object going away, ends a hanging compiler.
    void hangs_quittingEndsIt()
    {
        Game game;
        QVERIFY(game.installCompiler());
        game.control(kSuccessLog, "hang=1\n", QByteArray(""));
        // Made on the heap because the second half of the test depends on choosing the moment of
        // deletion.
        auto *run = new CompileRun;
        QSignalSpy finished(run, &CompileRun::finished);
        run->start(game.request());
        // Waits until the compiler really shows up as a process. Quitting earlier could pass
        // without any hanging compiler to end.
        QTRY_COMPARE(processesBelow(game.root()), 1);
        // quit() has no effect before the event loop runs, so it is scheduled first and fires 200
        // ms into exec().
        QTimer::singleShot(200, qApp, &QCoreApplication::quit);
        QCoreApplication::exec(); // ends with aboutToQuit
        QTRY_VERIFY(!finished.isEmpty());
        QVERIFY(finished.first().first().value<CompileOutcome>().stopped);
        QTRY_COMPARE(processesBelow(game.root()), 0);
        delete run;

        auto *second = new CompileRun;
        second->start(game.request());
        QTRY_COMPARE(processesBelow(game.root()), 1);
        // No stop() and no quit here: the destructor alone has to end the process.
        delete second;
        QTRY_COMPARE(processesBelow(game.root()), 0);
    }

    // A file named ucc that cannot be run: the user is told which file failed.
    void compilerNotAProgram_data()
    {
        QTest::addColumn<QByteArray>("content");
        // The literal is split because a hex escape takes every hex digit that follows: "\x7FELF"
        // would read the E as part of the number. The content opens like an ELF program but has no
        // valid header behind it.
        QTest::newRow("garbage") << QByteArray("\x7F"
                                               "ELF broken");
        QTest::newRow("empty") << QByteArray("");
        QTest::newRow("script without interpreter") << QByteArray("#!/nonexistent/shell\n");
    }
    void compilerNotAProgram()
    {
        QFETCH(QByteArray, content);
        Game game;
        TestSupport::writeBytes(game.path(QStringLiteral("ucc")), content);
        // With the execute bit set, the start fails because of the content and not for lack of
        // permission.
        QFile::setPermissions(game.path(QStringLiteral("ucc")), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        CompileRun run;
        const Run r = runToEnd(run, game.request());
        QVERIFY(r.finished);
        // finished is still emitted when the program never started, and started tells this case
        // from a compile that ran and failed.
        QVERIFY(!r.outcome.started);
        QVERIFY(!r.outcome.success);
        QVERIFY2(r.outcome.failureReason.contains(QDir::toNativeSeparators(game.path(QStringLiteral("ucc")))),
            qPrintable(r.outcome.failureReason));
        checkSummaryLast(r.outcome, false);
    }

    // Compiled files whose backup cannot be made stay where they are, and the user is
    // told; a backup that is refused or cut off never replaces the compiled file.
    void compiledFileBackup_refused_keepsCompiledFile()
    {
        Game game;
        // A compiler to start: without one nothing is touched at all.
        QVERIFY(game.installCompiler());
        game.control(kSuccessLog);
        const QByteArray compiled(100 * 1024, 'u');
        TestSupport::writeBytes(game.path(QStringLiteral("MyMod.u")), compiled);
        TestSupport::writeBytes(game.path(QStringLiteral("MyMod.u.backup")), "older backup");
        FaultSupport::openTree(game.root());
        // Must follow openTree(), which would otherwise undo it. The files stay writable, but in a
        // folder without write permission none can be created, renamed or deleted, so a new backup
        // has nowhere to go.
        FaultSupport::makeReadOnly(game.system());
        const Game *g = &game;
        const FaultSupport::ChildOutcome child = FaultSupport::runUnprivileged([g] {
            CompileRun run;
            const Run r = runToEnd(run, g->request({ QStringLiteral("MyMod") }, true));
            QStringList messages;
            for (const ErrorRow &row : r.outcome.rows)
                messages.append(row.message);
            // Thrown even when all went as planned: runUnprivileged() passes a FileError's text
            // back to the parent, so the rows travel as its message. If the run did not finish,
            // the text is empty and the checks below fail.
            throw FileError(messages.join(u'\n'));
        });
        // Makes System writable again, even before a skip, so that the temporary folder can be
        // removed.
        FaultSupport::openTree(game.root());
        if (!child.dropped)
            QSKIP("cannot run as an unprivileged user, and permissions do not bind root");
        QVERIFY2(child.message.contains(QStringLiteral("Unable to back up")), qPrintable(child.message));
        QVERIFY2(child.message.contains(QStringLiteral("MyMod.u")), qPrintable(child.message));
        QCOMPARE(TestSupport::readBytes(game.path(QStringLiteral("MyMod.u"))), compiled);
        QCOMPARE(TestSupport::readBytes(game.path(QStringLiteral("MyMod.u.backup"))), QByteArray("older backup"));
    }

    void compiledFileBackup_cutOff_keepsCompiledFile_data()
    {
        QTest::addColumn<bool>("ignoreSignal");
        // A write past the file size limit raises SIGXFSZ, which kills the process by default.
        // When the signal is ignored the write fails with an error instead, which the program can
        // report.
        QTest::newRow("copy fails") << true;
        QTest::newRow("killed while copying") << false;
    }
    void compiledFileBackup_cutOff_keepsCompiledFile()
    {
        QFETCH(bool, ignoreSignal);
        Game game;
        QVERIFY(game.installCompiler());
        game.control(kSuccessLog);
        const QByteArray compiled(256 * 1024, 'u');
        TestSupport::writeBytes(game.path(QStringLiteral("MyMod.u")), compiled);
        static const Game *current = nullptr;
        // The callback captures nothing, so it reaches the game through a static. The static's
        // initialiser runs only once, so each data row has to assign its own Game here.
        current = &game;
        // The child writes its rows' messages here (outside the System folder), one a line.
        const QString report = game.root() + QStringLiteral("/rows.txt");
        // The compiled file is 256 KiB and the limit 64 KiB, so a copy breaks off after a quarter
        // at most, while the short report still fits.
        const int status = TestSupport::runWithFileSizeLimit(
            64 * 1024, ignoreSignal,
            [](const QString &reportPath) {
                CompileRun run;
                const Run r = runToEnd(run, current->request({ QStringLiteral("MyMod") }, true));
                QStringList messages;
                for (const ErrorRow &row : r.outcome.rows)
                    messages.append(row.message);
                QFile out(reportPath);
                if (!r.finished || !out.open(QIODevice::WriteOnly) || out.write(messages.join(u'\n').toUtf8()) < 0)
                    _exit(4);
                // _exit() runs no destructors, so the buffered text must be flushed by closing the
                // file first. Without this the parent could read an empty report.
                out.close();
                _exit(0);
            },
            report);
        if (ignoreSignal) {
            // The child must have got through the whole run and told the user, not died
            // before the copy.
            QVERIFY2(WIFEXITED(status) && WEXITSTATUS(status) == 0, qPrintable(QString::number(status)));
            const QStringList rows = QString::fromUtf8(TestSupport::readBytes(report)).split(u'\n');
            const QString first = rows.value(0);
            // The reason between the parentheses comes from the system and varies, so only the
            // text on both sides of it is compared.
            QVERIFY2(
                first.startsWith(
                    QStringLiteral("Unable to back up %1 (").arg(QDir::toNativeSeparators(game.path(QStringLiteral("MyMod.u")))))
                    && first.endsWith(QLatin1String("); it was not deleted")),
                qPrintable(first));
            QVERIFY2(rows.last().startsWith(QStringLiteral("Failed, ")), qPrintable(rows.last()));
        } else {
            QVERIFY(WIFSIGNALED(status));
        }
        QCOMPARE(TestSupport::readBytes(game.path(QStringLiteral("MyMod.u"))), compiled);
        const QString backup = game.path(QStringLiteral("MyMod.u.backup"));
        QVERIFY2(!QFileInfo::exists(backup) || TestSupport::readBytes(backup) == compiled, "a cut-off backup was left");
        // Nothing half-copied is left: only the compiler's own files beside MyMod.u.
        const QStringList left = QDir(game.system()).entryList(QDir::Files | QDir::Hidden);
        // The trailing dot in the prefix spares MyMod.u itself but catches whatever was named
        // after it, such as MyMod.u.backup.
        for (const QString &name : left)
            QVERIFY2(!name.contains(QLatin1String(".kelvo")) && !name.startsWith(QLatin1String("MyMod.u.")),
                qPrintable(left.join(u' ')));
    }

    // After a failed compile the last good compiled file cannot be put back: the row
    // names it, its backup stays, and nothing half-written is left.
    void restore_refused_namesTheFileKeepsTheBackup()
    {
        const QByteArray good(100 * 1024, 'u');
        // A copy of the stand-in any user can read.
        QTemporaryDir shared;
        const QString standIn = shared.filePath(QStringLiteral("ucc"));
        QVERIFY(TestSupport::installStandInCompiler(standIn));
        FaultSupport::openTree(shared.path());
        const FaultSupport::ChildOutcome child = FaultSupport::runUnprivileged([good, standIn] {
            // Made by the unprivileged user, so the stand-in may lock the folder.
            Game game;
            QStringList facts;
            // A QVERIFY in the child would not reach the parent's test result, so a failed set-up
            // is reported as the message too, and the parent's checks then fail showing it.
            if (!game.installCompiler(standIn))
                throw FileError(QStringLiteral("no compiler"));
            TestSupport::writeBytes(game.path(QStringLiteral("MyMod.u")), good);
            // The logged error makes the compile fail, which is what calls for putting the
            // compiled file back.
            game.control("Log: Log file open, 01/02/25 10:00:00\r\nError: A.uc(1) : Error, Bad\r\n", "readonly=1\n");
            CompileRun run;
            const Run r = runToEnd(run, game.request({ QStringLiteral("MyMod") }, true));
            for (const ErrorRow &row : r.outcome.rows)
                facts.append(row.type + QStringLiteral(": ") + row.message);
            facts.append(QStringLiteral("restored=") + r.outcome.restored.join(u','));
            facts.append(QStringLiteral("backup kept=")
                + (TestSupport::readBytes(game.path(QStringLiteral("MyMod.u.backup"))) == good ? u'1' : u'0'));
            facts.append(
                QStringLiteral("files=") + QDir(game.system()).entryList(QDir::Files | QDir::Hidden, QDir::Name).join(u','));
            // Throwing destroys game on the way out, and its temporary folder can be deleted only
            // if System is writable again. The facts are all gathered before this point.
            QFile::setPermissions(game.system(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
            throw FileError(facts.join(u'\n'));
        });
        if (!child.dropped)
            QSKIP("cannot run as an unprivileged user, and permissions do not bind root");
        const QString facts = child.message;
        QVERIFY2(facts.contains(QStringLiteral("Note: The previous /")), qPrintable(facts));
        QVERIFY2(facts.contains(QStringLiteral("/System/MyMod.u could not be put back (")), qPrintable(facts));
        QVERIFY2(facts.contains(QStringLiteral("; it is kept as /")) && facts.contains(QStringLiteral("/held/run-")),
            qPrintable(facts));
        // The line break directly after the equals sign shows that the list is empty; any restored
        // name would stand between them.
        QVERIFY2(facts.contains(QStringLiteral("restored=\n")), qPrintable(facts));
        QVERIFY2(facts.contains(QStringLiteral("backup kept=1")), qPrintable(facts));
        // MyMod.u is absent and so is any temporary file. The names were sorted when listed, so
        // the order is fixed.
        QVERIFY2(facts.contains(QStringLiteral("files=MyMod.u.backup,given.log,ucc,ucc-standin.args,ucc-standin.ini,ucc.log")),
            qPrintable(facts));
        // Each row was written as type, colon and message, so the leading ": " ties "Failed, " to
        // the start of a message.
        QVERIFY2(facts.contains(QStringLiteral(": Failed, ")), qPrintable(facts));
    }

    void restore_cutOff_neverLeavesAHalfFile_data()
    {
        QTest::addColumn<bool>("ignoreSignal");
        QTest::newRow("write fails") << true;
        QTest::newRow("killed while writing") << false;
    }
    void restore_cutOff_neverLeavesAHalfFile()
    {
        QFETCH(bool, ignoreSignal);
        Game game;
        const QByteArray good(256 * 1024, 'u');
        // Held on another file system than the game's, as a user's cache often is, so
        // putting it back is a copy that can be cut off.
        const QString held = game.path(QStringLiteral("MyMod.u.held"));
        TestSupport::writeBytes(held, good);
        static const Game *current = nullptr;
        current = &game;
        const int status = TestSupport::runWithFileSizeLimit(64 * 1024, ignoreSignal,
            [](const QString &) {
                // The reason must not be empty, since 256 KiB cannot fit under the 64 KiB limit.
                // Exit 4 would mean the copy claimed success.
                const QString reason
                    = copyKeepingTimes(current->path(QStringLiteral("MyMod.u.held")), current->path(QStringLiteral("MyMod.u")));
                // Exit 3: the failure was reported.
                _exit(!reason.isEmpty() ? 3 : 4);
            },
            {});
        // -1 stands for a child that did not exit normally, so death by a signal cannot pass as
        // exit code 3.
        if (ignoreSignal)
            QCOMPARE(WIFEXITED(status) ? WEXITSTATUS(status) : -1, 3);
        else
            QVERIFY(WIFSIGNALED(status));
        QVERIFY2(!QFileInfo::exists(game.path(QStringLiteral("MyMod.u"))), "a cut-off compiled file was put in place");
        QCOMPARE(TestSupport::readBytes(held), good);
        const QStringList left = QDir(game.system()).entryList(QDir::Files | QDir::Hidden);
        // Checked only when the write failed, since a process that is killed gets no chance to
        // remove its temporary file.
        if (ignoreSignal)
            QCOMPARE(left, QStringList { QStringLiteral("MyMod.u.held") });
    }
};

// Creates a QCoreApplication without a GUI, which the timers, the signal waits and the exec() call
// in the tests need.
QTEST_GUILESS_MAIN(TestCompilerFaults)
#include "tst_compilerfaults.moc"
