#include "core/AppState.h"
#include "packages/GameSelection.h"
#include "support/TestSupport.h"

#include <QDir>
#include <QTemporaryDir>
#include <QtTest>

using TestSupport::writeBytes;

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

    void setUpTwoGames(AppState &state)
    {
        state.settingsPath = m_dir->filePath(QStringLiteral("kelvo.ini"));
        state.Games = {GameEntry{"UT2004", makeGame("UT2004", {"Core", "Engine", "MyMod"}), "Game.ini", true},
                       GameEntry{"UT99", makeGame("UT99", {"Core", "Botpack"}), "Game.ini", false}};
        state.chooser.appendItem(QStringLiteral("UT2004"));
        state.chooser.appendItem(QStringLiteral("UT99"));
        writeBytes(state.settingsPath, "[Packages]\r\nNumPkg=2\r\nPackage0=Core,False\r\nPackage1=Engine,true\r\n");
    }

private Q_SLOTS:
    void init()
    {
        m_dir = std::make_unique<QTemporaryDir>();
        QVERIFY(m_dir->isValid());
    }

    void select_loadsPackagesAndSwitchesGame()
    {
        AppState state;
        setUpTwoGames(state);
        state.SavedActiveGame = 0;
        state.PackagesChanged = true;

        QVERIFY(!SelectGame(state, 1));
        QCOMPARE(state.GamePath, state.Games[1].Path);
        QCOMPARE(state.GameIni, QStringLiteral("Game.ini"));
        QCOMPARE(state.packages.names(), (QStringList{"Core", "Botpack"}));
        QCOMPARE(state.packages.checkedCount(), 0); // not the saved game: no ticks
        QCOMPARE(state.chooser.currentIndex(), 1);
        QVERIFY(state.PackagesChanged); // loading a list leaves the flag alone
    }

    void select_savedGameRestoresTicksByPosition()
    {
        AppState state;
        setUpTwoGames(state);
        state.SavedActiveGame = 0;
        QVERIFY(SelectGame(state, 0));
        QCOMPARE(state.packages.names(), (QStringList{"Core", "Engine", "MyMod"}));
        QVERIFY(!state.packages.isChecked(0));
        QVERIFY(state.packages.isChecked(1));
        QVERIFY(!state.packages.isChecked(2)); // beyond NumPkg
    }

    void select_moreSavedMarksThanItems()
    {
        AppState state;
        setUpTwoGames(state);
        state.SavedActiveGame = 1;
        writeBytes(state.settingsPath,
                   "[Packages]\r\nNumPkg=4\r\nPackage0=Other,True\r\nPackage1=Names,True\r\nPackage2=X,True\r\n");
        QVERIFY(SelectGame(state, 1));
        QCOMPARE(state.packages.checkedNames(), (QStringList{"Core", "Botpack"}));
    }

    void select_savedMarksAllFalse_returnsFalse()
    {
        AppState state;
        setUpTwoGames(state);
        state.SavedActiveGame = 0;
        writeBytes(state.settingsPath, "[Packages]\r\nNumPkg=1\r\nPackage0=Core,False\r\n");
        QVERIFY(!SelectGame(state, 0));
    }

    // Another game's packages must not stay in the list for a game whose INI is missing.
    void select_missingIniEmptiesList()
    {
        AppState state;
        setUpTwoGames(state);
        state.SavedActiveGame = 0;
        QVERIFY(SelectGame(state, 0));
        QFile::remove(state.Games[1].Path + QStringLiteral("/System/Game.ini"));

        QVERIFY(!SelectGame(state, 1));
        QCOMPARE(state.packages.count(), 0);
        QCOMPARE(state.GamePath, state.Games[1].Path);
    }

    void select_invalidIndexChangesNothing_data()
    {
        QTest::addColumn<int>("index");
        QTest::newRow("negative") << -1;
        QTest::newRow("past the end") << 2;
    }

    void select_invalidIndexChangesNothing()
    {
        QFETCH(int, index);
        AppState state;
        setUpTwoGames(state);
        state.SavedActiveGame = 0;
        SelectGame(state, 0);
        const QString path = state.GamePath;
        QVERIFY(!SelectGame(state, index));
        QCOMPARE(state.GamePath, path);
        QCOMPARE(state.packages.count(), 3);
        QCOMPARE(state.chooser.currentIndex(), 0);
    }

    void fill_buildsChooserAndAppendsEditorRows()
    {
        AppState state;
        state.Games = {GameEntry{"UT2004", "/g/ut2004", "UT2004.ini", false},
                       GameEntry{"UT99", "/g/ut99", "UnrealTournament.ini", true},
                       GameEntry{"Unreal", "/g/unreal", "Unreal.ini", false}};
        state.chooser.appendItem(QStringLiteral("stale"));
        state.editor.rows = {GameRow{"kept", "/k", "k.ini", {}}};
        state.bBackup = true;

        QVERIFY(FillGameLists(state));
        QCOMPARE(state.chooser.stringList(), (QStringList{"UT2004", "UT99", "Unreal"}));
        QCOMPARE(state.chooser.currentIndex(), 1);
        QCOMPARE(state.editor.rows.size(), 4);
        QCOMPARE(state.editor.rows[2], (GameRow{"UT99", "/g/ut99", "UnrealTournament.ini", {}}));
        QCOMPARE(state.editor.selectedRow, 2);
        QCOMPARE(state.SelectedGameIndex, 1);
        QCOMPARE(state.GamePath, QStringLiteral("/g/ut99"));
        QCOMPARE(state.GameIni, QStringLiteral("UnrealTournament.ini"));
        QVERIFY(state.editor.backupChecked);
    }

    void fill_noCheckedGame_addButtonDisabled()
    {
        AppState state;
        state.Games = {GameEntry{"UT2004", "/g/ut2004", "UT2004.ini", false}};
        state.chooser.appendItem(QStringLiteral("old"));
        state.chooser.setCurrentIndex(0);
        QVERIFY(!FillGameLists(state));
        QCOMPARE(state.chooser.currentIndex(), -1);
        QCOMPARE(state.editor.selectedRow, -1);
        QVERIFY(!state.editor.backupChecked);
    }
};

QTEST_GUILESS_MAIN(TestGameSelection)
#include "tst_gameselection.moc"
