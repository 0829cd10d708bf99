#include "ui/fMain.h"

#include "ui_fMain.h"

#include "compiler/CompilePlan.h"
#include "compiler/CompileProgress.h"
#include "compiler/CompileRun.h"
#include "compiler/CompileSummary.h"
#include "compiler/CompileTexts.h"
#include "compiler/ErrorListModel.h"
#include "core/AppPaths.h"
#include "core/AppState.h"
#include "core/FileError.h"
#include "core/Language.h"
#include "core/TextHelpers.h"
#include "packages/ChangedPackages.h"
#include "packages/EditPackages.h"
#include "packages/GameSelection.h"
#include "packages/ListFileWatcher.h"
#include "packages/NewPackage.h"
#include "ui/DesktopNotifier.h"
#include "ui/Dialogs.h"
#include "ui/ErrorListActions.h"
#include "ui/ErrorListMarks.h"
#include "ui/LanguageApplier.h"
#include "ui/LogPanel.h"
#include "ui/LogView.h"
#include "ui/OrderDoctor.h"
#include "ui/ProgressDisplay.h"
#include "ui/ShowCentered.h"
#include "ui/SourcePreview.h"
#include "ui/fAbout.h"
#include "ui/fAddPkg.h"
#include "ui/fOptions.h"
#include "ui/fPkgFlags.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QCloseEvent>
#include <QDir>
#include <QFileInfo>
#include <QFontDatabase>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QProgressBar>
#include <QScreen>
#include <QScrollBar>
#include <QStatusBar>
#include <QStyledItemDelegate>
#include <QTimer>
#include <QTreeView>

namespace {

// The error list's columns at the design width.
constexpr int ErrorColumnWidths[] = { 40, 60, 400, 400 };

} // namespace

TfrmMain::TfrmMain(AppState &state, QWidget *parent)
    : QMainWindow(parent)
    , m_state(state)
    , m_ui(std::make_unique<Ui::TfrmMain>())
{
    m_ui->setupUi(this);
    // Fixed single border, system menu and minimise box, no maximise.
    setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint
        | Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint | Qt::WindowCloseButtonHint);
    m_compileCaption = m_ui->btnCompile->text();

    m_errors = new ErrorListModel(this);
    bindErrorList();
    m_errorActions = new ErrorListActions(m_ui->ErrorList, m_state);

    m_popupFileList = new QMenu(this);
    m_popupFileList->setObjectName(QStringLiteral("popupFileList"));
    m_popupFileList->addAction(m_ui->mnuPkgAdd);
    m_popupFileList->addAction(m_ui->mnuDelPkg);
    m_popupFileList->addSeparator();
    m_popupFileList->addAction(m_ui->mnuPkgFlags);
    m_popupFileList->addSeparator();
    m_popupFileList->addAction(m_ui->mnuTickChanged);
    m_popupFileList->addSeparator();
    m_popupFileList->addAction(m_ui->mnuCheckOrder);
    m_popupFileList->addAction(m_ui->mnuFixOrder);
    m_popupFileList->addSeparator();
    m_popupFileList->addAction(m_ui->mnuSaveList);
    m_popupFileList->addAction(m_ui->mnuRevertList);
    // Ctrl+S saves wherever the focus is in the window.
    addAction(m_ui->mnuSaveList);
    m_ui->mnuDelPkg->setEnabled(false);
    m_ui->mnuPkgFlags->setEnabled(false);

    m_log = new LogView(m_ui->OutputList, m_ui->edFindLog, this);
    // A log line naming a file opens as its error row would.
    connect(m_log, &LogView::openRequested, m_errorActions, &ErrorListActions::open);
    for (QAction *action : { m_ui->mnuFindLog, m_ui->mnuNextError, m_ui->mnuPreviousError })
        addAction(action);
    m_logPanel = new LogPanel(this, m_ui->pnlLog, m_ui->pnlBottom, m_ui->btnLog, m_state.ui);
    m_run = new CompileRun(this);
    connect(m_run, &CompileRun::outputLine, m_log, &LogView::appendOutput);
    connect(m_run, &CompileRun::finished, this, &TfrmMain::presentOutcome);
    m_progress = new ProgressDisplay(statusBar(), m_run->progress(), m_state.ui, this);
    m_notifier = new DesktopNotifier(this, m_state, this);
    m_notifier->follow(m_run->progress());

    setMessageAnchor(this);
    setMessageTexts(&m_state.ui);
    m_order = new OrderDoctor(m_state, this);
    bindPackageList();
    m_iniWatcher = new ListFileWatcher(m_state.packages, this);
    connect(m_iniWatcher, &ListFileWatcher::changed, this, &TfrmMain::iniChangedOnDisk);
    bindGameChooser();
    connectControls();
    m_ui->FileList->setFocus();

    startUpFirstHalf();
}

TfrmMain::~TfrmMain()
{
    if (messageAnchor() == this)
        setMessageAnchor(nullptr);
    setMessageTexts(nullptr);
}

void TfrmMain::setDialogs(const MainDialogs &dialogs)
{
    m_dialogs = dialogs;
    if (m_dialogs.options)
        adoptOptions(m_dialogs.options);
}

void TfrmMain::adoptOptions(TfrmOptions *options)
{
    connect(options, &TfrmOptions::gamesApplied, this, &TfrmMain::afterGamesApplied);
    options->setLeaveListCheck([this] { return settleChangedList(); });
}

void TfrmMain::setDialogMakers(DialogMakers makers)
{
    m_dialogMakers = std::move(makers);
}

