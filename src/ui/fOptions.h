#pragma once

#include "core/Settings.h"
#include "ui/LanguageApplier.h"

#include <QDialog>

#include <functional>
#include <memory>

class AppState;
class GameRegistry;
class QTemporaryDir;
class QTimer;
class QUrl;

namespace Ui {
class TfrmOptions;
}

// The Options dialog: the game editor (one row per game: name, folder, INI), game
// discovery, the editor command that opens files from the error list, and the backup
// option. Apply and OK write kelvo.ini, rebuild the main window's game chooser and
// load the chosen game (the one "Use this game" named, else the one chosen before, else
// the first); Cancel keeps all of it as it was, asking first when there are changes.
class TfrmOptions : public QDialog
{
    Q_OBJECT
public:
    // windowSettings gives the main window's part of kelvo.ini at the moment of writing.
    TfrmOptions(AppState &state, std::function<WindowSettings()> windowSettings, QWidget *parent = nullptr);
    ~TfrmOptions() override;

    // The main window's "..." button: marks the chosen game, then shows the dialog
    // centred on the main window. Returns the dialog's result.
    int openFromMain();

    // Asked before Apply or OK replaces a changed package list with another game's;
    // false keeps the dialog open and changes nothing.
    void setLeaveListCheck(std::function<bool()> check);

    // Where Find Games looks; the system's registry (or Wine prefix) unless replaced.
    void setGameRegistry(std::shared_ptr<const GameRegistry> registry);

    // How Test opens its file when the editor box is empty (the system's default
    // application); tests replace QDesktopServices::openUrl.
    using UrlOpener = std::function<bool(const QUrl &)>;
    void setUrlOpener(UrlOpener opener);

    // The line of the test file the editor is asked to show.
    static constexpr int kEditorTestLine = 3;

    static const LanguageTable &languageTable();
    void applyLanguage();

    // Cancel, Escape or the title bar with changes not applied ask before dropping them.
    void reject() override;

Q_SIGNALS:
    // After Apply or OK tried to write the settings, rebuild the chooser and load the
    // chosen game (also when a file error stopped it part way), so the main window
    // refreshes its buttons.
    void gamesApplied();

protected:
    void showEvent(QShowEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void FormShow();
    void GameListMouseDown();
    void btnAddClick();
    void btnDeleteClick();
    void btnUseGameClick();
    void btnDelAllClick();
    void btnFindGamesClick();
    void btnBrowseFolderClick();
    void btnBrowseIniClick();
    void btnTestEditorClick();
    void txtPathChange();
    void detectGameIni();
    void btnApplyClick();
    void btnOKClick();
    void ClearInput();
    bool applyGames(bool writeSettings);

    void setAddMode(bool addMode);
    void setIniControlsEnabled(bool enabled);
    void showRows();

    AppState &m_state;
    std::function<WindowSettings()> m_windowSettings;
    std::function<bool()> m_leaveListCheck;
    std::shared_ptr<const GameRegistry> m_registry;
    UrlOpener m_openUrl;
    std::unique_ptr<Ui::TfrmOptions> m_ui;
    bool m_addMode = true;
    bool m_showingRows = false; // selection changes made by the dialog itself
    // The INI name detection put into the INI box; the next detection may replace it,
    // never a name the user typed or picked.
    QString m_detectedIni;
    QTimer *m_detectTimer = nullptr; // detection waits for a pause in typing
    int m_designWidth = 0; // the width the Path column's 130 pixels are meant for
    std::unique_ptr<QTemporaryDir> m_editorTestDir;
};
