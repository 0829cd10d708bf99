/*
 * Builds small game folders on disk and checks what SourceIndex::refresh says about them: which
 * listed package uses which other, where the use is cited, and which class names stay unresolved.
 * The resolution tables write their files, refresh a fresh index once and compare the snapshot as
 * text. The cache tests keep one index over several refreshes, change files in between and count
 * what was read again. Others save the index, load it into a new object and expect the same
 * answers without reading, or expect a damaged file to be refused. The last two run refresh with
 * several threads, or from several at once.
 */
#include "packages/SourceIndex.h"
#include "support/PackageBuilder.h"
#include "support/TestSupport.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QThread>
#include <QtTest>

#include <thread>

#ifdef Q_OS_UNIX
#include <fcntl.h>
#include <sys/stat.h>
#endif

namespace {

// A game folder in a temporary folder; files given as "Pkg/Classes/A.uc" and text.
class Game
{
public:
    // The folder and all in it are deleted with the Game object, so a path taken from here is of
    // use just as long as that object lives.
    QString path() const { return m_dir.path(); }
    void write(const QString &relative, const QByteArray &text) const
    {
        // Creates missing parent folders and succeeds when they exist, so the same call also
        // overwrites a file. A failed QVERIFY marks the test as failed but returns from this
        // helper alone.
        QVERIFY(QDir().mkpath(QFileInfo(m_dir.filePath(relative)).absolutePath()));
        TestSupport::writeBytes(m_dir.filePath(relative), text);
    }
    void writeAll(const QStringList &files) const
    {
        // "path=text", with "|" for line ends so a table row stays on one line.
        for (const QString &file : files) {
            // Splits at the first equals sign, so the text may hold more of them: in
            // "M.uc=...|Skin=Texture'Base.Skins.Metal'" the second one stays in the text.
            const qsizetype eq = file.indexOf(u'=');
            write(file.left(eq), file.mid(eq + 1).replace(u'|', u'\n').toUtf8());
        }
    }

private:
    QTemporaryDir m_dir;
};

// "P > Q.Name File.uc:line" per use, "P ? Name unlisted R" or "P ? Name ambiguous Q,R"
// per warning.
QStringList render(const SourceSnapshot &s)
{
    QStringList out;
    // The listed packages come first in s.packages, in list order, so counting to listedCount
    // leaves out those that were merely found in the folder. uses and warnings are indexed by the
    // same number.
    for (int p = 0; p < s.listedCount; ++p) {
        for (const PackageUse &use : s.uses[p]) {
            // use.package is an index into s.packages, not a name. A use without a class, as from
            // an obj load line, has an empty name and prints as "Mod > Base. M.uc:1".
            out.append(QStringLiteral("%1 > %2.%3 %4:%5")
                           .arg(s.packages[p].name, s.packages[use.package].name, use.name, QFileInfo(use.file).fileName())
                           .arg(use.line)
                + (use.inDefaults ? QStringLiteral(" (defaults)") : QString()));
        }
        for (const UseWarning &w : s.warnings[p]) {
            // An undefined name has no packages to list, and trimming takes off the blank this
            // leaves: "Mod ? LaserBase undefined".
            out.append(QStringLiteral("%1 ? %2 %3 %4")
                           .arg(s.packages[p].name, w.name,
                               w.kind == UseWarning::Unlisted        ? QStringLiteral("unlisted")
                                   : w.kind == UseWarning::Ambiguous ? QStringLiteral("ambiguous")
                                                                     : QStringLiteral("undefined"),
                               w.packages.join(u','))
                           .trimmed());
        }
    }
    return out;
}

void setModified(const QString &path, const QDateTime &time)
{
    // ReadWrite leaves the contents as they are, where WriteOnly would empty the file. Qt sets the
    // time through the open file.
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadWrite));
    QVERIFY(file.setFileTime(time, QFileDevice::FileModificationTime));
}

// Writes <game>/System/<Name>.u for each "Name=Class,Class" (version 69), or bytes that
// are no package for "Name=!".
void writeCompiled(const Game &game, const QStringList &packages)
{
    for (const QString &entry : packages) {
        // "Engine.u=Actor,Weapon" gives the file name Engine.u, extension included, and the
        // classes Actor,Weapon.
        const QString name = entry.section(u'=', 0, 0), classes = entry.section(u'=', 1);
        PackageBuilder b;
        for (const QString &c : classes.split(u',', Qt::SkipEmptyParts))
            b.addClass(c.toLatin1());
        // One object that is no class goes into each package, so a reader that took every object
        // for a class would show Skin among the classes.
        b.addObject("Skin");
        game.write(QStringLiteral("System/") + name, classes == QLatin1String("!") ? QByteArray("not a package") : b.bytes());
    }
}

#ifdef Q_OS_UNIX
// The word struct is needed in front of the type because stat is also the name of the function
// called below.
struct stat statOf(const QString &path)
{
    struct stat st {
    };
    // QVERIFY returns without a value and cannot be used in a function that returns one, so a
    // failure here ends the program.
    if (::stat(QFile::encodeName(path).constData(), &st) != 0)
        qFatal("cannot stat %s", qPrintable(path));
    return st;
}

// Strictly later: two equal times give false both ways round, which is how a test further down
// checks that a time is unchanged. Nanoseconds count only within the same second.
bool later(const struct timespec &a, const struct timespec &b)
{
    return a.tv_sec != b.tv_sec ? a.tv_sec > b.tv_sec : a.tv_nsec > b.tv_nsec;
}

// Waits until the clock that stamps change times has moved past path's: it ticks every
// few milliseconds, and two writes within one tick get the same change time.
void waitPastChangeTime(const QString &path)
{
    // The change time is set by the system at each write and cannot be set by a program, so
    // waiting is the one way to get a different one.
    const struct timespec changed = statOf(path).st_ctim;
    const QString probe = path + QStringLiteral(".probe");
    for (;;) {
        // The probe lies next to the file, so the same file system stamps both. Each round writes
        // it again to get a fresh stamp.
        TestSupport::writeBytes(probe, "x");
        if (later(statOf(probe).st_ctim, changed))
            break;
        QThread::msleep(1);
    }
    // The probe sits in a Classes folder that the next refresh looks through, so it must be gone
    // by then.
    QFile::remove(probe);
}

// Puts back a file's modification time to the nanosecond, as a copy keeping dates does.
void restoreModified(const QString &path, const struct timespec &modified)
{
    // The first entry is the access time, left alone by UTIME_OMIT, and the second the
    // modification time. The call itself moves the change time to now, so the restored file still
    // differs from the old one in that.
    const struct timespec times[2] = { { 0, UTIME_OMIT }, modified };
    QCOMPARE(::utimensat(AT_FDCWD, QFile::encodeName(path).constData(), times, 0), 0);
}
#endif

} // namespace

