#pragma once

#include "ui/DesktopNotifier.h"

#include <QDBusConnection>
#include <QObject>

#include <functional>

// The freedesktop notification service and the Unity launcher entry, over D-Bus. Every
// call is asynchronous, so a bus without the service costs nothing and never waits;
// without a connected bus nothing is sent at all.
class DBusNotifications : public QObject, public NotificationBackend
{
    Q_OBJECT
public:
    // The desktop file the launcher entry belongs to.
    static constexpr char16_t kAppUri[] = u"application://io.github.kelvo_tool.Kelvo.desktop";

    explicit DBusNotifications(QDBusConnection bus, QObject *parent = nullptr);

    void notify(const QString &title, const QString &body, std::function<void()> activated) override;
    void setProgress(std::optional<double> fraction) override;

    // The server's id of the notice on show, once it has answered; 0 when none.
    uint shownNotice() const { return m_id; }

private Q_SLOTS:
    void actionInvoked(uint id, const QString &action);
    void notificationClosed(uint id, uint reason);

private:
    QDBusConnection m_bus;
    uint m_id = 0; // the notice on show, replaced by the next; 0 when none
    std::function<void()> m_activated;
};
