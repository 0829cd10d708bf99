#include "ui/fOptions.h"
#include "ui_fOptions.h"

#include "core/AppPaths.h"
#include "core/AppState.h"
#include "games/FindGames.h"
#include "games/GameEditor.h"
#include "games/GameRegistry.h"
#include "packages/GameSelection.h"
#include "ui/Dialogs.h"
#include "ui/MessageDialog.h"
#include "ui/ShowCentered.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QMouseEvent>

TfrmOptions::TfrmOptions(AppState &state, std::function<WindowSettings()> windowSettings, QWidget *parent)
    : QDialog(parent)
    , m_state(state)
    , m_windowSettings(std::move(windowSettings))
    , m_ui(std::make_unique<Ui::TfrmOptions>())
{
    m_ui->setupUi(this);
    QHeaderView *header = m_ui->GameList->header();
    header->resizeSection(0, 140);
    header->resizeSection(1, 130);
    header->resizeSection(2, 130);
    m_ui->btnOK->setDefault(true);
    setFixedSize(size().expandedTo(minimumSizeHint()));

    m_ui->GameList->viewport()->installEventFilter(this);
    connect(m_ui->GameList, &QTreeWidget::itemSelectionChanged, this, [this] {
        if (!m_showingRows)
            GameListMouseDown();
    });
    connect(m_ui->GameList, &QTreeWidget::itemPressed, this, [this] { GameListMouseDown(); });
    connect(m_ui->btnAdd, &QPushButton::clicked, this, &TfrmOptions::btnAddClick);
    connect(m_ui->btnDelete, &QPushButton::clicked, this, &TfrmOptions::btnDeleteClick);
    connect(m_ui->btnDelAll, &QPushButton::clicked, this, &TfrmOptions::btnDelAllClick);
    connect(m_ui->btnFindGames, &QPushButton::clicked, this, &TfrmOptions::btnFindGamesClick);
    connect(m_ui->btnBrowseFolder, &QToolButton::clicked, this, &TfrmOptions::btnBrowseFolderClick);
    connect(m_ui->btnBrowseIni, &QToolButton::clicked, this, &TfrmOptions::btnBrowseIniClick);
    connect(m_ui->btnApply, &QPushButton::clicked, this, &TfrmOptions::btnApplyClick);
    connect(m_ui->btnOK, &QPushButton::clicked, this, &TfrmOptions::btnOKClick);
    connect(m_ui->btnCancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_ui->cbBackup, &QCheckBox::clicked, this, [this](bool checked) {
        m_state.editor.backupChecked = checked;
        // A changed option is something to apply, as a changed game row is.
        m_ui->btnApply->setEnabled(true);
    });
}

TfrmOptions::~TfrmOptions() = default;

int TfrmOptions::openFromMain()
{
    // Showing refills the rows from the game table and selects the chosen game's row.
    return ShowCentered(this, parentWidget());
}

void TfrmOptions::setLeaveListCheck(std::function<bool()> check)
{
    m_leaveListCheck = std::move(check);
}

void TfrmOptions::setGameRegistry(std::shared_ptr<const GameRegistry> registry)
{
    m_registry = std::move(registry);
}

const LanguageTable &TfrmOptions::languageTable()
{
    using T = LanguageBinding::Target;
    static const LanguageTable table{
        LanguageBinding::bind(QStringLiteral("Options"), QString(), T::WindowTitle),
        LanguageBinding::bind(QStringLiteral("Name"), QStringLiteral("GameList"), T::HeaderColumn, 0),
        LanguageBinding::bind(QStringLiteral("Path"), QStringLiteral("GameList"), T::HeaderColumn, 1),
        LanguageBinding::bind(QStringLiteral("GameIni"), QStringLiteral("GameList"), T::HeaderColumn, 2),
        LanguageBinding::bind(QStringLiteral("Name"), QStringLiteral("lbGame"), T::Text),
        LanguageBinding::bind(QStringLiteral("Path"), QStringLiteral("lbPath"), T::Text),
        LanguageBinding::bind(QStringLiteral("GameIni"), QStringLiteral("lbGameIni"), T::Text),
        LanguageBinding::bind(QStringLiteral("FindGames"), QStringLiteral("btnFindGames"), T::Text),
        LanguageBinding::bind(QStringLiteral("Delete"), QStringLiteral("btnDelete"), T::Text),
        LanguageBinding::bind(QStringLiteral("DeleteAll"), QStringLiteral("btnDelAll"), T::Text),
        LanguageBinding::bind(QStringLiteral("BrowseFolder"), QStringLiteral("btnBrowseFolder"), T::ToolTip),
        LanguageBinding::bind(QStringLiteral("BrowseIni"), QStringLiteral("btnBrowseIni"), T::ToolTip),
        LanguageBinding::bind(QStringLiteral("CreateBackup"), QStringLiteral("cbBackup"), T::Text),
        LanguageBinding::bind(QStringLiteral("OK"), QStringLiteral("btnOK"), T::Text),
        LanguageBinding::bind(QStringLiteral("Cancel"), QStringLiteral("btnCancel"), T::Text),
        LanguageBinding::bind(QStringLiteral("Apply"), QStringLiteral("btnApply"), T::Text),
        // btnAdd shows Add or Apply by its mode; applyLanguage() sets it.
    };
    return table;
}

