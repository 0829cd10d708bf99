/*
 * Carries a compile's progress and its end to the desktop. Each change of the followed progress
 * becomes a fraction or no value, and reaches the backend only if it differs from the last one
 * sent. The end of a run may become a notice whose click raises the window. The backend depends on
 * the platform and is created when first needed, unless one has been set before.
 */
#include "ui/DesktopNotifier.h"

#include "compiler/CompileProgress.h"
#include "compiler/CompileRun.h"
#include "compiler/CompileTexts.h"
#include "core/AppState.h"

#include <QWidget>

#include <algorithm>

#ifdef _WIN32
#include "ui/WindowsTaskbar.h"

#include <QSystemTrayIcon>
#else
#include "ui/DBusNotifications.h"
#endif

namespace {

#ifdef _WIN32
// The tray message and the taskbar button's bar. The tray icon shows only once a
// notice has been sent; it stays so the message can be clicked.
class WindowsNotifications : public NotificationBackend
{
public:
    explicit WindowsNotifications(QWidget *window)
        : m_window(window)
        , m_taskbar(window)
    { }

    void notify(const QString &title, const QString &body, std::function<void()> activated) override
    {
        if (!QSystemTrayIcon::isSystemTrayAvailable() || !m_window)
            return;
        // One icon and one connection serve all later notices: the handler reads m_activated at
        // the click, so the latest callback runs.
        if (!m_tray) {
            m_tray = std::make_unique<QSystemTrayIcon>(m_window->windowIcon());
            m_tray->setToolTip(title);
            QObject::connect(m_tray.get(), &QSystemTrayIcon::messageClicked, m_tray.get(), [this] {
                if (m_activated)
                    m_activated();
            });
        }
        m_activated = std::move(activated);
        m_tray->show();
        m_tray->showMessage(title, body, QSystemTrayIcon::Information);
    }

    void setProgress(std::optional<double> fraction) override { m_taskbar.setProgress(fraction); }

private:
    QPointer<QWidget> m_window;
    WindowsTaskbar m_taskbar;
    std::unique_ptr<QSystemTrayIcon> m_tray;
    std::function<void()> m_activated;
};
#endif

} // namespace

std::unique_ptr<NotificationBackend> createSystemNotificationBackend(QWidget *window)
{
#ifdef _WIN32
    return std::make_unique<WindowsNotifications>(window);
#else
    Q_UNUSED(window)
    return std::make_unique<DBusNotifications>(QDBusConnection::sessionBus());
#endif
}

std::optional<double> taskbarFraction(const CompileProgressSnapshot &snapshot)
{
    if (!snapshot.running)
        return std::nullopt;
    // A total of 0 would mean dividing by zero, so it also gives an empty bar.
    if (!snapshot.countKnown || snapshot.total <= 0)
        return 0.0;
    // 2 done of 8 gives 0.25; 9 of 8 would be held at 1.0.
    return std::clamp(double(snapshot.done) / snapshot.total, 0.0, 1.0);
}

DesktopNotifier::DesktopNotifier(QWidget *window, const AppState &state, QObject *parent)
    : QObject(parent)
    , m_window(window)
    , m_state(state)
{ }

DesktopNotifier::~DesktopNotifier() = default;

void DesktopNotifier::setBackend(std::unique_ptr<NotificationBackend> backend)
{
    m_backend = std::move(backend);
}

NotificationBackend &DesktopNotifier::backend()
{
    // Made on first use: a program that never compiles never opens the session bus.
    if (!m_backend)
        m_backend = createSystemNotificationBackend(m_window);
    return *m_backend;
}

void DesktopNotifier::follow(const CompileProgress *progress)
{
    // The connection ends with either object, so the captured pointer is not used once the
    // progress is gone.
    connect(progress, &CompileProgress::changed, this, [this, progress] { setProgress(taskbarFraction(progress->snapshot())); });
}

// m_sentFraction starts empty, so a first call without a fraction returns before a backend is
// made.
void DesktopNotifier::setProgress(std::optional<double> fraction)
{
    // The progress changes with every class compiled; the taskbar hears of it only
    // when the bar moves.
    if (fraction == m_sentFraction)
        return;
    m_sentFraction = fraction;
    backend().setProgress(fraction);
}

void DesktopNotifier::compileEnded(const CompileOutcome &outcome)
{
    if (!m_state.bNotify || !m_window || m_window->isActiveWindow())
        return;
    // The click can come long after the run, so the lambda holds a QPointer, which turns null when
    // the window is destroyed.
    backend().notify(QStringLiteral("Kelvo"), outcomeText(outcome, m_state.ui), [window = m_window] {
        if (window)
            raiseWindow(window);
    });
}

void DesktopNotifier::raiseWindow(QWidget *window)
{
    // Only the minimized bit is cleared, so a maximized window comes back maximized.
    window->setWindowState((window->windowState() & ~Qt::WindowMinimized) | Qt::WindowActive);
    window->show();
    window->raise();
    window->activateWindow();
}
