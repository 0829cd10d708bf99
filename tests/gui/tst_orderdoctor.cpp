#include "compiler/ErrorListModel.h"
#include "core/AppState.h"
#include "support/TestSupport.h"
#include "ui/Dialogs.h"
#include "ui/OrderDoctor.h"
#include "ui/fMain.h"

#include <QAccessible>
#include <QAction>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QListView>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QTest>

// The order check as the window shows it: the list's marks, the list menu's Check order
// and Fix order, and the question before a compile. Questions are answered through the
// message seam; the check runs on its worker thread as it does for the user.
class TestOrderDoctor : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();

    void marks_nameTheCauseAndFollowTheList();
    void compileQuestion_data();
    void compileQuestion();
    void compileQuestion_packagesUsingEachOtherOfferNoFix();
    void menu_checkFillsTheErrorListAndFixReorders();

private:
    // Two packages: A's class extends B's. Listed as given; A ticked.
    void makeGame(const QStringList &order, bool eachOther = false);
    std::unique_ptr<TfrmMain> makeWindow();
    QListView *list(TfrmMain *w) { return w->findChild<QListView *>(QStringLiteral("FileList")); }
    QString description(TfrmMain *w, int row)
    {
        return list(w)->model()->index(row, 0).data(Qt::AccessibleDescriptionRole).toString();
    }
    // Waits until the check of the list as it is now has ended.
    bool settled(TfrmMain *w)
    {
        return QTest::qWaitFor(
            [&] { return w->orderDoctor()->watch().isCurrent(m_state->GamePath(), m_state->packages.names()); });
    }

    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<AppState> m_state;
    QString m_game;
    QList<MessageRequest> m_asked;
    QList<MessageButton> m_answers; // taken in order; No when they run out
};

void TestOrderDoctor::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
    m_state = std::make_unique<AppState>();
    m_state->settingsPath = m_dir->filePath(QStringLiteral("kelvo.ini"));
    m_game = m_dir->filePath(QStringLiteral("Game"));
    m_asked.clear();
    m_answers.clear();
    setMessageHandler([this](QWidget *, const MessageRequest &r) {
        m_asked.append(r);
        return m_answers.isEmpty() ? MessageButton::No : m_answers.takeFirst();
    });
}

void TestOrderDoctor::cleanup()
{
    setMessageHandler({});
    m_state.reset();
    m_dir.reset();
}

void TestOrderDoctor::makeGame(const QStringList &order, bool eachOther)
{
    QByteArray ini = "[Editor.EditorEngine]\r\n";
    for (const QString &p : order)
        ini += "EditPackages=" + p.toLatin1() + "\r\n";
    for (const char *folder : { "/System", "/A/Classes", "/B/Classes" })
        QDir().mkpath(m_game + QLatin1String(folder));
    TestSupport::writeBytes(m_game + QStringLiteral("/System/Game.ini"), ini);
    // Sources an hour old, so that a compiled file written now is newer.
    const auto writeSource = [](const QString &path, const QByteArray &text) {
        TestSupport::writeBytes(path, text);
        QFile file(path);
        QVERIFY(file.open(QIODevice::Append));
        QVERIFY(file.setFileTime(QDateTime::currentDateTimeUtc().addSecs(-3600), QFileDevice::FileModificationTime));
    };
    writeSource(m_game + QStringLiteral("/A/Classes/AHud.uc"), "class AHud extends BHud;\r\n");
    writeSource(m_game + QStringLiteral("/B/Classes/BHud.uc"),
        eachOther ? "class BHud extends Actor;\r\nvar AHud Other;\r\n" : "class BHud extends Actor;\r\n");
    const QString settings = QStringLiteral("[InstalledGames]\r\nNumGames=1\r\nActiveGame=0\r\nGame0=Test|%1|Game.ini|True\r\n"
                                            "[Packages]\r\nNumPkg=%2\r\n")
                                 .arg(m_game)
                                 .arg(order.size());
    QString packages;
    for (int i = 0; i < order.size(); ++i)
        packages += QStringLiteral("Package%1=%2,%3\r\n").arg(i).arg(order[i], order[i] == u"A" ? u"True" : u"False");
    TestSupport::writeBytes(m_state->settingsPath, (settings + packages).toUtf8());
}

std::unique_ptr<TfrmMain> TestOrderDoctor::makeWindow()
{
    auto w = std::make_unique<TfrmMain>(*m_state);
    w->show();
    return w;
}

void TestOrderDoctor::marks_nameTheCauseAndFollowTheList()
{
    makeGame({ QStringLiteral("A"), QStringLiteral("B") });
    auto w = makeWindow();
    QVERIFY(settled(w.get()));

    // A: its state, then the cause with file and line; B, which is fine: its state only.
    const QString cause = description(w.get(), 0);
    QVERIFY2(cause.startsWith(QStringLiteral("Never compiled\n")) && cause.contains(QStringLiteral("AHud.uc"))
            && cause.contains(QStringLiteral("B comes after A")),
        qPrintable(cause));
    QCOMPARE(list(w.get())->model()->index(0, 0).data(Qt::ToolTipRole).toString(), cause);
    QVERIFY(!list(w.get())->model()->index(0, 0).data(Qt::DecorationRole).isNull());
    QCOMPARE(description(w.get(), 1), QStringLiteral("Never compiled"));
    // A screen reader hears the same text as the item's description.
    QAccessibleInterface *view = QAccessible::queryAccessibleInterface(list(w.get()));
    QVERIFY(view);
    bool heard = false;
    for (int i = 0; i < view->childCount(); ++i)
        heard = heard || view->child(i)->text(QAccessible::Description) == cause;
    QVERIFY(heard);

    // Moving B up clears the mark once the list is checked again; the names stay as they are.
    m_state->packages.move(1, 0);
    QVERIFY(settled(w.get()));
    QCOMPARE(description(w.get(), 0), QStringLiteral("Never compiled"));
    QCOMPARE(description(w.get(), 1), QStringLiteral("Never compiled"));
    QCOMPARE(list(w.get())->model()->index(1, 0).data().toString(), QStringLiteral("A"));

    // A compiled file newer than the sources: up to date, seen when the list is checked
    // again (as when the window gets the focus back, or a compile ends).
    TestSupport::writeBytes(m_game + QStringLiteral("/System/B.u"), "compiled");
    w->orderDoctor()->recheck();
    QTRY_COMPARE(description(w.get(), 0), QStringLiteral("Up to date"));
}

