/*
 * Checks that games registered through a real Wine come back from its saved registry as the
 * expected editor rows. init() makes a new temporary folder and looks up the tools. The test then
 * adds keys, lets the server end so that the registry is on disk, creates the game folders and
 * calls FindGames. Tool calls go through run(), which points Wine at the prefix in that folder and
 * takes its time limit from the shared m_deadline.
 */
#include "core/Settings.h"
#include "games/FindGames.h"
#include "games/WineGameRegistry.h"
#include "support/TestSupport.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

// A prefix made by the real Wine with "wine reg add", read back by the Wine registry
// source. Bounded in time: Wine gets one overall deadline, and the test skips when
// Wine is missing or cannot make a prefix here.
class TestRealWine : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();
    void findGames_readsPrefixMadeByWine();

private:
    // Runs a Wine tool; returns an empty text on success, else why it failed.
    QString run(const QString &program, const QStringList &args);

    std::unique_ptr<QTemporaryDir> m_dir;
    QString m_prefix;
    // Shared by successive run() calls, so a slow first call leaves less time for the later ones.
    QDeadlineTimer m_deadline;
    QString m_wine;
    QString m_wineserver;
};

void TestRealWine::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
    // The folder is resolved before the suffix is added, because canonicalFilePath() gives an
    // empty text for a path that does not exist yet.
    m_prefix = QFileInfo(m_dir->path()).canonicalFilePath() + QStringLiteral("/prefix");
    m_deadline = QDeadlineTimer(std::chrono::seconds(240));
    m_wine = QStandardPaths::findExecutable(QStringLiteral("wine"));
    m_wineserver = QStandardPaths::findExecutable(QStringLiteral("wineserver"));
}

void TestRealWine::cleanup()
{
    // A wineserver left running would keep writing into the folder being removed.
    if (!m_wineserver.isEmpty() && QFileInfo::exists(m_prefix)) {
        // A fresh limit, since the test may have used up its own. -k tells the server to stop and
        // -w waits until it is gone.
        m_deadline = QDeadlineTimer(std::chrono::seconds(30));
        run(m_wineserver, { QStringLiteral("-k") });
        run(m_wineserver, { QStringLiteral("-w") });
    }
    m_dir.reset();
}

QString TestRealWine::run(const QString &program, const QStringList &args)
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("WINEPREFIX"), m_prefix);
    env.insert(QStringLiteral("WINEDEBUG"), QStringLiteral("-all"));
    // No Mono/Gecko install prompts and no desktop menu entries.
    env.insert(QStringLiteral("WINEDLLOVERRIDES"), QStringLiteral("mscoree,mshtml=;winemenubuilder.exe=d"));
    env.insert(QStringLiteral("HOME"), m_dir->path());
    env.insert(QStringLiteral("LC_ALL"), QStringLiteral("C.UTF-8")); // non-ASCII arguments reach Wine intact
    env.remove(QStringLiteral("DISPLAY"));
    env.remove(QStringLiteral("WAYLAND_DISPLAY"));

    QProcess process;
    process.setProcessEnvironment(env);
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(program, args);
    // A tool that asks for input reads end of file instead of waiting until the deadline.
    process.closeWriteChannel();
    if (!process.waitForStarted(10000))
        return QStringLiteral("%1 did not start: %2").arg(program, process.errorString());
    // remainingTime() is 0 once the deadline has passed, so a late call still gets 1000 ms.
    // Starting counts too: with 3 s of the 240 s gone, the wait is at most 237000 ms.
    const qint64 remaining = m_deadline.remainingTime();
    if (!process.waitForFinished(int(std::max<qint64>(remaining, 1000)))) {
        // The short wait lets the killed process end before QProcess is destroyed.
        process.kill();
        process.waitForFinished(5000);
        return QStringLiteral("%1 %2 did not finish in time").arg(program, args.join(QLatin1Char(' ')));
    }
    if (process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0)
        return QStringLiteral("%1 %2 failed (exit code %3): %4")
            .arg(program, args.join(QLatin1Char(' ')))
            .arg(process.exitCode())
            .arg(QString::fromLocal8Bit(process.readAll()).trimmed());
    return {};
}

