#pragma once

#include "ui/Dialogs.h"

#include <QList>
#include <QString>
#include <QStringList>

class UiText;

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

// The message msgKey with "\n" and "%s" expanded, asked with Yes/No; true only on Yes.
bool askQuestion(const UiText &ui, const QString &msgKey, const QString &value = {});
// The same for a question whose Yes deletes or loses something: No is the default, so
// Enter pressed twice in a hurry loses nothing.
bool askDestructiveQuestion(const UiText &ui, const QString &msgKey, const QString &value = {});
// The message msgKey asked with Yes, No and Cancel; closing the box counts as Cancel.
MessageButton askYesNoCancel(const UiText &ui, const QString &msgKey, const QString &value = {});
// The message msgKey as a warning / information with one OK button.
void showWarning(const UiText &ui, const QString &msgKey, const QString &value = {});
void showInformation(const UiText &ui, const QString &msgKey, const QString &value = {});
// The message msgKey in a question dialog with only an OK button.
void showQuestionNotice(const UiText &ui, const QString &msgKey, const QString &value = {});
