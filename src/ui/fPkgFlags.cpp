/*
 * Shows the asset folders and flags of the package selected in m_state.packages and writes them
 * back on OK. Each showing runs LoadSettings(), which resets the controls and then fills them as
 * far as the package allows. m_package links the two halves: it names the package OK writes to,
 * and it is empty, with OK disabled, when there is nothing to write for. Loading and saving both
 * run inside runGuarded(), as either may throw on a file error.
 */
#include "ui/fPkgFlags.h"

#include "ui_fPkgFlags.h"

#include "core/AppPaths.h"
#include "core/AppState.h"
#include "core/TextHelpers.h"
#include "packages/NewPackage.h"
#include "packages/PackageSettings.h"
#include "ui/Dialogs.h"

#include <QDir>
#include <QFileInfo>
#include <QMouseEvent>
#include <QStyledItemDelegate>

namespace {

// A click anywhere on a flag's row toggles its mark, as a click on a check box's
// caption does; presses and double-clicks keep selecting the row as before.
class RowTogglesCheckDelegate : public QStyledItemDelegate
{
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    // Only a button release is handled here; other events, such as the space key, go to the base
    // class. A release is not passed on, because the base class toggles too and a click on the
    // mark itself would change it twice.
    bool editorEvent(
        QEvent *event, QAbstractItemModel *model, const QStyleOptionViewItem &option, const QModelIndex &index) override
    {
        if (event->type() != QEvent::MouseButtonRelease)
            return QStyledItemDelegate::editorEvent(event, model, option, index);
        const Qt::ItemFlags flags = model->flags(index);
        const auto *mouse = static_cast<QMouseEvent *>(event);
        // A release with another button or outside the row leaves the mark alone, so a press can
        // be taken back by dragging away.
        if (!(flags & Qt::ItemIsUserCheckable) || !(flags & Qt::ItemIsEnabled) || mouse->button() != Qt::LeftButton
            || !option.rect.contains(mouse->position().toPoint()))
            return false;
        const auto state = Qt::CheckState(index.data(Qt::CheckStateRole).toInt());
        return model->setData(index, state == Qt::Checked ? Qt::Unchecked : Qt::Checked, Qt::CheckStateRole);
    }
};

} // namespace

TfrmPkgFlags::TfrmPkgFlags(AppState &state, QWidget *parent)
    : QDialog(parent)
    , m_state(state)
    , m_ui(std::make_unique<Ui::TfrmPkgFlags>())
{
    m_ui->setupUi(this);
    setFixedSize(size().expandedTo(minimumSizeHint()));

    // The items come from the layout file; make sure each carries a tick mark.
    Q_ASSERT(m_ui->FlagList->count() == kPackageFlagCount);
    // Item i stands for flag i in the hints, in loading and in saving, so the order in the layout
    // file has to match packageFlagNames(). Without the checkable flag the delegate would ignore
    // clicks on the row.
    for (int i = 0; i < m_ui->FlagList->count(); ++i) {
        QListWidgetItem *item = m_ui->FlagList->item(i);
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        item->setCheckState(Qt::Unchecked);
    }
    // setItemDelegate() does not take ownership; the list as parent deletes the delegate.
    m_ui->FlagList->setItemDelegate(new RowTogglesCheckDelegate(m_ui->FlagList));
    showFlagHints();

    connect(m_ui->btnOk, &QPushButton::clicked, this, &TfrmPkgFlags::btnOkClick);
    connect(m_ui->btnCancel, &QPushButton::clicked, this, &QDialog::reject);
}

// Defined here, where Ui::TfrmPkgFlags is a complete type that unique_ptr can delete.
TfrmPkgFlags::~TfrmPkgFlags() = default;

const LanguageTable &TfrmPkgFlags::languageTable()
{
    using T = LanguageBinding::Target;
    static const LanguageTable table {
        LanguageBinding::bind(QStringLiteral("PkgSettings"), QString(), T::WindowTitle),
        LanguageBinding::bind(QStringLiteral("Folders"), QStringLiteral("lbFolders"), T::Text),
        LanguageBinding::bind(QStringLiteral("PkgFlags"), QStringLiteral("lbFlags"), T::Text),
        LanguageBinding::bind(QStringLiteral("OK"), QStringLiteral("btnOk"), T::Text),
        LanguageBinding::bind(QStringLiteral("Cancel"), QStringLiteral("btnCancel"), T::Text),
    };
    return table;
}

void TfrmPkgFlags::applyLanguage()
{
    ApplyLanguage(m_state.ui, this, languageTable());
    // The hints are not in the table, since their keys are built from the flag names: a flag
    // called Abc would use the key FlagAbc.
    showFlagHints();
}

void TfrmPkgFlags::showFlagHints()
{
    // What each flag does; the hint keys follow the flags' names.
    for (int i = 0; i < m_ui->FlagList->count(); ++i)
        m_ui->FlagList->item(i)->setToolTip(m_state.ui.text(QStringLiteral("Flag") + packageFlagNames().at(i)));
}

