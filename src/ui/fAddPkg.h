#pragma once

#include "ui/LanguageApplier.h"

#include <QDialog>

#include <memory>

class AppState;

namespace Ui {
class TfrmAddPkg;
}

// The Add Package dialog: puts a new name into the package list and, when asked,
// creates the package's Classes folder with a first class file.
class TfrmAddPkg : public QDialog
{
    Q_OBJECT
public:
    TfrmAddPkg(AppState &state, QWidget *parent = nullptr);
    ~TfrmAddPkg() override;

    static const LanguageTable &languageTable();
    void applyLanguage();

protected:
    void showEvent(QShowEvent *event) override;

private:
    void btnBrowseClick();
    void btnOKClick();
    void AddPackage();
    void filterFolders();

    AppState &m_state;
    std::unique_ptr<Ui::TfrmAddPkg> m_ui;
};