namespace {

// The dialog, made by make when there is none yet and given the language if it was
// loaded; setUp wires a new one to the window.
template <typename Dialog>
Dialog *dialogOf(
    Dialog *&made, const std::function<Dialog *()> &make, bool languageLoaded, const std::function<void(Dialog *)> &setUp = {})
{
    if (made || !make)
        return made;
    made = make();
    if (languageLoaded)
        made->applyLanguage();
    if (setUp)
        setUp(made);
    return made;
}

} // namespace

TfrmAddPkg *TfrmMain::addPkgDialog()
{
    return dialogOf(m_dialogs.addPkg, m_dialogMakers.addPkg, m_languageLoaded);
}

TfrmPkgFlags *TfrmMain::pkgFlagsDialog()
{
    return dialogOf(m_dialogs.pkgFlags, m_dialogMakers.pkgFlags, m_languageLoaded);
}

TfrmAbout *TfrmMain::aboutDialog()
{
    return dialogOf(m_dialogs.about, m_dialogMakers.about, m_languageLoaded);
}

TfrmOptions *TfrmMain::optionsDialog()
{
    return dialogOf<TfrmOptions>(
        m_dialogs.options, m_dialogMakers.options, m_languageLoaded, [this](TfrmOptions *options) { adoptOptions(options); });
}

void TfrmMain::bindPackageList()
{
    QListView *view = m_ui->FileList;
    // The list with its order marks.
    view->setModel(m_order->listModel());
    view->setIconSize(QSize(16, 16));
    view->setDragEnabled(true);
    view->setAcceptDrops(true);
    view->setDropIndicatorShown(true);
    view->setDragDropMode(QAbstractItemView::InternalMove);
    view->setDefaultDropAction(Qt::MoveAction);
    view->viewport()->installEventFilter(this);
    view->installEventFilter(this);

    // The model's current row is the one selection; the view follows it and feeds it.
    auto viewToModel = [this](const QModelIndex &current) {
        if (m_syncingSelection)
            return;
        m_syncingSelection = true;
        m_state.packages.setCurrentRow(current.isValid() ? current.row() : -1);
        m_syncingSelection = false;
    };
    auto modelToView = [this, view](int row) {
        if (m_syncingSelection)
            return;
        m_syncingSelection = true;
        if (row < 0) {
            view->selectionModel()->clear();
        } else {
            const QModelIndex index = view->model()->index(row, 0);
            view->selectionModel()->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect);
            view->scrollTo(index);
        }
        m_syncingSelection = false;
    };
    connect(view->selectionModel(), &QItemSelectionModel::currentChanged, this, viewToModel);
    connect(&m_state.packages, &PackageListModel::currentRowChanged, this, modelToView);
    // A reset drops the view's selection; put the model's current row back.
    connect(&m_state.packages, &QAbstractItemModel::modelReset, this,
        [this, modelToView] { modelToView(m_state.packages.currentRow()); });
    connect(&m_state.packages, &QAbstractItemModel::rowsMoved, this,
        [this, modelToView] { modelToView(m_state.packages.currentRow()); });

    // The buttons follow the list however it changes: ticks by mouse, keyboard or menu,
    // rows added, removed, moved or loaded, the selection.
    const PackageListModel *list = &m_state.packages;
    connect(list, &QAbstractItemModel::dataChanged, this, &TfrmMain::updateControls);
    connect(list, &QAbstractItemModel::rowsInserted, this, &TfrmMain::updateControls);
    connect(list, &QAbstractItemModel::rowsRemoved, this, &TfrmMain::updateControls);
    connect(list, &QAbstractItemModel::rowsMoved, this, &TfrmMain::updateControls);
    connect(list, &QAbstractItemModel::modelReset, this, &TfrmMain::updateControls);
    connect(list, &PackageListModel::currentRowChanged, this, &TfrmMain::updateControls);
    connect(list, &PackageListModel::sourceChanged, this, &TfrmMain::showListStatus);
    connect(list, &PackageListModel::changedChanged, this, &TfrmMain::showChanged);
    connect(list, &PackageListModel::changedChanged, this, &TfrmMain::updateControls);
    // Another game's list: the errors and the log of the last one's run go with it.
    connect(list, &PackageListModel::sourceChanged, this, [this] {
        if (!m_running) {
            m_errors->clear();
            m_log->clear();
            statusBar()->clearMessage(); // the last run's result was the other game's
        }
    });
    // A double-click on a package opens its settings.
    connect(view, &QAbstractItemView::doubleClicked, this, [this](const QModelIndex &index) {
        if (index.isValid() && !m_running) {
            m_state.packages.setCurrentRow(index.row());
            mnuPkgFlagsClick();
        }
    });
}

LogLineModel *TfrmMain::logModel() const
{
    return m_log->model();
}

void TfrmMain::bindErrorList()
{
    ErrorListMarks::show(m_errors, m_ui->ErrorList);
    // The selected row's file at its line, under the list; the list gets the room first.
    m_ui->splErrors->setStretchFactor(0, 3);
    m_ui->splErrors->setStretchFactor(1, 2);
    m_ui->edSourcePreview->setPlaceholderText(m_state.ui.text(QStringLiteral("SourcePreviewHint")));
    connect(m_ui->ErrorList->selectionModel(), &QItemSelectionModel::currentRowChanged, this, [this](const QModelIndex &current) {
        const ErrorRow row = current.isValid() ? m_errorActions->rowAt(current) : ErrorRow();
        m_ui->edSourcePreview->showFile(row.file, row.line.toInt());
    });
    connect(m_errors, &QAbstractItemModel::modelReset, this, [this] { m_ui->edSourcePreview->showFile({}, 0); });
    for (int column = 0; column < int(std::size(ErrorColumnWidths)); ++column)
        m_ui->ErrorList->header()->resizeSection(column, ErrorColumnWidths[column]);
    // The rows' files are found in the game they were compiled in.
    connect(&m_state.packages, &PackageListModel::sourceChanged, this, [this] {
        if (!m_running)
            m_errors->setGame(m_state.GamePath(), m_state.GamePath().isEmpty() ? QString() : m_state.systemDir());
    });
}

