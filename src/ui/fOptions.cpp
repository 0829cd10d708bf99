/*
 * Edits the game table and the editor options in m_state.editor, a working copy that reaches the
 * rest of the program when OK or Apply hands it to the free applyGames(). FormShow() refills the
 * rows at each showing; the button handlers then change m_state.editor first and redraw the list
 * from it with showRows(), so a row's place in the list is also its index in the rows. The enabled
 * state of btnApply doubles as the mark for changes not yet applied: reject() reads it to decide
 * whether to ask, and btnOKClick() to decide whether to write. Next to this, a timer watches the
 * path box and fills in the INI name as long as the user has not given one.
 */
#include "ui/fOptions.h"

#include "ui_fOptions.h"

#include "core/AppPaths.h"
#include "core/AppState.h"
#include "core/AtomicFile.h"
#include "core/FileError.h"
#include "games/EditorCommand.h"
#include "games/FindGames.h"
#include "games/GameEditor.h"
#include "games/GameRegistry.h"
#include "packages/GameSelection.h"
#include "ui/Dialogs.h"
#include "ui/ShowCentered.h"

#include <QApplication>
#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QFont>
#include <QMouseEvent>
#include <QTemporaryDir>
#include <QTimer>
#include <QUrl>

namespace {

// The width set at construction and also the base resizeEvent() adds to, so both have to use the
// same constant.
constexpr int kPathColumnWidth = 130;

// Where the folder chooser opens: the folder in the path box, or the nearest folder
// above it that exists; the home folder when the box names none.
QString folderToBrowseFrom(const QString &typed)
{
    // cleanPath() also drops a trailing slash, with which QFileInfo::path() would first return the
    // same folder instead of its parent.
    QString folder = QDir::cleanPath(QDir::fromNativeSeparators(typed.trimmed()));
    // A relative path would be looked up from the program's working directory, so it counts as
    // naming no folder.
    if (typed.trimmed().isEmpty() || !QDir::isAbsolutePath(folder))
        return QDir::homePath();
    // With /games present but /games/Old/System gone, the walk goes through /games/Old and stops
    // at /games.
    while (!QFileInfo(folder).isDir()) {
        const QString parent = QFileInfo(folder).path();
        // The top of a path is its own parent. When even that does not exist, such as a drive that
        // is not there, the loop would otherwise never end.
        if (parent == folder)
            return QDir::homePath();
        folder = parent;
    }
    // The root of the file system is where the chooser opened before: no help finding a game.
    return QDir(folder).isRoot() ? QDir::homePath() : folder;
}

} // namespace

