/*
 * Tests the check and the fix of a package order without running the tool. Most tests describe
 * packages and their uses in short strings, which snapshot() turns into the structure that
 * checkPackageOrder() and planOrderFix() take, together with the order to judge. Reports and moves
 * are turned back into strings for comparison. One test compares the fix with a brute force search
 * over small random lists; others apply a fix to a list model and an INI, use package lists of
 * real games, or compare the placeholders in the translations.
 */
#include "core/Language.h"
#include "core/LineFile.h"
#include "core/PackageListModel.h"
#include "core/UiText.h"
#include "packages/EditPackages.h"
#include "packages/PackageOrder.h"
#include "support/TestSupport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtTest>

#include <algorithm>
#include <functional>
#include <numeric>
#include <vector>

namespace {

// A snapshot without files: packages as "Name" (with sources) or "Name*" (stock, no
// sources); uses as "P>Q" or "P>Q:Class:File.uc:line", "P~>Q" for a use in default
// properties only.
SourceSnapshot snapshot(const QStringList &packages, const QStringList &uses)
{
    // uses and warnings run parallel to packages: entry i belongs to package i. Both are sized
    // before the uses are filled in.
    SourceSnapshot s;
    for (const QString &entry : packages) {
        PackageSources p;
        p.listed = true;
        p.name = entry.endsWith(u'*') ? entry.chopped(1) : entry;
        // One class named after the package is what gives it sources. An entry with a star gets
        // none and therefore counts as stock.
        if (!entry.endsWith(u'*'))
            p.classes.append(ScriptClass {
                p.name, QStringLiteral("/Game/") + p.name + QStringLiteral("/Classes/") + p.name + QStringLiteral(".uc"), {} });
        s.packages.append(p);
    }
    s.listedCount = int(s.packages.size());
    s.uses.resize(s.listedCount);
    s.warnings.resize(s.listedCount);
    for (const QString &use : uses) {
        // WeaponPack>BasePack:BaseGun:Rifle.uc:2 splits into the two ends, the class, the file and
        // the line.
        const QStringList parts = use.split(u':');
        const bool inDefaults = parts[0].contains(QLatin1String("~>"));
        // The tilde is taken out first, so that both arrows leave a plain > to split at:
        // Engine~>XInterface gives Engine and XInterface.
        const QStringList ends = QString(parts[0]).remove(u'~').split(u'>');
        const int from = s.indexOf(ends[0]), to = s.indexOf(ends[1]);
        // A use may only name packages given in the first argument; a misspelt row stops here
        // instead of indexing the lists with a negative number.
        Q_ASSERT(from >= 0 && to >= 0);
        PackageUse u;
        u.package = to;
        // The default C applies only when the part is missing. In Mod>Base::M.uc:1 it is present
        // but empty, and an empty name stands for a use that loads the package without naming a
        // class.
        u.name = parts.value(1, QStringLiteral("C"));
        u.file = QStringLiteral("/Game/%1/Classes/%2").arg(ends[0], parts.value(2, QStringLiteral("X.uc")));
        u.line = parts.value(3, QStringLiteral("1")).toInt();
        u.inDefaults = inDefaults;
        // Stored with the using package, while the used one is kept as an index into packages.
        s.uses[from].append(u);
    }
    return s;
}

// One line for each problem in report order, with the severity in front, in the default texts of a
// fresh UiText.
QStringList texts(const OrderReport &report)
{
    QStringList out;
    for (const OrderProblem &p : report.problems)
        out.append((p.isError() ? QStringLiteral("error: ") : QStringLiteral("warning: ")) + orderProblemText(p, UiText()));
    return out;
}

// One string for each move, such as Base 6>3, with both places counted from 1.
QStringList moves(const OrderFix &fix)
{
    QStringList out;
    for (const OrderMove &m : fix.moves)
        out.append(QStringLiteral("%1 %2>%3").arg(m.package).arg(m.from).arg(m.to));
    return out;
}

// Splits a row's names or uses at blanks. Only for text without blanks inside an entry and within
// Latin-1, so expected messages with arrows are given as full literals.
QStringList split(const char *text)
{
    return QString::fromLatin1(text).split(u' ', Qt::SkipEmptyParts);
}

// "A 3>1, B 4>2" as moves() gives them.
QStringList moveList(const char *text)
{
    return QString::fromLatin1(text).split(QStringLiteral(", "), Qt::SkipEmptyParts);
}

// A fixed sequence of numbers, the same on every machine.
class Numbers
{
public:
    explicit Numbers(quint32 seed)
        : m_state(seed)
    { }
    // Gives a number from 0 to n - 1 and advances the state, so a call added or left out changes
    // all later numbers. n must be greater than 0.
    int below(int n)
    {
        // The unsigned product wraps at 32 bits, which is well defined in C++ and the same on
        // every platform.
        m_state = m_state * 1664525u + 1013904223u;
        // The upper half is used because the low bits of such a sequence repeat after a short
        // period.
        return int((m_state >> 16) % quint32(n));
    }

private:
    quint32 m_state;
};

} // namespace

