#include "panels/PanelModeList.h"

#include <QComboBox>
#include <QSignalBlocker>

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
    if (m_box && index >= 0 && index < m_box->count())
        m_box->setItemData(index, QVariant::fromValue<qlonglong>(data), Qt::UserRole);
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
