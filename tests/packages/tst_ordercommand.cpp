/*
 * Runs the command line tool as a separate process to test its package order check and fix from
 * outside. Setup builds a small game, its INI and a settings file in a temporary folder; a test
 * changes some of these, calls run() and compares the exit status, the output lines and the files
 * left behind. As each run is a new process, only files carry state from one run to the next: the
 * INI, the settings and the index cache. Exit status 0 stands for no errors, 1 for errors found,
 * and 2 for a request that could not be carried out.
 */
#include "packages/EditPackages.h"
#include "support/PackageBuilder.h"
#include "support/TestSupport.h"

#include <QDir>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// What one run left behind. The default exit code of -1 is none the tests expect, so a run that
// gave no proper result fails their first comparison.
struct Result {
    int exitCode = -1;
    QStringList out;
    QString err;
};

// A game "Shooter" with a weapon pack listed before the base package it extends,
// and a settings file naming it as the active game with saved tick marks.
class Setup
{
public:
    // The options go into the Compiler section and main into the Main section, each as whole lines
    // with their CRLF. A test may change files or the list afterwards, as nothing is read before
    // run().
    explicit Setup(const QByteArray &options = "bBackup=False\r\n", const QByteArray &main = {})
    {
        write(QStringLiteral("Game/BasePack/Classes/BaseGun.uc"), "class BaseGun extends Weapon;\r\n");
        write(QStringLiteral("Game/WeaponPack/Classes/Rifle.uc"), "// The rifle.\r\nclass Rifle extends BaseGun;\r\n");
        // Scope uses Lens on its second line, and Lens lives in Optics, which the list below
        // leaves out. That gives the warning most tests see beside the error.
        write(QStringLiteral("Game/WeaponPack/Classes/Scope.uc"), "class Scope extends Actor;\r\nvar Lens L;\r\n");
        write(QStringLiteral("Game/Optics/Classes/Lens.uc"), "class Lens extends Actor;\r\n");
        // WeaponPack stands at place 3 and BasePack at place 4, although Rifle extends BaseGun:
        // this is the one order error of the plain setup.
        setList({ QStringLiteral("Core"), QStringLiteral("Engine"), QStringLiteral("WeaponPack"), QStringLiteral("BasePack") });
        // The settings name the game by its full path, so the result does not depend on the folder
        // the test is started from.
        const QByteArray game = QDir(m_dir.filePath(QStringLiteral("Game"))).absolutePath().toUtf8();
        write(QStringLiteral("kelvo.ini"),
            "[Main]\r\n" + main + "[Compiler]\r\n" + options + "[InstalledGames]\r\nNumGames=1\r\nActiveGame=0\r\nGame0=Shooter|"
                + game
                + "|Game.ini|True\r\n[Packages]\r\nNumPkg=4\r\nPackage0=Core,False\r\nPackage1=Engine,False\r\n"
                  "Package2=WeaponPack,True\r\nPackage3=BasePack,False\r\n");
    }
    QString path(const QString &relative) const { return m_dir.filePath(relative); }
    QString ini() const { return path(QStringLiteral("Game/System/Game.ini")); }
    // The tool prints paths with the separators of the platform, so expected lines need the same
    // form.
    QString classFile(const QString &package, const QString &name) const
    {
        return QDir::toNativeSeparators(path(QStringLiteral("Game/%1/Classes/%2.uc").arg(package, name)));
    }
    // Creates missing parent folders and replaces a file already there. It returns nothing because
    // QVERIFY leaves its function with a plain return.
    void write(const QString &relative, const QByteArray &text) const
    {
        QVERIFY(QDir().mkpath(QFileInfo(path(relative)).absolutePath()));
        TestSupport::writeBytes(path(relative), text);
    }
    // Writes the whole game INI anew, with the names in the given order. The line after the list
    // lets a test see that a fix keeps what follows the list.
    void setList(const QStringList &names) const
    {
        QByteArray text = "[Editor.EditorEngine]\r\n";
        for (const QString &name : names)
            text += "EditPackages=" + name.toLatin1() + "\r\n";
        write(QStringLiteral("Game/System/Game.ini"), text + "CacheSizeMegs=32\r\n");
    }
    // Has to match the XDG_CACHE_HOME that run() sets, which is the parent of this folder.
    QString cacheDir() const { return path(QStringLiteral("cache/kelvo")); }
    // Starts the tool with the settings file of this setup put before the arguments given, waits
    // for it to end and collects both output streams.
    Result run(const QStringList &args) const
    {
        QProcess p;
        // The index cache goes to a folder of the test's own.
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        // Without this, runs would share the user's real cache, and the test that counts the cache
        // files could find others.
        env.insert(QStringLiteral("XDG_CACHE_HOME"), path(QStringLiteral("cache")));
        p.setProcessEnvironment(env);
        p.start(QStringLiteral(KELVO_BIN_DIR "/kelvo-make"),
            QStringList { QStringLiteral("--settings"), path(QStringLiteral("kelvo.ini")) } + args);
        // False on a timeout of one minute and also when the program could not be started. Both
        // give the default Result with exit code -1.
        if (!p.waitForFinished(60000))
            return {};
        Result r;
        // The exit code means nothing after a crash, so a crash is mapped to -1 as well.
        r.exitCode = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
        // The output is read as UTF-8 because the loop texts contain arrows. Empty parts are
        // dropped, or the newline at the end would add an empty last line to each list.
        r.out = QString::fromUtf8(p.readAllStandardOutput()).split(u'\n', Qt::SkipEmptyParts);
        r.err = QString::fromUtf8(p.readAllStandardError());
        return r;
    }

private:
    // The folder is deleted together with the Setup, so its paths are good only while that object
    // lives.
    QTemporaryDir m_dir;
};