class TestPackageOrder : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void check_data();
    void check();
    void check_warningsAreNoErrors();
    void check_classDefinedNowhereIsAnError();
    void check_cycleReferencesGoRoundTheCycle();
    void problemsOf_markWhatTheListShows();
    void problemsOf_theWholeTangle();
    void texts_loopStepsCiteTheirFiles();
    void fix_data();
    void fix();
    void fix_movesAsFewAsBruteForceFinds();
    void fix_appliedToTheListAndTheIni();
    void realLists_stockPackagesStayWhereTheyAre_data();
    void realLists_stockPackagesStayWhereTheyAre();
    void realList_onlyTheMisplacedModMoves();
    void texts_everyLanguageKeepsTheNumberedValues();
};

// packages and uses describe the sources, while order is the list being judged. They are separate
// so that a row can list the same packages in another order, in other letter case, or
// incompletely.
void TestPackageOrder::check_data()
{
    QTest::addColumn<QStringList>("packages");
    QTest::addColumn<QStringList>("uses");
    QTest::addColumn<QStringList>("order");
    QTest::addColumn<QStringList>("expected");

    const QStringList weapons = split("Core* Engine* BasePack WeaponPack");
    const QStringList rifle { QStringLiteral("WeaponPack>BasePack:BaseGun:Rifle.uc:2") };
    QTest::newRow("right order") << weapons << rifle << weapons << QStringList {};
    QTest::newRow("used package later")
        << weapons << rifle << split("Core Engine WeaponPack BasePack")
        << QStringList { QStringLiteral(
               "error: WeaponPack uses BasePack.BaseGun (Rifle.uc line 2), but BasePack comes after WeaponPack") };
    // Names match without regard to case, and the message spells them as the list does, since that
    // is where the user sees them.
    QTest::newRow("list in another letter case")
        << weapons << rifle << split("core engine weaponpack basepack")
        << QStringList { QStringLiteral(
               "error: weaponpack uses basepack.BaseGun (Rifle.uc line 2), but basepack comes after weaponpack") };
    // The use names no class, so the text says loads instead of uses.
    QTest::newRow("loaded package later") << split("Mod Base") << QStringList { QStringLiteral("Mod>Base::M.uc:1") }
                                          << split("Mod Base")
                                          << QStringList { QStringLiteral(
                                                 "error: Mod loads Base (M.uc line 1), but Base comes after Mod") };
    // A package without sources has no uses of its own, but it can still be listed too late for
    // one that uses it.
    QTest::newRow("stock package later") << split("Mod Engine*") << QStringList { QStringLiteral("Mod>Engine:Actor:M.uc:3") }
                                         << split("Mod Engine")
                                         << QStringList { QStringLiteral(
                                                "error: Mod uses Engine.Actor (M.uc line 3), but Engine comes after Mod") };
    // B comes before A in this list, so the loop is told from B although the sources name A first.
    QTest::newRow("each other") << split("A B C") << QStringList { QStringLiteral("B>A"), QStringLiteral("A>B") }
                                << split("C B A")
                                << QStringList { QStringLiteral(
                                       "error: B and A use each other: B → A (B/Classes/X.uc:1) → B (A/Classes/X.uc:1)") };
    // D uses the circle without being used by it, so it is no part of it and gets an ordinary
    // error of its own. That one comes first because D is listed first.
    QTest::newRow("circle of three, and a user after it")
        << split("A B C D") << split("A>B B>C C>A D>C") << split("D A B C")
        << QStringList { QStringLiteral("error: D uses C.C (X.uc line 1), but C comes after D"),
               QStringLiteral("error: A, B, C use one another in a circle: A → B (A/Classes/X.uc:1) → C (B/Classes/X.uc:1) "
                              "→ A (C/Classes/X.uc:1)") };
    // A tangle is reported as its shortest loop, from the loop's first listed package.
    QTest::newRow("two that use each other inside a circle of four")
        << split("A B C D") << split("A>B:Bc:a.uc:3 B>C C>D D>A B>A:Ac:b.uc:7") << split("A B C D")
        << QStringList { QStringLiteral("error: A and B use each other: A → B (A/Classes/a.uc:3) → A (B/Classes/b.uc:7)") };
    // The outer loop has five steps and B, C, D only three, so the report starts at B although A
    // is listed before it.
    QTest::newRow("a circle of three inside one of five, not through the first package")
        << split("A B C D E") << split("A>B B>C C>D D>E E>A D>B") << split("A B C D E")
        << QStringList { QStringLiteral("error: B, C, D use one another in a circle: B → C (B/Classes/X.uc:1) → D "
                                        "(C/Classes/X.uc:1) → B (D/Classes/X.uc:1)") };
    // X comes first, but its shortest loop, X to D to C to X, has three steps. Loops of two steps
    // join D with C, C with A and B with A; the one with D wins, since D is at place 2.
    QTest::newRow("of two loops as short, the one through the package listed first")
        << split("X A B C D") << split("X>D D>C C>X C>D B>A A>B A>C C>A") << split("X D C B A")
        << QStringList { QStringLiteral("error: D and C use each other: D → C (D/Classes/X.uc:1) → D (C/Classes/X.uc:1)") };
    // B is listed before A here, and its error comes first.
    QTest::newRow("problems by the place of their package")
        << split("A B C") << split("A>C B>C") << split("B A C")
        << QStringList { QStringLiteral("error: B uses C.C (X.uc line 1), but C comes after B"),
               QStringLiteral("error: A uses C.C (X.uc line 1), but C comes after A") };
    // Core and Unknown are skipped, yet the known names keep their relation: B stands before A,
    // which uses it, so nothing is wrong.
    QTest::newRow("names the sources do not know") << split("A B") << split("A>B") << split("Core B Unknown A") << QStringList {};
    // A use of a package that the order leaves out has no place to compare and gives no problem
    // here.
    QTest::newRow("a package not in the order") << split("A B") << split("A>B") << split("A") << QStringList {};
    // Both places of B lie after A, but one error is reported, not one for each place.
    QTest::newRow("a package listed twice: its first place counts")
        << split("A B B*") << split("A>B") << split("A B B")
        << QStringList { QStringLiteral("error: A uses B.C (X.uc line 1), but B comes after A") };
    // The second B comes after A, which does no harm because the first stands before it.
    QTest::newRow("a package listed twice: used after its first place")
        << split("A B B") << split("A>B") << split("B A B") << QStringList {};
    // A shipped game builds in this order: Engine's default properties name a console
    // class of a later package that builds on Engine. Not an error, and no circle.
    const QStringList console { QStringLiteral("Engine~>XInterface:ExtendedConsole:Engine.uc:91"),
        QStringLiteral("XInterface>Engine:Console:ExtendedConsole.uc:1") };
    QTest::newRow("a reference in default properties to a later package")
        << split("Core* Engine XInterface") << console << split("Core Engine XInterface")
        << QStringList { QStringLiteral("warning: Engine refers to XInterface.ExtendedConsole in its default properties "
                                        "(Engine.uc line 91), but XInterface comes after Engine: the reference stays None "
                                        "until XInterface is loaded") };
    // Engine is already loaded when the default properties name it, so not even a warning is due.
    QTest::newRow("a reference in default properties to an earlier package")
        << split("Engine XInterface") << QStringList { QStringLiteral("XInterface~>Engine") } << split("Engine XInterface")
        << QStringList {};
}

