/*
 * Puts a recording handler in place of the message dialog, so a test can read what askQuestion(),
 * the notices and ShowMessageDialog() ask to show, and decide the answer. One test removes that
 * handler and works a real QMessageBox from a timer. Another runs ApplyLanguage() over a window
 * built by hand, first without a language file and then with one that lacks a key. Handler, texts
 * and anchor are set through free functions and outlast a single test, so init() and cleanup() put
 * them back around each one.
 */
#include "core/UiText.h"
#include "ui/Dialogs.h"
#include "ui/LanguageApplier.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QStandardItemModel>
#include <QTabWidget>
#include <QTimer>
#include <QTreeView>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <QtTest>

namespace {

// The values differ from the English ones, even OK becomes Gut, so a comparison shows whether a
// caption came from these texts or from the built-in ones.
UiText germanTexts()
{
    UiText ui;
    ui.set(QStringLiteral("Yes"), QStringLiteral("Ja"));
    ui.set(QStringLiteral("No"), QStringLiteral("Nein"));
    ui.set(QStringLiteral("OK"), QStringLiteral("Gut"));
    ui.set(QStringLiteral("DlgConfirmation"), QStringLiteral("Bestätigung"));
    ui.set(QStringLiteral("DlgInformation"), QStringLiteral("Hinweis"));
    ui.set(UiText::key(Msg::CompiledWithoutErrors), QStringLiteral("Fertig."));
    // The placeholder is replaced by the argument of the question: with MyMod the text becomes
    // "MyMod entfernen?".
    ui.set(UiText::key(Msg::AskRemovePackage), QStringLiteral("%S entfernen?"));
    ui.set(UiText::key(Msg::PackageAlreadyListed), QStringLiteral("Schon da."));
    // The value holds a backslash and an N as two characters, not a line break. The message must
    // show them as a carriage return and line feed.
    ui.set(UiText::key(Msg::AskCompile), QStringLiteral("Jetzt kompilieren?\\NAlles wird neu gebaut."));
    ui.set(UiText::key(Msg::FillInGame), QStringLiteral("Bitte alles ausfüllen."));
    ui.setLoaded(true);
    return ui;
}

} // namespace

// Qt Test runs init() before and cleanup() after each test function, so the recorded requests
// belong to one test, or to one data row of it.
class TestMessageDialog : public QObject
{
    Q_OBJECT

    QList<MessageRequest> m_requests;
    // Filled together with m_requests, so the same index gives the parent of a request.
    QList<QWidget *> m_parents;
    // Returned for every request until the test changes it. None stands for a box closed without
    // pressing a button.
    MessageButton m_answer = MessageButton::None;

private Q_SLOTS:
    void init()
    {
        m_requests.clear();
        m_parents.clear();
        m_answer = MessageButton::None;
        // The handler answers at once and opens no window, so m_answer has to be set before the
        // call under test.
        setMessageHandler([this](QWidget *parent, const MessageRequest &r) {
            m_parents.append(parent);
            m_requests.append(r);
            return m_answer;
        });
        setMessageTexts(nullptr);
        setMessageAnchor(nullptr);
    }

    void cleanup()
    {
        setMessageHandler({});
        // Tests register the addresses of local objects. Clearing them here keeps the next test
        // from reaching an object that is gone.
        setMessageTexts(nullptr);
        setMessageAnchor(nullptr);
    }

    // Qt Test runs the test of the same name once for each row. The answer travels as an int and
    // is cast back there.
    void askQuestion_onlyYesCounts_data()
    {
        QTest::addColumn<int>("answer");
        QTest::addColumn<bool>("result");
        QTest::newRow("Yes") << int(MessageButton::Yes) << true;
        QTest::newRow("No") << int(MessageButton::No) << false;
        QTest::newRow("closed") << int(MessageButton::None) << false;
    }