// The two messages of the plain setup without file, line or severity. The gnu lines put those in
// front, while the JSON carries the same words in its message field.
const QString kRifleError
    = QStringLiteral("WeaponPack uses BasePack.BaseGun (Rifle.uc line 2), but BasePack comes after WeaponPack");
const QString kLensWarning
    = QStringLiteral("WeaponPack uses Lens, which no listed package defines but the unlisted package Optics does");

} // namespace

class TestOrderCommand : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void check_gnuLinesAndExitStatus();
    void check_json();
    void check_warningsAloneAreSuccess();
    void check_cycleWithTheWayBack();
    void check_classDefinedNowhere();
    void check_namedPackagesOnly();
    void check_inTheLanguageOfTheSettings();
    void check_againWithTheIndexCache();
    void fix_rewritesTheIni();
    void fix_noFixForACycle();
    void setupErrors_data();
    void setupErrors();
};

// In gnu form a line reads path:line: severity: text. Problems come in the order of the list and
// the counts come last. Errors go to standard output, so standard error stays empty.
void TestOrderCommand::check_gnuLinesAndExitStatus()
{
    Setup s;
    const Result r = s.run({ QStringLiteral("--check-order") });
    QCOMPARE(r.exitCode, 1);
    QCOMPARE(r.out,
        (QStringList {
            s.classFile(QStringLiteral("WeaponPack"), QStringLiteral("Rifle")) + QStringLiteral(":2: error: ") + kRifleError,
            s.classFile(QStringLiteral("WeaponPack"), QStringLiteral("Scope")) + QStringLiteral(":2: warning: ") + kLensWarning,
            QStringLiteral("kelvo-make: note: 4 packages checked: 1 error(s), 1 warning(s)") }));
    QVERIFY(r.err.isEmpty());
}

