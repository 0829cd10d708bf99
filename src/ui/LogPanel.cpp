/*
 * Switches the window between two layouts by changing its size limits along with the panel's
 * visibility and the toggle. The limits are set first and the resize follows, because Qt clamps a
 * resize to the limits in force. The last open size is remembered across a close, and is read from
 * and written to the settings.
 */
#include "ui/LogPanel.h"

#include "core/UiText.h"

#include <QAbstractButton>
#include <QWidget>

namespace {

const QString ShowLogText = QStringLiteral(">");
const QString HideLogText = QStringLiteral("<");

} // namespace

LogPanel::LogPanel(QWidget *window, QWidget *panel, QWidget *column, QAbstractButton *toggle, const UiText &ui)
    : QObject(window)
    , m_window(window)
    , m_panel(panel)
    , m_column(column)
    , m_toggle(toggle)
    , m_ui(ui)
{
    setLayout(false);
}

void LogPanel::setLayout(bool open)
{
    m_open = open;
    m_panel->setVisible(open);
    m_toggle->setText(open ? HideLogText : ShowLogText);
    // The closed panel: one column of its own width, as tall as the user likes.
    m_window->setMinimumSize(LogPanelCollapsedWidth, m_column->minimumHeight() + 120);
    // Closed, minimum and maximum width are equal, so only the height can be dragged.
    m_window->setMaximumSize(open ? QWIDGETSIZE_MAX : LogPanelCollapsedWidth, QWIDGETSIZE_MAX);
    updateHint();
}

void LogPanel::setOpen(bool open)
{
    if (open == m_open)
        return;
    if (open) {
        setLayout(true);
        m_window->resize(m_openSize.isValid() ? m_openSize : QSize(LogPanelExpandedWidth, m_window->height()));
    } else {
        // Read before the layout changes: the closed maximum width would already have shrunk the
        // window.
        m_openSize = m_window->size();
        setLayout(false);
        m_window->resize(LogPanelCollapsedWidth, m_window->height());
    }
}

void LogPanel::restore(const WindowSettings &settings)
{
    setLayout(!settings.fixedBorder);
    const int width = m_open ? settings.width.value_or(m_window->width()) : LogPanelCollapsedWidth;
    m_window->resize(width, settings.height.value_or(m_window->height()));
    // Kept even when starting closed, so the first opening returns to the saved size.
    if (settings.openWidth && settings.openHeight && *settings.openWidth > LogPanelCollapsedWidth && *settings.openHeight > 0)
        m_openSize = QSize(*settings.openWidth, *settings.openHeight);
    else if (m_open)
        m_openSize = m_window->size();
}

void LogPanel::store(WindowSettings &settings) const
{
    settings.fixedBorder = !m_open;
    // While closed, the remembered size is written; if there is none, the settings' open size
    // stays untouched.
    const QSize open = m_open ? m_window->size() : m_openSize;
    if (open.isValid()) {
        settings.openWidth = open.width();
        settings.openHeight = open.height();
    }
}

void LogPanel::updateHint()
{
    m_toggle->setToolTip(m_open ? m_ui.text(QStringLiteral("HideLog"))
                                : m_ui.textOr(QStringLiteral("ShowLog"), QStringLiteral("Show Log Window")));
}

void LogPanel::keepLayout()
{
    m_panel->setVisible(m_open);
}
