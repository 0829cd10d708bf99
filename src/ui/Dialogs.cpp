/*
 * Gives the program's message boxes and file choosers a common way in. The question, warning and
 * information helpers look up and expand a text, ShowMessageDialog puts title, buttons and
 * captions into a request, and showMessage passes it to the installed handler or, without one, to
 * a real QMessageBox. File choosers take the same turn in showFileDialog. The handlers, the anchor
 * window and the default texts are globals without a lock, so they are for the GUI thread.
 */
#include "ui/Dialogs.h"

#include "core/FileError.h"
#include "core/TextHelpers.h"
#include "core/UiText.h"

#include <QApplication>
#include <QFileDialog>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>

#include <algorithm>

namespace {

MessageHandler g_messageHandler;
FileDialogHandler g_fileDialogHandler;
// Turns null when the window is destroyed; message boxes are then neither parented to it nor
// centred on it.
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
    // An empty title, as ShowMessageDialog leaves it for a warning, becomes the application's
    // name.
    box.setWindowTitle(r.title.isEmpty() ? QApplication::applicationName() : r.title);
    box.setText(r.text);
    // A missing or empty caption leaves Qt's own text on that button.
    for (int i = 0; i < r.buttons.size(); ++i) {
        QPushButton *button = box.addButton(toStandard(r.buttons[i]));
        if (i < r.captions.size() && !r.captions[i].isEmpty())
            button->setText(r.captions[i]);
    }
    // Centred on the anchor even when another parent was passed. The box is not shown yet, so
    // adjustSize must come first to give it its real size. With an anchor at left 100 and 800
    // wide, a box 300 wide gets its left edge at 100 + 400 - 150 = 350.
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
    // When no button was clicked, standardButton gives NoButton and the result is None.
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
    // The request's filter is not used here, since only folders can be chosen.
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

// The message is shown after the try block has ended, so an exception from showing it is not
// caught here. Nor is one that is neither a FileError nor a std::exception: both go on to the
// caller.
void runGuarded(QWidget *parent, const std::function<void()> &body)
{
    QString text;
    try {
        body();
        return;
    } catch (const FileError &e) {
        text = e.message();
    } catch (const std::exception &e) {
        // what() gives plain bytes, read here in the system's encoding.
        text = QString::fromLocal8Bit(e.what());
    }
    MessageRequest r;
    r.kind = MessageKind::Critical;
    r.text = text;
    r.buttons = { MessageButton::OK };
    showMessage(parent, r);
}

// --- The standard message boxes -------------------------------------------------------

namespace {

// Not owned: the texts must stay alive for as long as dialogs can take them from here.
const UiText *g_texts = nullptr;

// The sort key for ShowMessageDialog; the lowest rank comes first.
int buttonRank(MessageButton b)
{
    switch (b) {
    case MessageButton::Yes:
        return 0;
    case MessageButton::No:
        return 1;
    case MessageButton::OK:
        return 2;
    case MessageButton::Cancel:
        return 3;
    case MessageButton::None:
        break;
    }
    return 4;
}

MessageButton showKey(const UiText &ui, Msg message, const QString &value, MessageKind kind, const QList<MessageButton> &buttons,
    MessageButton defaultButton = MessageButton::None)
{
    // The captions follow the buttons as passed, but ShowMessageDialog sorts only the buttons.
    // Callers must therefore list them in the order of buttonRank: { No, Yes } would put each
    // caption on the other button.
    QStringList captions;
    for (MessageButton b : buttons)
        captions.append(ui.text(b == MessageButton::Yes ? QStringLiteral("Yes")
                : b == MessageButton::No                ? QStringLiteral("No")
                : b == MessageButton::Cancel            ? QStringLiteral("Cancel")
                                                        : QStringLiteral("OK")));
    return ShowMessageDialog(ui, expandMessage(ui.text(message), value), kind, buttons, captions, defaultButton);
}

} // namespace

void setMessageTexts(const UiText *ui)
{
    g_texts = ui;
}

MessageButton ShowMessageDialog(
    const QString &text, MessageKind kind, const QList<MessageButton> &buttons, const QStringList &captions)
{
    // Made on first use and kept, so dialogs have titles even before setMessageTexts is called.
    static const UiText builtIn;
    return ShowMessageDialog(g_texts ? *g_texts : builtIn, text, kind, buttons, captions);
}

MessageButton ShowMessageDialog(const UiText &ui, const QString &text, MessageKind kind, const QList<MessageButton> &buttons,
    const QStringList &captions, MessageButton defaultButton)
{
    MessageRequest request;
    request.defaultButton = defaultButton;
    request.text = text;
    request.kind = kind;
    if (kind == MessageKind::Question)
        request.title = ui.text(QStringLiteral("DlgConfirmation"));
    else if (kind == MessageKind::Information)
        request.title = ui.text(QStringLiteral("DlgInformation"));

    // The dialog lays its buttons out as Yes, No, OK and the captions follow that order.
    request.buttons = buttons;
    // { Cancel, Yes } becomes { Yes, Cancel }, and the first caption then goes to Yes.
    std::stable_sort(request.buttons.begin(), request.buttons.end(),
        [](MessageButton a, MessageButton b) { return buttonRank(a) < buttonRank(b); });
    // Surplus captions are cut, so three captions for two buttons leave two; a shorter list stays
    // as it is.
    request.captions = captions.mid(0, request.buttons.size());

    return showMessage(messageAnchor(), request);
}

bool askQuestion(const UiText &ui, Msg message, const QString &value)
{
    // Any result but Yes, None from a closed box included, counts as a refusal.
    return showKey(ui, message, value, MessageKind::Question, { MessageButton::Yes, MessageButton::No }) == MessageButton::Yes;
}

bool askDestructiveQuestion(const UiText &ui, Msg message, const QString &value)
{
    return showKey(ui, message, value, MessageKind::Question, { MessageButton::Yes, MessageButton::No }, MessageButton::No)
        == MessageButton::Yes;
}

void showWarning(const UiText &ui, Msg message, const QString &value)
{
    showKey(ui, message, value, MessageKind::Warning, { MessageButton::OK });
}

void showInformation(const UiText &ui, Msg message, const QString &value)
{
    showKey(ui, message, value, MessageKind::Information, { MessageButton::OK });
}

void showQuestionNotice(const UiText &ui, Msg message, const QString &value)
{
    // The question kind brings the confirmation title and the question icon; with a single button
    // there is no answer to return.
    showKey(ui, message, value, MessageKind::Question, { MessageButton::OK });
}