void TestPackageOrder::check()
{
    QFETCH(QStringList, packages);
    QFETCH(QStringList, uses);
    QFETCH(QStringList, order);
    QFETCH(QStringList, expected);
    const OrderReport report = checkPackageOrder(snapshot(packages, uses), order);
    QCOMPARE(texts(report), expected);
    // What hasErrors() should say follows from the texts expected: true as soon as one starts with
    // error, so a row with warnings alone demands false.
    QCOMPARE(report.hasErrors(), !expected.filter(QRegularExpression(QStringLiteral("^error: "))).isEmpty());
}

void TestPackageOrder::check_warningsAreNoErrors()
{
    SourceSnapshot s = snapshot(split("RPGCore RPGFork Mod"), {});
    // Index 2 is Mod, the third package of the snapshot. The warnings are added by hand because
    // the uses strings have no form for them.
    s.warnings[2].append(UseWarning {
        UseWarning::Ambiguous, QStringLiteral("RPGWeapon"), split("RPGCore RPGFork"), QStringLiteral("/G/Mod/Classes/M.uc"), 1 });
    s.warnings[2].append(
        UseWarning { UseWarning::Unlisted, QStringLiteral("Thing"), split("Extra"), QStringLiteral("/G/Mod/Classes/M.uc"), 4 });
    const OrderReport report = checkPackageOrder(s, split("RPGCore RPGFork Mod"));
    QCOMPARE(texts(report),
        (QStringList { QStringLiteral("warning: Mod uses RPGWeapon, which several listed packages define: RPGCore, RPGFork"),
            QStringLiteral("warning: Mod uses Thing, which no listed package defines but the unlisted package Extra does") }));
    QCOMPARE(report.errorCount(), 0);
    QCOMPARE(report.warningCount(), 2);
    QCOMPARE(report.problems[1].references.value(0).line, 4);
    // Neither warning depends on the order, so there is nothing to move.
    QVERIFY(planOrderFix(s, split("RPGCore RPGFork Mod")).moves.isEmpty());
}

// A class the declaration builds on that nothing defines stops the compile of its
// package in any order: an error of the package, which no fix of the order mends.
void TestPackageOrder::check_classDefinedNowhereIsAnError()
{
    SourceSnapshot s = snapshot(split("Core* Engine* Mod"), {});
    // The finding is stored among the warnings of the package, and the check turns this kind into
    // an error.
    s.warnings[2].append(
        UseWarning { UseWarning::Undefined, QStringLiteral("LaserBase"), {}, QStringLiteral("/G/Mod/Classes/Laser.uc"), 1 });
    const OrderReport report = checkPackageOrder(s, split("Core Engine Mod"));
    QCOMPARE(texts(report),
        QStringList { QStringLiteral("error: Class LaserBase is defined nowhere: Mod builds on it (Laser.uc line 1), but no "
                                     "source and no compiled package of the game defines it") });
    // Asked for in lower case, to show that the lookup by name ignores letter case.
    QCOMPARE(report.problemsOf(QStringLiteral("mod")).size(), 1);
    QCOMPARE(report.problems[0].references.value(0).file, QStringLiteral("/G/Mod/Classes/Laser.uc"));
    // An error that is not about order does not make the fix impossible. It succeeds with nothing
    // to move, unlike a loop, where possible is false.
    const OrderFix fix = planOrderFix(s, split("Core Engine Mod"));
    QVERIFY(fix.possible);
    QVERIFY(fix.moves.isEmpty());
}