void TfrmMain::bindGameChooser()
{
    m_ui->cbGame->setModel(&m_state.chooser);
    // QComboBox picks row 0 by itself when rows arrive; the chooser's index rules.
    auto sync = [this] { syncGameBox(); };
    connect(&m_state.chooser, &GameChooser::currentIndexChanged, this, sync);
    connect(&m_state.chooser, &QAbstractItemModel::rowsInserted, this, sync);
    connect(&m_state.chooser, &QAbstractItemModel::rowsRemoved, this, sync);
    connect(&m_state.chooser, &QAbstractItemModel::modelReset, this, sync);
    sync();
}

void TfrmMain::connectControls()
{
    connect(m_ui->btnAdd, &QPushButton::clicked, this, &TfrmMain::btnAddClick);
    connect(m_ui->mnuPkgAdd, &QAction::triggered, this, &TfrmMain::btnAddClick);
    connect(m_ui->btnDelete, &QPushButton::clicked, this, &TfrmMain::RemovePackage);
    connect(m_ui->mnuDelPkg, &QAction::triggered, this, &TfrmMain::RemovePackage);
    connect(m_ui->btnArrangeUp, &QPushButton::clicked, this, &TfrmMain::btnArrangeUpClick);
    connect(m_ui->btnArrangeDown, &QPushButton::clicked, this, &TfrmMain::btnArrangeDownClick);
    connect(m_ui->btnLog, &QPushButton::clicked, this, &TfrmMain::ToggleLogPanel);
    connect(m_ui->Button1, &QPushButton::clicked, this, &TfrmMain::Button1Click);
    connect(m_ui->btnOptions, &QPushButton::clicked, this, &TfrmMain::btnOptionsClick);
    connect(m_ui->cbGame, &QComboBox::activated, this, &TfrmMain::cbGameChange);
    connect(m_ui->FileList, &QWidget::customContextMenuRequested, this,
        [this](const QPoint &pos) { m_popupFileList->popup(m_ui->FileList->viewport()->mapToGlobal(pos)); });
    connect(m_ui->mnuPkgFlags, &QAction::triggered, this, &TfrmMain::mnuPkgFlagsClick);
    connect(m_ui->mnuSaveList, &QAction::triggered, this, [this] {
        if (m_state.PackagesChanged() && !m_running && saveList())
            statusBar()->showMessage(expandMessage(
                m_state.ui.text(QStringLiteral("ListSaved")), QDir::toNativeSeparators(m_state.packages.source().iniPath)));
    });
    connect(m_ui->mnuRevertList, &QAction::triggered, this, [this] {
        if (m_state.PackagesChanged() && !m_running
            && askDestructiveQuestion(
                m_state.ui, Msg::AskRevertList, QDir::toNativeSeparators(m_state.packages.source().iniPath)))
            reloadList();
    });
    connect(m_ui->mnuTickChanged, &QAction::triggered, this, [this] { runGuarded(this, [this] { tickChangedPackages(); }); });
    connect(m_ui->mnuFindLog, &QAction::triggered, this, [this] {
        m_logPanel->setOpen(true);
        m_ui->PageControl1->setCurrentWidget(m_ui->TabSheet2);
        m_log->startFind();
    });
    connect(m_ui->mnuNextError, &QAction::triggered, this, [this] { goToError(false); });
    connect(m_ui->mnuPreviousError, &QAction::triggered, this, [this] { goToError(true); });
    connect(m_ui->mnuCheckOrder, &QAction::triggered, m_order, &OrderDoctor::checkNow);
    connect(m_ui->mnuFixOrder, &QAction::triggered, m_order, &OrderDoctor::fixNow);
    connect(m_order, &OrderDoctor::reportReady, this, &TfrmMain::showOrderReport);
    connect(m_order, &OrderDoctor::status, this, [this](const QString &text) { statusBar()->showMessage(text); });
    connect(m_ui->btnCompile, &QPushButton::clicked, this, &TfrmMain::btnCompileClick);
    connect(m_ui->btnExit, &QPushButton::clicked, this, &QWidget::close);

    // The keyboard does what the buttons do: F7 or Ctrl+B compiles (Esc stops a run),
    // Insert adds, Delete removes, Ctrl+Up and Ctrl+Down move the selected package.
    auto shortcut = [this](const QList<QKeySequence> &keys, const QString &name, auto slot, QWidget *scope = nullptr) {
        auto *action = new QAction(this);
        action->setObjectName(name);
        action->setShortcuts(keys);
        action->setShortcutContext(scope ? Qt::WidgetWithChildrenShortcut : Qt::WindowShortcut);
        (scope ? scope : static_cast<QWidget *>(this))->addAction(action);
        connect(action, &QAction::triggered, this, slot);
    };
    shortcut({ QKeySequence(Qt::Key_F7), QKeySequence(Qt::CTRL | Qt::Key_B) }, QStringLiteral("actCompile"), [this] {
        if (!isCompiling() && m_ui->btnCompile->isEnabled())
            CompileCommand();
    });
    shortcut({ QKeySequence(Qt::Key_Escape) }, QStringLiteral("actStop"), [this] {
        if (isCompiling())
            m_run->stop();
    });
    shortcut(
        { QKeySequence(Qt::Key_Insert) }, QStringLiteral("actAddPackage"),
        [this] {
            if (m_ui->btnAdd->isEnabled())
                btnAddClick();
        },
        m_ui->FileList);
    shortcut(
        { QKeySequence(QKeySequence::Delete) }, QStringLiteral("actRemovePackage"),
        [this] {
            if (m_ui->btnDelete->isEnabled())
                RemovePackage();
        },
        m_ui->FileList);
    shortcut(
        { QKeySequence(Qt::CTRL | Qt::Key_Up) }, QStringLiteral("actPackageUp"),
        [this] {
            if (m_ui->btnArrangeUp->isEnabled())
                MovePackageUp();
        },
        m_ui->FileList);
    shortcut(
        { QKeySequence(Qt::CTRL | Qt::Key_Down) }, QStringLiteral("actPackageDown"),
        [this] {
            if (m_ui->btnArrangeDown->isEnabled())
                MovePackageDown();
        },
        m_ui->FileList);
    // What the user types is the chosen game's own parameters (or the default without one).
    connect(m_ui->txtParams, &QLineEdit::textEdited, this, [this](const QString &text) { m_state.setEffectiveParams(text); });
    connect(&m_state.chooser, &GameChooser::currentIndexChanged, this, &TfrmMain::showParams);
}

