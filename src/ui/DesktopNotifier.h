#pragma once

#include <QObject>
#include <QPointer>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

class AppState;
class CompileProgress;
struct CompileOutcome;
struct CompileProgressSnapshot;
class QWidget;

// Where the desktop's notices go: the notification service and the taskbar entry.
// The system's own sends them (D-Bus on Linux, the tray and the taskbar on Windows);
// tests put a recording one in its place.
class NotificationBackend
{
public:
    virtual ~NotificationBackend() = default;
    // Shows a notice; activated runs when the user clicks it.
    virtual void notify(const QString &title, const QString &body, std::function<void()> activated) = 0;
    // The taskbar entry's bar at a fraction from 0 to 1, or no bar.
    virtual void setProgress(std::optional<double> fraction) = 0;
};

// The system's backend for this window: on Linux the freedesktop notification service
// and the Unity launcher entry on the session bus (nothing at all without a bus), on
// Windows the tray message and the taskbar button's bar.
std::unique_ptr<NotificationBackend> createSystemNotificationBackend(QWidget *window);

// What the taskbar's bar shows for a run: packages done of those to build, 0 while
// their number is unknown, no bar once the run is over.
std::optional<double> taskbarFraction(const CompileProgressSnapshot &snapshot);

// Tells the desktop how a compile goes while the user is in another window: the run's
// progress on the taskbar entry, and a notice when it ends (bNotify) whose click brings
// the window back.
class DesktopNotifier : public QObject
{
    Q_OBJECT
public:
    DesktopNotifier(QWidget *window, const AppState &state, QObject *parent = nullptr);
    ~DesktopNotifier() override;

    // Replaces the system's backend (tests); the system's is made on first use otherwise.
    void setBackend(std::unique_ptr<NotificationBackend> backend);

    // Shows the progress of every run of this progress on the taskbar entry.
    void follow(const CompileProgress *progress);
    void setProgress(std::optional<double> fraction);

    // A run ended: unless the window is the active one or notices are off, a notice with
    // the outcome line the status bar shows.
    void compileEnded(const CompileOutcome &outcome);

    // Brings the window back to the front, restored if it was minimized.
    static void raiseWindow(QWidget *window);

private:
    NotificationBackend &backend();

    QPointer<QWidget> m_window;
    const AppState &m_state;
    std::unique_ptr<NotificationBackend> m_backend;
    std::optional<double> m_sentFraction; // what the taskbar shows, sent again only when it changes
};
