#include "compiler/CompileProgress.h"
#include "compiler/CompileRun.h"
#include "compiler/RestoreCompiled.h"
#include "support/TestSupport.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QStorageInfo>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// A whole second in the past: a file that was rewritten or copied without its date would carry
// today's time and fail the comparison.
const QDateTime LongAgo(QDate(2024, 6, 1), QTime(12, 0), Qt::UTC);

// Creates missing folders, writes the bytes and then sets the modification time. The flush has to
// come first, since bytes still buffered would reach the disk after the date was set and renew it.
void writeDated(const QString &path, const QByteArray &bytes, const QDateTime &time)
{
    QVERIFY(QDir().mkpath(QFileInfo(path).absolutePath()));
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(bytes);
    QVERIFY(file.flush());
    QVERIFY(file.setFileTime(time, QFileDevice::FileModificationTime));
}

// Sorted by name, so that two listings can be compared directly. Hidden files are included to make
// a leftover temporary file with a leading dot show up as well.
QStringList filesIn(const QString &dir)
{
    return QDir(dir).entryList(QDir::Files | QDir::Hidden, QDir::Name);
}

// A game whose stand-in compiler builds the packages of Game.ini from their sources
// (make mode): Good compiles, Bad has an error.
class Game
{
public:
    // Core gets a compiled file but no source, so a test can tell that an unticked package stays
    // as it was. Bad lacks the semicolon after Health, which is the one error a run over these
    // sources meets.
    Game()
    {
        QDir().mkpath(system());
        QVERIFY(TestSupport::installStandInCompiler(path(QStringLiteral("ucc"))));
        TestSupport::writeBytes(path(QStringLiteral("ucc-standin.ini")), "make=1\ngameini=Game.ini\npace=0\n");
        TestSupport::writeBytes(path(QStringLiteral("Game.ini")),
            "[Editor.EditorEngine]\r\nEditPackages=Core\r\nEditPackages=Good\r\nEditPackages=Bad\r\n");
        TestSupport::writeBytes(path(QStringLiteral("Core.u")), "stock");
        writeSource(QStringLiteral("Good"), "class Good extends Actor;\nvar int Health;\n");
        writeSource(QStringLiteral("Bad"), "class Bad extends Actor;\nvar int Health\n");
    }
    QString system() const { return m_dir.path() + QStringLiteral("/System"); }
    QString path(const QString &name) const { return system() + u'/' + name; }
    // Writes the package's single class to <package>/Classes/<package>.uc beside System. Tests
    // call it a second time for Bad to replace the faulty source with a correct one.
    void writeSource(const QString &package, const QByteArray &text) const
    {
        QDir().mkpath(m_dir.path() + u'/' + package + QStringLiteral("/Classes"));
        TestSupport::writeBytes(
            m_dir.path() + u'/' + package + QStringLiteral("/Classes/") + package + QStringLiteral(".uc"), text);
    }
    // Only the ticked packages and the backup choice vary. The package list stays at Core, Good
    // and Bad whatever is ticked, so a test can tick a package that the list does not name.
    CompileRequest request(const QStringList &ticked, bool backup) const
    {
        CompileRequest r;
        r.systemDir = system();
        r.gameIniPath = path(QStringLiteral("Game.ini"));
        r.params = QStringLiteral("-silent");
        r.packageList = QStringList { QStringLiteral("Core"), QStringLiteral("Good"), QStringLiteral("Bad") };
        r.tickedPackages = ticked;
        r.backup = backup;
        r.msgFailure = QStringLiteral("Failed");
        r.msgSuccess = QStringLiteral("Done");
        r.holdFolder = holdFolder();
        return r;
    }
    // Lies beside System and not in it, so held files never appear in a listing of the game's own
    // files.
    QString holdFolder() const { return m_dir.path() + QStringLiteral("/held"); }
    // Nothing is left set aside once a run has ended.
    bool nothingHeld() const { return QDir(holdFolder()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot).isEmpty(); }

private:
    QTemporaryDir m_dir;
};

// The spy must exist before start(), because a run that cannot launch its compiler may finish
// inside that call. Waiting then would be for a second signal that does not come, hence the look
// at the spy first. After 60 seconds without a signal the caller gets a default outcome.
CompileOutcome runToEnd(CompileRun &run, const CompileRequest &request)
{
    QSignalSpy finished(&run, &CompileRun::finished);
    run.start(request);
    if (finished.isEmpty() && !finished.wait(60000))
        return {};
    return finished.first().first().value<CompileOutcome>();
}