void TestOrderCommand::check_json()
{
    Setup s;
    const Result r = s.run({ QStringLiteral("--check-order"), QStringLiteral("--format"), QStringLiteral("json") });
    QCOMPARE(r.exitCode, 1);
    // One object for the error, one for the warning, and the summary last.
    QCOMPARE(r.out.size(), 3);
    QList<QJsonObject> objects;
    // Every line has to parse by itself, so that a reader can take the output line by line.
    for (const QString &line : r.out) {
        const QJsonDocument doc = QJsonDocument::fromJson(line.toUtf8());
        QVERIFY2(doc.isObject(), qPrintable(line));
        objects.append(doc.object());
    }
    const QJsonObject &error = objects[0];
    QCOMPARE(error.value(QStringLiteral("type")).toString(), QStringLiteral("Error"));
    // A number, as in a compile's JSON.
    QCOMPARE(error.value(QStringLiteral("line")), QJsonValue(2));
    QCOMPARE(error.value(QStringLiteral("file")).toString(), s.classFile(QStringLiteral("WeaponPack"), QStringLiteral("Rifle")));
    QCOMPARE(error.value(QStringLiteral("message")).toString(), kRifleError);
    QCOMPARE(error.value(QStringLiteral("kind")).toString(), QStringLiteral("comes-after"));
    QCOMPARE(error.value(QStringLiteral("package")).toString(), QStringLiteral("WeaponPack"));
    // The using package comes first and the used one second.
    QCOMPARE(error.value(QStringLiteral("packages")).toArray(),
        (QJsonArray { QStringLiteral("WeaponPack"), QStringLiteral("BasePack") }));
    const QJsonObject reference = error.value(QStringLiteral("references")).toArray().at(0).toObject();
    QCOMPARE(reference.value(QStringLiteral("uses")).toString(), QStringLiteral("BasePack"));
    QCOMPARE(reference.value(QStringLiteral("name")).toString(), QStringLiteral("BaseGun"));
    QCOMPARE(reference.value(QStringLiteral("line")), QJsonValue(2));
    QCOMPARE(objects[1].value(QStringLiteral("type")).toString(), QStringLiteral("Warning"));
    QCOMPARE(objects[1].value(QStringLiteral("kind")).toString(), QStringLiteral("unlisted"));
    // The default of true makes a missing success field fail here, as would a wrong value.
    QCOMPARE(objects[2].value(QStringLiteral("success")).toBool(true), false);
    QCOMPARE(objects[2].value(QStringLiteral("errors")).toInt(), 1);
    QCOMPARE(objects[2].value(QStringLiteral("warnings")).toInt(), 1);
}

void TestOrderCommand::check_warningsAloneAreSuccess()
{
    Setup s;
    // BasePack now precedes WeaponPack, so the order error is gone and only the use of the
    // unlisted Optics remains, which does not change the exit status.
    s.setList({ QStringLiteral("Core"), QStringLiteral("Engine"), QStringLiteral("BasePack"), QStringLiteral("WeaponPack") });
    const Result r = s.run({ QStringLiteral("--check-order") });
    QCOMPARE(r.exitCode, 0);
    QCOMPARE(r.out.size(), 2);
    QVERIFY(r.out[0].endsWith(QStringLiteral(": warning: ") + kLensWarning));
    QCOMPARE(r.out[1], QStringLiteral("kelvo-make: note: 4 packages checked: 0 error(s), 1 warning(s)"));
}

void TestOrderCommand::check_cycleWithTheWayBack()
{
    Setup s;
    s.write(QStringLiteral("Game/BasePack/Classes/BaseAmmo.uc"),
        "class BaseAmmo extends Ammunition;\r\n\r\nvar class<Rifle> Gun;\r\n");
    // Optics is listed this time, but last, so the use of Lens turns from a warning about an
    // unlisted package into an error about the order.
    s.setList({ QStringLiteral("Core"), QStringLiteral("Engine"), QStringLiteral("BasePack"), QStringLiteral("WeaponPack"),
        QStringLiteral("Optics") });
    const Result r = s.run({ QStringLiteral("--check-order") });
    QCOMPARE(r.exitCode, 1);
    // The loop starts with BasePack, the first of the two in the list. The error stands at the
    // file of its first step, and the note below it gives the place of the step back.
    QCOMPARE(r.out,
        (QStringList { s.classFile(QStringLiteral("BasePack"), QStringLiteral("BaseAmmo"))
                + QStringLiteral(":3: error: BasePack and WeaponPack use each other: BasePack → WeaponPack "
                                 "(BasePack/Classes/BaseAmmo.uc:3) → BasePack (WeaponPack/Classes/Rifle.uc:2)"),
            s.classFile(QStringLiteral("WeaponPack"), QStringLiteral("Rifle"))
                + QStringLiteral(":2: note: WeaponPack uses BasePack.BaseGun here"),
            s.classFile(QStringLiteral("WeaponPack"), QStringLiteral("Scope"))
                + QStringLiteral(":2: error: WeaponPack uses Optics.Lens (Scope.uc line 2), but Optics comes after WeaponPack"),
            QStringLiteral("kelvo-make: note: 5 packages checked: 2 error(s), 0 warning(s)") }));
}

