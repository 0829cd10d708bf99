/*
 * Checks how the end of a compile and its progress reach the desktop, on two levels. Most tests
 * give the notifier a backend that only records, then compare the record with the expected notices
 * and bars. The last two go through D-Bus itself: one with a session bus address where nothing
 * listens, one with a private bus daemon and a fake service that answers on it. A fresh state,
 * window, notifier and record are built before each data row and taken down after it, so nothing
 * carries over between rows.
 */
#include "compiler/CompileProgress.h"
#include "compiler/CompileRun.h"
#include "compiler/CompileTexts.h"
#include "core/AppState.h"
#include "ui/DBusNotifications.h"
#include "ui/DesktopNotifier.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QMainWindow>
#include <QProcess>
#include <QScopeGuard>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

namespace {

// Held by shared_ptr from both the test and the backend: the notifier takes ownership of the
// backend, so the test could not otherwise read what arrived there.
struct Sent {
    struct Notice {
        QString title;
        QString body;
        std::function<void()> activated;
    };
    QList<Notice> notices;
    QStringList progress; // each bar sent: the fraction, or "none"
};

// Keeps what the notifier sends instead of telling the desktop.
class RecordingBackend : public NotificationBackend
{
public:
    explicit RecordingBackend(std::shared_ptr<Sent> sent)
        : m_sent(std::move(sent))
    { }
    void notify(const QString &title, const QString &body, std::function<void()> activated) override
    {
        m_sent->notices.append({ title, body, std::move(activated) });
    }
    void setProgress(std::optional<double> fraction) override
    {
        // QString::number writes 0.5 as "0.5" and 1.0 as "1", without trailing zeros, and the
        // expected lists are spelled the same way.
        m_sent->progress.append(fraction ? QString::number(*fraction) : QStringLiteral("none"));
    }

private:
    std::shared_ptr<Sent> m_sent;
};

// Builds the outcome of a compile that did start. The result is derived from success and the
// counts, so a row cannot state a result that contradicts them; stopped and restored take no part
// in that.
CompileOutcome outcomeOf(bool success, bool stopped, int errors, int warnings, const QStringList &restored = {})
{
    CompileOutcome outcome;
    outcome.started = true;
    outcome.success = success;
    outcome.stopped = stopped;
    outcome.counts = { errors, warnings };
    outcome.result = compileResultOf(success, outcome.counts);
    outcome.restored = restored;
    return outcome;
}

} // namespace

// A fake notification service on a private bus, answering Notify as a desktop would.
class FakeNotificationService : public QObject
{
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.Notifications")
public:
    struct Call {
        QString appName;
        uint replacesId;
        QString summary;
        QString body;
        QStringList actions;
    };
    QList<Call> calls;
    QList<QVariantMap> launcherUpdates;

public Q_SLOTS:
    // QtDBus finds this slot by its name and parameter types, which together form the signature of
    // the D-Bus method, and sends the return value back as the reply. The unused parameters
    // therefore have to stay.
    uint Notify(const QString &appName, uint replacesId, const QString &icon, const QString &summary, const QString &body,
        const QStringList &actions, const QVariantMap &hints, int timeout)
    {
        Q_UNUSED(icon)
        Q_UNUSED(hints)
        Q_UNUSED(timeout)
        calls.append({ appName, replacesId, summary, body, actions });
        // The call is already in the list, so the first notice gets id 41 and the second 42. The
        // ids stay clear of 0, which as replacesId means that nothing is replaced.
        return uint(40 + calls.size());
    }
    void launcherUpdate(const QString &appUri, const QVariantMap &properties)
    {
        if (appUri == QString::fromUtf16(DBusNotifications::kAppUri))
            launcherUpdates.append(properties);
    }
};

class TestDesktopNotifier : public QObject
{
    Q_OBJECT

    std::unique_ptr<AppState> m_state;
    std::unique_ptr<QMainWindow> m_window;
    std::unique_ptr<DesktopNotifier> m_notifier;
    std::shared_ptr<Sent> m_sent;

private Q_SLOTS:
    void init()
    {
        // The window is not shown here, so tests that leave it hidden count as having it inactive
        // and get their notices. Those that leave bNotify alone rely on a new AppState having it
        // switched on.
        m_state = std::make_unique<AppState>();
        m_window = std::make_unique<QMainWindow>();
        m_window->resize(300, 200);
        m_notifier = std::make_unique<DesktopNotifier>(m_window.get(), *m_state);
        m_sent = std::make_shared<Sent>();
        m_notifier->setBackend(std::make_unique<RecordingBackend>(m_sent));
    }