void TfrmOptions::applyLanguage()
{
    ApplyLanguage(m_state.ui, this, languageTable());
    setAddMode(m_addMode);
}

void TfrmOptions::showEvent(QShowEvent *event)
{
    FormShow();
    QDialog::showEvent(event);
}

bool TfrmOptions::eventFilter(QObject *watched, QEvent *event)
{
    // A press beside the rows leaves no row selected, as in a Windows list view.
    if (watched == m_ui->GameList->viewport() && event->type() == QEvent::MouseButtonPress) {
        const auto *mouse = static_cast<QMouseEvent *>(event);
        if (!m_ui->GameList->itemAt(mouse->position().toPoint())) {
            m_ui->GameList->clearSelection();
            m_ui->GameList->setCurrentItem(nullptr);
            GameListMouseDown();
        }
    }
    return QDialog::eventFilter(watched, event);
}

void TfrmOptions::FormShow()
{
    m_ui->GameList->setFocus();
    ClearInput();
    m_state.editor.rows.clear();
    m_state.editor.selectedRow = -1;
    m_ui->btnApply->setEnabled(false);
    m_ui->btnDelete->setEnabled(false);
    setIniControlsEnabled(false);
    setAddMode(true);
    FillGameLists(m_state);
    showRows();
    m_ui->cbBackup->setChecked(m_state.editor.backupChecked);
    m_ui->btnDelAll->setEnabled(!m_state.editor.rows.isEmpty());
}

void TfrmOptions::GameListMouseDown()
{
    const QList<QTreeWidgetItem *> selected = m_ui->GameList->selectedItems();
    if (!selected.isEmpty()) {
        const int row = m_ui->GameList->indexOfTopLevelItem(selected.first());
        m_state.editor.selectedRow = row;
        const GameRow &game = m_state.editor.rows.at(row);
        m_ui->txtGame->setText(game.name);
        m_ui->txtPath->setText(game.path);
        m_ui->txtIni->setText(game.ini);
        setIniControlsEnabled(true);
        setAddMode(false);
        m_ui->btnDelete->setEnabled(true);
    } else {
        m_state.editor.selectedRow = -1;
        ClearInput();
        setAddMode(true);
        m_ui->btnDelete->setEnabled(false);
        setIniControlsEnabled(false);
    }
}

void TfrmOptions::btnAddClick()
{
    const QString name = m_ui->txtGame->text();
    const QString path = m_ui->txtPath->text();
    const QString ini = m_ui->txtIni->text();
    if (m_addMode) {
        if (!addGameRow(m_state.editor, name, path, ini)) {
            showQuestionNotice(m_state.ui, QStringLiteral("Msg14"));
            return;
        }
        m_ui->btnDelAll->setEnabled(true);
    } else if (!storeGameRow(m_state.editor, name, path, ini)) {
        showQuestionNotice(m_state.ui, QStringLiteral("Msg14"));
        return;
    }
    showRows();
    ClearInput();
    setAddMode(true);
    m_ui->btnApply->setEnabled(true);
}

void TfrmOptions::btnDeleteClick()
{
    deleteSelectedGameRow(m_state.editor);
    showRows();
    if (m_state.editor.rows.isEmpty())
        m_ui->btnDelAll->setEnabled(false);
    ClearInput();
    m_ui->btnApply->setEnabled(true);
    setAddMode(true);
    m_ui->btnDelete->setEnabled(false);
    setIniControlsEnabled(false);
}

