/*
 * Checks the way of a game from the registry to the running program. WindowsGameRegistry merges
 * the installed programs of several registry views, and FindGames turns them into rows of the
 * editor state, the dialog's working copy. Rows are then added, changed or deleted there without
 * touching the game table. applyGames carries them over: it sets the table and the chosen game,
 * loads that game's package list if the game changed, and writes the settings file. In the editor
 * state selectedRow is the row being edited, while useRow names the game to switch to.
 */
#include "core/AppState.h"
#include "core/IniStore.h"
#include "core/Settings.h"
#include "games/FindGames.h"
#include "games/GameEditor.h"
#include "games/GameRegistry.h"
#include "games/WindowsGameRegistry.h"
#include "packages/GameSelection.h"
#include "support/TestSupport.h"

#include <QDir>
#include <QFile>
#include <QHash>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// The listed files go into the System folder, all with the same content, so a test that uses them
// can tell games apart only by file name and folder.
void makeGame(const QString &folder, const QStringList &files)
{
    QVERIFY(QDir().mkpath(folder + QStringLiteral("/System")));
    for (const QString &name : files) {
        QFile file(folder + QStringLiteral("/System/") + name);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("[Engine.Engine]\r\nEditPackages=Core\r\nEditPackages=Engine\r\n");
    }
}

// Writes one EditPackages line for each name, in the given order, which is the order the tests
// later expect in the package list. The folder must exist already, and an older file at the path
// is replaced.
void writeIni(const QString &path, const QStringList &packages)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("[Editor.EditorEngine]\r\n");
    for (const QString &name : packages)
        file.write("EditPackages=" + name.toLatin1() + "\r\n");
}

// Three registry views held in memory, with the real key walker on top.
class FakeRegistryAccess : public RegistryAccess
{
public:
    // The accessors look a view up with value(), so a view that was not filled reads as having no
    // keys and is not added by the lookup.
    QHash<RegistryView, QList<InstalledApp>> views;

    QStringList subKeys(RegistryView view) const override
    {
        QStringList names;
        for (const InstalledApp &app : views.value(view))
            names.append(app.name);
        return names;
    }
    // The name is compared exactly, so the walker has to ask with the spelling it got from
    // subKeys. An unknown key gives an empty folder.
    QString folder(RegistryView view, const QString &subKey) const override
    {
        for (const InstalledApp &app : views.value(view)) {
            if (app.name == subKey)
                return app.folder;
        }
        return {};
    }
};

} // namespace

// Each slot builds its own registry, editor state or AppState, so none depends on what another
// left behind. Those that touch the disk work in a temporary folder that goes away at the end of
// the slot.
class TestFindGames : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void windowsRegistry_readsMachine32ThenMachine64ThenUser();
    void windowsRegistry_withoutKeysFindsNothing();

    void findGames_sortsNewRowsByCaption();
    void findGames_gameWithoutKnownIniGetsEmptyIniColumn();
    void findGames_emptyOrRelativeFolderIsNotProbed();
    void findGames_iniNameMatchesWithoutLetterCase();
    void findGames_addsOnlyFoldersNotListedYet();

    void addGameRow_needsThreeValidFields_data();
    void addGameRow_needsThreeValidFields();
    void storeGameRow_changesOnlyTheSelectedRow();
    void deleteSelectedGameRow_leavesNoSelection();
    void deleteAllGames_touchesOnlyTheEditorRows();
    void gameToChoose_followsTheLoadedGameWithoutSelection();

    void applyGames_otherGameLoadsItsPackagesWithoutTicks();
    void applyGames_sameGameKeepsUnsavedListEdits();
    void applyGames_writesSettingsFromRows();
};