void TestOrderDoctor::compileQuestion_data()
{
    QTest::addColumn<MessageButton>("answer");
    QTest::addColumn<QStringList>("order"); // the list afterwards
    QTest::addColumn<int>("questions"); // asked in all: the order question, then the compile question

    QTest::newRow("fix the order") << MessageButton::Yes << QStringList { "B", "A" } << 2;
    QTest::newRow("compile anyway") << MessageButton::No << QStringList { "A", "B" } << 2;
    QTest::newRow("cancel") << MessageButton::Cancel << QStringList { "A", "B" } << 1;
    QTest::newRow("box closed") << MessageButton::None << QStringList { "A", "B" } << 1;
}

void TestOrderDoctor::compileQuestion()
{
    QFETCH(MessageButton, answer);
    QFETCH(QStringList, order);
    QFETCH(int, questions);
    makeGame({ QStringLiteral("A"), QStringLiteral("B") });
    auto w = makeWindow();
    QVERIFY(settled(w.get()));
    m_answers = { answer, MessageButton::No }; // then No to compiling: nothing runs

    w->CompileCommand();
    QCOMPARE(m_asked.size(), questions);
    const MessageRequest &asked = m_asked.first();
    QVERIFY(asked.text.contains(QStringLiteral("B comes after A")));
    QCOMPARE(asked.buttons, (QList<MessageButton> { MessageButton::Yes, MessageButton::No, MessageButton::Cancel }));
    QCOMPARE(asked.captions.mid(0, 2), (QStringList { QStringLiteral("Fix the order"), QStringLiteral("Compile anyway") }));
    QCOMPARE(m_state->packages.names(), order);
    // The tick stays with its package.
    QCOMPARE(m_state->packages.checkedNames(), QStringList { QStringLiteral("A") });
    QVERIFY(!w->isCompiling());
}

void TestOrderDoctor::compileQuestion_packagesUsingEachOtherOfferNoFix()
{
    makeGame({ QStringLiteral("A"), QStringLiteral("B") }, true);
    auto w = makeWindow();
    QVERIFY(settled(w.get()));
    m_answers = { MessageButton::Cancel };
    w->CompileCommand();
    QCOMPARE(m_asked.size(), 1);
    QVERIFY(m_asked[0].text.contains(QStringLiteral("A and B use each other")));
    QCOMPARE(m_asked[0].buttons, (QList<MessageButton> { MessageButton::Yes, MessageButton::Cancel }));
    QCOMPARE(m_asked[0].captions.value(0), QStringLiteral("Compile anyway"));
    QCOMPARE(m_asked[0].defaultButton, MessageButton::Cancel);
    QCOMPARE(m_state->packages.names(), (QStringList { QStringLiteral("A"), QStringLiteral("B") }));
}

void TestOrderDoctor::menu_checkFillsTheErrorListAndFixReorders()
{
    makeGame({ QStringLiteral("A"), QStringLiteral("B") });
    auto w = makeWindow();
    auto *check = w->findChild<QAction *>(QStringLiteral("mnuCheckOrder"));
    auto *fix = w->findChild<QAction *>(QStringLiteral("mnuFixOrder"));
    QVERIFY(check && fix);
    // Asked at once: the answer comes when the check ends, the window waits for nothing.
    check->trigger();
    QTRY_VERIFY(w->errorModel()->count() > 0);
    const ErrorRow row = w->errorModel()->row(0);
    QCOMPARE(row.type, QStringLiteral("Error"));
    QCOMPARE(row.line, QStringLiteral("1"));
    QCOMPARE(QDir::fromNativeSeparators(row.file), m_game + QStringLiteral("/A/Classes/AHud.uc"));
    QVERIFY(w->logPanelOpen());

    fix->trigger();
    QTRY_COMPARE(m_state->packages.names(), (QStringList { QStringLiteral("B"), QStringLiteral("A") }));
    QVERIFY(m_state->packages.isChanged()); // saved as every change of the list is
    QCOMPARE(w->statusBar()->currentMessage(), QStringLiteral("Moved B from place 2 to place 1"));
    QVERIFY(m_asked.isEmpty());

    // Right now: Check order says so and leaves the error list as it was.
    QVERIFY(settled(w.get()));
    const int rows = w->errorModel()->count();
    check->trigger();
    QTRY_COMPARE(w->statusBar()->currentMessage(), QStringLiteral("The package order is right."));
    QCOMPARE(w->errorModel()->count(), rows);
}

QTEST_MAIN(TestOrderDoctor)
#include "tst_orderdoctor.moc"
