// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "count/CountModeList.h"

#include <QPointer>

#include <QComboBox>

// The After Countdown list of a panel as the count fills and reads it: the panel's combo box
// (control 1128) with the meaning of each entry in its item data.
class CPanelModeList : public ICountModeList
{
public:
    explicit CPanelModeList(QComboBox* box = nullptr) : m_box(box) {}

    void SetBox(QComboBox* box) { m_box = box; }
    QComboBox* Box() const { return m_box; }

    void ResetContent() override;
    int AddString(const QString& text) override;
    void SetItemData(int index, int64_t data) override;
    void SetCurSel(int index) override;
    int GetCurSel() const override;
    int64_t GetItemData(int index) const override;
    int GetCount() const override;

    // The index of the first entry whose item data is data, or -1.
    int FindData(int64_t data) const;

private:
    QPointer<QComboBox> m_box;
};