void TestPackageOrder::check_cycleReferencesGoRoundTheCycle()
{
    // Different classes, files and lines for the two directions, so references that were swapped
    // or repeated would show.
    const SourceSnapshot pair
        = snapshot(split("A B"), QStringList { QStringLiteral("A>B:Bc:a.uc:3"), QStringLiteral("B>A:Ac:b.uc:7") });
    const OrderReport r = checkPackageOrder(pair, split("A B"));
    QCOMPARE(r.problems.size(), 1);
    QVERIFY(r.hasCycle());
    // One reference for each step of the loop: the first from A to B, the last back to A.
    const QList<OrderReference> refs = r.problems[0].references;
    QCOMPARE(refs.size(), 2);
    QCOMPARE(orderReferenceText(refs[0], UiText()), QStringLiteral("A uses B.Bc here"));
    QCOMPARE(refs[0].line, 3);
    QCOMPARE(orderReferenceText(refs[1], UiText()), QStringLiteral("B uses A.Ac here"));
    QCOMPARE(refs[1].file, QStringLiteral("/Game/B/Classes/b.uc"));

    // The circle skips B, which uses A but is used by none. B follows A in the list, so it has no
    // error and must not appear in the loop.
    const SourceSnapshot circle = snapshot(split("A B C D"), split("A>C C>D D>A B>A"));
    const OrderReport c = checkPackageOrder(circle, split("A B C D"));
    QCOMPARE(c.problems.size(), 1);
    QCOMPARE(c.problems[0].packages, split("A C D"));
    QStringList steps;
    for (const OrderReference &ref : c.problems[0].references)
        steps.append(ref.from + u'>' + ref.to);
    // Each step starts where the one before it ended, and the last returns to the first package.
    QCOMPARE(steps, split("A>C C>D D>A"));
}

// A package caught in a tangle but not on its shortest loop is marked with it: no order
// builds it either, and --check-order limited to it must not pass.
void TestPackageOrder::problemsOf_theWholeTangle()
{
    // A and B form the shortest loop. C and D belong to the tangle through A to B to C to D and
    // back to A, while E only uses D.
    const SourceSnapshot s = snapshot(split("A B C D E"), split("A>B B>C C>D D>A B>A E>D"));
    const OrderReport r = checkPackageOrder(s, split("A B C D E"));
    QCOMPARE(r.problems.size(), 1);
    QCOMPARE(r.problems[0].packages, split("A B"));
    QCOMPARE(r.problems[0].tangle, split("A B C D"));
    // Every member shows the text of the one problem, also c in the other letter case and D, which
    // the text itself does not name.
    for (const char *package : { "A", "B", "c", "D" })
        QCOMPARE(orderTooltip(r, QString::fromLatin1(package), UiText()), orderProblemText(r.problems[0], UiText()));
    // No way leads from the tangle back to E, and E is listed after D, so it can be built as soon
    // as the tangle is solved.
    QCOMPARE(r.problemsOf(QStringLiteral("E")).size(), 0);
}

// Each step of the loop cites its file from the user's package folder, whatever the
// folder's letter case and however deep the class lies below Classes.
void TestPackageOrder::texts_loopStepsCiteTheirFiles()
{
    // Built by hand, since snapshot() makes only paths of the plain form
    // /Game/Package/Classes/File.
    OrderProblem p;
    p.kind = OrderProblem::EachOther;
    p.packages = split("Mod Base");
    // The path has two folders called Classes in different letter case. The citation must begin at
    // MOD, which matches the package Mod, and must keep the subfolder and the spelling of the
    // disk.
    p.references.append(OrderReference { QStringLiteral("Mod"), QStringLiteral("Base"), QStringLiteral("Gun"),
        QStringLiteral("/g/Classes/MOD/classes/Sub/Rifle.uc"), 12 });
    // No folder of this path is named after the package, so the bare file name is cited.
    p.references.append(OrderReference {
        QStringLiteral("Base"), QStringLiteral("Mod"), QStringLiteral("Rifle"), QStringLiteral("/elsewhere/Gun.uc"), 4 });
    QCOMPARE(orderLoopText(p, UiText()), QStringLiteral("Mod → Base (MOD/classes/Sub/Rifle.uc:12) → Mod (Gun.uc:4)"));
    // The sentence is translated, while the loop with its arrows, paths and lines stays the same.
    UiText german;
    QVERIFY(loadLanguageFile(german, QStringLiteral(KELVO_LANG_DIR) + QStringLiteral("/kelvo.det")));
    QCOMPARE(orderProblemText(p, german),
        QStringLiteral("Mod und Base verwenden sich gegenseitig: Mod → Base (MOD/classes/Sub/Rifle.uc:12) → Mod (Gun.uc:4)"));
}

