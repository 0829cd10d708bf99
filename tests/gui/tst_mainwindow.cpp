#include "compiler/ErrorListModel.h"
#include "core/AppState.h"
#include "core/IniStore.h"
#include "support/TestSupport.h"
#include "ui/AppWindows.h"
#include "ui/Dialogs.h"
#include "ui/LogLineModel.h"
#include "ui/MarkIcons.h"
#include "ui/SourcePreview.h"
#include "ui/fAbout.h"
#include "ui/fAddPkg.h"
#include "ui/fMain.h"
#include "ui/fOptions.h"
#include "ui/fPkgFlags.h"

#include <QAccessible>
#include <QAction>
#include <QClipboard>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPushButton>
#include <QScreen>
#include <QSignalSpy>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBlock>
#include <QTimer>
#include <QTreeView>

// The main window driven as a user would: controls found by name, questions answered
// through the message seam, the compiler played by the stand-in program.
class TestMainWindow : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Qt Test runs init before each test and cleanup after it, also when the test failed, so no
    // test sees the folder, state or answers of another.
    void init();
    void cleanup();

    void singleSelectedPackage_upEnabledDownDisabled();
    void movingToTheEnds_disablesTheMoveButton();
    void movedPackage_keepsItsTickMark();
    void removingOnlyTickedPackage_leavesCompileDisabled();
    void removeAnsweredNo_keepsThePackage();
    void logPanel_togglesWidthAndBorder();
    void logPanel_opensOnErrorsPage();
    void packageMenu_rightClickSelectsAndNamesThePackage();

    void startUp_restoresWindowParamsGameAndTicks();
    void startUp_withoutSettingsKeepsBuiltInLayout();
    void startUp_languageFileRelabelsTheWindow();
    void dialogs_openCentredFromTheirButtons();
    void shutdown_unchangedListDoesNotAskButWritesSettings();
    void shutdown_changedListAsksAndWritesOnYes();
    void shutdown_changedListAnsweredNoLeavesIni();

    void compile_successWithWarningsShowsThemAndFillsLog();
    void compile_cleanSuccessShowsMsg1AndFollowsProgress();
    void compile_progressFitsTheNarrowWindow();
    void compile_failureFillsErrorsAndOpensPanel();
    void compile_answeredNoRunsNothing();
    void compile_locksControlsAndStopEndsRun();
    void compile_closingDuringRunStopsItFirst();
    void logView_copiesSelectedLinesWhole();
    void logView_marksFindsAndOpensLines();
    void logView_longLogReachesItsLastLine();
    void sourcePreview_showsTheSelectedErrorsLine();
    // Qt Test calls the slot with the _data suffix first to fill a table, then runs the slot
    // without it once for each row.
    void advancedLog_keepsEarlierRunsRows_data();
    void advancedLog_keepsEarlierRunsRows();

private:
    // One message as the handler received it, kept so that a test can check how many were shown,
    // in what order, and with what text and kind.
    struct Asked {
        QString text;
        MessageKind kind;
    };
    void makeGame(const QStringList &packages);
    void writeSettings(const QString &extra = {});
    // body holds further control lines, each ended by a line feed; log is the text placed in the
    // log file that the control file names.
    void writeControl(const QString &body, const QString &log);
    bool installCompiler();
    std::unique_ptr<TfrmMain> makeWindow();
    // findChild searches the whole widget tree, and both the type and the object name must match.
    // A missing child ends the program through qFatal, so callers use the result without a null
    // check; QVERIFY would not do here, since it leaves with a plain return and this function must
    // return a pointer.
    template <typename T> T *child(QWidget *w, const char *name)
    {
        T *c = w->findChild<T *>(QString::fromLatin1(name));
        if (!c)
            qFatal("no child %s", name);
        return c;
    }
    void clickRow(TfrmMain *w, int row);
    // The log view's lines as its model gives them, joined like a text view's text.
    QString logText(TfrmMain *w)
    {
        // EditRole is read because the display text of a very long line is cut short, which would
        // hide its end from a search.
        const QAbstractItemModel *model = child<QListView>(w, "OutputList")->model();
        QStringList lines;
        for (int row = 0; row < model->rowCount(); ++row)
            lines.append(model->index(row, 0).data(Qt::EditRole).toString());
        return lines.join(u'\n');
    }

    // Owns the folder that holds the settings file and the game. It is declared before m_state, so
    // even plain destruction drops the state first and the folder last.
    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<AppState> m_state;
    // Path of the game folder. init only sets the path; the folder itself exists once makeGame has
    // run, so a test without that call starts with no game on disk.
    QString m_game;
    // Grows by one for each message. A test that expects silence checks that it is empty, and a
    // compile test counts the question before the run as well as the message after it.
    QList<Asked> m_asked;
    QList<MessageButton> m_answers; // taken in order; Yes/OK when they run out
};

// If the folder cannot be made, QVERIFY fails init, and Qt Test then does not run the test itself.
void TestMainWindow::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
    m_state = std::make_unique<AppState>();
    // Points the program at a settings file inside the temporary folder, which keeps the tests
    // away from the settings of whoever runs them. The file does not exist until writeSettings is
    // called.
    m_state->settingsPath = m_dir->filePath(QStringLiteral("kelvo.ini"));
    m_game = m_dir->filePath(QStringLiteral("Game"));
    m_asked.clear();
    m_answers.clear();
    // The message is recorded before it is answered, so it counts whatever the answer is. With
    // m_answers = { No }, the first message gets No and a second one would fall back to Yes if it
    // offers Yes, otherwise to OK.
    setMessageHandler([this](QWidget *, const MessageRequest &r) {
        m_asked.append({ r.text, r.kind });
        // A queued answer goes to the next message of whatever kind, even one that only informs,
        // so the answers must be queued in the order in which the messages will come.
        if (!m_answers.isEmpty())
            return m_answers.takeFirst();
        return r.buttons.contains(MessageButton::Yes) ? MessageButton::Yes : MessageButton::OK;
    });
}

void TestMainWindow::cleanup()
{
    // The handler holds a pointer to this test object, so it is taken out first. The state goes
    // next, and the folder that its settings path points into goes last.
    setMessageHandler({});
    m_state.reset();
    m_dir.reset();
}

// Each name becomes one EditPackages line in the order given: { A, B } yields EditPackages=A and
// then EditPackages=B. The sections before and after them let a test see that a rewrite of the
// list leaves its surroundings in place.
void TestMainWindow::makeGame(const QStringList &packages)
{
    QByteArray ini = "[Engine.Engine]\r\nFoo=1\r\n[Editor.EditorEngine]\r\n";
    for (const QString &p : packages)
        ini += "EditPackages=" + p.toLatin1() + "\r\n";
    ini += "[Other]\r\nBar=2\r\n";
    // mkpath creates the game folder and its System folder in one call, and succeeds if they are
    // already there.
    QDir().mkpath(m_game + QStringLiteral("/System"));
    TestSupport::writeBytes(m_game + QStringLiteral("/System/Game.ini"), ini);
}

// Replaces the whole settings file with one installed game plus extra. Since extra is appended
// behind the keys of [InstalledGames], it has to begin with a section header of its own, or its
// keys would land in that section.
void TestMainWindow::writeSettings(const QString &extra)
{
    // The fields of Game0 are separated by bars, and this entry stops after the fourth; the game's
    // own parameters come as a fifth when the window saves them. The arg call binds to the literal
    // alone, so a %1 inside extra is left untouched.
    const QString text
        = QStringLiteral("[InstalledGames]\r\nNumGames=1\r\nActiveGame=0\r\nGame0=Test Game|%1|Game.ini|True\r\n").arg(m_game)
        + extra;
    TestSupport::writeBytes(m_state->settingsPath, text.toUtf8());
}

