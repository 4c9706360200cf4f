// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/AboutDlg.h"

#include <QIcon>
#include <QLabel>

CAboutDlg::CAboutDlg(QWidget* parent) : CDialog(IDD_ABOUT_PORTRAIT, parent) {}

bool CAboutDlg::OnInitDialog()
{
    if (m_softKeyBar.Create(this, IDR_MENUBAR_OK))
        SetBottomReserve(m_softKeyBar.Height());
    if (QWidget* extra = GetDlgItem(IDC_EXTRA)) {
        SetDlgItemText(IDC_EXTRA, m_note);
        extra->setVisible(!m_note.isEmpty());
    }
    OnSize(width(), height());
    return true;
}

void CAboutDlg::OnSize(int width, int height)
{
    if (!IsCreated())
        return;
    const QSize screen = ScreenSize();
    RelayoutFromTemplate(screen.height() > screen.width() ? IDD_ABOUT_PORTRAIT
                                                          : IDD_ABOUT_LANDSCAPE);
    // The picture is as large as its place, which changes with the dialog's size.
    if (auto* icon = Item<QLabel>(IDC_ICON)) {
        const QIcon appIcon(QStringLiteral(":/res/icons/tavrel.png"));
        const int side = std::min(icon->width(), icon->height());
        if (!appIcon.isNull() && side > 0 && icon->pixmap().size() != QSize(side, side))
            icon->setPixmap(appIcon.pixmap(side, side));
    }
    QWidget* frame = GetDlgItem(IDC_FRAME);
    if (!frame)
        return;
    // Centre the frame across the client area (never left of 0), and move its contents by
    // the same distance so they stay inside it.
    const int x = std::max(0, (width - frame->width()) / 2);
    const int dx = x - frame->x();
    frame->move(x, frame->y());
    for (int id : {IDC_ICON, IDC_NAME, IDC_EXTRA, IDC_LINE1, IDC_LINE2}) {
        if (QWidget* control = GetDlgItem(id))
            control->move(control->x() + dx, control->y());
    }
    Q_UNUSED(height);
}