// Views are read in the fixed order Machine32, Machine64, CurrentUser, and the first entry of a
// name wins, whatever its letter case.
void TestFindGames::windowsRegistry_readsMachine32ThenMachine64ThenUser()
{
    auto access = std::make_unique<FakeRegistryAccess>();
    // The views are filled in another order than they are read, and a QHash keeps no order anyway,
    // so the order of the result can come only from the walker.
    access->views[RegistryView::Machine64]
        = { { QStringLiteral("UT2004"), QStringLiteral("C:\\64") }, { QStringLiteral("Zeta"), QStringLiteral("C:\\Zeta") } };
    access->views[RegistryView::Machine32] = { { QStringLiteral("Unreal"), QStringLiteral("C:\\Unreal") },
        { QStringLiteral("ut2004"), QStringLiteral("C:\\UT2004") } };
    access->views[RegistryView::CurrentUser] = { { QStringLiteral("Pariah"), QStringLiteral("C:\\Pariah") },
        { QStringLiteral("Zeta"), QStringLiteral("C:\\UserZeta") } };

    // Machine32 gives Unreal and ut2004. From Machine64, UT2004 is dropped as a repeat of ut2004
    // and Zeta is added. From CurrentUser, Pariah is added and Zeta dropped, so C:\Zeta stays and
    // C:\UserZeta does not show up.
    const QList<InstalledApp> expected = {
        { QStringLiteral("Unreal"), QStringLiteral("C:\\Unreal") },
        { QStringLiteral("ut2004"), QStringLiteral("C:\\UT2004") },
        { QStringLiteral("Zeta"), QStringLiteral("C:\\Zeta") },
        { QStringLiteral("Pariah"), QStringLiteral("C:\\Pariah") },
    };
    QCOMPARE(WindowsGameRegistry(std::move(access)).installedApps(), expected);
}

void TestFindGames::windowsRegistry_withoutKeysFindsNothing()
{
    QVERIFY(WindowsGameRegistry(std::make_unique<FakeRegistryAccess>()).installedApps().isEmpty());
    // A null access is accepted too and finds nothing, so a caller without a registry needs no
    // special case.
    QVERIFY(WindowsGameRegistry(nullptr).installedApps().isEmpty());
}

void TestFindGames::findGames_sortsNewRowsByCaption()
{
    QTemporaryDir dir;
    const QString ut2004 = dir.filePath(QStringLiteral("UT2004"));
    const QString unreal = dir.filePath(QStringLiteral("Unreal"));
    makeGame(ut2004, { QStringLiteral("UT2004.ini"), QStringLiteral("User.ini") });
    // Both names are known, but Unreal.ini is taken as the main one although UnrealTournament.ini
    // is given first; the other is kept as a further INI of the row.
    makeGame(unreal, { QStringLiteral("UnrealTournament.ini"), QStringLiteral("Unreal.ini") });

    GameEditorState editor;
    FindGames(MemoryGameRegistry({ { QStringLiteral("UT2004"), ut2004 }, { QStringLiteral("Unreal"), unreal } }), editor);

    // The registry lists UT2004 first. Sorting ignores letter case, so n comes before t and Unreal
    // leads; by plain character codes the capital T would put UT2004 first.
    const QList<GameEntry> expected = {
        TestSupport::gameRow(
            QStringLiteral("Unreal"), unreal, QStringLiteral("Unreal.ini"), { QStringLiteral("UnrealTournament.ini") }),
        TestSupport::gameRow(QStringLiteral("UT2004"), ut2004, QStringLiteral("UT2004.ini")),
    };
    QCOMPARE(editor.rows, expected);
    QCOMPARE(editor.selectedRow, -1); // finding games chooses none of them
}

void TestFindGames::findGames_gameWithoutKnownIniGetsEmptyIniColumn()
{
    QTemporaryDir dir;
    const QString folder = dir.filePath(QStringLiteral("Other"));
    makeGame(folder, { QStringLiteral("Other.ini"), QStringLiteral("User.ini") });
    // A probe that asks only whether the name exists would take this folder for an INI. The game
    // is still listed, with its INI column empty.
    QVERIFY(QDir().mkpath(folder + QStringLiteral("/System/UT2004.ini"))); // a folder, not a file

    GameEditorState editor;
    FindGames(MemoryGameRegistry({ { QStringLiteral("Other"), folder } }), editor);
    QCOMPARE(editor.rows, (QList<GameEntry> { TestSupport::gameRow(QStringLiteral("Other"), folder, QString()) }));
}