// Joins type and message, so a test can look for both at once, as in "Note: FairLMS.u was deleted
// but not rebuilt".
QStringList rowMessages(const CompileOutcome &o)
{
    QStringList messages;
    for (const ErrorRow &row : o.rows)
        messages.append(row.type + QStringLiteral(": ") + row.message);
    return messages;
}

} // namespace

// QtTest finds the tests through the private slots and runs them in the order declared. None
// relies on that order, since each makes its own temporary folder.
class TestRestoreCompiled : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void copy_keepsContentModeAndDate_neverReplaces();
    void move_acrossFileSystems_keepsModeAndDate();
    void held_putsBackOnlyWhatWasNotRebuilt();
    // The _data suffix ties this slot to the test of the same name: QtTest calls it first, then
    // runs that test once for each row it added.
    void failedCompile_putsBackTheLastGood_keepsFreshBuilds_data();
    void failedCompile_putsBackTheLastGood_keepsFreshBuilds();
    void successWithoutRebuildingATickedPackage_isAFailure();
    void noCompiler_touchesNoFile();
    void successfulCompile_restoresNothing();
    void stoppedCompile_putsBackTheLastGood();
    void sequence_restoreThenFixThenCompile();
};

void TestRestoreCompiled::copy_keepsContentModeAndDate_neverReplaces()
{
    QTemporaryDir dir;
    // 3 * 1024 * 1024 + 17 is 3145745 bytes. The odd 17 at the end leaves a last block that is
    // only partly filled, so a copy that handles whole blocks alone would lose the tail.
    const QByteArray big(3 * 1024 * 1024 + 17, 'u'); // more than one copy block
    const QString source = dir.filePath(QStringLiteral("Mod.u"));
    writeDated(source, big, LongAgo);
    const auto mode = QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup | QFileDevice::ReadOther;
    QVERIFY(QFile::setPermissions(source, mode));

    // An empty string means success. Comparing with QString() instead of testing isEmpty() makes a
    // failure print the error text.
    QCOMPARE(copyKeepingTimes(source, dir.filePath(QStringLiteral("Mod.u.backup"))), QString());
    const QFileInfo copy(dir.filePath(QStringLiteral("Mod.u.backup")));
    QCOMPARE(TestSupport::readBytes(copy.filePath()), big);
    QCOMPARE(copy.lastModified().toUTC(), LongAgo);
    // Qt also reports what the current user may do, as separate User flags. They were not part of
    // the mode set above, so they are masked out before comparing.
    QCOMPARE(copy.permissions() & ~(QFileDevice::ReadUser | QFileDevice::WriteUser | QFileDevice::ExeUser), mode);

    writeDated(dir.filePath(QStringLiteral("Other.u")), "other", LongAgo);
    // The target exists already, so the copy must return an error and leave the target's bytes
    // alone. The listing below also shows that the refused copy left no partial file behind.
    QVERIFY(!copyKeepingTimes(source, dir.filePath(QStringLiteral("Other.u"))).isEmpty());
    QCOMPARE(TestSupport::readBytes(dir.filePath(QStringLiteral("Other.u"))), QByteArray("other"));
    QCOMPARE(filesIn(dir.path()),
        (QStringList { QStringLiteral("Mod.u"), QStringLiteral("Mod.u.backup"), QStringLiteral("Other.u") }));
}

// The user's cache and the game are often on different file systems: the file moves by
// a copy that keeps its mode and date, then the original goes.
void TestRestoreCompiled::move_acrossFileSystems_keepsModeAndDate()
{
    QTemporaryDir game;
    // /dev/shm is usually held in memory on Linux, and so a different device from the folder for
    // temporary files. Where it is missing or both are on one device, the test is skipped, as a
    // plain rename would do there.
    QTemporaryDir memory(QStringLiteral("/dev/shm/kelvo-test-XXXXXX"));
    if (!memory.isValid() || QStorageInfo(memory.path()).device() == QStorageInfo(game.path()).device())
        QSKIP("no second file system to move across");
    const QString compiled = game.filePath(QStringLiteral("Mod.u"));
    writeDated(compiled, "mod v1", LongAgo);
    const auto mode = QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup | QFileDevice::ReadOther;
    QVERIFY(QFile::setPermissions(compiled, mode));
    const QString held = memory.filePath(QStringLiteral("Mod.u"));
    QCOMPARE(moveKeepingTimes(compiled, held), QString());
    QVERIFY(!QFileInfo::exists(compiled));
    // Moving back crosses the boundary a second time, so the mode and date checked below have
    // survived both directions.
    QCOMPARE(moveKeepingTimes(held, compiled), QString());
    QVERIFY(!QFileInfo::exists(held));
    QCOMPARE(TestSupport::readBytes(compiled), QByteArray("mod v1"));
    QCOMPARE(QFileInfo(compiled).lastModified().toUTC(), LongAgo);
    QCOMPARE(QFileInfo(compiled).permissions() & ~(QFileDevice::ReadUser | QFileDevice::WriteUser | QFileDevice::ExeUser), mode);
}

