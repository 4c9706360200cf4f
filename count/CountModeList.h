// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

#include <cstdint>

// The After Countdown list as the count fills and reads it: a drop-down list whose items
// carry a number that names their meaning. A combo box of the panels implements it; tests
// use a plain vector.
class ICountModeList
{
public:
    virtual ~ICountModeList() = default;

    virtual void ResetContent() = 0;
    // Appends an item; returns its index.
    virtual int AddString(const QString& text) = 0;
    virtual void SetItemData(int index, int64_t data) = 0;
    virtual void SetCurSel(int index) = 0;
    // The selected index, or -1 when nothing is selected.
    virtual int GetCurSel() const = 0;
    virtual int64_t GetItemData(int index) const = 0;
    virtual int GetCount() const = 0;
};