class TestSourceIndex : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // Each test makes its own Game and its own index, so the slots can run in any order or alone.
    void resolution_data();
    void resolution();
    void compiled_classesOfPackagesWithoutSources_data();
    void compiled_classesOfPackagesWithoutSources();
    void compiled_readAgainWhenChanged();
    void folders_anyLetterCaseAndSubfolders();
    void packages_withoutSourcesAndMissingFolders();
    void cache_readsOnlyChangedFiles();
    void cache_newPackageNamesReadEverythingAgain();
    void cache_sameSizeWithTheOldDateRestored();
    void savedIndex_readsOnlyChangedFiles();
    void savedIndex_damagedFilesAreRefused_data();
    void savedIndex_damagedFilesAreRefused();
    void refresh_sameAnswerOnAnyThreadAndThreadCount();
    void refresh_callsFromTwoThreadsAreTakenInTurn();
};

void TestSourceIndex::resolution_data()
{
    // files is for Game::writeAll, list is the package list given to refresh, and expected is the
    // output of render.
    QTest::addColumn<QStringList>("files");
    QTest::addColumn<QStringList>("list");
    QTest::addColumn<QStringList>("expected");

    // These two have no folder in the rows below, and no row has a System folder. Names such as
    // Actor and Weapon therefore give no warning: nothing here shows that they are missing.
    const QStringList stock { QStringLiteral("Core"), QStringLiteral("Engine") };

    // A weapon pack on a shared base package.
    QTest::newRow("superclass in another package")
        << QStringList { QStringLiteral("BasePack/Classes/BaseGun.uc=class BaseGun extends Weapon;"),
               QStringLiteral("WeaponPack/Classes/Rifle.uc=// Rifle|class Rifle extends BaseGun|\tplaceable;") }
        << stock + QStringList { QStringLiteral("BasePack"), QStringLiteral("WeaponPack") }
        << QStringList { QStringLiteral("WeaponPack > BasePack.BaseGun Rifle.uc:2") };
    // The result takes the package name from the list and the class name from the class file,
    // whatever the using source writes: basepack, BaseGun and not BASEGUN.
    QTest::newRow("letter case of the name as the class file has it")
        << QStringList { QStringLiteral("BasePack/Classes/BaseGun.uc=class BaseGun extends Weapon;"),
               QStringLiteral("WeaponPack/Classes/Rifle.uc=class Rifle extends BASEGUN;") }
        << QStringList { QStringLiteral("basepack"), QStringLiteral("WeaponPack") }
        << QStringList { QStringLiteral("WeaponPack > basepack.BaseGun Rifle.uc:1") };
    // One use per used package is enough. Both A.uc and B.uc use BasePack, and A.uc is cited
    // because it comes first by name, although B.uc was written first and names its class on an
    // earlier line. FxPack is used by B.uc alone.
    QTest::newRow("first reference of each used package")
        << QStringList { QStringLiteral("BasePack/Classes/BaseGun.uc=class BaseGun extends Weapon;"),
               QStringLiteral("BasePack/Classes/BaseAmmo.uc=class BaseAmmo extends Ammunition;"),
               QStringLiteral("FxPack/Classes/Flash.uc=class Flash extends Emitter;"),
               QStringLiteral("WeaponPack/Classes/B.uc=class B extends Actor;|var BaseAmmo A;|var Flash F;"),
               QStringLiteral("WeaponPack/Classes/A.uc=class A extends Actor;||var BaseGun G;") }
        << QStringList { QStringLiteral("BasePack"), QStringLiteral("FxPack"), QStringLiteral("WeaponPack") }
        << QStringList { QStringLiteral("WeaponPack > BasePack.BaseGun A.uc:3"),
               QStringLiteral("WeaponPack > FxPack.Flash B.uc:3") };

    // Forks that reuse class names.
    const QStringList forks { QStringLiteral("RPGCore/Classes/RPGWeapon.uc=class RPGWeapon extends Weapon;"),
        QStringLiteral("RPGFork/Classes/RPGWeapon.uc=class RPGWeapon extends Weapon;"),
        QStringLiteral("RPGFork/Classes/Artifact.uc=class Artifact extends RPGWeapon;") };
    // RPGWeapon exists in both packages, but RPGFork's Artifact means the one beside it, so there
    // is neither a use of RPGCore nor a warning.
    QTest::newRow("own class first") << forks << QStringList { QStringLiteral("RPGCore"), QStringLiteral("RPGFork") }
                                     << QStringList {};
    // With the package written out there is nothing to choose, and the two uses are of different
    // packages, so both are cited.
    QTest::newRow("qualified name: the package it names")
        << forks
            + QStringList { QStringLiteral(
                "Mod/Classes/M.uc=class M extends RPGFork.RPGWeapon;|var class<RPGCore.RPGWeapon> C;") }
        << QStringList { QStringLiteral("RPGCore"), QStringLiteral("RPGFork"), QStringLiteral("Mod") }
        << QStringList { QStringLiteral("Mod > RPGFork.RPGWeapon M.uc:1"), QStringLiteral("Mod > RPGCore.RPGWeapon M.uc:2") };
    // With two equal candidates no use is recorded for either, just one warning that names both.
    QTest::newRow("several listed packages define it")
        << forks + QStringList { QStringLiteral("Mod/Classes/M.uc=class M extends RPGWeapon;") }
        << QStringList { QStringLiteral("RPGCore"), QStringLiteral("RPGFork"), QStringLiteral("Mod") }
        << QStringList { QStringLiteral("Mod ? RPGWeapon ambiguous RPGCore,RPGFork") };
    // RPGCore is in the folder and defines the class too, but a listed package goes before an
    // unlisted one, so this is not ambiguous.
    QTest::newRow("one listed, the other not")
        << forks + QStringList { QStringLiteral("Mod/Classes/M.uc=class M extends RPGWeapon;") }
        << QStringList { QStringLiteral("RPGFork"), QStringLiteral("Mod") }
        << QStringList { QStringLiteral("Mod > RPGFork.RPGWeapon M.uc:1") };

    // Packages in the folder but not in the list.
    QTest::newRow("defined only by an unlisted package")
        << QStringList { QStringLiteral("Extra/Classes/Thing.uc=class Thing extends Actor;"),
               QStringLiteral("Other/Classes/Thing.uc=class Thing extends Actor;"),
               QStringLiteral("Mod/Classes/M.uc=class M extends Actor;|var Thing T;|var class<Thing> C;") }
        << QStringList { QStringLiteral("Mod") } << QStringList { QStringLiteral("Mod ? Thing unlisted Extra,Other") };
    // The warning gives the class without its package, which stands at the end among those that
    // define it.
    QTest::newRow("qualified name of an unlisted package")
        << QStringList { QStringLiteral("Extra/Classes/Thing.uc=class Thing extends Actor;"),
               QStringLiteral("Mod/Classes/M.uc=class M extends Extra.Thing;") }
        << QStringList { QStringLiteral("Mod") } << QStringList { QStringLiteral("Mod ? Thing unlisted Extra") };
    // Maps holds no .uc file, so it is neither a package nor a place to look for the class that M
    // extends.
    QTest::newRow("folder without sources is no package")
        << QStringList { QStringLiteral("Maps/Readme.txt=x"), QStringLiteral("Mod/Classes/M.uc=class M extends Maps;") }
        << QStringList { QStringLiteral("Mod") } << QStringList {};

    // Stock packages: what they define cannot be seen.
    QTest::newRow("stock class names are taken as they stand")
        << QStringList { QStringLiteral("Mod/Classes/M.uc=class M extends Weapon;|var Pawn P;|function F() { P = xPawn(P); }") }
        << stock + QStringList { QStringLiteral("Mod") } << QStringList {};
    // Engine is listed but has no sources here, so the qualified name cannot be checked and is
    // believed. For a package with sources a bare Pkg.Name is checked, as a row further down
    // shows.
    QTest::newRow("qualified name of a stock package")
        << QStringList { QStringLiteral("Mod/Classes/M.uc=class M extends Engine.Weapon;") }
        << stock + QStringList { QStringLiteral("Mod") } << QStringList { QStringLiteral("Mod > Engine.Weapon M.uc:1") };

    // What code names.
    const QString base = QStringLiteral("Base/Classes/Shield.uc=class Shield extends Actor;");
    // Both classes belong to the package Base, but a row takes just one of them, so the other name
    // is then defined nowhere.
    const QString boost = QStringLiteral("Base/Classes/Boost.uc=class Boost extends Actor;");
    // Shield( counts as a cast because Base has a class of that name and no function called Shield
    // is declared.
    QTest::newRow("cast") << QStringList { base,
        QStringLiteral("Mod/Classes/M.uc=class M extends Actor;|function F(Actor A) { A = Shield(A); }") }
                          << QStringList { QStringLiteral("Base"), QStringLiteral("Mod") }
                          << QStringList { QStringLiteral("Mod > Base.Shield M.uc:2") };
    // Mod declares a function with the name of a class in Base. The call then means the function,
    // and Base is not used at all.
    QTest::newRow("call of a declared function is no cast")
        << QStringList { boost,
               QStringLiteral("Mod/Classes/M.uc=class M extends Actor;|function Boost(int i) {}|function F() { Boost(1); }") }
        << QStringList { QStringLiteral("Base"), QStringLiteral("Mod") } << QStringList {};
    // Boost( might be a function inherited from a class whose source is not here, so a match in an
    // unlisted package is too weak a sign for a warning.
    QTest::newRow("calls warn of nothing") << QStringList { QStringLiteral("Extra/Classes/Boost.uc=class Boost extends Actor;"),
        QStringLiteral("Mod/Classes/M.uc=class M extends Actor;|function F() { Boost(1); }") }
                                           << QStringList { QStringLiteral("Mod") } << QStringList {};
    // Base has sources, so its classes are known: Base.Nothing is none of them and is dropped in
    // silence, while Base.Shield behind it is cited.
    QTest::newRow("bare Pkg.Name is a class of Pkg or nothing") << QStringList { base,
        QStringLiteral("Mod/Classes/M.uc=class M extends Actor;|function F() { X = Base.Nothing; Y = Base.Shield(Z); }") }
                                                                << QStringList { QStringLiteral("Base"), QStringLiteral("Mod") }
                                                                << QStringList { QStringLiteral("Mod > Base.Shield M.uc:2") };
    QTest::newRow("object in another package") << QStringList { base,
        QStringLiteral("Mod/Classes/M.uc=class M extends Actor;|defaultproperties|{|\tSkin=Texture'Base.Skins.Metal'|}") }
                                               << QStringList { QStringLiteral("Base"), QStringLiteral("Mod") }
                                               << QStringList { QStringLiteral("Mod > Base.Skins.Metal M.uc:4 (defaults)") };
    // One use is cited for each package: a superclass before any other use in code, any
    // use in code before one in default properties, whatever file comes first.
    QTest::newRow("the strongest use is cited") << QStringList { base,
        QStringLiteral("Base/Classes/Plate.uc=class Plate extends Actor;"),
        QStringLiteral("Mod/Classes/A.uc=class A extends Actor;|defaultproperties|{|\tSkin=Texture'Base.Skins.Metal'|}"),
        QStringLiteral("Mod/Classes/B.uc=class B extends Actor;|var Base.Plate P;"),
        QStringLiteral("Mod/Classes/C.uc=class C|\textends Shield;"), QStringLiteral("Mod/Classes/D.uc=class D extends Shield;") }
                                                << QStringList { QStringLiteral("Base"), QStringLiteral("Mod") }
                                                << QStringList { QStringLiteral("Mod > Base.Shield D.uc:1") };
    // A struct or enum of a class in another package: the class is used.
    QTest::newRow("Class.Struct and Class.Enum types")
        << QStringList { base, QStringLiteral("Base/Classes/UUnits.uc=class UUnits extends Object;"),
               QStringLiteral("Extra/Classes/XUtil.uc=class XUtil extends Object;"),
               QStringLiteral("Mod/Classes/M.uc=class M extends Actor;|var UUnits.EAngleUnit A;|"
                              "function F(XUtil.PlayerRecord R) { X = Level.Game; }") }
        << QStringList { QStringLiteral("Base"), QStringLiteral("Mod") }
        << QStringList { QStringLiteral("Mod > Base.UUnits M.uc:2"), QStringLiteral("Mod ? XUtil unlisted Extra") };
    // Both uses are in default properties and so of equal weight, and the first file is cited: a
    // class literal does not go before a texture.
    QTest::newRow("a package used only in default properties")
        << QStringList { base,
               QStringLiteral("Mod/Classes/A.uc=class A extends Actor;|defaultproperties|{|\tSkin=Texture'Base.Skins.Metal'|}"),
               QStringLiteral("Mod/Classes/B.uc=class B extends Actor;|defaultproperties|{|\tShieldClass=Class'Base.Shield'|}") }
        << QStringList { QStringLiteral("Base"), QStringLiteral("Mod") }
        << QStringList { QStringLiteral("Mod > Base.Skins.Metal A.uc:4 (defaults)") };
    // The directive gives a package and no class, hence the empty name after the dot. The path and
    // the extension around Base are dropped.
    QTest::newRow("exec obj load of a package")
        << QStringList { base, QStringLiteral("Mod/Classes/M.uc=#exec obj load file=..\\System\\Base.u|class M extends Actor;") }
        << QStringList { QStringLiteral("Base"), QStringLiteral("Mod") } << QStringList { QStringLiteral("Mod > Base. M.uc:1") };
    // A class named in a string is looked up when the game runs, so the package can be built
    // without it and no use is recorded.
    QTest::newRow("strings are loaded at run time")
        << QStringList { base,
               QStringLiteral("Mod/Classes/M.uc=class M extends Actor;|defaultproperties|{|\tItemClass=\"Base.Shield\"|}") }
        << QStringList { QStringLiteral("Base"), QStringLiteral("Mod") } << QStringList {};
    // Both the package= of the directive and the superclass name Mod itself, and a package does
    // not count as a user of itself.
    QTest::newRow("package names itself")
        << QStringList { QStringLiteral("Mod/Classes/M.uc=#exec obj load file=Tex.utx package=Mod|class M extends Mod.N;"),
               QStringLiteral("Mod/Classes/N.uc=class N extends Actor;") }
        << QStringList { QStringLiteral("Mod") } << QStringList {};
}

