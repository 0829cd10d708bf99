#pragma once

#include <QDialog>

#include <memory>

namespace Ui {
class TfrmAbout;
}

// "Version: 1.0 (Build: 1.0.0.29)" for the version "1.0.0.29"; missing parts read as 0.
QString aboutVersionLine(const QString &version);

// The About box: banner, title, description, version, credit line and web address.
class TfrmAbout : public QDialog
{
    Q_OBJECT
public:
    explicit TfrmAbout(QWidget *parent = nullptr);
    ~TfrmAbout() override;

    void applyLanguage();

protected:
    void showEvent(QShowEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void lbWebsiteClick();

    std::unique_ptr<Ui::TfrmAbout> m_ui;
};
