// SPDX-License-Identifier: GPL-3.0-or-later
#include "panels/PanelModeList.h"

#include "count/TimerCount.h"

#include <QComboBox>
#include <QSignalBlocker>
#include <QStandardItemModel>

void CPanelModeList::ResetContent()
{
    if (!m_box)
        return;
    const QSignalBlocker blocker(m_box);
    m_box->clear();
}

int CPanelModeList::AddString(const QString& text)
{
    if (!m_box)
        return -1;
    const QSignalBlocker blocker(m_box);
    m_box->addItem(text);
    return m_box->count() - 1;
}

void CPanelModeList::SetItemData(int index, int64_t data)
{
    if (!m_box || index < 0 || index >= m_box->count())
        return;
    m_box->setItemData(index, QVariant::fromValue<qlonglong>(data), Qt::UserRole);
    // The separator is no entry: the open list does not let the pointer pick it, and the
    // keys step past it, as they do past the separators of any list.
    if (auto* model = qobject_cast<QStandardItemModel*>(m_box->model())) {
        if (QStandardItem* item = model->item(index)) {
            const Qt::ItemFlags entry = Qt::ItemIsSelectable | Qt::ItemIsEnabled;
            item->setFlags(data == CTimerCount::DATA_SEPARATOR ? item->flags() & ~entry
                                                               : item->flags() | entry);
        }
    }
}

void CPanelModeList::SetCurSel(int index)
{
    if (!m_box)
        return;
    // A selection set by the program is not the user's choice, so no change is reported.
    const QSignalBlocker blocker(m_box);
    m_box->setCurrentIndex(index >= 0 && index < m_box->count() ? index : -1);
}

int CPanelModeList::GetCurSel() const
{
    return m_box ? m_box->currentIndex() : -1;
}

int64_t CPanelModeList::GetItemData(int index) const
{
    if (!m_box || index < 0 || index >= m_box->count())
        return 0;
    return m_box->itemData(index, Qt::UserRole).toLongLong();
}

int CPanelModeList::GetCount() const
{
    return m_box ? m_box->count() : 0;
}

int CPanelModeList::FindData(int64_t data) const
{
    for (int i = 0; i < GetCount(); ++i) {
        if (GetItemData(i) == data)
            return i;
    }
    return -1;
}
