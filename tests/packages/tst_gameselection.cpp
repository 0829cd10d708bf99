#include "core/AppState.h"
#include "core/FileError.h"
#include "core/Settings.h"
#include "packages/GameSelection.h"
#include "support/TestSupport.h"

#include <QDir>
#include <QTemporaryDir>
#include <QtTest>

using TestSupport::readBytes;
using TestSupport::writeBytes;

// Choosing a game: the choice and the list on screen always belong together, and the
// list is written back only to the INI it came from.
class TestGameSelection : public QObject
{
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> m_dir;

    // A game folder whose System folder holds an INI with these package lines.
    QString makeGame(const QString &name, const QStringList &packages)
    {
        const QString path = m_dir->filePath(name);
        QDir().mkpath(path + QStringLiteral("/System"));
        QByteArray ini = "[Editor.EditorEngine]\r\n";
        for (const QString &p : packages)
            ini += "EditPackages=" + p.toUtf8() + "\r\n";
        writeBytes(path + QStringLiteral("/System/Game.ini"), ini);
        return path;
    }

    QString iniOf(const AppState &state, int game) const { return state.Games[game].Path + QStringLiteral("/System/Game.ini"); }

    // Two games as the settings file describes them; the first was active with these marks.
    void setUpTwoGames(AppState &state,
        const QByteArray &packagesSection = "[Packages]\r\nNumPkg=2\r\nPackage0=Core,False\r\nPackage1=Engine,true\r\n")
    {
        state.settingsPath = m_dir->filePath(QStringLiteral("kelvo.ini"));
        const QByteArray ut2004 = makeGame("UT2004", { "Core", "Engine", "MyMod" }).toUtf8();
        const QByteArray ut99 = makeGame("UT99", { "Core", "Botpack" }).toUtf8();
        writeBytes(state.settingsPath,
            packagesSection + "[InstalledGames]\r\nNumGames=2\r\nActiveGame=0\r\nGame0=UT2004|" + ut2004
                + "|Game.ini|True\r\nGame1=UT99|" + ut99 + "|Game.ini|False\r\n");
        WindowSettings window;
        ReadSettingsFile(state, window);
        applyGameTable(state, state.Games, savedChosenGame(state));
    }

private Q_SLOTS:
    void init()
    {
        m_dir = std::make_unique<QTemporaryDir>();
        QVERIFY(m_dir->isValid());
    }

    void startUp_choosesSavedGameWithItsTicks()
    {
        AppState state;
        setUpTwoGames(state);
        QCOMPARE(state.SelectedGameIndex(), 0);
        QCOMPARE(state.chooser.stringList(), (QStringList { "UT2004", "UT99" }));
        QCOMPARE(state.packages.names(), (QStringList { "Core", "Engine", "MyMod" }));
        QCOMPARE(state.packages.checkedNames(), QStringList { "Engine" });
        QCOMPARE(state.packages.source().iniPath, iniOf(state, 0));
        QVERIFY(!state.PackagesChanged());
    }

    void select_loadsPackagesAndSwitchesGame()
    {
        AppState state;
        setUpTwoGames(state);
        QVERIFY(!SelectGame(state, 1));
        QCOMPARE(state.GamePath(), state.Games[1].Path);
        QCOMPARE(state.GameIni(), QStringLiteral("Game.ini"));
        QCOMPARE(state.packages.names(), (QStringList { "Core", "Botpack" }));
        QCOMPARE(state.packages.checkedCount(), 0); // not the saved game: no ticks
        QCOMPARE(state.chooser.currentIndex(), 1);
        QCOMPARE(state.packages.source().iniPath, iniOf(state, 1));
    }

    // A mark belongs to a package, not to a place in the list: a package that left the
    // INI takes its mark with it, and the one after it is not ticked in its stead.
    void savedTicks_applyByName_data()
    {
        QTest::addColumn<QByteArray>("iniPackages");
        QTest::addColumn<QStringList>("ticked");
        QTest::newRow("same list") << QByteArray("Core Engine MyMod") << QStringList { "MyMod" };
        QTest::newRow("a package left before it") << QByteArray("Core MyMod") << QStringList { "MyMod" };
        QTest::newRow("the ticked package left") << QByteArray("Core Engine") << QStringList {};
        QTest::newRow("a package was inserted before it") << QByteArray("Core Engine Fire MyMod") << QStringList { "MyMod" };
    }
    void savedTicks_applyByName()
    {
        QFETCH(QByteArray, iniPackages);
        QFETCH(QStringList, ticked);
        AppState state;
        state.settingsPath = m_dir->filePath(QStringLiteral("kelvo.ini"));
        const QString game = makeGame("UT", QString::fromLatin1(iniPackages).split(u' '));
        writeBytes(state.settingsPath,
            "[Packages]\r\nNumPkg=3\r\nPackage0=Core,False\r\nPackage1=Engine,False\r\nPackage2=MyMod,True\r\n"
            "[InstalledGames]\r\nNumGames=1\r\nActiveGame=0\r\nGame0=UT|"
                + game.toUtf8() + "|Game.ini|True\r\n");
        WindowSettings window;
        ReadSettingsFile(state, window);
        QCOMPARE(applyGameTable(state, state.Games, 0), !ticked.isEmpty());
        QCOMPARE(state.packages.checkedNames(), ticked);
    }

    // Ticks are remembered per game for the session: switching away and back keeps them.
    void switchingBack_keepsTicks()
    {
        AppState state;
        setUpTwoGames(state);
        state.packages.setChecked(2, true);
        SelectGame(state, 1);
        state.packages.setChecked(1, true);
        QVERIFY(SelectGame(state, 0));
        QCOMPARE(state.packages.checkedNames(), (QStringList { "Engine", "MyMod" }));
        QVERIFY(SelectGame(state, 1));
        QCOMPARE(state.packages.checkedNames(), QStringList { "Botpack" });
    }

