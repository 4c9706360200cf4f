/*
 * Shows modal message boxes and returns the answer as an ID value. The public functions that show
 * a box put its text, caption, icon and buttons into a MessageBoxRecord, directly or through one
 * another, and pass it to Show. Show asks the installed answerer if there is one and otherwise
 * runs a QMessageBox, so one answerer replaces all these boxes.
 */
#include "platform/ui/MessageBox.h"

#include "platform/resource/ResourceModule.h"
#include "platform/resource/TextFormat.h"
#include "platform/ui/Dialog.h"
#include "platform/ui/StringIds.h"

#include <QApplication>
#include <QMessageBox>

namespace {

// The function is empty until one is installed, and empty means real boxes.
MessageBoxAnswerer& Answerer()
{
    static MessageBoxAnswerer answerer;
    return answerer;
}

int Show(QWidget* parent, const MessageBoxRecord& record)
{
    // The answer is passed on as it is, without a check that the box has such a button, and no
    // widget is created.
    if (Answerer())
        return Answerer()(record);
    QMessageBox box(parent);
    box.setWindowTitle(record.caption);
    box.setText(record.text);
    switch (record.icon) {
    case MbIcon::Exclamation:
        box.setIcon(QMessageBox::Warning);
        break;
    case MbIcon::Question:
        box.setIcon(QMessageBox::Question);
        break;
    case MbIcon::Stop:
        box.setIcon(QMessageBox::Critical);
        break;
    case MbIcon::Information:
        box.setIcon(QMessageBox::Information);
        break;
    case MbIcon::None:
        box.setIcon(QMessageBox::NoIcon);
        break;
    }
    switch (record.buttons) {
    case MbButtons::Ok:
        box.setStandardButtons(QMessageBox::Ok);
        break;
    case MbButtons::YesNo:
        box.setStandardButtons(QMessageBox::Yes | QMessageBox::No);
        // With No as the default, a quick Enter does not agree to the question.
        box.setDefaultButton(QMessageBox::No);
        break;
    case MbButtons::OkCancel:
        box.setStandardButtons(QMessageBox::Ok | QMessageBox::Cancel);
        break;
    case MbButtons::YesNoCancel:
        box.setStandardButtons(QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);
        box.setDefaultButton(QMessageBox::No);
        break;
    }
    // exec runs its own event loop until the box closes, so other events are still handled while
    // the caller waits.
    switch (box.exec()) {
    case QMessageBox::Ok:
        return IDOK;
    case QMessageBox::Yes:
        return IDYES;
    case QMessageBox::No:
        return IDNO;
    // Cancel has no case of its own and comes out here as IDCANCEL.
    default:
        // A box closed without an answer did not say Yes.
        return record.buttons == MbButtons::YesNo ? IDNO : IDCANCEL;
    }
}

}  // namespace

void SetMessageBoxAnswerer(MessageBoxAnswerer answerer)
{
    Answerer() = std::move(answerer);
}

int ShowMessageBox(QWidget* parent, unsigned stringId, MbIcon icon, MbButtons buttons,
                   const QString& fallback)
{
    MessageBoxRecord record;
    // With the id in the record, an answerer can tell boxes apart without comparing their texts.
    record.stringId = stringId;
    record.text = LoadResString(stringId, fallback);
    record.caption = LoadResString(IDS_APP_NAME, QStringLiteral("Tavrel"));
    record.icon = icon;
    record.buttons = buttons;
    return Show(parent, record);
}

int ShowMessageBox(QWidget* parent, unsigned stringId, const QVariantList& args, MbIcon icon,
                   MbButtons buttons, const QString& fallback)
{
    MessageBoxRecord record;
    record.stringId = stringId;
    // The fallback is chosen before formatting, so it needs the same conversions as the string it
    // stands in for.
    record.text = CTextFormat::Format(LoadResString(stringId, fallback), args);
    record.caption = LoadResString(IDS_APP_NAME, QStringLiteral("Tavrel"));
    record.icon = icon;
    record.buttons = buttons;
    return Show(parent, record);
}

int ShowMessageBoxText(QWidget* parent, const QString& text, MbIcon icon, MbButtons buttons)
{
    return ShowMessageBoxText(parent, text, LoadResString(IDS_APP_NAME, QStringLiteral("Tavrel")),
                              icon, buttons);
}

int ShowMessageBoxText(QWidget* parent, const QString& text, const QString& caption, MbIcon icon,
                       MbButtons buttons)
{
    MessageBoxRecord record;
    record.text = text;
    record.caption = caption;
    record.icon = icon;
    record.buttons = buttons;
    return Show(parent, record);
}

int ShowComposedMessageBox(QWidget* parent, unsigned stringId, const QString& text, MbIcon icon,
                           MbButtons buttons)
{
    MessageBoxRecord record;
    record.stringId = stringId;
    // The text is shown as the caller made it: no string is loaded for stringId and no conversions
    // are filled in.
    record.text = text;
    record.caption = LoadResString(IDS_APP_NAME, QStringLiteral("Tavrel"));
    record.icon = icon;
    record.buttons = buttons;
    return Show(parent, record);
}

bool AskYesNo(QWidget* parent, unsigned stringId, const QString& fallback)
{
    // Comparing with IDYES makes No and a closed box both count as false.
    return ShowMessageBox(parent, stringId, MbIcon::Question, MbButtons::YesNo, fallback) == IDYES;
}

void MessageBeep()
{
    // No record is made for a beep, so an installed answerer is not told of it.
    QApplication::beep();
}