// Builds the controls and connections once; the values come later, with each showEvent(). The
// state is kept by reference and has to outlive the dialog.
TfrmOptions::TfrmOptions(AppState &state, std::function<WindowSettings()> windowSettings, QWidget *parent)
    : QDialog(parent)
    , m_state(state)
    , m_windowSettings(std::move(windowSettings))
    , m_openUrl([](const QUrl &url) { return QDesktopServices::openUrl(url); })
    , m_ui(std::make_unique<Ui::TfrmOptions>())
{
    m_ui->setupUi(this);
    QHeaderView *header = m_ui->GameList->header();
    header->resizeSection(0, 140);
    header->resizeSection(1, kPathColumnWidth);
    header->resizeSection(2, 130);
    m_ui->btnOK->setDefault(true);
    // The dialog grows with its content and the user; the list takes the room.
    setSizeGripEnabled(true);
    layout()->activate(); // sets the minimum size now, before the window exists
    resize(size().expandedTo(minimumSizeHint()));
    // Taken after the resize, so a minimum size wider than the layout file's is not counted as
    // width gained by the user.
    m_designWidth = width();

    m_detectTimer = new QTimer(this);
    // Each change of the path restarts the timer, so the folder is searched once, 300 ms after the
    // last keystroke, and not for each half-typed name.
    m_detectTimer->setSingleShot(true);
    m_detectTimer->setInterval(300);
    connect(m_detectTimer, &QTimer::timeout, this, &TfrmOptions::detectGameIni);
    connect(m_ui->txtPath, &QLineEdit::textChanged, this, &TfrmOptions::txtPathChange);
    // Return or leaving the box ends the wait at once; detectGameIni() stops the timer itself.
    connect(m_ui->txtPath, &QLineEdit::editingFinished, this, &TfrmOptions::detectGameIni);
    // A name the user types is theirs: detection no longer replaces it.
    connect(m_ui->txtIni, &QLineEdit::textEdited, this, [this] { m_detectedIni.clear(); });
    // textEdited comes from typing alone, not from setText(). FormShow() can therefore fill the
    // box without enabling Apply, and editorCommand stays reset until the user really edits it.
    connect(m_ui->txtEditor, &QLineEdit::textEdited, this, [this](const QString &text) {
        m_state.editor.editorCommand = text;
        m_ui->btnApply->setEnabled(true);
    });
    connect(m_ui->btnTestEditor, &QPushButton::clicked, this, &TfrmOptions::btnTestEditorClick);

    // A scroll area gets its mouse events on the viewport, so a filter on the list itself would
    // miss the presses.
    m_ui->GameList->viewport()->installEventFilter(this);
    // showRows() clears and reselects rows, which emits this signal too. Without the flag each
    // redraw would load a row into the boxes and leave add mode.
    connect(m_ui->GameList, &QTreeWidget::itemSelectionChanged, this, [this] {
        if (!m_showingRows)
            GameListMouseDown();
    });
    // Pressing the row that is already selected changes no selection, yet it has to load the row
    // again, for instance after Add has emptied the boxes. A press that does change the selection
    // may load the row twice, with the same result.
    connect(m_ui->GameList, &QTreeWidget::itemPressed, this, [this] { GameListMouseDown(); });
    connect(m_ui->btnAdd, &QPushButton::clicked, this, &TfrmOptions::btnAddClick);
    connect(m_ui->btnDelete, &QPushButton::clicked, this, &TfrmOptions::btnDeleteClick);
    connect(m_ui->btnUseGame, &QPushButton::clicked, this, &TfrmOptions::btnUseGameClick);
    connect(m_ui->btnDelAll, &QPushButton::clicked, this, &TfrmOptions::btnDelAllClick);
    connect(m_ui->btnFindGames, &QPushButton::clicked, this, &TfrmOptions::btnFindGamesClick);
    connect(m_ui->btnBrowseFolder, &QToolButton::clicked, this, &TfrmOptions::btnBrowseFolderClick);
    connect(m_ui->btnBrowseIni, &QToolButton::clicked, this, &TfrmOptions::btnBrowseIniClick);
    connect(m_ui->btnApply, &QPushButton::clicked, this, &TfrmOptions::btnApplyClick);
    connect(m_ui->btnOK, &QPushButton::clicked, this, &TfrmOptions::btnOKClick);
    // QDialog::reject is virtual, so this pointer still reaches the override below, and Cancel
    // asks about unapplied changes too.
    connect(m_ui->btnCancel, &QPushButton::clicked, this, &QDialog::reject);
    // clicked, unlike toggled, is not emitted by setChecked(), so FormShow() can set the box
    // without marking a change. The same holds for cbNotify.
    connect(m_ui->cbBackup, &QCheckBox::clicked, this, [this](bool checked) {
        m_state.editor.backupChecked = checked;
        // A changed option is something to apply, as a changed game row is.
        m_ui->btnApply->setEnabled(true);
    });
    connect(m_ui->cbNotify, &QCheckBox::clicked, this, [this](bool checked) {
        m_state.editor.notifyChecked = checked;
        m_ui->btnApply->setEnabled(true);
    });
}

// Defined here because the header only declares Ui::TfrmOptions and QTemporaryDir, and unique_ptr
// needs the full types to delete them. Deleting the QTemporaryDir also removes the editor test's
// folder.
TfrmOptions::~TfrmOptions() = default;

