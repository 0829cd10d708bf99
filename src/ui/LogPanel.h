#pragma once

#include "core/Settings.h"

#include <QObject>
#include <QSize>

class QAbstractButton;
class QWidget;
class UiText;

// The main window's two layouts: the package column alone at its fixed width (the log
// panel closed), or the column with the log panel beside it at any size the user gives
// the window. Each layout keeps its own size; the toggle button shows which way it goes.
class LogPanel : public QObject
{
    Q_OBJECT
public:
    // `column` is the part always shown; its minimum height bounds the window's.
    LogPanel(QWidget *window, QWidget *panel, QWidget *column, QAbstractButton *toggle, const UiText &ui);

    bool isOpen() const { return m_open; }
    void setOpen(bool open);

    // The layout, the window's size and the open layout's size from the settings file.
    void restore(const WindowSettings &settings);
    // The layout and the open layout's size into the settings file.
    void store(WindowSettings &settings) const;

    // The toggle's tooltip in the current language.
    void updateHint();
    // After the window was resized: the closed layout shows the column only.
    void keepLayout();

private:
    void setLayout(bool open);

    QWidget *m_window;
    QWidget *m_panel;
    QWidget *m_column;
    QAbstractButton *m_toggle;
    const UiText &m_ui;
    bool m_open = false;
    QSize m_openSize; // the window's size with the panel open
};