// Call it after makeGame, as the program is put into the game's System folder. Any earlier copy is
// removed first, and the result of that is ignored because usually there is none. Callers wrap the
// result in QVERIFY so that a failed install ends the test there.
bool TestMainWindow::installCompiler()
{
    // The project builds the stand-in: its absence is a broken build, not a reason to skip.
    QFile::remove(m_game + QStringLiteral("/System/ucc"));
    return TestSupport::installStandInCompiler(m_game + QStringLiteral("/System/ucc"));
}

// The control file starts with the line naming standin.log, and body follows it. An empty body
// leaves just that line; "hang=1\n" or "stdout=out.txt\npace=1500\n" change how the run goes.
void TestMainWindow::writeControl(const QString &body, const QString &log)
{
    TestSupport::writeBytes(m_game + QStringLiteral("/System/standin.log"), log.toUtf8());
    TestSupport::writeBytes(
        m_game + QStringLiteral("/System/ucc-standin.ini"), (QStringLiteral("log=standin.log\n") + body).toUtf8());
}

// The window is shown because clicks, focus and visibility checks need it on screen. The caller
// owns it, so it is destroyed when the test function ends, before cleanup drops the AppState it
// was built on.
std::unique_ptr<TfrmMain> TestMainWindow::makeWindow()
{
    auto w = std::make_unique<TfrmMain>(*m_state);
    w->show();
    return w;
}

// visualRect gives viewport coordinates, which is why the click is sent to the viewport and not to
// the list itself. The row must exist and be in view; an index outside the model has an empty
// rectangle, and the click would miss.
void TestMainWindow::clickRow(TfrmMain *w, int row)
{
    auto *list = child<QListView>(w, "FileList");
    const QRect rect = list->visualRect(list->model()->index(row, 0));
    // Right of the tick box, so the click selects without ticking.
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, QPoint(rect.right() - 4, rect.center().y()));
}

// With one package, row 0 is the first and the last row at once, so the limits at both ends of the
// list apply together. Deleting has no such limit and stays on offer.
void TestMainWindow::singleSelectedPackage_upEnabledDownDisabled()
{
    makeGame({ QStringLiteral("Only") });
    writeSettings();
    auto w = makeWindow();
    clickRow(w.get(), 0);
    QCOMPARE(m_state->packages.currentRow(), 0);
    // Deliberate: the only package can go nowhere, so neither move button is offered.
    QVERIFY(!child<QPushButton>(w.get(), "btnArrangeUp")->isEnabled());
    QVERIFY(!child<QPushButton>(w.get(), "btnArrangeDown")->isEnabled());
    QVERIFY(child<QPushButton>(w.get(), "btnDelete")->isEnabled());
    QVERIFY(!child<QPushButton>(w.get(), "btnCompile")->isEnabled()); // nothing ticked
}

