/*
 * Checks how a package's state follows from the files on disk: the compiled .u file in System is
 * compared by age with the source files under the package's Classes folder. init() gives each test
 * and each data row a fresh game folder, and writeAged() then places files a given number of hours
 * in the past, so the results rest on set ages and not on how fast the test runs. Single and list
 * lookups must agree, and the set of compiled names and the display texts have tests of their own.
 */
#include "core/UiText.h"
#include "packages/PackageState.h"
#include "support/TestSupport.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

// Lets QTest hold a PackageState in a data column, so it has to stand before the first addColumn
// or QFETCH of that type.
Q_DECLARE_METATYPE(PackageState)

using TestSupport::writeAged;

class TestPackageState : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void init();
    void state_data();
    void state();
    void list_matchesOneByOne_andKeepsOrder();
    void sequence_editCompileDelete();
    void compiledNames_anyLetterCase();
    void texts_everyStateHasOne_evenWithAnOldLanguageFile();

private:
    // init() replaces this, which deletes the previous test's folder with everything in it.
    std::unique_ptr<QTemporaryDir> m_dir;
    QString m_game;
};

void TestPackageState::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    // The folder name matters: the "unsafe name" row walks back in through "../UT2004".
    m_game = m_dir->filePath(QStringLiteral("UT2004"));
    QVERIFY(QDir().mkpath(m_game + QStringLiteral("/System")));
}

void TestPackageState::state_data()
{
    QTest::addColumn<QStringList>("files"); // "path:hoursAgo" below the game folder; a path ending in "/" is a folder
    QTest::addColumn<QString>("package");
    QTest::addColumn<PackageState>("expected");

    QTest::newRow("compiled after its sources")
        << QStringList { QStringLiteral("Mod/Classes/A.uc:6"), QStringLiteral("System/Mod.u:5") } << QStringLiteral("Mod")
        << PackageState::UpToDate;
    // One younger source is enough: B.uc is 9 hours old and Mod.u 5, but A.uc is only 1.
    QTest::newRow("a source edited since") << QStringList { QStringLiteral("Mod/Classes/A.uc:1"),
        QStringLiteral("Mod/Classes/B.uc:9"), QStringLiteral("System/Mod.u:5") }
                                           << QStringLiteral("Mod") << PackageState::SourcesChanged;
    QTest::newRow("a source below Classes edited since") << QStringList { QStringLiteral("Mod/Classes/A.uc:9"),
        QStringLiteral("Mod/Classes/Weapons/Gun.uc:1"), QStringLiteral("System/Mod.u:5") }
                                                         << QStringLiteral("Mod") << PackageState::SourcesChanged;
    QTest::newRow("include file edited since") << QStringList { QStringLiteral("Mod/Classes/A.uc:9"),
        QStringLiteral("Mod/Classes/Defs.UCI:1"), QStringLiteral("System/Mod.u:5") }
                                               << QStringLiteral("Mod") << PackageState::SourcesChanged;
    // notes.txt and T.pcx are both younger than the .u, yet neither is a source file under
    // Classes, so the package stays UpToDate.
    QTest::newRow("other files do not count") << QStringList { QStringLiteral("Mod/Classes/A.uc:9"),
        QStringLiteral("Mod/Classes/notes.txt:1"), QStringLiteral("Mod/Textures/T.pcx:1"), QStringLiteral("System/Mod.u:5") }
                                              << QStringLiteral("Mod") << PackageState::UpToDate;
    QTest::newRow("never compiled") << QStringList { QStringLiteral("Mod/Classes/A.uc:50") } << QStringLiteral("Mod")
                                    << PackageState::NeverCompiled;
    QTest::newRow("stock package") << QStringList { QStringLiteral("System/Engine.u:500") } << QStringLiteral("Engine")
                                   << PackageState::NoSources;
    QTest::newRow("empty Classes folder") << QStringList { QStringLiteral("Mod/Classes/"), QStringLiteral("System/Mod.u:5") }
                                          << QStringLiteral("Mod") << PackageState::NoSources;
    // The package folder exists here, but without a source or a .u it still counts as Missing.
    QTest::newRow("neither sources nor .u") << QStringList { QStringLiteral("Mod/Textures/T.pcx:1") } << QStringLiteral("Mod")
                                            << PackageState::Missing;
    QTest::newRow("folders and .u in other letter case")
        << QStringList { QStringLiteral("mod/classes/a.uc:1"), QStringLiteral("System/MOD.U:5") } << QStringLiteral("Mod")
        << PackageState::SourcesChanged;
    QTest::newRow("a .u folder is no compiled file")
        << QStringList { QStringLiteral("Mod/Classes/A.uc:9"), QStringLiteral("System/Mod.u/") } << QStringLiteral("Mod")
        << PackageState::NeverCompiled;
    // The path leads back to the real Mod, which would be NeverCompiled, so Missing shows that the
    // name itself is refused.
    QTest::newRow("unsafe name") << QStringList { QStringLiteral("Mod/Classes/A.uc:9") } << QStringLiteral("../UT2004/Mod")
                                 << PackageState::Missing;
}

void TestPackageState::state()
{
    QFETCH(QStringList, files);
    QFETCH(QString, package);
    QFETCH(PackageState, expected);
    for (const QString &file : files) {
        // Folder entries carry no age, so they must be handled before the split at ":".
        if (file.endsWith(u'/')) {
            QVERIFY(QDir().mkpath(m_game + u'/' + file));
            continue;
        }
        const QStringList parts = file.split(u':');
        writeAged(m_game + u'/' + parts[0], parts[1].toInt());
    }
    // The same row goes through the single and the list lookup. An empty game folder path gives
    // Missing whatever the package.
    QCOMPARE(getPackageState(m_game, package), expected);
    QCOMPARE(packageStates(m_game, { package }), QList<PackageState> { expected });
    QCOMPARE(getPackageState(QString(), package), PackageState::Missing);
}