void TestPackageOrder::problemsOf_markWhatTheListShows()
{
    // Two independent problems: A and B use each other, and D uses C, which the order below puts
    // after it.
    const SourceSnapshot s = snapshot(split("A B C D"), split("A>B B>A D>C"));
    const OrderReport r = checkPackageOrder(s, split("A B D C"));
    QCOMPARE(r.problems.size(), 2);
    QCOMPARE(r.problemsOf(QStringLiteral("a")).size(), 1);
    QCOMPARE(r.problemsOf(QStringLiteral("B")).size(), 1); // either side of a cycle
    QCOMPARE(r.problemsOf(QStringLiteral("D")).size(), 1);
    QCOMPARE(r.problemsOf(QStringLiteral("C")).size(), 0); // the used package has no problem of its own
    // A query for several names takes the problems of any of them: C adds none and D adds one.
    QCOMPARE(r.problemsOf(split("C D")).size(), 1);
    // The loop matches both A and B but is counted once, which makes two problems for the four
    // names.
    QCOMPARE(r.problemsOf(split("A B C D")).size(), 2);
    QCOMPARE(orderTooltip(r, QStringLiteral("D"), UiText()), QStringLiteral("D uses C.C (X.uc line 1), but C comes after D"));
    // A package without a problem has an empty tooltip.
    QCOMPARE(orderTooltip(r, QStringLiteral("C"), UiText()), QString());
}

// expected holds the whole list after the fix, and expectedMoves the packages reported as moved.
// An empty expected list stands for a loop, where no fix is possible.
void TestPackageOrder::fix_data()
{
    QTest::addColumn<QStringList>("packages");
    QTest::addColumn<QStringList>("uses");
    QTest::addColumn<QStringList>("order");
    QTest::addColumn<QStringList>("expected"); // empty: no fix
    QTest::addColumn<QStringList>("expectedMoves");

    QTest::newRow("right already") << split("Core* Engine* Base Pack") << split("Pack>Base") << split("Core Engine Base Pack")
                                   << split("Core Engine Base Pack") << QStringList {};
    // Moving Base above its three users costs one move, while moving the users below it would cost
    // three.
    QTest::newRow("shared base listed last")
        << split("Core* Engine* Base A B C") << split("A>Base B>Base C>Base") << split("Core Engine A B C Base")
        << split("Core Engine Base A B C") << moveList("Base 6>3");
    // The opposite case: sending Mod to the end costs one move, while lifting both bases above it
    // would cost two.
    QTest::newRow("a package using two listed after it")
        << split("Mod X Y Base1 Base2") << split("Mod>Base1 Mod>Base2") << split("Mod X Y Base1 Base2")
        << split("X Y Base1 Base2 Mod") << moveList("Mod 1>5");
    // A could go below B or B above A, one move either way. A is listed earlier and stays, so B
    // goes from 4 to 2.
    QTest::newRow("of two equal fixes the earlier package stays")
        << split("X A Y B") << split("A>B") << split("X A Y B") << split("X B A Y") << moveList("B 4>2");
    // C stays and the others go above it. B ends at place 2, where it was, so only A is reported
    // although C now stands at 3.
    QTest::newRow("a chain listed backwards")
        << split("A B C") << split("C>B B>A") << split("C B A") << split("A B C") << moveList("A 3>1");
    // The chain asks for D, B, A in that order. A and C keep their order, and D and B are put
    // above them.
    QTest::newRow("transitive use") << split("A B C D") << split("A>B B>D") << split("A C B D") << split("D B A C")
                                    << moveList("D 4>1, B 3>2");
    // Engine may not be lifted above Mod because it is stock, so Mod has to go below it.
    QTest::newRow("stock packages never move") << split("Core* Mod Engine*") << split("Mod>Engine") << split("Core Mod Engine")
                                               << split("Core Engine Mod") << moveList("Mod 2>3");
    // Both fixes cost one move here too. Base may rise to place 3, since that still leaves it
    // below Core and Engine.
    QTest::newRow("used package moved up") << split("Core* Engine* Mod Base") << split("Mod>Base")
                                           << split("Core Engine Mod Base") << split("Core Engine Base Mod")
                                           << moveList("Base 4>3");
    // Lifting Base above Mod would also cost one move, but would carry it above Core and Engine.
    // So Mod goes to the end instead.
    QTest::newRow("never above a stock package it came after")
        << split("Mod Core* Engine* Base") << split("Mod>Base") << split("Mod Core Engine Base") << split("Core Engine Base Mod")
        << moveList("Mod 1>4");
    // Core and Extra are missing from the snapshot and are held in place like stock. B may not
    // pass Extra, so A moves from 2 to 4.
    QTest::newRow("unknown names are stock")
        << split("A B") << split("A>B") << split("Core A Extra B") << split("Core Extra B A") << moveList("A 2>4");
    // The order is left alone even though C has nothing to do with the loop.
    QTest::newRow("each other: no fix") << split("A B C") << split("A>B B>A") << split("C A B") << QStringList {}
                                        << QStringList {};
    QTest::newRow("circle: no fix") << split("A B C") << split("A>B B>C C>A") << split("A B C") << QStringList {}
                                    << QStringList {};
    // Taken as a full use, the reference of Engine would close a loop with XInterface and no fix
    // would be possible. It does not bind the order, so the list is already right.
    QTest::newRow("default properties bind no fix")
        << split("Engine XInterface") << QStringList { QStringLiteral("Engine~>XInterface"), QStringLiteral("XInterface>Engine") }
        << split("Engine XInterface") << split("Engine XInterface") << QStringList {};
}