void TestFindGames::findGames_emptyOrRelativeFolderIsNotProbed()
{
    // Relative to the working folder, which holds a System folder with an INI.
    QTemporaryDir dir;
    // An empty folder name joined with System could be looked up from the working folder, where
    // this INI would then be found.
    makeGame(dir.path(), { QStringLiteral("Unreal.ini") });
    // Where the backslash is not a separator, C:\UT is an ordinary relative name, and this creates
    // a folder really called that. If FindGames probed it, the row would show UT2004.ini instead
    // of an empty column.
    makeGame(dir.filePath(QStringLiteral("C:\\UT")), { QStringLiteral("UT2004.ini") });
    // The working folder belongs to the whole process. It is put back right after FindGames and
    // before the comparison, because a failing QCOMPARE returns at once and would leave later
    // tests in a deleted folder.
    const QString before = QDir::currentPath();
    QVERIFY(QDir::setCurrent(dir.path()));

    GameEditorState editor;
    FindGames(MemoryGameRegistry(
                  { { QStringLiteral("NoFolder"), QString() }, { QStringLiteral("Windows"), QStringLiteral("C:\\UT") } }),
        editor);
    QDir::setCurrent(before);

    const QList<GameEntry> expected = {
        TestSupport::gameRow(QStringLiteral("NoFolder"), QString(), QString()),
        TestSupport::gameRow(QStringLiteral("Windows"), QStringLiteral("C:\\UT"), QString()),
    };
    QCOMPARE(editor.rows, expected);
}

void TestFindGames::findGames_iniNameMatchesWithoutLetterCase()
{
    QTemporaryDir dir;
    makeGame(dir.path(), { QStringLiteral("ut2004.INI"), QStringLiteral("system.ini") });
    // Names come back as spelled on disk, not as spelled in the list of known names. The order is
    // not alphabetical, or system.ini would be first.
    QCOMPARE(findGameInis(dir.path()), (QStringList { QStringLiteral("ut2004.INI"), QStringLiteral("system.ini") }));
}

// Rows the user set up stay, with their selection; a folder already listed (in any
// spelling of its letter case or separators) is not added twice; nothing found adds nothing.
void TestFindGames::findGames_addsOnlyFoldersNotListedYet()
{
    QTemporaryDir dir;
    const QString ut2004 = dir.filePath(QStringLiteral("UT2004"));
    const QString unreal = dir.filePath(QStringLiteral("Unreal"));
    makeGame(ut2004, { QStringLiteral("UT2004.ini") });
    makeGame(unreal, { QStringLiteral("Unreal.ini") });
    GameEditorState editor;
    // The row has another name than the registry entry and a slash at the end of its folder. It
    // must still count as the same game, because the folder decides and not the name.
    editor.rows = { { QStringLiteral("Mine"), ut2004 + QStringLiteral("/"), QStringLiteral("UT2004.ini"), {} } };
    editor.selectedRow = 0;

    // The result is the number of rows added: UT2004 is listed already under the name Mine, so
    // only Unreal counts.
    QCOMPARE(
        FindGames(MemoryGameRegistry({ { QStringLiteral("UT2004"), ut2004 }, { QStringLiteral("Unreal"), unreal } }), editor), 1);
    QCOMPARE(editor.rows.size(), 2);
    QCOMPARE(editor.rows[0].Name, QStringLiteral("Mine"));
    QCOMPARE(editor.rows[1].Name, QStringLiteral("Unreal"));
    QCOMPARE(editor.selectedRow, 0);

    // Unreal was added by the call before, so running the search again finds nothing new. An empty
    // registry also leaves the rows alone.
    QCOMPARE(FindGames(MemoryGameRegistry({ { QStringLiteral("Unreal"), unreal } }), editor), 0);
    QCOMPARE(FindGames(MemoryGameRegistry(), editor), 0);
    QCOMPARE(editor.rows.size(), 2);
}

void TestFindGames::addGameRow_needsThreeValidFields_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("ini");
    QTest::addColumn<bool>("added");

    QTest::newRow("all given") << "UT2004"
                               << "/games/UT2004"
                               << "UT2004.ini" << true;
    QTest::newRow("empty name") << ""
                                << "/games/UT2004"
                                << "UT2004.ini" << false;
    QTest::newRow("empty path") << "UT2004"
                                << ""
                                << "UT2004.ini" << false;
    QTest::newRow("empty ini") << "UT2004"
                               << "/games/UT2004"
                               << "" << false;
    // The settings file stores a game as one line with | between its fields. This name would push
    // the others along: the second field would read 2004 instead of the folder.
    QTest::newRow("field separator in name") << "UT|2004"
                                             << "/games/UT2004"
                                             << "UT2004.ini" << false;
}

void TestFindGames::addGameRow_needsThreeValidFields()
{
    QFETCH(QString, name);
    QFETCH(QString, path);
    QFETCH(QString, ini);
    QFETCH(bool, added);

    GameEditorState editor;
    editor.rows = { { QStringLiteral("Unreal"), QStringLiteral("/games/Unreal"), QStringLiteral("Unreal.ini"), {} } };
    // The result tells whether the row was accepted. A refused one must leave the list as it was,
    // with the Unreal row only.
    QCOMPARE(addGameRow(editor, name, path, ini), added);
    QCOMPARE(editor.rows.size(), added ? 2 : 1);
    if (added)
        QCOMPARE(editor.rows.last(), (TestSupport::gameRow(name, path, ini)));
}