void TestSourceIndex::resolution()
{
    QFETCH(QStringList, files);
    QFETCH(QStringList, list);
    QFETCH(QStringList, expected);
    Game game;
    game.writeAll(files);
    SourceIndex index;
    // The index is new, so nothing kept from another row can reach the answer.
    QCOMPARE(render(index.refresh(game.path(), list)), expected);
}

void TestSourceIndex::compiled_classesOfPackagesWithoutSources_data()
{
    QTest::addColumn<QStringList>("files");
    QTest::addColumn<QStringList>("compiled"); // System/<file>=classes, see writeCompiled
    QTest::addColumn<QStringList>("expected");

    // A System folder with these two files is enough to tell a stock class from a missing one:
    // Weapon is in Engine.u, LaserBase in neither.
    const QStringList stock { QStringLiteral("Core.u=Object"), QStringLiteral("Engine.u=Actor,Weapon,Info") };
    const QString gun = QStringLiteral("Mod/Classes/Gun.uc=class Gun extends Weapon;");
    const QString laser = QStringLiteral("Mod/Classes/Laser.uc=class Laser extends LaserBase;");
    const QStringList undefined { QStringLiteral("Mod ? LaserBase undefined") };
    QTest::newRow("a class of a compiled package") << QStringList { gun } << stock << QStringList {};
    // Neither the extension, the file name nor the class name has the letter case used in the list
    // or in the source, and all three must still match.
    QTest::newRow("in another letter case, of a .U file")
        << QStringList { QStringLiteral("Mod/Classes/Gun.uc=class Gun extends WEAPON;") }
        << QStringList { QStringLiteral("Core.U=Object"), QStringLiteral("ENGINE.U=Actor,Weapon") } << QStringList {};
    // Gun is in the same package and stays without a warning, because its superclass is in
    // Engine.u.
    QTest::newRow("defined nowhere") << QStringList { gun, laser } << stock << undefined;
    // Weapon is found, and the other two names of the class line are each reported, in the order
    // they are written.
    QTest::newRow("within and dependson count as the superclass does")
        << QStringList { QStringLiteral("Mod/Classes/Gun.uc=class Gun extends Weapon within Owner dependson(Gone);") } << stock
        << QStringList { QStringLiteral("Mod ? Owner undefined"), QStringLiteral("Mod ? Gone undefined") };
    // A source that defines the class gives the more useful answer, so this is unlisted and not
    // undefined.
    QTest::newRow("defined by an unlisted package's source")
        << QStringList { laser, QStringLiteral("Extra/Classes/LaserBase.uc=class LaserBase extends Weapon;") } << stock
        << QStringList { QStringLiteral("Mod ? LaserBase unlisted Extra") };
    // Mod.u is built from Mod's own sources and may be out of date. A class that it holds and the
    // sources lack must not hide the missing superclass.
    QTest::newRow("the compiled file of a package with sources is not stock")
        << QStringList { laser } << (stock + QStringList { QStringLiteral("Mod.u=Laser,LaserBase") }) << undefined;
    // Beams is not in the list, yet its class exists, so the name is not undefined; a compiled
    // package gives no unlisted warning either.
    QTest::newRow("a compiled package that is not listed")
        << QStringList { laser } << (stock + QStringList { QStringLiteral("Beams.u=LaserBase") }) << QStringList {};
    QTest::newRow("only the declaration: a variable's type may be a struct")
        << QStringList { QStringLiteral("Mod/Classes/Gun.uc=class Gun extends Weapon;|var LaserBase B;") } << stock
        << QStringList {};
    // Beams has neither sources nor a compiled file here. With the package written out, no search
    // for the class takes place and no warning follows.
    QTest::newRow("a qualified superclass is taken as it stands")
        << QStringList { QStringLiteral("Mod/Classes/Gun.uc=class Gun extends Beams.LaserBase;") } << stock << QStringList {};
    // Without every compiled package read, a class no source defines may be stock.
    QTest::newRow("no System folder") << QStringList { laser } << QStringList {} << QStringList {};
    // The ini file makes the System folder exist without a package in it, which must count as
    // knowing nothing and not as knowing that there are no classes.
    QTest::newRow("no compiled package in System")
        << QStringList { laser, QStringLiteral("System/Game.ini=[Engine.Engine]") } << QStringList {} << QStringList {};
    // LaserBase could be in the file that failed to read, so one unreadable package is enough to
    // hold back the warning.
    QTest::newRow("a compiled package that cannot be read")
        << QStringList { laser } << (stock + QStringList { QStringLiteral("Broken.u=!") }) << QStringList {};
}