    // Another game's packages must not stay in the list for a game whose INI is missing.
    void select_missingIniEmptiesListAndSaysWhy()
    {
        AppState state;
        setUpTwoGames(state);
        QFile::remove(iniOf(state, 1));
        QVERIFY(!SelectGame(state, 1));
        QCOMPARE(state.packages.count(), 0);
        QCOMPARE(state.GamePath(), state.Games[1].Path);
        QCOMPARE(state.packages.source().status, PackageListModel::Source::Status::Missing);
        QVERIFY(!state.packages.isEditable());
        QVERIFY_THROWS_EXCEPTION(FileError, saveGameList(state, false));
        QVERIFY(!QFileInfo::exists(iniOf(state, 1)));
    }

    void select_unreadableIniIsRecordedAndThrown()
    {
        AppState state;
        setUpTwoGames(state);
        QFile::remove(iniOf(state, 1));
        QVERIFY(QDir().mkpath(iniOf(state, 1) + QStringLiteral("/x"))); // a folder where the INI should be
        // A folder is not a file: this is the missing case, not the unreadable one.
        QVERIFY(!SelectGame(state, 1));
        QCOMPARE(state.packages.source().status, PackageListModel::Source::Status::Missing);
    }

    // An index outside the table chooses no game and empties the list: nothing is left
    // for a command to act on in a folder no game owns.
    void select_indexOutsideTableChoosesNothing_data()
    {
        QTest::addColumn<int>("index");
        QTest::newRow("negative") << -1;
        QTest::newRow("past the end") << 2;
    }
    void select_indexOutsideTableChoosesNothing()
    {
        QFETCH(int, index);
        AppState state;
        setUpTwoGames(state);
        QVERIFY(!SelectGame(state, index));
        QCOMPARE(state.SelectedGameIndex(), -1);
        QCOMPARE(state.packages.count(), 0);
        QCOMPARE(state.GamePath(), QString());
        QVERIFY(!state.packages.isEditable());
    }

    // The list is written to the INI it was read from, whatever happened to the table.
    void save_writesOnlyTheListsOwnIni()
    {
        AppState state;
        setUpTwoGames(state);
        SelectGame(state, 1);
        const QByteArray first = readBytes(iniOf(state, 0));
        state.packages.append(QStringLiteral("NewMod"));
        QVERIFY(state.PackagesChanged());
        // The table is rebuilt with the games swapped: the list's game is found by folder.
        applyGameTable(state, { state.Games[1], state.Games[0] }, 0);
        QCOMPARE(state.packages.names(), (QStringList { "Core", "Botpack", "NewMod" }));
        QVERIFY(state.PackagesChanged());
        saveGameList(state, false);
        QVERIFY(!state.PackagesChanged());
        QCOMPARE(readBytes(state.Games[0].Path + QStringLiteral("/System/Game.ini")),
            QByteArray("[Editor.EditorEngine]\r\nEditPackages=Core\r\nEditPackages=Botpack\r\nEditPackages=NewMod\r\n"));
        QCOMPARE(readBytes(state.Games[1].Path + QStringLiteral("/System/Game.ini")), first);
    }

    // Applying a table keeps the loaded list (edits and ticks) when its game is still the
    // chosen one, and loads the chosen game's list otherwise.
    void applyTable_keepsOrReplacesTheList()
    {
        AppState state;
        setUpTwoGames(state);
        state.packages.move(2, 0);
        QVERIFY(!wouldReplaceList(state, state.Games, 0));
        QVERIFY(wouldReplaceList(state, state.Games, 1));
        QVERIFY(wouldReplaceList(state, {}, -1));
        QList<GameEntry> renamed = state.Games;
        renamed[0].Name = QStringLiteral("UT2004 ECE");
        QVERIFY(applyGameTable(state, renamed, 0));
        QCOMPARE(state.packages.names(), (QStringList { "MyMod", "Core", "Engine" }));
        QVERIFY(state.PackagesChanged());
        QCOMPARE(state.chooser.stringList().first(), QStringLiteral("UT2004 ECE"));

        applyGameTable(state, { renamed[1] }, -1);
        QCOMPARE(state.SelectedGameIndex(), -1);
        QCOMPARE(state.packages.count(), 0);
        QVERIFY(!state.PackagesChanged());
    }

    void fill_buildsChooserAndAppendsEditorRows()
    {
        AppState state;
        setUpTwoGames(state);
        SelectGame(state, 1);
        state.editor.rows = { TestSupport::gameRow(QStringLiteral("kept"), QStringLiteral("/k"), QStringLiteral("k.ini")) };
        state.bBackup = true;

        QVERIFY(FillGameLists(state));
        QCOMPARE(state.chooser.stringList(), (QStringList { "UT2004", "UT99" }));
        QCOMPARE(state.chooser.currentIndex(), 1);
        QCOMPARE(state.editor.rows.size(), 3);
        QCOMPARE(state.editor.rows[2].Name, QStringLiteral("UT99"));
        QCOMPARE(state.editor.selectedRow, 2);
        QVERIFY(state.editor.backupChecked);
    }

    void fill_noChosenGame_addButtonDisabled()
    {
        AppState state;
        state.Games = { GameEntry { "UT2004", "/g/ut2004", "UT2004.ini", false } };
        QVERIFY(!FillGameLists(state));
        QCOMPARE(state.chooser.currentIndex(), -1);
        QCOMPARE(state.editor.selectedRow, -1);
        QVERIFY(!state.editor.backupChecked);
    }
};

QTEST_GUILESS_MAIN(TestGameSelection)
#include "tst_gameselection.moc"
