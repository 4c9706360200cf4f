// SPDX-License-Identifier: GPL-3.0-or-later
// Fills the pattern dialog's rows from an arbitrary stored number list, in both views and
// with or without auto ON/OFF, and edits them with the operations the bytes after it choose.
// After every step only the last row may be END; the rows saved and filled again save the
// same list.
#include "settings/PatternRows.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

namespace {

void CheckEnd(const CPatternRows& rows)
{
    for (int i = 0; i + 1 < rows.Count(); ++i) {
        if (rows.At(i).status == CPatternRows::Status::End)
            std::abort();
    }
}

void CheckRoundTrip(CPatternRows& rows)
{
    const std::vector<uint16_t> saved = rows.Save(1);
    CPatternRows again;
    again.SetView(rows.GetView());
    again.SetAutoOnOff(rows.GetAutoOnOff());
    again.Fill(saved);
    const std::vector<uint16_t> savedAgain = again.Save(1);
    CPatternRows third;
    third.SetView(rows.GetView());
    third.SetAutoOnOff(rows.GetAutoOnOff());
    third.Fill(savedAgain);
    if (third.Save(1) != savedAgain)
        std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 3)
        return 0;
    const uint8_t flags = data[0];
    // The stored list: as many 16-bit numbers as the second byte says, the rest are edits.
    const size_t numbers = std::min<size_t>(data[1], (size - 2) / 2);
    std::vector<uint16_t> stored;
    for (size_t i = 0; i < numbers; ++i)
        stored.push_back(uint16_t(data[2 + 2 * i] | data[3 + 2 * i] << 8));
    const uint8_t* edit = data + 2 + 2 * numbers;
    const uint8_t* end = data + size;

    CPatternRows rows;
    rows.SetView(flags & 1 ? CPatternRows::View::PastTime : CPatternRows::View::TimeInterval);
    rows.SetAutoOnOff((flags & 2) != 0);
    rows.Fill(stored);
    CheckEnd(rows);
    CheckRoundTrip(rows);

    while (end - edit >= 3) {
        const uint8_t op = edit[0];
        const int row = rows.Count() > 0 ? edit[1] % rows.Count() : 0;
        const int time = edit[2] == 0xFF ? CPatternRows::INFINITE_TIME
                                         : (edit[2] * 257) % (CPatternRows::MAX_TIME + 1);
        edit += 3;
        switch (op % 7) {
        case 0:
            if (rows.Count() > 0)
                rows.TapStatus(row);
            break;
        case 1:
            rows.Toggle(rows.Count() > 0 ? std::vector<int>{row} : std::vector<int>{});
            break;
        case 2:
            if (rows.Count() > 0)
                rows.Delete({row, row});
            break;
        case 3: {
            const int place =
                rows.InsertPlace(rows.Count() > 0 ? std::vector<int>{row} : std::vector<int>{});
            rows.AddNeedsFiniteLast(place);
            rows.DefaultTime(place);
            if (rows.Count() < 200)
                rows.Add(place);
            break;
        }
        case 4:
            if (rows.Count() > 0)
                rows.SetRow(row, CPatternRows::Status(op / 7 % 3), time);
            break;
        case 5:
            rows.SetView(rows.GetView() == CPatternRows::View::PastTime
                             ? CPatternRows::View::TimeInterval
                             : CPatternRows::View::PastTime);
            rows.Recompute();
            break;
        case 6:
            rows.SetAutoOnOff(!rows.GetAutoOnOff());
            rows.Recompute();
            break;
        }
        CheckEnd(rows);
    }
    CheckRoundTrip(rows);
    return 0;
}