int TfrmOptions::openFromMain()
{
    // Showing refills the rows from the game table and selects the chosen game's row.
    return ShowCentered(this, parentWidget());
}

// Without a check, applyGames() goes on without asking, even when the package list has changes.
void TfrmOptions::setLeaveListCheck(std::function<bool()> check)
{
    m_leaveListCheck = std::move(check);
}

// When none is set, the first Find Games creates the system's registry and keeps it for later
// searches.
void TfrmOptions::setGameRegistry(std::shared_ptr<const GameRegistry> registry)
{
    m_registry = std::move(registry);
}

void TfrmOptions::setUrlOpener(UrlOpener opener)
{
    m_openUrl = std::move(opener);
}

// Each row ties a language key to a control, by object name, and to the part of it that shows the
// text. An empty object name stands for the dialog itself. One key may serve several places: Name
// labels both column 0 and lbGame.
const LanguageTable &TfrmOptions::languageTable()
{
    using T = LanguageBinding::Target;
    static const LanguageTable table {
        LanguageBinding::bind(QStringLiteral("Options"), QString(), T::WindowTitle),
        LanguageBinding::bind(QStringLiteral("Name"), QStringLiteral("GameList"), T::HeaderColumn, 0),
        LanguageBinding::bind(QStringLiteral("Path"), QStringLiteral("GameList"), T::HeaderColumn, 1),
        LanguageBinding::bind(QStringLiteral("GameIni"), QStringLiteral("GameList"), T::HeaderColumn, 2),
        LanguageBinding::bind(QStringLiteral("Name"), QStringLiteral("lbGame"), T::Text),
        LanguageBinding::bind(QStringLiteral("Path"), QStringLiteral("lbPath"), T::Text),
        LanguageBinding::bind(QStringLiteral("GameIni"), QStringLiteral("lbGameIni"), T::Text),
        LanguageBinding::bind(QStringLiteral("FindGames"), QStringLiteral("btnFindGames"), T::Text),
        LanguageBinding::bind(QStringLiteral("Delete"), QStringLiteral("btnDelete"), T::Text),
        LanguageBinding::bind(QStringLiteral("UseGame"), QStringLiteral("btnUseGame"), T::Text),
        LanguageBinding::bind(QStringLiteral("UseGameHint"), QStringLiteral("btnUseGame"), T::ToolTip),
        LanguageBinding::bind(QStringLiteral("DeleteAll"), QStringLiteral("btnDelAll"), T::Text),
        LanguageBinding::bind(QStringLiteral("BrowseFolder"), QStringLiteral("btnBrowseFolder"), T::ToolTip),
        LanguageBinding::bind(QStringLiteral("BrowseIni"), QStringLiteral("btnBrowseIni"), T::ToolTip),
        LanguageBinding::bind(QStringLiteral("CreateBackup"), QStringLiteral("cbBackup"), T::Text),
        LanguageBinding::bind(QStringLiteral("NotifyEnded"), QStringLiteral("cbNotify"), T::Text),
        LanguageBinding::bind(QStringLiteral("NotifyEnded"), QStringLiteral("cbNotify"), T::AccessibleName),
        LanguageBinding::bind(QStringLiteral("Editor"), QStringLiteral("lbEditor"), T::Text),
        LanguageBinding::bind(QStringLiteral("EditorHelp"), QStringLiteral("lbEditorHelp"), T::Text),
        LanguageBinding::bind(QStringLiteral("EditorHelp"), QStringLiteral("txtEditor"), T::ToolTip),
        LanguageBinding::bind(QStringLiteral("EditorCommand"), QStringLiteral("txtEditor"), T::AccessibleName),
        LanguageBinding::bind(QStringLiteral("TestEditor"), QStringLiteral("btnTestEditor"), T::Text),
        LanguageBinding::bind(QStringLiteral("TestEditorHint"), QStringLiteral("btnTestEditor"), T::ToolTip),
        LanguageBinding::bind(QStringLiteral("TestEditorName"), QStringLiteral("btnTestEditor"), T::AccessibleName),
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
    // The caption of btnAdd depends on the mode, so setting the current mode again is what
    // translates it.
    setAddMode(m_addMode);
}

void TfrmOptions::showEvent(QShowEvent *event)
{
    FormShow();
    QDialog::showEvent(event);
}

// With the dialog 80 pixels wider than m_designWidth the column gets 130 + 80 = 210 pixels; at a
// smaller width qMax keeps it at 130.
void TfrmOptions::resizeEvent(QResizeEvent *event)
{
    QDialog::resizeEvent(event);
    // The width the dialog gains goes to the Path column, where long folders are cut.
    m_ui->GameList->header()->resizeSection(1, kPathColumnWidth + qMax(0, width() - m_designWidth));
}

bool TfrmOptions::eventFilter(QObject *watched, QEvent *event)
{
    // A press beside the rows leaves no row selected, as in a Windows list view.
    if (watched == m_ui->GameList->viewport() && event->type() == QEvent::MouseButtonPress) {
        const auto *mouse = static_cast<QMouseEvent *>(event);
        if (!m_ui->GameList->itemAt(mouse->position().toPoint())) {
            m_ui->GameList->clearSelection();
            m_ui->GameList->setCurrentItem(nullptr);
            // Called directly because clearSelection() emits nothing when no row was selected, and
            // text typed into the boxes has to go in that case as well.
            GameListMouseDown();
        }
    }
    return QDialog::eventFilter(watched, event);
}

// Puts the controls and the working copy back to a fresh start, then fills them. Apply is disabled
// here and the fills below emit none of the signals that enable it, so the dialog opens with
// nothing to apply.
void TfrmOptions::FormShow()
{
    m_ui->GameList->setFocus();
    ClearInput();
    // The rows and both indexes are reset together before FillGameLists(): an index kept from the
    // last showing could point at another game or past the end.
    m_state.editor.rows.clear();
    m_state.editor.selectedRow = -1;
    m_state.editor.useRow = -1;
    m_ui->btnApply->setEnabled(false);
    m_ui->btnDelete->setEnabled(false);
    setIniControlsEnabled(false);
    setAddMode(true);
    FillGameLists(m_state);
    showRows();
    m_ui->cbBackup->setChecked(m_state.editor.backupChecked);
    m_ui->cbNotify->setChecked(m_state.editor.notifyChecked);
    m_ui->btnDelAll->setEnabled(!m_state.editor.rows.isEmpty());
    // The editor command as kelvo.ini holds it now; a cancelled edit is gone.
    m_state.editor.editorCommand.reset();
    QString editor;
    try {
        editor = EditorCommand::readSetting(m_state.settingsPath);
    } catch (const FileError &) {
        // An unreadable settings file shows an empty box; the error list reports it.
    }
    m_ui->txtEditor->setText(editor);
}

// Brings the boxes, the buttons and selectedRow in line with the list's selection. A selected row
// is loaded for changing; no selection means empty boxes and add mode.
void TfrmOptions::GameListMouseDown()
{
    const QList<QTreeWidgetItem *> selected = m_ui->GameList->selectedItems();
    if (!selected.isEmpty()) {
        // showRows() adds one item for each row in the same order, so the item's index is valid
        // for rows.at().
        const int row = m_ui->GameList->indexOfTopLevelItem(selected.first());
        m_state.editor.selectedRow = row;
        const GameEntry &game = m_state.editor.rows.at(row);
        m_ui->txtGame->setText(game.Name);
        // This can start the detection timer through txtPathChange(). When it fires, an INI name
        // from the row stays, because it differs from the cleared m_detectedIni; a row without one
        // gets the detected name in the box.
        m_ui->txtPath->setText(game.Path);
        m_ui->txtIni->setText(game.Ini);
        m_detectedIni.clear(); // the row's INI is the user's
        // Has to follow the path's setText(): txtPathChange() disables these controls when the
        // path is empty.
        setIniControlsEnabled(true);
        setAddMode(false);
        m_ui->btnDelete->setEnabled(true);
        m_ui->btnUseGame->setEnabled(true);
    } else {
        m_state.editor.selectedRow = -1;
        ClearInput();
        setAddMode(true);
        m_ui->btnDelete->setEnabled(false);
        m_ui->btnUseGame->setEnabled(false);
        setIniControlsEnabled(false);
    }
}

// One button with two jobs: in add mode it appends a row, otherwise it stores the boxes into an
// existing one. When the input is refused, the notice is shown and the boxes keep their text, so
// the user can complete it.
void TfrmOptions::btnAddClick()
{
    // A folder typed a moment ago gets its INI before the row is taken.
    if (m_detectTimer->isActive())
        detectGameIni();
    const QString name = m_ui->txtGame->text();
    const QString path = m_ui->txtPath->text();
    const QString ini = m_ui->txtIni->text();
    if (m_addMode) {
        if (!addGameRow(m_state.editor, name, path, ini)) {
            showQuestionNotice(m_state.ui, Msg::FillInGame);
            return;
        }
        m_ui->btnDelAll->setEnabled(true);
    } else if (!storeGameRow(m_state.editor, name, path, ini)) {
        showQuestionNotice(m_state.ui, Msg::FillInGame);
        return;
    }
    showRows();
    // showRows() leaves the boxes alone, so they are emptied here and the next press starts a new
    // row.
    ClearInput();
    setAddMode(true);
    m_ui->btnApply->setEnabled(true);
}

// Only an enabled Apply leads to the question; declining it keeps the dialog open with the edits
// in place.
void TfrmOptions::reject()
{
    if (m_ui->btnApply->isEnabled() && !askDestructiveQuestion(m_state.ui, Msg::AskDropOptions))
        return;
    QDialog::reject();
}

void TfrmOptions::btnUseGameClick()
{
    if (m_state.editor.selectedRow < 0)
        return;
    // This only notes the choice. showRows() then shows the row gameToChoose() names in bold, and
    // the game itself is loaded by Apply or OK.
    m_state.editor.useRow = m_state.editor.selectedRow;
    showRows();
    m_ui->btnApply->setEnabled(true);
}

// showRows() suppresses its own selection signals, so GameListMouseDown() does not run here. The
// boxes, the mode and the row buttons are therefore reset one by one.
void TfrmOptions::btnDeleteClick()
{
    deleteSelectedGameRow(m_state.editor);
    showRows();
    m_ui->btnUseGame->setEnabled(false);
    if (m_state.editor.rows.isEmpty())
        m_ui->btnDelAll->setEnabled(false);
    ClearInput();
    m_ui->btnApply->setEnabled(true);
    setAddMode(true);
    m_ui->btnDelete->setEnabled(false);
    setIniControlsEnabled(false);
}

// Works like deleting one row, but asks first; declining leaves the working copy untouched. The
// saved games stay as they are until Apply or OK.
void TfrmOptions::btnDelAllClick()
{
    if (!askDestructiveQuestion(m_state.ui, Msg::AskDeleteAllGames))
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
    if (!askQuestion(m_state.ui, Msg::AskFindGames))
        return;
    // Override cursors are stacked, so this call needs its matching restore, which comes before
    // any message so that the user does not answer under a wait cursor.
    QApplication::setOverrideCursor(Qt::WaitCursor);
    if (!m_registry)
        m_registry = createSystemGameRegistry();
    const int added = FindGames(*m_registry, m_state.editor);
    QApplication::restoreOverrideCursor();
    if (added == 0) {
        showInformation(m_state.ui, Msg::NoGamesFound);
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
    request.folder = folderToBrowseFrom(m_ui->txtPath->text());
    const QString folder = showFileDialog(this, request);
    if (folder.isEmpty())
        return; // cancelled: the path the user had stays
    m_ui->txtPath->setText(QDir::toNativeSeparators(folder));
    // A chosen folder needs no pause for typing: detection runs now and stops the timer setText()
    // may have started.
    detectGameIni();
}

// Connected to textChanged, so it also runs when the program sets or clears the path, not just
// when the user types.
void TfrmOptions::txtPathChange()
{
    const QString path = m_ui->txtPath->text();
    // Typed, pasted or chosen: a folder makes the INI box usable.
    setIniControlsEnabled(!path.trimmed().isEmpty());
    // The box is narrow; the whole path is one hover away.
    m_ui->txtPath->setToolTip(path);
    m_detectTimer->start();
}

// Replaces the INI name only when the box is empty or still holds what the last detection wrote.
// If detection wrote A.ini and the path changes to a folder without a known INI, the box is
// emptied; if the user typed My.ini, it stays.
void TfrmOptions::detectGameIni()
{
    m_detectTimer->stop();
    const QString ini = m_ui->txtIni->text();
    if (!ini.isEmpty() && ini != m_detectedIni)
        return; // the user's own name stays
    const QString path = QDir::fromNativeSeparators(m_ui->txtPath->text().trimmed());
    // The first of the names Find Games knows; a folder without any empties what an
    // earlier detection put there, which belonged to another folder.
    m_detectedIni = findGameInis(path).value(0);
    // setText() emits no textEdited, so m_detectedIni survives this call and the next detection
    // can recognise the name as its own.
    m_ui->txtIni->setText(m_detectedIni);
}

// Tries the command as it stands in the box, applied or not, on a small file written for the
// purpose. An empty box hands the file to m_openUrl instead, and a start without trouble shows no
// message.
void TfrmOptions::btnTestEditorClick()
{
    runGuarded(this, [this] {
        // The folder is made at the first test and used again by later ones; a folder that could
        // not be created is tried anew.
        if (!m_editorTestDir || !m_editorTestDir->isValid())
            m_editorTestDir = std::make_unique<QTemporaryDir>(QDir::temp().filePath(QStringLiteral("kelvo-XXXXXX")));
        if (!m_editorTestDir->isValid())
            throw FileError::unableToWrite(QDir::temp().filePath(QStringLiteral("kelvo-XXXXXX")));
        // Kept until the dialog goes: the editor reads the file after Test returns.
        const QString file = QDir::toNativeSeparators(m_editorTestDir->filePath(QStringLiteral("EditorTest.uc")));
        // With kEditorTestLine at 3 this gives three lines: the class, an empty one and the
        // comment. The text sits on exactly the line the editor is asked for. The constant has to
        // be at least 2, or the last line would overwrite the first.
        QStringList lines(kEditorTestLine, QString());
        lines.first() = QStringLiteral("class EditorTest extends Object;");
        lines.last() = QStringLiteral("// ") + m_state.ui.text(QStringLiteral("EditorTestLine"));
        writeFileAtomically(QDir::fromNativeSeparators(file), (lines.join(u'\n') + u'\n').toUtf8());

        const EditorCommand command(m_ui->txtEditor->text());
        if (!command.isSet()) {
            if (!m_openUrl(QUrl::fromLocalFile(QDir::fromNativeSeparators(file))))
                showWarning(m_state.ui, Msg::EditorTestFailed, file);
            return;
        }
        const EditorLaunch launch = command.launchFor(file, kEditorTestLine);
        const EditorStart start = startEditor(launch);
        if (start.result == EditorStart::Result::NotFound)
            showWarning(m_state.ui, Msg::EditorNotFound, launch.program);
        else if (start.result == EditorStart::Result::Failed)
            showWarning(m_state.ui, Msg::EditorTestFailed, launch.program + QStringLiteral(" (") + start.reason + u')');
    });
}

void TfrmOptions::btnBrowseIniClick()
{
    FileDialogRequest request;
    request.mode = FileDialogRequest::Mode::OpenFile;
    request.title = m_state.ui.text(QStringLiteral("BrowseIni"));
    request.filter = QStringLiteral("Ini Files (*.ini)");
    // The chooser opens in the game's system folder when that exists; otherwise request.folder
    // stays unset.
    const QString system = AppPaths::systemDir(QDir::fromNativeSeparators(m_ui->txtPath->text()));
    if (!m_ui->txtPath->text().isEmpty() && QFileInfo(system).isDir())
        request.folder = system;
    const QString file = showFileDialog(this, request);
    // Only the file name is kept, whichever folder it was picked from. m_detectedIni is not
    // changed, so a name that differs from it counts as the user's in detectGameIni().
    if (!file.isEmpty())
        m_ui->txtIni->setText(QFileInfo(file).fileName());
}

// Returns false when the user chose to stay with the changed list or when applying threw. In the
// first case nothing has been touched and gamesApplied is not emitted.
bool TfrmOptions::applyGames(bool writeSettings)
{
    // Choosing another game replaces the list on screen: a changed one is settled first.
    if (wouldReplaceList(m_state, editorGames(m_state.editor), gameToChoose(m_state)) && m_state.PackagesChanged()
        && m_leaveListCheck && !m_leaveListCheck())
        return false;
    // Starts as true because an exception skips the line that clears it; runGuarded() itself
    // returns nothing used here.
    bool failed = true;
    // The leading :: selects the free function; the plain name would find this member.
    runGuarded(this, [this, writeSettings, &failed] {
        ::applyGames(m_state, m_windowSettings ? m_windowSettings() : WindowSettings {}, writeSettings);
        failed = false;
    });
    Q_EMIT gamesApplied();
    return !failed;
}

// The games are applied in either case, but the settings are written only when there are unapplied
// changes. A failure keeps the dialog open.
void TfrmOptions::btnOKClick()
{
    if (applyGames(m_ui->btnApply->isEnabled()))
        accept();
}

void TfrmOptions::btnApplyClick()
{
    // After a failure Apply stays enabled, so the user can try again and Cancel still asks.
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
    // Has to come after clearing the path, since that change restarts the timer through
    // txtPathChange() and a detection would follow 300 ms later.
    m_detectTimer->stop();
    m_detectedIni.clear();
}

void TfrmOptions::setAddMode(bool addMode)
{
    m_addMode = addMode;
    // Editing a row changes it; Apply is the dialog's own button alone.
    m_ui->btnAdd->setText(m_state.ui.text(addMode ? QStringLiteral("Add") : QStringLiteral("ChangeGame")));
}

void TfrmOptions::setIniControlsEnabled(bool enabled)
{
    m_ui->txtIni->setEnabled(enabled);
    m_ui->btnBrowseIni->setEnabled(enabled);
}

// Rebuilds the list from the working copy, so callers change m_state.editor first. It touches
// neither the boxes nor the buttons.
void TfrmOptions::showRows()
{
    m_showingRows = true;
    QTreeWidget *list = m_ui->GameList;
    list->clear();
    const int chosen = gameToChoose(m_state);
    // The item is added at the end of the loop body, so until then topLevelItemCount() is this
    // row's index: with two items in the list, the row at hand is row 2.
    for (const GameEntry &row : m_state.editor.rows) {
        auto *item = new QTreeWidgetItem(QStringList { row.Name, row.Path, row.Ini });
        // The game Apply or OK will choose stands out.
        if (list->topLevelItemCount() == chosen) {
            for (int column = 0; column < item->columnCount(); ++column) {
                QFont font = item->font(column);
                font.setBold(true);
                item->setFont(column, font);
            }
        }
        // The columns cut long names and folders; the whole text is one hover away.
        for (int column = 0; column < item->columnCount(); ++column)
            item->setToolTip(column, item->text(column));
        list->addTopLevelItem(item);
    }
    // An index outside the rows, such as -1, leaves nothing selected.
    const int selected = m_state.editor.selectedRow;
    if (selected >= 0 && selected < list->topLevelItemCount()) {
        list->setCurrentItem(list->topLevelItem(selected));
        list->scrollToItem(list->topLevelItem(selected));
    }
    // Cleared only now, because setCurrentItem() above emits the selection signal as well.
    m_showingRows = false;
}
