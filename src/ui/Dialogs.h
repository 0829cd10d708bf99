#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include <functional>

class QWidget;
class UiText;

// Every modal dialog goes through one of these seams, so tests can answer them.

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
