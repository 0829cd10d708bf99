#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include <functional>

enum class Msg;

class QWidget;
class UiText;

// Every modal dialog goes through one of these seams, so tests can answer them: message
// boxes through showMessage (the standard ones below build their request and call it),
// file and folder choosers through showFileDialog.

enum class MessageKind { Warning, Information, Question, Critical };
enum class MessageButton { None, OK, Yes, No, Cancel };

struct MessageRequest {
    QString title; // empty: the platform's own title
    QString text;
    MessageKind kind = MessageKind::Information;
    QList<MessageButton> buttons;
    QStringList captions; // button captions in the order of buttons; may be shorter
    // The button Enter presses; None: the platform's choice (the first accepting one).
    // A question whose Yes loses the user's files makes No the default.
    MessageButton defaultButton = MessageButton::None;
};

// Shows a request and returns the button pressed; None when closed another way.
using MessageHandler = std::function<MessageButton(QWidget *parent, const MessageRequest &)>;
// Replaces the real message box (tests); an empty handler restores it.
void setMessageHandler(MessageHandler handler);
MessageButton showMessage(QWidget *parent, const MessageRequest &request);

// The main window that message dialogs centre on.
void setMessageAnchor(QWidget *mainWindow);
QWidget *messageAnchor();

struct FileDialogRequest {
    enum class Mode { OpenFile, ExistingFolder } mode = Mode::OpenFile;
    QString title;
    QString folder;
    QString filter; // Qt form, e.g. "Unreal Packages (*.u)"
};
// Returns the chosen path, or an empty text when the user cancelled.
using FileDialogHandler = std::function<QString(QWidget *parent, const FileDialogRequest &)>;
void setFileDialogHandler(FileDialogHandler handler);
QString showFileDialog(QWidget *parent, const FileDialogRequest &request);

// Runs an event handler's body; a FileError (or any std::exception) is shown in a
// critical message box and the rest of the handler is abandoned.
void runGuarded(QWidget *parent, const std::function<void()> &body);

// --- The standard message boxes -------------------------------------------------------

// The texts ShowMessageDialog takes its titles from (the application's UiText);
// nullptr, the default, means the built-in English ones.
void setMessageTexts(const UiText *ui);

// Shows the standard message dialog centred on the main window: its buttons in the
// order Yes, No, OK, Cancel, captions given to them in that order until they run out; title
// DlgConfirmation for a question, DlgInformation for information, the platform's own
// for a warning. Returns the button pressed; None when closed another way.
MessageButton ShowMessageDialog(
    const QString &text, MessageKind kind, const QList<MessageButton> &buttons, const QStringList &captions);
MessageButton ShowMessageDialog(const UiText &ui, const QString &text, MessageKind kind, const QList<MessageButton> &buttons,
    const QStringList &captions, MessageButton defaultButton = MessageButton::None);

// The message with "\n" and "%s" expanded, asked with Yes/No; true only on Yes.
bool askQuestion(const UiText &ui, Msg message, const QString &value = {});
// The same for a question whose Yes deletes or loses something: No is the default, so
// Enter pressed twice in a hurry loses nothing.
bool askDestructiveQuestion(const UiText &ui, Msg message, const QString &value = {});
// The message as a warning / information with one OK button.
void showWarning(const UiText &ui, Msg message, const QString &value = {});
void showInformation(const UiText &ui, Msg message, const QString &value = {});
// The message in a question dialog with only an OK button.
void showQuestionNotice(const UiText &ui, Msg message, const QString &value = {});
