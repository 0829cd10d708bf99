#include "core/AppState.h"
#include "core/IniStore.h"
#include "core/Settings.h"
#include "games/FindGames.h"
#include "games/GameEditor.h"
#include "games/GameRegistry.h"
#include "games/WindowsGameRegistry.h"

#include <QDir>
#include <QFile>
#include <QHash>
#include <QTemporaryDir>
#include <QtTest>

namespace {

void makeGame(const QString &folder, const QStringList &files)
{
    QVERIFY(QDir().mkpath(folder + QStringLiteral("/System")));
    for (const QString &name : files) {
        QFile file(folder + QStringLiteral("/System/") + name);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("[Engine.Engine]\r\nEditPackages=Core\r\nEditPackages=Engine\r\n");
    }
}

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
    QHash<RegistryView, QList<InstalledApp>> views;

    QStringList subKeys(RegistryView view) const override
    {
        QStringList names;
        for (const InstalledApp &app : views.value(view))
            names.append(app.name);
        return names;
    }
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

class TestFindGames : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void windowsRegistry_readsMachine32ThenMachine64ThenUser();
    void windowsRegistry_withoutKeysFindsNothing();

    void findGames_sortsRowsAndKeepsFirstGameSelected();
    void findGames_gameWithoutKnownIniGetsEmptyIniColumn();
    void findGames_emptyOrRelativeFolderIsNotProbed();
    void findGames_iniNameMatchesWithoutLetterCase();
    void findGames_replacesEarlierRows();

    void addGameRow_needsThreeValidFields_data();
    void addGameRow_needsThreeValidFields();
    void storeGameRow_changesOnlyTheSelectedRow();
    void deleteSelectedGameRow_leavesNoSelection();
    void deleteAllGames_emptiesPackagesAndChooser();
    void addGames_rebuildsChooserWithSelectedRow();

    void applyGames_otherGameLoadsItsPackagesWithoutTicks();
    void applyGames_sameGameKeepsUnsavedListEdits();
    void applyGames_writesSettingsFromRows();
};

void TestFindGames::windowsRegistry_readsMachine32ThenMachine64ThenUser()
{
    auto access = std::make_unique<FakeRegistryAccess>();
    access->views[RegistryView::Machine64] = {{QStringLiteral("UT2004"), QStringLiteral("C:\\64")}, {QStringLiteral("Zeta"), QStringLiteral("C:\\Zeta")}};
    access->views[RegistryView::Machine32] = {{QStringLiteral("Unreal"), QStringLiteral("C:\\Unreal")}, {QStringLiteral("ut2004"), QStringLiteral("C:\\UT2004")}};
    access->views[RegistryView::CurrentUser] = {{QStringLiteral("Pariah"), QStringLiteral("C:\\Pariah")}, {QStringLiteral("Zeta"), QStringLiteral("C:\\UserZeta")}};

    const QList<InstalledApp> expected = {
        {QStringLiteral("Unreal"), QStringLiteral("C:\\Unreal")},
        {QStringLiteral("ut2004"), QStringLiteral("C:\\UT2004")},
        {QStringLiteral("Zeta"), QStringLiteral("C:\\Zeta")},
        {QStringLiteral("Pariah"), QStringLiteral("C:\\Pariah")},
    };
    QCOMPARE(WindowsGameRegistry(std::move(access)).installedApps(), expected);
}

void TestFindGames::windowsRegistry_withoutKeysFindsNothing()
{
    QVERIFY(WindowsGameRegistry(std::make_unique<FakeRegistryAccess>()).installedApps().isEmpty());
    QVERIFY(WindowsGameRegistry(nullptr).installedApps().isEmpty());
}

void TestFindGames::findGames_sortsRowsAndKeepsFirstGameSelected()
{
    QTemporaryDir dir;
    const QString ut2004 = dir.filePath(QStringLiteral("UT2004"));
    const QString unreal = dir.filePath(QStringLiteral("Unreal"));
    makeGame(ut2004, {QStringLiteral("UT2004.ini"), QStringLiteral("User.ini")});
    makeGame(unreal, {QStringLiteral("UnrealTournament.ini"), QStringLiteral("Unreal.ini")});

    GameEditorState editor;
    FindGames(MemoryGameRegistry({{QStringLiteral("UT2004"), ut2004}, {QStringLiteral("Unreal"), unreal}}), editor);

    const QList<GameRow> expected = {
        {QStringLiteral("Unreal"), unreal, QStringLiteral("Unreal.ini"), {QStringLiteral("UnrealTournament.ini")}},
        {QStringLiteral("UT2004"), ut2004, QStringLiteral("UT2004.ini"), {}},
    };
    QCOMPARE(editor.rows, expected);
    QCOMPARE(editor.selectedRow, 1); // UT2004 was found first
}