    void cleanup()
    {
        // The notifier was built from the window and the state, so it goes first. One test has
        // already deleted the window by now, and resetting an empty pointer does nothing.
        m_notifier.reset();
        m_window.reset();
        m_state.reset();
    }

    void notice_carriesOutcomeLine_data()
    {
        QTest::addColumn<CompileOutcome>("outcome");
        QTest::addColumn<QString>("body");
        QTest::newRow("failed") << outcomeOf(false, false, 1, 1) << QStringLiteral("Compile failed: 1 error(s), 1 warning(s).");
        QTest::newRow("failed, many") << outcomeOf(false, false, 12, 0)
                                      << QStringLiteral("Compile failed: 12 error(s), 0 warning(s).");
        QTest::newRow("warnings") << outcomeOf(true, false, 0, 3)
                                  << QStringLiteral("The packages were compiled with 3 warning(s).");
        QTest::newRow("clean") << outcomeOf(true, false, 0, 0) << QStringLiteral("The packages were compiled without errors.");
        QTest::newRow("stopped") << outcomeOf(false, true, 0, 0) << QStringLiteral("The compile was stopped.");
        QTest::newRow("put back") << outcomeOf(false, false, 2, 0, { QStringLiteral("MyMod") })
                                  << QStringLiteral("Compile failed: 2 error(s), 0 warning(s). The last good compiled file "
                                                    "was put back for: MyMod.");
    }

    void notice_carriesOutcomeLine()
    {
        QFETCH(CompileOutcome, outcome);
        QFETCH(QString, body);
        m_notifier->compileEnded(outcome);
        QCOMPARE(m_sent->notices.size(), 1);
        QCOMPARE(m_sent->notices[0].title, QStringLiteral("Kelvo"));
        QCOMPARE(m_sent->notices[0].body, body);
    }

    void notice_onlyWhenOnAndElsewhere_data()
    {
        QTest::addColumn<bool>("option");
        QTest::addColumn<bool>("windowActive");
        QTest::addColumn<bool>("sent");
        QTest::newRow("on, window in the background") << true << false << true;
        QTest::newRow("on, window active") << true << true << false;
        QTest::newRow("off, window in the background") << false << false << false;
        QTest::newRow("off, window active") << false << true << false;
    }

    void notice_onlyWhenOnAndElsewhere()
    {
        QFETCH(bool, option);
        QFETCH(bool, windowActive);
        QFETCH(bool, sent);
        m_state->bNotify = option;
        QWidget elsewhere;
        if (windowActive) {
            m_window->show();
            m_window->activateWindow();
            QVERIFY(QTest::qWaitForWindowActive(m_window.get()));
        } else {
            m_window->show();
            elsewhere.show();
            elsewhere.activateWindow();
            QVERIFY(QTest::qWaitForWindowActive(&elsewhere));
        }
        m_notifier->compileEnded(outcomeOf(false, false, 1, 0));
        QCOMPARE(m_sent->notices.size(), sent ? 1 : 0);
    }

    void click_raisesWindow_data()
    {
        QTest::addColumn<bool>("minimized");
        QTest::newRow("minimized") << true;
        QTest::newRow("behind another window") << false;
    }

