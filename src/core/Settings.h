#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

class AppState;

// The main window's part of the settings file, so the logic runs without widgets.
struct WindowSettings {
    bool fixedBorder = true; // the log panel is closed
    std::optional<int> left, top, width, height;
    // The size the window had with the log panel open, kept while the panel is closed.
    std::optional<int> openWidth, openHeight;
    int activeView = 0;
    QString params = QStringLiteral("-silent");
};

// One game: a row of the settings file's game table, and of the game editor in Options.
struct GameEntry {
    QString Name;
    QString Path;
    QString Ini;
    // Chosen when the settings file was written; read at start-up to choose the game.
    // After that the chooser holds the choice, and a write takes the mark from it.
    bool Checked = false;
    // The game's own compiler parameters; without them the default ones ([Compiler] Params).
    std::optional<QString> Params = std::nullopt;
    // Further INI candidates discovery found for the game, offered in the game editor;
    // not kept in the settings file.
    QStringList moreInis;

    friend bool operator==(const GameEntry &, const GameEntry &) = default;
};

// The game editor's rows, its selected row, the backup and notice boxes and the editor command.
struct GameEditorState {
    QList<GameEntry> rows;
    int selectedRow = -1;
    // The row the user asked to become the chosen game ("Use this game"); -1: the game
    // chosen now stays chosen. Selecting a row only shows it for editing.
    int useRow = -1;
    bool backupChecked = false;
    bool notifyChecked = true;
    // The editor command as typed in the dialog, to be stored when it is applied; none
    // while the user has not changed it (kelvo.ini keeps what it holds).
    std::optional<QString> editorCommand;
};

inline constexpr int LogPanelCollapsedWidth = 295;
inline constexpr int LogPanelExpandedWidth = 1024;

// Fills the option flags, Language, the game table, the saved tick marks (into
// tickMemory, for the game saved as active) and the window's part from kelvo.ini.
void ReadSettingsFile(AppState &state, WindowSettings &window);

// Writes kelvo.ini from the state as it stands (the game table, the chosen game, its
// package list and tick marks, the options) and the window's part, and editorCommand
// as [Main] Editor when one is given (otherwise that line stays as it is). Changes
// nothing in the state. Throws FileError when the file cannot be written; the file is
// then unchanged.
void WriteSettingsFile(
    const AppState &state, const WindowSettings &window, const std::optional<QString> &editorCommand = std::nullopt);

// The editor command as kelvo.ini stores it: one line, without blanks at its ends.
QString editorSettingValue(const QString &typed);