void TestFindGames::findGames_gameWithoutKnownIniGetsEmptyIniColumn()
{
    QTemporaryDir dir;
    const QString folder = dir.filePath(QStringLiteral("Other"));
    makeGame(folder, {QStringLiteral("Other.ini"), QStringLiteral("User.ini")});
    QVERIFY(QDir().mkpath(folder + QStringLiteral("/System/UT2004.ini"))); // a folder, not a file

    GameEditorState editor;
    FindGames(MemoryGameRegistry({{QStringLiteral("Other"), folder}}), editor);
    QCOMPARE(editor.rows, (QList<GameRow>{{QStringLiteral("Other"), folder, QString(), {}}}));
    QCOMPARE(editor.selectedRow, 0);
}

void TestFindGames::findGames_emptyOrRelativeFolderIsNotProbed()
{
    // Relative to the working folder, which holds a System folder with an INI.
    QTemporaryDir dir;
    makeGame(dir.path(), {QStringLiteral("Unreal.ini")});
    makeGame(dir.filePath(QStringLiteral("C:\\UT")), {QStringLiteral("UT2004.ini")});
    const QString before = QDir::currentPath();
    QVERIFY(QDir::setCurrent(dir.path()));

    GameEditorState editor;
    FindGames(MemoryGameRegistry({{QStringLiteral("NoFolder"), QString()}, {QStringLiteral("Windows"), QStringLiteral("C:\\UT")}}), editor);
    QDir::setCurrent(before);

    const QList<GameRow> expected = {
        {QStringLiteral("NoFolder"), QString(), QString(), {}},
        {QStringLiteral("Windows"), QStringLiteral("C:\\UT"), QString(), {}},
    };
    QCOMPARE(editor.rows, expected);
}

void TestFindGames::findGames_iniNameMatchesWithoutLetterCase()
{
    QTemporaryDir dir;
    makeGame(dir.path(), {QStringLiteral("ut2004.INI"), QStringLiteral("system.ini")});
    QCOMPARE(findGameInis(dir.path()), (QStringList{QStringLiteral("ut2004.INI"), QStringLiteral("system.ini")}));
}

void TestFindGames::findGames_replacesEarlierRows()
{
    GameEditorState editor;
    editor.rows = {{QStringLiteral("Old"), QStringLiteral("/old"), QStringLiteral("Old.ini"), {}}};
    editor.selectedRow = 0;
    FindGames(MemoryGameRegistry(), editor);
    QVERIFY(editor.rows.isEmpty());
    QCOMPARE(editor.selectedRow, -1);
}

void TestFindGames::addGameRow_needsThreeValidFields_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("ini");
    QTest::addColumn<bool>("added");

    QTest::newRow("all given") << "UT2004" << "/games/UT2004" << "UT2004.ini" << true;
    QTest::newRow("empty name") << "" << "/games/UT2004" << "UT2004.ini" << false;
    QTest::newRow("empty path") << "UT2004" << "" << "UT2004.ini" << false;
    QTest::newRow("empty ini") << "UT2004" << "/games/UT2004" << "" << false;
    QTest::newRow("field separator in name") << "UT|2004" << "/games/UT2004" << "UT2004.ini" << false;
}

void TestFindGames::addGameRow_needsThreeValidFields()
{
    QFETCH(QString, name);
    QFETCH(QString, path);
    QFETCH(QString, ini);
    QFETCH(bool, added);

    GameEditorState editor;
    editor.rows = {{QStringLiteral("Unreal"), QStringLiteral("/games/Unreal"), QStringLiteral("Unreal.ini"), {}}};
    QCOMPARE(addGameRow(editor, name, path, ini), added);
    QCOMPARE(editor.rows.size(), added ? 2 : 1);
    if (added)
        QCOMPARE(editor.rows.last(), (GameRow{name, path, ini, {}}));
}