void TestPackageOrder::fix()
{
    QFETCH(QStringList, packages);
    QFETCH(QStringList, uses);
    QFETCH(QStringList, order);
    QFETCH(QStringList, expected);
    QFETCH(QStringList, expectedMoves);
    const SourceSnapshot s = snapshot(packages, uses);
    const OrderFix fix = planOrderFix(s, order);
    QCOMPARE(fix.possible, !expected.isEmpty());
    // Without a possible fix the order comes back unchanged, so a caller that reads it all the
    // same gets the list it had.
    QCOMPARE(fix.order, fix.possible ? expected : order);
    QCOMPARE(moves(fix), expectedMoves);
    // The expected lists are written by hand, so the result is also put through the check itself.
    if (fix.possible)
        QVERIFY(!checkPackageOrder(s, fix.order).hasErrors());
}

// Every order of up to six packages with random uses: the fix is right and moves no
// more packages than the best order found by trying them all.
void TestPackageOrder::fix_movesAsFewAsBruteForceFinds()
{
    // A fixed seed makes the rounds the same in every run, so a failure can be repeated.
    Numbers numbers(2024);
    int checked = 0;
    for (int round = 0; round < 400; ++round) {
        // From 3 to 6 packages. The search below tries every order and, for valid ones, every
        // subset, which stays small at 720 orders and 64 subsets.
        const int n = 3 + numbers.below(4);
        QStringList packages, order;
        QList<bool> stock;
        for (int i = 0; i < n; ++i) {
            // About one package in four is stock.
            stock.append(numbers.below(4) == 0);
            order.append(QStringLiteral("P%1").arg(i));
            packages.append(order.last() + (stock.last() ? QStringLiteral("*") : QString()));
        }
        // Uses follow a hidden order, so that a fix exists.
        QList<int> hidden(n);
        std::iota(hidden.begin(), hidden.end(), 0);
        // A shuffle from the end: each place swaps with a random one at or below it, so hidden
        // stays a permutation of all indices.
        for (int i = n - 1; i > 0; --i)
            std::swap(hidden[i], hidden[numbers.below(i + 1)]);
        QStringList uses;
        QList<QPair<int, int>> edges; // (user, used)
        for (int a = 0; a < n; ++a) {
            for (int b = 0; b < n; ++b) {
                const int user = hidden[a], used = hidden[b];
                // A package uses only those before it in the hidden order, so no loop can arise.
                // Stock packages never use others, as they have no sources, and the rest use each
                // candidate with a chance of one in three.
                if (a > b && !stock[user] && numbers.below(3) == 0) {
                    uses.append(order[user] + u'>' + order[used]);
                    edges.append({ user, used });
                }
            }
        }
        const SourceSnapshot s = snapshot(packages, uses);
        const OrderFix fix = planOrderFix(s, order);

        // The best by brute force: every order that satisfies the uses, keeps the stock
        // packages' order and puts no package above a stock package it came after;
        // moves = packages outside the largest set keeping its order (stock included).
        auto movedBy = [&](const QList<int> &place) {
            // Finds the largest set of packages that can stay put. With place {2, 0, 1} and no
            // stock, packages 1 and 2 keep their order while 0 has passed both: kept is 2 and one
            // package has moved.
            int kept = 0;
            for (int mask = 0; mask < (1 << n); ++mask) {
                bool ok = true;
                for (int i = 0; i < n && ok; ++i) {
                    // A stock package may not count as moved, so a set without it is no candidate.
                    if (stock[i] && !(mask & (1 << i)))
                        ok = false;
                    for (int j = i + 1; j < n && ok; ++j) {
                        // i was listed before j, so two packages can both have stayed only if i
                        // still stands before j.
                        if ((mask & (1 << i)) && (mask & (1 << j)) && place[i] > place[j])
                            ok = false;
                    }
                }
                if (ok)
                    kept = std::max(kept, int(qPopulationCount(quint32(mask))));
            }
            return n - kept;
        };
        QList<int> perm(n);
        // next_permutation goes on from the current order to the last one, so starting with the
        // sorted order is what makes it visit them all.
        std::iota(perm.begin(), perm.end(), 0);
        int best = -1;
        do {
            QList<int> place(n);
            // perm gives the package at each place; place is its inverse and gives the place of
            // each package, which the conditions need.
            for (int i = 0; i < n; ++i)
                place[perm[i]] = i;
            // Each used package must stand before its user.
            bool valid = std::all_of(
                edges.begin(), edges.end(), [&](const QPair<int, int> &e) { return place[e.second] < place[e.first]; });
            for (int a = 0; a < n && valid; ++a) {
                for (int b = a + 1; b < n && valid; ++b) {
                    // Everything listed after a stock package has to stay after it. With b also
                    // stock, this keeps the order of the stock packages among themselves.
                    if (stock[a] && place[a] > place[b])
                        valid = false;
                }
            }
            // In a do loop, continue jumps to the condition, so the next permutation is still
            // made.
            if (!valid)
                continue;
            best = best < 0 ? movedBy(place) : std::min(best, movedBy(place));
        } while (std::next_permutation(perm.begin(), perm.end()));

        const QString where = QStringLiteral("packages %1, uses %2").arg(packages.join(u' '), uses.join(u' '));
        // A valid order exists in each round: all stock packages first in list order, then the
        // others in the hidden order. If none was found, the test's own conditions would be at
        // fault.
        QVERIFY2(best >= 0, qPrintable(where));
        QVERIFY2(fix.possible, qPrintable(where));
        QVERIFY2(!checkPackageOrder(s, fix.order).hasErrors(), qPrintable(where));
        QList<int> fixPlace(n);
        for (int i = 0; i < n; ++i)
            fixPlace[i] = int(fix.order.indexOf(order[i]));
        // The cost is measured from the resulting order by the same function as for the best one,
        // not from the moves the fix reports.
        QCOMPARE(movedBy(fixPlace), best);
        // Each reported move changes a place; a package that ends where it was is none.
        QVERIFY2(fix.moves.size() <= best, qPrintable(where));
        for (const OrderMove &m : fix.moves) {
            // Stock packages carry a star in packages, so finding the name with a star would mean
            // that a stock package was moved.
            QVERIFY2(!packages.contains(m.package + u'*'), qPrintable(where));
            QVERIFY2(m.from != m.to, qPrintable(where));
            // Both places are counted from 1 and refer to whole lists: from to the old one and to
            // to the new one.
            QCOMPARE(fix.order.indexOf(m.package) + 1, m.to);
            QCOMPARE(order.indexOf(m.package) + 1, m.from);
        }
        ++checked;
    }
    QCOMPARE(checked, 400);
}