bool TfrmMain::eventFilter(QObject *watched, QEvent *event)
{
    QListView *view = m_ui->FileList;
    if (watched == view->viewport()) {
        if (event->type() == QEvent::MouseButtonPress) {
            const auto *mouse = static_cast<QMouseEvent *>(event);
            PreparePackageMenu(mouse->button(), mouse->position().toPoint());
        }
    }
    return QMainWindow::eventFilter(watched, event);
}

void TfrmMain::startUpFirstHalf()
{
    QFont windowFont = font();
    windowFont.setFamily(QFontDatabase::systemFont(QFontDatabase::GeneralFont).family());
    setFont(windowFont);

    m_ui->btnArrangeUp->setEnabled(false);
    m_ui->btnArrangeDown->setEnabled(false);

    resize(LogPanelCollapsedWidth, 590);
    runGuarded(this, [this] {
        WindowSettings settings;
        settings.params = m_ui->txtParams->text();
        ReadSettingsFile(m_state, settings);
        applyWindowSettings(settings);
    });
    runGuarded(this, [this] {
        if (applyGameTable(m_state, m_state.Games, savedChosenGame(m_state)))
            m_ui->btnCompile->setFocus();
    });
    showListStatus();
    updateControls();
}

void TfrmMain::showEvent(QShowEvent *event)
{
    QMainWindow::showEvent(event);
    if (m_shown)
        return;
    m_shown = true;
    startUpSecondHalf();
}

void TfrmMain::startUpSecondHalf()
{
    runGuarded(this, [this] { FillGameLists(m_state); });
    updateControls();
    runGuarded(this, [this] {
        if (!LoadLanguage(m_state))
            return;
        applyLanguage();
        m_languageLoaded = true;
        if (m_dialogs.about)
            m_dialogs.about->applyLanguage();
        if (m_dialogs.addPkg)
            m_dialogs.addPkg->applyLanguage();
        if (m_dialogs.pkgFlags)
            m_dialogs.pkgFlags->applyLanguage();
        if (m_dialogs.options)
            m_dialogs.options->applyLanguage();
    });
}

void TfrmMain::closeEvent(QCloseEvent *event)
{
    if (isCompiling()) {
        // Closing stops the run only when the user says so; the run's end then closes
        // the window again, and the compiler is not left behind.
        const UiText &ui = m_state.ui;
        if (ShowMessageDialog(ui, expandMessage(ui.text(Msg::AskCloseWhileCompiling)), MessageKind::Question,
                { MessageButton::Yes, MessageButton::No },
                { ui.text(QStringLiteral("StopAndClose")), ui.text(QStringLiteral("KeepCompiling")) }, MessageButton::No)
            != MessageButton::Yes) {
            event->ignore();
            return;
        }
        m_closeAfterRun = true;
        m_run->stop();
        event->ignore();
        return;
    }
    if (shutdown())
        event->accept();
    else
        event->ignore();
}

bool TfrmMain::settleChangedList()
{
    if (!m_state.PackagesChanged())
        return true;
    // The question names the game and the file the list goes to.
    const UiText &ui = m_state.ui;
    const int chosen = m_state.SelectedGameIndex();
    QString question = expandMessage(ui.text(Msg::AskSaveChangedList));
    question += QStringLiteral("\r\n\r\n")
        + (chosen >= 0 && chosen < m_state.Games.size() ? m_state.Games[chosen].Name + QStringLiteral(": ") : QString())
        + QDir::toNativeSeparators(m_state.packages.source().iniPath);
    MessageButton answer
        = ShowMessageDialog(ui, question, MessageKind::Question, { MessageButton::Yes, MessageButton::No, MessageButton::Cancel },
            { ui.text(QStringLiteral("Yes")), ui.text(QStringLiteral("No")), ui.text(QStringLiteral("Cancel")) });
    switch (answer) {
    case MessageButton::Yes:
        // Written to the INI the list came from; a refused write keeps it on screen.
        return saveList();
    case MessageButton::No:
        return true;
    default:
        return false;
    }
}

