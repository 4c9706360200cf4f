// SPDX-License-Identifier: GPL-3.0-or-later
#include "filesel/ui/pickers/FSDRenameDlg.h"

#include "filesel/ui/controls/EditCommands.h"
#include "platform/ui/MessageBox.h"

#include <QEvent>
#include <QGuiApplication>
#include <QLineEdit>
#include <QScreen>

// Shows a name in an edit box and hands it back through Text(). SetText fills m_text before the
// dialog runs, OnInitDialog copies it into the box, and only OnOK copies the box back, so after
// Cancel m_text still holds the old name. Edit commands go to the box through EditCommands. Centre
// sizes the window and places it over its owner's window, or on the primary screen when it has no
// owner.
CFSDRenameDlg::CFSDRenameDlg(QWidget* parent) : CDialog(IDD_RENAME, parent) {}

QLineEdit* CFSDRenameDlg::NameEdit() const
{
    return Item<QLineEdit>(IDC_NAME);
}

bool CFSDRenameDlg::OnInitDialog()
{
    m_softKeyBar.Create(this, IDR_MENUBAR_RENAME);
    SetBottomReserve(m_softKeyBar.Height());
    if (QLineEdit* edit = NameEdit()) {
        edit->setText(m_text);
        // OnCancel asks its question only when the user has changed the text after this point.
        edit->setModified(false);
    }
    // Centre adds the height of the soft key bar, so the bar has to be created before.
    Centre();
    if (QLineEdit* edit = NameEdit())
        edit->setFocus(Qt::OtherFocusReason);
    return true;
}

void CFSDRenameDlg::Centre()
{
    const QSize screen = ScreenSize();
    const QSize surface = Template().size;
    // The template's surface at the scale of a pop-up (the screen's width on a phone, the
    // text's size above it), never beyond the screen.
    const double scale = PopupUnit();
    const int width = std::min(screen.width(), int(surface.width() * scale));
    const int height =
        std::min(screen.height(), int(surface.height() * scale) + m_softKeyBar.Height());
    resize(width, height);
    if (QWidget* owner = parentWidget()) {
        const QRect frame = owner->window()->geometry();
        // rect() has to hold the new size already, so the resize comes first.
        move(frame.center() - rect().center());
    } else if (const QScreen* shown = QGuiApplication::primaryScreen()) {
        move(shown->availableGeometry().center() - rect().center());
    }
}

bool CFSDRenameDlg::event(QEvent* event)
{
    switch (event->type()) {
    case QEvent::WindowActivate:
        // Typing goes on in the name box when the window becomes active again, whatever had the
        // focus before.
        if (QLineEdit* edit = NameEdit())
            edit->setFocus(Qt::ActiveWindowFocusReason);
        break;
    case QEvent::ScreenChangeInternal:
        // A turned screen or an input panel that opened moves the middle.
        Centre();
        break;
    default:
        break;
    }
    return CDialog::event(event);
}

void CFSDRenameDlg::OnUpdateCommand(CCmdUI& cmdUI)
{
    if (EditCommands::IsEditCommand(cmdUI.Id()))
        EditCommands::Update(cmdUI, NameEdit());
}

void CFSDRenameDlg::OnCommand(int id)
{
    if (EditCommands::Run(id, NameEdit()))
        return;
    CDialog::OnCommand(id);
}

void CFSDRenameDlg::OnOK()
{
    if (QLineEdit* edit = NameEdit())
        m_text = edit->text();
    EndDialog(IDOK);
}

void CFSDRenameDlg::OnCancel()
{
    QLineEdit* edit = NameEdit();
    if (edit && edit->isModified() &&
        !AskYesNo(this, IDS_CANCEL_RENAME, QStringLiteral("Cancel the new name?"))) {
        // No keeps the dialog open with the typed name.
        edit->setFocus(Qt::OtherFocusReason);
        return;
    }
    EndDialog(IDCANCEL);
}
