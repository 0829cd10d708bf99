/*
 * Turns message keys, values and button lists into a MessageRequest and passes it to showMessage.
 * The question and notice helpers go through showKey, which looks up the text and the captions,
 * and then through the ShowMessageDialog overload that takes a UiText. The shorter overload ends
 * there too, with the registered texts or, when none are set, built-in ones. The registered
 * pointer is the one piece of state kept between calls.
 */
#include "ui/MessageDialog.h"

#include "core/TextHelpers.h"
#include "core/UiText.h"

#include <algorithm>

namespace {

// Not owned: the object has to stay alive while it is registered here.
const UiText *g_texts = nullptr;

// A button's place in the dialog, used as the sort key below; None goes last with 4.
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

// Captions are made in the order of buttons, and the sort further on moves the buttons but not the
// captions. Callers therefore list the buttons as Yes, No, OK, Cancel.
MessageButton showKey(const UiText &ui, const QString &msgKey, const QString &value, MessageKind kind,
    const QList<MessageButton> &buttons, MessageButton defaultButton = MessageButton::None)
{
    QStringList captions;
    for (MessageButton b : buttons)
        captions.append(ui.text(b == MessageButton::Yes ? QStringLiteral("Yes")
                : b == MessageButton::No                ? QStringLiteral("No")
                : b == MessageButton::Cancel            ? QStringLiteral("Cancel")
                                                        : QStringLiteral("OK")));
    return ShowMessageDialog(ui, ExpandMessage(ui.text(msgKey), value), kind, buttons, captions, defaultButton);
}

} // namespace

void setMessageTexts(const UiText *ui)
{
    g_texts = ui;
}

MessageButton ShowMessageDialog(
    const QString &text, MessageKind kind, const QList<MessageButton> &buttons, const QStringList &captions)
{
    // Static, so the fallback is built once, at the first call.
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
    // A warning matches neither branch and leaves the request's title as it was constructed.
    if (kind == MessageKind::Question)
        request.title = ui.text(QStringLiteral("DlgConfirmation"));
    else if (kind == MessageKind::Information)
        request.title = ui.text(QStringLiteral("DlgInformation"));

    // The dialog lays its buttons out as Yes, No, OK and the captions follow that order.
    request.buttons = buttons;
    // Buttons given as Cancel, Yes have the ranks 3 and 0 and come out as Yes, Cancel; the
    // captions must already be in that final order, or each would land on the wrong button.
    std::stable_sort(request.buttons.begin(), request.buttons.end(),
        [](MessageButton a, MessageButton b) { return buttonRank(a) < buttonRank(b); });
    // Surplus captions are cut off: three captions for two buttons leave the first two. With fewer
    // captions than buttons the list simply stays short.
    request.captions = captions.mid(0, request.buttons.size());

    return showMessage(messageAnchor(), request);
}

bool askQuestion(const UiText &ui, const QString &msgKey, const QString &value)
{
    // Closing the box returns None, which is not Yes, so it counts as a refusal.
    return showKey(ui, msgKey, value, MessageKind::Question, { MessageButton::Yes, MessageButton::No }) == MessageButton::Yes;
}

bool askDestructiveQuestion(const UiText &ui, const QString &msgKey, const QString &value)
{
    return showKey(ui, msgKey, value, MessageKind::Question, { MessageButton::Yes, MessageButton::No }, MessageButton::No)
        == MessageButton::Yes;
}

MessageButton askYesNoCancel(const UiText &ui, const QString &msgKey, const QString &value)
{
    const MessageButton answer
        = showKey(ui, msgKey, value, MessageKind::Question, { MessageButton::Yes, MessageButton::No, MessageButton::Cancel });
    // Closing the box with Esc or its title bar is no decision: the same as Cancel.
    return answer == MessageButton::None ? MessageButton::Cancel : answer;
}

void showWarning(const UiText &ui, const QString &msgKey, const QString &value)
{
    // With a single button there is nothing to decide, so the result is dropped.
    showKey(ui, msgKey, value, MessageKind::Warning, { MessageButton::OK });
}

void showInformation(const UiText &ui, const QString &msgKey, const QString &value)
{
    showKey(ui, msgKey, value, MessageKind::Information, { MessageButton::OK });
}

void showQuestionNotice(const UiText &ui, const QString &msgKey, const QString &value)
{
    showKey(ui, msgKey, value, MessageKind::Question, { MessageButton::OK });
}