    void askQuestion_onlyYesCounts()
    {
        QFETCH(int, answer);
        QFETCH(bool, result);
        m_answer = MessageButton(answer);
        QCOMPARE(askQuestion(germanTexts(), Msg::AskRemovePackage, QStringLiteral("MyMod")), result);
    }

    void askQuestion_showsTextsOfTheLanguageFile()
    {
        QWidget mainWindow;
        setMessageAnchor(&mainWindow);
        m_answer = MessageButton::Yes;
        const UiText ui = germanTexts();
        QVERIFY(askQuestion(ui, Msg::AskRemovePackage, QStringLiteral("MyMod")));
        QVERIFY(askQuestion(ui, Msg::AskCompile));

        // Both calls must have reached the handler before the entries 0 and 1 are read.
        QCOMPARE(m_requests.size(), 2);
        const MessageRequest &r = m_requests[0];
        QCOMPARE(r.kind, MessageKind::Question);
        QCOMPARE(r.title, QStringLiteral("Bestätigung"));
        QCOMPARE(r.text, QStringLiteral("MyMod entfernen?"));
        QCOMPARE(r.buttons, (QList<MessageButton> { MessageButton::Yes, MessageButton::No }));
        QCOMPARE(r.captions, (QStringList { "Ja", "Nein" }));
        // askQuestion() is given no parent here, so the window registered as anchor must be the
        // one that arrives.
        QCOMPARE(m_parents[0], &mainWindow);
        QCOMPARE(m_requests[1].text, QStringLiteral("Jetzt kompilieren?\r\nAlles wird neu gebaut."));
    }

    void notices_kindsTitlesAndButtons()
    {
        const UiText ui = germanTexts();
        showWarning(ui, Msg::PackageAlreadyListed);
        showInformation(ui, Msg::CompiledWithoutErrors);
        // Looks like a question but has only an OK button, so there is nothing to answer.
        showQuestionNotice(ui, Msg::FillInGame);
        QCOMPARE(m_requests.size(), 3);

        QCOMPARE(m_requests[0].kind, MessageKind::Warning);
        QVERIFY(m_requests[0].title.isEmpty()); // the platform's own title
        QCOMPARE(m_requests[1].kind, MessageKind::Information);
        QCOMPARE(m_requests[1].title, QStringLiteral("Hinweis"));
        QCOMPARE(m_requests[2].kind, MessageKind::Question);
        QCOMPARE(m_requests[2].title, QStringLiteral("Bestätigung"));
        // The kind changes the title, not the buttons: each notice has the single OK button,
        // captioned from the OK key.
        for (const MessageRequest &r : m_requests) {
            QCOMPARE(r.buttons, QList<MessageButton> { MessageButton::OK });
            QCOMPARE(r.captions, QStringList { "Gut" });
        }
        QCOMPARE(m_requests[2].text, QStringLiteral("Bitte alles ausfüllen."));
    }

    void withoutLanguageFile_builtInTextsAreShown()
    {
        // Nothing is set and the texts are not marked as loaded, which is the state before any
        // language file is read.
        const UiText ui;
        askQuestion(ui, Msg::AskSaveChangedList);
        const MessageRequest &r = m_requests.at(0);
        QCOMPARE(r.text, UiText::defaultText(Msg::AskSaveChangedList));
        QCOMPARE(r.title, UiText::defaultText(QStringLiteral("DlgConfirmation")));
        QCOMPARE(r.captions, (QStringList { "Yes", "No" }));
    }

    // Buttons come in the order Yes, No, OK and the captions follow until they run out.
    void showMessageDialog_ordersButtonsAndCaptions()
    {
        const UiText ui = germanTexts();
        // Needed for the title: unlike askQuestion(), this call takes no texts, so it uses the
        // registered ones.
        setMessageTexts(&ui);
        // The buttons are given as OK, No, Yes and must arrive as Yes, No, OK. The two captions
        // then go to Yes and No, and no third entry is made for OK. The title "t" gives way to the
        // one for a question.
        ShowMessageDialog(QStringLiteral("t"), MessageKind::Question,
            { MessageButton::OK, MessageButton::No, MessageButton::Yes }, { "eins", "zwei" });
        const MessageRequest &r = m_requests.at(0);
        QCOMPARE(r.buttons, (QList<MessageButton> { MessageButton::Yes, MessageButton::No, MessageButton::OK }));
        QCOMPARE(r.captions, (QStringList { "eins", "zwei" }));
        QCOMPARE(r.title, QStringLiteral("Bestätigung")); // from the registered texts
    }

