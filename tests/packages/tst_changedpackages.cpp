/*
 * Checks which packages count as changed, judged by the age of their source files against the
 * compiled .u file in System. init() gives each test and each data row a fresh game folder, and
 * writeAged() fills it with files of a given age in hours. The table in changed_data() pins the
 * rule for a single package through isPackageChanged() and changedPackages(). The last test
 * applies the same rule to a PackageListModel through tickChangedPackages(), before and after a
 * pretended compile.
 */
#include "core/PackageListModel.h"
#include "packages/ChangedPackages.h"
#include "support/TestSupport.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QtTest>

using TestSupport::writeAged;

class TestChangedPackages : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void init();
    void changed_data();
    void changed();
    void unsafeNamesAndNoGame_areNeverChanged();
    void tick_ticksExactlyTheChangedOnes();

private:
    // Held by pointer so that init() can replace it: assigning a new folder deletes the previous
    // one with its files, and no row sees what another row left.
    std::unique_ptr<QTemporaryDir> m_dir;
    QString m_game;
};

void TestChangedPackages::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    m_game = m_dir->filePath(QStringLiteral("UT2004"));
    QVERIFY(QDir().mkpath(m_game + QStringLiteral("/System")));
}

void TestChangedPackages::changed_data()
{
    QTest::addColumn<QStringList>("sources"); // "path:hoursAgo" below the game folder
    QTest::addColumn<int>("compiledHoursAgo"); // -1: no .u
    QTest::addColumn<bool>("expected");

    // One newer source is enough: A.uc is 1 hour old and the .u 5 hours, although B.uc is older
    // than both.
    QTest::newRow("source newer than .u") << QStringList { QStringLiteral("Mod/Classes/A.uc:1"),
        QStringLiteral("Mod/Classes/B.uc:10") }
                                          << 5 << true;
    QTest::newRow(".u newer than every source")
        << QStringList { QStringLiteral("Mod/Classes/A.uc:6"), QStringLiteral("Mod/Classes/B.uc:10") } << 5 << false;
    // The comparison is strict: source and .u are both 5 hours old, and that counts as compiled.
    QTest::newRow("same time is not newer") << QStringList { QStringLiteral("Mod/Classes/A.uc:5") } << 5 << false;
    // Without a .u the age of the source does not matter, so even one of 50 hours counts.
    QTest::newRow("no .u") << QStringList { QStringLiteral("Mod/Classes/A.uc:50") } << -1 << true;
    // changed() still creates an empty Mod/Classes for this row, so the folder alone must not make
    // a package count.
    QTest::newRow("no sources, stock package") << QStringList {} << 5 << false;
    QTest::newRow("no sources and no .u") << QStringList {} << -1 << false;
    QTest::newRow("upper-case extension") << QStringList { QStringLiteral("Mod/Classes/A.UC:1") } << 5 << true;
    // The test asks for "Mod" while the disk holds "mod/classes", which on a case-sensitive file
    // system is found only by a search that ignores letter case.
    QTest::newRow("folders in other letter case") << QStringList { QStringLiteral("mod/classes/a.uc:1") } << 5 << true;
    QTest::newRow("changed flags file") << QStringList { QStringLiteral("Mod/Classes/A.uc:9"),
        QStringLiteral("Mod/Classes/Mod.upkg:1") }
                                        << 5 << true;
    QTest::newRow("changed include file") << QStringList { QStringLiteral("Mod/Classes/A.uc:9"),
        QStringLiteral("Mod/Classes/Defs.uci:1") }
                                          << 5 << true;
    // Each 1-hour file here is newer than the .u but fails for its own reason: a .txt, a name that
    // ends in .bak, and a file outside Classes.
    QTest::newRow("other files do not count")
        << QStringList { QStringLiteral("Mod/Classes/A.uc:9"), QStringLiteral("Mod/Classes/notes.txt:1"),
               QStringLiteral("Mod/Classes/A.uc.bak:1"), QStringLiteral("Mod/Textures/T.pcx:1") }
        << 5 << false;
    QTest::newRow("source in a folder below Classes")
        << QStringList { QStringLiteral("Mod/Classes/A.uc:9"), QStringLiteral("Mod/Classes/Weapons/B.uc:1") } << 5 << true;
    QTest::newRow("source two folders below Classes")
        << QStringList { QStringLiteral("Mod/Classes/A.uc:9"), QStringLiteral("Mod/Classes/Weapons/Old/B.uc:1") } << 5 << true;
    QTest::newRow("old source below Classes")
        << QStringList { QStringLiteral("Mod/Classes/A.uc:9"), QStringLiteral("Mod/Classes/Weapons/B.uc:8") } << 5 << false;
    QTest::newRow("sources only below Classes, no .u")
        << QStringList { QStringLiteral("Mod/Classes/Weapons/B.uc:50") } << -1 << true;
}

