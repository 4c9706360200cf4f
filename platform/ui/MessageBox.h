// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "platform/window/DialogResult.h"

#include <QString>
#include <QStringList>
#include <QVariantList>

#include <functional>

class QWidget;

struct MessageBoxRecord
{
    unsigned stringId = 0;  // 0 when the text was given directly
    QString text;
    QString caption;
    MbIcon icon = MbIcon::Exclamation;
    MbButtons buttons = MbButtons::Ok;
    // Texts in place of the standard buttons' own, in their order (Yes, No, Cancel): for a
    // question whose answers are no yes or no. Empty: the standard texts.
    QStringList labels;
};

// Tests install an answerer: it sees every box and gives the answer (IDOK, IDYES, ...),
// so no test ever blocks on a box. An empty function restores the real boxes.
using MessageBoxAnswerer = std::function<int(const MessageBoxRecord&)>;
void SetMessageBoxAnswerer(MessageBoxAnswerer answerer);

// Called once the program's event loop has ended: nobody is there to answer a box while the
// program winds down (a report an alert's worker delivers at the end, for one), so from then
// on a box is not shown. Its text goes to stderr and it is answered as closed: IDOK for a box
// with OK alone, IDNO for Yes and No, IDCANCEL where there is a Cancel.
void EndMessageBoxes();

// Shows the box with string stringId of the current resource module (fallback when the
// string is missing); returns IDOK, IDCANCEL, IDYES or IDNO.
int ShowMessageBox(QWidget* parent, unsigned stringId, MbIcon icon, MbButtons buttons,
                   const QString& fallback = QString());
// The same with the string's conversions ("%s", "%d") filled from args, as CTextFormat
// fills them; the record keeps the string id.
int ShowMessageBox(QWidget* parent, unsigned stringId, const QVariantList& args, MbIcon icon,
                   MbButtons buttons, const QString& fallback = QString());
int ShowMessageBoxText(QWidget* parent, const QString& text, MbIcon icon, MbButtons buttons);
// The same under a title of its own instead of the program's name.
int ShowMessageBoxText(QWidget* parent, const QString& text, const QString& caption, MbIcon icon,
                       MbButtons buttons);

// A box whose text the caller made from string stringId (filled in, or with more added);
// the record keeps the id.
int ShowComposedMessageBox(QWidget* parent, unsigned stringId, const QString& text, MbIcon icon,
                           MbButtons buttons, const QStringList& labels = {});

// A question with Yes/No: true only for Yes.
bool AskYesNo(QWidget* parent, unsigned stringId, const QString& fallback = QString());

// The error beep of the handlers that catch a toolkit failure.
void MessageBeep();
