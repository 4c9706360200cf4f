// SPDX-License-Identifier: GPL-3.0-or-later
#include "settings/ui/SetDialogBase.h"

#include "platform/ui/ControlId.h"

#include <QAbstractItemView>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QStyle>
#include <QStyleOptionButton>
#include <QTextLayout>

#include <algorithm>

void CSetDialogBase::OnCommand(int id)
{
    if (id == IDOK || id == IDCANCEL)
        CSettingsDialog::OnCommand(id);
    else
        OnControlCommand(id);
}

bool CSetDialogBase::CreateSoftKeyBar(int menuId)
{
    if (!m_softKeyBar.Create(this, menuId))
        return false;
    SetBottomReserve(m_softKeyBar.Height());
    return true;
}

void CSetDialogBase::SetupFocusGrid(int columns, const std::vector<int32_t>& ids)
{
    if (columns < 1 || ids.empty())
        return;
    // An incomplete last row is dropped by the division: 12 ids in 2 columns make 6 rows, and 13
    // would make 6 too.
    const int rows = int(ids.size()) / columns;
    if (!m_focusGrid.Setup(columns, rows, ids.data(), CFocusGrid::Wrap::On, 0, 0, this))
        return;
    // Covers the children that exist now, including inner ones such as the line edit of a spin
    // box. A widget created later gets no filter.
    for (QWidget* child : findChildren<QWidget*>())
        child->installEventFilter(this);
}

bool CSetDialogBase::KeepsArrowKey(QWidget* control, int key) const
{
    const bool vertical = key == Qt::Key_Up || key == Qt::Key_Down;
    // A closed drop-down list gives Left and Right to the grid; while its list is open it keeps
    // all four keys.
    if (auto* box = qobject_cast<QComboBox*>(control))
        return vertical || box->view()->isVisible();
    if (qobject_cast<QAbstractSpinBox*>(control))
        return vertical;
    if (qobject_cast<QLineEdit*>(control))
        return !vertical;
    return qobject_cast<QPlainTextEdit*>(control) != nullptr;
}

bool CSetDialogBase::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() != QEvent::KeyPress)
        return CSettingsDialog::eventFilter(watched, event);
    const auto* keyEvent = static_cast<QKeyEvent*>(event);
    const int key = keyEvent->key();
    if (key != Qt::Key_Left && key != Qt::Key_Right && key != Qt::Key_Up && key != Qt::Key_Down)
        return CSettingsDialog::eventFilter(watched, event);
    auto* widget = qobject_cast<QWidget*>(watched);
    const int focusId = FindControlId(this, widget);
    QWidget* control = GetDlgItem(focusId);
    if (!control || KeepsArrowKey(control, key))
        return CSettingsDialog::eventFilter(watched, event);
    const int next = m_focusGrid.Move(focusId, key);
    if (next <= 0)
        return CSettingsDialog::eventFilter(watched, event);
    // The tab reason makes a line edit select its text when the focus arrives, as it does for the
    // Tab key.
    if (QWidget* target = GetDlgItem(next))
        target->setFocus(Qt::TabFocusReason);
    // The key is used up here, so the control that had the focus does not act on it as well.
    return true;
}

void CSetDialogBase::OnSize(int width, int height)
{
    CSettingsDialog::OnSize(width, height);
    // Stays idle until a derived class has called FitButtonTexts once, which fills m_captions.
    if (!m_captions.isEmpty())
        FitButtonTexts();
}

namespace {

// The smallest a check box's font is made so that its words stay whole, as a share of the
// dialog's font.
constexpr qreal MIN_CAPTION_SCALE = 0.75;

struct BrokenCaption
{
    QStringList lines;
    bool fits = false;  // every line within the room and all of them within the height
};

// Breaks text (without its mnemonic mark) into lines of at most room pixels in font.
BrokenCaption Break(const QString& text, const QFont& font, int room, int height,
                    QTextOption::WrapMode mode)
{
    BrokenCaption broken;
    QTextLayout layout(text, font);
    QTextOption wrapping;
    wrapping.setWrapMode(mode);
    layout.setTextOption(wrapping);
    layout.beginLayout();
    bool within = true;
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        line.setLineWidth(std::max(room, 1));
        if (line.naturalTextWidth() > room + 1)
            within = false;
        broken.lines << text.mid(line.textStart(), line.textLength());
    }
    layout.endLayout();
    const int lines = int(broken.lines.size());
    broken.fits = within && QFontMetrics(font).lineSpacing() * lines <= height + 2;
    return broken;
}

// The lines joined by line feeds, with the mnemonic mark put back before the character at
// mnemonic (an index into the text without the mark; -1 for none).
QString JoinWithMark(const QStringList& lines, int mnemonic)
{
    QString joined;
    int at = 0;
    for (qsizetype i = 0; i < lines.size(); ++i) {
        QString line = lines[i];
        const int from = at;
        at += int(line.size());
        if (mnemonic >= from && mnemonic < at)
            line.insert(mnemonic - from, QLatin1Char('&'));
        if (i > 0)
            joined += QLatin1Char('\n');
        joined += line.trimmed();
    }
    return joined;
}

}  // namespace

void CSetDialogBase::FitButtonTexts()
{
    for (QWidget* widget : Controls().all) {
        auto* button = qobject_cast<QAbstractButton*>(widget);
        if (!button || !(qobject_cast<QCheckBox*>(button) || qobject_cast<QRadioButton*>(button)))
            continue;
        const int id = ControlIdOf(button);
        if (!m_captions.contains(id))
            m_captions.insert(id, button->text());
        // The caption is measured without its mnemonic mark, which is not drawn.
        QString text = m_captions.value(id).simplified();
        int mnemonic = -1;
        for (int i = 0; i + 1 < text.size(); ++i) {
            if (text.at(i) != QLatin1Char('&'))
                continue;
            if (text.at(i + 1) == QLatin1Char('&')) {
                ++i;
                continue;
            }
            mnemonic = i;
            text.remove(i, 1);
            break;
        }
        // The room beside the mark: the width less the indicator and its spacing.
        QStyleOptionButton option;
        option.initFrom(button);
        const int mark = style()->pixelMetric(QStyle::PM_IndicatorWidth, &option, button) +
                         style()->pixelMetric(QStyle::PM_CheckBoxLabelSpacing, &option, button);
        const int room = button->width() - mark - 4;
        // Lines break between words. A word wider than the room, or more lines than the
        // height holds, takes a smaller font (down to three quarters of the dialog's) rather
        // than a break inside the word; only a text that fits no such way, such as one
        // without spaces between its words (Japanese), breaks anywhere at the dialog's font.
        const QFont base = font();
        const bool points = base.pointSizeF() > 0;
        const qreal baseSize = points ? base.pointSizeF() : qreal(base.pixelSize());
        QFont chosen = base;
        BrokenCaption broken;
        for (qreal share = 1.0; share >= MIN_CAPTION_SCALE - 1e-6; share -= 0.025) {
            QFont candidate = base;
            if (points)
                candidate.setPointSizeF(baseSize * share);
            else
                candidate.setPixelSize(std::max(1, int(baseSize * share)));
            broken = Break(text, candidate, room, button->height(), QTextOption::WordWrap);
            if (broken.fits) {
                chosen = candidate;
                break;
            }
        }
        if (!broken.fits) {
            chosen = base;
            broken = Break(text, base, room, button->height(),
                           QTextOption::WrapAtWordBoundaryOrAnywhere);
        }
        if (button->font() != chosen)
            button->setFont(chosen);
        button->setText(JoinWithMark(broken.lines, mnemonic));
    }
}
