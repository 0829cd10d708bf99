#include "compiler/CompileProgress.h"
#include "compiler/CompileRun.h"
#include "compiler/RestoreCompiled.h"
#include "support/TestSupport.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

namespace {

const QDateTime LongAgo(QDate(2024, 6, 1), QTime(12, 0), Qt::UTC);

void writeDated(const QString &path, const QByteArray &bytes, const QDateTime &time)
{
    QVERIFY(QDir().mkpath(QFileInfo(path).absolutePath()));
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(bytes);
    QVERIFY(file.flush());
    QVERIFY(file.setFileTime(time, QFileDevice::FileModificationTime));
}

QStringList filesIn(const QString &dir)
{
    return QDir(dir).entryList(QDir::Files | QDir::Hidden, QDir::Name);
}

// A game whose stand-in compiler builds the packages of Game.ini from their sources
// (make mode): Good compiles, Bad has an error.
class Game
{
public:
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
    void writeSource(const QString &package, const QByteArray &text) const
    {
        QDir().mkpath(m_dir.path() + u'/' + package + QStringLiteral("/Classes"));
        TestSupport::writeBytes(
            m_dir.path() + u'/' + package + QStringLiteral("/Classes/") + package + QStringLiteral(".uc"), text);
    }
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
        return r;
    }

private:
    QTemporaryDir m_dir;
};

CompileOutcome runToEnd(CompileRun &run, const CompileRequest &request)
{
    QSignalSpy finished(&run, &CompileRun::finished);
    run.start(request);
    if (finished.isEmpty() && !finished.wait(60000))
        return {};
    return finished.first().first().value<CompileOutcome>();
}

QStringList rowMessages(const CompileOutcome &o)
{
    QStringList messages;
    for (const ErrorRow &row : o.rows)
        messages.append(row.type + QStringLiteral(": ") + row.message);
    return messages;
}

} // namespace

class TestRestoreCompiled : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void restore_putsBackOnlyWhatIsMissing();
    void restore_keepsDateAndBackup_leavesNoTemporaryFile();
    void failedCompile_putsBackTheLastGood_keepsFreshBuilds();
    void failedCompile_withoutBackups_restoresNothing();
    void successfulCompile_restoresNothing();
    void stoppedCompile_putsBackTheLastGood();
    void sequence_restoreThenFixThenCompile();
};

void TestRestoreCompiled::restore_putsBackOnlyWhatIsMissing()
{
    QTemporaryDir dir;
    const auto at = [&dir](const char *name) { return dir.filePath(QLatin1String(name)); };
    // Missing: restored. Present, however old: a fresh build or one never deleted, kept.
    writeDated(at("Gone.u.backup"), "gone v1", LongAgo);
    writeDated(at("Fresh.u.backup"), "fresh v1", LongAgo.addDays(1));
    writeDated(at("Fresh.u"), "fresh v2", LongAgo);
    writeDated(at("CASED.U"), "cased v2", LongAgo);
    writeDated(at("Cased.u.backup"), "cased v1", LongAgo);
    writeDated(at("NoBackup.uc"), "not a backup", LongAgo);
    QVERIFY(QDir().mkpath(at("Folder.u.backup")));

    const RestoreReport report = RestoreLastGoodCompiled(dir.path(),
        { QStringLiteral("Gone"), QStringLiteral("Fresh"), QStringLiteral("Cased"), QStringLiteral("NoBackup"),
            QStringLiteral("Folder"), QStringLiteral("../Gone") });
    QCOMPARE(report.restored, QStringList { QStringLiteral("Gone") });
    QVERIFY(report.failures.isEmpty());
    QCOMPARE(TestSupport::readBytes(at("Gone.u")), QByteArray("gone v1"));
    QCOMPARE(TestSupport::readBytes(at("Fresh.u")), QByteArray("fresh v2"));
    QCOMPARE(TestSupport::readBytes(at("CASED.U")), QByteArray("cased v2"));
    QVERIFY(!QFileInfo::exists(at("Cased.u"))
        || QFileInfo(at("Cased.u")).canonicalFilePath() == QFileInfo(at("CASED.U")).canonicalFilePath());
    QVERIFY(!QFileInfo::exists(at("NoBackup.u")));
    QVERIFY(!QFileInfo::exists(at("Folder.u")));

    // A second call finds nothing missing.
    QCOMPARE(RestoreLastGoodCompiled(dir.path(), { QStringLiteral("Gone") }).restored, QStringList {});
}

void TestRestoreCompiled::restore_keepsDateAndBackup_leavesNoTemporaryFile()
{
    QTemporaryDir dir;
    const QByteArray big(3 * 1024 * 1024 + 17, 'u'); // more than one copy block
    writeDated(dir.filePath(QStringLiteral("Mod.u.backup")), big, LongAgo);
    const RestoreReport report = RestoreLastGoodCompiled(dir.path(), { QStringLiteral("Mod") });
    QCOMPARE(report.restored, QStringList { QStringLiteral("Mod") });
    QCOMPARE(TestSupport::readBytes(dir.filePath(QStringLiteral("Mod.u"))), big);
    QCOMPARE(TestSupport::readBytes(dir.filePath(QStringLiteral("Mod.u.backup"))), big);
    // The put-back file is as old as the build it comes from, so the package still
    // shows that its sources changed since.
    QCOMPARE(QFileInfo(dir.filePath(QStringLiteral("Mod.u"))).lastModified().toUTC(), LongAgo);
    QCOMPARE(filesIn(dir.path()), (QStringList { QStringLiteral("Mod.u"), QStringLiteral("Mod.u.backup") }));
}