// A class the sources build on that no source defines: fine when a compiled package
// without sources defines it; defined nowhere when every such package was read and none does.
void TestSourceIndex::compiled_classesOfPackagesWithoutSources()
{
    QFETCH(QStringList, files);
    QFETCH(QStringList, compiled);
    QFETCH(QStringList, expected);
    Game game;
    game.writeAll(files);
    writeCompiled(game, compiled);
    SourceIndex index;
    // The same list serves all rows, so Extra and Beams, where a row has them, are always
    // unlisted.
    const QStringList list { QStringLiteral("Core"), QStringLiteral("Engine"), QStringLiteral("Mod") };
    QCOMPARE(render(index.refresh(game.path(), list)), expected);
}

// A compiled package is read once and kept, in the process and in the saved index, until
// its file changes; a change is seen also when no source changed: the answer kept from
// the last refresh does not stand.
void TestSourceIndex::compiled_readAgainWhenChanged()
{
    Game game;
    game.write(QStringLiteral("Mod/Classes/Laser.uc"), "class Laser extends LaserBase;\n");
    writeCompiled(game, { QStringLiteral("Core.u=Object"), QStringLiteral("Engine.u=Actor") });
    // Core is left out of the list on purpose. Its compiled file is read all the same, as the two
    // reads counted below show.
    const QStringList list { QStringLiteral("Engine"), QStringLiteral("Mod") };
    const QString saved = game.path() + QStringLiteral("/index.idx");
    SourceIndex index;
    SourceSnapshot s = index.refresh(game.path(), list);
    QCOMPARE(render(s), QStringList { QStringLiteral("Mod ? LaserBase undefined") });
    // True when each compiled package without sources was read, which is what allows the word
    // undefined in the answer.
    QVERIFY(s.compiledKnown);
    // Counts the files opened by this refresh, not those known: the next call gives 0 with the
    // same classes.
    QCOMPARE(s.compiledRead, 2);
    QCOMPARE(s.compiled.size(), 2);
    // compiled is in order of name, Core and then Engine. The Skin object that writeCompiled adds
    // is not among the classes.
    QCOMPARE(s.compiled[1].classes, QStringList { QStringLiteral("Actor") });
    QCOMPARE(index.refresh(game.path(), list).compiledRead, 0);
    QVERIFY(index.save(saved));

    SourceIndex fromDisk;
    QVERIFY(fromDisk.load(saved));
    s = fromDisk.refresh(game.path(), list);
    QCOMPARE(s.compiledRead, 0);
    QCOMPARE(s.compiled[1].classes, QStringList { QStringLiteral("Actor") });
    QCOMPARE(render(s), QStringList { QStringLiteral("Mod ? LaserBase undefined") });
    // Using a loaded index changes nothing that would have to be written back.
    QVERIFY(!fromDisk.hasUnsavedChanges());

    // The longer class list makes Engine.u change in size as well as in its times. No source is
    // touched, so the changed package alone must bring about the new answer.
    writeCompiled(game, { QStringLiteral("Engine.u=Actor,LaserBase") });
    s = index.refresh(game.path(), list);
    QCOMPARE(s.compiledRead, 1);
    QCOMPARE(render(s), QStringList {});
    QCOMPARE(s.compiled[1].classes, (QStringList { QStringLiteral("Actor"), QStringLiteral("LaserBase") }));
    QVERIFY(index.hasUnsavedChanges());
    // The second index still holds the old Engine.u from the saved file and has to notice the
    // change by itself.
    QCOMPARE(render(fromDisk.refresh(game.path(), list)), QStringList {});

    // Damaged: the class may be there, so it is no longer known to be missing.
    writeCompiled(game, { QStringLiteral("Core.u=!") });
    s = index.refresh(game.path(), list);
    // One damaged file takes back the knowledge about all of them, and the error text is kept with
    // the package it belongs to.
    QVERIFY(!s.compiledKnown);
    QVERIFY(!s.compiled[0].error.isEmpty());
    QCOMPARE(render(s), QStringList {});

    // A file that is gone is no failed read, so the rest is fully known again. Engine.u loses
    // LaserBase in the same step, and the warning comes back.
    QVERIFY(QFile::remove(game.path() + QStringLiteral("/System/Core.u")));
    writeCompiled(game, { QStringLiteral("Engine.u=Actor") });
    s = index.refresh(game.path(), list);
    QVERIFY(s.compiledKnown);
    QCOMPARE(render(s), QStringList { QStringLiteral("Mod ? LaserBase undefined") });
}