bool TfrmMain::saveList()
{
    bool saved = false;
    bool changedOutside = false;
    runGuarded(this, [this, &saved, &changedOutside] {
        try {
            saveGameList(m_state, m_state.bBackup);
            saved = true;
        } catch (const IniChangedError &) {
            changedOutside = true;
        }
    });
    if (!changedOutside)
        return saved;
    const UiText &ui = m_state.ui;
    const QString question
        = expandMessage(ui.text(Msg::AskIniChanged), QDir::toNativeSeparators(m_state.packages.source().iniPath));
    switch (ShowMessageDialog(ui, question, MessageKind::Question,
        { MessageButton::Yes, MessageButton::No, MessageButton::Cancel },
        { ui.text(QStringLiteral("ReloadList")), ui.text(QStringLiteral("OverwriteIni")), ui.text(QStringLiteral("Cancel")) })) {
    case MessageButton::Yes:
        reloadList();
        return false;
    case MessageButton::No:
        runGuarded(this, [this, &saved] {
            saveGameList(m_state, m_state.bBackup, true);
            saved = true;
        });
        return saved;
    default:
        return false;
    }
}

void TfrmMain::reloadList()
{
    runGuarded(this, [this] { reloadGameList(m_state); });
    showListStatus();
    statusBar()->showMessage(expandMessage(m_state.ui.text(QStringLiteral("IniReloaded")), m_state.GameIni()));
}

void TfrmMain::iniChangedOnDisk()
{
    // A run locks the list; the run's end checks again.
    if (m_running)
        return;
    if (!m_state.PackagesChanged())
        reloadList();
    else
        statusBar()->showMessage(expandMessage(m_state.ui.text(QStringLiteral("IniChangedUnsaved")), m_state.GameIni()));
}

void TfrmMain::changeEvent(QEvent *event)
{
    QMainWindow::changeEvent(event);
    // Back from the editor or a terminal: the INI may have changed meanwhile.
    // Back from the editor, the sources too may have changed.
    if (event->type() == QEvent::ActivationChange && isActiveWindow() && m_iniWatcher) {
        m_iniWatcher->check();
        m_order->recheck();
    }
}

bool TfrmMain::shutdown()
{
    // Cancel, or a list the user wanted written but that could not be, keeps the window.
    if (!settleChangedList())
        return false;
    bool saved = false;
    runGuarded(this, [this, &saved] {
        WriteSettingsFile(m_state, windowSettings());
        saved = true;
    });
    return saved || askQuestion(m_state.ui, Msg::AskCloseWithoutSettings);
}

WindowSettings TfrmMain::windowSettings() const
{
    WindowSettings s;
    m_logPanel->store(s);
    s.left = pos().x();
    s.top = pos().y();
    s.width = width();
    s.height = height();
    s.activeView = m_ui->PageControl1->currentIndex();
    s.params = m_state.DefaultParams;
    return s;
}

void TfrmMain::applyWindowSettings(const WindowSettings &settings)
{
    m_logPanel->restore(settings);

    // A position that no screen shows any more (a monitor was removed) is not used; a
    // first start, with no position, is centred on the screen.
    QRect wantedRect(QPoint(settings.left.value_or(0), settings.top.value_or(0)), size());
    const QScreen *primary = QGuiApplication::primaryScreen();
    if ((!settings.left || !settings.top) && primary)
        wantedRect.moveCenter(primary->availableGeometry().center());
    bool visible = false;
    for (const QScreen *screen : QGuiApplication::screens())
        visible = visible || screen->availableGeometry().intersects(wantedRect);
    if (visible || QGuiApplication::screens().isEmpty())
        move(wantedRect.topLeft());

    m_ui->PageControl1->setCurrentIndex(settings.activeView);
    m_state.DefaultParams = settings.params;
    showParams();
}