    // The real QMessageBox: captions whatever Qt's language, title, and centred on the main window.
    void realBox_captionsTitleAndCentring()
    {
        // Takes out the handler from init(), so the question below opens a real modal box.
        setMessageHandler({});
        QWidget mainWindow;
        mainWindow.setGeometry(200, 150, 800, 600);
        mainWindow.show();
        // The frame position is settled only once the window is on the screen, and the centring
        // check depends on it.
        QVERIFY(QTest::qWaitForWindowExposed(&mainWindow));
        setMessageAnchor(&mainWindow);

        QString title;
        QStringList captions;
        QPoint boxCentre;
        bool seen = false;
        // askQuestion() does not return until the box is closed. The timer fires inside the box's
        // own event loop, so it must be running before the call.
        QTimer poll;
        poll.setInterval(10);
        connect(&poll, &QTimer::timeout, this, [&] {
            auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
            // Until the box is open there is no active modal widget, and after the first hit the
            // box must not be read or clicked again.
            if (!box || seen)
                return;
            seen = true;
            // Everything is copied out before the click, because the box is closed when
            // askQuestion() returns.
            title = box->windowTitle();
            captions = { box->button(QMessageBox::Yes)->text(), box->button(QMessageBox::No)->text() };
            boxCentre = box->frameGeometry().center();
            box->button(QMessageBox::Yes)->click();
        });
        poll.start();
        const bool answer = askQuestion(germanTexts(), Msg::AskRemovePackage, QStringLiteral("MyMod"));
        poll.stop();

        QVERIFY(seen);
        QVERIFY(answer);
        QCOMPARE(title, QStringLiteral("Bestätigung"));
        QCOMPARE(captions, (QStringList { "Ja", "Nein" }));
        const QPoint mainCentre = mainWindow.frameGeometry().center();
        // The horizontal and vertical distances are added up and may reach 4 pixels, so a box that
        // is 2 off in each direction still passes.
        QVERIFY2((boxCentre - mainCentre).manhattanLength() <= 4,
            qPrintable(QStringLiteral("box centre %1,%2 main centre %3,%4")
                           .arg(boxCentre.x())
                           .arg(boxCentre.y())
                           .arg(mainCentre.x())
                           .arg(mainCentre.y())));
    }