void TestFindGames::storeGameRow_changesOnlyTheSelectedRow()
{
    GameEditorState editor;
    editor.rows = {{QStringLiteral("A"), QStringLiteral("/a"), QStringLiteral("A.ini"), {QStringLiteral("More.ini")}},
                   {QStringLiteral("B"), QStringLiteral("/b"), QStringLiteral("B.ini"), {QStringLiteral("More.ini")}}};
    editor.selectedRow = 1;
    QVERIFY(storeGameRow(editor, QStringLiteral("B2"), QStringLiteral("/b"), QStringLiteral("B.ini")));
    QCOMPARE(editor.rows[1], (GameRow{QStringLiteral("B2"), QStringLiteral("/b"), QStringLiteral("B.ini"), {QStringLiteral("More.ini")}}));
    QVERIFY(storeGameRow(editor, QStringLiteral("B2"), QStringLiteral("/elsewhere"), QStringLiteral("B.ini")));
    QCOMPARE(editor.rows[1], (GameRow{QStringLiteral("B2"), QStringLiteral("/elsewhere"), QStringLiteral("B.ini"), {}}));
    QVERIFY(!storeGameRow(editor, QStringLiteral("B|3"), QStringLiteral("/b"), QStringLiteral("B.ini")));
    QCOMPARE(editor.rows[1].name, QStringLiteral("B2"));
    QCOMPARE(editor.rows[0].name, QStringLiteral("A"));

    editor.selectedRow = -1;
    QVERIFY(storeGameRow(editor, QStringLiteral("X"), QStringLiteral("/x"), QStringLiteral("X.ini")));
    QCOMPARE(editor.rows.size(), 2);
    QCOMPARE(editor.rows[0].name, QStringLiteral("A"));
}

void TestFindGames::deleteSelectedGameRow_leavesNoSelection()
{
    GameEditorState editor;
    editor.rows = {{QStringLiteral("A"), {}, {}, {}}, {QStringLiteral("B"), {}, {}, {}}, {QStringLiteral("C"), {}, {}, {}}};
    editor.selectedRow = 1;
    deleteSelectedGameRow(editor);
    QCOMPARE(editor.rows.size(), 2);
    QCOMPARE(editor.rows[1].name, QStringLiteral("C"));
    QCOMPARE(editor.selectedRow, -1);
    deleteSelectedGameRow(editor); // nothing selected: nothing deleted
    QCOMPARE(editor.rows.size(), 2);
}

void TestFindGames::deleteAllGames_emptiesPackagesAndChooser()
{
    AppState state;
    state.editor.rows = {{QStringLiteral("A"), {}, {}, {}}};
    state.editor.selectedRow = 0;
    state.chooser.appendItem(QStringLiteral("A"));
    state.chooser.setCurrentIndex(0);
    state.packages.setNames({QStringLiteral("Core"), QStringLiteral("MyMod")});
    state.PackagesChanged = true;

    deleteAllGames(state);
    QVERIFY(state.editor.rows.isEmpty());
    QCOMPARE(state.editor.selectedRow, -1);
    QCOMPARE(state.packages.count(), 0);
    QCOMPARE(state.chooser.rowCount(), 0);
    QCOMPARE(state.chooser.currentIndex(), -1);
    QVERIFY(!state.PackagesChanged); // the empty list must not be written into the game INI
}

void TestFindGames::addGames_rebuildsChooserWithSelectedRow()
{
    AppState state;
    state.chooser.appendItem(QStringLiteral("Stale"));
    state.chooser.setCurrentIndex(0);
    state.editor.rows = {{QStringLiteral("A"), {}, {}, {}}, {QStringLiteral("B"), {}, {}, {}}};
    state.editor.selectedRow = 1;
    AddGames(state);
    QCOMPARE(state.chooser.stringList(), (QStringList{QStringLiteral("A"), QStringLiteral("B")}));
    QCOMPARE(state.chooser.currentIndex(), 1);
    QCOMPARE(state.SelectedGameIndex, 1);
    QCOMPARE(state.SavedActiveGame, 1);

    state.editor.selectedRow = -1;
    AddGames(state);
    QCOMPARE(state.chooser.currentIndex(), -1);
    QCOMPARE(state.SelectedGameIndex, -1);
    QCOMPARE(state.SavedActiveGame, -1);
}

