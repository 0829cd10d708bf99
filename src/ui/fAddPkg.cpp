#include "ui/fAddPkg.h"

#include "ui_fAddPkg.h"

#include "core/AppState.h"
#include "packages/NewPackage.h"
#include "ui/Dialogs.h"
#include "ui/MessageDialog.h"

#include <QDir>
#include <QFileInfo>

TfrmAddPkg::TfrmAddPkg(AppState &state, QWidget *parent)
    : QDialog(parent)
    , m_state(state)
    , m_ui(std::make_unique<Ui::TfrmAddPkg>())
{
    m_ui->setupUi(this);
    setFixedSize(size().expandedTo(minimumSizeHint()));

    connect(m_ui->btnBrowse, &QToolButton::clicked, this, &TfrmAddPkg::btnBrowseClick);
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
    m_ui->txtPkgName->clear();
    m_ui->txtPkgName->setFocus();
    QDialog::showEvent(event);
}

void TfrmAddPkg::btnBrowseClick()
{
    FileDialogRequest request;
    request.mode = FileDialogRequest::Mode::OpenFile;
    request.title = QStringLiteral("Open an Unreal Package...");
    request.folder = m_state.systemDir();
    request.filter = QStringLiteral("Unreal Packages (*.u)");
    const QString path = showFileDialog(this, request);
    if (!path.isEmpty())
        m_ui->txtPkgName->setText(QFileInfo(path).completeBaseName());
}

void TfrmAddPkg::btnOKClick()
{
    runGuarded(this, [this] { AddPackage(); });
}

void TfrmAddPkg::AddPackage()
{
    const QString name = m_ui->txtPkgName->text();
    const NewPackageProblem problem = checkNewPackageName(m_state.packages.names(), name);
    if (problem != NewPackageProblem::None) {
        showWarning(m_state.ui, newPackageMessageKey(problem));
        return;
    }
    // The list belongs to the chosen game's INI; without one there is nothing to add to.
    if (!m_state.packages.isEditable())
        return;
    const QString gamePath = m_state.GamePath();
    // A package that exists neither as sources nor compiled is offered a folder; declined,
    // the name is not added: it could be neither built nor loaded (a typo, most often).
    const bool compiled = QFileInfo(QDir(m_state.systemDir()).filePath(name.trimmed() + QStringLiteral(".u"))).isFile();
    if (!QFileInfo(classesFolder(gamePath, name)).isDir() && !compiled) {
        if (!askQuestion(m_state.ui, QStringLiteral("Msg9"), name))
            return;
        createPackageSkeleton(gamePath, name);
    }
    m_state.packages.append(name.trimmed(), false);
    accept();
}
