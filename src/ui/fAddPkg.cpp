/*
 * Lets the user name a package, by typing, from the list of unlisted folders or from a compiled
 * file, and appends it to the shared package list. All three ways end in the name field, whose
 * changes run filterFolders to narrow the list and switch the parent class box. OK leads to
 * AddPackage, which closes the dialog only after the package was added.
 */
#include "ui/fAddPkg.h"

#include "ui_fAddPkg.h"

#include "core/AppState.h"
#include "packages/NewPackage.h"
#include "ui/Dialogs.h"

#include <QDir>
#include <QFileInfo>

TfrmAddPkg::TfrmAddPkg(AppState &state, QWidget *parent)
    : QDialog(parent)
    , m_state(state)
    , m_ui(std::make_unique<Ui::TfrmAddPkg>())
{
    m_ui->setupUi(this);
    setMinimumSize(size().expandedTo(minimumSizeHint()));

    connect(m_ui->btnBrowse, &QToolButton::clicked, this, &TfrmAddPkg::btnBrowseClick);
    // Typing filters the folders not listed yet; picking one fills in its name.
    connect(m_ui->txtPkgName, &QLineEdit::textChanged, this, &TfrmAddPkg::filterFolders);
    connect(m_ui->lstFolders, &QListWidget::currentTextChanged, this, [this](const QString &text) {
        // The current item also changes while the list is refilled in showEvent; without the focus
        // test that would overwrite the name field.
        if (!text.isEmpty() && m_ui->lstFolders->hasFocus())
            m_ui->txtPkgName->setText(text);
    });
    // Clicking the item that is already current does not change the current text, so the click
    // needs its own handler.
    connect(m_ui->lstFolders, &QListWidget::itemClicked, this,
        [this](QListWidgetItem *item) { m_ui->txtPkgName->setText(item->text()); });
    connect(m_ui->lstFolders, &QListWidget::itemActivated, this, [this](QListWidgetItem *item) {
        m_ui->txtPkgName->setText(item->text());
        btnOKClick();
    });
    connect(m_ui->btnOK, &QPushButton::clicked, this, &TfrmAddPkg::btnOKClick);
    connect(m_ui->btnCancel, &QPushButton::clicked, this, &QDialog::reject);
}

TfrmAddPkg::~TfrmAddPkg() = default;

const LanguageTable &TfrmAddPkg::languageTable()
{
    using T = LanguageBinding::Target;
    static const LanguageTable table {
        LanguageBinding::bind(QStringLiteral("AddPkg"), QString(), T::WindowTitle),
        LanguageBinding::bind(QStringLiteral("PkgName"), QStringLiteral("lbPkgName"), T::Text),
        LanguageBinding::bind(QStringLiteral("BrowseExistPkg"), QStringLiteral("btnBrowse"), T::ToolTip),
        LanguageBinding::bind(QStringLiteral("UnlistedFolders"), QStringLiteral("lbFolders"), T::Text),
        LanguageBinding::bind(QStringLiteral("NewClassExtends"), QStringLiteral("lbParent"), T::Text),
        LanguageBinding::bind(QStringLiteral("OK"), QStringLiteral("btnOK"), T::Text),
        LanguageBinding::bind(QStringLiteral("Cancel"), QStringLiteral("btnCancel"), T::Text),
    };
    return table;
}

void TfrmAddPkg::applyLanguage()
{
    ApplyLanguage(m_state.ui, this, languageTable());
}

void TfrmAddPkg::showEvent(QShowEvent *event)
{
    // The dialog may be opened many times, and the game or the package list may have changed in
    // between, so everything is filled anew.
    const QStringList listed = m_state.packages.names();
    m_ui->lstFolders->clear();
    if (!m_state.GamePath().isEmpty()) {
        m_ui->lstFolders->addItems(unlistedPackageFolders(m_state.GamePath(), listed));
        m_ui->cbParent->clear();
        m_ui->cbParent->addItems(parentClassChoices(m_state.GamePath(), listed));
    }
    m_ui->cbParent->setCurrentText(QStringLiteral("Actor"));
    m_ui->txtPkgName->clear();
    // Called directly because clearing a field that is already empty sends no textChanged, and the
    // new items and the parent box still need their state.
    filterFolders();
    m_ui->txtPkgName->setFocus();
    QDialog::showEvent(event);
}

void TfrmAddPkg::filterFolders()
{
    const QString typed = m_ui->txtPkgName->text().trimmed();
    for (int i = 0; i < m_ui->lstFolders->count(); ++i) {
        QListWidgetItem *item = m_ui->lstFolders->item(i);
        // An empty filter is contained in every name, so it shows the whole list.
        item->setHidden(!item->text().contains(typed, Qt::CaseInsensitive));
    }
    // The parent class is for a package made anew, not for one whose folder is there.
    const bool exists = !typed.isEmpty() && QFileInfo(classesFolder(m_state.GamePath(), typed)).isDir();
    m_ui->cbParent->setEnabled(!exists);
}

void TfrmAddPkg::btnBrowseClick()
{
    FileDialogRequest request;
    request.mode = FileDialogRequest::Mode::OpenFile;
    request.title = QStringLiteral("Open an Unreal Package...");
    request.folder = m_state.systemDir();
    request.filter = QStringLiteral("Unreal Packages (*.u)");
    const QString path = showFileDialog(this, request);
    // An empty path leaves the typed name alone. Only the last suffix is dropped: "My.Pkg.u" gives
    // "My.Pkg".
    if (!path.isEmpty())
        m_ui->txtPkgName->setText(QFileInfo(path).completeBaseName());
}

void TfrmAddPkg::btnOKClick()
{
    runGuarded(this, [this] { AddPackage(); });
}

// Each early return keeps the dialog open with the name as typed, so the user can correct it or
// cancel.
void TfrmAddPkg::AddPackage()
{
    const QString name = m_ui->txtPkgName->text();
    const NewPackageProblem problem = checkNewPackageName(m_state.packages.names(), name);
    if (const std::optional<Msg> warning = newPackageMessage(problem)) {
        showWarning(m_state.ui, *warning);
        return;
    }
    // The list belongs to the chosen game's INI; without one there is nothing to add to.
    if (!m_state.packages.isEditable())
        return;
    const QString gamePath = m_state.GamePath();
    // A package that exists neither as sources nor compiled is offered a folder; declined,
    // the name is not added: it could be neither built nor loaded (a typo, most often).
    const bool compiled = QFileInfo(QDir(m_state.systemDir()).filePath(name.trimmed() + QStringLiteral(".u"))).isFile();
    // Having either the Classes folder or the compiled .u file is enough to be added without a
    // question.
    if (!QFileInfo(classesFolder(gamePath, name)).isDir() && !compiled) {
        if (!askQuestion(m_state.ui, Msg::AskCreatePackageFolder, name))
            return;
        // Comes before the append: if creating the folder throws, the list stays unchanged and the
        // dialog open.
        createPackageSkeleton(gamePath, name, m_ui->cbParent->currentText());
    }
    // Added to be compiled: it comes ticked.
    m_state.packages.append(name.trimmed(), true);
    accept();
}
