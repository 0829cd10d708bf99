#pragma once

#include <QtGlobal>

#include <optional>

struct ITaskbarList3;
class QWidget;

// The bar in a window's taskbar button (ITaskbarList3). Windows only.
class WindowsTaskbar
{
public:
    explicit WindowsTaskbar(QWidget *window);
    ~WindowsTaskbar();
    WindowsTaskbar(const WindowsTaskbar &) = delete;
    WindowsTaskbar &operator=(const WindowsTaskbar &) = delete;

    // The bar at a fraction from 0 to 1, or none.
    void setProgress(std::optional<double> fraction);

private:
    QWidget *m_window;
    ITaskbarList3 *m_taskbar = nullptr;
};