void TestMainWindow::movingToTheEnds_disablesTheMoveButton()
{
    makeGame({ QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C") });
    writeSettings();
    auto w = makeWindow();
    auto *up = child<QPushButton>(w.get(), "btnArrangeUp");
    auto *down = child<QPushButton>(w.get(), "btnArrangeDown");

    // From A, B, C the press on Down swaps B with C. The selection travels with B from row 1 to
    // row 2, which is now the last, so Down goes off while Up stays on.
    clickRow(w.get(), 1); // B, the second-to-last
    QVERIFY(down->isEnabled());
    QTest::mouseClick(down, Qt::LeftButton);
    QCOMPARE(m_state->packages.names(), QStringList({ "A", "C", "B" }));
    QCOMPARE(m_state->packages.currentRow(), 2);
    QVERIFY(!down->isEnabled());
    QVERIFY(up->isEnabled());
    // This flag marks the list as different from the one in the game's ini, and it is what makes
    // the window ask before it closes.
    QVERIFY(m_state->PackagesChanged());

    // The list is A, C, B by now, so row 1 is C. Moving it up swaps it with A and puts the
    // selection on row 0, where Up has nowhere left to go.
    clickRow(w.get(), 1); // C, the second
    QTest::mouseClick(up, Qt::LeftButton);
    QCOMPARE(m_state->packages.names(), QStringList({ "C", "A", "B" }));
    QCOMPARE(m_state->packages.currentRow(), 0);
    QVERIFY(!up->isEnabled());
    QVERIFY(down->isEnabled());
}

// Checks that a tick belongs to the package and not to its row: A is ticked at row 0, goes to row
// 1 and then to row 2, and is still the only ticked one.
void TestMainWindow::movedPackage_keepsItsTickMark()
{
    makeGame({ QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C") });
    // Ticks are restored from entries of the form name,True or name,False, with NumPkg giving
    // their number.
    writeSettings(QStringLiteral("[Packages]\r\nNumPkg=3\r\nPackage0=A,True\r\nPackage1=B,False\r\nPackage2=C,False\r\n"));
    auto w = makeWindow();
    QCOMPARE(m_state->packages.count(), 3);
    QVERIFY(m_state->packages.isChecked(0));
    clickRow(w.get(), 0);
    // The second press needs no new click on the list, because the selection has followed A to row
    // 1.
    QTest::mouseClick(child<QPushButton>(w.get(), "btnArrangeDown"), Qt::LeftButton);
    QTest::mouseClick(child<QPushButton>(w.get(), "btnArrangeDown"), Qt::LeftButton);
    QCOMPARE(m_state->packages.names(), QStringList({ "B", "C", "A" }));
    QCOMPARE(m_state->packages.checkedNames(), QStringList({ "A" }));
    // The view shows the tick where the package went.
    auto *list = child<QListView>(w.get(), "FileList");
    QCOMPARE(list->model()->index(2, 0).data(Qt::CheckStateRole).toInt(), int(Qt::Checked));
    QCOMPARE(list->currentIndex().row(), 2);
}

void TestMainWindow::removingOnlyTickedPackage_leavesCompileDisabled()
{
    makeGame({ QStringLiteral("A"), QStringLiteral("MyMod") });
    writeSettings(QStringLiteral("[Packages]\r\nNumPkg=2\r\nPackage0=A,False\r\nPackage1=MyMod,True\r\n"));
    auto w = makeWindow();
    // This button depends on ticks and not on the selection, so it is on before a row has been
    // clicked.
    auto *compile = child<QPushButton>(w.get(), "btnCompile");
    QVERIFY(compile->isEnabled()); // restored tick
    clickRow(w.get(), 1);
    QVERIFY(compile->isEnabled());
    // No answer is queued, so the handler says Yes and the removal goes through.
    QTest::mouseClick(child<QPushButton>(w.get(), "btnDelete"), Qt::LeftButton);
    QCOMPARE(m_asked.size(), 1);
    QCOMPARE(m_asked[0].kind, MessageKind::Question);
    QVERIFY2(m_asked[0].text.contains(QStringLiteral("MyMod")), qPrintable(m_asked[0].text));
    QCOMPARE(m_state->packages.names(), QStringList({ "A" }));
    QVERIFY(m_state->PackagesChanged());
    QVERIFY(!compile->isEnabled());
    // A is still in the list, but no row is selected after the removal, so the buttons that act on
    // the selected package are all off.
    QVERIFY(!child<QPushButton>(w.get(), "btnDelete")->isEnabled());
    QVERIFY(!child<QPushButton>(w.get(), "btnArrangeUp")->isEnabled());
    QVERIFY(!child<QPushButton>(w.get(), "btnArrangeDown")->isEnabled());

    // Selecting A must not bring Compile back: A is not ticked, and the only ticked package is
    // gone.
    clickRow(w.get(), 0);
    QVERIFY(!compile->isEnabled());
}

void TestMainWindow::removeAnsweredNo_keepsThePackage()
{
    makeGame({ QStringLiteral("A"), QStringLiteral("B") });
    writeSettings();
    auto w = makeWindow();
    clickRow(w.get(), 0);
    // Queued before the click, because the question is asked and answered while the click is being
    // handled.
    m_answers = { MessageButton::No };
    QTest::mouseClick(child<QPushButton>(w.get(), "btnDelete"), Qt::LeftButton);
    QCOMPARE(m_state->packages.names(), QStringList({ "A", "B" }));
    // A refused removal must leave the list unmarked, or the window would ask about saving it at
    // shutdown. The row also stays selected, which keeps Delete on.
    QVERIFY(!m_state->PackagesChanged());
    QVERIFY(child<QPushButton>(w.get(), "btnDelete")->isEnabled());
}

void TestMainWindow::logPanel_togglesWidthAndBorder()
{
    makeGame({ QStringLiteral("A") });
    writeSettings(QStringLiteral("[Main]\r\nbShowLog=false\r\n"));
    auto w = makeWindow();
    auto *log = child<QPushButton>(w.get(), "btnLog");
    QCOMPARE(w->width(), LogPanelCollapsedWidth);
    QVERIFY(w->fixedBorder());
    // Equal minimum and maximum widths are what stop the user from dragging the closed window
    // wider or narrower.
    QCOMPARE(w->minimumWidth(), w->maximumWidth());
    QCOMPARE(log->text(), QStringLiteral(">"));

    QTest::mouseClick(log, Qt::LeftButton);
    QCOMPARE(w->width(), LogPanelExpandedWidth);
    QVERIFY(!w->fixedBorder());
    QVERIFY(w->minimumWidth() < w->maximumWidth());
    QCOMPARE(log->text(), QStringLiteral("<"));
    // The tooltip names what the next press will do, so it changes together with the arrow on the
    // button.
    QCOMPARE(log->toolTip(), m_state->ui.text(QStringLiteral("HideLog")));
    QVERIFY(child<QTabWidget>(w.get(), "PageControl1")->isVisible());

    // The open layout keeps the size the user gives it; the closed one grows in height.
    w->resize(900, 640);
    QTest::mouseClick(log, Qt::LeftButton);
    QCOMPARE(w->width(), LogPanelCollapsedWidth);
    QVERIFY(w->fixedBorder());
    QCOMPARE(log->text(), QStringLiteral(">"));
    QCOMPARE(log->toolTip(), QStringLiteral("Show Log Window"));
    QVERIFY(!child<QTabWidget>(w.get(), "PageControl1")->isVisible());
    // Only the width is fixed in the closed layout; the height may still change.
    QVERIFY(w->maximumHeight() > w->minimumHeight());
    // Gives the closed window a height of its own. Opening the panel again must bring back 900 by
    // 640, not 900 by 700, so the two layouts do not share their height.
    w->resize(LogPanelCollapsedWidth, 700);
    QTest::mouseClick(log, Qt::LeftButton);
    QCOMPARE(w->size(), QSize(900, 640));
    QCOMPARE(w->windowSettings().openWidth, 900);
}

void TestMainWindow::logPanel_opensOnErrorsPage()
{
    makeGame({ QStringLiteral("A") });
    writeSettings(QStringLiteral("[Main]\r\nbShowLog=false\r\n"));
    auto w = makeWindow();
    auto *pages = child<QTabWidget>(w.get(), "PageControl1");
    // Sets the page while the panel is closed, so that the next press shows whether opening
    // changes it.
    pages->setCurrentIndex(1);
    QTest::mouseClick(child<QPushButton>(w.get(), "btnLog"), Qt::LeftButton);
    QCOMPARE(pages->currentIndex(), 1); // no rows: the page stays
    // Closes the panel again, so that the press after the row is added is an opening one.
    QTest::mouseClick(child<QPushButton>(w.get(), "btnLog"), Qt::LeftButton);

    // The four texts of a row are its line, type, message and file. One row is enough to make the
    // opening panel turn to the errors page.
    w->errorModel()->append({ { QStringLiteral("3"), QStringLiteral("Error"), QStringLiteral("Bad"), QStringLiteral("A.uc") } });
    QTest::mouseClick(child<QPushButton>(w.get(), "btnLog"), Qt::LeftButton);
    QCOMPARE(w->width(), LogPanelExpandedWidth);
    QCOMPARE(pages->currentWidget()->objectName(), QStringLiteral("TabSheet1"));
}

void TestMainWindow::packageMenu_rightClickSelectsAndNamesThePackage()
{
    makeGame({ QStringLiteral("A"), QStringLiteral("MyMod") });
    writeSettings();
    auto w = makeWindow();
    auto *list = child<QListView>(w.get(), "FileList");
    auto *flags = w->findChild<QAction *>(QStringLiteral("mnuPkgFlags"));
    auto *del = w->findChild<QAction *>(QStringLiteral("mnuDelPkg"));
    QVERIFY(flags && del);
    // The menu entries act on the package under the pointer, so they are off until a right click
    // has found one.
    QVERIFY(!flags->isEnabled());

    const QRect rect = list->visualRect(list->model()->index(1, 0));
    // Called directly with a position in viewport coordinates. No row was selected before, so the
    // current row 1 comes from this call alone.
    w->PreparePackageMenu(Qt::RightButton, rect.center());
    QCOMPARE(m_state->packages.currentRow(), 1);
    QVERIFY(flags->isEnabled());
    QVERIFY(del->isEnabled());
    QVERIFY2(flags->text().contains(QStringLiteral("MyMod")), qPrintable(flags->text()));

    // The same spot with the left button must undo the earlier preparation: both entries go off
    // and the text no longer names MyMod.
    w->PreparePackageMenu(Qt::LeftButton, rect.center());
    QVERIFY(!flags->isEnabled());
    QVERIFY(!del->isEnabled());
    QCOMPARE(flags->text(), QStringLiteral("Package Settings..."));

    w->PreparePackageMenu(Qt::RightButton, QPoint(5, list->viewport()->height() - 2)); // below the items
    QVERIFY(!flags->isEnabled());
}

void TestMainWindow::startUp_restoresWindowParamsGameAndTicks()
{
    makeGame({ QStringLiteral("A"), QStringLiteral("B") });
    // Position and size are stored as pairs with a comma, so 30,40 becomes the point (30, 40) and
    // 900,500 the size. Each value differs from the built-in one, so a setting that was not read
    // would show.
    writeSettings(QStringLiteral("[Main]\r\nbShowLog=true\r\nHWndPos=30,40\r\nHWndSize=900,500\r\nActiveView=1\r\n"
                                 "[Compiler]\r\nParams=-auto -log=build.log\r\n"
                                 "[Packages]\r\nNumPkg=2\r\nPackage0=A,False\r\nPackage1=B,True\r\n"));
    // Built directly and not yet shown, so the checks up to the call to show prove that the
    // constructor alone restores everything.
    TfrmMain w(*m_state);
    QCOMPARE(w.pos(), QPoint(30, 40));
    QCOMPARE(w.size(), QSize(900, 500));
    QVERIFY(!w.fixedBorder());
    QCOMPARE(child<QPushButton>(&w, "btnLog")->text(), QStringLiteral("<"));
    QCOMPARE(child<QTabWidget>(&w, "PageControl1")->currentIndex(), 1);
    QCOMPARE(child<QLineEdit>(&w, "txtParams")->text(), QStringLiteral("-auto -log=build.log"));
    QCOMPARE(m_state->packages.names(), QStringList({ "A", "B" }));
    QCOMPARE(m_state->packages.checkedNames(), QStringList({ "B" }));
    QVERIFY(child<QPushButton>(&w, "btnCompile")->isEnabled());

    // The chooser holds the choice from the start; showing the window changes nothing in it.
    auto *game = child<QComboBox>(&w, "cbGame");
    QCOMPARE(game->count(), 1);
    w.show();
    QCOMPARE(game->count(), 1);
    QCOMPARE(game->currentIndex(), 0);
    QCOMPARE(game->currentText(), QStringLiteral("Test Game"));
    QVERIFY(child<QPushButton>(&w, "btnAdd")->isEnabled());
}

// Neither makeGame nor writeSettings is called, so the window finds no settings file and no game
// and has to fall back on its defaults.
void TestMainWindow::startUp_withoutSettingsKeepsBuiltInLayout()
{
    auto w = makeWindow();
    // Deliberate: a first start shows the closed layout its button names, centred on the
    // screen; the button then opens the panel.
    QCOMPARE(w->size(), QSize(LogPanelCollapsedWidth, 590));
    QVERIFY(w->fixedBorder());
    auto *log = child<QPushButton>(w.get(), "btnLog");
    QCOMPARE(log->text(), QStringLiteral(">"));
    QVERIFY(!child<QWidget>(w.get(), "pnlLog")->isVisible());
    // primaryScreen can be null when no display is attached, and then there is nothing to be
    // centred on.
    if (const QScreen *screen = QGuiApplication::primaryScreen())
        QVERIFY(
            qAbs(w->frameGeometry().center().x() - screen->availableGeometry().center().x()) <= 8); // the frame may add a border
    QTest::mouseClick(log, Qt::LeftButton);
    QCOMPARE(w->width(), LogPanelExpandedWidth);
    QCOMPARE(log->text(), QStringLiteral("<"));
    QCOMPARE(child<QLineEdit>(w.get(), "txtParams")->text(), QStringLiteral("-silent"));
    // Without a game there is no ini to take packages from, so the list is empty and there is
    // nothing to add to or compile.
    QCOMPARE(m_state->packages.count(), 0);
    QVERIFY(!child<QPushButton>(w.get(), "btnCompile")->isEnabled());
    QVERIFY(!child<QPushButton>(w.get(), "btnAdd")->isEnabled());
    // The [*] is Qt's placeholder for the mark of unsaved changes. windowTitle returns it as it
    // was set, while the title bar shows an asterisk or nothing in its place.
    QCOMPARE(w->windowTitle(), QStringLiteral("Kelvo[*]"));
}

void TestMainWindow::startUp_languageFileRelabelsTheWindow()
{
    // The language file lies next to the executable and is named after it.
    const QString language = QStringLiteral(KELVO_BIN_DIR "/tst_mainwindow.kvtest");
    // The file's suffix has to equal the Language setting below, here kvtest. Only some texts are
    // given, so that the checks also cover a key that is missing.
    TestSupport::writeBytes(language,
        "[KELVO]\r\nPackages=Pakete:\r\nCompile=Kompilieren\r\nLine=Zeile:\r\n"
        "ShowLog=Log zeigen\r\nError=Fehler\r\nPkgName=Paketname:\r\n[Messages]\r\nMsg4=Weg mit %s?\r\n");
    makeGame({ QStringLiteral("A") });
    writeSettings(QStringLiteral("[Main]\r\nbShowLog=false\r\nLanguage=kvtest\r\n"));
    // Made through createAppWindows and not makeWindow, because this test also needs the dialogs
    // that go with the window.
    auto w = createAppWindows(*m_state);
    w->show();
    // Removed before the first check, since a failing check returns at once and would leave the
    // file beside the executable. It also means that the dialog made below gets its texts from
    // what was already loaded.
    QFile::remove(language);
    // A dialog is made when first wanted, after the language was applied: it has it too.
    QCOMPARE(child<QLabel>(w->addPkgDialog(), "lbPkgName")->text(), QStringLiteral("Paketname:"));
    QCOMPARE(child<QLabel>(w.get(), "lbPackages")->text(), QStringLiteral("Pakete:"));
    QCOMPARE(child<QPushButton>(w.get(), "btnCompile")->text(), QStringLiteral("Kompilieren"));
    QCOMPARE(child<QPushButton>(w.get(), "btnLog")->toolTip(), QStringLiteral("Log zeigen"));
    QCOMPARE(child<QPushButton>(w.get(), "btnAdd")->toolTip(), QString()); // a key the file lacks
    // The column heading is the translated text with a space in front, so Line=Zeile: shows as "
    // Zeile:".
    QCOMPARE(w->errorModel()->headerData(0, Qt::Horizontal).toString(), QStringLiteral(" Zeile:"));
    QCOMPARE(child<QTabWidget>(w.get(), "PageControl1")->tabText(0), QStringLiteral("Fehler"));
    clickRow(w.get(), 0);
    m_answers = { MessageButton::No };
    QTest::mouseClick(child<QPushButton>(w.get(), "btnDelete"), Qt::LeftButton);
    // value(0) gives an empty entry if nothing was asked, so the test fails on the comparison
    // instead of reading past the end of the list. The %s of Msg4 is replaced by the package name.
    QCOMPARE(m_asked.value(0).text, QStringLiteral("Weg mit A?"));
}

void TestMainWindow::dialogs_openCentredFromTheirButtons()
{
    makeGame({ QStringLiteral("A") });
    writeSettings(QStringLiteral("[Main]\r\nbShowLog=false\r\nHWndPos=10,10\r\n"));
    TfrmMain w(*m_state);
    MainDialogs dialogs;
    // The dialogs are children of the window, which deletes them; MainDialogs merely carries the
    // pointers to it.
    dialogs.addPkg = new TfrmAddPkg(*m_state, &w);
    dialogs.pkgFlags = new TfrmPkgFlags(*m_state, &w);
    dialogs.about = new TfrmAbout(&w);
    // Takes a function and not a copy, so the dialog can ask for the window's settings as they are
    // at that moment.
    dialogs.options = new TfrmOptions(
        *m_state, [&w] { return w.windowSettings(); }, &w);
    w.setDialogs(dialogs);
    w.show();

    // Opening a dialog this way holds up the click until the dialog closes, so the check has to be
    // scheduled before the click. The timer fires inside the dialog's own event loop, looks at it
    // and rejects it, and only then does mouseClick return. If no dialog ran, seen would still be
    // false.
    const auto openAndClose = [&](QWidget *button, QDialog *dialog) {
        bool seen = false;
        QTimer::singleShot(0, dialog, [&] {
            seen = dialog->isVisible();
            const QRect main = w.frameGeometry();
            // Each half is rounded down by itself, so the test has to calculate in the same way. A
            // frame 294 wide at x 10 with a dialog 201 wide gives 10 + 147 - 100 = 57, whereas
            // halving the difference would give 56.
            QCOMPARE(dialog->pos(),
                QPoint(
                    main.left() + main.width() / 2 - dialog->width() / 2, main.top() + main.height() / 2 - dialog->height() / 2));
            dialog->reject();
        });
        QTest::mouseClick(button, Qt::LeftButton);
        QVERIFY(seen);
    };
    openAndClose(child<QPushButton>(&w, "btnAdd"), dialogs.addPkg);
    openAndClose(child<QPushButton>(&w, "Button1"), dialogs.about);
    bool optionsSeen = false;
    // The same pattern written out, because only the visibility is checked for this dialog and not
    // its place.
    QTimer::singleShot(0, dialogs.options, [&] {
        optionsSeen = dialogs.options->isVisible();
        dialogs.options->reject();
    });
    QTest::mouseClick(child<QPushButton>(&w, "btnOptions"), Qt::LeftButton);
    QVERIFY(optionsSeen);
}

void TestMainWindow::shutdown_unchangedListDoesNotAskButWritesSettings()
{
    makeGame({ QStringLiteral("A"), QStringLiteral("B") });
    writeSettings();
    auto w = makeWindow();
    // A tick is kept in the settings file and not in the game's ini, so setting one does not count
    // as a change of the list and must not bring up a question.
    m_state->packages.setChecked(1, true);
    auto *params = child<QLineEdit>(w.get(), "txtParams");
    // Selects what is there so that the typing replaces it. The spaces around -auto must be gone
    // from the saved value.
    params->selectAll();
    QTest::keyClicks(params, QStringLiteral("  -auto  "));
    QVERIFY(w->close());
    QVERIFY(m_asked.isEmpty());

    IniStore settings(m_state->settingsPath);
    QCOMPARE(settings.ReadString(QStringLiteral("Main"), QStringLiteral("bShowLog")), QStringLiteral("false"));
    QCOMPARE(settings.ReadString(QStringLiteral("Main"), QStringLiteral("HWndSize")), QStringLiteral("295,590"));
    // Typed while a game is chosen: the game's own parameters; the default stays (a file
    // without it gives "-silent").
    QCOMPARE(settings.ReadString(QStringLiteral("Compiler"), QStringLiteral("Params")), QStringLiteral("-silent"));
    // Fields count from 0, so the saved entry "Test Game|folder|Game.ini|True|-auto" has the
    // parameters in field 4. Without an end given, section returns everything from there on, so
    // the comparison also fails if something follows them.
    QCOMPARE(
        settings.ReadString(QStringLiteral("InstalledGames"), QStringLiteral("Game0")).section(u'|', 4), QStringLiteral("-auto"));
    QCOMPARE(settings.ReadString(QStringLiteral("Packages"), QStringLiteral("Package1")), QStringLiteral("B,True"));
    QCOMPARE(settings.ReadString(QStringLiteral("InstalledGames"), QStringLiteral("ActiveGame")), QStringLiteral("0"));
}

void TestMainWindow::shutdown_changedListAsksAndWritesOnYes()
{
    makeGame({ QStringLiteral("A"), QStringLiteral("B") });
    writeSettings();
    auto w = makeWindow();
    clickRow(w.get(), 0);
    // Moving A below B changes the order in memory only; the game's ini is not rewritten until the
    // question at closing is answered with Yes.
    QTest::mouseClick(child<QPushButton>(w.get(), "btnArrangeDown"), Qt::LeftButton);
    QVERIFY(w->close());
    QCOMPARE(m_asked.size(), 1);
    QCOMPARE(m_asked[0].kind, MessageKind::Question);
    const QByteArray ini = TestSupport::readBytes(m_game + QStringLiteral("/System/Game.ini"));
    // One search checks three things: the new order, the CRLF line ends, and that the list still
    // stands directly before [Other].
    QVERIFY2(ini.contains("EditPackages=B\r\nEditPackages=A\r\n[Other]"), ini.constData());
    QCOMPARE(IniStore(m_state->settingsPath).ReadString(QStringLiteral("Packages"), QStringLiteral("Package0")),
        QStringLiteral("B,False"));
}

void TestMainWindow::shutdown_changedListAnsweredNoLeavesIni()
{
    makeGame({ QStringLiteral("A"), QStringLiteral("B") });
    writeSettings();
    // Read before the window exists, so the later comparison covers start-up, the move and the
    // shutdown.
    const QByteArray before = TestSupport::readBytes(m_game + QStringLiteral("/System/Game.ini"));
    auto w = makeWindow();
    clickRow(w.get(), 1);
    QTest::mouseClick(child<QPushButton>(w.get(), "btnArrangeUp"), Qt::LeftButton);
    m_answers = { MessageButton::No };
    // No refuses the rewrite of the game's ini but does not stop the window from closing.
    QVERIFY(w->close());
    QCOMPARE(m_asked.size(), 1);
    QCOMPARE(TestSupport::readBytes(m_game + QStringLiteral("/System/Game.ini")), before);
    // The settings file is written whatever the answer was, so it has the new order with B first
    // while the game's ini still has A first.
    QCOMPARE(IniStore(m_state->settingsPath).ReadString(QStringLiteral("Packages"), QStringLiteral("Package0")),
        QStringLiteral("B,False"));
}

void TestMainWindow::compile_successWithWarningsShowsThemAndFillsLog()
{
    makeGame({ QStringLiteral("A"), QStringLiteral("B") });
    writeSettings(QStringLiteral("[Packages]\r\nNumPkg=2\r\nPackage0=A,True\r\nPackage1=B,False\r\n"));
    QVERIFY(installCompiler());
    // The control line names A as the package to build, and the log supplies one warning and the
    // summary line, from which the rows checked below come.
    writeControl(QStringLiteral("built=A\n"),
        QStringLiteral("Log: Log file open, 01/02/25 10:00:00\nParsing A\n"
                       "Warning: /g/A/Classes/X.uc(4) : Warning, Unused\nSuccess - 0 error(s), 1 warning(s)\n"));
    // Both packages get an old file, so that afterwards it can be told which one the run replaced.
    TestSupport::writeBytes(m_game + QStringLiteral("/System/A.u"), "old");
    TestSupport::writeBytes(m_game + QStringLiteral("/System/B.u"), "old");
    QVERIFY(QDir().mkpath(m_game + QStringLiteral("/A/Classes"))); // A has sources: no question about them
    auto w = makeWindow();
    // Set up before the click, so that the signal cannot be missed. The same order is used in the
    // other compile tests.
    QSignalSpy done(w.get(), &TfrmMain::compileFinished);
    QTest::mouseClick(child<QPushButton>(w.get(), "btnCompile"), Qt::LeftButton);
    // wait runs the event loop, which the window needs to follow the compiler, and returns as soon
    // as the signal comes; the 20 seconds are only an upper limit.
    QVERIFY(done.wait(20000));
    QCOMPARE(done.first().first().toBool(), true);

    // A success with warnings says so (not Msg1) and opens the errors page with them.
    QCOMPARE(m_asked.size(), 2); // Msg11, then the outcome
    QCOMPARE(m_asked[0].kind, MessageKind::Question);
    QCOMPARE(m_asked[1].kind, MessageKind::Information);
    QVERIFY2(m_asked[1].text.contains(QStringLiteral("1 warning")), qPrintable(m_asked[1].text));
    QVERIFY(w->logPanelOpen());
    QCOMPARE(child<QTabWidget>(w.get(), "PageControl1")->currentIndex(), 0);
    QVERIFY(!child<QWidget>(w.get(), "pbProgress")->isVisible());
    QCOMPARE(TestSupport::readBytes(m_game + QStringLiteral("/System/A.u")), QByteArray("stand-in package A\n")); // rebuilt
    // B was not ticked, so its file must be neither removed nor rebuilt.
    QCOMPARE(TestSupport::readBytes(m_game + QStringLiteral("/System/B.u")), QByteArray("old"));

    QCOMPARE(w->errorModel()->count(), 2); // the warning and the summary row
    QCOMPARE(w->errorModel()->row(0).line, QStringLiteral("4"));
    QCOMPARE(w->errorModel()->row(0).type, QStringLiteral("Warning"));
    const QString log = logText(w.get());
    QVERIFY2(log.startsWith(QStringLiteral("Log: Log file open")), qPrintable(log));
    QVERIFY(log.contains(QStringLiteral("Success - 0 error(s)")));
    QVERIFY(child<QPushButton>(w.get(), "btnCompile")->isEnabled());
    QCOMPARE(child<QPushButton>(w.get(), "btnCompile")->text(), QStringLiteral("Compile"));
}

void TestMainWindow::compile_cleanSuccessShowsMsg1AndFollowsProgress()
{
    makeGame({ QStringLiteral("A"), QStringLiteral("B") });
    writeSettings(QStringLiteral("[Packages]\r\nNumPkg=2\r\nPackage0=A,True\r\nPackage1=B,False\r\n"));
    QVERIFY(installCompiler());
    // The compiler prints a heading and waits: the status bar names the package.
    TestSupport::writeBytes(
        m_game + QStringLiteral("/System/out.txt"), "--------------------A - Release--------------------\nParsing Thing\n");
    // The pace keeps the run going long enough for the progress to be seen; a compiler that ended
    // at once would leave nothing to check in between.
    writeControl(QStringLiteral("stdout=out.txt\npace=1500\n"),
        QStringLiteral("Log: Log file open, 01/02/25 10:00:00\nSuccess - 0 error(s), 0 warning(s)\n"));
    auto w = makeWindow();
    QSignalSpy done(w.get(), &TfrmMain::compileFinished);
    QTest::mouseClick(child<QPushButton>(w.get(), "btnCompile"), Qt::LeftButton);
    auto *progress = child<QLabel>(w.get(), "lbProgress");
    // Tries again while the event loop runs, because the compiler's output arrives some time after
    // the click has returned.
    QTRY_VERIFY_WITH_TIMEOUT(progress->text().contains(QStringLiteral("A")), 10000);
    // A screen reader hears the progress itself, not a fixed name over it.
    QCOMPARE(QAccessible::queryAccessibleInterface(progress)->text(QAccessible::Name), progress->text());
    QVERIFY(child<QWidget>(w.get(), "pbProgress")->isVisible());
    QVERIFY(done.wait(20000));
    QCOMPARE(m_asked.size(), 2); // Msg11, then Msg1
    QCOMPARE(m_asked[1].text, m_state->ui.text(Msg::CompiledWithoutErrors));
    QCOMPARE(w->width(), LogPanelCollapsedWidth); // a clean success leaves the panel as it was
    QVERIFY(!progress->isVisible());
}

void TestMainWindow::compile_progressFitsTheNarrowWindow()
{
    // A name far too long for the closed window, chosen so that the label has to shorten it.
    const QString package = QStringLiteral("WeaponsOfTheAncientsReloaded");
    makeGame({ package });
    writeSettings(QStringLiteral("[Packages]\r\nNumPkg=1\r\nPackage0=%1,True\r\n").arg(package));
    QVERIFY(installCompiler());
    TestSupport::writeBytes(m_game + QStringLiteral("/System/out.txt"),
        "--------------------" + package.toLatin1() + " - Release--------------------\nParsing AncientPlasmaRifleFire\n");
    writeControl(QStringLiteral("stdout=out.txt\npace=1500\n"),
        QStringLiteral("Log: Log file open, 01/02/25 10:00:00\nSuccess - 0 error(s), 0 warning(s)\n"));
    auto w = makeWindow();
    QCOMPARE(w->width(), LogPanelCollapsedWidth);
    QSignalSpy done(w.get(), &TfrmMain::compileFinished);
    w->CompileCommand();
    auto *progress = child<QLabel>(w.get(), "lbProgress");
    auto *bar = child<QWidget>(w.get(), "pbProgress");
    // Waits for the class, which comes from the line after the heading. Once it is in the tooltip,
    // the package has been handled too and the label can be measured.
    QTRY_VERIFY_WITH_TIMEOUT(progress->toolTip().contains(QStringLiteral("AncientPlasmaRifleFire")), 10000);
    // What shows fits: the package (its name shortened in the middle, it is that long),
    // the count and the time; the class and the whole name are in the tooltip.
    QVERIFY2(progress->fontMetrics().horizontalAdvance(progress->text()) <= progress->width(),
        qPrintable(QStringLiteral("%1 in %2 px").arg(progress->text()).arg(progress->width())));
    // The count is 1/1 because one package is ticked. The time is matched only up to "0:0", so any
    // reading from 0:00 to 0:09 passes.
    QVERIFY2(
        progress->text().startsWith(QStringLiteral("Weapons")) && progress->text().contains(QStringLiteral("1/1 \u00b7 0:0")),
        qPrintable(progress->text()));
    QVERIFY(progress->toolTip().contains(package));
    QVERIFY(bar->isVisible());
    // The long label must not squeeze the bar away, nor push its right edge out of the window.
    // mapTo turns that edge into window coordinates for the check below.
    QVERIFY(bar->width() >= 40);
    QVERIFY(bar->mapTo(w.get(), QPoint(bar->width(), 0)).x() <= w->width());
    QVERIFY(done.wait(20000));
}

void TestMainWindow::compile_failureFillsErrorsAndOpensPanel()
{
    makeGame({ QStringLiteral("A") });
    // Starts on page 1, so that page 0 at the end shows that the failure itself turned to the
    // errors.
    writeSettings(QStringLiteral("[Main]\r\nActiveView=1\r\n[Packages]\r\nNumPkg=1\r\nPackage0=A,True\r\n"));
    QVERIFY(installCompiler());
    // No control lines beyond the log are needed: the Error and Failure lines are enough for the
    // run to count as failed.
    writeControl({},
        QStringLiteral("Log: Log file open, 01/02/25 10:00:00\n"
                       "Error: /g/A/Classes/X.uc(12) : Error, Unexpected end of file\n"
                       "Failure - 1 error(s), 0 warning(s)\n"));
    auto w = makeWindow();
    // Rows of an earlier run go, unless the advanced log keeps them.
    w->errorModel()->append({ { QStringLiteral("1"), QStringLiteral("Error"), QStringLiteral("old"), QString() } });
    QSignalSpy done(w.get(), &TfrmMain::compileFinished);
    w->CompileCommand();
    QVERIFY(done.wait(20000));
    QCOMPARE(done.first().first().toBool(), false);

    QCOMPARE(m_asked.size(), 1); // only Msg11; no Msg1
    QCOMPARE(w->width(), LogPanelExpandedWidth);
    QVERIFY(!w->fixedBorder());
    QCOMPARE(child<QPushButton>(w.get(), "btnLog")->text(), QStringLiteral("<"));
    QCOMPARE(child<QTabWidget>(w.get(), "PageControl1")->currentIndex(), 0);
    QVERIFY(w->errorModel()->count() >= 2);
    QCOMPARE(w->errorModel()->row(0).line, QStringLiteral("12"));
    QCOMPARE(w->errorModel()->row(0).message, QStringLiteral("Unexpected end of file"));
    QVERIFY(logText(w.get()).contains(QStringLiteral("Unexpected end of file")));
}

void TestMainWindow::compile_answeredNoRunsNothing()
{
    makeGame({ QStringLiteral("A") });
    writeSettings(QStringLiteral("[Packages]\r\nNumPkg=1\r\nPackage0=A,True\r\n"));
    QVERIFY(installCompiler());
    writeControl({}, QStringLiteral("Log: x\n"));
    TestSupport::writeBytes(m_game + QStringLiteral("/System/A.u"), "old");
    auto w = makeWindow();
    m_answers = { MessageButton::No };
    w->CompileCommand();
    // No waiting is needed, because the question is answered inside CompileCommand and a No ends
    // it there.
    QVERIFY(!w->isCompiling());
    // The old package must survive a No, so nothing may be deleted before the answer is in. The
    // absent ucc-standin.args is taken as the sign that the compiler was not started.
    QVERIFY(QFile::exists(m_game + QStringLiteral("/System/A.u")));
    QVERIFY(!QFile::exists(m_game + QStringLiteral("/System/ucc-standin.args")));
}

void TestMainWindow::compile_locksControlsAndStopEndsRun()
{
    makeGame({ QStringLiteral("A"), QStringLiteral("B") });
    writeSettings(QStringLiteral("[Packages]\r\nNumPkg=2\r\nPackage0=A,True\r\nPackage1=B,False\r\n"));
    QVERIFY(installCompiler());
    writeControl(QStringLiteral("hang=1\n"), QStringLiteral("Log: Log file open, 01/02/25 10:00:00\nParsing A\n"));
    auto w = makeWindow();
    clickRow(w.get(), 0);
    auto *compile = child<QPushButton>(w.get(), "btnCompile");
    QSignalSpy done(w.get(), &TfrmMain::compileFinished);
    QTest::mouseClick(compile, Qt::LeftButton);
    // The click returns while the run goes on, as the compiler works beside the event loop.
    QVERIFY(w->isCompiling());

    // The output shows while the compiler still runs.
    QTRY_VERIFY_WITH_TIMEOUT(logText(w.get()).contains(QStringLiteral("Parsing A")), 10000);
    QVERIFY(w->isCompiling());
    // All controls that could change the list, the game or the options during a run. The name is
    // passed as the message, so a failure says which one it was.
    for (const char *name : { "FileList", "btnAdd", "btnDelete", "btnArrangeUp", "btnArrangeDown", "cbGame", "btnOptions" })
        QVERIFY2(!child<QWidget>(w.get(), name)->isEnabled(), name);
    QCOMPARE(compile->text(), QStringLiteral("Stop"));
    QVERIFY(compile->isEnabled());

    // The button that started the run also stops it, which is why it has to stay enabled among the
    // locked controls. A stopped run emits compileFinished like one that ended by itself.
    QTest::mouseClick(compile, Qt::LeftButton);
    QVERIFY(done.wait(20000));
    QVERIFY(!w->isCompiling());
    QCOMPARE(compile->text(), QStringLiteral("Compile"));
    QVERIFY(compile->isEnabled());
    QVERIFY(child<QWidget>(w.get(), "FileList")->isEnabled());
    QVERIFY(child<QWidget>(w.get(), "cbGame")->isEnabled());
    // The buttons come back as they were before the run.
    QVERIFY(child<QWidget>(w.get(), "btnDelete")->isEnabled());
    // Row 0 of two packages is selected, so Up has to come back disabled. Enabling every button
    // after the run would be wrong here.
    QVERIFY(!child<QWidget>(w.get(), "btnArrangeUp")->isEnabled());
    QVERIFY(child<QWidget>(w.get(), "btnArrangeDown")->isEnabled());
}

void TestMainWindow::compile_closingDuringRunStopsItFirst()
{
    makeGame({ QStringLiteral("A") });
    writeSettings(QStringLiteral("[Packages]\r\nNumPkg=1\r\nPackage0=A,True\r\n"));
    QVERIFY(installCompiler());
    writeControl(QStringLiteral("hang=1\n"), QStringLiteral("Log: x\n"));
    auto w = makeWindow();
    QSignalSpy done(w.get(), &TfrmMain::compileFinished);
    w->CompileCommand();
    QVERIFY(w->isCompiling());
    // Removed in the middle of the run, so that the file found at the end can only have been
    // written by the shutdown.
    QFile::remove(m_state->settingsPath);
    // A refused close returns false and leaves the window open, but the wish is remembered: the
    // window closes by itself once the run has ended, without a second call.
    QVERIFY(!w->close()); // not yet: the run ends first
    QVERIFY(done.wait(20000));
    // Waits again, as the window may close only some time after compileFinished was emitted.
    QTRY_VERIFY(!w->isVisible());
    QVERIFY(QFile::exists(m_state->settingsPath)); // the shutdown ran after the run
}

void TestMainWindow::logView_marksFindsAndOpensLines()
{
    makeGame({ QStringLiteral("A") });
    writeSettings();
    auto w = makeWindow();
    // Six lines, rows 0 to 5, with marks at rows 2 and 4. Row 3 lies between them, so a step that
    // merely went to the next line would be caught.
    w->logModel()->setLines({ QStringLiteral("Log: start"), QStringLiteral("Parsing X"),
        QStringLiteral("Error: ..\\A\\Classes\\X.uc(12) : Error, Bad"), QStringLiteral("Log: middle"),
        QStringLiteral("Warning: ..\\A\\Classes\\Y.uc(3) : Warning, Hmm"), QStringLiteral("Log: end") });
    auto *view = child<QListView>(w.get(), "OutputList");
    // Error and warning lines are marked and tinted as in the error list.
    QCOMPARE(view->model()->index(2, 0).data(Qt::ForegroundRole).value<QColor>(), severityColour(Severity::Error));
    QCOMPARE(view->model()->index(4, 0).data(Qt::ForegroundRole).value<QColor>(), severityColour(Severity::Warning));
    // A plain line returns no colour of its own, which leaves it in the view's normal text colour.
    QVERIFY(view->model()->index(3, 0).data(Qt::ForegroundRole).isNull());
    // QIcon has no comparison operator. Copies of one icon share a cache key, so this holds as
    // long as severityIcon hands out the same icon each time.
    QCOMPARE(
        view->model()->index(2, 0).data(Qt::DecorationRole).value<QIcon>().cacheKey(), severityIcon(Severity::Error).cacheKey());

    // F8 and Shift+F8 go from mark to mark on the page on show.
    w->activateWindow();
    // Shortcuts work only in the active window, and activation arrives through the event loop, so
    // the keys have to wait for it.
    QVERIFY(QTest::qWaitForWindowActive(w.get()));
    child<QTabWidget>(w.get(), "PageControl1")->setCurrentIndex(1);
    // The panel is still closed, so the key must open it as well. With no line current, the search
    // starts at the top and stops at row 2.
    QTest::keyClick(w.get(), Qt::Key_F8);
    QVERIFY(w->logPanelOpen());
    QCOMPARE(view->currentIndex().row(), 2);
    QTest::keyClick(view, Qt::Key_F8);
    QCOMPARE(view->currentIndex().row(), 4);
    QTest::keyClick(view, Qt::Key_F8, Qt::ShiftModifier);
    QCOMPARE(view->currentIndex().row(), 2);

    // Ctrl+F finds text, Enter the next line holding it; Esc closes the box.
    QTest::keyClick(view, Qt::Key_F, Qt::ControlModifier);
    auto *find = child<QLineEdit>(w.get(), "edFindLog");
    QVERIFY(find->isVisible());
    // Typed in capitals although the line reads "Log: middle", to check that the search ignores
    // case.
    QTest::keyClicks(find, QStringLiteral("MIDDLE"));
    QTest::keyClick(find, Qt::Key_Return);
    QCOMPARE(view->currentIndex().row(), 3);
    QTest::keyClick(find, Qt::Key_Escape);
    QVERIFY(!find->isVisible());

    // Enter on a line naming a file opens it as the error list does; this one is not
    // there, which the warning says with the path found from the System folder.
    view->setCurrentIndex(view->model()->index(2, 0));
    QTest::keyClick(view, Qt::Key_Return);
    // The path in the log counts from the System folder, so ..\\A\\Classes\\X.uc leads to
    // A/Classes/X.uc in the game folder. No such file was written, hence the one message.
    QCOMPARE(m_asked.size(), 1);
    QVERIFY2(QDir::fromNativeSeparators(m_asked[0].text).contains(m_game + QStringLiteral("/A/Classes/X.uc")),
        qPrintable(m_asked[0].text));
    // A line naming no file opens nothing.
    view->setCurrentIndex(view->model()->index(3, 0));
    QTest::keyClick(view, Qt::Key_Return);
    QCOMPARE(m_asked.size(), 1);
}

// A log longer than the view lays out at a time (a run's log held as its bytes): its
// first lines show at once, and its last line can be reached and found.
void TestMainWindow::logView_longLogReachesItsLastLine()
{
    makeGame({ QStringLiteral("A") });
    writeSettings();
    auto w = makeWindow();
    // Enough rows that the view cannot have laid out all of them when the first check runs.
    constexpr int Lines = 250000;
    QByteArray bytes;
    for (int i = 0; i < Lines; ++i)
        bytes += "Log: line " + QByteArray::number(i) + "\r\n";
    w->logModel()->setLog(LogText::fromBytes(bytes));
    if (!w->logPanelOpen())
        QTest::mouseClick(child<QPushButton>(w.get(), "btnLog"), Qt::LeftButton);
    child<QTabWidget>(w.get(), "PageControl1")->setCurrentIndex(1);
    auto *view = child<QListView>(w.get(), "OutputList");
    // Checked without waiting, because the start of the log must be visible before the layout is
    // complete.
    QVERIFY(view->visualRect(view->model()->index(0, 0)).intersects(view->viewport()->rect()));

    view->setFocus();
    // The lambda runs anew at every try, so Ctrl+End is pressed again until the layout has reached
    // the last row. It passes only when that row is current and lies wholly inside the viewport;
    // being current alone would not show that it can be seen.
    QTRY_VERIFY([&] {
        QTest::keyClick(view, Qt::Key_End, Qt::ControlModifier);
        const QModelIndex last = view->model()->index(Lines - 1, 0);
        return view->currentIndex() == last && view->viewport()->rect().contains(view->visualRect(last));
    }());
    // Goes back to the top, so that the search has to cross the whole log and scroll by itself.
    QTest::keyClick(view, Qt::Key_Home, Qt::ControlModifier);
    QTest::keyClick(view, Qt::Key_F, Qt::ControlModifier);
    QTest::keyClicks(child<QLineEdit>(w.get(), "edFindLog"), QStringLiteral("line 249998"));
    QTest::keyClick(child<QLineEdit>(w.get(), "edFindLog"), Qt::Key_Return);
    QCOMPARE(view->currentIndex().row(), Lines - 2);
    QVERIFY(view->viewport()->rect().contains(view->visualRect(view->currentIndex())));
}

void TestMainWindow::sourcePreview_showsTheSelectedErrorsLine()
{
    makeGame({ QStringLiteral("A") });
    writeSettings();
    // An 8-bit file (Latin-1 "é"), as older mods are written.
    QByteArray source;
    for (int i = 1; i <= 30; ++i)
        source += i == 12 ? QByteArray("\tlocal int Caf\xe9; // the line\r\n") : "// line " + QByteArray::number(i) + "\r\n";
    QDir().mkpath(m_game + QStringLiteral("/A/Classes"));
    TestSupport::writeBytes(m_game + QStringLiteral("/A/Classes/X.uc"), source);
    auto w = makeWindow();
    // Two rows: the first points at the file just written, the second at one that does not exist.
    w->errorModel()->append({ { QStringLiteral("12"), QStringLiteral("Error"), QStringLiteral("Bad"),
                                  QStringLiteral("..\\A\\Classes\\X.uc") },
        { QStringLiteral("3"), QStringLiteral("Error"), QStringLiteral("Gone"), QStringLiteral("..\\A\\Classes\\Gone.uc") } });
    auto *list = child<QTreeView>(w.get(), "ErrorList");
    auto *preview = child<SourcePreview>(w.get(), "edSourcePreview");
    list->setCurrentIndex(list->model()->index(0, 0));
    QCOMPARE(preview->markedLine(), 12);
    QCOMPARE(preview->textCursor().blockNumber(), 11);
    QCOMPARE(preview->textCursor().block().text(), QStringLiteral("\tlocal int Caf\u00e9; // the line"));
    QVERIFY(preview->isReadOnly());
    // A file that cannot be read says so, naming it.
    list->setCurrentIndex(list->model()->index(1, 0));
    QVERIFY2(preview->toPlainText().contains(QStringLiteral("Gone.uc")), qPrintable(preview->toPlainText()));
    // A new list clears it.
    w->errorModel()->clear();
    QVERIFY(preview->toPlainText().isEmpty());
}

void TestMainWindow::logView_copiesSelectedLinesWhole()
{
    makeGame({ QStringLiteral("A") });
    auto w = makeWindow();
    // Longer than the display limit by 107 characters: 100 more x's and the 7 of "Error: ".
    const QString longLine = QStringLiteral("Error: ") + QString(LogLineModel::DisplayLimit + 100, u'x');
    w->logModel()->setLines({ QStringLiteral("first"), QString(), longLine, QStringLiteral("last") });
    auto *view = child<QListView>(w.get(), "OutputList");
    QCOMPARE(view->model()->rowCount(), 4);
    // A huge line shows its start; the rest is not lost.
    const QString shown = view->model()->index(2, 0).data().toString();
    QVERIFY(shown.size() < longLine.size());
    // The last character shown is left out of the comparison, since it stands for the cut and need
    // not belong to the line.
    QVERIFY(longLine.startsWith(shown.chopped(1)));

    // Ctrl+C copies the selected lines in list order, whole, one a line.
    QItemSelectionModel *selection = view->selectionModel();
    // Selected in the order 3, 1, 2, so that a copy made in the order of selection would differ
    // from one in list order.
    selection->select(view->model()->index(3, 0), QItemSelectionModel::Select);
    selection->select(view->model()->index(1, 0), QItemSelectionModel::Select);
    selection->select(view->model()->index(2, 0), QItemSelectionModel::Select);
    QGuiApplication::clipboard()->clear();
    view->setFocus();
    QTest::keyClick(view, Qt::Key_C, Qt::ControlModifier);
    // Row 1 is empty, so the copied text begins with a line feed; the long line follows in full
    // and not as displayed.
    QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("\n") + longLine + QStringLiteral("\nlast"));

    // The context menu's Copy does the same.
    selection->select(view->model()->index(0, 0), QItemSelectionModel::ClearAndSelect);
    QGuiApplication::clipboard()->clear();
    QList<QAction *> actions = view->actions();
    // The view has a single action, the Copy entry, so the first one can be triggered without
    // looking for it by name.
    QCOMPARE(actions.size(), 1);
    actions.first()->trigger();
    QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("first"));

    // A new run starts with an empty log: while the compiler still runs (and has printed
    // nothing yet), none of the earlier lines is on show.
    writeSettings(QStringLiteral("[Packages]\r\nNumPkg=1\r\nPackage0=A,True\r\n"));
    QVERIFY(installCompiler());
    TestSupport::writeBytes(m_game + QStringLiteral("/System/silent.txt"), QByteArray());
    writeControl(QStringLiteral("hang=1\nstdout=silent.txt\n"), QStringLiteral("Log: Log file open\n"));
    m_state->packages.setChecked(0, true);
    QSignalSpy done(w.get(), &TfrmMain::compileFinished);
    w->CompileCommand();
    QVERIFY(w->isCompiling());
    QCOMPARE(view->model()->rowCount(), 0);
    // Ends the hanging run and then waits for it, so that no compiler is still at work when the
    // temporary folder is removed.
    QTest::mouseClick(child<QPushButton>(w.get(), "btnCompile"), Qt::LeftButton);
    QVERIFY(done.wait(20000));
}

// With bAdvancedLog the rows of earlier runs stay above the new ones; without it each
// run's rows replace the last.
void TestMainWindow::advancedLog_keepsEarlierRunsRows_data()
{
    QTest::addColumn<bool>("advanced");
    QTest::newRow("off") << false;
    QTest::newRow("on") << true;
}
void TestMainWindow::advancedLog_keepsEarlierRunsRows()
{
    // Takes the value of the current row: false in the run called off, true in the one called on.
    QFETCH(bool, advanced);
    makeGame({ QStringLiteral("A") });
    writeSettings(QStringLiteral("[Main]\r\nbAdvancedLog=%1\r\n[Packages]\r\nNumPkg=1\r\nPackage0=A,True\r\n")
                      .arg(advanced ? QStringLiteral("true") : QStringLiteral("false")));
    QVERIFY(installCompiler());
    writeControl(QStringLiteral("exit=1\n"),
        QStringLiteral("Log: Log file open, 01/02/25 10:00:00\n"
                       "Error: /g/A/Classes/X.uc(4) : Error, Missing ';'\n"));
    auto w = makeWindow();
    int oneRun = 0;
    for (int run = 0; run < 2; ++run) {
        // A new spy for each pass, so that the wait is for this run and cannot be satisfied by the
        // signal of the one before.
        QSignalSpy done(w.get(), &TfrmMain::compileFinished);
        w->CompileCommand();
        QVERIFY(done.wait(20000));
        if (run == 0)
            oneRun = w->errorModel()->count();
    }
    QVERIFY(oneRun >= 2); // the error row and the summary row at least
    // Both runs give the same rows. If the first leaves 2, the list holds 4 after the second with
    // the advanced log and 2 without it.
    QCOMPARE(w->errorModel()->count(), advanced ? 2 * oneRun : oneRun);
    QCOMPARE(w->errorModel()->row(0).type, QStringLiteral("Error"));
}

// Supplies main with the application object that widgets need. The .moc file is included because
// the Q_OBJECT class is defined in this source file, and it must come after the class.
QTEST_MAIN(TestMainWindow)
#include "tst_mainwindow.moc"