void TfrmMain::applyLanguage()
{
    using T = LanguageBinding::Target;
    auto custom = [](const QString &key, const QString &prefix, std::function<void(const QString &)> apply) {
        LanguageBinding b;
        b.key = key;
        b.target = T::Custom;
        b.prefix = prefix;
        b.apply = std::move(apply);
        return b;
    };
    auto headerColumn = [this](int column) {
        return [this, column](const QString &text) {
            QStringList captions = m_errors->headerCaptions();
            while (captions.size() <= column)
                captions.append(QString());
            captions[column] = text;
            m_errors->setHeaderCaptions(captions);
        };
    };
    const QString blank = QStringLiteral(" ");
    const LanguageTable table = {
        custom(QStringLiteral("Packages"), {},
            [this](const QString &text) {
                m_packagesCaption = text;
                showChanged();
            }),
        LanguageBinding::bind(QStringLiteral("SaveList"), QStringLiteral("mnuSaveList"), T::Text),
        LanguageBinding::bind(QStringLiteral("RevertList"), QStringLiteral("mnuRevertList"), T::Text),
        LanguageBinding::bind(QStringLiteral("AddPkg"), QStringLiteral("btnAdd"), T::ToolTip),
        LanguageBinding::bind(QStringLiteral("RemPkg"), QStringLiteral("btnDelete"), T::ToolTip),
        LanguageBinding::bind(QStringLiteral("PkgUp"), QStringLiteral("btnArrangeUp"), T::ToolTip),
        LanguageBinding::bind(QStringLiteral("PkgDown"), QStringLiteral("btnArrangeDown"), T::ToolTip),
        LanguageBinding::bind(QStringLiteral("Params"), QStringLiteral("lbParams"), T::Text),
        LanguageBinding::bind(QStringLiteral("ParamsHint"), QStringLiteral("lbParams"), T::ToolTip),
        // ShowLog or HideLog, whichever fits the panel's state now.
        custom(QStringLiteral("ShowLog"), {}, [this](const QString &) { m_logPanel->updateHint(); }),
        LanguageBinding::bind(QStringLiteral("Exit"), QStringLiteral("btnExit"), T::Text),
        custom(QStringLiteral("Compile"), {},
            [this](const QString &text) {
                m_compileCaption = text;
                if (!isCompiling())
                    m_ui->btnCompile->setText(text);
            }),
        custom(QStringLiteral("Line"), blank, headerColumn(ErrorListModel::LineColumn)),
        custom(QStringLiteral("Type"), blank, headerColumn(ErrorListModel::TypeColumn)),
        custom(QStringLiteral("Message"), blank, headerColumn(ErrorListModel::MessageColumn)),
        custom(QStringLiteral("File"), blank, headerColumn(ErrorListModel::FileColumn)),
        LanguageBinding::bind(QStringLiteral("Error"), QStringLiteral("TabSheet1"), T::TabText),
        custom(QStringLiteral("SourcePreviewHint"), {},
            [this](const QString &text) { m_ui->edSourcePreview->setPlaceholderText(text); }),
        LanguageBinding::bind(QStringLiteral("Log"), QStringLiteral("TabSheet2"), T::TabText),
        LanguageBinding::bind(QStringLiteral("PkgSettings"), QStringLiteral("mnuPkgFlags"), T::Text),
        LanguageBinding::bind(QStringLiteral("TickChanged"), QStringLiteral("mnuTickChanged"), T::Text),
        LanguageBinding::bind(QStringLiteral("CheckOrder"), QStringLiteral("mnuCheckOrder"), T::Text),
        LanguageBinding::bind(QStringLiteral("FixOrder"), QStringLiteral("mnuFixOrder"), T::Text),
        LanguageBinding::bind(QStringLiteral("Game"), QStringLiteral("lbGame"), T::Text),
        LanguageBinding::bind(QStringLiteral("GameHint"), QStringLiteral("lbGame"), T::ToolTip),
        LanguageBinding::bind(QStringLiteral("Options"), QStringLiteral("btnOptions"), T::ToolTip),
    };
    ApplyLanguage(m_state.ui, this, table);
    m_order->retranslate();
}

bool TfrmMain::logPanelOpen() const
{
    return m_logPanel->isOpen();
}

bool TfrmMain::isCompiling() const
{
    return m_run->isRunning();
}

void TfrmMain::resizeEvent(QResizeEvent *event)
{
    m_logPanel->keepLayout();
    QMainWindow::resizeEvent(event);
}

void TfrmMain::ToggleLogPanel()
{
    if (!m_logPanel->isOpen() && m_errors->count() > 0)
        m_ui->PageControl1->setCurrentWidget(m_ui->TabSheet1);
    m_logPanel->setOpen(!m_logPanel->isOpen());
}

void TfrmMain::showParams()
{
    if (m_ui->txtParams->text() != m_state.effectiveParams())
        m_ui->txtParams->setText(m_state.effectiveParams());
}

void TfrmMain::tickChangedPackages()
{
    const int ticked = ::tickChangedPackages(m_state.GamePath(), m_state.packages);
    statusBar()->showMessage(ticked > 0 ? expandMessage(m_state.ui.text(QStringLiteral("TickedChanged")), QString::number(ticked))
                                        : m_state.ui.text(QStringLiteral("NoneChanged")));
    for (int row = 0; row < m_state.packages.count(); ++row) {
        if (m_state.packages.isChecked(row)) {
            m_ui->FileList->scrollTo(m_ui->FileList->model()->index(row, 0));
            break;
        }
    }
}

void TfrmMain::showOrderReport(const OrderReport &report, int packagesChecked)
{
    // The problems go into the error list, where a double-click opens the line that
    // makes each; a right order leaves the last compile's rows alone.
    const UiText &ui = m_state.ui;
    if (report.problems.isEmpty()) {
        statusBar()->showMessage(ui.text(QStringLiteral("OrderRight")));
        return;
    }
    m_errors->clear();
    m_errors->append(orderRows(report.problems, ui));
    statusBar()->showMessage(
        ui.text(QStringLiteral("OrderSummary"))
            .arg(QString::number(packagesChecked), QString::number(report.errorCount()), QString::number(report.warningCount())));
    m_ui->PageControl1->setCurrentWidget(m_ui->TabSheet1);
    m_logPanel->setOpen(true);
}

void TfrmMain::goToError(bool backwards)
{
    // On the page on show: the error list's rows or the log's marked lines.
    m_logPanel->setOpen(true);
    if (m_ui->PageControl1->currentWidget() == m_ui->TabSheet2) {
        m_log->goToMarked(backwards);
        m_ui->OutputList->setFocus();
    } else {
        m_errorActions->goToMarked(backwards);
        m_ui->ErrorList->setFocus();
    }
}

void TfrmMain::updateControls()
{
    // Every enabled state of the window's own controls is decided here, from the state.
    const PackageListModel &list = m_state.packages;
    const bool running = m_running;
    const bool editable = list.isEditable() && !running;
    const int selected = list.currentRow();
    m_ui->FileList->setEnabled(!running);
    m_ui->cbGame->setEnabled(!running);
    m_ui->btnOptions->setEnabled(!running);
    m_ui->btnAdd->setEnabled(editable);
    m_ui->mnuPkgAdd->setEnabled(editable);
    m_ui->btnDelete->setEnabled(editable && selected >= 0);
    m_ui->btnArrangeUp->setEnabled(editable && selected > 0);
    m_ui->btnArrangeDown->setEnabled(editable && selected >= 0 && selected < list.count() - 1);
    // While a run lasts the button is its Stop button.
    m_ui->btnCompile->setEnabled(running || list.checkedCount() > 0);
    m_ui->mnuSaveList->setEnabled(editable && list.isChanged());
    m_ui->mnuRevertList->setEnabled(editable && list.isChanged());
}

