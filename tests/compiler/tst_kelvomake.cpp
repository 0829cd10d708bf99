#include "core/LineFile.h"
#include "support/TestSupport.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

namespace {

const QByteArray ErrorLog = "Log: Log file open, 01/02/25 10:00:00\n"
                            "Warning: C:\\G\\MyMod\\Classes\\A.uc(40) : Warning, 'i' : unreferenced local variable\n"
                            "Error: C:\\G\\MyMod\\Classes\\A.uc(12) : Error, Unexpected end of file\n"
                            "Warning: Failed to load 'MyMod.u'\n"
                            "Log: Failure - 1 error(s), 1 warning(s)\n";
const QByteArray SuccessLog = "Log: Log file open, 01/02/25 10:00:00\nLog: Success - 0 error(s), 0 warning(s)\n";

struct Result {
    int exitCode = -1;
    QStringList out;
    QString err;
};

// A settings file with one game, "Shooter", whose System folder holds the stand-in.
class Setup
{
public:
    Setup()
    {
        QDir().mkpath(system());
        TestSupport::writeBytes(system() + QStringLiteral("/Game.ini"),
                                "[Editor.EditorEngine]\r\nEditPackages=Core\r\nEditPackages=MyMod\r\n");
        writeSettings("Params=-silent\r\nbBackup=False\r\n", "NumPkg=2\r\nPackage0=Core,False\r\nPackage1=MyMod,True\r\n");
    }
    QString system() const { return m_dir.path() + QStringLiteral("/Game/System"); }
    QString settings() const { return m_dir.path() + QStringLiteral("/kelvo.ini"); }