void TestRestoreCompiled::failedCompile_putsBackTheLastGood_keepsFreshBuilds()
{
    Game game;
    TestSupport::writeBytes(game.path(QStringLiteral("Good.u")), "good v1");
    TestSupport::writeBytes(game.path(QStringLiteral("Bad.u")), "bad v1");
    CompileRun run;
    const CompileOutcome o = runToEnd(run, game.request({ QStringLiteral("Good"), QStringLiteral("Bad") }, true));
    QVERIFY(o.started);
    QVERIFY(!o.success);
    QCOMPARE(o.result, CompileResult::Failed);
    QCOMPARE(o.restored, QStringList { QStringLiteral("Bad") });
    QCOMPARE(TestSupport::readBytes(game.path(QStringLiteral("Good.u"))), QByteArray("stand-in package Good\n"));
    QCOMPARE(TestSupport::readBytes(game.path(QStringLiteral("Bad.u"))), QByteArray("bad v1"));
    QCOMPARE(TestSupport::readBytes(game.path(QStringLiteral("Bad.u.backup"))), QByteArray("bad v1"));
    QCOMPARE(TestSupport::readBytes(game.path(QStringLiteral("Core.u"))), QByteArray("stock"));
    QCOMPARE(o.counts, (DiagnosticCounts { 1, 0 }));
    QVERIFY2(!rowMessages(o).join(u'\n').contains(QLatin1String("put back")), qPrintable(rowMessages(o).join(u'\n')));
    // The progress saw both packages; Bad was not finished.
    const CompileProgressSnapshot p = run.progress()->snapshot();
    QVERIFY(!p.running);
    QVERIFY(p.countKnown);
    QCOMPARE(p.total, 2);
    QCOMPARE(p.done, 1);
    QCOMPARE(p.package, QStringLiteral("Bad"));
}

void TestRestoreCompiled::failedCompile_withoutBackups_restoresNothing()
{
    Game game;
    TestSupport::writeBytes(game.path(QStringLiteral("Bad.u")), "bad v1");
    TestSupport::writeBytes(game.path(QStringLiteral("Bad.u.backup")), "a backup of another day");
    CompileRun run;
    const CompileOutcome o = runToEnd(run, game.request({ QStringLiteral("Bad") }, false));
    QVERIFY(!o.success);
    QVERIFY(o.restored.isEmpty());
    QVERIFY(!QFileInfo::exists(game.path(QStringLiteral("Bad.u"))));

    // Backups on, but the package had no compiled file to back up: the backup of an
    // earlier day is not this run's, and does not come back.
    CompileRun second;
    const CompileOutcome o2 = runToEnd(second, game.request({ QStringLiteral("Bad") }, true));
    QVERIFY(!o2.success);
    QVERIFY(o2.restored.isEmpty());
    QVERIFY(!QFileInfo::exists(game.path(QStringLiteral("Bad.u"))));
}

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
}

void TestRestoreCompiled::stoppedCompile_putsBackTheLastGood()
{
    Game game;
    TestSupport::writeBytes(game.path(QStringLiteral("ucc-standin.ini")), "hang=1\n");
    TestSupport::writeBytes(game.path(QStringLiteral("Good.u")), "good v1");
    CompileRun run;
    QSignalSpy finished(&run, &CompileRun::finished);
    run.start(game.request({ QStringLiteral("Good") }, true));
    QTRY_VERIFY(!QFileInfo::exists(game.path(QStringLiteral("Good.u")))
        && QFileInfo::exists(game.path(QStringLiteral("ucc-standin.args"))));
    run.stop();
    QVERIFY(finished.wait(60000));
    const CompileOutcome o = finished.first().first().value<CompileOutcome>();
    QVERIFY(o.stopped);
    QCOMPARE(o.restored, QStringList { QStringLiteral("Good") });
    QCOMPARE(TestSupport::readBytes(game.path(QStringLiteral("Good.u"))), QByteArray("good v1"));
}

void TestRestoreCompiled::sequence_restoreThenFixThenCompile()
{
    Game game;
    TestSupport::writeBytes(game.path(QStringLiteral("Bad.u")), "bad v1");
    CompileRun run;
    CompileOutcome o = runToEnd(run, game.request({ QStringLiteral("Bad") }, true));
    QCOMPARE(o.restored, QStringList { QStringLiteral("Bad") });
    // The same failure again: the put-back file is backed up and put back once more.
    o = runToEnd(run, game.request({ QStringLiteral("Bad") }, true));
    QCOMPARE(o.restored, QStringList { QStringLiteral("Bad") });
    QCOMPARE(TestSupport::readBytes(game.path(QStringLiteral("Bad.u"))), QByteArray("bad v1"));
    // Fixed: the new build stays, the backup holds the last good one before it.
    game.writeSource(QStringLiteral("Bad"), "class Bad extends Actor;\nvar int Health;\n");
    o = runToEnd(run, game.request({ QStringLiteral("Bad") }, true));
    QVERIFY(o.success);
    QVERIFY(o.restored.isEmpty());
    QCOMPARE(TestSupport::readBytes(game.path(QStringLiteral("Bad.u"))), QByteArray("stand-in package Bad\n"));
    QCOMPARE(TestSupport::readBytes(game.path(QStringLiteral("Bad.u.backup"))), QByteArray("bad v1"));
}

QTEST_GUILESS_MAIN(TestRestoreCompiled)
#include "tst_restorecompiled.moc"