void TfrmMain::showChanged()
{
    // The title and the list heading mark a list that differs from its INI.
    const bool changed = m_state.PackagesChanged();
    setWindowModified(changed);
    if (m_packagesCaption.isNull())
        m_packagesCaption = m_ui->lbPackages->text();
    m_ui->lbPackages->setText(changed ? m_packagesCaption + QStringLiteral(" *") : m_packagesCaption);
}

void TfrmMain::UpdatePackageButtons()
{
    updateControls();
}

void TfrmMain::showListStatus()
{
    using Status = PackageListModel::Source::Status;
    const PackageListModel::Source &source = m_state.packages.source();
    const QString where = QDir::toNativeSeparators(AppPaths::systemDir(source.gamePath));
    QString text;
    switch (source.status) {
    case Status::Read:
        if (!source.otherSections.isEmpty())
            text = expandMessage(
                m_state.ui.text(QStringLiteral("OtherSectionsKept")), source.otherSections.join(QStringLiteral(", ")));
        break;
    case Status::None:
        text = m_state.ui.text(QStringLiteral("NoGame"));
        break;
    case Status::Missing:
        text
            = expandMessage(m_state.ui.text(QStringLiteral("IniNotFound")), source.gameIni) + QStringLiteral(" (") + where + u')';
        break;
    case Status::Unreadable:
        text = expandMessage(m_state.ui.text(QStringLiteral("IniUnreadable")), source.gameIni) + QStringLiteral(" (") + where
            + u')';
        break;
    }
    m_ui->lbListStatus->setText(text);
    m_ui->lbListStatus->setToolTip(source.iniPath.isEmpty() ? QString() : QDir::toNativeSeparators(source.iniPath));
    m_ui->lbListStatus->setVisible(!text.isEmpty());
}

void TfrmMain::RemovePackage()
{
    const int selected = m_state.packages.currentRow();
    if (selected < 0 || !m_state.packages.isEditable())
        return;
    if (!askQuestion(m_state.ui, Msg::AskRemovePackage, m_state.packages.name(selected)))
        return;
    m_state.packages.removeAt(selected);
    m_state.packages.setCurrentRow(-1);
}

void TfrmMain::MovePackageUp()
{
    const int selected = m_state.packages.currentRow();
    if (selected > 0 && m_state.packages.isEditable())
        m_state.packages.move(selected, selected - 1);
}

void TfrmMain::MovePackageDown()
{
    const int selected = m_state.packages.currentRow();
    if (selected >= 0 && selected + 1 < m_state.packages.count() && m_state.packages.isEditable())
        m_state.packages.move(selected, selected + 1);
}

void TfrmMain::btnArrangeUpClick()
{
    MovePackageUp();
}

void TfrmMain::btnArrangeDownClick()
{
    MovePackageDown();
}

void TfrmMain::PreparePackageMenu(Qt::MouseButton button, const QPoint &pos)
{
    m_ui->mnuTickChanged->setEnabled(m_state.packages.count() > 0 && !isCompiling());
    const bool reorderable = m_state.packages.isEditable() && m_state.packages.count() > 0 && !isCompiling();
    m_ui->mnuCheckOrder->setEnabled(reorderable);
    m_ui->mnuFixOrder->setEnabled(reorderable);
    m_ui->mnuDelPkg->setEnabled(false);
    m_ui->mnuPkgFlags->setEnabled(false);
    m_ui->mnuPkgFlags->setText(m_state.ui.textOr(QStringLiteral("PkgSettings"), QStringLiteral("Package Settings...")));
    if (button != Qt::RightButton)
        return;
    const QModelIndex index = m_ui->FileList->indexAt(pos);
    if (!index.isValid())
        return;
    m_state.packages.setCurrentRow(index.row());
    m_ui->mnuPkgFlags->setEnabled(true);
    m_ui->mnuPkgFlags->setText(expandMessage(m_state.ui.text(QStringLiteral("PkgSetting")), m_state.packages.name(index.row())));
    m_ui->mnuDelPkg->setEnabled(m_state.packages.isEditable());
}

void TfrmMain::btnAddClick()
{
    // A list that belongs to no readable INI has nowhere to be written.
    if (m_state.packages.isEditable()) {
        if (TfrmAddPkg *dialog = addPkgDialog())
            ShowCentered(dialog, this);
    }
}

void TfrmMain::mnuPkgFlagsClick()
{
    if (TfrmPkgFlags *dialog = pkgFlagsDialog())
        ShowCentered(dialog, this);
}

void TfrmMain::Button1Click()
{
    if (TfrmAbout *dialog = aboutDialog())
        ShowCentered(dialog, this);
}

void TfrmMain::btnOptionsClick()
{
    if (TfrmOptions *dialog = optionsDialog())
        dialog->openFromMain();
}

void TfrmMain::afterGamesApplied()
{
    // The Options dialog installed the table and chose a game (or kept the loaded one).
    syncGameBox();
    showListStatus();
    updateControls();
    if (m_state.packages.checkedCount() > 0)
        m_ui->btnCompile->setFocus();
}