// Follows the order the class is used in: begin() with the folder and the place to hold files,
// hold() for each package, release() at the end. hold() takes the package name without ".u".
void TestRestoreCompiled::held_putsBackOnlyWhatWasNotRebuilt()
{
    QTemporaryDir dir;
    const auto at = [&dir](const char *name) { return dir.filePath(QLatin1String(name)); };
    writeDated(at("Gone.u"), "gone v1", LongAgo);
    writeDated(at("Fresh.u"), "fresh v1", LongAgo);
    writeDated(at("Cased.u"), "cased v1", LongAgo);
    HeldCompiledFiles held;
    QCOMPARE(held.begin(dir.path(), at("cache")), QString());
    for (const char *name : { "Gone", "Fresh", "Cased" })
        QCOMPARE(held.hold(QLatin1String(name)), QString());
    // A package without a compiled file gives an error here, yet it must not turn up later among
    // the failures of release().
    QVERIFY(!held.hold(QStringLiteral("Missing")).isEmpty()); // nothing to hold
    QVERIFY(!QFileInfo::exists(at("Gone.u")));

    // Rebuilt in the run (in any letter case): kept, the held file dropped.
    writeDated(at("Fresh.u"), "fresh v2", LongAgo.addDays(1));
    // Only the letter case differs from the held Cased.u. On a case-sensitive file system an exact
    // name lookup would miss this file and put the old build back beside the new one. The date is
    // one day after LongAgo, still far in the past, so a rebuilt file must count even when it is
    // older than the run.
    writeDated(at("CASED.U"), "cased v2", LongAgo.addDays(1));
    const RestoreReport report = held.release();
    QCOMPARE(report.restored, QStringList { QStringLiteral("Gone") });
    QVERIFY(report.failures.isEmpty());
    QCOMPARE(TestSupport::readBytes(at("Gone.u")), QByteArray("gone v1"));
    QCOMPARE(QFileInfo(at("Gone.u")).lastModified().toUTC(), LongAgo);
    QCOMPARE(TestSupport::readBytes(at("Fresh.u")), QByteArray("fresh v2"));
    QCOMPARE(TestSupport::readBytes(at("CASED.U")), QByteArray("cased v2"));
    // Both ways out empty the folder: Gone.u has moved back, and the held Fresh.u and Cased.u were
    // dropped in favour of the new files.
    QVERIFY(QDir(at("cache")).entryList(QDir::AllEntries | QDir::NoDotAndDotDot).isEmpty());
    QVERIFY(held.packages().isEmpty());
}

// Backups on or off, a failed run puts back every ticked package's compiled file that
// the compiler did not build anew, exactly as it was; fresh builds stay.
void TestRestoreCompiled::failedCompile_putsBackTheLastGood_keepsFreshBuilds_data()
{
    // The column name and type must match the QFETCH in the test.
    QTest::addColumn<bool>("backup");
    QTest::newRow("backups on") << true;
    QTest::newRow("backups off") << false;
}

