#pragma once

#include "core/Settings.h"

#include <QMainWindow>
#include <QPoint>

#include <functional>
#include <memory>

class AppState;
class DesktopNotifier;
class ErrorListActions;
class ErrorListModel;
class ListFileWatcher;
class LogLineModel;
class LogPanel;
class LogView;
class OrderDoctor;
struct OrderReport;
class ProgressDisplay;
class QAction;
class QMenu;
class TfrmAbout;
class TfrmAddPkg;
class TfrmOptions;
class TfrmPkgFlags;
class CompileRun;
struct CompileOutcome;

namespace Ui {
class TfrmMain;
}

// The dialogs the main window opens; created after it, so they are handed over later.
struct MainDialogs {
    TfrmAddPkg *addPkg = nullptr;
    TfrmPkgFlags *pkgFlags = nullptr;
    TfrmAbout *about = nullptr;
    TfrmOptions *options = nullptr;
};

// Or how to make each when it is first wanted: the program's start does not pay for
// dialogs that may never open.
struct DialogMakers {
    std::function<TfrmAddPkg *()> addPkg;
    std::function<TfrmPkgFlags *()> pkgFlags;
    std::function<TfrmAbout *()> about;
    std::function<TfrmOptions *()> options;
};

// The tool's only top-level window: the package list with its buttons, the game
// chooser, the compiler parameters and Compile, and the collapsible log panel.
// Creating it reads the settings file and loads the saved game; showing it the first
// time fills the game lists and applies the language file; closing it saves.
class TfrmMain : public QMainWindow
{
    Q_OBJECT
public:
    explicit TfrmMain(AppState &state, QWidget *parent = nullptr);
    ~TfrmMain() override;

    void setDialogs(const MainDialogs &dialogs);
    void setDialogMakers(DialogMakers makers);
    // Each dialog, made now if it is not yet; null when there is neither it nor a maker.
    TfrmAddPkg *addPkgDialog();
    TfrmPkgFlags *pkgFlagsDialog();
    TfrmAbout *aboutDialog();
    TfrmOptions *optionsDialog();

    // The window's part of the settings file, as it stands now.
    WindowSettings windowSettings() const;
    void applyWindowSettings(const WindowSettings &settings);

    void applyLanguage();
    ErrorListModel *errorModel() const { return m_errors; }
    // The log view's lines: the compiler's output while it runs, then the run's log.
    LogLineModel *logModel() const;
    bool fixedBorder() const { return !logPanelOpen(); }
    bool logPanelOpen() const;
    bool isCompiling() const;
    OrderDoctor *orderDoctor() const { return m_order; }

    // The commands behind the buttons; public so the rules can be driven directly.
    void RemovePackage();
    void MovePackageUp();
    void MovePackageDown();
    void ToggleLogPanel();
    void UpdatePackageButtons();
    // A changed package list is saved to its INI (Yes), dropped (No) or kept (Cancel:
    // false). Asked before the list on screen is replaced or the window closes.
    bool settleChangedList();
    // Writes the changed list to its INI. When the INI changed on disk since the list
    // was read, asks first: read it again (the list's edits are dropped), write over it,
    // or leave both. Returns whether the list was written.
    bool saveList();
    void PreparePackageMenu(Qt::MouseButton button, const QPoint &pos);
    void CompileCommand();

Q_SIGNALS:
    // A compile run has ended and its outcome is on show (tests wait for it).
    void compileFinished(bool success);

protected:
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void changeEvent(QEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void startUpFirstHalf();
    void startUpSecondHalf();
    bool shutdown();
    void connectControls();
    void bindPackageList();
    void bindGameChooser();
    void bindErrorList();

    void btnAddClick();
    void btnArrangeUpClick();
    void btnArrangeDownClick();
    void Button1Click();
    void btnOptionsClick();
    void cbGameChange(int index);
    void mnuPkgFlagsClick();
    void btnCompileClick();
    void afterGamesApplied();

    void updateControls();
    void tickChangedPackages();
    void showOrderReport(const OrderReport &report, int packagesChecked);
    void goToError(bool backwards);
    void showParams();
    void showListStatus();
    void showChanged();
    void iniChangedOnDisk();
    void reloadList();
    void syncGameBox();

    void setRunning(bool running);
    void presentOutcome(const CompileOutcome &outcome);

    void adoptOptions(TfrmOptions *options);

    AppState &m_state;
    std::unique_ptr<Ui::TfrmMain> m_ui;
    ErrorListModel *m_errors = nullptr;
    LogView *m_log = nullptr;
    ErrorListActions *m_errorActions = nullptr;
    QMenu *m_popupFileList = nullptr;
    CompileRun *m_run = nullptr;
    ListFileWatcher *m_iniWatcher = nullptr;
    MainDialogs m_dialogs;
    DialogMakers m_dialogMakers;
    bool m_languageLoaded = false; // the language file was applied: a dialog made later gets it too
    LogPanel *m_logPanel = nullptr;
    OrderDoctor *m_order = nullptr;
    bool m_shown = false;
    bool m_closeAfterRun = false;
    bool m_running = false; // from the confirmed Compile to the shown outcome
    ProgressDisplay *m_progress = nullptr;
    DesktopNotifier *m_notifier = nullptr;
    bool m_syncingSelection = false;
    QString m_compileCaption;
    QString m_packagesCaption; // the list heading without the changed mark
};