    // Builds one control for each sort of binding, then applies the same table twice: texts that
    // are not loaded must change nothing, loaded ones must reach exactly the places named.
    void applyLanguage_putsTextsWhereTheTableSays()
    {
        QWidget window;
        window.setWindowTitle(QStringLiteral("Options"));
        auto *label = new QLabel(QStringLiteral("Packages:"), &window);
        label->setObjectName(QStringLiteral("lbPackages"));
        auto *button = new QPushButton(QStringLiteral("+"), &window);
        button->setObjectName(QStringLiteral("btnAdd"));
        auto *action = new QAction(QStringLiteral("Package Settings..."), &window);
        action->setObjectName(QStringLiteral("mnuPkgFlags"));
        auto *games = new QTreeWidget(&window);
        games->setObjectName(QStringLiteral("GameList"));
        games->setHeaderLabels({ "Name:", "Path:", "Game INI:" });
        auto *errors = new QTreeView(&window);
        errors->setObjectName(QStringLiteral("ErrorList"));
        // The view does not own its model, so a local object will do. Four columns without rows
        // are enough, since only a header text is set.
        QStandardItemModel model(0, 4);
        errors->setModel(&model);
        auto *tabs = new QTabWidget(&window);
        tabs->setObjectName(QStringLiteral("pcViews"));
        auto *logPage = new QWidget;
        logPage->setObjectName(QStringLiteral("tsLog"));
        // This page has no object name, so its tab can only be reached through pcViews and index
        // 0. The log page is reached by its own name.
        tabs->addTab(new QWidget, QStringLiteral("Errors"));
        tabs->addTab(logPage, QStringLiteral("Log"));
        QString custom;

        using B = LanguageBinding;
        // Each entry gives the text key first and then the target. The space given for the Line
        // header is put before the text. The last entry names a control that does not exist and
        // must be passed over without stopping the others.
        const LanguageTable table = {
            B::text("Packages", "lbPackages"),
            B::toolTip("AddPkg", "btnAdd"),
            B::text("PkgSettings", "mnuPkgFlags"),
            B::windowTitle("Options"),
            B::header("Path", "GameList", 1),
            B::header("Line", "ErrorList", 0, QStringLiteral(" ")),
            B::tab("Error", "pcViews", 0),
            B::tab("Log", "tsLog"),
            B::custom("PkgSetting", [&](const QString &t) { custom = t; }),
            B::text("Game", "noSuchControl"),
        };

        // No language file read: the built-in captions stay.
        ApplyLanguage(UiText(), &window, table);
        QCOMPARE(label->text(), QStringLiteral("Packages:"));
        QCOMPARE(window.windowTitle(), QStringLiteral("Options"));
        // Still null, so the callback has delivered no text either.
        QVERIFY(custom.isNull());

        UiText ui;
        ui.set(QStringLiteral("Packages"), QStringLiteral("Pakete:"));
        ui.set(QStringLiteral("AddPkg"), QStringLiteral("Paket hinzufügen"));
        ui.set(QStringLiteral("PkgSettings"), QStringLiteral("Paketeinstellungen..."));
        ui.set(QStringLiteral("Options"), QStringLiteral("Optionen"));
        ui.set(QStringLiteral("Path"), QStringLiteral("Pfad:"));
        ui.set(QStringLiteral("Line"), QStringLiteral("Zeile:"));
        ui.set(QStringLiteral("Log"), QStringLiteral("Protokoll"));
        ui.set(QStringLiteral("PkgSetting"), QStringLiteral("Einstellungen von %s..."));
        ui.setLoaded(true); // "Error" is missing from this file

        ApplyLanguage(ui, &window, table);
        QCOMPARE(label->text(), QStringLiteral("Pakete:"));
        QCOMPARE(button->toolTip(), QStringLiteral("Paket hinzufügen"));
        // A tooltip binding leaves the caption alone.
        QCOMPARE(button->text(), QStringLiteral("+"));
        QCOMPARE(action->text(), QStringLiteral("Paketeinstellungen..."));
        QCOMPARE(window.windowTitle(), QStringLiteral("Optionen"));
        QCOMPARE(games->headerItem()->text(1), QStringLiteral("Pfad:"));
        // Only column 1 is bound, so its neighbour keeps the built-in header.
        QCOMPARE(games->headerItem()->text(0), QStringLiteral("Name:"));
        // The space from the binding and "Zeile:" joined.
        QCOMPARE(model.headerData(0, Qt::Horizontal).toString(), QStringLiteral(" Zeile:"));
        QCOMPARE(tabs->tabText(0), QString()); // a key the file lacks gives an empty caption
        QCOMPARE(tabs->tabText(1), QStringLiteral("Protokoll"));
        // The callback gets the text with %s still in it; filling it in is left to the callback.
        QCOMPARE(custom, QStringLiteral("Einstellungen von %s..."));
    }
};

// The class with Q_OBJECT is defined in this source file, so the moc output has to be included
// after it.
QTEST_MAIN(TestMessageDialog)
#include "tst_messagedialog.moc"