void TestFindGames::applyGames_otherGameLoadsItsPackagesWithoutTicks()
{
    QTemporaryDir dir;
    const QString a = dir.filePath(QStringLiteral("A"));
    const QString b = dir.filePath(QStringLiteral("B"));
    QVERIFY(QDir().mkpath(a + QStringLiteral("/System")));
    QVERIFY(QDir().mkpath(b + QStringLiteral("/System")));
    writeIni(a + QStringLiteral("/System/A.ini"), {QStringLiteral("Core"), QStringLiteral("AMod")});
    writeIni(b + QStringLiteral("/System/B.ini"), {QStringLiteral("Core"), QStringLiteral("BMod"), QStringLiteral("BTwo")});

    AppState state;
    state.settingsPath = dir.filePath(QStringLiteral("kelvo.ini"));
    state.Games = {{QStringLiteral("A"), a, QStringLiteral("A.ini"), true}, {QStringLiteral("B"), b, QStringLiteral("B.ini"), false}};
    state.editor.rows = {{QStringLiteral("A"), a, QStringLiteral("A.ini"), {}}, {QStringLiteral("B"), b, QStringLiteral("B.ini"), {}}};
    state.chooser.appendItem(QStringLiteral("A"));
    state.chooser.appendItem(QStringLiteral("B"));
    state.chooser.setCurrentIndex(0);
    state.GamePath = a;
    state.GameIni = QStringLiteral("A.ini");
    state.packages.setNames({QStringLiteral("Core"), QStringLiteral("AMod")});
    state.packages.setChecked(0, true);
    state.packages.setChecked(1, true);

    state.editor.selectedRow = 1;
    QVERIFY(!ApplyGames(state, WindowSettings{}, true));
    QCOMPARE(state.chooser.currentIndex(), 1);
    QCOMPARE(state.GamePath, b);
    QCOMPARE(state.packages.names(), (QStringList{QStringLiteral("Core"), QStringLiteral("BMod"), QStringLiteral("BTwo")}));
    QCOMPARE(state.packages.checkedCount(), 0); // A's saved ticks are not B's
}

void TestFindGames::applyGames_sameGameKeepsUnsavedListEdits()
{
    QTemporaryDir dir;
    const QString a = dir.filePath(QStringLiteral("A"));
    QVERIFY(QDir().mkpath(a + QStringLiteral("/System")));
    writeIni(a + QStringLiteral("/System/A.ini"), {QStringLiteral("Core")});

    AppState state;
    state.settingsPath = dir.filePath(QStringLiteral("kelvo.ini"));
    state.Games = {{QStringLiteral("A"), a, QStringLiteral("A.ini"), true}};
    state.editor.rows = {{QStringLiteral("A"), a, QStringLiteral("A.ini"), {}}};
    state.editor.selectedRow = 0;
    state.chooser.appendItem(QStringLiteral("A"));
    state.chooser.setCurrentIndex(0);
    state.GamePath = a;
    state.GameIni = QStringLiteral("A.ini");
    state.packages.setNames({QStringLiteral("Core")});
    state.packages.append(QStringLiteral("NewMod"), true);
    state.PackagesChanged = true;

    QVERIFY(ApplyGames(state, WindowSettings{}, false));
    QCOMPARE(state.packages.names(), (QStringList{QStringLiteral("Core"), QStringLiteral("NewMod")}));
    QVERIFY(state.packages.isChecked(1));
    QVERIFY(state.PackagesChanged);
    QCOMPARE(state.chooser.currentIndex(), 0);
}

void TestFindGames::applyGames_writesSettingsFromRows()
{
    QTemporaryDir dir;
    AppState state;
    state.settingsPath = dir.filePath(QStringLiteral("kelvo.ini"));
    state.editor.rows = {{QStringLiteral("A"), QStringLiteral("/a"), QStringLiteral("A.ini"), {}},
                         {QStringLiteral("B"), QStringLiteral("/b"), QStringLiteral("B.ini"), {}}};
    state.editor.selectedRow = 1;
    state.editor.backupChecked = true;

    ApplyGames(state, WindowSettings{}, true);
    IniStore ini(state.settingsPath);
    QCOMPARE(ini.ReadInteger(QStringLiteral("InstalledGames"), QStringLiteral("NumGames"), 0), 2);
    QCOMPARE(ini.ReadString(QStringLiteral("InstalledGames"), QStringLiteral("Game1")), QStringLiteral("B|/b|B.ini|False"));
    QCOMPARE(ini.ReadString(QStringLiteral("Compiler"), QStringLiteral("bBackup")), QStringLiteral("True"));
    QCOMPARE(state.Games.size(), 2);
    QVERIFY(state.bBackup);
    QCOMPARE(state.SelectedGameIndex, 1);
}

QTEST_GUILESS_MAIN(TestFindGames)
#include "tst_findgames.moc"
