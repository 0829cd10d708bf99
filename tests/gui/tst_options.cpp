/*
 * Drives a real options dialog with simulated clicks and typing, then checks its rows and buttons,
 * the application state behind it and the settings file. Each test works on its own temporary
 * folder, state and dialog. Handlers stand in for message boxes and file choosers: they record the
 * request and hand out the next prepared answer, so answers must be queued before the click that
 * needs them. Edits live in the dialog's rows until Apply or OK carries them into the state and
 * the file, and the tests look at both sides of that border.
 */
#include "core/AppState.h"
#include "core/IniStore.h"
#include "core/LineFile.h"
#include "games/EditorCommand.h"
#include "games/GameRegistry.h"
#include "packages/GameSelection.h"
#include "support/TestSupport.h"
#include "ui/Dialogs.h"
#include "ui/fOptions.h"

#include <QAccessible>
#include <QCheckBox>
#include <QDir>
#include <QHeaderView>
#include <QLabel>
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
    // The settings path lies in this folder and the dialog works on the state, so the three are
    // created in this order and destroyed in reverse.
    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<AppState> m_state;
    std::unique_ptr<TfrmOptions> m_dialog;
    QList<MessageRequest> m_messages;
    // Taken from the front, one for each message. With a single Yes queued, the first question
    // gets Yes and a second one gets No.
    QList<MessageButton> m_answers; // No once they run out
    QList<FileDialogRequest> m_fileRequests;
    QStringList m_fileAnswers; // cancelled once they run out

    // Controls are found by object name. A name the dialog does not have gives a null pointer, so
    // renaming a control there means renaming it here.
    QTreeWidget *list() const { return m_dialog->findChild<QTreeWidget *>(QStringLiteral("GameList")); }
    QLineEdit *edit(const char *name) const { return m_dialog->findChild<QLineEdit *>(QLatin1String(name)); }
    QAbstractButton *button(const char *name) const { return m_dialog->findChild<QAbstractButton *>(QLatin1String(name)); }
    // Sends mouse events as a user's click does, so a disabled button does not react.
    void click(const char *name) { QTest::mouseClick(button(name), Qt::LeftButton); }

    // Makes a folder with a System folder inside and writes the same content to each INI named.
    // The packages Core and AMod, for example, give the section line followed by EditPackages=Core
    // and EditPackages=AMod. Without INI names only the folders are made and the packages go
    // unused. Returns the game folder, not its System folder.
    QString gameFolder(const QString &name, const QStringList &inis, const QStringList &packages = {})
    {
        const QString folder = m_dir->filePath(name);
        // mkpath() also creates the missing parents, so one call makes both folders.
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
        // A missing row gives an empty list, so a comparison fails with a readable difference
        // instead of crashing.
        return item ? QStringList { item->text(0), item->text(1), item->text(2) } : QStringList();
    }

    // Adds a row through the boxes, as the user does.
    void addThroughBoxes(const QString &name, const QString &path, const QString &ini)
    {
        edit("txtGame")->setText(name);
        edit("txtPath")->setText(path);
        // Set after the path, because a path can fill an empty INI box by itself.
        edit("txtIni")->setText(ini);
        click("btnAdd");
        // A message would mean the row was refused. The check covers all messages since the last
        // clear, so call this only while none is recorded.
        QVERIFY(m_messages.isEmpty());
    }

    void clickRow(int i)
    {
        // The rectangle is in viewport coordinates, and the viewport is also the widget that takes
        // the mouse events, so the click must go there and not to the list itself.
        const QRect rect = list()->visualItemRect(list()->topLevelItem(i));
        QTest::mouseClick(list()->viewport(), Qt::LeftButton, {}, rect.center());
    }

    // The table installed as at start-up: the game marked Checked is chosen.
    void showWithGames(const QList<GameEntry> &games)
    {
        int chosen = -1;
        for (int i = 0; i < games.size(); ++i) {
            // The last checked entry wins, and -1 remains when none is checked. For the flags
            // false, true the chosen index is 1.
            if (games[i].Checked)
                chosen = i;
        }
        // Must come before show(), since the dialog fills its rows from the state when it is
        // shown.
        applyGameTable(*m_state, games, chosen);
        m_dialog->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_dialog.get()));
    }

