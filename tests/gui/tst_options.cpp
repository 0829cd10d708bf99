#include "core/AppState.h"
#include "packages/GameSelection.h"
#include "core/IniStore.h"
#include "games/GameRegistry.h"
#include "support/TestSupport.h"
#include "ui/Dialogs.h"
#include "ui/fOptions.h"

#include <QCheckBox>
#include <QDir>
#include <QHeaderView>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTimer>
#include <QToolButton>
#include <QTreeWidget>
#include <QtTest>

class TestOptions : public QObject
{
    Q_OBJECT
private:
    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<AppState> m_state;
    std::unique_ptr<TfrmOptions> m_dialog;
    QList<MessageRequest> m_messages;
    QList<MessageButton> m_answers; // No once they run out
    QList<FileDialogRequest> m_fileRequests;
    QStringList m_fileAnswers; // cancelled once they run out

    QTreeWidget *list() const { return m_dialog->findChild<QTreeWidget *>(QStringLiteral("GameList")); }
    QLineEdit *edit(const char *name) const { return m_dialog->findChild<QLineEdit *>(QLatin1String(name)); }
    QAbstractButton *button(const char *name) const { return m_dialog->findChild<QAbstractButton *>(QLatin1String(name)); }
    void click(const char *name) { QTest::mouseClick(button(name), Qt::LeftButton); }

    QString gameFolder(const QString &name, const QStringList &inis, const QStringList &packages = {})
    {
        const QString folder = m_dir->filePath(name);
        QDir().mkpath(folder + QStringLiteral("/System"));
        QByteArray lines = "[Editor.EditorEngine]\r\n";
        for (const QString &package : packages)
            lines += "EditPackages=" + package.toLatin1() + "\r\n";
        for (const QString &ini : inis)
            TestSupport::writeBytes(folder + QStringLiteral("/System/") + ini, lines);
        return folder;
    }

    QStringList row(int i) const
    {
        const QTreeWidgetItem *item = list()->topLevelItem(i);
        return item ? QStringList{item->text(0), item->text(1), item->text(2)} : QStringList();
    }

    void clickRow(int i)
    {
        const QRect rect = list()->visualItemRect(list()->topLevelItem(i));
        QTest::mouseClick(list()->viewport(), Qt::LeftButton, {}, rect.center());
    }

    // The table installed as at start-up: the game marked Checked is chosen.
    void showWithGames(const QList<GameEntry> &games)
    {
        int chosen = -1;
        for (int i = 0; i < games.size(); ++i) {
            if (games[i].Checked)
                chosen = i;
        }
        applyGameTable(*m_state, games, chosen);
        m_dialog->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_dialog.get()));
    }