    void click_raisesWindow()
    {
        QFETCH(bool, minimized);
        QWidget elsewhere;
        m_window->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
        elsewhere.show();
        elsewhere.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&elsewhere));
        // Minimized only after the other window is active, so both rows start from an inactive
        // main window and differ in this step alone.
        if (minimized)
            m_window->showMinimized();
        m_notifier->compileEnded(outcomeOf(true, false, 0, 0));
        QCOMPARE(m_sent->notices.size(), 1);
        QVERIFY(m_sent->notices[0].activated);
        m_sent->notices[0].activated();
        QVERIFY(!m_window->isMinimized());
        QVERIFY(QTest::qWaitForWindowActive(m_window.get()));
    }

    void click_afterWindowIsGone_doesNothing()
    {
        m_notifier->compileEnded(outcomeOf(true, false, 0, 0));
        QCOMPARE(m_sent->notices.size(), 1);
        m_window.reset();
        m_sent->notices[0].activated(); // must not touch the deleted window
    }

    void taskbar_followsRun_data()
    {
        QTest::addColumn<std::optional<QStringList>>("plan");
        QTest::addColumn<QByteArray>("output");
        QTest::addColumn<QStringList>("bars");
        const QStringList two { QStringLiteral("A"), QStringLiteral("B") };
        // With two packages planned the bar is 0 during A, 0.5 once B's heading shows that one of
        // two is done, and 1 when both are; "none" takes it away. Core is not in the plan and adds
        // no step.
        QTest::newRow("two packages") << std::optional(two)
                                      << QByteArray("---Core---\n---A---\nParsing X\nCompiling X\n---B---\nParsing Y\n"
                                                    "Success - 0 error(s), 0 warning(s)\n")
                                      << QStringList { "0", "0.5", "1", "none" };
        QTest::newRow("stopped in the first")
            << std::optional(two) << QByteArray("---A---\nParsing X\n") << QStringList { "0", "none" };
        // With no plan there is no total to divide by, so the bar stays at 0 even after B's
        // heading and the Success line.
        QTest::newRow("count unknown") << std::optional<QStringList>()
                                       << QByteArray("---A---\nParsing X\n---B---\nSuccess - 0 error(s), 0 warning(s)\n")
                                       << QStringList { "0", "none" };
    }

    void taskbar_followsRun()
    {
        QFETCH(std::optional<QStringList>, plan);
        QFETCH(QByteArray, output);
        QFETCH(QStringList, bars);
        CompileProgress progress;
        m_notifier->follow(&progress);
        // Two runs: the second shows its bar again from the start.
        for (int run = 0; run < 2; ++run) {
            m_sent->progress.clear();
            progress.start(plan);
            // split drops the line ends, so each piece gets its own back. The output ends in a
            // newline, which makes the last piece empty: a blank line is fed too and must not
            // change the bar.
            for (const QByteArray &line : output.split('\n'))
                progress.feed(line + '\n');
            progress.finish();
            // The whole list is compared, so a fraction sent twice, for instance on both Parsing X
            // and Compiling X, would fail the row.
            QCOMPARE(m_sent->progress, bars);
        }
    }

    // CI and offscreen runs have no session bus: the system's backend sends nothing and
    // returns at once.
    void systemBackend_withoutBus_sendsNothing()
    {
        // Qt opens the session bus on first use and keeps that connection for the process, so the
        // address has to be in place before anything asks for it.
        qputenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent/kelvo-test-bus");
        DesktopNotifier notifier(m_window.get(), *m_state);
        notifier.setProgress(0.5);
        notifier.compileEnded(outcomeOf(false, false, 1, 0));
        notifier.setProgress(std::nullopt);
        QVERIFY(!QDBusConnection::sessionBus().isConnected());
    }

    // Runs the real exchange: DBusNotifications on one connection, the fake service on another,
    // with a bus daemon between them. Both ends live in this thread, so messages are handled only
    // while the event loop runs; that is why results are awaited with QTRY_COMPARE.
    void dbus_sendsNoticeAndLauncherUpdate()
    {
        const QString daemon = QStandardPaths::findExecutable(QStringLiteral("dbus-daemon"));
        if (daemon.isEmpty())
            QSKIP("dbus-daemon is not installed (Debian's dbus package); the D-Bus exchange is not checked");
        // A bus of its own that starts no service: a notification daemon installed on the
        // machine must not answer in the fake's place.
        QTemporaryDir dir;
        const QString config = dir.filePath(QStringLiteral("bus.conf"));
        QFile file(config);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("<busconfig><type>session</type><listen>unix:tmpdir=" + dir.path().toUtf8()
            + "</listen><policy context=\"default\"><allow send_destination=\"*\" eavesdrop=\"true\"/>"
              "<allow eavesdrop=\"true\"/><allow own=\"*\"/></policy></busconfig>\n");
        file.close();
        QProcess bus;
        // --nofork keeps the daemon as our own child, so that killing the process stops the bus.
        // --print-address=1 writes the address to standard output, where it is read below.
        bus.start(daemon,
            { QStringLiteral("--config-file=") + config, QStringLiteral("--nofork"), QStringLiteral("--print-address=1") });
        QVERIFY2(bus.waitForStarted(), qPrintable(bus.errorString()));
        // Scope guards run in reverse order on any exit, including a failed QVERIFY: the
        // connections are dropped first, then the bus is killed.
        auto stopBus = qScopeGuard([&bus] {
            bus.kill();
            bus.waitForFinished();
        });
        while (!bus.canReadLine() && bus.waitForReadyRead()) { }
        const QString address = QString::fromUtf8(bus.readLine()).trimmed();
        QVERIFY2(!address.isEmpty(), "dbus-daemon printed no address");

        QDBusConnection serviceSide = QDBusConnection::connectToBus(address, QStringLiteral("service"));
        QDBusConnection kelvoSide = QDBusConnection::connectToBus(address, QStringLiteral("kelvo"));
        auto disconnect = qScopeGuard([] {
            QDBusConnection::disconnectFromBus(QStringLiteral("service"));
            QDBusConnection::disconnectFromBus(QStringLiteral("kelvo"));
        });
        QVERIFY(serviceSide.isConnected() && kelvoSide.isConnected());

        // Before the service exists: the call fails quietly.
        int clicks = 0;
        DBusNotifications notifications(kelvoSide);
        notifications.notify(QStringLiteral("Kelvo"), QStringLiteral("early"), [&clicks] { ++clicks; });

        FakeNotificationService service;
        QVERIFY(serviceSide.registerObject(
            QStringLiteral("/org/freedesktop/Notifications"), &service, QDBusConnection::ExportAllSlots));
        QVERIFY(serviceSide.registerService(QStringLiteral("org.freedesktop.Notifications")));
        QVERIFY(serviceSide.connect(QString(), QStringLiteral("/com/canonical/unity/launcherentry/kelvo"),
            QStringLiteral("com.canonical.Unity.LauncherEntry"), QStringLiteral("Update"), &service,
            SLOT(launcherUpdate(QString, QVariantMap))));

        notifications.notify(
            QStringLiteral("Kelvo"), QStringLiteral("Compile failed: 1 error(s), 1 warning(s)."), [&clicks] { ++clicks; });
        QTRY_COMPARE(service.calls.size(), 1);
        QCOMPARE(service.calls[0].appName, QStringLiteral("Kelvo"));
        QCOMPARE(service.calls[0].replacesId, 0u);
        QCOMPARE(service.calls[0].summary, QStringLiteral("Kelvo"));
        QCOMPARE(service.calls[0].body, QStringLiteral("Compile failed: 1 error(s), 1 warning(s)."));
        // Actions come in pairs of key and label; "default" is the key for a click on the notice
        // itself.
        QCOMPARE(service.calls[0].actions, (QStringList { QStringLiteral("default"), QStringLiteral("Show") }));
        // The reply arrives after the call was recorded. Without waiting for its id, 40 + 1, the
        // next notify could still send replacesId 0.
        QTRY_COMPARE(notifications.shownNotice(), 41u);

        // The next notice replaces this one; a click on another program's notice is not ours.
        notifications.notify(QStringLiteral("Kelvo"), QStringLiteral("again"), [&clicks] { ++clicks; });
        QTRY_COMPARE(service.calls.size(), 2);
        QCOMPARE(service.calls[1].replacesId, 41u);
        // 7 matches no notice shown here, 42 is the id given to the second one. The signals arrive
        // in the order sent, so the foreign click comes first.
        for (const uint id : { 7u, 42u }) {
            QDBusMessage invoked = QDBusMessage::createSignal(QStringLiteral("/org/freedesktop/Notifications"),
                QStringLiteral("org.freedesktop.Notifications"), QStringLiteral("ActionInvoked"));
            invoked << id << QStringLiteral("default");
            QVERIFY(serviceSide.send(invoked));
        }
        QTRY_COMPARE(clicks, 1);

        notifications.setProgress(0.25);
        notifications.setProgress(std::nullopt);
        QTRY_COMPARE(service.launcherUpdates.size(), 2);
        QCOMPARE(service.launcherUpdates[0].value(QStringLiteral("progress")).toDouble(), 0.25);
        QCOMPARE(service.launcherUpdates[0].value(QStringLiteral("progress-visible")).toBool(), true);
        QCOMPARE(service.launcherUpdates[1].value(QStringLiteral("progress-visible")).toBool(), false);
        // Checked again after more events have run: the callbacks of the early and the first
        // notice were not called, and neither was the last one twice.
        QCOMPARE(clicks, 1);
    }
};

QTEST_MAIN(TestDesktopNotifier)
#include "tst_desktopnotifier.moc"
