// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "count/CountModeList.h"

#include <QString>
#include <QStringList>

#include <utility>
#include <vector>

// The After Countdown list as a plain vector, in place of the combo box.
class CVectorCountModeList : public ICountModeList
{
public:
    void ResetContent() override
    {
        items.clear();
        // Clearing the strings alone would leave the old index pointing at an item that is gone;
        // -1 stands for no selection.
        selected = -1;
    }
    int AddString(const QString& text) override
    {
        // The data stays 0 until SetItemData fills it in. The index returned is the new item's
        // own: 0 for the first string, 2 for the third.
        items.push_back({text, 0});
        return static_cast<int>(items.size()) - 1;
    }
    // at() throws std::out_of_range for an index outside the list; -1 becomes a huge unsigned
    // index and throws too.
    void SetItemData(int index, int64_t data) override { items.at(index).second = data; }
    void SetCurSel(int index) override { selected = index; }
    int GetCurSel() const override { return selected; }
    int64_t GetItemData(int index) const override { return items.at(index).second; }
    int GetCount() const override { return static_cast<int>(items.size()); }

    std::vector<int64_t> Data() const
    {
        std::vector<int64_t> data;
        for (const auto& item : items)
            data.push_back(item.second);
        return data;
    }
    QStringList Texts() const
    {
        QStringList texts;
        for (const auto& item : items)
            texts.append(item.first);
        return texts;
    }

    std::vector<std::pair<QString, int64_t>> items;
    int selected = -1;
};
