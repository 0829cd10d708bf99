#pragma once

#include "ui/LanguageApplier.h"

#include <QDialog>

#include <memory>

class AppState;
class QCheckBox;

namespace Ui {
class TfrmPkgFlags;
}

// The Package Settings dialog: the selected package's asset folders and the flags
// of its .upkg file. Its title names the package; each flag says what it does.
class TfrmPkgFlags : public QDialog
{
    Q_OBJECT
public:
    TfrmPkgFlags(AppState &state, QWidget *parent = nullptr);
    ~TfrmPkgFlags() override;

    static const LanguageTable &languageTable();
    void applyLanguage();

protected:
    void showEvent(QShowEvent *event) override;

private:
    void LoadSettings();
    void btnOkClick();
    void SavePackageSettings();
    void showFlagHints();
    QCheckBox *folderBox(int folder) const;

    AppState &m_state;
    std::unique_ptr<Ui::TfrmPkgFlags> m_ui;
    QString m_package; // the package the dialog was opened for; empty when none can be used
};