void TestRestoreCompiled::failedCompile_putsBackTheLastGood_keepsFreshBuilds()
{
    QFETCH(bool, backup);
    Game game;
    TestSupport::writeBytes(game.path(QStringLiteral("Good.u")), "good v1");
    // Bad.u gets an old date because it is the file that comes back, and its date is compared
    // below. Good.u needs none, as the new build replaces it.
    writeDated(game.path(QStringLiteral("Bad.u")), "bad v1", LongAgo);
    CompileRun run;
    const CompileOutcome o = runToEnd(run, game.request({ QStringLiteral("Good"), QStringLiteral("Bad") }, backup));
    QVERIFY(o.started);
    QVERIFY(!o.success);
    QCOMPARE(o.result, CompileResult::Failed);
    QCOMPARE(o.restored, QStringList { QStringLiteral("Bad") });
    QCOMPARE(TestSupport::readBytes(game.path(QStringLiteral("Good.u"))), QByteArray("stand-in package Good\n"));
    QCOMPARE(TestSupport::readBytes(game.path(QStringLiteral("Bad.u"))), QByteArray("bad v1"));
    // The put-back file is as old as the build it comes from: the package still shows
    // that its sources changed since.
    QCOMPARE(QFileInfo(game.path(QStringLiteral("Bad.u"))).lastModified().toUTC(), LongAgo);
    // The backup exists exactly when the row asked for one, while the file is put back in both
    // rows. Restoring therefore cannot depend on the backup.
    QCOMPARE(QFileInfo::exists(game.path(QStringLiteral("Bad.u.backup"))), backup);
    if (backup)
        QCOMPARE(QFileInfo(game.path(QStringLiteral("Bad.u.backup"))).lastModified().toUTC(), LongAgo);
    QCOMPARE(TestSupport::readBytes(game.path(QStringLiteral("Core.u"))), QByteArray("stock"));
    QVERIFY(game.nothingHeld());
    // The compiler's one error is the one counted; Kelvo's own rows are notes.
    QCOMPARE(o.counts, (DiagnosticCounts { 1, 0 }));
    // The file that came back is reported in o.restored and must not be repeated as a row.
    QVERIFY2(!rowMessages(o).join(u'\n').contains(QLatin1String("put back")), qPrintable(rowMessages(o).join(u'\n')));
    // The progress saw both packages; Bad was not finished.
    const CompileProgressSnapshot p = run.progress()->snapshot();
    QVERIFY(!p.running);
    QVERIFY(p.countKnown);
    // Two, although Game.ini lists three packages: the total counts the ticked ones, and Core is
    // not ticked.
    QCOMPARE(p.total, 2);
    QCOMPARE(p.done, 1);
    QCOMPARE(p.package, QStringLiteral("Bad"));
}

// The compiler's list does not name a ticked package (its own INI, say): the run says
// success, but the package was not rebuilt. Its file comes back and the run failed.
void TestRestoreCompiled::successWithoutRebuildingATickedPackage_isAFailure()
{
    Game game;
    // Bad's source is corrected so that the compiler meets no error. The failure can then come
    // only from FairLMS, which is ticked but absent from EditPackages.
    game.writeSource(QStringLiteral("Bad"), "class Bad extends Actor;\nvar int Health;\n");
    writeDated(game.path(QStringLiteral("FairLMS.u")), "fair v1", LongAgo);
    CompileRun run;
    const CompileOutcome o = runToEnd(run, game.request({ QStringLiteral("Good"), QStringLiteral("FairLMS") }, false));
    QVERIFY(o.started);
    QVERIFY(!o.success);
    QCOMPARE(o.result, CompileResult::Failed);
    QCOMPARE(o.restored, QStringList { QStringLiteral("FairLMS") });
    QCOMPARE(TestSupport::readBytes(game.path(QStringLiteral("FairLMS.u"))), QByteArray("fair v1"));
    QCOMPARE(QFileInfo(game.path(QStringLiteral("FairLMS.u"))).lastModified().toUTC(), LongAgo);
    const QString rows = rowMessages(o).join(u'\n');
    QVERIFY2(rows.contains(QLatin1String("Note: FairLMS.u was deleted but not rebuilt")), qPrintable(rows));
    // The run failed without a compiler error, and the note about FairLMS.u must not be counted as
    // one.
    QCOMPARE(o.counts, (DiagnosticCounts { 0, 0 }));
}

// Without a compiler to start nothing is deleted, set aside or backed up.
void TestRestoreCompiled::noCompiler_touchesNoFile()
{
    Game game;
    // The listing is taken after this removal, so any later difference comes from the run. Backups
    // are on, which would show a backup made before the compiler was looked for.
    QVERIFY(QFile::remove(game.path(QStringLiteral("ucc"))));
    writeDated(game.path(QStringLiteral("Good.u")), "good v1", LongAgo);
    const QStringList before = filesIn(game.system());
    CompileRun run;
    const CompileOutcome o = runToEnd(run, game.request({ QStringLiteral("Good") }, true));
    QVERIFY(!o.started);
    QVERIFY(!o.success);
    QCOMPARE(filesIn(game.system()), before);
    QCOMPARE(TestSupport::readBytes(game.path(QStringLiteral("Good.u"))), QByteArray("good v1"));
    QVERIFY2(rowMessages(o).join(u'\n').contains(QLatin1String("no file was touched")), qPrintable(rowMessages(o).join(u'\n')));
}