void TestPackageOrder::fix_appliedToTheListAndTheIni()
{
    const SourceSnapshot s = snapshot(split("Core* Engine* Base A B"), split("A>Base B>Base"));
    const QStringList order = split("Core Engine A B Base");
    // The fix lifts Base from place 5 to place 3, which pushes A and B down by one.
    const OrderFix fix = planOrderFix(s, order);

    PackageListModel list;
    list.setNames(order);
    // Ticks and the current row are set by index here and looked up by name below, so the test
    // shows that they follow their packages.
    list.setChecked(2, true); // A
    list.setChecked(4, true); // Base
    list.setCurrentRow(3); // B
    applyOrderFix(list, fix);
    QCOMPARE(list.names(), split("Core Engine Base A B"));
    // The ticked names come in the new list order, so Base now precedes A.
    QCOMPARE(list.checkedNames(), split("Base A"));
    // B was current at row 3 and has slid to row 4; the selection goes with it.
    QCOMPARE(list.currentRow(), 4);

    // A fix for another list changes nothing.
    PackageListModel other;
    // This list lacks B, so the fix was not planned for it. Applying it would bring in a package
    // the list never had.
    other.setNames(split("Core Engine A Base"));
    applyOrderFix(other, fix);
    QCOMPARE(other.names(), split("Core Engine A Base"));

    QTemporaryDir dir;
    const QString ini = dir.filePath(QStringLiteral("Game.ini"));
    // A section before the list and a line after it surround the entries, so that the fix is tried
    // in the middle of a file.
    const QByteArray before = "[Engine.Engine]\r\nGameEngine=Engine.GameEngine\r\n[Editor.EditorEngine]\r\nEditPackages="
                              "Core\r\nEditPackages=Engine\r\n"
                              "EditPackages=A\r\nEditPackages=B\r\nEditPackages=Base\r\nCacheSizeMegs=32\r\n";
    TestSupport::writeBytes(ini, before);
    // The last argument asks for a backup of the old INI.
    writeOrderFix(ini, fix, true);
    QCOMPARE(readEditPackageNames(ini), split("Core Engine Base A B"));
    QCOMPARE(TestSupport::readBytes(ini + QStringLiteral(".backup")), before);
    // B is now the last entry, and the line that followed the list still does.
    QVERIFY(TestSupport::readBytes(ini).endsWith("EditPackages=B\r\nCacheSizeMegs=32\r\n"));
    // Read back from the file, the order has no errors and needs no further move.
    QVERIFY(!checkPackageOrder(s, readEditPackageNames(ini)).hasErrors());
    QVERIFY(planOrderFix(s, readEditPackageNames(ini)).moves.isEmpty());
}

// One row for each INI found, named after its file and sorted by name so that the rows keep their
// order between runs.
void TestPackageOrder::realLists_stockPackagesStayWhereTheyAre_data()
{
    QTest::addColumn<QString>("ini");
    const QString dir = TestSupport::realWorldDir();
    const QFileInfoList files = dir.isEmpty()
        ? QFileInfoList()
        : QDir(dir + QStringLiteral("/ini")).entryInfoList({ QStringLiteral("*.ini") }, QDir::Files, QDir::Name);
    for (const QFileInfo &file : files)
        QTest::newRow(qPrintable(file.fileName())) << file.absoluteFilePath();
    // Keeps the table from being empty when no such files are at hand; the test function then asks
    // for the data itself.
    if (files.isEmpty())
        QTest::newRow("no real INIs") << QString();
}

// The package lists of real games: without sources every package is stock, nothing is
// wrong and nothing moves.
void TestPackageOrder::realLists_stockPackagesStayWhereTheyAre()
{
    QFETCH(QString, ini);
    // Stands before the list is read, because the row may carry an empty path.
    KELVO_REQUIRE_REALWORLD(QStringLiteral("ini"));
    const QStringList order = readEditPackageNames(ini);
    // An empty game folder, so the index finds no source for any listed package.
    QTemporaryDir game;
    SourceIndex index;
    SourceSnapshot s = index.refresh(game.path(), order);
    QCOMPARE(checkPackageOrder(s, order).problems.size(), 0);
    const OrderFix untouched = planOrderFix(s, order);
    // A list of stock packages only is a valid case: the fix is possible and changes nothing.
    QVERIFY(untouched.possible);
    QCOMPARE(untouched.order, order);
}