private Q_SLOTS:
    void init()
    {
        m_dir = std::make_unique<QTemporaryDir>();
        m_state = std::make_unique<AppState>();
        m_state->settingsPath = m_dir->filePath(QStringLiteral("kelvo.ini"));
        m_dialog = std::make_unique<TfrmOptions>(*m_state, [] { return WindowSettings{}; });
        m_messages.clear();
        m_answers.clear();
        m_fileRequests.clear();
        m_fileAnswers.clear();
        setMessageHandler([this](QWidget *, const MessageRequest &request) {
            m_messages.append(request);
            return m_answers.isEmpty() ? MessageButton::No : m_answers.takeFirst();
        });
        setFileDialogHandler([this](QWidget *, const FileDialogRequest &request) {
            m_fileRequests.append(request);
            return m_fileAnswers.isEmpty() ? QString() : m_fileAnswers.takeFirst();
        });
    }

    void cleanup()
    {
        m_dialog.reset();
        m_state.reset();
        m_dir.reset();
        setMessageHandler({});
        setFileDialogHandler({});
    }

    void layout_namesTextsAndColumns()
    {
        showWithGames({});
        QCOMPARE(m_dialog->windowTitle(), QStringLiteral("Options"));
        QCOMPARE(list()->headerItem()->text(0), QStringLiteral("Name:"));
        QCOMPARE(list()->headerItem()->text(2), QStringLiteral("Game INI:"));
        QCOMPARE(list()->header()->sectionSize(0), 140);
        QCOMPARE(list()->header()->sectionSize(1), 130);
        QCOMPARE(list()->header()->sectionSize(2), 130);
        QCOMPARE(button("btnAdd")->text(), QStringLiteral("Add"));
        QCOMPARE(button("btnBrowseFolder")->toolTip(), QStringLiteral("Browse for folder"));
        QCOMPARE(button("btnBrowseIni")->toolTip(), QStringLiteral("Browse for Ini"));
        QVERIFY(!button("btnApply")->isEnabled());
        QVERIFY(!button("btnDelete")->isEnabled());
        QVERIFY(!button("btnDelAll")->isEnabled()); // no rows
        QVERIFY(!edit("txtIni")->isEnabled());
        QVERIFY(!button("btnBrowseIni")->isEnabled());
    }

    void show_fillsRowsAndSelectsCheckedGame()
    {
        m_state->bBackup = true;
        showWithGames({{QStringLiteral("Unreal"), QStringLiteral("/u"), QStringLiteral("Unreal.ini"), false},
                       {QStringLiteral("UT2004"), QStringLiteral("/ut"), QStringLiteral("UT2004.ini"), true}});
        QCOMPARE(list()->topLevelItemCount(), 2);
        QCOMPARE(row(1), (QStringList{QStringLiteral("UT2004"), QStringLiteral("/ut"), QStringLiteral("UT2004.ini")}));
        QCOMPARE(list()->currentItem(), list()->topLevelItem(1));
        QVERIFY(button("btnDelAll")->isEnabled());
        QVERIFY(m_dialog->findChild<QCheckBox *>(QStringLiteral("cbBackup"))->isChecked());
        QVERIFY(edit("txtGame")->text().isEmpty()); // the selection is not loaded into the boxes
        QCOMPARE(button("btnAdd")->text(), QStringLiteral("Add"));
    }

    void findGames_twoSubKeysSortedWithTheirInis()
    {
        const QString ut2004 = gameFolder(QStringLiteral("UT2004"), {QStringLiteral("UT2004.ini")});
        const QString unreal = gameFolder(QStringLiteral("Unreal"), {QStringLiteral("Unreal.ini"), QStringLiteral("UnrealTournament.ini")});
        m_dialog->setGameRegistry(std::make_shared<MemoryGameRegistry>(
            QList<InstalledApp>{{QStringLiteral("UT2004"), ut2004}, {QStringLiteral("Unreal"), unreal}}));
        showWithGames({{QStringLiteral("Old"), QStringLiteral("/old"), QStringLiteral("Old.ini"), false}});

        m_answers = {MessageButton::Yes};
        click("btnFindGames");
        QCOMPARE(m_messages.size(), 1);
        QCOMPARE(m_messages[0].kind, MessageKind::Question);
        QCOMPARE(m_messages[0].buttons, (QList<MessageButton>{MessageButton::Yes, MessageButton::No}));
        QVERIFY(m_messages[0].text.contains(QStringLiteral("\r\n")));

        // The rows there stay first; the games found follow, sorted by caption.
        QCOMPARE(list()->topLevelItemCount(), 3);
        QCOMPARE(row(0).value(0), QStringLiteral("Old"));
        QCOMPARE(row(1), (QStringList{QStringLiteral("Unreal"), unreal, QStringLiteral("Unreal.ini")}));
        QCOMPARE(row(2), (QStringList{QStringLiteral("UT2004"), ut2004, QStringLiteral("UT2004.ini")}));
        QCOMPARE(m_state->editor.rows[1].moreInis, QStringList{QStringLiteral("UnrealTournament.ini")});
        QVERIFY(list()->selectedItems().isEmpty()); // finding games chooses none of them
        QVERIFY(button("btnApply")->isEnabled());
        QVERIFY(button("btnDelAll")->isEnabled());
    }

    void findGames_answeredNoKeepsRows()
    {
        m_dialog->setGameRegistry(std::make_shared<MemoryGameRegistry>(QList<InstalledApp>{{QStringLiteral("New"), QString()}}));
        showWithGames({{QStringLiteral("Old"), QStringLiteral("/old"), QStringLiteral("Old.ini"), false}});
        click("btnFindGames");
        QCOMPARE(m_messages.size(), 1);
        QCOMPARE(row(0).value(0), QStringLiteral("Old"));
        QVERIFY(!button("btnApply")->isEnabled());
    }

    void findGames_gameWithoutKnownIniHasEmptyIniColumn()
    {
        const QString other = gameFolder(QStringLiteral("Other"), {QStringLiteral("Other.ini")});
        m_dialog->setGameRegistry(std::make_shared<MemoryGameRegistry>(
            QList<InstalledApp>{{QStringLiteral("Other"), other}, {QStringLiteral("NoFolder"), QString()}}));
        showWithGames({});
        m_answers = {MessageButton::Yes};
        click("btnFindGames");
        QCOMPARE(row(0), (QStringList{QStringLiteral("NoFolder"), QString(), QString()}));
        QCOMPARE(row(1), (QStringList{QStringLiteral("Other"), other, QString()}));
    }

    void add_withEmptyPathShowsMsg14AndAddsNothing()
    {
        showWithGames({});
        edit("txtGame")->setText(QStringLiteral("UT2004"));
        edit("txtIni")->setText(QStringLiteral("UT2004.ini"));
        click("btnAdd");
        QCOMPARE(m_messages.size(), 1);
        QCOMPARE(m_messages[0].kind, MessageKind::Question);
        QCOMPARE(m_messages[0].buttons, QList<MessageButton>{MessageButton::OK});
        QCOMPARE(m_messages[0].text, m_state->ui.text(QStringLiteral("Msg14")));
        QCOMPARE(list()->topLevelItemCount(), 0);
        QVERIFY(!button("btnApply")->isEnabled());
        QCOMPARE(edit("txtGame")->text(), QStringLiteral("UT2004")); // the input stays for correcting
    }

    void add_appendsRowAndClearsInput()
    {
        showWithGames({});
        QTest::keyClicks(edit("txtGame"), QStringLiteral("UT2004"));
        QTest::keyClicks(edit("txtPath"), QStringLiteral("/games/UT2004"));
        edit("txtIni")->setText(QStringLiteral("UT2004.ini"));
        click("btnAdd");
        QVERIFY(m_messages.isEmpty());
        QCOMPARE(row(0), (QStringList{QStringLiteral("UT2004"), QStringLiteral("/games/UT2004"), QStringLiteral("UT2004.ini")}));
        QVERIFY(edit("txtGame")->text().isEmpty());
        QVERIFY(edit("txtPath")->text().isEmpty());
        QVERIFY(button("btnApply")->isEnabled());
        QVERIFY(button("btnDelAll")->isEnabled());
    }

    void clickRow_editsThatRow()
    {
        showWithGames({{QStringLiteral("A"), QStringLiteral("/a"), QStringLiteral("A.ini"), false},
                       {QStringLiteral("B"), QStringLiteral("/b"), QStringLiteral("B.ini"), false}});
        clickRow(1);
        QCOMPARE(edit("txtGame")->text(), QStringLiteral("B"));
        QCOMPARE(edit("txtPath")->text(), QStringLiteral("/b"));
        QCOMPARE(edit("txtIni")->text(), QStringLiteral("B.ini"));
        QVERIFY(edit("txtIni")->isEnabled());
        QVERIFY(button("btnDelete")->isEnabled());
        QCOMPARE(button("btnAdd")->text(), QStringLiteral("Apply"));

        edit("txtGame")->setText(QStringLiteral("B renamed"));
        click("btnAdd");
        QCOMPARE(row(1), (QStringList{QStringLiteral("B renamed"), QStringLiteral("/b"), QStringLiteral("B.ini")}));
        QCOMPARE(row(0).value(0), QStringLiteral("A"));
        QCOMPARE(list()->topLevelItemCount(), 2);
        QCOMPARE(button("btnAdd")->text(), QStringLiteral("Add"));
        QVERIFY(edit("txtGame")->text().isEmpty());
        QVERIFY(button("btnApply")->isEnabled());
    }

    void keyboardSelection_loadsTheRowItEdits()
    {
        showWithGames({{QStringLiteral("A"), QStringLiteral("/a"), QStringLiteral("A.ini"), false},
                       {QStringLiteral("B"), QStringLiteral("/b"), QStringLiteral("B.ini"), false}});
        clickRow(0);
        list()->setFocus();
        QTest::keyClick(list(), Qt::Key_Down);
        QCOMPARE(edit("txtGame")->text(), QStringLiteral("B"));
        click("btnAdd");
        QCOMPARE(row(0).value(0), QStringLiteral("A"));
        QCOMPARE(row(1).value(0), QStringLiteral("B"));
    }

    void clickBesideRows_clearsInputAndReturnsToAddMode()
    {
        showWithGames({{QStringLiteral("A"), QStringLiteral("/a"), QStringLiteral("A.ini"), false}});
        clickRow(0);
        QCOMPARE(button("btnAdd")->text(), QStringLiteral("Apply"));
        QTest::mouseClick(list()->viewport(), Qt::LeftButton, {}, QPoint(10, list()->viewport()->height() - 5));
        QVERIFY(list()->selectedItems().isEmpty());
        QVERIFY(edit("txtGame")->text().isEmpty());
        QCOMPARE(button("btnAdd")->text(), QStringLiteral("Add"));
        QVERIFY(!button("btnDelete")->isEnabled());
        QVERIFY(!edit("txtIni")->isEnabled());
    }

    void delete_removesSelectedRow()
    {
        showWithGames({{QStringLiteral("A"), QStringLiteral("/a"), QStringLiteral("A.ini"), false},
                       {QStringLiteral("B"), QStringLiteral("/b"), QStringLiteral("B.ini"), false}});
        clickRow(0);
        click("btnDelete");
        QCOMPARE(list()->topLevelItemCount(), 1);
        QCOMPARE(row(0).value(0), QStringLiteral("B"));
        QVERIFY(!button("btnDelete")->isEnabled());
        QVERIFY(button("btnDelAll")->isEnabled());
        QVERIFY(button("btnApply")->isEnabled());
        QVERIFY(edit("txtGame")->text().isEmpty());
        clickRow(0);
        click("btnDelete");
        QVERIFY(!button("btnDelAll")->isEnabled());
    }

    // Delete All asks first, and empties only the dialog's rows: the main window changes
    // when the dialog is applied, and Cancel leaves the game table as it was.
    void deleteAll_asksAndTouchesOnlyTheRows()
    {
        showWithGames({{QStringLiteral("A"), QStringLiteral("/a"), QStringLiteral("A.ini"), true}});
        m_answers = {MessageButton::No};
        click("btnDelAll");
        QCOMPARE(m_messages.size(), 1);
        QCOMPARE(m_messages[0].kind, MessageKind::Question);
        QCOMPARE(list()->topLevelItemCount(), 1);

        m_answers = {MessageButton::Yes};
        click("btnDelAll");
        QCOMPARE(list()->topLevelItemCount(), 0);
        QCOMPARE(m_state->chooser.rowCount(), 1);
        QCOMPARE(m_state->chooser.currentIndex(), 0);
        QVERIFY(button("btnApply")->isEnabled());
        QVERIFY(!button("btnDelAll")->isEnabled());
        QVERIFY(!QFile::exists(m_state->settingsPath)); // nothing written before OK or Apply

        click("btnCancel");
        QCOMPARE(m_state->Games.size(), 1);
        QCOMPARE(m_state->chooser.rowCount(), 1);
        m_dialog->show();
        QCOMPARE(list()->topLevelItemCount(), 1);
    }

    // Finding nothing new says so and leaves the rows; what it finds joins the rows.
    void findGames_addsToRowsAndSaysWhenNothingIsNew()
    {
        const QString game = gameFolder(QStringLiteral("UT2004"), {QStringLiteral("UT2004.ini")});
        showWithGames({{QStringLiteral("Mine"), QStringLiteral("/a"), QStringLiteral("A.ini"), true}});
        m_dialog->setGameRegistry(std::make_shared<MemoryGameRegistry>(QList<InstalledApp>{{QStringLiteral("UT2004"), game}}));
        m_answers = {MessageButton::Yes};
        click("btnFindGames");
        QCOMPARE(list()->topLevelItemCount(), 2);
        QCOMPARE(row(0).value(0), QStringLiteral("Mine"));
        QCOMPARE(row(1).value(0), QStringLiteral("UT2004"));

        m_messages.clear();
        m_answers = {MessageButton::Yes};
        click("btnFindGames");
        QCOMPARE(m_messages.size(), 2);
        QCOMPARE(m_messages[1].kind, MessageKind::Information);
        QCOMPARE(list()->topLevelItemCount(), 2);
    }

    // A ticked backup box is a setting to keep: OK stores it without any other change.
    void backupTickedThenOK_isStoredAndShownAgain()
    {
        showWithGames({{QStringLiteral("A"), QStringLiteral("/a"), QStringLiteral("A.ini"), true}});
        m_dialog->findChild<QCheckBox *>(QStringLiteral("cbBackup"))->click();
        QVERIFY(button("btnApply")->isEnabled());
        click("btnOK");
        QVERIFY(m_state->bBackup);
        QCOMPARE(IniStore(m_state->settingsPath).ReadString(QStringLiteral("Compiler"), QStringLiteral("bBackup")), QStringLiteral("True"));
        m_dialog->show();
        QVERIFY(m_dialog->findChild<QCheckBox *>(QStringLiteral("cbBackup"))->isChecked());
    }

    void browseFolder_cancelEmptiesPathAndKeepsIniControls()
    {
        showWithGames({});
        edit("txtPath")->setText(QStringLiteral("/typed"));
        click("btnBrowseFolder");
        QCOMPARE(m_fileRequests.size(), 1);
        QCOMPARE(m_fileRequests[0].mode, FileDialogRequest::Mode::ExistingFolder);
        QCOMPARE(m_fileRequests[0].title, QStringLiteral("Browse for folder"));
        QVERIFY(edit("txtPath")->text().isEmpty());
        QVERIFY(!edit("txtIni")->isEnabled());

        m_fileAnswers = {m_dir->path()};
        click("btnBrowseFolder");
        QCOMPARE(edit("txtPath")->text(), QDir::toNativeSeparators(m_dir->path()));
        QVERIFY(edit("txtIni")->isEnabled());
        QVERIFY(button("btnBrowseIni")->isEnabled());

        click("btnBrowseFolder"); // cancelled again
        QVERIFY(edit("txtPath")->text().isEmpty());
        QVERIFY(edit("txtIni")->isEnabled());
    }

    void browseIni_startsInSystemFolderAndTakesFileName()
    {
        const QString game = gameFolder(QStringLiteral("UT2004"), {QStringLiteral("UT2004.ini")});
        showWithGames({});
        m_fileAnswers = {game};
        click("btnBrowseFolder");
        m_fileAnswers = {game + QStringLiteral("/System/UT2004.ini")};
        click("btnBrowseIni");
        QCOMPARE(m_fileRequests.size(), 2);
        QCOMPARE(m_fileRequests[1].mode, FileDialogRequest::Mode::OpenFile);
        QCOMPARE(m_fileRequests[1].filter, QStringLiteral("Ini Files (*.ini)"));
        QCOMPARE(QDir::cleanPath(m_fileRequests[1].folder), QDir::cleanPath(game + QStringLiteral("/System")));
        QCOMPARE(edit("txtIni")->text(), QStringLiteral("UT2004.ini"));

        click("btnBrowseIni"); // cancelled: the name stays
        QCOMPARE(edit("txtIni")->text(), QStringLiteral("UT2004.ini"));
    }

    void apply_withSecondRowSelectedLoadsThatGame()
    {
        const QString a = gameFolder(QStringLiteral("A"), {QStringLiteral("A.ini")}, {QStringLiteral("Core"), QStringLiteral("AMod")});
        const QString b = gameFolder(QStringLiteral("B"), {QStringLiteral("B.ini")}, {QStringLiteral("Core"), QStringLiteral("BMod")});
        showWithGames({{QStringLiteral("A"), a, QStringLiteral("A.ini"), true}, {QStringLiteral("B"), b, QStringLiteral("B.ini"), false}});
        QSignalSpy applied(m_dialog.get(), &TfrmOptions::gamesApplied);

        clickRow(1);
        edit("txtGame")->setText(QStringLiteral("B"));
        click("btnAdd"); // stores the row unchanged and enables Apply
        QVERIFY(button("btnApply")->isEnabled());
        click("btnApply");

        QCOMPARE(applied.count(), 1);
        QCOMPARE(m_state->chooser.stringList(), (QStringList{QStringLiteral("A"), QStringLiteral("B")}));
        QCOMPARE(m_state->chooser.currentIndex(), 1);
        QCOMPARE(m_state->SelectedGameIndex(), 1);
        QCOMPARE(m_state->GamePath(), b);
        QCOMPARE(m_state->packages.names(), (QStringList{QStringLiteral("Core"), QStringLiteral("BMod")}));
        QVERIFY(!button("btnApply")->isEnabled());
        QVERIFY(!edit("txtIni")->isEnabled());
        IniStore settings(m_state->settingsPath);
        QCOMPARE(settings.ReadInteger(QStringLiteral("InstalledGames"), QStringLiteral("NumGames"), 0), 2);
        QVERIFY(m_dialog->isVisible());
    }

    void apply_writeFailureIsShownAndKeepsApplyEnabled()
    {
        m_state->settingsPath = m_dir->filePath(QStringLiteral("missing/folder/kelvo.ini"));
        showWithGames({});
        edit("txtGame")->setText(QStringLiteral("A"));
        edit("txtPath")->setText(QStringLiteral("/a"));
        edit("txtIni")->setText(QStringLiteral("A.ini"));
        click("btnAdd");
        click("btnApply");
        QCOMPARE(m_messages.size(), 1);
        QCOMPARE(m_messages[0].kind, MessageKind::Critical);
        QVERIFY(button("btnApply")->isEnabled());
        // The table is in use; the file is written again at the next Apply or at exit.
        QCOMPARE(m_state->chooser.rowCount(), 1);
    }

    void ok_withApplyDisabledDoesNotWriteSettings()
    {
        showWithGames({{QStringLiteral("A"), QStringLiteral("/a"), QStringLiteral("A.ini"), false},
                       {QStringLiteral("B"), QStringLiteral("/b"), QStringLiteral("B.ini"), false}});
        clickRow(1);
        click("btnOK");
        QVERIFY(!m_dialog->isVisible());
        QVERIFY(!QFile::exists(m_state->settingsPath));
        QCOMPARE(m_state->chooser.currentIndex(), 1);
        QCOMPARE(m_state->SelectedGameIndex(), 1);
    }

    void ok_withApplyEnabledWritesSettings()
    {
        showWithGames({});
        m_dialog->findChild<QCheckBox *>(QStringLiteral("cbBackup"))->click();
        edit("txtGame")->setText(QStringLiteral("A"));
        edit("txtPath")->setText(QStringLiteral("/a"));
        edit("txtIni")->setText(QStringLiteral("A.ini"));
        click("btnAdd");
        click("btnOK");
        QVERIFY(!m_dialog->isVisible());
        IniStore settings(m_state->settingsPath);
        QCOMPARE(settings.ReadString(QStringLiteral("InstalledGames"), QStringLiteral("Game0")), QStringLiteral("A|/a|A.ini|False"));
        QCOMPARE(settings.ReadString(QStringLiteral("Compiler"), QStringLiteral("bBackup")), QStringLiteral("True"));
        QVERIFY(m_state->bBackup);
    }

    void cancel_keepsRowEditsUntilNextShowing()
    {
        showWithGames({{QStringLiteral("A"), QStringLiteral("/a"), QStringLiteral("A.ini"), false}});
        m_answers = {MessageButton::Yes};
        click("btnDelAll");
        click("btnCancel");
        QVERIFY(!m_dialog->isVisible());
        QVERIFY(m_state->editor.rows.isEmpty());
        QCOMPARE(m_state->Games.size(), 1);
        m_dialog->show();
        QCOMPARE(list()->topLevelItemCount(), 1);
    }

    void openFromMain_marksChosenGame()
    {
        applyGameTable(*m_state,
                       {{QStringLiteral("A"), QStringLiteral("/a"), QStringLiteral("A.ini"), true},
                        {QStringLiteral("B"), QStringLiteral("/b"), QStringLiteral("B.ini"), false}},
                       1);
        QTreeWidgetItem *current = nullptr;
        QTimer::singleShot(0, this, [&] {
            current = list()->currentItem();
            m_dialog->reject();
        });
        m_dialog->openFromMain();
        QVERIFY(current);
        QCOMPARE(current->text(0), QStringLiteral("B"));
    }

    void applyLanguage_setsTextsAndAddModeCaption()
    {
        UiText &ui = m_state->ui;
        ui.setLoaded(true);
        ui.set(QStringLiteral("Options"), QStringLiteral("Optionen"));
        ui.set(QStringLiteral("Name"), QStringLiteral("Spiel:"));
        ui.set(QStringLiteral("Add"), QStringLiteral("Hinzufügen"));
        ui.set(QStringLiteral("Apply"), QStringLiteral("Übernehmen"));
        ui.set(QStringLiteral("BrowseFolder"), QStringLiteral("Ordner wählen"));
        m_dialog->applyLanguage();
        showWithGames({{QStringLiteral("A"), QStringLiteral("/a"), QStringLiteral("A.ini"), false}});
        QCOMPARE(m_dialog->windowTitle(), QStringLiteral("Optionen"));
        QCOMPARE(list()->headerItem()->text(0), QStringLiteral("Spiel:"));
        QCOMPARE(m_dialog->findChild<QWidget *>(QStringLiteral("lbGame"))->property("text").toString(), QStringLiteral("Spiel:"));
        QCOMPARE(button("btnApply")->text(), QStringLiteral("Übernehmen"));
        QCOMPARE(button("btnBrowseFolder")->toolTip(), QStringLiteral("Ordner wählen"));
        QCOMPARE(button("btnAdd")->text(), QStringLiteral("Hinzufügen"));
        clickRow(0);
        QCOMPARE(button("btnAdd")->text(), QStringLiteral("Übernehmen"));
        QVERIFY(button("btnDelete")->text().isEmpty()); // a key the file lacks
    }
};

QTEST_MAIN(TestOptions)
#include "tst_options.moc"