void TestFindGames::storeGameRow_changesOnlyTheSelectedRow()
{
    GameEditorState editor;
    editor.rows = {
        TestSupport::gameRow(QStringLiteral("A"), QStringLiteral("/a"), QStringLiteral("A.ini"), { QStringLiteral("More.ini") }),
        TestSupport::gameRow(QStringLiteral("B"), QStringLiteral("/b"), QStringLiteral("B.ini"), { QStringLiteral("More.ini") })
    };
    editor.selectedRow = 1;
    // Only the name changes and the folder stays, so the further INIs found there still hold and
    // are kept.
    QVERIFY(storeGameRow(editor, QStringLiteral("B2"), QStringLiteral("/b"), QStringLiteral("B.ini")));
    QCOMPARE(editor.rows[1],
        (TestSupport::gameRow(
            QStringLiteral("B2"), QStringLiteral("/b"), QStringLiteral("B.ini"), { QStringLiteral("More.ini") })));
    // With another folder the further INIs are dropped, since they were found in the old one.
    QVERIFY(storeGameRow(editor, QStringLiteral("B2"), QStringLiteral("/elsewhere"), QStringLiteral("B.ini")));
    QCOMPARE(editor.rows[1], (TestSupport::gameRow(QStringLiteral("B2"), QStringLiteral("/elsewhere"), QStringLiteral("B.ini"))));
    // A refused change leaves the row whole: the name stays B2, with no field half stored.
    QVERIFY(!storeGameRow(editor, QStringLiteral("B|3"), QStringLiteral("/b"), QStringLiteral("B.ini")));
    QCOMPARE(editor.rows[1].Name, QStringLiteral("B2"));
    QCOMPARE(editor.rows[0].Name, QStringLiteral("A"));

    editor.selectedRow = -1;
    // With no row selected there is nothing to store, and that counts as success. The row is
    // neither added nor written over another one.
    QVERIFY(storeGameRow(editor, QStringLiteral("X"), QStringLiteral("/x"), QStringLiteral("X.ini")));
    QCOMPARE(editor.rows.size(), 2);
    QCOMPARE(editor.rows[0].Name, QStringLiteral("A"));
}

void TestFindGames::deleteSelectedGameRow_leavesNoSelection()
{
    GameEditorState editor;
    editor.rows
        = { { QStringLiteral("A"), {}, {}, {} }, { QStringLiteral("B"), {}, {}, {} }, { QStringLiteral("C"), {}, {}, {} } };
    editor.selectedRow = 1;
    // C moves up to index 1, the place B had. If the selection stayed at 1, the next call would
    // delete C without the user having picked it.
    deleteSelectedGameRow(editor);
    QCOMPARE(editor.rows.size(), 2);
    QCOMPARE(editor.rows[1].Name, QStringLiteral("C"));
    QCOMPARE(editor.selectedRow, -1);
    deleteSelectedGameRow(editor); // nothing selected: nothing deleted
    QCOMPARE(editor.rows.size(), 2);
}

// Delete All empties the dialog's working copy only: Cancel afterwards leaves the game
// table, the chooser and the list as they were.
void TestFindGames::deleteAllGames_touchesOnlyTheEditorRows()
{
    AppState state;
    // Sets up the real table and chooser, separate from the editor rows filled next, so the checks
    // at the end can see whether Delete All reached past the working copy.
    applyGameTable(state, { { QStringLiteral("A"), QStringLiteral("/a"), QStringLiteral("A.ini"), false } }, 0);
    state.editor.rows = { { QStringLiteral("A"), {}, {}, {} } };
    state.editor.selectedRow = 0;

    deleteAllGames(state.editor);
    QVERIFY(state.editor.rows.isEmpty());
    QCOMPARE(state.editor.selectedRow, -1);
    QCOMPARE(state.Games.size(), 1);
    QCOMPARE(state.chooser.rowCount(), 1);
    QCOMPARE(state.chooser.currentIndex(), 0);
}