// A real UT2004 list whose mods get sources in the shapes real mods have (a game type
// using an RPG package listed after it, a weapon on a base package listed before it):
// only the misplaced one moves, and the stock packages around it keep their places.
void TestPackageOrder::realList_onlyTheMisplacedModMoves()
{
    const QString name = QStringLiteral("ini/ut2004_lumpys_UT2004.ini");
    KELVO_REQUIRE_REALWORLD(name);
    const QStringList order = readEditPackageNames(TestSupport::realWorldDir() + u'/' + name);
    QTemporaryDir game;
    SourceIndex index;
    // Adds one source file to the empty game folder, so that only the packages written below count
    // as mods.
    const auto write = [&](const QString &relative, const QByteArray &text) {
        QVERIFY(QDir().mkpath(QFileInfo(game.filePath(relative)).absolutePath()));
        TestSupport::writeBytes(game.filePath(relative), text);
    };
    write(QStringLiteral("LumpysRPG/Classes/RPGStatsInv.uc"), "class RPGStatsInv extends Inventory;\r\n");
    write(QStringLiteral("LumpysInvasion/Classes/LumpysInvasion.uc"),
        "class LumpysInvasion extends Invasion\r\n\tconfig;\r\n\r\nfunction ScoreKill(Controller Killer, Controller "
        "Other)\r\n{\r\n"
        "\tlocal RPGStatsInv StatsInv;\r\n\tStatsInv = RPGStatsInv(Killer.Pawn.FindInventoryType(class'RPGStatsInv'));\r\n}\r\n");
    // The weapon base is listed before the package that extends it, so this pair is right and
    // should neither be reported nor moved.
    write(QStringLiteral("tK_BaseW/Classes/tK_Weapon.uc"), "class tK_Weapon extends Weapon\r\n\tabstract;\r\n");
    write(QStringLiteral("tk_AK47/Classes/AK47.uc"), "class AK47 extends tK_Weapon;\r\n");
    const SourceSnapshot s = index.refresh(game.path(), order);
    const OrderReport report = checkPackageOrder(s, order);
    QCOMPARE(texts(report),
        QStringList { QStringLiteral("error: LumpysInvasion uses LumpysRPG.RPGStatsInv (LumpysInvasion.uc line 6), but LumpysRPG "
                                     "comes after LumpysInvasion") });
    const OrderFix fix = planOrderFix(s, order);
    // The places are looked up in the list instead of being written as numbers; the 1 is added
    // because moves count from 1.
    QCOMPARE(moves(fix),
        QStringList { QStringLiteral("LumpysRPG %1>%2")
                          .arg(order.indexOf(QStringLiteral("LumpysRPG")) + 1)
                          .arg(order.indexOf(QStringLiteral("LumpysInvasion")) + 1) });
    QStringList expected = order;
    // move() takes the package out and puts it in at the place of its user, so the user and all
    // between them slide down by one and keep their order.
    expected.move(expected.indexOf(QStringLiteral("LumpysRPG")), expected.indexOf(QStringLiteral("LumpysInvasion")));
    QCOMPARE(fix.order, expected);
    QVERIFY(!checkPackageOrder(s, fix.order).hasErrors());
}

void TestPackageOrder::texts_everyLanguageKeepsTheNumberedValues()
{
    const QString langDir = QStringLiteral(KELVO_LANG_DIR);
    // Only the texts of this feature are compared, picked by the start of their keys.
    const QStringList keys = UiText::kelvoKeys().filter(QRegularExpression(QStringLiteral("^(Order|CheckOrder|FixOrder)")));
    // Guards against a filter that matches too little, with which the loops below would pass
    // without testing anything.
    QVERIFY(keys.size() >= 10);
    const QRegularExpression value(QStringLiteral("%[1-9]"));
    for (const QString &file : QDir(langDir).entryList({ QStringLiteral("kelvo.*") }, QDir::Files)) {
        if (file.endsWith(QLatin1String(".txt")))
            continue;
        // A new object for each language, so that a text missing from one file cannot be covered
        // by the language loaded before it.
        UiText ui;
        QVERIFY(loadLanguageFile(ui, QDir(langDir).filePath(file)));
        for (const QString &key : keys) {
            // Gives the set of placeholders in a text. A translation may change their order or
            // repeat one: both %2 before %1 and %1 twice with %2 give %1 and %2.
            const auto numbers = [&](const QString &text) {
                QStringList found;
                for (auto it = value.globalMatch(text); it.hasNext();)
                    found.append(it.next().captured());
                found.sort();
                found.removeDuplicates();
                return found;
            };
            QVERIFY2(!ui.value(key).isEmpty(), qPrintable(file + u':' + key));
            // A placeholder lost in translation would drop a value from the message, and an extra
            // one would be shown to the user as it stands.
            QCOMPARE(numbers(ui.value(key)), numbers(UiText::defaultText(key)));
        }
    }
}

QTEST_GUILESS_MAIN(TestPackageOrder)
#include "tst_packageorder.moc"