void TestChangedPackages::changed()
{
    QFETCH(QStringList, sources);
    QFETCH(int, compiledHoursAgo);
    QFETCH(bool, expected);

    for (const QString &source : sources) {
        // "Mod/Classes/A.uc:1" splits into the path and the age 1, so a path in the table must not
        // contain a colon.
        const QStringList parts = source.split(u':');
        writeAged(m_game + u'/' + parts[0], parts[1].toInt());
    }
    if (sources.isEmpty())
        QVERIFY(QDir().mkpath(m_game + QStringLiteral("/Mod/Classes")));
    if (compiledHoursAgo >= 0)
        writeAged(m_game + QStringLiteral("/System/Mod.u"), compiledHoursAgo);

    QCOMPARE(isPackageChanged(m_game, QStringLiteral("Mod")), expected);
    // Core has neither sources nor a .u in this game folder, so it must be left out in every row,
    // whatever the answer for Mod is.
    QCOMPARE(changedPackages(m_game, { QStringLiteral("Core"), QStringLiteral("Mod") }),
        expected ? QStringList { QStringLiteral("Mod") } : QStringList {});
}

void TestChangedPackages::unsafeNamesAndNoGame_areNeverChanged()
{
    writeAged(m_game + QStringLiteral("/Mod/Classes/A.uc"), 1);
    // This proves that Mod does count as changed, so the refusals below come from the empty folder
    // or the name and not from missing files.
    QVERIFY(isPackageChanged(m_game, QStringLiteral("Mod")));
    QVERIFY(!isPackageChanged(QString(), QStringLiteral("Mod")));
    // This name leads back to the very same Mod folder, so nothing but a check of the name itself
    // can turn it down.
    QVERIFY(!isPackageChanged(m_game, QStringLiteral("../UT2004/Mod")));
    QVERIFY(!isPackageChanged(m_game, QString()));
}

void TestChangedPackages::tick_ticksExactlyTheChangedOnes()
{
    // A sample game: Engine is stock (only its .u), OldMod was compiled after its last
    // edit, NewMod was edited since, FreshMod was never compiled, a .u of other letter
    // case still counts for CaseMod.
    writeAged(m_game + QStringLiteral("/System/Engine.u"), 100);
    writeAged(m_game + QStringLiteral("/OldMod/Classes/OldActor.uc"), 20);
    writeAged(m_game + QStringLiteral("/System/OldMod.u"), 10);
    writeAged(m_game + QStringLiteral("/NewMod/Classes/NewActor.uc"), 2);
    writeAged(m_game + QStringLiteral("/NewMod/Classes/Helper.uc"), 30);
    writeAged(m_game + QStringLiteral("/System/NewMod.u"), 10);
    writeAged(m_game + QStringLiteral("/FreshMod/Classes/FreshMod.uc"), 1);
    writeAged(m_game + QStringLiteral("/CaseMod/Classes/CaseActor.uc"), 20);
    writeAged(m_game + QStringLiteral("/System/casemod.u"), 10);

    // The ticks start the wrong way round, on the unchanged packages and off the changed ones, so
    // the call has to clear ticks as well as set them.
    PackageListModel list;
    list.append(QStringLiteral("Engine"), true);
    list.append(QStringLiteral("OldMod"), true);
    list.append(QStringLiteral("NewMod"), false);
    list.append(QStringLiteral("FreshMod"), false);
    list.append(QStringLiteral("CaseMod"), true);
    list.setCurrentRow(1);

    // The result is the number of packages ticked: NewMod, edited 2 hours ago and compiled 10
    // hours ago, and FreshMod, which has no .u.
    QCOMPARE(tickChangedPackages(m_game, list), 2);
    QCOMPARE(list.checkedNames(), (QStringList { QStringLiteral("NewMod"), QStringLiteral("FreshMod") }));
    QCOMPARE(list.names(),
        (QStringList { QStringLiteral("Engine"), QStringLiteral("OldMod"), QStringLiteral("NewMod"), QStringLiteral("FreshMod"),
            QStringLiteral("CaseMod") }));
    // The ticks change in place: neither the order of the rows nor the selected row may move.
    QCOMPARE(list.currentRow(), 1);

    // After a compile every .u is newer: nothing is left to tick.
    writeAged(m_game + QStringLiteral("/System/NewMod.u"), 0);
    writeAged(m_game + QStringLiteral("/System/FreshMod.u"), 0);
    // The two ticks set by the first call must be gone now, since a result of 0 alone would not
    // show that they were cleared.
    QCOMPARE(tickChangedPackages(m_game, list), 0);
    QCOMPARE(list.checkedCount(), 0);
}

QTEST_GUILESS_MAIN(TestChangedPackages)
#include "tst_changedpackages.moc"
