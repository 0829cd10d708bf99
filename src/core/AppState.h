#pragma once

#include "core/GameChooser.h"
#include "core/PackageListModel.h"
#include "core/Settings.h"
#include "core/UiText.h"

#include <QList>
#include <QString>

struct GameEntry {
    QString Name;
    QString Path;
    QString Ini;
    bool Checked = false;

    friend bool operator==(const GameEntry &, const GameEntry &) = default;
};

// Everything the windows and commands share, for the life of the process.
class AppState
{
public:
    AppState();
    AppState(const AppState &) = delete;
    AppState &operator=(const AppState &) = delete;

    QList<GameEntry> Games;
    int SelectedGameIndex = -1;
    int SavedActiveGame = -1;
    QString GamePath;
    QString GameIni;
    bool PackagesChanged = false;
    bool bBackup = false;
    bool bShowLog = false;
    bool bAdvancedLog = false;
    QString Language = QStringLiteral("int");
    UiText ui;
    PackageListModel packages;   // the package list (FileList)
    GameChooser chooser;         // the main window's game chooser (cbGame)
    GameEditorState editor;      // the Options dialog's game rows (GameList) and backup box

    // Where kelvo.ini lives; set from AppPaths at construction, tests point it elsewhere.
    QString settingsPath;

    QString systemDir() const;
    QString gameIniPath() const;
    QString packageFolder(const QString &packageName) const;
};