void TfrmOptions::btnDelAllClick()
{
    if (!askQuestion(m_state.ui, QStringLiteral("AskDeleteAllGames")))
        return;
    deleteAllGames(m_state.editor);
    showRows();
    m_ui->btnApply->setEnabled(true);
    setAddMode(true);
    m_ui->btnDelete->setEnabled(false);
    m_ui->btnDelAll->setEnabled(false);
    setIniControlsEnabled(false);
    ClearInput();
}

void TfrmOptions::btnFindGamesClick()
{
    if (!askQuestion(m_state.ui, QStringLiteral("Msg12")))
        return;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    if (!m_registry)
        m_registry = createSystemGameRegistry();
    const int added = FindGames(*m_registry, m_state.editor);
    QApplication::restoreOverrideCursor();
    if (added == 0) {
        showInformation(m_state.ui, QStringLiteral("NoGamesFound"));
        return;
    }
    showRows();
    // The selected row is not loaded into the boxes, so Add stays in add mode.
    m_ui->btnDelAll->setEnabled(true);
    m_ui->btnOK->setEnabled(true);
    m_ui->btnApply->setEnabled(true);
    m_ui->GameList->setFocus();
}

void TfrmOptions::btnBrowseFolderClick()
{
    FileDialogRequest request;
    request.mode = FileDialogRequest::Mode::ExistingFolder;
    request.title = m_state.ui.text(QStringLiteral("BrowseFolder"));
    request.folder = QDir::rootPath();
    const QString folder = showFileDialog(this, request);
    m_ui->txtPath->setText(QDir::toNativeSeparators(folder));
    if (!m_ui->txtPath->text().isEmpty())
        setIniControlsEnabled(true);
}

void TfrmOptions::btnBrowseIniClick()
{
    FileDialogRequest request;
    request.mode = FileDialogRequest::Mode::OpenFile;
    request.title = m_state.ui.text(QStringLiteral("BrowseIni"));
    request.filter = QStringLiteral("Ini Files (*.ini)");
    const QString system = AppPaths::systemDir(QDir::fromNativeSeparators(m_ui->txtPath->text()));
    if (!m_ui->txtPath->text().isEmpty() && QFileInfo(system).isDir())
        request.folder = system;
    const QString file = showFileDialog(this, request);
    if (!file.isEmpty())
        m_ui->txtIni->setText(QFileInfo(file).fileName());
}


bool TfrmOptions::applyGames(bool writeSettings)
{
    // Choosing another game replaces the list on screen: a changed one is settled first.
    if (wouldReplaceList(m_state, editorGames(m_state.editor), gameToChoose(m_state)) && m_state.PackagesChanged()
        && m_leaveListCheck && !m_leaveListCheck())
        return false;
    bool failed = true;
    runGuarded(this, [this, writeSettings, &failed] {
        ApplyGames(m_state, m_windowSettings ? m_windowSettings() : WindowSettings{}, writeSettings);
        failed = false;
    });
    Q_EMIT gamesApplied();
    return !failed;
}

void TfrmOptions::btnOKClick()
{
    if (applyGames(m_ui->btnApply->isEnabled()))
        accept();
}

void TfrmOptions::btnApplyClick()
{
    if (!applyGames(true))
        return;
    m_ui->btnApply->setEnabled(false);
    setIniControlsEnabled(false);
}

void TfrmOptions::ClearInput()
{
    m_ui->txtGame->clear();
    m_ui->txtPath->clear();
    m_ui->txtIni->clear();
}

void TfrmOptions::setAddMode(bool addMode)
{
    m_addMode = addMode;
    m_ui->btnAdd->setText(m_state.ui.text(addMode ? QStringLiteral("Add") : QStringLiteral("Apply")));
}

void TfrmOptions::setIniControlsEnabled(bool enabled)
{
    m_ui->txtIni->setEnabled(enabled);
    m_ui->btnBrowseIni->setEnabled(enabled);
}

void TfrmOptions::showRows()
{
    m_showingRows = true;
    QTreeWidget *list = m_ui->GameList;
    list->clear();
    for (const GameRow &row : m_state.editor.rows)
        list->addTopLevelItem(new QTreeWidgetItem(QStringList{row.name, row.path, row.ini}));
    const int selected = m_state.editor.selectedRow;
    if (selected >= 0 && selected < list->topLevelItemCount()) {
        list->setCurrentItem(list->topLevelItem(selected));
        list->scrollToItem(list->topLevelItem(selected));
    }
    m_showingRows = false;
}
