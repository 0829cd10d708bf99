// Built on Windows only (src/ui/CMakeLists.txt).
#ifdef _WIN32
#include "ui/WindowsTaskbar.h"

#include <QWidget>

#include <algorithm>
#include <shobjidl.h>
#include <windows.h>

namespace {

constexpr ULONGLONG kSteps = 1000;

} // namespace

WindowsTaskbar::WindowsTaskbar(QWidget *window)
    : m_window(window)
{
    // Qt has initialized COM on the user-interface thread; without the taskbar (an old
    // shell, a service session) there is simply no bar.
    void *taskbar = nullptr;
    if (FAILED(CoCreateInstance(CLSID_TaskbarList, nullptr, CLSCTX_INPROC_SERVER, IID_ITaskbarList3, &taskbar)))
        return;
    m_taskbar = static_cast<ITaskbarList3 *>(taskbar);
    if (FAILED(m_taskbar->HrInit())) {
        m_taskbar->Release();
        m_taskbar = nullptr;
    }
}

WindowsTaskbar::~WindowsTaskbar()
{
    if (m_taskbar)
        m_taskbar->Release();
}

void WindowsTaskbar::setProgress(std::optional<double> fraction)
{
    if (!m_taskbar || !m_window)
        return;
    const auto window = reinterpret_cast<HWND>(m_window->winId());
    if (!fraction) {
        m_taskbar->SetProgressState(window, TBPF_NOPROGRESS);
        return;
    }
    m_taskbar->SetProgressState(window, TBPF_NORMAL);
    m_taskbar->SetProgressValue(window, ULONGLONG(std::clamp(*fraction, 0.0, 1.0) * kSteps), kSteps);
}
#endif