void TestSourceIndex::folders_anyLetterCaseAndSubfolders()
{
    Game game;
    // The package is listed as BasePack below, while its folder, the Classes folder and the
    // extension all differ in letter case.
    game.write(QStringLiteral("basepack/CLASSES/BaseGun.UC"), "class BaseGun extends Weapon;\n");
    game.write(QStringLiteral("basepack/CLASSES/Old/BaseAmmo.uc"), "class BaseAmmo extends Ammo;\n");
    game.write(QStringLiteral("basepack/CLASSES/notes.txt"), "class Nothing extends BaseGun;\n");
    game.write(QStringLiteral("WeaponPack/classes/Rifle.uc"), "class Rifle extends BaseGun;\nvar BaseAmmo A;\n");
    SourceIndex index;
    const SourceSnapshot s = index.refresh(game.path(), { QStringLiteral("WeaponPack"), QStringLiteral("BasePack") });
    QCOMPARE(s.listedCount, 2);
    // Three files, with the one in the subfolder Old; notes.txt is not a source, though its text
    // looks like a class.
    QCOMPARE(s.filesListed, 3);
    QCOMPARE(s.filesRead, 3);
    // packages follows the list, so 1 is BasePack. A file directly in Classes comes before one in
    // a subfolder, although BaseAmmo would sort before BaseGun by name.
    QCOMPARE(s.packages[1].classes.size(), 2);
    QCOMPARE(s.packages[1].classes[0].name, QStringLiteral("BaseGun"));
    QCOMPARE(s.packages[1].classes[0].scan->className, QStringLiteral("BaseGun"));
    QCOMPARE(s.packages[1].classes[1].name, QStringLiteral("BaseAmmo"));
    QCOMPARE(render(s), QStringList { QStringLiteral("WeaponPack > BasePack.BaseGun Rifle.uc:1") });
}

void TestSourceIndex::packages_withoutSourcesAndMissingFolders()
{
    Game game;
    game.write(QStringLiteral("Engine/Readme.txt"), "stock");
    game.write(QStringLiteral("Empty/Classes/notes.txt"), "");
    game.write(QStringLiteral("Mod/Classes/M.uc"), "class M extends Actor;\n");
    SourceIndex index;
    // The list mixes packages with no folder, no Classes folder and no source in it with one real
    // package, a name that holds a path, and a repeat.
    const QStringList list { QStringLiteral("Core"), QStringLiteral("Engine"), QStringLiteral("Empty"), QStringLiteral("Mod"),
        QStringLiteral("../Mod"), QStringLiteral("Mod") };
    const SourceSnapshot s = index.refresh(game.path(), list);
    // No entry is dropped or merged, so a place in the list is also the index in packages.
    QCOMPARE(s.listedCount, 6);
    QList<bool> sources;
    for (int i = 0; i < s.listedCount; ++i)
        sources.append(s.packages[i].hasSources());
    // A package listed twice is read once, for its first place.
    QCOMPARE(sources, (QList<bool> { false, false, false, true, false, false }));
    QCOMPARE(s.filesRead, 1);
    // The search ignores letter case and returns the first match, 3, and not the repeat at 5.
    QCOMPARE(s.indexOf(QStringLiteral("mod")), 3);

    // A folder that does not exist, and below an empty path, are no errors: the listed packages
    // are still there, without files.
    const SourceSnapshot none = index.refresh(game.path() + QStringLiteral("/missing"), list);
    QCOMPARE(none.listedCount, 6);
    QCOMPARE(none.filesListed, 0);
    QCOMPARE(index.refresh(QString(), list).filesListed, 0);
}