    void writeSettings(const QByteArray &compiler, const QByteArray &packages) const
    {
        const QByteArray game = QDir(m_dir.path() + QStringLiteral("/Game")).absolutePath().toUtf8();
        TestSupport::writeBytes(settings(), "[InstalledGames]\r\nNumGames=1\r\nActiveGame=0\r\nGame0=Shooter|" + game + "|Game.ini|True\r\n"
                                            "[Compiler]\r\n" + compiler + "[Packages]\r\n" + packages);
    }
    bool installCompiler(const QByteArray &log, const QByteArray &more = {}) const
    {
        if (!TestSupport::installStandInCompiler(system() + QStringLiteral("/ucc")))
            return false;
        TestSupport::writeBytes(system() + QStringLiteral("/given.log"), log);
        TestSupport::writeBytes(system() + QStringLiteral("/ucc-standin.ini"), "log=given.log\n" + more);
        return true;
    }
    QStringList compilerArguments() const
    {
        return LineFile::read(system() + QStringLiteral("/ucc-standin.args")).lines.mid(1);
    }
    Result run(QStringList args, bool withSettings = true) const
    {
        if (withSettings)
            args = QStringList{QStringLiteral("--settings"), settings()} + args;
        QProcess p;
        p.start(QStringLiteral(KELVO_BIN_DIR "/kelvo-make"), args);
        if (!p.waitForFinished(60000))
            return {};
        Result r;
        r.exitCode = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
        r.out = QString::fromUtf8(p.readAllStandardOutput()).split(u'\n', Qt::SkipEmptyParts);
        r.err = QString::fromUtf8(p.readAllStandardError());
        return r;
    }

private:
    QTemporaryDir m_dir;
};

} // namespace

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
        QVERIFY(!QFileInfo::exists(s.system() + QStringLiteral("/MyMod.u")));
        QVERIFY(QFileInfo::exists(s.system() + QStringLiteral("/Core.u")));
        QCOMPARE(s.compilerArguments(), (QStringList{QStringLiteral("make"), QStringLiteral("-silent")}));
        QCOMPARE(r.out.size(), 4);
        QCOMPARE(r.out[0], QStringLiteral("C:\\G\\MyMod\\Classes\\A.uc:40: warning: 'i' : unreferenced local variable"));
        QCOMPARE(r.out[1], QStringLiteral("C:\\G\\MyMod\\Classes\\A.uc:12: error: Unexpected end of file"));
        QCOMPARE(r.out[2], QStringLiteral("kelvo-make: warning: Failed to load 'MyMod.u'"));
        QVERIFY(r.out[3].startsWith(QStringLiteral("kelvo-make: note: ")));
        QVERIFY(r.out[3].endsWith(QStringLiteral(",  01/02/25 10:00:00")));
        QVERIFY(r.err.contains(QStringLiteral("Log: Failure - 1 error(s), 1 warning(s)"))); // the compiler's output
    }

    void jsonOutputAndQuiet()
    {
        Setup s;
        QVERIFY(s.installCompiler(ErrorLog));
        const Result r = s.run({QStringLiteral("--format"), QStringLiteral("json"), QStringLiteral("--quiet")});
        QCOMPARE(r.exitCode, 1);
        QVERIFY(r.err.isEmpty());
        QCOMPARE(r.out.size(), 4);
        for (const QString &line : r.out)
            QVERIFY2(QJsonDocument::fromJson(line.toUtf8()).isObject(), qPrintable(line));
        const QJsonObject error = QJsonDocument::fromJson(r.out[1].toUtf8()).object();
        QCOMPARE(error.value(QStringLiteral("line")).toString(), QStringLiteral("12"));
        QCOMPARE(error.value(QStringLiteral("type")).toString(), QStringLiteral("Error"));
        QCOMPARE(error.value(QStringLiteral("message")).toString(), QStringLiteral("Unexpected end of file"));
        QCOMPARE(error.value(QStringLiteral("file")).toString(), QStringLiteral("C:\\G\\MyMod\\Classes\\A.uc"));
        QCOMPARE(QJsonDocument::fromJson(r.out[2].toUtf8()).object().value(QStringLiteral("line")).toString(), QString());
        const QJsonObject summary = QJsonDocument::fromJson(r.out[3].toUtf8()).object();
        QCOMPARE(summary.value(QStringLiteral("success")).toBool(true), false);
        QVERIFY(summary.value(QStringLiteral("summary")).toString().endsWith(QStringLiteral(",  01/02/25 10:00:00")));
    }

    void namedPackageIsAddedToTheIni()
    {
        Setup s;
        QVERIFY(s.installCompiler(SuccessLog));
        TestSupport::writeBytes(s.system() + QStringLiteral("/MyMod.u"), "x");
        TestSupport::writeBytes(s.system() + QStringLiteral("/NewMod.u"), "x");
        const Result r = s.run({QStringLiteral("--params"), QStringLiteral("-silent -LOG=b.log"), QStringLiteral("--game"), QStringLiteral("shooter"),
                                QStringLiteral("NewMod")});
        QCOMPARE(r.exitCode, 0);
        QVERIFY(!QFileInfo::exists(s.system() + QStringLiteral("/NewMod.u")));
        QVERIFY(QFileInfo::exists(s.system() + QStringLiteral("/MyMod.u"))); // the named packages replace the saved ticks
        QVERIFY(QFileInfo::exists(s.system() + QStringLiteral("/b.log")));
        QCOMPARE(s.compilerArguments(), (QStringList{QStringLiteral("make"), QStringLiteral("-silent"), QStringLiteral("-LOG=b.log")}));
        QCOMPARE(LineFile::read(s.system() + QStringLiteral("/Game.ini")).lines,
                 (QStringList{QStringLiteral("[Editor.EditorEngine]"), QStringLiteral("EditPackages=Core"), QStringLiteral("EditPackages=MyMod"),
                              QStringLiteral("EditPackages=NewMod")}));
        QCOMPARE(r.out.size(), 1);
    }

    void setupErrors_data()
    {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<bool>("compiler");
        QTest::addColumn<QString>("message");
        QTest::newRow("unknown game") << QStringList{QStringLiteral("--game"), QStringLiteral("Nope")} << true << QStringLiteral("unknown game: Nope");
        QTest::newRow("no compiler") << QStringList() << false << QStringLiteral("ucc-bin-amd64");
        QTest::newRow("unknown option") << QStringList{QStringLiteral("--frobnicate")} << true << QStringLiteral("frobnicate");
        QTest::newRow("unknown format") << QStringList{QStringLiteral("--format"), QStringLiteral("xml")} << true << QStringLiteral("xml");
        QTest::newRow("package name with a path") << QStringList{QStringLiteral("../Evil")} << true << QStringLiteral("../Evil");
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
        QCOMPARE(r.exitCode, 2);
        QVERIFY(r.out.isEmpty());
        QVERIFY2(r.err.contains(message), qPrintable(r.err));
        QCOMPARE(r.err.count(u'\n'), 1);
    }

    void missingIniAndSettings()
    {
        Setup s;
        QVERIFY(s.installCompiler(SuccessLog));
        QFile::remove(s.system() + QStringLiteral("/Game.ini"));
        Result r = s.run({});
        QCOMPARE(r.exitCode, 2);
        QVERIFY2(r.err.contains(QStringLiteral("Game.ini")), qPrintable(r.err));

        r = s.run({QStringLiteral("--settings"), s.settings() + QStringLiteral(".nope")}, false);
        QCOMPARE(r.exitCode, 2);
        QVERIFY2(r.err.contains(QStringLiteral("kelvo.ini.nope")), qPrintable(r.err));
    }

    void parseLogAlone()
    {
        QTemporaryDir dir;
        const QString log = dir.path() + QStringLiteral("/ucc.log");
        TestSupport::writeBytes(log, ErrorLog);
        Result r = Setup().run({QStringLiteral("--parse-log"), log}, false);
        QCOMPARE(r.exitCode, 1);
        QCOMPARE(r.out.size(), 4);
        QCOMPARE(r.out[1], QStringLiteral("C:\\G\\MyMod\\Classes\\A.uc:12: error: Unexpected end of file"));

        TestSupport::writeBytes(log, SuccessLog);
        r = Setup().run({QStringLiteral("--parse-log"), log, QStringLiteral("--format=json")}, false);
        QCOMPARE(r.exitCode, 0);
        QCOMPARE(r.out.size(), 1);
        QCOMPARE(QJsonDocument::fromJson(r.out[0].toUtf8()).object().value(QStringLiteral("success")).toBool(false), true);

        r = Setup().run({QStringLiteral("--parse-log"), dir.path() + QStringLiteral("/none.log")}, false);
        QCOMPARE(r.exitCode, 2);
        QVERIFY(r.err.contains(QStringLiteral("none.log")));
    }
};

QTEST_GUILESS_MAIN(TestKelvoMake)
#include "tst_kelvomake.moc"
