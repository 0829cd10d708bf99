#include "ui/Dialogs.h"

#include "core/FileError.h"

#include <QApplication>
#include <QFileDialog>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>

namespace {

MessageHandler g_messageHandler;
FileDialogHandler g_fileDialogHandler;
QPointer<QWidget> g_anchor;

QMessageBox::StandardButton toStandard(MessageButton b)
{
    switch (b) {
    case MessageButton::Yes:
        return QMessageBox::Yes;
    case MessageButton::No:
        return QMessageBox::No;
    case MessageButton::OK:
        return QMessageBox::Ok;
    case MessageButton::Cancel:
        return QMessageBox::Cancel;
    case MessageButton::None:
        break;
    }
    return QMessageBox::NoButton;
}

MessageButton realMessageBox(QWidget *parent, const MessageRequest &r)
{
    QMessageBox box(parent ? parent : g_anchor.data());
    switch (r.kind) {
    case MessageKind::Warning:
        box.setIcon(QMessageBox::Warning);
        break;
    case MessageKind::Information:
        box.setIcon(QMessageBox::Information);
        break;
    case MessageKind::Question:
        box.setIcon(QMessageBox::Question);
        break;
    case MessageKind::Critical:
        box.setIcon(QMessageBox::Critical);
        break;
    }
    box.setWindowTitle(r.title.isEmpty() ? QApplication::applicationName() : r.title);
    box.setText(r.text);
    for (int i = 0; i < r.buttons.size(); ++i) {
        QPushButton *button = box.addButton(toStandard(r.buttons[i]));
        if (i < r.captions.size() && !r.captions[i].isEmpty())
            button->setText(r.captions[i]);
    }
    if (QWidget *anchor = g_anchor.data()) {
        box.adjustSize();
        const QRect a = anchor->frameGeometry();
        box.move(a.left() + a.width() / 2 - box.width() / 2, a.top() + a.height() / 2 - box.height() / 2);
    }
    if (r.buttons.contains(MessageButton::Cancel))
        box.setEscapeButton(QMessageBox::Cancel);
    if (r.defaultButton != MessageButton::None && r.buttons.contains(r.defaultButton))
        box.setDefaultButton(toStandard(r.defaultButton));
    box.exec();
    switch (box.standardButton(box.clickedButton())) {
    case QMessageBox::Yes:
        return MessageButton::Yes;
    case QMessageBox::No:
        return MessageButton::No;
    case QMessageBox::Ok:
        return MessageButton::OK;
    case QMessageBox::Cancel:
        return MessageButton::Cancel;
    default:
        return MessageButton::None;
    }
}

QString realFileDialog(QWidget *parent, const FileDialogRequest &r)
{
    if (r.mode == FileDialogRequest::Mode::ExistingFolder)
        return QFileDialog::getExistingDirectory(parent, r.title, r.folder, QFileDialog::ShowDirsOnly);
    return QFileDialog::getOpenFileName(parent, r.title, r.folder, r.filter);
}

} // namespace

void setMessageHandler(MessageHandler handler)
{
    g_messageHandler = std::move(handler);
}

MessageButton showMessage(QWidget *parent, const MessageRequest &request)
{
    if (g_messageHandler)
        return g_messageHandler(parent, request);
    return realMessageBox(parent, request);
}

void setMessageAnchor(QWidget *mainWindow)
{
    g_anchor = mainWindow;
}

QWidget *messageAnchor()
{
    return g_anchor.data();
}

void setFileDialogHandler(FileDialogHandler handler)
{
    g_fileDialogHandler = std::move(handler);
}

QString showFileDialog(QWidget *parent, const FileDialogRequest &request)
{
    if (g_fileDialogHandler)
        return g_fileDialogHandler(parent, request);
    return realFileDialog(parent, request);
}

void runGuarded(QWidget *parent, const std::function<void()> &body)
{
    QString text;
    try {
        body();
        return;
    } catch (const FileError &e) {
        text = e.message();
    } catch (const std::exception &e) {
        text = QString::fromLocal8Bit(e.what());
    }
    MessageRequest r;
    r.kind = MessageKind::Critical;
    r.text = text;
    r.buttons = { MessageButton::OK };
    showMessage(parent, r);
}