void TestSourceIndex::cache_readsOnlyChangedFiles()
{
    Game game;
    game.write(QStringLiteral("Base/Classes/BaseGun.uc"), "class BaseGun extends Weapon;\n");
    game.write(QStringLiteral("Base/Classes/Armor.uc"), "class Armor extends Actor;\n");
    game.write(QStringLiteral("Fx/Classes/Spark.uc"), "class Spark extends Actor;\n");
    game.write(QStringLiteral("Mod/Classes/M.uc"), "class M extends Actor;\n");
    game.write(QStringLiteral("Mod/Classes/N.uc"), "class N extends Actor;\n");
    const QStringList list { QStringLiteral("Base"), QStringLiteral("Fx"), QStringLiteral("Mod") };
    SourceIndex index;

    SourceSnapshot s = index.refresh(game.path(), list);
    QCOMPARE(s.filesRead, 5);
    QCOMPARE(render(s), QStringList {});

    // Nothing changed, so no file is opened, but the folders are still gone through and five files
    // are found.
    s = index.refresh(game.path(), list);
    QCOMPARE(s.filesRead, 0);
    QCOMPARE(s.filesListed, 5);

    // Changed text and size.
    game.write(QStringLiteral("Mod/Classes/M.uc"), "class M extends BaseGun;\n");
    s = index.refresh(game.path(), list);
    QCOMPARE(s.filesRead, 1);
    QCOMPARE(render(s), QStringList { QStringLiteral("Mod > Base.BaseGun M.uc:1") });

    // Same size, another date.
    const QString n = game.path() + QStringLiteral("/Mod/Classes/N.uc");
    // Actor and Spark have the same number of letters, so the size stays as it was. The date is
    // set an hour back so that it differs for certain, however fast the test runs.
    game.write(QStringLiteral("Mod/Classes/N.uc"), "class N extends Spark;\n");
    setModified(n, QDateTime::currentDateTimeUtc().addSecs(-3600));
    s = index.refresh(game.path(), list);
    QCOMPARE(s.filesRead, 1);
    QCOMPARE(render(s), (QStringList { QStringLiteral("Mod > Base.BaseGun M.uc:1"), QStringLiteral("Mod > Fx.Spark N.uc:1") }));

    // Same date, another size.
    const QString m = game.path() + QStringLiteral("/Mod/Classes/M.uc");
    // The date must be in the index before the edit, so it is set first and a refresh takes it in.
    // That refresh reads the file although its text is the same.
    const QDateTime date = QDateTime::currentDateTimeUtc().addSecs(-7200);
    setModified(m, date);
    QCOMPARE(index.refresh(game.path(), list).filesRead, 1);
    // Armor is two letters shorter than BaseGun. With the date put back, the size has to give the
    // change away.
    game.write(QStringLiteral("Mod/Classes/M.uc"), "class M extends Armor;\n");
    setModified(m, date);
    s = index.refresh(game.path(), list);
    QCOMPARE(s.filesRead, 1);
    QCOMPARE(render(s), (QStringList { QStringLiteral("Mod > Base.Armor M.uc:1"), QStringLiteral("Mod > Fx.Spark N.uc:1") }));

    // A new class is found by the unchanged files that name it.
    game.write(QStringLiteral("Mod/Classes/M.uc"), "class M extends Actor;\nvar Flash F;\n");
    s = index.refresh(game.path(), list);
    QCOMPARE(s.filesRead, 1);
    QCOMPARE(render(s), QStringList { QStringLiteral("Mod > Fx.Spark N.uc:1") });
    game.write(QStringLiteral("Base/Classes/Flash.uc"), "class Flash extends Actor;\n");
    s = index.refresh(game.path(), list);
    // Only the new file is read. M.uc is resolved again from the references kept for it, so those
    // must include names that led nowhere before.
    QCOMPARE(s.filesRead, 1);
    QCOMPARE(render(s), (QStringList { QStringLiteral("Mod > Base.Flash M.uc:2"), QStringLiteral("Mod > Fx.Spark N.uc:1") }));

    // A removed file reads nothing and is forgotten.
    QVERIFY(QFile::remove(n));
    s = index.refresh(game.path(), list);
    QCOMPARE(s.filesRead, 0);
    // Base now has three files, Fx one and Mod one.
    QCOMPARE(s.filesListed, 5);
    QCOMPARE(render(s), QStringList { QStringLiteral("Mod > Base.Flash M.uc:2") });

    // A new order of the list is no change to the sources.
    s = index.refresh(game.path(), { QStringLiteral("Mod"), QStringLiteral("Fx"), QStringLiteral("Base") });
    QCOMPARE(s.filesRead, 0);
    QCOMPARE(s.packages[0].name, QStringLiteral("Mod"));
    QCOMPARE(render(s), QStringList { QStringLiteral("Mod > Base.Flash M.uc:2") });

    index.clear();
    QCOMPARE(index.refresh(game.path(), list).filesRead, 5);
}

void TestSourceIndex::cache_newPackageNamesReadEverythingAgain()
{
    // Bare Pkg.Name is kept only for the package names known when a file was read.
    Game game;
    game.write(QStringLiteral("Mod/Classes/M.uc"), "class M extends Actor;\nfunction F() { X = Later.Thing(Y); }\n");
    SourceIndex index;
    // Later is no known package at this point, so Later.Thing looks like a member of some variable
    // and is not kept.
    QCOMPARE(render(index.refresh(game.path(), { QStringLiteral("Mod") })), QStringList {});
    game.write(QStringLiteral("Later/Classes/Thing.uc"), "class Thing extends Actor;\n");
    const SourceSnapshot s = index.refresh(game.path(), { QStringLiteral("Later"), QStringLiteral("Mod") });
    // Two reads: the new file, and M.uc, which did not change. Its kept references lack
    // Later.Thing, so resolving them again would not be enough.
    QCOMPARE(s.filesRead, 2);
    QCOMPARE(render(s), QStringList { QStringLiteral("Mod > Later.Thing M.uc:2") });
}