private Q_SLOTS:
    // Gives the test a fresh folder, state and dialog, and empties the recorded requests and the
    // queued answers.
    void init()
    {
        m_dir = std::make_unique<QTemporaryDir>();
        m_state = std::make_unique<AppState>();
        // Only the path is set; the file does not exist yet. Some tests rely on that to prove
        // nothing was written.
        m_state->settingsPath = m_dir->filePath(QStringLiteral("kelvo.ini"));
        // The dialog wants a source for the window settings. There is no main window here, so
        // default values are supplied.
        m_dialog = std::make_unique<TfrmOptions>(*m_state, [] { return WindowSettings {}; });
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
            // An empty string is how a cancelled chooser is reported.
            return m_fileAnswers.isEmpty() ? QString() : m_fileAnswers.takeFirst();
        });
    }

    void cleanup()
    {
        // The dialog goes first because it refers to the state. The handlers stay until the end,
        // so no real box can open while the objects are destroyed.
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
        // The widths at the size the dialog opens with. Only the middle column grows when the
        // dialog is enlarged.
        QCOMPARE(list()->header()->sectionSize(0), 140);
        QCOMPARE(list()->header()->sectionSize(1), 130);
        QCOMPARE(list()->header()->sectionSize(2), 130);
        QCOMPARE(button("btnAdd")->text(), QStringLiteral("Add"));
        QCOMPARE(button("btnBrowseFolder")->toolTip(), QStringLiteral("Browse for folder"));
        QCOMPARE(button("btnBrowseIni")->toolTip(), QStringLiteral("Browse for Ini"));
        // With no rows and no changes there is nothing to apply or delete, and the INI controls
        // wait for a folder in the path box.
        QVERIFY(!button("btnApply")->isEnabled());
        QVERIFY(!button("btnDelete")->isEnabled());
        QVERIFY(!button("btnDelAll")->isEnabled()); // no rows
        QVERIFY(!edit("txtIni")->isEnabled());
        QVERIFY(!button("btnBrowseIni")->isEnabled());
    }

    void show_fillsRowsAndSelectsCheckedGame()
    {
        // Set before showing, because the check box takes its state from here when the dialog
        // appears.
        m_state->bBackup = true;
        showWithGames({ { QStringLiteral("Unreal"), QStringLiteral("/u"), QStringLiteral("Unreal.ini"), false },
            { QStringLiteral("UT2004"), QStringLiteral("/ut"), QStringLiteral("UT2004.ini"), true } });
        QCOMPARE(list()->topLevelItemCount(), 2);
        QCOMPARE(row(1), (QStringList { QStringLiteral("UT2004"), QStringLiteral("/ut"), QStringLiteral("UT2004.ini") }));
        // The row marked as checked, the second one here, becomes the current row.
        QCOMPARE(list()->currentItem(), list()->topLevelItem(1));
        QVERIFY(button("btnDelAll")->isEnabled());
        QVERIFY(m_dialog->findChild<QCheckBox *>(QStringLiteral("cbBackup"))->isChecked());
        QVERIFY(edit("txtGame")->text().isEmpty()); // the selection is not loaded into the boxes
        QCOMPARE(button("btnAdd")->text(), QStringLiteral("Add"));
    }

    // Looks for installed games in a registry kept in memory and checks where the new rows go, how
    // they are sorted and what happens to a second INI.
    void findGames_twoSubKeysSortedWithTheirInis()
    {
        const QString ut2004 = gameFolder(QStringLiteral("UT2004"), { QStringLiteral("UT2004.ini") });
        // Two known INIs in one folder must not lead to two rows.
        const QString unreal
            = gameFolder(QStringLiteral("Unreal"), { QStringLiteral("Unreal.ini"), QStringLiteral("UnrealTournament.ini") });
        m_dialog->setGameRegistry(std::make_shared<MemoryGameRegistry>(
            QList<InstalledApp> { { QStringLiteral("UT2004"), ut2004 }, { QStringLiteral("Unreal"), unreal } }));
        showWithGames({ { QStringLiteral("Old"), QStringLiteral("/old"), QStringLiteral("Old.ini"), false } });

        m_answers = { MessageButton::Yes };
        click("btnFindGames");
        QCOMPARE(m_messages.size(), 1);
        QCOMPARE(m_messages[0].kind, MessageKind::Question);
        QCOMPARE(m_messages[0].buttons, (QList<MessageButton> { MessageButton::Yes, MessageButton::No }));
        QVERIFY(m_messages[0].text.contains(QStringLiteral("\r\n")));

        // The rows there stay first; the games found follow, sorted by caption.
        QCOMPARE(list()->topLevelItemCount(), 3);
        QCOMPARE(row(0).value(0), QStringLiteral("Old"));
        // Sorting ignores case: n comes before t, so Unreal stands before UT2004. By character
        // codes the capital T would come before the small n and the two rows would change places.
        QCOMPARE(row(1), (QStringList { QStringLiteral("Unreal"), unreal, QStringLiteral("Unreal.ini") }));
        QCOMPARE(row(2), (QStringList { QStringLiteral("UT2004"), ut2004, QStringLiteral("UT2004.ini") }));
        // The row shows the first INI, and the other one from the same folder is kept beside it.
        QCOMPARE(m_state->editor.rows[1].moreInis, QStringList { QStringLiteral("UnrealTournament.ini") });
        QVERIFY(list()->selectedItems().isEmpty()); // finding games chooses none of them
        QVERIFY(button("btnApply")->isEnabled());
        QVERIFY(button("btnDelAll")->isEnabled());
    }

    void findGames_answeredNoKeepsRows()
    {
        m_dialog->setGameRegistry(
            std::make_shared<MemoryGameRegistry>(QList<InstalledApp> { { QStringLiteral("New"), QString() } }));
        showWithGames({ { QStringLiteral("Old"), QStringLiteral("/old"), QStringLiteral("Old.ini"), false } });
        // No answer is queued, so the handler says No. The registry does hold a new game, which
        // shows that the answer alone kept it out.
        click("btnFindGames");
        // Just the question; a search that was declined reports no result.
        QCOMPARE(m_messages.size(), 1);
        QCOMPARE(row(0).value(0), QStringLiteral("Old"));
        QVERIFY(!button("btnApply")->isEnabled());
    }

    // The folder does hold Other.ini, but that is not a name the search knows, so the column stays
    // empty instead of showing a guess. An entry without a folder is still listed, with an empty
    // path.
    void findGames_gameWithoutKnownIniHasEmptyIniColumn()
    {
        const QString other = gameFolder(QStringLiteral("Other"), { QStringLiteral("Other.ini") });
        m_dialog->setGameRegistry(std::make_shared<MemoryGameRegistry>(
            QList<InstalledApp> { { QStringLiteral("Other"), other }, { QStringLiteral("NoFolder"), QString() } }));
        showWithGames({});
        m_answers = { MessageButton::Yes };
        click("btnFindGames");
        QCOMPARE(row(0), (QStringList { QStringLiteral("NoFolder"), QString(), QString() }));
        QCOMPARE(row(1), (QStringList { QStringLiteral("Other"), other, QString() }));
    }

    // An empty field is something to correct, not a question: a warning under the
    // platform's own title.
    void add_withEmptyPathShowsMsg14AndAddsNothing()
    {
        showWithGames({});
        // Two of the three boxes are filled, so the missing path alone is enough to refuse the
        // row.
        edit("txtGame")->setText(QStringLiteral("UT2004"));
        edit("txtIni")->setText(QStringLiteral("UT2004.ini"));
        click("btnAdd");
        QCOMPARE(m_messages.size(), 1);
        QCOMPARE(m_messages[0].kind, MessageKind::Question); // a question's look, OK only
        QCOMPARE(m_messages[0].buttons, QList<MessageButton> { MessageButton::OK });
        QCOMPARE(m_messages[0].text, m_state->ui.text(Msg::FillInGame));
        QCOMPARE(list()->topLevelItemCount(), 0);
        QVERIFY(!button("btnApply")->isEnabled());
        QCOMPARE(edit("txtGame")->text(), QStringLiteral("UT2004")); // the input stays for correcting
    }

    // The counterpart of a refused row: the row is added without a message, the boxes are emptied
    // for the next game, and Apply and Delete All become usable.
    void add_appendsRowAndClearsInput()
    {
        showWithGames({});
        QTest::keyClicks(edit("txtGame"), QStringLiteral("UT2004"));
        QTest::keyClicks(edit("txtPath"), QStringLiteral("/games/UT2004"));
        edit("txtIni")->setText(QStringLiteral("UT2004.ini"));
        click("btnAdd");
        QVERIFY(m_messages.isEmpty());
        QCOMPARE(
            row(0), (QStringList { QStringLiteral("UT2004"), QStringLiteral("/games/UT2004"), QStringLiteral("UT2004.ini") }));
        QVERIFY(edit("txtGame")->text().isEmpty());
        QVERIFY(edit("txtPath")->text().isEmpty());
        QVERIFY(button("btnApply")->isEnabled());
        QVERIFY(button("btnDelAll")->isEnabled());
    }

    void clickRow_editsThatRow()
    {
        showWithGames({ { QStringLiteral("A"), QStringLiteral("/a"), QStringLiteral("A.ini"), false },
            { QStringLiteral("B"), QStringLiteral("/b"), QStringLiteral("B.ini"), false } });
        // Clicking loads the row into the boxes and turns the Add button into Change.
        clickRow(1);
        QCOMPARE(edit("txtGame")->text(), QStringLiteral("B"));
        QCOMPARE(edit("txtPath")->text(), QStringLiteral("/b"));
        QCOMPARE(edit("txtIni")->text(), QStringLiteral("B.ini"));
        QVERIFY(edit("txtIni")->isEnabled());
        QVERIFY(button("btnDelete")->isEnabled());
        // One Apply: editing a row is Change.
        QCOMPARE(button("btnAdd")->text(), QStringLiteral("Change"));

        edit("txtGame")->setText(QStringLiteral("B renamed"));
        // The same button now writes back to row 1 instead of appending, so the count stays 2.
        // After that the dialog is in add mode again, with empty boxes.
        click("btnAdd");
        QCOMPARE(row(1), (QStringList { QStringLiteral("B renamed"), QStringLiteral("/b"), QStringLiteral("B.ini") }));
        QCOMPARE(row(0).value(0), QStringLiteral("A"));
        QCOMPARE(list()->topLevelItemCount(), 2);
        QCOMPARE(button("btnAdd")->text(), QStringLiteral("Add"));
        QVERIFY(edit("txtGame")->text().isEmpty());
        QVERIFY(button("btnApply")->isEnabled());
    }

    // The boxes must follow the selection however it moves. If they still held A after the Down
    // key, the click on Change would write A over row B.
    void keyboardSelection_loadsTheRowItEdits()
    {
        showWithGames({ { QStringLiteral("A"), QStringLiteral("/a"), QStringLiteral("A.ini"), false },
            { QStringLiteral("B"), QStringLiteral("/b"), QStringLiteral("B.ini"), false } });
        clickRow(0);
        list()->setFocus();
        // Moves from row 0 to row 1 without any mouse event.
        QTest::keyClick(list(), Qt::Key_Down);
        QCOMPARE(edit("txtGame")->text(), QStringLiteral("B"));
        click("btnAdd");
        QCOMPARE(row(0).value(0), QStringLiteral("A"));
        QCOMPARE(row(1).value(0), QStringLiteral("B"));
    }

    void clickBesideRows_clearsInputAndReturnsToAddMode()
    {
        showWithGames({ { QStringLiteral("A"), QStringLiteral("/a"), QStringLiteral("A.ini"), false } });
        clickRow(0);
        QCOMPARE(button("btnAdd")->text(), QStringLiteral("Change"));
        // A point 5 pixels above the lower edge of the list, well below the only row. It works as
        // long as the rows do not fill the list.
        QTest::mouseClick(list()->viewport(), Qt::LeftButton, {}, QPoint(10, list()->viewport()->height() - 5));
        QVERIFY(list()->selectedItems().isEmpty());
        QVERIFY(edit("txtGame")->text().isEmpty());
        QCOMPARE(button("btnAdd")->text(), QStringLiteral("Add"));
        QVERIFY(!button("btnDelete")->isEnabled());
        QVERIFY(!edit("txtIni")->isEnabled());
    }

    void delete_removesSelectedRow()
    {
        showWithGames({ { QStringLiteral("A"), QStringLiteral("/a"), QStringLiteral("A.ini"), false },
            { QStringLiteral("B"), QStringLiteral("/b"), QStringLiteral("B.ini"), false } });
        clickRow(0);
        click("btnDelete");
        QCOMPARE(list()->topLevelItemCount(), 1);
        QCOMPARE(row(0).value(0), QStringLiteral("B"));
        // Nothing is selected after deleting, so the button is off until another row is clicked.
        QVERIFY(!button("btnDelete")->isEnabled());
        QVERIFY(button("btnDelAll")->isEnabled());
        QVERIFY(button("btnApply")->isEnabled());
        QVERIFY(edit("txtGame")->text().isEmpty());
        // B has moved up to index 0. Deleting it as well leaves no rows, and that turns Delete All
        // off.
        clickRow(0);
        click("btnDelete");
        QVERIFY(!button("btnDelAll")->isEnabled());
    }

    // Delete All asks first, and empties only the dialog's rows: the main window changes
    // when the dialog is applied, and Cancel leaves the game table as it was.
    void deleteAll_asksAndTouchesOnlyTheRows()
    {
        showWithGames({ { QStringLiteral("A"), QStringLiteral("/a"), QStringLiteral("A.ini"), true } });
        m_answers = { MessageButton::No };
        click("btnDelAll");
        QCOMPARE(m_messages.size(), 1);
        QCOMPARE(m_messages[0].kind, MessageKind::Question);
        QCOMPARE(list()->topLevelItemCount(), 1);

        m_answers = { MessageButton::Yes };
        click("btnDelAll");
        QCOMPARE(list()->topLevelItemCount(), 0);
        // The chooser of the main window still has its game and its choice, although the dialog
        // shows no rows.
        QCOMPARE(m_state->chooser.rowCount(), 1);
        QCOMPARE(m_state->chooser.currentIndex(), 0);
        QVERIFY(button("btnApply")->isEnabled());
        QVERIFY(!button("btnDelAll")->isEnabled());
        QVERIFY(!QFile::exists(m_state->settingsPath)); // nothing written before OK or Apply

        m_answers = { MessageButton::Yes }; // drop the changes
        click("btnCancel");
        QCOMPARE(m_state->Games.size(), 1);
        QCOMPARE(m_state->chooser.rowCount(), 1);
        // Showing again fills the rows from the state, so the deleted row is back.
        m_dialog->show();
        QCOMPARE(list()->topLevelItemCount(), 1);
    }

    // Finding nothing new says so and leaves the rows; what it finds joins the rows.
    void findGames_addsToRowsAndSaysWhenNothingIsNew()
    {
        const QString game = gameFolder(QStringLiteral("UT2004"), { QStringLiteral("UT2004.ini") });
        showWithGames({ { QStringLiteral("Mine"), QStringLiteral("/a"), QStringLiteral("A.ini"), true } });
        // Set after the dialog is shown, which is early enough because the search starts with the
        // click.
        m_dialog->setGameRegistry(
            std::make_shared<MemoryGameRegistry>(QList<InstalledApp> { { QStringLiteral("UT2004"), game } }));
        m_answers = { MessageButton::Yes };
        click("btnFindGames");
        QCOMPARE(list()->topLevelItemCount(), 2);
        QCOMPARE(row(0).value(0), QStringLiteral("Mine"));
        QCOMPARE(row(1).value(0), QStringLiteral("UT2004"));

        // Starts the count afresh: the question becomes entry 0 and the notice entry 1.
        m_messages.clear();
        m_answers = { MessageButton::Yes };
        click("btnFindGames");
        QCOMPARE(m_messages.size(), 2);
        QCOMPARE(m_messages[1].kind, MessageKind::Information);
        // The second search finds the same game again and must not add it twice.
        QCOMPARE(list()->topLevelItemCount(), 2);
    }

    // One box starts off and the other on, so the click is tried in both directions. The last
    // column is the value after the click.
    void optionBoxClickedThenOK_isStoredAndShownAgain_data()
    {
        QTest::addColumn<QString>("box");
        QTest::addColumn<QString>("section");
        QTest::addColumn<QString>("key");
        QTest::addColumn<bool>("stored");
        QTest::newRow("backup, off at first")
            << QStringLiteral("cbBackup") << QStringLiteral("Compiler") << QStringLiteral("bBackup") << true;
        QTest::newRow("notices, on at first")
            << QStringLiteral("cbNotify") << QStringLiteral("Main") << QStringLiteral("bNotify") << false;
    }

    // A clicked option box is a setting to keep: OK stores it without any other change.
    void optionBoxClickedThenOK_isStoredAndShownAgain()
    {
        QFETCH(QString, box);
        QFETCH(QString, section);
        QFETCH(QString, key);
        QFETCH(bool, stored);
        showWithGames({ { QStringLiteral("A"), QStringLiteral("/a"), QStringLiteral("A.ini"), true } });
        auto *check = m_dialog->findChild<QCheckBox *>(box);
        // The box must start on the opposite value, or a single click could not lead to the
        // expected one.
        QCOMPARE(check->isChecked(), !stored);
        // A screen reader needs a name for the box, so an empty one counts as a failure.
        QVERIFY(!QAccessible::queryAccessibleInterface(check)->text(QAccessible::Name).isEmpty());
        check->click();
        QVERIFY(button("btnApply")->isEnabled());
        click("btnOK");
        // Each box has its own field in the state; this picks the one belonging to the box under
        // test.
        QCOMPARE(box == QStringLiteral("cbBackup") ? m_state->bBackup : m_state->bNotify, stored);
        // The file holds the words True and False, in the section and under the key given by the
        // data row.
        QCOMPARE(
            IniStore(m_state->settingsPath).ReadString(section, key), stored ? QStringLiteral("True") : QStringLiteral("False"));
        m_dialog->show();
        QCOMPARE(m_dialog->findChild<QCheckBox *>(box)->isChecked(), stored);
    }

    // Cancelling the chooser is no answer: the path in the box stays, and so do the
    // INI controls it enabled.
    void browseFolder_cancelKeepsThePath()
    {
        showWithGames({});
        // No file answer is queued, so the first click is a cancelled chooser on an empty box: the
        // path stays empty and the INI controls stay off.
        click("btnBrowseFolder");
        QCOMPARE(m_fileRequests.size(), 1);
        QCOMPARE(m_fileRequests[0].mode, FileDialogRequest::Mode::ExistingFolder);
        QCOMPARE(m_fileRequests[0].title, QStringLiteral("Browse for folder"));
        QVERIFY(edit("txtPath")->text().isEmpty());
        QVERIFY(!edit("txtIni")->isEnabled());

        m_fileAnswers = { m_dir->path() };
        click("btnBrowseFolder");
        // The chooser returns forward slashes, while the box shows the separators of the platform.
        QCOMPARE(edit("txtPath")->text(), QDir::toNativeSeparators(m_dir->path()));
        QVERIFY(edit("txtIni")->isEnabled());
        QVERIFY(button("btnBrowseIni")->isEnabled());

        edit("txtPath")->setText(QStringLiteral("/typed"));
        click("btnBrowseFolder"); // cancelled
        QCOMPARE(edit("txtPath")->text(), QStringLiteral("/typed"));
        QVERIFY(edit("txtIni")->isEnabled());
    }

    // However the folder gets into the box, the INI box becomes usable and, while it is
    // empty, takes the first game INI the folder's System folder holds.
    void folder_typedPastedOrChosen_enablesAndDetectsTheIni_data()
    {
        QTest::addColumn<QString>("how");
        QTest::newRow("typed") << QStringLiteral("typed");
        QTest::newRow("pasted") << QStringLiteral("pasted");
        QTest::newRow("chosen") << QStringLiteral("chosen");
    }
    void folder_typedPastedOrChosen_enablesAndDetectsTheIni()
    {
        QFETCH(QString, how);
        // System.ini lies beside the game INI, so detection must tell the two apart. The small
        // letters check that the name is matched without regard to case.
        const QString game = gameFolder(QStringLiteral("UT2004"), { QStringLiteral("ut2004.ini"), QStringLiteral("System.ini") });
        showWithGames({});
        QVERIFY(!edit("txtIni")->isEnabled());
        const QString native = QDir::toNativeSeparators(game);
        if (how == QLatin1String("typed")) {
            // Every key changes the text, so the box passes through many partial paths before the
            // whole folder is there.
            QTest::keyClicks(edit("txtPath"), native);
        } else if (how == QLatin1String("pasted")) {
            // What a paste does to the box: the whole text arrives in one go.
            edit("txtPath")->insert(native);
        } else {
            m_fileAnswers = { game };
            click("btnBrowseFolder");
        }
        QCOMPARE(edit("txtPath")->text(), native);
        QVERIFY(edit("txtIni")->isEnabled());
        QVERIFY(button("btnBrowseIni")->isEnabled());
        // Detection may come a little after the text changes. QTRY_COMPARE keeps the event loop
        // running until the name appears or the time is up.
        QTRY_COMPARE(edit("txtIni")->text(), QStringLiteral("ut2004.ini")); // spelt as the file is
        QCOMPARE(edit("txtPath")->toolTip(), native);

        // Emptying the box takes the INI controls away again.
        edit("txtPath")->clear();
        QVERIFY(!edit("txtIni")->isEnabled());
    }

    // Detection fills an empty INI box and replaces only what it put there itself.
    void detectedIni_neverReplacesTheUsersName()
    {
        const QString ut2004 = gameFolder(QStringLiteral("UT2004"), { QStringLiteral("UT2004.ini") });
        const QString unreal = gameFolder(QStringLiteral("Unreal"), { QStringLiteral("Unreal.ini") });
        const QString other = gameFolder(QStringLiteral("Other"), { QStringLiteral("Other.ini") });
        showWithGames({});
        m_fileAnswers = { ut2004, unreal, other, ut2004 };
        click("btnBrowseFolder");
        QCOMPARE(edit("txtIni")->text(), QStringLiteral("UT2004.ini"));
        click("btnBrowseFolder");
        QCOMPARE(edit("txtIni")->text(), QStringLiteral("Unreal.ini")); // the other folder's INI
        click("btnBrowseFolder");
        QVERIFY(edit("txtIni")->text().isEmpty()); // none known here; Unreal.ini was not this folder's

        // Typed by hand, so from here on the text is the user's, even though it was detection that
        // left the box empty.
        QTest::keyClicks(edit("txtIni"), QStringLiteral("Other.ini"));
        click("btnBrowseFolder");
        QCOMPARE(edit("txtIni")->text(), QStringLiteral("Other.ini"));

        // A row loaded for editing keeps its INI when its folder changes.
        addThroughBoxes(QStringLiteral("Mine"), ut2004, QStringLiteral("Custom.ini"));
        // Loads Custom.ini from the row, which detection did not put there, so it has to count as
        // the user's name as well.
        clickRow(0);
        m_fileAnswers = { unreal };
        click("btnBrowseFolder");
        QCOMPARE(edit("txtIni")->text(), QStringLiteral("Custom.ini"));
    }

    // A tilde stands for the home folder and a plus sign for the temporary folder; resolve() in
    // the test turns both into real paths.
    void browseFolder_opensAtThePathInTheBoxOrHome_data()
    {
        QTest::addColumn<QString>("typed"); // relative to the temporary folder when it starts with "+"
        QTest::addColumn<QString>("opensAt");
        QTest::newRow("empty box") << QString() << QStringLiteral("~");
        QTest::newRow("existing folder") << QStringLiteral("+UT2004") << QStringLiteral("+UT2004");
        // Neither New nor Deeper exists, so the chooser goes up to UT2004, the nearest folder that
        // does.
        QTest::newRow("folder not there yet") << QStringLiteral("+UT2004/New/Deeper") << QStringLiteral("+UT2004");
        // Relative text is not looked up from the working directory; it leads to the home folder,
        // as an empty box does.
        QTest::newRow("relative text") << QStringLiteral("games/UT2004") << QStringLiteral("~");
        QTest::newRow("the root") << QStringLiteral("/") << QStringLiteral("~");
    }
    void browseFolder_opensAtThePathInTheBoxOrHome()
    {
        QFETCH(QString, typed);
        QFETCH(QString, opensAt);
        gameFolder(QStringLiteral("UT2004"), {});
        // "+UT2004" becomes the UT2004 folder in the temporary folder and a tilde the home folder.
        // Other text, including an empty one, is passed on unchanged.
        auto resolve = [this](const QString &text) {
            if (text == QLatin1String("~"))
                return QDir::homePath();
            return text.startsWith(u'+') ? m_dir->filePath(text.mid(1)) : text;
        };
        showWithGames({});
        edit("txtPath")->setText(QDir::toNativeSeparators(resolve(typed)));
        click("btnBrowseFolder");
        QCOMPARE(m_fileRequests.size(), 1);
        // Only the request matters, the chooser itself is cancelled. cleanPath() on both sides
        // keeps a different spelling of the same folder from failing the test.
        QCOMPARE(QDir::cleanPath(m_fileRequests[0].folder), QDir::cleanPath(resolve(opensAt)));
    }

    // The dialog can be made larger; the list gets the room, the Path column the width.
    void dialog_growsAndTheListTakesTheRoom()
    {
        const QString longPath = QStringLiteral("/home/someone/.wine/drive_c/Program Files (x86)/Unreal Tournament 2004");
        showWithGames({ { QStringLiteral("UT2004"), longPath, QStringLiteral("UT2004.ini"), true } });
        QVERIFY(m_dialog->maximumWidth() > m_dialog->width());
        QVERIFY(m_dialog->maximumHeight() > m_dialog->height());
        const QSize before = list()->size();
        const int path = list()->header()->sectionSize(1);
        // 200 pixels wider and 120 higher. All of the added width must go to the list, and inside
        // it to the Path column, so both grow by exactly 200.
        m_dialog->resize(m_dialog->size() + QSize(200, 120));
        // The layout may need a pass of the event loop before it takes the new size.
        QTRY_COMPARE(list()->width(), before.width() + 200);
        QVERIFY(list()->height() >= before.height() + 120); // more when the help line wraps less
        QCOMPARE(list()->header()->sectionSize(1), path + 200);
        QCOMPARE(m_dialog->findChild<QWidget *>(QStringLiteral("pnlFields"))->width(), 154); // the boxes keep theirs

        // Cut-off texts show whole in their tooltips.
        QCOMPARE(list()->topLevelItem(0)->toolTip(1), longPath);
        QCOMPARE(list()->topLevelItem(0)->toolTip(0), QStringLiteral("UT2004"));
    }

    // The editor command is a setting like the backup box: shown from kelvo.ini, stored
    // by Apply or OK in the line it is read from, and left alone by Cancel.
    void editor_storedByApplyOrOK_data()
    {
        QTest::addColumn<QString>("confirm");
        QTest::newRow("Apply") << QStringLiteral("btnApply");
        QTest::newRow("OK") << QStringLiteral("btnOK");
    }
    void editor_storedByApplyOrOK()
    {
        QFETCH(QString, confirm);
        // Written before the dialog is shown, because the box is filled from this line on showing.
        TestSupport::writeBytes(m_state->settingsPath, "[Main]\r\nEditor=kate --line %l \"%f\"\r\n");
        showWithGames({});
        QCOMPARE(edit("txtEditor")->text(), QStringLiteral("kate --line %l \"%f\""));
        QVERIFY(!button("btnApply")->isEnabled());
        // Quotes, backslashes and percent signs all have to come back from the file exactly as
        // typed.
        const QString typed = QStringLiteral("\"C:\\Program Files\\Notepad++\\notepad++.exe\" -n%l \"%f\"");
        // With the old command selected, typing replaces it instead of adding to it.
        edit("txtEditor")->selectAll();
        QTest::keyClicks(edit("txtEditor"), typed);
        QVERIFY(button("btnApply")->isEnabled());
        // Typing alone changes nothing in the file; only the confirming button does.
        QCOMPARE(EditorCommand::readSetting(m_state->settingsPath), QStringLiteral("kate --line %l \"%f\""));

        QTest::mouseClick(button(qPrintable(confirm)), Qt::LeftButton);
        QVERIFY(m_messages.isEmpty());
        QCOMPARE(EditorCommand::readSetting(m_state->settingsPath), typed);
        // The window's own write at exit keeps it.
        WriteSettingsFile(*m_state, WindowSettings {});
        QCOMPARE(EditorCommand::readSetting(m_state->settingsPath), typed);
        // Apply leaves the dialog open, so it is hidden first to make the next show() a real new
        // showing. After OK it is hidden already.
        m_dialog->hide();
        m_dialog->show();
        QCOMPARE(edit("txtEditor")->text(), typed);
    }

    void editor_cancelLeavesTheSettingAsItWas()
    {
        TestSupport::writeBytes(m_state->settingsPath, "[Main]\r\nEditor=kate --line %l \"%f\"\r\n");
        showWithGames({ { QStringLiteral("A"), QStringLiteral("/a"), QStringLiteral("A.ini"), true } });
        edit("txtEditor")->selectAll();
        // Typed but never confirmed, so this command must not turn up in the file at any later
        // point.
        QTest::keyClicks(edit("txtEditor"), QStringLiteral("gedit +%l %f"));
        m_answers = { MessageButton::Yes }; // drop the changes
        click("btnCancel");
        QCOMPARE(EditorCommand::readSetting(m_state->settingsPath), QStringLiteral("kate --line %l \"%f\""));

        // Neither the window's write at exit nor a later Apply of something else stores it.
        WriteSettingsFile(*m_state, WindowSettings {});
        QCOMPARE(EditorCommand::readSetting(m_state->settingsPath), QStringLiteral("kate --line %l \"%f\""));
        m_dialog->show();
        QCOMPARE(edit("txtEditor")->text(), QStringLiteral("kate --line %l \"%f\""));
        // The backup box is now the only change, so applying it must write the file with the
        // editor line it had.
        m_dialog->findChild<QCheckBox *>(QStringLiteral("cbBackup"))->click();
        click("btnApply");
        QCOMPARE(EditorCommand::readSetting(m_state->settingsPath), QStringLiteral("kate --line %l \"%f\""));
    }

    // Test starts the command in the box (applied or not) on a small file, at its line 3.
    void testEditor_startsTheCommandOnATestFile()
    {
        const QString record = m_dir->filePath(QStringLiteral("argv.txt"));
        // The folder name has a space in it, which makes the quotes around the program necessary.
        const QString editor = m_dir->filePath(QStringLiteral("my tools/editor.sh"));
        QVERIFY(QDir().mkpath(QFileInfo(editor).path()));
        // The script writes one argument to a line in a second file and renames that at the end.
        // The record therefore appears only when complete, and the wait below cannot read half of
        // it.
        TestSupport::writeBytes(editor,
            "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done > \"" + record.toUtf8() + ".part\"\nmv \""
                + record.toUtf8() + ".part\" \"" + record.toUtf8() + "\"\n");
        // A newly written file is not executable, and the start would fail.
        QVERIFY(QFile::setPermissions(editor, QFile::permissions(editor) | QFile::ExeOwner));
        showWithGames({});
        edit("txtEditor")->setText(QStringLiteral("\"") + editor + QStringLiteral("\" --line %l \"%f\""));
        click("btnTestEditor");
        // QVERIFY2 works out its message only on failure, but the text still has to be valid for
        // an empty list, hence the check before entry 0 is read.
        QVERIFY2(m_messages.isEmpty(), m_messages.isEmpty() ? "" : qPrintable(m_messages[0].text));
        // The editor runs as a separate process, so its record appears some time after the click.
        QTRY_VERIFY(QFileInfo::exists(record));
        // The last argument ends with a line break too; skipping empty parts keeps that from
        // counting as a fourth one.
        const QStringList args = QString::fromUtf8(TestSupport::readBytes(record)).split(u'\n', Qt::SkipEmptyParts);
        // The option, the line number and the file. A wrongly split path would give more.
        QCOMPARE(args.size(), 3);
        QCOMPARE(args.mid(0, 2), (QStringList { QStringLiteral("--line"), QString::number(TfrmOptions::kEditorTestLine) }));
        const QStringList lines = LineFile::read(args[2]).lines;
        QVERIFY(lines.size() >= TfrmOptions::kEditorTestLine);
        QVERIFY(lines[TfrmOptions::kEditorTestLine - 1].contains(m_state->ui.text(QStringLiteral("EditorTestLine"))));
        QVERIFY(!QFile::exists(m_state->settingsPath)); // trying is not storing

        // An empty box tries the system's default application, as the error list would.
        QList<QUrl> urls;
        // The opener keeps a reference to the local list, so it must not be called after this
        // test. cleanup() deletes the dialog that holds it.
        m_dialog->setUrlOpener([&urls](const QUrl &url) {
            urls.append(url);
            return true;
        });
        edit("txtEditor")->clear();
        click("btnTestEditor");
        QCOMPARE(urls.size(), 1);
        // The default application gets the very file that the script was given before.
        QCOMPARE(urls[0].toLocalFile(), args[2]);
        QVERIFY(m_messages.isEmpty());
    }

    // A command that cannot start says what failed, naming the program or the file.
    void testEditor_failureSaysWhatFailed_data()
    {
        QTest::addColumn<QString>("command"); // "+" stands for the temporary folder
        QTest::addColumn<QString>("shown");
        QTest::addColumn<QString>("key");
        QTest::newRow("no such program") << QStringLiteral("no-such-editor-kelvo %f") << QStringLiteral("no-such-editor-kelvo")
                                         << UiText::key(Msg::EditorNotFound);
        QTest::newRow("no such path") << QStringLiteral("\"+/gone/ed\" %f") << QStringLiteral("+/gone/ed")
                                      << UiText::key(Msg::EditorNotFound);
        QTest::newRow("not a program") << QStringLiteral("\"+/notes.txt\" %f") << QStringLiteral("+/notes.txt")
                                       << UiText::key(Msg::EditorTestFailed);
        QTest::newRow("default application fails")
            << QString() << QStringLiteral("EditorTest.uc") << UiText::key(Msg::EditorTestFailed);
    }
    void testEditor_failureSaysWhatFailed()
    {
        QFETCH(QString, command);
        QFETCH(QString, shown);
        QFETCH(QString, key);
        // Exists but has no permission to run, which sets this case apart from a path that is
        // missing.
        TestSupport::writeBytes(m_dir->filePath(QStringLiteral("notes.txt")), "not a program\n");
        // Reports failure for every file. It matters only for the row with the empty command,
        // since the others name a program.
        m_dialog->setUrlOpener([](const QUrl &) { return false; });
        showWithGames({});
        // replace() changes the string it works on, so it is given a copy of the fetched value.
        edit("txtEditor")->setText(QString(command).replace(u'+', m_dir->path()));
        click("btnTestEditor");
        QCOMPARE(m_messages.size(), 1);
        QCOMPARE(m_messages[0].kind, MessageKind::Warning);
        const QString text = m_messages[0].text;
        QVERIFY2(text.contains(QString(shown).replace(u'+', m_dir->path())), qPrintable(text));
        const QString wording = m_state->ui.text(key);
        // The text up to the first %s is compared, because the name filled in there differs from
        // row to row. Without a placeholder indexOf() gives -1, and left() then returns the whole
        // wording.
        QVERIFY2(text.startsWith(wording.left(wording.indexOf(QLatin1String("%s")))), qPrintable(text));
    }

    // The box and the button need an accessible name, and the help must be reachable too: the
    // tooltip mentions the placeholder for the file, and the label carries the help text.
    void editorControls_areNamedForScreenReaders()
    {
        showWithGames({});
        for (const char *name : { "txtEditor", "btnTestEditor" })
            QVERIFY2(!m_dialog->findChild<QWidget *>(QLatin1String(name))->accessibleName().isEmpty(), name);
        QVERIFY(edit("txtEditor")->toolTip().contains(QStringLiteral("%f")));
        QCOMPARE(m_dialog->findChild<QLabel *>(QStringLiteral("lbEditorHelp"))->text(),
            m_state->ui.text(QStringLiteral("EditorHelp")));
    }

    void browseIni_startsInSystemFolderAndTakesFileName()
    {
        const QString game = gameFolder(QStringLiteral("UT2004"), { QStringLiteral("UT2004.ini") });
        showWithGames({});
        m_fileAnswers = { game };
        // The folder comes first, because without one the button for the INI is disabled and there
        // is no System folder to start in.
        click("btnBrowseFolder");
        m_fileAnswers = { game + QStringLiteral("/System/UT2004.ini") };
        click("btnBrowseIni");
        QCOMPARE(m_fileRequests.size(), 2);
        QCOMPARE(m_fileRequests[1].mode, FileDialogRequest::Mode::OpenFile);
        QCOMPARE(m_fileRequests[1].filter, QStringLiteral("Ini Files (*.ini)"));
        QCOMPARE(QDir::cleanPath(m_fileRequests[1].folder), QDir::cleanPath(game + QStringLiteral("/System")));
        // The chooser returns a full path, but only the file name goes into the box.
        QCOMPARE(edit("txtIni")->text(), QStringLiteral("UT2004.ini"));

        click("btnBrowseIni"); // cancelled: the name stays
        QCOMPARE(edit("txtIni")->text(), QStringLiteral("UT2004.ini"));
    }

    // Selecting a row only shows it for editing; "Use this game" makes it the chosen
    // game on Apply, and the list shows which game that will be.
    void apply_usesTheGameAskedForNotTheSelectedOne()
    {
        // Each game lists a package of its own, AMod or BMod, so the package list shows which INI
        // was really read.
        const QString a
            = gameFolder(QStringLiteral("A"), { QStringLiteral("A.ini") }, { QStringLiteral("Core"), QStringLiteral("AMod") });
        const QString b
            = gameFolder(QStringLiteral("B"), { QStringLiteral("B.ini") }, { QStringLiteral("Core"), QStringLiteral("BMod") });
        showWithGames({ { QStringLiteral("A"), a, QStringLiteral("A.ini"), true },
            { QStringLiteral("B"), b, QStringLiteral("B.ini"), false } });
        // Counts the signals from here on; each of the two Apply clicks below must send one.
        QSignalSpy applied(m_dialog.get(), &TfrmOptions::gamesApplied);

        clickRow(1);
        edit("txtGame")->setText(QStringLiteral("B"));
        click("btnAdd"); // stores the row unchanged and enables Apply
        QVERIFY(button("btnApply")->isEnabled());
        click("btnApply");
        QCOMPARE(m_state->chooser.currentIndex(), 0); // selecting chose nothing
        QCOMPARE(m_state->GamePath(), a);

        clickRow(1);
        // Sets the game that Apply will choose and marks its row in bold. The state changes only
        // with the click on Apply.
        click("btnUseGame");
        QVERIFY(list()->topLevelItem(1)->font(0).bold());
        QVERIFY(!list()->topLevelItem(0)->font(0).bold());
        QVERIFY(button("btnApply")->isEnabled());
        click("btnApply");
        QCOMPARE(applied.count(), 2);
        QCOMPARE(m_state->chooser.stringList(), (QStringList { QStringLiteral("A"), QStringLiteral("B") }));
        QCOMPARE(m_state->chooser.currentIndex(), 1);
        QCOMPARE(m_state->SelectedGameIndex(), 1);
        QCOMPARE(m_state->GamePath(), b);
        // Core and BMod come from B.ini in the order they stand there, so the packages were loaded
        // anew for the chosen game.
        QCOMPARE(m_state->packages.names(), (QStringList { QStringLiteral("Core"), QStringLiteral("BMod") }));
        QVERIFY(!button("btnApply")->isEnabled());
        QVERIFY(!edit("txtIni")->isEnabled());
        IniStore settings(m_state->settingsPath);
        QCOMPARE(settings.ReadInteger(QStringLiteral("InstalledGames"), QStringLiteral("NumGames"), 0), 2);
        // Apply stores the changes but leaves the dialog open, unlike OK.
        QVERIFY(m_dialog->isVisible());
    }

    void apply_writeFailureIsShownAndKeepsApplyEnabled()
    {
        // The folders in this path do not exist, so writing the settings must fail.
        m_state->settingsPath = m_dir->filePath(QStringLiteral("missing/folder/kelvo.ini"));
        showWithGames({});
        edit("txtGame")->setText(QStringLiteral("A"));
        edit("txtPath")->setText(QStringLiteral("/a"));
        edit("txtIni")->setText(QStringLiteral("A.ini"));
        click("btnAdd");
        click("btnApply");
        QCOMPARE(m_messages.size(), 1);
        QCOMPARE(m_messages[0].kind, MessageKind::Critical);
        // The change is not on disk yet, so Apply stays usable for another attempt.
        QVERIFY(button("btnApply")->isEnabled());
        // The table is in use; the file is written again at the next Apply or at exit.
        QCOMPARE(m_state->chooser.rowCount(), 1);
    }

    // With games and none chosen, OK chooses the first; a selected row chooses nothing.
    void ok_withApplyDisabledDoesNotWriteSettings()
    {
        showWithGames({ { QStringLiteral("A"), QStringLiteral("/a"), QStringLiteral("A.ini"), false },
            { QStringLiteral("B"), QStringLiteral("/b"), QStringLiteral("B.ini"), false } });
        // Selects the second game, so that a wrong choice by selection would show as index 1 below
        // instead of 0.
        clickRow(1);
        click("btnOK");
        QVERIFY(!m_dialog->isVisible());
        // The game OK chose by itself is not a change that makes it write the file.
        QVERIFY(!QFile::exists(m_state->settingsPath));
        QCOMPARE(m_state->chooser.currentIndex(), 0);
        QCOMPARE(m_state->SelectedGameIndex(), 0);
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
        // Opened only after OK, so the values come from the file just written.
        IniStore settings(m_state->settingsPath);
        // Name, path, INI and the chosen mark, parted by bars. The mark is True because the only
        // game was chosen on OK, though nobody asked for it.
        QCOMPARE(
            settings.ReadString(QStringLiteral("InstalledGames"), QStringLiteral("Game0")), QStringLiteral("A|/a|A.ini|True"));
        QCOMPARE(settings.ReadString(QStringLiteral("Compiler"), QStringLiteral("bBackup")), QStringLiteral("True"));
        QVERIFY(m_state->bBackup);
    }

    void cancel_keepsRowEditsUntilNextShowing()
    {
        showWithGames({ { QStringLiteral("A"), QStringLiteral("/a"), QStringLiteral("A.ini"), false } });
        // This one answer is used up by Delete All, so the first question from Cancel gets No.
        m_answers = { MessageButton::Yes };
        click("btnDelAll");
        // Cancel with changes asks; No keeps the dialog and the changes, Yes drops them.
        click("btnCancel");
        QVERIFY(m_dialog->isVisible());
        // No is the default button, so confirming without reading keeps the changes.
        QCOMPARE(m_messages.last().defaultButton, MessageButton::No);
        m_answers = { MessageButton::Yes };
        click("btnCancel");
        QVERIFY(!m_dialog->isVisible());
        // Cancel hides the dialog but does not refill the rows. They stay empty until the next
        // showing, while the game table still has its entry.
        QVERIFY(m_state->editor.rows.isEmpty());
        QCOMPARE(m_state->Games.size(), 1);
        m_dialog->show();
        QCOMPARE(list()->topLevelItemCount(), 1);
    }

    // The flag marks A but the index passed is 1, so the test shows that the index decides which
    // row becomes current.
    void openFromMain_marksChosenGame()
    {
        applyGameTable(*m_state,
            { { QStringLiteral("A"), QStringLiteral("/a"), QStringLiteral("A.ini"), true },
                { QStringLiteral("B"), QStringLiteral("/b"), QStringLiteral("B.ini"), false } },
            1);
        QTreeWidgetItem *current = nullptr;
        // openFromMain() returns only when the dialog is closed. The timer, set before the call,
        // fires while the dialog is open, reads the current row and then closes it.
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
        // Marks the texts as coming from a language file. Keys that are not set below then count
        // as missing from that file.
        ui.setLoaded(true);
        ui.set(QStringLiteral("Options"), QStringLiteral("Optionen"));
        ui.set(QStringLiteral("Name"), QStringLiteral("Spiel:"));
        ui.set(QStringLiteral("Add"), QStringLiteral("Hinzufügen"));
        ui.set(QStringLiteral("Apply"), QStringLiteral("Übernehmen"));
        ui.set(QStringLiteral("BrowseFolder"), QStringLiteral("Ordner wählen"));
        m_dialog->applyLanguage();
        // The texts were applied before the dialog is shown, and showing it must not bring the
        // English ones back.
        showWithGames({ { QStringLiteral("A"), QStringLiteral("/a"), QStringLiteral("A.ini"), false } });
        QCOMPARE(m_dialog->windowTitle(), QStringLiteral("Optionen"));
        QCOMPARE(list()->headerItem()->text(0), QStringLiteral("Spiel:"));
        // The label takes its text from the same key as the first column. It is read through the
        // property, so the test does not depend on the class of the label.
        QCOMPARE(m_dialog->findChild<QWidget *>(QStringLiteral("lbGame"))->property("text").toString(), QStringLiteral("Spiel:"));
        QCOMPARE(button("btnApply")->text(), QStringLiteral("Übernehmen"));
        QCOMPARE(button("btnBrowseFolder")->toolTip(), QStringLiteral("Ordner wählen"));
        QCOMPARE(button("btnAdd")->text(), QStringLiteral("Hinzufügen"));
        clickRow(0);
        QCOMPARE(button("btnAdd")->text(), QStringLiteral("Change")); // an added key the file lacks: English
        QVERIFY(button("btnDelete")->text().isEmpty()); // a key the file lacks
        // Keys added later fall back to English in a file that lacks them.
        QCOMPARE(button("btnTestEditor")->text(), QStringLiteral("Test"));
        ui.set(QStringLiteral("TestEditor"), QStringLiteral("Testen"));
        ui.set(QStringLiteral("EditorCommand"), QStringLiteral("Editor-Befehl"));
        // Applying again while the dialog is open must replace the English fallback, both in the
        // caption and in the name for screen readers.
        m_dialog->applyLanguage();
        QCOMPARE(button("btnTestEditor")->text(), QStringLiteral("Testen"));
        QCOMPARE(edit("txtEditor")->accessibleName(), QStringLiteral("Editor-Befehl"));
    }
};

// Runs the private slots as tests, except init(), cleanup() and the ones ending in _data, which
// serve the others.
QTEST_MAIN(TestOptions)
#include "tst_options.moc"