// With the game's compiled packages read, a superclass nothing defines is an error, in
// the gnu lines and the JSON alike; without them (every other test here) it is taken as
// a stock class.
void TestOrderCommand::check_classDefinedNowhere()
{
    Setup s;
    // Each package comes after those it uses, so any error seen later in this test must come from
    // the undefined class.
    s.setList({ QStringLiteral("Core"), QStringLiteral("Engine"), QStringLiteral("BasePack"), QStringLiteral("Optics"),
        QStringLiteral("WeaponPack") });
    // The compiled packages define the stock classes that the sources extend, such as Weapon for
    // BaseGun and Actor for Lens.
    PackageBuilder core, engine;
    core.addClass("Object");
    for (const char *name : { "Actor", "Weapon", "Ammunition" })
        engine.addClass(name);
    s.write(QStringLiteral("Game/System/Core.u"), core.bytes());
    s.write(QStringLiteral("Game/System/Engine.u"), engine.bytes());
    // Run once before the bad class is added, to show that the stock superclasses are found in the
    // compiled packages and give no error.
    Result r = s.run({ QStringLiteral("--check-order") });
    QCOMPARE(r.exitCode, 0);

    s.write(QStringLiteral("Game/Optics/Classes/Prism.uc"), "class Prism extends LensBase;\r\n");
    r = s.run({ QStringLiteral("--check-order") });
    QCOMPARE(r.exitCode, 1);
    // value(0) yields an empty string when there is no output, so the comparison fails instead of
    // reading past the end of the list.
    QCOMPARE(r.out.value(0),
        s.classFile(QStringLiteral("Optics"), QStringLiteral("Prism"))
            + QStringLiteral(":1: error: Class LensBase is defined nowhere: Optics builds on it (Prism.uc line 1), but no "
                             "source and no compiled package of the game defines it"));
    r = s.run({ QStringLiteral("--check-order"), QStringLiteral("--format"), QStringLiteral("json") });
    QCOMPARE(r.exitCode, 1);
    const QJsonObject error = QJsonDocument::fromJson(r.out.value(0).toUtf8()).object();
    QCOMPARE(error.value(QStringLiteral("kind")).toString(), QStringLiteral("defined-nowhere"));
    QCOMPARE(error.value(QStringLiteral("type")).toString(), QStringLiteral("Error"));
    QCOMPARE(error.value(QStringLiteral("package")).toString(), QStringLiteral("Optics"));
}

void TestOrderCommand::check_namedPackagesOnly()
{
    Setup s;
    // Loose extends Lens from the unlisted Optics, so both Extra and WeaponPack would give a
    // warning in a check of the whole list.
    s.write(QStringLiteral("Game/Extra/Classes/Loose.uc"), "class Loose extends Lens;\r\n");
    s.setList({ QStringLiteral("Core"), QStringLiteral("Engine"), QStringLiteral("Extra"), QStringLiteral("BasePack"),
        QStringLiteral("WeaponPack") });
    // The name matches without regard to letter case. BasePack has no problem of its own, so the
    // warnings of the others are left out and the count speaks of one package.
    Result r = s.run({ QStringLiteral("--check-order"), QStringLiteral("basepack") });
    QCOMPARE(r.exitCode, 0);
    QCOMPARE(r.out, QStringList { QStringLiteral("kelvo-make: note: 1 packages checked: 0 error(s), 0 warning(s)") });
    // Only the warning about Extra is printed, followed by the closing note. The one about
    // WeaponPack must not appear.
    r = s.run({ QStringLiteral("--check-order"), QStringLiteral("Extra") });
    QCOMPARE(r.exitCode, 0);
    QCOMPARE(r.out.size(), 2);
    QVERIFY(r.out[0].endsWith(
        QStringLiteral(": warning: Extra uses Lens, which no listed package defines but the unlisted package Optics does")));
}

void TestOrderCommand::check_inTheLanguageOfTheSettings()
{
    // The second argument adds the Language line to the Main section, and det selects the German
    // texts. Names and numbers stay as they are in English.
    Setup s("bBackup=False\r\n", "Language=det\r\n");
    const Result r = s.run({ QStringLiteral("--check-order") });
    QCOMPARE(r.exitCode, 1);
    QVERIFY2(r.out.value(0).endsWith(
                 QStringLiteral("WeaponPack verwendet BasePack.BaseGun (Rifle.uc Zeile 2), aber BasePack steht nach WeaponPack")),
        qPrintable(r.out.value(0)));
}