// An edit that keeps a file's size and puts its old modification time back (a copy or
// an unzip keeping dates) is still seen, in this process and from a saved index.
void TestSourceIndex::cache_sameSizeWithTheOldDateRestored()
{
#ifndef Q_OS_UNIX
    QSKIP("change times and inodes are what POSIX gives");
#else
    Game game;
    // Armor and Boots have equally long names, so M.uc can switch between them without a change in
    // size.
    game.write(QStringLiteral("Base/Classes/Armor.uc"), "class Armor extends Actor;\n");
    game.write(QStringLiteral("Base/Classes/Boots.uc"), "class Boots extends Actor;\n");
    game.write(QStringLiteral("Mod/Classes/M.uc"), "class M extends Armor;\n");
    const QStringList list { QStringLiteral("Base"), QStringLiteral("Mod") };
    const QString m = game.path() + QStringLiteral("/Mod/Classes/M.uc");
    const QString saved = game.path() + QStringLiteral("/index.idx");
    SourceIndex index;
    QCOMPARE(render(index.refresh(game.path(), list)), QStringList { QStringLiteral("Mod > Base.Armor M.uc:1") });
    QVERIFY(index.save(saved));

    // Rewritten in place: the same size, the same inode, the old time put back.
    const struct stat before = statOf(m);
    // Without the wait the edit could fall in the same clock tick as the first write. The change
    // time would then be equal too, and nothing would tell the two versions apart.
    waitPastChangeTime(m);
    game.write(QStringLiteral("Mod/Classes/M.uc"), "class M extends Boots;\n");
    restoreModified(m, before.st_mtim);
    const struct stat after = statOf(m);
    // These three checks make sure that the edit is hidden as planned, with size, inode and
    // modification time unchanged. What is left to notice is the change time.
    QCOMPARE(after.st_size, before.st_size);
    QCOMPARE(after.st_ino, before.st_ino);
    // Neither time being later than the other means that they are equal to the nanosecond.
    QVERIFY(!later(after.st_mtim, before.st_mtim) && !later(before.st_mtim, after.st_mtim));
    SourceSnapshot s = index.refresh(game.path(), list);
    QCOMPARE(s.filesRead, 1);
    QCOMPARE(render(s), QStringList { QStringLiteral("Mod > Base.Boots M.uc:1") });

    // The index saved before the edit sees it too.
    SourceIndex fromDisk;
    // The file was written before the edit, so the change time must be part of what is saved, not
    // just of what is held in memory.
    QVERIFY(fromDisk.load(saved));
    s = fromDisk.refresh(game.path(), list);
    QCOMPARE(s.filesRead, 1);
    QCOMPARE(render(s), QStringList { QStringLiteral("Mod > Base.Boots M.uc:1") });
    // Saved again with the Boots version, so that the next step starts from an index that matches
    // the disk.
    QVERIFY(fromDisk.save(saved));

    // Put back by a rename, as an unzip does: the same size and time, another file.
    const QString unzipped = m + QStringLiteral(".new");
    waitPastChangeTime(m);
    TestSupport::writeBytes(unzipped, "class M extends Armor;\n");
    restoreModified(unzipped, before.st_mtim);
    // The system call replaces an existing target, which QFile::rename refuses to do. M.uc is now
    // another file with another inode, while size and modification time are those of the original.
    QVERIFY(::rename(QFile::encodeName(unzipped).constData(), QFile::encodeName(m).constData()) == 0);
    SourceIndex again;
    QVERIFY(again.load(saved));
    s = again.refresh(game.path(), list);
    QCOMPARE(s.filesRead, 1);
    QCOMPARE(render(s), QStringList { QStringLiteral("Mod > Base.Armor M.uc:1") });
    // The read has stored the new file's particulars, so the change is not seen a second time.
    QCOMPARE(again.refresh(game.path(), list).filesRead, 0);
#endif
}

void TestSourceIndex::savedIndex_readsOnlyChangedFiles()
{
    Game game;
    game.write(QStringLiteral("Base/Classes/BaseGun.uc"), "class BaseGun extends Weapon;\n");
    game.write(QStringLiteral("Mod/Classes/M.uc"),
        "// \xC3\xA9t\xC3\xA9\nclass M extends BaseGun;\nvar class<Base.BaseGun> "
        "C;\ndefaultproperties\n{\n\tC=Class'Base.BaseGun'\n}\n");
    game.write(QStringLiteral("Mod/Classes/N.uc"), "class N extends Actor;\n");
    const QStringList list { QStringLiteral("Base"), QStringLiteral("Mod") };
    const QString file = game.path() + QStringLiteral("/index.idx");

    SourceIndex first;
    // An index that has seen nothing has nothing to save.
    QVERIFY(!first.hasUnsavedChanges());
    const QStringList expected = render(first.refresh(game.path(), list));
    QCOMPARE(expected, QStringList { QStringLiteral("Mod > Base.BaseGun M.uc:2") });
    QVERIFY(first.hasUnsavedChanges());
    QVERIFY(first.save(file));
    QVERIFY(!first.hasUnsavedChanges());

    SourceIndex second;
    QVERIFY(second.load(file));
    SourceSnapshot s = second.refresh(game.path(), list);
    // No reads means that the saved particulars match the files on disk, so the answer below comes
    // from the saved references.
    QCOMPARE(s.filesRead, 0);
    QCOMPARE(render(s), expected);
    QCOMPARE(s.packages[1].classes[0].scan->className, QStringLiteral("M"));
    // render shows one use per package, so the references are compared directly to cover the ones
    // it leaves out.
    QCOMPARE(
        s.packages[1].classes[0].scan->references(), first.refresh(game.path(), list).packages[1].classes[0].scan->references());
    QVERIFY(!second.hasUnsavedChanges());

    // The added line changes the size, so the edit is noticed however quickly it follows the first
    // write.
    game.write(QStringLiteral("Mod/Classes/N.uc"), "class N extends Actor;\nvar Base.BaseGun G;\n");
    s = second.refresh(game.path(), list);
    QCOMPARE(s.filesRead, 1);
    QVERIFY(second.hasUnsavedChanges());
    QVERIFY(second.save(file));

    SourceIndex third;
    QVERIFY(third.load(file));
    // The file written over the old index holds both the entries that were kept and the one read
    // again.
    QCOMPARE(third.refresh(game.path(), list).filesRead, 0);

    // A removed file is a change to save: the saved index forgets it too.
    QVERIFY(TestSupport::readBytes(file).contains("/Mod/Classes/N.uc"));
    QVERIFY(QFile::remove(game.path() + QStringLiteral("/Mod/Classes/N.uc")));
    s = third.refresh(game.path(), list);
    // Nothing is read when a file goes away, so the number of reads cannot be what decides whether
    // there is something to save.
    QCOMPARE(s.filesRead, 0);
    QVERIFY(third.hasUnsavedChanges());
    QVERIFY(third.save(file));
    QVERIFY(!TestSupport::readBytes(file).contains("/Mod/Classes/N.uc"));
}

