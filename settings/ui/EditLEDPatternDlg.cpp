// SPDX-License-Identifier: GPL-3.0-or-later
#include "settings/ui/EditLEDPatternDlg.h"

#include "platform/resource/ResourceModule.h"

#include <QComboBox>
#include <QLineEdit>
#include <QSpinBox>

namespace {

// The room left beside the pop-up on either side of the screen, in pixels.
constexpr int SIDE_MARGIN = 8;

}  // namespace

CEditLEDPatternDlg::CEditLEDPatternDlg(QWidget* parent)
    : CSetDialogBase(IDD_EDIT_LED_PATTERN, parent)
{
}

void CEditLEDPatternDlg::SetValue(int value)
{
    // A value out of range leaves the earlier one in place. The largest accepted, 0x8FFF, is also
    // the spin box's maximum.
    if (value >= 0 && value < VALUE_LIMIT)
        m_value = value;
}

void CEditLEDPatternDlg::AddStatus(const QString& text)
{
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty())
        return;
    for (const QString& present : std::as_const(m_statuses)) {
        if (present.trimmed() == trimmed)
            return;
    }
    // Stored untrimmed although compared trimmed, so SelectStatus needs the exact text, blanks
    // included.
    m_statuses << text;
}

void CEditLEDPatternDlg::SelectStatus(const QString& text)
{
    if (m_statuses.contains(text))
        m_selected = text;
}

bool CEditLEDPatternDlg::OnInitDialog()
{
    CreateSoftKeyBar();
    auto* status = Item<QComboBox>(IDC_STATUS);
    auto* time = Item<QSpinBox>(IDC_TIME);
    if (status) {
        status->addItems(m_statuses);
        status->setCurrentIndex(int(m_statuses.indexOf(m_selected)));
        status->setEnabled(m_statusEnabled);
        connect(status, &QComboBox::currentIndexChanged, this, [this] { SetModified(); });
    }
    if (QWidget* label = GetDlgItem(IDC_STATUS_LABEL))
        label->setEnabled(m_statusEnabled);
    const QString label = m_mode == 1
                              ? LoadResString(IDS_PAST_TIME, QStringLiteral("Elapse Time"))
                              : LoadResString(IDS_TIME_INTERVAL, QStringLiteral("Interval"));
    SetDlgItemText(IDC_TIME_LABEL, label + QChar(0xFF1A));
    if (QWidget* timeLabel = GetDlgItem(IDC_TIME_LABEL))
        timeLabel->setEnabled(m_timeEnabled);
    if (time) {
        time->setRange(0, MAX_TIME);
        time->setValue(m_value);
        time->setEnabled(m_timeEnabled);
        connect(time->findChild<QLineEdit*>(), &QLineEdit::textEdited, this,
                [this] { SetModified(); });
    }
    SetupFocusGrid(1, {IDC_STATUS, IDC_TIME});

    // A pop-up over the editor: on a phone as wide as the screen allows, as high as its
    // template at that width.
    const QSize screen = ScreenSize();
    // Above a phone's size, the width its text needs rather than the window's.
    const int width = IsPhoneSized(screen)
                          ? std::max(120, screen.width() - 2 * SIDE_MARGIN)
                          : std::min(screen.width(), int(Template().size.width() * PopupUnit()));
    const DialogTemplate& form = Template();
    const int tall = form.size.width() > 0
                         ? form.size.height() * width / form.size.width() + SoftKeyBar().Height()
                         : this->height();
    resize(width, tall);
    Recentre();
    // Once shown the window has its frame, by which it is centred again.
    PostMessage(GetSafeHwnd(), WM_RECENTRE);
    SetModified(false);
    if (status && m_statusEnabled)
        status->setFocus();
    else if (time && m_timeEnabled)
        time->setFocus();
    return true;
}

bool CEditLEDPatternDlg::OnApply()
{
    if (auto* status = Item<QComboBox>(IDC_STATUS))
        m_selected = status->currentText();
    // The spin box refuses what it cannot hold, so its value is the last valid one typed.
    if (auto* time = Item<QSpinBox>(IDC_TIME))
        m_value = time->value();
    return true;
}

void CEditLEDPatternDlg::OnSize(int width, int height)
{
    CSetDialogBase::OnSize(width, height);
    if (!IsCreated())
        return;
    if (!m_firstSize.isValid()) {
        m_firstSize = QSize(width, height);
    } else if (width != m_firstSize.width()) {
        // Posted, so that the size is restored after this resize has been handled, not from within
        // it.
        PostMessage(GetSafeHwnd(), WM_RECENTRE);
    }
}

LRESULT CEditLEDPatternDlg::OnMessage(uint32_t message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_RECENTRE) {
        Recentre();
        return 0;
    }
    return CSetDialogBase::OnMessage(message, wParam, lParam);
}

void CEditLEDPatternDlg::Recentre()
{
    // Going back to the first size brings OnSize the recorded width, so no further message is
    // posted and the exchange ends.
    if (m_firstSize.isValid() && size() != m_firstSize)
        resize(m_firstSize);
    QWidget* owner = parentWidget() ? parentWidget()->window() : nullptr;
    if (!owner)
        return;
    const QRect area = owner->frameGeometry();
    const QSize frame = frameGeometry().size();
    // Centred over the owner, but never above or left of its top-left corner.
    const int x = std::max(area.left(), area.left() + (area.width() - frame.width()) / 2);
    // With the owner's top at 100 and its height 300, a frame 400 high gives 50, so 100 is used.
    const int y = std::max(area.top(), area.top() + (area.height() - frame.height()) / 2);
    move(x, y);
}