// Textures shares the final return, so a value outside the enum also gets a box and callers need
// no null check.
QCheckBox *TfrmPkgFlags::folderBox(int folder) const
{
    switch (AssetFolder(folder)) {
    case AssetFolder::Models:
        return m_ui->cbModels;
    case AssetFolder::Sounds:
        return m_ui->cbSounds;
    case AssetFolder::Textures:
        break;
    }
    return m_ui->cbTextures;
}

void TfrmPkgFlags::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    runGuarded(this, [this] { LoadSettings(); });
}

// Resets first and fills afterwards, so each early return leaves a consistent dialog. No row, no
// game path or an unusable name end with OK disabled; a compiled package without a folder is shown
// read-only.
void TfrmPkgFlags::LoadSettings()
{
    for (int i = 0; i < kAssetFolderCount; ++i) {
        folderBox(i)->setEnabled(true);
        folderBox(i)->setChecked(false);
        folderBox(i)->setToolTip(QString());
    }
    m_ui->FlagList->setEnabled(true);
    setWindowTitle(m_state.ui.text(QStringLiteral("PkgSettings")));
    // Cleared as well, so one package never shows the flags of the one shown before.
    for (int i = 0; i < m_ui->FlagList->count(); ++i)
        m_ui->FlagList->item(i)->setCheckState(Qt::Unchecked);
    // Cleared before the first return, so a package from an earlier showing cannot be written by
    // mistake.
    m_package.clear();
    m_ui->btnOk->setEnabled(false);

    const int row = m_state.packages.currentRow();
    if (row < 0 || row >= m_state.packages.count() || m_state.GamePath().isEmpty())
        return;
    const QString name = m_state.packages.name(row);
    // The name becomes part of folder and file paths further down, so it is checked before any are
    // built.
    if (!isUsablePackageFolderName(name)) {
        ShowMessageDialog(m_state.ui, unusablePackageNameMessage(name), MessageKind::Warning, { MessageButton::OK },
            { m_state.ui.text(QStringLiteral("OK")) });
        return;
    }
    m_package = name;
    m_ui->btnOk->setEnabled(true);
    setWindowTitle(expandMessage(m_state.ui.text(QStringLiteral("PkgSettingsOf")), name));

    const PackageSettingsState settings = readPackageSettings(m_state.GamePath(), name);
    // A stock package (compiled, no sources here) is shown, never changed: a folder made
    // for it would only be an empty one beside the game's own files.
    if (!settings.packageFolderExists
        && QFileInfo(AppPaths::joinPath(m_state.systemDir(), name + QStringLiteral(".u"))).isFile()) {
        // Takes back the name and the enabled OK set above. This case has to come before the
        // question below, which would offer to create a folder for the package.
        m_package.clear();
        m_ui->btnOk->setEnabled(false);
        for (int i = 0; i < kAssetFolderCount; ++i)
            folderBox(i)->setEnabled(false);
        m_ui->FlagList->setEnabled(false);
        setWindowTitle(expandMessage(m_state.ui.text(QStringLiteral("PkgSettingsReadOnly")), name));
        return;
    }
    // Whatever the answer, m_package stays set and OK enabled, with the boxes and flags unticked;
    // OK can still write settings for the package.
    if (!settings.packageFolderExists) {
        if (askQuestion(m_state.ui, Msg::AskCreatePackageFolder, name))
            createPackageClassesFolder(m_state.GamePath(), name);
        return;
    }
    for (int i = 0; i < kAssetFolderCount; ++i) {
        if (settings.assetFolders[i]) {
            folderBox(i)->setChecked(true);
            folderBox(i)->setEnabled(false); // an existing folder cannot be unticked
            const QString folder = assetFolderPath(m_state.GamePath(), name, AssetFolder(i));
            folderBox(i)->setToolTip(
                expandMessage(m_state.ui.text(QStringLiteral("FolderExists")), QDir::toNativeSeparators(folder)));
        }
    }
    for (int i = 0; i < kPackageFlagCount; ++i)
        m_ui->FlagList->item(i)->setCheckState(settings.flags[i] ? Qt::Checked : Qt::Unchecked);
}

// An exception from saving ends in runGuarded() and does not leave the slot.
void TfrmPkgFlags::btnOkClick()
{
    runGuarded(this, [this] { SavePackageSettings(); });
}

void TfrmPkgFlags::SavePackageSettings()
{
    if (m_package.isEmpty())
        return; // OK is disabled then: there is no usable package to write for
    // Declining closes the dialog as Cancel does, with nothing written.
    if (!askQuestion(m_state.ui, Msg::AskSavePackageSettings)) {
        reject();
        return;
    }
    // A disabled box still reports its tick, so folders that already exist are passed on as true
    // together with the newly ticked ones.
    std::array<bool, kAssetFolderCount> folders {};
    for (int i = 0; i < kAssetFolderCount; ++i)
        folders[i] = folderBox(i)->isChecked();
    PackageFlags flags {};
    for (int i = 0; i < kPackageFlagCount; ++i)
        flags[i] = m_ui->FlagList->item(i)->checkState() == Qt::Checked;
    // A failure throws before accept(), so the dialog stays open.
    writePackageSettings(m_state.GamePath(), m_package, folders, flags);
    accept();
}