void TestSourceIndex::savedIndex_damagedFilesAreRefused_data()
{
    QTest::addColumn<int>("cut"); // bytes kept from the start; -1 all
    QTest::addColumn<QByteArray>("tail"); // bytes added at the end
    QTest::addColumn<int>("flip"); // a byte to change; -1 none
    QTest::newRow("empty") << 0 << QByteArray() << -1;
    // The test checks that the full file is longer than 100 bytes, so this row does cut something
    // off.
    QTest::newRow("cut short") << 100 << QByteArray() << -1;
    // All the data is intact here, but load must also insist that the file ends where the data
    // does.
    QTest::newRow("bytes after the end") << -1 << QByteArray("x") << -1;
    // This row and the next change a single byte near the start and leave the length as it is.
    QTest::newRow("another file") << -1 << QByteArray() << 0;
    QTest::newRow("another format") << -1 << QByteArray() << 9;
}

void TestSourceIndex::savedIndex_damagedFilesAreRefused()
{
    QFETCH(int, cut);
    QFETCH(QByteArray, tail);
    QFETCH(int, flip);
    Game game;
    for (int c = 0; c < 5; ++c)
        game.write(QStringLiteral("Mod/Classes/M%1.uc").arg(c), "class M extends Actor;\nvar Mod.M1 X;\n");
    const QString file = game.path() + QStringLiteral("/index.idx");
    SourceIndex index;
    index.refresh(game.path(), { QStringLiteral("Mod") });
    QVERIFY(index.save(file));
    QByteArray bytes = TestSupport::readBytes(file);
    // Without this the row that cuts at 100 could pass on an uncut file, and the byte changed at 9
    // might not exist.
    QVERIFY(bytes.size() > 100);
    if (cut >= 0)
        bytes.truncate(cut);
    bytes += tail;
    // XOR with a value other than zero always gives a different byte, whatever stood there. It
    // works on int, hence the cast back.
    if (flip >= 0)
        bytes[flip] = char(bytes[flip] ^ 0x5A);
    TestSupport::writeBytes(file, bytes);

    SourceIndex other;
    QVERIFY(!other.load(file));
    // A refused file must leave an index that works as a new one: all five sources are read, with
    // nothing taken over from the damaged data.
    QCOMPARE(other.refresh(game.path(), { QStringLiteral("Mod") }).filesRead, 5);
    QVERIFY(!other.load(game.path() + QStringLiteral("/missing.idx")));
}

void TestSourceIndex::refresh_sameAnswerOnAnyThreadAndThreadCount()
{
    Game game;
    QStringList list;
    // Six packages of 40 classes give 240 files, enough to be shared out among eight threads.
    for (int p = 0; p < 6; ++p) {
        const QString name = QStringLiteral("Pack%1").arg(p);
        list.append(name);
        for (int c = 0; c < 40; ++c) {
            QByteArray text = "class C" + QByteArray::number(p) + "_" + QByteArray::number(c) + " extends ";
            // The superclass comes from a package with a lower number, so no class extends itself
            // in a circle: for p = 3 and c = 5 it is C2_5. Package 0 has none below it, and the
            // remainder by 0 is never worked out.
            text += p == 0 ? QByteArray("Actor") : "C" + QByteArray::number((p * 7 + c) % p) + "_" + QByteArray::number(c % 40);
            // The variable's type can be in any of the six: p = 3 and c = 5 give C2_15. Packages
            // thus also name ones listed after them.
            text += ";\nvar C" + QByteArray::number((p + c) % 6) + "_" + QByteArray::number((c * 3) % 40) + " Other;\n";
            game.write(name + QStringLiteral("/Classes/C%1_%2.uc").arg(p).arg(c), text);
        }
    }
    SourceIndex one;
    // One thread gives the answer that the others are measured against.
    one.setThreadCount(1);
    const QStringList expected = render(one.refresh(game.path(), list));
    QVERIFY(expected.size() > 6);

    SourceIndex many;
    many.setThreadCount(8);
    // The lists must match in order too, so the order in which threads finish must not show in the
    // result.
    QCOMPARE(render(many.refresh(game.path(), list)), expected);

    SourceIndex worker;
    QStringList fromThread;
    // The lambda holds references to local variables, so the thread has to end before they are
    // read or go out of scope; wait() sees to both.
    QThread *thread = QThread::create([&] { fromThread = render(worker.refresh(game.path(), list)); });
    thread->start();
    QVERIFY(thread->wait(60000));
    // QThread::create hands the object to the caller, who has to delete it once the thread has
    // finished.
    delete thread;
    QCOMPARE(fromThread, expected);
}

void TestSourceIndex::refresh_callsFromTwoThreadsAreTakenInTurn()
{
    Game game;
    game.write(QStringLiteral("Base/Classes/BaseGun.uc"), "class BaseGun extends Weapon;\n");
    for (int c = 0; c < 50; ++c)
        game.write(QStringLiteral("Mod/Classes/M%1.uc").arg(c), "class M" + QByteArray::number(c) + " extends BaseGun;\n");
    const QStringList list { QStringLiteral("Base"), QStringLiteral("Mod") };
    SourceIndex index;
    QStringList a, b;
    int readA = 0, readB = 0;
    // Each thread writes its own pair of variables, and they are read after both joins, so the
    // index is the one thing shared. The comparisons stay on the test's own thread.
    std::thread first([&] {
        const SourceSnapshot s = index.refresh(game.path(), list);
        a = render(s);
        readA = s.filesRead;
    });
    std::thread second([&] {
        const SourceSnapshot s = index.refresh(game.path(), list);
        b = render(s);
        readB = s.filesRead;
    });
    first.join();
    second.join();
    QCOMPARE(a, QStringList { QStringLiteral("Mod > Base.BaseGun M0.uc:1") });
    QCOMPARE(b, a);
    // Whichever came second found every file read already.
    QCOMPARE(readA + readB, 51);
}

QTEST_GUILESS_MAIN(TestSourceIndex)
#include "tst_sourceindex.moc"