void TestPackageState::list_matchesOneByOne_andKeepsOrder()
{
    // Several packages looked up in the same listings must not mix their answers.
    writeAged(m_game + QStringLiteral("/System/Engine.u"), 100);
    writeAged(m_game + QStringLiteral("/System/oldmod.u"), 10);
    writeAged(m_game + QStringLiteral("/oldmod/Classes/OldActor.uc"), 20);
    writeAged(m_game + QStringLiteral("/NewMod/classes/Sub/NewActor.uc"), 2);
    writeAged(m_game + QStringLiteral("/System/NewMod.u"), 10);
    writeAged(m_game + QStringLiteral("/FreshMod/Classes/FreshMod.uc"), 1);
    // OldMod must match "oldmod" on disk, where the source is 20 hours old and the .u 10, so it is
    // up to date; NewMod has 2 against 10, so it has changed. Typo matches nothing but keeps its
    // place, and the repeated Engine gets a second entry.
    const QStringList names { QStringLiteral("Engine"), QStringLiteral("OldMod"), QStringLiteral("NewMod"),
        QStringLiteral("FreshMod"), QStringLiteral("Typo"), QStringLiteral("Engine") };
    const QList<PackageState> expected { PackageState::NoSources, PackageState::UpToDate, PackageState::SourcesChanged,
        PackageState::NeverCompiled, PackageState::Missing, PackageState::NoSources };
    QCOMPARE(packageStates(m_game, names), expected);
    for (qsizetype i = 0; i < names.size(); ++i)
        QCOMPARE(getPackageState(m_game, names[i]), expected[i]);
    QCOMPARE(packageStates(m_game, {}), QList<PackageState> {});
}

// Each step changes the files and asks again, so an answer kept from an earlier call would fail
// here. The ages of source and .u go from 10 and 9 (up to date) to 1 and 9 (changed) to 1 and 0
// (up to date); removing the .u brings back NeverCompiled.
void TestPackageState::sequence_editCompileDelete()
{
    const QString source = m_game + QStringLiteral("/Mod/Classes/Sub/A.uc");
    const QString compiled = m_game + QStringLiteral("/System/Mod.u");
    writeAged(source, 10);
    QCOMPARE(getPackageState(m_game, QStringLiteral("Mod")), PackageState::NeverCompiled);
    writeAged(compiled, 9);
    QCOMPARE(getPackageState(m_game, QStringLiteral("Mod")), PackageState::UpToDate);
    writeAged(source, 1);
    QCOMPARE(getPackageState(m_game, QStringLiteral("Mod")), PackageState::SourcesChanged);
    writeAged(compiled, 0);
    QCOMPARE(getPackageState(m_game, QStringLiteral("Mod")), PackageState::UpToDate);
    QVERIFY(QFile::remove(compiled));
    QCOMPARE(getPackageState(m_game, QStringLiteral("Mod")), PackageState::NeverCompiled);
    QVERIFY(QDir(m_game + QStringLiteral("/Mod")).removeRecursively());
    QCOMPARE(getPackageState(m_game, QStringLiteral("Mod")), PackageState::Missing);
}

// Names come back in lower case without the extension, so "MyMod.U" becomes "mymod". The .u must
// come last, which rules out "Mod.u.backup", and Folder.u is left out for being a folder. A folder
// that does not exist gives an empty set.
void TestPackageState::compiledNames_anyLetterCase()
{
    const QString system = m_game + QStringLiteral("/System");
    for (const char *name : { "Engine.u", "MyMod.U", "lower.u", "Mod.u.backup", "Notes.uc", "Plain", "Textures.utx" })
        writeAged(system + u'/' + QLatin1String(name), 1);
    QVERIFY(QDir().mkpath(system + QStringLiteral("/Folder.u")));
    QCOMPARE(compiledPackageNames(system),
        (QSet<QString> { QStringLiteral("engine"), QStringLiteral("mymod"), QStringLiteral("lower") }));
    QCOMPARE(compiledPackageNames(m_game + QStringLiteral("/NoSuchFolder")), QSet<QString> {});
}

void TestPackageState::texts_everyStateHasOne_evenWithAnOldLanguageFile()
{
    const QList<PackageState> all { PackageState::UpToDate, PackageState::SourcesChanged, PackageState::NeverCompiled,
        PackageState::NoSources, PackageState::Missing };
    UiText builtIn;
    UiText oldFile; // a language file read before these texts existed
    oldFile.setLoaded(true);
    UiText german;
    german.setLoaded(true);
    german.set(QStringLiteral("StateChanged"), QStringLiteral("Quellen geändert"));
    QSet<QString> seen;
    for (PackageState state : all) {
        const QString text = packageStateText(state, builtIn);
        QVERIFY(!text.isEmpty());
        seen.insert(text);
        // oldFile is marked as loaded but holds no texts, so the lookup must fall back to the
        // built-in wording.
        QCOMPARE(packageStateText(state, oldFile), text);
    }
    // seen is a set, so equal sizes mean that no two states share a text.
    QCOMPARE(seen.size(), all.size());
    // A text that the loaded language does hold wins over the built-in one.
    QCOMPARE(packageStateText(PackageState::SourcesChanged, german), QStringLiteral("Quellen geändert"));
}

QTEST_GUILESS_MAIN(TestPackageState)
#include "tst_packagestate.moc"