void TfrmMain::syncGameBox()
{
    // QComboBox picks row 0 by itself when rows arrive; the chooser's choice rules.
    const QSignalBlocker block(m_ui->cbGame);
    m_ui->cbGame->setCurrentIndex(m_state.chooser.currentIndex());
}

void TfrmMain::cbGameChange(int index)
{
    // The chosen game again: its list, edits and ticks stay as they are.
    if (index == m_state.chooser.currentIndex())
        return;
    if (!settleChangedList()) {
        syncGameBox();
        return;
    }
    runGuarded(this, [this, index] {
        if (SelectGame(m_state, index))
            m_ui->btnCompile->setFocus();
    });
    syncGameBox();
    showListStatus();
    updateControls();
}

void TfrmMain::btnCompileClick()
{
    if (isCompiling()) {
        m_run->stop();
        return;
    }
    CompileCommand();
}

void TfrmMain::setRunning(bool running)
{
    // Nothing may start a second run or change the package list or the game meanwhile
    // (updateControls() locks them while the run lasts).
    m_running = running;
    m_ui->btnCompile->setText(running ? m_state.ui.text(QStringLiteral("Stop")) : m_compileCaption);
    // A screen reader hears what the button does now.
    m_ui->btnCompile->setAccessibleName(QString(m_ui->btnCompile->text()).remove(u'&'));
    updateControls();
}

void TfrmMain::CompileCommand()
{
    if (isCompiling())
        return;
    // Ticked packages the compiler cannot build in this order: fix it first, or not.
    if (!m_order->settleBeforeCompile(m_state.packages.checkedNames()))
        return;
    // The question names the compiled files it is about to delete; a package without
    // sources cannot be rebuilt, and one the compiler's own list (ini=) does not name is
    // not rebuilt, so their files go only when the user names them too.
    const UiText &ui = m_state.ui;
    const CompilePlan plan
        = planCompile(m_state.GamePath(), m_state.systemDir(), m_state.packages.checkedNames(), m_state.effectiveParams());
    const QStringList yesNo { ui.text(QStringLiteral("Yes")), ui.text(QStringLiteral("No")) };
    if (ShowMessageDialog(ui, compileQuestion(plan, ui), MessageKind::Question, { MessageButton::Yes, MessageButton::No }, yesNo)
        != MessageButton::Yes)
        return;
    QStringList ticked;
    for (const QString &name : m_state.packages.checkedNames()) {
        const QStringList questions = confirmationsFor(plan, name, ui);
        const bool confirmed = std::all_of(questions.begin(), questions.end(), [&](const QString &question) {
            return ShowMessageDialog(
                       ui, question, MessageKind::Question, { MessageButton::Yes, MessageButton::No }, yesNo, MessageButton::No)
                == MessageButton::Yes;
        });
        if (confirmed)
            ticked.append(name);
    }
    // The changed list goes to its own INI before anything else happens; a refused
    // write stops here, with the previous run's log and errors still on show.
    if (m_state.PackagesChanged() && !saveList())
        return;

    const CompileRequest request = compileRequest(m_state, ticked, m_state.effectiveParams());

    // The last run's rows go with its log, unless the user keeps them all.
    m_log->clear();
    if (!m_state.bAdvancedLog)
        m_errors->clear();
    setRunning(true);
    statusBar()->clearMessage();
    m_progress->start();
    QApplication::setOverrideCursor(Qt::BusyCursor);
    bool started = false;
    runGuarded(this, [this, &request, &started] {
        m_run->start(request);
        started = true;
    });
    if (!started) {
        QApplication::restoreOverrideCursor();
        setRunning(false);
        m_notifier->setProgress(std::nullopt);
    }
}

void TfrmMain::presentOutcome(const CompileOutcome &outcome)
{
    // The compiled files are new: the packages' states follow.
    m_order->recheck();
    QApplication::restoreOverrideCursor();
    setRunning(false);
    // A change to the INI made during the run is taken in now.
    m_iniWatcher->check();
    m_progress->stop();
    statusBar()->showMessage(outcomeText(outcome, m_state.ui));
    // Ended while the user was elsewhere: the taskbar entry asks for attention.
    if (!isActiveWindow())
        QApplication::alert(this);

    // The whole log in one piece, so a long log shows at once. Without a log of this
    // run the compiler's output, as it arrived, stays on show.
    // The lines are shared with the outcome, not copied.
    if (!outcome.log.isEmpty())
        m_log->setLog(outcome.log);
    else
        m_log->flush();
    m_errors->append(outcome.rows);

    m_ui->PageControl1->setCurrentWidget(m_ui->TabSheet1);

    if (m_closeAfterRun) {
        m_closeAfterRun = false;
        Q_EMIT compileFinished(outcome.success);
        close();
        return;
    }
    // Ended while the user was elsewhere: the desktop says how (unless bNotify is off).
    m_notifier->compileEnded(outcome);
    // Why a run failed beyond the log's own errors is in the error list's last rows. A
    // success with warnings says so and shows them.
    if (outcome.result == CompileResult::SucceededWithWarnings) {
        m_logPanel->setOpen(true);
        ShowMessageDialog(m_state.ui, outcomeText(outcome, m_state.ui), MessageKind::Information, { MessageButton::OK },
            { m_state.ui.text(QStringLiteral("OK")) });
    } else if (outcome.success) {
        showInformation(m_state.ui, Msg::CompiledWithoutErrors);
    } else {
        m_logPanel->setOpen(true);
    }
    Q_EMIT compileFinished(outcome.success);
}
