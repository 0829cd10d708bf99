// Built where there is a session bus, never on Windows (src/ui/CMakeLists.txt).
#ifndef _WIN32
#include "ui/DBusNotifications.h"

#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QVariantMap>

namespace {

const QString kService = QStringLiteral("org.freedesktop.Notifications");
const QString kPath = QStringLiteral("/org/freedesktop/Notifications");
const QString kInterface = QStringLiteral("org.freedesktop.Notifications");
constexpr int kExpireDefault = -1; // the server's own timeout

} // namespace

DBusNotifications::DBusNotifications(QDBusConnection bus, QObject *parent)
    : QObject(parent)
    , m_bus(std::move(bus))
{
    if (!m_bus.isConnected())
        return;
    // Subscribed before any notice is sent, so the slots hear clicks and closes from the first one
    // on. The slots are matched by string at run time: their names and argument types must stay
    // the same as in the declarations.
    m_bus.connect(kService, kPath, kInterface, QStringLiteral("ActionInvoked"), this, SLOT(actionInvoked(uint, QString)));
    m_bus.connect(kService, kPath, kInterface, QStringLiteral("NotificationClosed"), this, SLOT(notificationClosed(uint, uint)));
}

void DBusNotifications::notify(const QString &title, const QString &body, std::function<void()> activated)
{
    if (!m_bus.isConnected())
        return;
    // The arguments must keep the order and types that Notify takes. m_id names the notice to
    // replace, and 0 asks for a new one.
    QDBusMessage call = QDBusMessage::createMethodCall(kService, kPath, kInterface, QStringLiteral("Notify"));
    // The last run's notice is replaced, not stacked under this one.
    call << QStringLiteral("Kelvo") << m_id << QStringLiteral("io.github.kelvo_tool.Kelvo") << title << body
         << QStringList { QStringLiteral("default"), QStringLiteral("Show") } << QVariantMap() << kExpireDefault;
    // Owned by this object, so destroying it drops a pending answer as well; otherwise the watcher
    // is deleted once it has finished.
    auto *watcher = new QDBusPendingCallWatcher(m_bus.asyncCall(call), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this,
        [this, activated = std::move(activated)](QDBusPendingCallWatcher *finished) mutable {
            finished->deleteLater();
            const QDBusPendingReply<uint> reply = *finished;
            // No service on the bus: the error reply is the end of it.
            if (reply.isError())
                return;
            // The id and its callback are stored together, so a click on this id runs the callback
            // that belongs to it. An error reply leaves both as they were.
            m_id = reply.value();
            m_activated = std::move(activated);
        });
}

void DBusNotifications::setProgress(std::optional<double> fraction)
{
    if (!m_bus.isConnected())
        return;
    QDBusMessage update = QDBusMessage::createSignal(QStringLiteral("/com/canonical/unity/launcherentry/kelvo"),
        QStringLiteral("com.canonical.Unity.LauncherEntry"), QStringLiteral("Update"));
    // No fraction gives 0.0 and false, which hides the bar; 0.0 gives 0.0 and true, an empty bar
    // that still shows.
    const QVariantMap properties {
        { QStringLiteral("progress"), fraction.value_or(0.0) },
        { QStringLiteral("progress-visible"), fraction.has_value() },
        { QStringLiteral("urgent"), false },
    };
    update << QString::fromUtf16(kAppUri) << properties;
    m_bus.send(update);
}

void DBusNotifications::actionInvoked(uint id, const QString &action)
{
    // Any action of ours is a click on the notice; another program's ids are not.
    if (id == 0 || id != m_id || !m_activated)
        return;
    Q_UNUSED(action)
    const std::function<void()> activated = m_activated;
    // Called through a copy, since m_activated may be cleared or replaced by a close or a new
    // answer while the callback runs.
    activated();
}

void DBusNotifications::notificationClosed(uint id, uint reason)
{
    Q_UNUSED(reason)
    if (id != 0 && id == m_id) {
        // Back to 0, so the next notify asks for a new notice instead of replacing one that is
        // gone.
        m_id = 0;
        m_activated = {};
    }
}

#endif
