#pragma once

#include "core/GameChooser.h"
#include "core/PackageListModel.h"
#include "core/Settings.h"
#include "core/UiText.h"

#include <QHash>
#include <QList>
#include <QSet>
#include <QString>

#include <optional>

// What tells one game from another: its folder and its INI, as a key for tickMemory.
QString gameKey(const QString &path, const QString &ini);

// Everything the windows and commands share, for the life of the process.
//
// Which game is chosen lives in one place, the chooser; the list on screen is the
// chosen game's, and the list itself records the INI it came from and whether it
// changed. The game selection operations (packages/GameSelection.h) are the only code
// that changes the choice, and they change the list with it. Everything else reads.
class AppState
{
public:
    AppState();
    AppState(const AppState &) = delete;
    AppState &operator=(const AppState &) = delete;

    // The game table. Written by ReadSettingsFile at start-up and by the game selection
    // operations when the Options dialog is applied.
    QList<GameEntry> Games;
    // ActiveGame as read at start-up: the game whose tick marks the settings file holds.
    int SavedActiveGame = -1;

    // Options. bShowLog and bAdvancedLog are read at start-up; bBackup and bNotify also
    // change when the Options dialog is applied.
    bool bBackup = false;
    bool bNotify = true; // a desktop notice when a run ends while another window is active
    bool bShowLog = false;
    bool bAdvancedLog = false;
    QString Language = QStringLiteral("int");
    UiText ui; // filled by LoadLanguage

    // [Compiler] Params: the parameters of a game that has none of its own, and of a
    // compile with no game. Read at start-up; the parameter box writes it (or the chosen
    // game's own Params) as the user types.
    QString DefaultParams = QStringLiteral("-silent");
    // The parameters a compile of the chosen game uses.
    QString effectiveParams() const;
    void setEffectiveParams(const QString &params);

    GameChooser chooser; // the chosen game and the games' names (cbGame)
    PackageListModel packages; // the chosen game's package list (FileList)
    GameEditorState editor; // the Options dialog's working copy of the table

    // Tick marks of the games chosen earlier in this session (and, from the settings
    // file, of the game saved as active), by game, so switching back keeps them.
    QHash<QString, QSet<QString>> tickMemory;

    // Where kelvo.ini lives; set from AppPaths at construction, tests point it elsewhere.
    QString settingsPath;

    // Read-only views of the choice, under the names the window design uses.
    int SelectedGameIndex() const { return chooser.currentIndex(); }
    QString GamePath() const { return packages.source().gamePath; }
    QString GameIni() const { return packages.source().gameIni; }
    bool PackagesChanged() const { return packages.isChanged(); }

    QString systemDir() const;
    QString gameIniPath() const;
    QString packageFolder(const QString &packageName) const;
};