void TestOrderCommand::check_againWithTheIndexCache()
{
    Setup s;
    // The first run finds no cache and leaves one index file, whose name is used again below.
    const Result first = s.run({ QStringLiteral("--check-order") });
    const QStringList saved = QDir(s.cacheDir()).entryList({ QStringLiteral("*.idx") }, QDir::Files);
    QCOMPARE(saved.size(), 1);
    // This run can use the saved index, and it must print exactly what a run without one printed.
    const Result second = s.run({ QStringLiteral("--check-order") });
    QCOMPARE(second.exitCode, first.exitCode);
    QCOMPARE(second.out, first.out);

    // A changed file is read again.
    s.write(QStringLiteral("Game/WeaponPack/Classes/Rifle.uc"), "// The rifle.\r\nclass Rifle extends Weapon;\r\n");
    Result r = s.run({ QStringLiteral("--check-order") });
    QCOMPARE(r.exitCode, 0);
    QCOMPARE(r.out.size(), 2);

    // A damaged cache is no cache.
    TestSupport::writeBytes(s.cacheDir() + u'/' + saved.first(), "KELVOIDX garbage");
    s.write(QStringLiteral("Game/WeaponPack/Classes/Rifle.uc"), "// The rifle.\r\nclass Rifle extends BaseGun;\r\n");
    r = s.run({ QStringLiteral("--check-order") });
    QCOMPARE(r.out, first.out);
    // The damaged file had 16 bytes, so a size above 100 shows that a new index was written over
    // it.
    QVERIFY(TestSupport::readBytes(s.cacheDir() + u'/' + saved.first()).size() > 100);
}

void TestOrderCommand::fix_rewritesTheIni()
{
    // The backup option is on, so the fix should leave the old INI beside the new one.
    Setup s("bBackup=True\r\n");
    const QByteArray before = TestSupport::readBytes(s.ini());
    const QByteArray settings = TestSupport::readBytes(s.path(QStringLiteral("kelvo.ini")));
    Result r = s.run({ QStringLiteral("--fix-order") });
    QCOMPARE(r.exitCode, 0);
    // Places count from 1. Moving BasePack up by one is enough, and WeaponPack, which slides from
    // 3 to 4, is not reported as moved.
    QCOMPARE(r.out,
        (QStringList { QStringLiteral("kelvo-make: note: Moved BasePack from place 4 to place 3"),
            QStringLiteral("kelvo-make: note: The fixed order was written to ") + QDir::toNativeSeparators(s.ini()) }));
    QCOMPARE(readEditPackageNames(s.ini()),
        (QStringList {
            QStringLiteral("Core"), QStringLiteral("Engine"), QStringLiteral("BasePack"), QStringLiteral("WeaponPack") }));
    // The fix replaces the list entries only; the line after them has to survive.
    QVERIFY(TestSupport::readBytes(s.ini()).endsWith("CacheSizeMegs=32\r\n"));
    QCOMPARE(TestSupport::readBytes(s.ini() + QStringLiteral(".backup")), before);
    // Kelvo keeps the tick marks by name: the settings file needs no change.
    QCOMPARE(TestSupport::readBytes(s.path(QStringLiteral("kelvo.ini"))), settings);

    // The warning about Lens is still there, but warnings leave the exit status at 0.
    r = s.run({ QStringLiteral("--check-order") });
    QCOMPARE(r.exitCode, 0);

    // A second fix finds nothing to do: it prints one summary object and leaves the INI byte for
    // byte as it was.
    const QByteArray fixed = TestSupport::readBytes(s.ini());
    r = s.run({ QStringLiteral("--fix-order"), QStringLiteral("--format"), QStringLiteral("json") });
    QCOMPARE(r.exitCode, 0);
    QCOMPARE(r.out.size(), 1);
    QCOMPARE(QJsonDocument::fromJson(r.out[0].toUtf8()).object().value(QStringLiteral("summary")).toString(),
        QStringLiteral("The package order is right."));
    QCOMPARE(TestSupport::readBytes(s.ini()), fixed);
}

