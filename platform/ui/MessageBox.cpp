// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/ui/MessageBox.h"

#include "platform/resource/ResourceModule.h"
#include "platform/resource/TextFormat.h"
#include "platform/ui/Dialog.h"
#include "res/ResourceIds.h"

#include <QAbstractButton>
#include <QApplication>
#include <QGridLayout>
#include <QGuiApplication>
#include <QLabel>
#include <QMessageBox>
#include <QScreen>
#include <QTextStream>

#include <algorithm>

namespace {

// Both the setter and Show reach the one answerer through this reference. It is built empty at the
// first call, so code that runs while other files' statics are still being set up can use it.
MessageBoxAnswerer& Answerer()
{
    static MessageBoxAnswerer answerer;
    return answerer;
}

// Below this screen width a box's text may take the screen's width.
constexpr int SMALL_SCREEN_WIDTH = 640;
// Room left for the window frame around a box, in pixels.
constexpr int FRAME_ALLOWANCE = 24;

// The toolkit wraps a box's text at half the screen's width, which on a phone's 240 px leaves
// a column of one or two words that runs off the bottom. On a small screen the text may take
// the screen's width less the box's icon, margins and frame.
void FitTextToSmallScreen(QMessageBox& box, QWidget* parent)
{
    // The parent's own screen counts where there are several; without a parent the primary screen
    // stands in.
    const QScreen* screen =
        parent && parent->screen() ? parent->screen() : QGuiApplication::primaryScreen();
    // The label is found by the object name the toolkit gives it. If no label has that name, the
    // box keeps the toolkit's own wrapping.
    auto* text = box.findChild<QLabel*>(QStringLiteral("qt_msgbox_label"));
    if (!screen || !text)
        return;
    const int screenWidth = screen->availableGeometry().width();
    if (screenWidth >= SMALL_SCREEN_WIDTH)
        return;
    // Adds up all that shares the row with the text. With side margins of 9 each, a spacing of 6
    // and an icon 32 wide, that is 24 + 18 + 6 + 32 = 80, so a 240 px screen leaves 160 for the
    // text.
    int besideText = FRAME_ALLOWANCE;
    if (QLayout* layout = box.layout()) {
        const QMargins margins = layout->contentsMargins();
        besideText += margins.left() + margins.right();
        const auto* grid = qobject_cast<QGridLayout*>(layout);
        // QGridLayout::spacing() gives -1 when its horizontal and vertical spacings differ, so a
        // grid is asked for the horizontal one. The max keeps a negative value from widening the
        // text.
        besideText += std::max(0, grid ? grid->horizontalSpacing() : layout->spacing());
    }
    if (const auto* icon = box.findChild<QLabel*>(QStringLiteral("qt_msgboxex_icon_label")))
        besideText += icon->sizeHint().width();
    text->setMinimumWidth(std::max(0, screenWidth - besideText));
}

// Set once the program's event loop has ended; read on the user-interface thread only.
bool& BoxesEnded()
{
    static bool ended = false;
    return ended;
}

// Every function below that opens a box ends here. The answerer comes first, so it gets the record
// even after EndMessageBoxes; a QMessageBox is built only when neither early return applies.
int Show(QWidget* parent, const MessageBoxRecord& record)
{
    if (Answerer())
        return Answerer()(record);
    if (BoxesEnded()) {
        // Line breaks become spaces so that each box takes one line of stderr. The text is copied
        // first because replace() changes the string in place and the record is const.
        QTextStream(stderr) << "tavrel: " << QString(record.text).replace(u'\n', u' ') << "\n";
        switch (record.buttons) {
        case MbButtons::Ok:
            return IDOK;
        case MbButtons::YesNo:
            return IDNO;
        case MbButtons::OkCancel:
        case MbButtons::YesNoCancel:
            return IDCANCEL;
        }
        // Reached only when buttons holds a value outside the enumeration.
        return IDCANCEL;
    }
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
        // Enter answers No unless the user moves to Yes, so a stray key does not confirm.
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
    // Labels are handed out in this fixed order, whatever order the platform's style shows the
    // buttons in.
    const QMessageBox::StandardButton order[] = {QMessageBox::Yes, QMessageBox::No,
                                                 QMessageBox::Cancel, QMessageBox::Ok};
    // Moves on only when the box has the button. For OkCancel with two labels, Yes and No are
    // passed over, Cancel takes labels[0] and Ok takes labels[1]. Buttons left without a label
    // keep their standard text.
    qsizetype next = 0;
    for (const QMessageBox::StandardButton kind : order) {
        if (next >= record.labels.size())
            break;
        if (QAbstractButton* button = box.button(kind))
            button->setText(record.labels[next++]);
    }
    // Must follow setIcon, since the icon's width is measured, and come before exec, which shows
    // the box.
    FitTextToSmallScreen(box, parent);
    // exec runs an event loop of its own, so timers and other events are handled before it
    // returns; callers must not count on their state being unchanged.
    switch (box.exec()) {
    case QMessageBox::Ok:
        return IDOK;
    case QMessageBox::Yes:
        return IDYES;
    case QMessageBox::No:
        return IDNO;
    default:
        // A box closed without an answer did not say Yes.
        return record.buttons == MbButtons::YesNo ? IDNO : IDCANCEL;
    }
}

}  // namespace

void SetMessageBoxAnswerer(MessageBoxAnswerer answerer)
{
    // Replaces the answerer set before; the old one is not kept.
    Answerer() = std::move(answerer);
}

void EndMessageBoxes()
{
    BoxesEnded() = true;
}

int ShowMessageBox(QWidget* parent, unsigned stringId, MbIcon icon, MbButtons buttons,
                   const QString& fallback)
{
    MessageBoxRecord record;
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
    // The fallback goes through the same formatting, so it needs the same conversions in the same
    // order as the resource string.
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
    // stringId stays 0 and labels stay empty, so the buttons keep their standard texts.
    MessageBoxRecord record;
    record.text = text;
    record.caption = caption;
    record.icon = icon;
    record.buttons = buttons;
    return Show(parent, record);
}

int ShowComposedMessageBox(QWidget* parent, unsigned stringId, const QString& text, MbIcon icon,
                           MbButtons buttons, const QStringList& labels)
{
    MessageBoxRecord record;
    // Show does not read the id; it travels in the record for the answerer.
    record.stringId = stringId;
    record.text = text;
    record.caption = LoadResString(IDS_APP_NAME, QStringLiteral("Tavrel"));
    record.icon = icon;
    record.buttons = buttons;
    record.labels = labels;
    return Show(parent, record);
}

bool AskYesNo(QWidget* parent, unsigned stringId, const QString& fallback)
{
    return ShowMessageBox(parent, stringId, MbIcon::Question, MbButtons::YesNo, fallback) == IDYES;
}

void MessageBeep()
{
    QApplication::beep();
}