// Deleting another row leaves no row selected; the game whose list is loaded stays
// chosen, at its new place, instead of whichever game took its index.
void TestFindGames::gameToChoose_followsTheLoadedGameWithoutSelection()
{
    QTemporaryDir dir;
    QStringList folders;
    for (const char *name : { "A", "B", "C" }) {
        folders.append(dir.filePath(QLatin1String(name)));
        QVERIFY(QDir().mkpath(folders.last() + QStringLiteral("/System")));
        // Every game has the same INI name but a package of its own, AMod, BMod or CMod, so the
        // loaded list shows which game it came from.
        writeIni(folders.last() + QStringLiteral("/System/G.ini"),
            { QStringLiteral("Core"), QLatin1String(name) + QStringLiteral("Mod") });
    }
    AppState state;
    state.settingsPath = dir.filePath(QStringLiteral("kelvo.ini"));
    applyGameTable(state,
        { { QStringLiteral("A"), folders[0], QStringLiteral("G.ini"), false },
            { QStringLiteral("B"), folders[1], QStringLiteral("G.ini"), false },
            { QStringLiteral("C"), folders[2], QStringLiteral("G.ini"), false } },
        1);
    FillGameLists(state);
    // The loaded game is B at index 1. Deleting A above it moves B to index 0, and keeping the old
    // index would choose C.
    state.editor.selectedRow = 0;
    deleteSelectedGameRow(state.editor); // A
    // The loaded game is looked up among the remaining rows, so the answer is a row number in the
    // editor, not in the old game table.
    QCOMPARE(gameToChoose(state), 0); // B, now first
    applyGames(state, WindowSettings {}, true);
    QCOMPARE(state.SelectedGameIndex(), 0);
    QCOMPARE(state.GamePath(), folders[1]);
    QCOMPARE(state.packages.names(), (QStringList { QStringLiteral("Core"), QStringLiteral("BMod") }));

    // Reopening the dialog selects B's row again; Apply keeps B.
    state.editor.rows.clear();
    // Fills the emptied rows again from the game table, as it now stands after Apply, and selects
    // the row of the loaded game.
    FillGameLists(state);
    QCOMPARE(state.editor.selectedRow, 0);
    applyGames(state, WindowSettings {}, true);
    QCOMPARE(state.GamePath(), folders[1]);

    // The row "Use this game" named follows its game when a row above it goes; when
    // its own row goes, the loaded game stays chosen; with none loaded, the first row.
    state.editor.useRow = 1; // C
    state.editor.selectedRow = 0;
    deleteSelectedGameRow(state.editor); // B
    // The mark on C moves from 1 to 0 together with its row. It goes before the loaded game, and
    // B's row is gone by now in any case.
    QCOMPARE(state.editor.useRow, 0);
    QCOMPARE(gameToChoose(state), 0);
    state.editor.selectedRow = 0;
    deleteSelectedGameRow(state.editor); // C
    // Deleting the marked row clears the mark, so it cannot pass to another row. With no rows left
    // there is no game to choose, which is reported as -1.
    QCOMPARE(state.editor.useRow, -1);
    QVERIFY(state.editor.rows.isEmpty());
    QCOMPARE(gameToChoose(state), -1);

    AppState fresh;
    fresh.settingsPath = state.settingsPath;
    fresh.editor.rows = { { QStringLiteral("A"), folders[0], QStringLiteral("G.ini"), {} },
        { QStringLiteral("C"), folders[2], QStringLiteral("G.ini"), {} } };
    fresh.editor.selectedRow = 1;
    // No game is loaded and none is marked, so the first row is taken. The selected row 1 has no
    // say, since selecting a row is only for editing it.
    QCOMPARE(gameToChoose(fresh), 0);
}