void TestRealWine::findGames_readsPrefixMadeByWine()
{
    if (m_wine.isEmpty() || m_wineserver.isEmpty())
        QSKIP(
            "wine or wineserver is not on the PATH; install wine and wine64 (scripts/setup.sh does) to test a real Wine prefix");

    const QString apps = QStringLiteral("HKLM\\Software\\Unreal Technology\\Installed Apps\\");
    const QString hostGame = QFileInfo(m_dir->path()).canonicalFilePath() + QStringLiteral("/Spiele/Ünreal");
    // replace() changes a text in place, so it works on a copy. /tmp/x/Spiele/Ünreal becomes
    // Z:\tmp\x\Spiele\Ünreal.
    const QString zPath = QStringLiteral("Z:") + QString(hostGame).replace(QLatin1Char('/'), QLatin1Char('\\'));

    // The first call makes the prefix, which takes the longest.
    const QList<QStringList> calls = {
        { QStringLiteral("reg"), QStringLiteral("add"), apps + QStringLiteral("UT2004"), QStringLiteral("/v"),
            QStringLiteral("Folder"), QStringLiteral("/d"), QStringLiteral("C:\\UT2004"), QStringLiteral("/f") },
        { QStringLiteral("reg"), QStringLiteral("add"), apps + QStringLiteral("UT2004"), QStringLiteral("/v"),
            QStringLiteral("Folder"), QStringLiteral("/d"), QStringLiteral("c:\\games\\ut2004-32"), QStringLiteral("/f"),
            QStringLiteral("/reg:32") },
        { QStringLiteral("reg"), QStringLiteral("add"), apps + QStringLiteral("Ünreal [Gold]"), QStringLiteral("/v"),
            QStringLiteral("Folder"), QStringLiteral("/d"), zPath, QStringLiteral("/f"), QStringLiteral("/reg:32") },
        { QStringLiteral("reg"), QStringLiteral("add"),
            QStringLiteral("HKCU\\Software\\Unreal Technology\\Installed Apps\\Pariah"), QStringLiteral("/v"),
            QStringLiteral("Folder"), QStringLiteral("/d"), QStringLiteral("C:\\Pariah"), QStringLiteral("/f") },
        { QStringLiteral("reg"), QStringLiteral("add"), apps + QStringLiteral("Rune"), QStringLiteral("/v"),
            QStringLiteral("Version"), QStringLiteral("/d"), QStringLiteral("1.07"), QStringLiteral("/f") },
    };
    // A failing first call means that Wine does not work here, which skips the test. Once the
    // prefix exists, a failing call is a test failure.
    for (const QStringList &args : calls) {
        const QString failure = run(m_wine, args);
        if (!failure.isEmpty() && args == calls.first())
            QSKIP(qPrintable(QStringLiteral("Wine cannot make a prefix here: ") + failure));
        QVERIFY2(failure.isEmpty(), qPrintable(failure));
    }
    const QString saved = run(m_wineserver, { QStringLiteral("-w") }); // the registry is saved when the server ends
    QVERIFY2(saved.isEmpty(), qPrintable(saved));

    QFile systemReg(m_prefix + QStringLiteral("/system.reg"));
    QVERIFY(systemReg.open(QIODevice::ReadOnly));
    const QByteArray machine = systemReg.readAll();
    // /reg:32 puts the key below Wow6432Node in a 64-bit prefix. The file doubles each backslash,
    // and the C++ literal doubles them again.
    QVERIFY(machine.contains("[Software\\\\Wow6432Node\\\\Unreal Technology\\\\Installed Apps\\\\UT2004]"));
    QVERIFY(machine.contains("\\xdc")); // the non-ASCII name really is escaped

    const QString driveC = QFileInfo(m_prefix + QStringLiteral("/drive_c")).canonicalFilePath();
    QVERIFY(QDir().mkpath(driveC + QStringLiteral("/Games/UT2004-32/System")));
    QVERIFY(QDir().mkpath(hostGame + QStringLiteral("/System")));
    for (const QString &file : { driveC + QStringLiteral("/Games/UT2004-32/System/UT2004.ini"),
             hostGame + QStringLiteral("/System/Unreal.ini"), hostGame + QStringLiteral("/System/UnrealTournament.ini") }) {
        QFile ini(file);
        QVERIFY(ini.open(QIODevice::WriteOnly));
    }

    GameEditorState editor;
    FindGames(WineGameRegistry(m_prefix), editor);

    QHash<QString, GameEntry> byName;
    for (const GameEntry &row : editor.rows)
        byName.insert(row.Name, row);
    // Five calls give four rows, as both UT2004 keys end in one. The rows are counted because the
    // hash would hide a duplicate name.
    QCOMPARE(editor.rows.size(), 4);
    // The 32-bit view is read first, so its UT2004 wins over the 64-bit one.
    QCOMPARE(byName.value(QStringLiteral("UT2004")),
        (TestSupport::gameRow(
            QStringLiteral("UT2004"), driveC + QStringLiteral("/Games/UT2004-32"), QStringLiteral("UT2004.ini"))));
    QCOMPARE(byName.value(QStringLiteral("Ünreal [Gold]")),
        (TestSupport::gameRow(QStringLiteral("Ünreal [Gold]"), hostGame, QStringLiteral("Unreal.ini"),
            { QStringLiteral("UnrealTournament.ini") })));
    // This key comes from HKCU and its folder is not on disk, so the path is mapped but no ini
    // file is named.
    QCOMPARE(byName.value(QStringLiteral("Pariah")),
        (TestSupport::gameRow(QStringLiteral("Pariah"), driveC + QStringLiteral("/Pariah"), QString())));
    // A key without a Folder value still gives a row, with an empty path.
    QCOMPARE(byName.value(QStringLiteral("Rune")), (TestSupport::gameRow(QStringLiteral("Rune"), QString(), QString())));
    QStringList names;
    for (const GameEntry &row : editor.rows)
        names.append(row.Name);
    // The order is checked on the rows, as a hash has none. A sort that ignores case and treats Ü
    // as U would put Ünreal before UT2004.
    QCOMPARE(names,
        (QStringList {
            QStringLiteral("Pariah"), QStringLiteral("Rune"), QStringLiteral("UT2004"), QStringLiteral("Ünreal [Gold]") }));
}

QTEST_GUILESS_MAIN(TestRealWine)
#include "tst_realwine.moc"
