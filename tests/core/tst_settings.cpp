/*
 * Tests how ReadSettingsFile and WriteSettingsFile carry AppState and WindowSettings to and from
 * an ini file whose path is in state.settingsPath. Read tests write the bytes by hand and check
 * the fields, including defaults, damaged numbers and files with older contents. Write tests check
 * the bytes: the layout, keys that must go, keys that must stay, and the editor command, which is
 * passed as a separate argument. The tests share one temporary folder, and the settings file in it
 * is removed before each run.
 */
#include "core/AppState.h"
#include "core/FileError.h"
#include "core/LineFile.h"
#include "core/Settings.h"
#include "games/EditorCommand.h"
#include "packages/GameSelection.h"
#include "support/TestSupport.h"

#include <QTemporaryDir>
#include <QtTest>

class TestSettings : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;
    // Set by init; the tests hand it to the code through state.settingsPath.
    QString m_path;

    // Takes raw bytes, so a test controls spelling, blanks, key order and line ends exactly.
    void write(const QByteArray &bytes) { TestSupport::writeBytes(m_path, bytes); }

private Q_SLOTS:
    // Qt Test calls this before each test function and each data row, so no test reads a file left
    // by the one before.
    void init()
    {
        m_path = m_dir.filePath(QStringLiteral("kelvo.ini"));
        QFile::remove(m_path);
    }

    // Reading a missing file does not throw, but it does set defaults: Language goes in as "det"
    // and comes out as "int". No width is set, so the optional stays empty, and -1 stands for no
    // game in both places.
    void read_missingFile_changesNothing()
    {
        AppState state;
        state.settingsPath = m_path;
        state.Language = QStringLiteral("det");
        WindowSettings window;
        ReadSettingsFile(state, window);
        QCOMPARE(state.Language, QStringLiteral("int"));
        QCOMPARE(window.params, QStringLiteral("-silent"));
        QVERIFY(!window.width.has_value());
        QVERIFY(state.Games.isEmpty());
        QCOMPARE(savedChosenGame(state), -1);
        QCOMPARE(state.SavedActiveGame, -1);
    }

    void read_fillsStateAndWindow()
    {
        // The flags are spelt in three ways and all count as true, the empty Language falls back
        // to "int", and Params loses the blanks around it. Game0 and Game2 are both marked True,
        // to show which one is chosen.
        write("[Main]\r\nbShowLog=TRUE\r\nbAdvancedLog=true\r\nLanguage=\r\nHWndPos=10,20\r\nHWndSize=1024,x\r\nActiveView=1\r\n"
              "[Compiler]\r\nParams= -auto \r\nbBackup=True\r\n"
              "[InstalledGames]\r\nNumGames=3\r\nActiveGame=2\r\n"
              "Game0=UT|/g/ut|UT2004.ini|True\r\nGame1=Old|/g/old|Unreal.ini|false\r\nGame2=Dx|/g/dx|DeusEx.ini|true\r\n");
        AppState state;
        state.settingsPath = m_path;
        WindowSettings window;
        // Set beforehand so that the unreadable second half of HWndSize=1024,x can be seen to
        // change nothing, while the first half is still used.
        window.height = 590;
        ReadSettingsFile(state, window);
        QVERIFY(state.bShowLog && state.bAdvancedLog && state.bBackup);
        QCOMPARE(state.Language, QStringLiteral("int"));
        QVERIFY(!window.fixedBorder);
        QCOMPARE(window.left, 10);
        QCOMPARE(window.top, 20);
        QCOMPARE(window.width, 1024);
        QCOMPARE(window.height, 590); // a non-numeric field leaves the size alone
        QCOMPARE(window.activeView, 1);
        QCOMPARE(window.params, QStringLiteral("-auto"));
        QCOMPARE(state.Games.size(), 3);
        // The parentheses around GameEntry keep the commas inside its braces from being taken as
        // separators of macro arguments.
        QCOMPARE(
            state.Games[1], (GameEntry { QStringLiteral("Old"), QStringLiteral("/g/old"), QStringLiteral("Unreal.ini"), false }));
        QCOMPARE(savedChosenGame(state), 2); // the last marked entry wins
        QCOMPARE(state.SavedActiveGame, 2);
    }

    void read_closedLogPanel_isNarrowAndFixed()
    {
        write("[Main]\r\nbShowLog=false\r\n");
        AppState state;
        state.settingsPath = m_path;
        WindowSettings window;
        // Set to the opposite of the expected value, so that only the read can make the check
        // below pass.
        window.fixedBorder = false;
        ReadSettingsFile(state, window);
        QVERIFY(window.fixedBorder);
        QCOMPARE(window.width, LogPanelCollapsedWidth);
        // A file without Params keeps the default: without one a hidden compiler can wait
        // for an answer forever.
        QCOMPARE(window.params, QStringLiteral("-silent"));
    }

    // The size of the list follows NumGames, not the keys that are present: Game1 has no line but
    // still takes its place as a default GameEntry.
    void read_moreGamesThanKeys_givesEmptyEntries()
    {
        write("[InstalledGames]\r\nNumGames=2\r\nGame0=UT|/g/ut|UT2004.ini|False\r\n");
        AppState state;
        state.settingsPath = m_path;
        WindowSettings window;
        ReadSettingsFile(state, window);
        QCOMPARE(state.Games.size(), 2);
        QCOMPARE(state.Games[1], GameEntry {});
    }

    void read_damagedCounts_staySmall_data()
    {
        QTest::addColumn<QByteArray>("numGames");
        QTest::newRow("huge") << QByteArray("2000000000");
        QTest::newRow("negative") << QByteArray("-5");
        QTest::newRow("garbage") << QByteArray("lots");
        QTest::newRow("hex") << QByteArray("0x7fffffff");
    }
    // The count comes from the file and sets the size of the list, so it has to be bounded:
    // 2000000000 taken at its word would exhaust memory. ActiveGame is not bounded in the same
    // way. -7 is passed on as it stands, so code using SavedActiveGame as an index has to check
    // its range first.
    void read_damagedCounts_staySmall()
    {
        QFETCH(QByteArray, numGames);
        write("[InstalledGames]\r\nNumGames=" + numGames + "\r\nActiveGame=-7\r\nGame0=A|B|C|True\r\n");
        AppState state;
        state.settingsPath = m_path;
        WindowSettings window;
        ReadSettingsFile(state, window);
        QVERIFY(state.Games.size() < 100);
        QCOMPARE(state.SavedActiveGame, -7);
    }

    // Every game's ticks come back at the next start, by package name; a file written
    // before they were kept per game still gives the active game its ticks.
    void ticks_keptForEveryGame()
    {
        AppState state;
        state.settingsPath = m_path;
        // The last argument makes index 1, Dx, the active game.
        applyGameTable(state,
            { { QStringLiteral("UT"), QStringLiteral("/g/ut"), QStringLiteral("UT2004.ini"), false },
                { QStringLiteral("Dx"), QStringLiteral("/g/dx"), QStringLiteral("DeusEx.ini"), false } },
            1);
        // The ticks of UT, which is not active, are placed in tickMemory directly. Those of Dx
        // exist only as a ticked package in state.packages, so the write has to collect them from
        // there. Both sets are looked up by path and ini name, not by position or display name.
        state.tickMemory.insert(
            gameKey(QStringLiteral("/g/ut"), QStringLiteral("UT2004.ini")), { QStringLiteral("UTMod"), QStringLiteral("Other") });
        state.packages.append(QStringLiteral("DxMod"), true);
        WriteSettingsFile(state, WindowSettings());

        AppState again;
        again.settingsPath = m_path;
        WindowSettings window;
        ReadSettingsFile(again, window);
        QCOMPARE(again.tickMemory.value(gameKey(QStringLiteral("/g/ut"), QStringLiteral("UT2004.ini"))),
            (QSet<QString> { QStringLiteral("UTMod"), QStringLiteral("Other") }));
        QCOMPARE(again.tickMemory.value(gameKey(QStringLiteral("/g/dx"), QStringLiteral("DeusEx.ini"))),
            QSet<QString> { QStringLiteral("DxMod") });

        // This file has no Ticked keys. The active game's ticks come from the [Packages] section,
        // where Core is False and UTMod is True, so only UTMod is remembered.
        write("[InstalledGames]\r\nNumGames=1\r\nActiveGame=0\r\nGame0=UT|/g/ut|UT2004.ini|True\r\n"
              "[Packages]\r\nNumPkg=2\r\nPackage0=Core,False\r\nPackage1=UTMod,True\r\n");
        AppState older;
        older.settingsPath = m_path;
        ReadSettingsFile(older, window);
        QCOMPARE(older.tickMemory.value(gameKey(QStringLiteral("/g/ut"), QStringLiteral("UT2004.ini"))),
            QSet<QString> { QStringLiteral("UTMod") });
    }

    // Compares the whole file, so the order of sections and keys, the spelling of the flags and
    // the CR LF ends are all fixed here. A change to the written format has to be made in this
    // text too.
    void write_layoutOfNewFile()
    {
        AppState state;
        state.settingsPath = m_path;
        applyGameTable(state,
            { { QStringLiteral("UT"), QStringLiteral("/g/ut"), QStringLiteral("UT2004.ini"), false },
                { QStringLiteral("Dx"), QStringLiteral("/g/dx"), QStringLiteral("DeusEx.ini"), false } },
            1);
        state.packages.append(QStringLiteral("Core"), false);
        state.packages.append(QStringLiteral("MyMod"), true);
        state.bBackup = true;
        state.bNotify = false;
        WindowSettings window;
        // bShowLog is written from this field and not from state.bShowLog: both this test and
        // writeThenRead_roundTrips leave the state's flag alone, yet a fixed border is stored here
        // as bShowLog=false and a free one there reads back as free.
        window.fixedBorder = true;
        window.left = 5;
        window.top = 6;
        window.width = LogPanelCollapsedWidth;
        window.height = 590;
        state.DefaultParams = QStringLiteral("  -silent  ");
        WriteSettingsFile(state, window);
        // Both games are passed with false, but index 1 is active, so Game1 is written as True.
        // The digit in Ticked1 is the game's index, and UT, which has no ticks, gets no Ticked0.
        // LogPanelCollapsedWidth appears as 295, and the blanks around the parameters are gone.
        QCOMPARE(TestSupport::readBytes(m_path),
            QByteArray("[Main]\r\nbShowLog=false\r\nHWndPos=5,6\r\nHWndSize=295,590\r\nActiveView=0\r\nbNotify=False\r\n"
                       "[Compiler]\r\nParams=-silent\r\nbBackup=True\r\n"
                       "[Packages]\r\nNumPkg=2\r\nPackage0=Core,False\r\nPackage1=MyMod,True\r\n"
                       "[InstalledGames]\r\nNumGames=2\r\nActiveGame=1\r\n"
                       "Game0=UT|/g/ut|UT2004.ini|False\r\nGame1=Dx|/g/dx|DeusEx.ini|True\r\nTicked1=MyMod\r\n"));
    }

    void read_notify_data()
    {
        QTest::addColumn<QByteArray>("main");
        QTest::addColumn<bool>("notify");
        QTest::newRow("no key") << QByteArray("Language=int\r\n") << true;
        QTest::newRow("True") << QByteArray("bNotify=True\r\n") << true;
        QTest::newRow("False") << QByteArray("bNotify=False\r\n") << false;
        QTest::newRow("lower case") << QByteArray("bNotify=false\r\n") << false;
        // A key that is present but empty means off, unlike a missing key, which means on.
        QTest::newRow("empty") << QByteArray("bNotify=\r\n") << false;
    }

    // Notices are on for a file written before the key existed; the key turns them off.
    void read_notify()
    {
        QFETCH(QByteArray, main);
        QFETCH(bool, notify);
        write("[Main]\r\n" + main);
        AppState state;
        state.settingsPath = m_path;
        // Starts from the opposite value, so a read that left the field alone would fail.
        state.bNotify = !notify;
        WindowSettings window;
        ReadSettingsFile(state, window);
        QCOMPARE(state.bNotify, notify);
        // The second half writes the opposite value over the same file and resets the field before
        // reading, so the final value can only have come from the file.
        state.bNotify = !notify;
        WriteSettingsFile(state, window);
        state.bNotify = notify;
        ReadSettingsFile(state, window);
        QCOMPARE(state.bNotify, !notify);
    }

    // The file lists two packages and the state has none, so NumPkg has to become 0 and the
    // numbered keys have to go. With no games either, ActiveGame is written as -1.
    void write_emptyList_hasNoPackageKeys()
    {
        write("[Packages]\r\nNumPkg=2\r\nPackage0=A,True\r\nPackage1=B,False\r\n[Main]\r\nLanguage=det\r\n");
        AppState state;
        state.settingsPath = m_path;
        WriteSettingsFile(state, WindowSettings {});
        const QByteArray bytes = TestSupport::readBytes(m_path);
        QVERIFY(bytes.contains("NumPkg=0\r\n"));
        QVERIFY(!bytes.contains("Package0"));
        QVERIFY(bytes.contains("Language=det\r\n")); // keys Kelvo never writes stay
        QVERIFY(bytes.contains("ActiveGame=-1\r\n"));
    }

    // A shorter game table leaves no key of the longer one behind.
    void write_replacesTheGameTable()
    {
        write("[InstalledGames]\r\nNumGames=3\r\nActiveGame=2\r\nGame0=A|/g/a|A.ini|False\r\n"
              "Game1=B|/g/b|B.ini|False\r\nGame2=C|/g/c|C.ini|True\r\n[Main]\r\nLanguage=det\r\n");
        AppState state;
        state.settingsPath = m_path;
        // The entry is passed with false, but being active at index 0 it is written as True.
        applyGameTable(state, { { QStringLiteral("New"), QStringLiteral("/g/new"), QStringLiteral("New.ini"), false } }, 0);
        WriteSettingsFile(state, WindowSettings {});
        const QByteArray bytes = TestSupport::readBytes(m_path);
        QVERIFY2(bytes.contains("[InstalledGames]\r\nNumGames=1\r\nActiveGame=0\r\nGame0=New|/g/new|New.ini|True\r\n"),
            bytes.constData());
        QVERIFY2(!bytes.contains("Game1=") && !bytes.contains("Game2="), bytes.constData());
        // The existing section has to be rewritten in place, not followed by a second one of the
        // same name.
        QCOMPARE(bytes.count("[InstalledGames]"), 1);
        QVERIFY(bytes.contains("Language=det\r\n"));
    }

    void writeThenRead_roundTrips()
    {
        AppState a;
        a.settingsPath = m_path;
        WindowSettings w;
        w.fixedBorder = false;
        w.left = 1, w.top = 2, w.width = 1024, w.height = 700;
        w.activeView = 1;
        // Removing one outer pair would turn this into -silent" "-log=build.log, with the quotes
        // no longer matching.
        a.DefaultParams = QStringLiteral("\"-silent\" \"-log=build.log\""); // quotes at both ends stay
        applyGameTable(
            a, { { QStringLiteral("Game (x86) ö"), QStringLiteral("/home/me/Game's"), QStringLiteral("UT2004.ini"), false } }, 0);
        WriteSettingsFile(a, w);

        AppState b;
        b.settingsPath = m_path;
        WindowSettings r;
        ReadSettingsFile(b, r);
        QCOMPARE(r.fixedBorder, false);
        QCOMPARE(r.width, 1024);
        // The read fills both window.params and state.DefaultParams from the one Params key, so
        // both are checked.
        QCOMPARE(r.params, a.DefaultParams);
        QCOMPARE(b.DefaultParams, a.DefaultParams);
        QCOMPARE(r.activeView, 1);
        QCOMPARE(b.Games.size(), 1);
        // Compared with what applyGameTable stored, so the test asks only that the file keeps the
        // stored path and name, including the apostrophe, the brackets and the ö.
        QCOMPARE(b.Games[0].Path, a.Games[0].Path);
        QCOMPARE(b.Games[0].Name, a.Games[0].Name);
        QCOMPARE(savedChosenGame(b), 0);
    }

    // The folder "missing" does not exist, so the write cannot succeed. The FileError has to reach
    // the caller, and the game list must still hold its entry afterwards.
    void write_refused_keepsFileAndState()
    {
        AppState state;
        state.settingsPath = m_dir.filePath(QStringLiteral("missing/kelvo.ini"));
        state.Games = { GameEntry { QStringLiteral("UT"), QStringLiteral("/g"), QStringLiteral("UT2004.ini"), true } };
        QVERIFY_THROWS_EXCEPTION(FileError, WriteSettingsFile(state, WindowSettings {}));
        QCOMPARE(state.Games.size(), 1);
    }

    // The editor command is read from the raw line, so it must be written as it stands:
    // a value in quotes would read back with one pair too many.
    void write_editorCommandReadsBackAsTyped_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("stored");
        QTest::newRow("vs code") << QStringLiteral("code -g \"%f:%l\"") << QStringLiteral("code -g \"%f:%l\"");
        QTest::newRow("program and file quoted") << QStringLiteral("\"C:\\Program Files\\Notepad++\\notepad++.exe\" -n%l \"%f\"")
                                                 << QStringLiteral("\"C:\\Program Files\\Notepad++\\notepad++.exe\" -n%l \"%f\"");
        QTest::newRow("one quoted word") << QStringLiteral("\"/opt/my editor/ed\"") << QStringLiteral("\"/opt/my editor/ed\"");
        // Blanks at the ends are dropped, but those between the words stay, since they separate
        // the arguments.
        QTest::newRow("blanks at the ends") << QStringLiteral("  kate --line %l \"%f\"  ")
                                            << QStringLiteral("kate --line %l \"%f\"");
        // A line break inside the value would split it over two lines of the file. The inner one
        // becomes a blank, and the CR LF at the end disappears.
        QTest::newRow("pasted line break") << QStringLiteral("gedit\n+%l %f\r\n") << QStringLiteral("gedit +%l %f");
        // An empty command that is passed explicitly replaces the old one and leaves a bare
        // "Editor=" line, whereas leaving the argument out keeps the old line, as the next test
        // shows.
        QTest::newRow("emptied") << QString() << QString();
    }
    void write_editorCommandReadsBackAsTyped()
    {
        QFETCH(QString, typed);
        QFETCH(QString, stored);
        write("[Main]\r\nEditor=vim +%l %f\r\nLanguage=det\r\n");
        AppState state;
        state.settingsPath = m_path;
        WriteSettingsFile(state, WindowSettings {}, typed);
        QCOMPARE(EditorCommand::readSetting(m_path), stored);
        // The file name contains a blank, so a command whose quotes were changed on the way
        // through the file would be likely to give different arguments.
        QCOMPARE(EditorCommand(EditorCommand::readSetting(m_path)).launchFor(QStringLiteral("/a b.uc"), 2),
            EditorCommand(stored).launchFor(QStringLiteral("/a b.uc"), 2));
        // One Editor line, where the old one was.
        const QStringList lines = LineFile::read(m_path).lines;
        QCOMPARE(lines.filter(QStringLiteral("Editor=")).size(), 1);
        // Index 0 is the [Main] header, so index 1 is the place the vim line had.
        QCOMPARE(lines.indexOf(QStringLiteral("Editor=") + stored), 1);
    }

    // Without a command to store, the line stays exactly as the user wrote it.
    void write_withoutEditorCommandKeepsTheLine()
    {
        write("[Main]\r\nEditor=\"C:\\Tools\\ed.exe\" %f \r\n");
        AppState state;
        state.settingsPath = m_path;
        WriteSettingsFile(state, WindowSettings {});
        // Looks at the raw line because a parsed value could hide a change in the quotes or the
        // loss of the trailing blank.
        QVERIFY(LineFile::read(m_path).lines.contains(QStringLiteral("Editor=\"C:\\Tools\\ed.exe\" %f ")));
    }
};

QTEST_GUILESS_MAIN(TestSettings)
#include "tst_settings.moc"