// Good has no compiled file beforehand, so this also covers a ticked package with nothing to set
// aside. Bad's old build must end up only in the backup.
void TestRestoreCompiled::successfulCompile_restoresNothing()
{
    Game game;
    game.writeSource(QStringLiteral("Bad"), "class Bad extends Actor;\nvar int Health;\n");
    TestSupport::writeBytes(game.path(QStringLiteral("Bad.u")), "bad v1");
    CompileRun run;
    const CompileOutcome o = runToEnd(run, game.request({ QStringLiteral("Good"), QStringLiteral("Bad") }, true));
    QVERIFY2(o.success, qPrintable(rowMessages(o).join(u'\n')));
    QCOMPARE(o.result, CompileResult::Succeeded);
    QVERIFY(o.restored.isEmpty());
    QCOMPARE(TestSupport::readBytes(game.path(QStringLiteral("Bad.u"))), QByteArray("stand-in package Bad\n"));
    QCOMPARE(TestSupport::readBytes(game.path(QStringLiteral("Bad.u.backup"))), QByteArray("bad v1"));
    QCOMPARE(run.progress()->snapshot().done, 2);
    QVERIFY(game.nothingHeld());
}

void TestRestoreCompiled::stoppedCompile_putsBackTheLastGood()
{
    Game game;
    TestSupport::writeBytes(game.path(QStringLiteral("ucc-standin.ini")), "hang=1\n");
    TestSupport::writeBytes(game.path(QStringLiteral("Good.u")), "good v1");
    CompileRun run;
    QSignalSpy finished(&run, &CompileRun::finished);
    run.start(game.request({ QStringLiteral("Good") }, false));
    QTRY_VERIFY(!QFileInfo::exists(game.path(QStringLiteral("Good.u")))
        && QFileInfo::exists(game.path(QStringLiteral("ucc-standin.args"))));
    run.stop();
    QVERIFY(finished.wait(60000));
    const CompileOutcome o = finished.first().first().value<CompileOutcome>();
    QVERIFY(o.stopped);
    QCOMPARE(o.restored, QStringList { QStringLiteral("Good") });
    QCOMPARE(TestSupport::readBytes(game.path(QStringLiteral("Good.u"))), QByteArray("good v1"));
    QVERIFY(game.nothingHeld());
}

// Uses one CompileRun for three runs, so whatever the first run held or restored must not leak
// into the next outcome.
void TestRestoreCompiled::sequence_restoreThenFixThenCompile()
{
    Game game;
    writeDated(game.path(QStringLiteral("Bad.u")), "bad v1", LongAgo);
    CompileRun run;
    CompileOutcome o = runToEnd(run, game.request({ QStringLiteral("Bad") }, true));
    QCOMPARE(o.restored, QStringList { QStringLiteral("Bad") });
    // The same failure again: the put-back file is set aside and put back once more,
    // still the file it was.
    o = runToEnd(run, game.request({ QStringLiteral("Bad") }, true));
    QCOMPARE(o.restored, QStringList { QStringLiteral("Bad") });
    QCOMPARE(TestSupport::readBytes(game.path(QStringLiteral("Bad.u"))), QByteArray("bad v1"));
    QCOMPARE(QFileInfo(game.path(QStringLiteral("Bad.u"))).lastModified().toUTC(), LongAgo);
    // Fixed: the new build stays, the backup holds the last good one before it.
    game.writeSource(QStringLiteral("Bad"), "class Bad extends Actor;\nvar int Health;\n");
    o = runToEnd(run, game.request({ QStringLiteral("Bad") }, true));
    QVERIFY(o.success);
    QVERIFY(o.restored.isEmpty());
    QCOMPARE(TestSupport::readBytes(game.path(QStringLiteral("Bad.u"))), QByteArray("stand-in package Bad\n"));
    QCOMPARE(TestSupport::readBytes(game.path(QStringLiteral("Bad.u.backup"))), QByteArray("bad v1"));
}

// Runs without a display but still has an event loop, which the signal waits need. The moc include
// below is required because the Q_OBJECT class is defined in a .cpp file.
QTEST_GUILESS_MAIN(TestRestoreCompiled)
#include "tst_restorecompiled.moc"