void TestOrderCommand::fix_noFixForACycle()
{
    Setup s;
    // The use of Rifle closes a loop between the two packages, so whichever comes first lacks the
    // other.
    s.write(QStringLiteral("Game/BasePack/Classes/BaseAmmo.uc"), "class BaseAmmo extends Ammunition;\r\nvar Rifle R;\r\n");
    const QByteArray before = TestSupport::readBytes(s.ini());
    const Result r = s.run({ QStringLiteral("--fix-order") });
    QCOMPARE(r.exitCode, 1);
    // The error, the note for the step back and the closing note. The Lens warning is not printed
    // by a fix that fails.
    QCOMPARE(r.out.size(), 3);
    // Here the loop starts with WeaponPack, because the list of the plain setup names it before
    // BasePack.
    QVERIFY2(r.out[0].endsWith(QStringLiteral(": error: WeaponPack and BasePack use each other: WeaponPack → BasePack "
                                              "(WeaponPack/Classes/Rifle.uc:2) → WeaponPack (BasePack/Classes/BaseAmmo.uc:2)")),
        qPrintable(r.out[0]));
    QVERIFY(r.out[1].contains(QStringLiteral(": note: BasePack uses WeaponPack.Rifle here")));
    QCOMPARE(r.out[2], QStringLiteral("kelvo-make: note: No order is right while packages use each other; nothing was changed."));
    // A refused fix must not write a partly improved order.
    QCOMPARE(TestSupport::readBytes(s.ini()), before);
    QVERIFY(!QFileInfo::exists(s.ini() + QStringLiteral(".backup")));
}

// Each row gives the arguments, a file or folder to delete first, where empty means none, and a
// part of the message expected on standard error.
void TestOrderCommand::setupErrors_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<QString>("remove");
    QTest::addColumn<QString>("message");
    const QString check = QStringLiteral("--check-order");
    QTest::newRow("unknown game") << QStringList { check, QStringLiteral("--game"), QStringLiteral("Nope") } << QString()
                                  << QStringLiteral("unknown game: Nope");
    // Deleting the whole folder takes the INI with it, so this row also shows that the folder is
    // looked for first.
    QTest::newRow("game folder gone") << QStringList { check } << QStringLiteral("Game")
                                      << QStringLiteral("game folder not found");
    QTest::newRow("INI gone") << QStringList { check } << QStringLiteral("Game/System/Game.ini")
                              << QStringLiteral("game INI not found");
    QTest::newRow("check and fix") << QStringList { check, QStringLiteral("--fix-order") } << QString()
                                   << QStringLiteral("cannot be combined");
    QTest::newRow("fix with names") << QStringList { QStringLiteral("--fix-order"), QStringLiteral("BasePack") } << QString()
                                    << QStringLiteral("takes no package names");
    // The log need not exist, as the combination of the two options is refused by itself.
    QTest::newRow("with a log to parse") << QStringList { check, QStringLiteral("--parse-log"), QStringLiteral("x.log") }
                                         << QString() << QStringLiteral("--parse-log cannot be combined with --check-order");
    // A slip of the keyboard is no package: refused with the name meant, as a compile does.
    QTest::newRow("unknown package") << QStringList { check, QStringLiteral("BasePak") } << QString()
                                     << QStringLiteral("unknown package: BasePak is not in the package list of");
    QTest::newRow("unknown package, its near name")
        << QStringList { check, QStringLiteral("BasePak") } << QString() << QStringLiteral("did you mean BasePack?");
}

void TestOrderCommand::setupErrors()
{
    QFETCH(QStringList, args);
    QFETCH(QString, remove);
    QFETCH(QString, message);
    Setup s;
    // Deleted after Setup has written everything and before the run, so the settings still name
    // the game that is now incomplete.
    if (!remove.isEmpty()) {
        const QFileInfo info(s.path(remove));
        QVERIFY(info.isDir() ? QDir(info.filePath()).removeRecursively() : QFile::remove(info.filePath()));
    }
    const Result r = s.run(args);
    // Status 2 keeps these cases apart from a check that ran and found errors, which gives 1.
    QCOMPARE(r.exitCode, 2);
    // The message goes to standard error alone, so a program reading the results from standard
    // output gets no stray text.
    QVERIFY(r.out.isEmpty());
    QVERIFY2(r.err.contains(message), qPrintable(r.err));
}

QTEST_GUILESS_MAIN(TestOrderCommand)
#include "tst_ordercommand.moc"