void TestFindGames::applyGames_otherGameLoadsItsPackagesWithoutTicks()
{
    QTemporaryDir dir;
    const QString a = dir.filePath(QStringLiteral("A"));
    const QString b = dir.filePath(QStringLiteral("B"));
    QVERIFY(QDir().mkpath(a + QStringLiteral("/System")));
    QVERIFY(QDir().mkpath(b + QStringLiteral("/System")));
    writeIni(a + QStringLiteral("/System/A.ini"), { QStringLiteral("Core"), QStringLiteral("AMod") });
    writeIni(b + QStringLiteral("/System/B.ini"), { QStringLiteral("Core"), QStringLiteral("BMod"), QStringLiteral("BTwo") });

    AppState state;
    state.settingsPath = dir.filePath(QStringLiteral("kelvo.ini"));
    // Applying the table with index 0 also loads A's list, so the two ticks set below land on Core
    // and AMod.
    applyGameTable(state,
        { { QStringLiteral("A"), a, QStringLiteral("A.ini"), true }, { QStringLiteral("B"), b, QStringLiteral("B.ini"), false } },
        0);
    state.editor.rows
        = { { QStringLiteral("A"), a, QStringLiteral("A.ini"), {} }, { QStringLiteral("B"), b, QStringLiteral("B.ini"), {} } };
    state.packages.setChecked(0, true);
    state.packages.setChecked(1, true);

    state.editor.useRow = 1; // "Use this game"; a selected row alone chooses nothing
    // The result is false when another game's list took the place of the loaded one, and true when
    // the same game kept its list, as in the next test.
    QVERIFY(!applyGames(state, WindowSettings {}, true));
    QCOMPARE(state.chooser.currentIndex(), 1);
    QCOMPARE(state.GamePath(), b);
    QCOMPARE(state.packages.names(), (QStringList { QStringLiteral("Core"), QStringLiteral("BMod"), QStringLiteral("BTwo") }));
    // Core is in both lists and was ticked for A, so ticks carried over by name or by index would
    // show up here.
    QCOMPARE(state.packages.checkedCount(), 0); // A's saved ticks are not B's
}

void TestFindGames::applyGames_sameGameKeepsUnsavedListEdits()
{
    QTemporaryDir dir;
    const QString a = dir.filePath(QStringLiteral("A"));
    QVERIFY(QDir().mkpath(a + QStringLiteral("/System")));
    writeIni(a + QStringLiteral("/System/A.ini"), { QStringLiteral("Core") });

    AppState state;
    state.settingsPath = dir.filePath(QStringLiteral("kelvo.ini"));
    applyGameTable(state, { { QStringLiteral("A"), a, QStringLiteral("A.ini"), true } }, 0);
    state.editor.rows = { { QStringLiteral("A"), a, QStringLiteral("A.ini"), {} } };
    state.editor.selectedRow = 0;
    // NewMod is in the list only, not in A.ini. Reading the file again would lose it along with
    // its tick.
    state.packages.append(QStringLiteral("NewMod"), true);

    QVERIFY(applyGames(state, WindowSettings {}, false));
    QCOMPARE(state.packages.names(), (QStringList { QStringLiteral("Core"), QStringLiteral("NewMod") }));
    QVERIFY(state.packages.isChecked(1));
    // The list still counts as changed after Apply: the settings were written, but the game's own
    // INI does not have NewMod yet.
    QVERIFY(state.PackagesChanged());
    QCOMPARE(state.chooser.currentIndex(), 0);
}

void TestFindGames::applyGames_writesSettingsFromRows()
{
    QTemporaryDir dir;
    AppState state;
    state.settingsPath = dir.filePath(QStringLiteral("kelvo.ini"));
    state.editor.rows = { { QStringLiteral("A"), QStringLiteral("/a"), QStringLiteral("A.ini"), {} },
        { QStringLiteral("B"), QStringLiteral("/b"), QStringLiteral("B.ini"), {} } };
    // Rows count from 0, so this is B. The same number comes back below as the key Game1, as
    // ActiveGame and as the chosen index.
    state.editor.useRow = 1;
    state.editor.backupChecked = true;

    applyGames(state, WindowSettings {}, true);
    // Reads the file afresh instead of looking at the state, so the checks show what was really
    // saved. The defaults 0 and -1 differ from the expected numbers, so a missing key fails the
    // test.
    IniStore ini(state.settingsPath);
    QCOMPARE(ini.ReadInteger(QStringLiteral("InstalledGames"), QStringLiteral("NumGames"), 0), 2);
    // Written after the table is in place, so the chosen game carries the mark.
    QCOMPARE(ini.ReadString(QStringLiteral("InstalledGames"), QStringLiteral("Game1")), QStringLiteral("B|/b|B.ini|True"));
    QCOMPARE(ini.ReadInteger(QStringLiteral("InstalledGames"), QStringLiteral("ActiveGame"), -1), 1);
    QCOMPARE(ini.ReadString(QStringLiteral("Compiler"), QStringLiteral("bBackup")), QStringLiteral("True"));
    QCOMPARE(state.Games.size(), 2);
    // The dialog's backup tick has to reach the running state as well as the file.
    QVERIFY(state.bBackup);
    QCOMPARE(state.SelectedGameIndex(), 1);
}

QTEST_GUILESS_MAIN(TestFindGames)
#include "tst_findgames.moc"
