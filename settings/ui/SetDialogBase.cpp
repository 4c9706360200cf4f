/*
 * Routes commands and arrow keys for the option dialogs and wraps the captions of their check
 * boxes and radio buttons. OK and Cancel go to the settings dialog, other commands to
 * OnControlCommand of the derived class. Once SetupFocusGrid has run, key presses of the child
 * widgets pass through eventFilter, which asks KeepsArrowKey whether the control needs the key and
 * otherwise moves the focus over the grid.
 */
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

void CSetDialogBase::FitButtonTexts()
{
    for (QWidget* widget : Controls().all) {
        auto* button = qobject_cast<QAbstractButton*>(widget);
        if (!button || !(qobject_cast<QCheckBox*>(button) || qobject_cast<QRadioButton*>(button)))
            continue;
        const int id = ControlIdOf(button);
        // The caption is kept on the first run and later runs break that text again. Starting from
        // the wrapped text would turn a break inside a word into a space, through simplified().
        if (!m_captions.contains(id))
            m_captions.insert(id, button->text());
        const QString caption = m_captions.value(id);
        // The room beside the mark: the width less the indicator and its spacing.
        QStyleOptionButton option;
        option.initFrom(button);
        const int mark = style()->pixelMetric(QStyle::PM_IndicatorWidth, &option, button) +
                         style()->pixelMetric(QStyle::PM_CheckBoxLabelSpacing, &option, button);
        // A button 200 wide with a 16 pixel mark and 6 of spacing leaves 200 - 22 - 4 = 174 for
        // the text.
        const int room = button->width() - mark - 4;
        // Lines break between words, and anywhere in texts without spaces between their
        // words (Japanese) or where a word alone is wider than the room.
        QStringList lines;
        QTextLayout layout(caption.simplified(), button->font());
        QTextOption wrapping;
        wrapping.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
        layout.setTextOption(wrapping);
        layout.beginLayout();
        for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
            line.setLineWidth(std::max(room, 1));
            lines << layout.text().mid(line.textStart(), line.textLength()).trimmed();
        }
        layout.endLayout();
        button->setText(lines.join(u'\n'));
    }
}
