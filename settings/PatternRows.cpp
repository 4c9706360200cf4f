// SPDX-License-Identifier: GPL-3.0-or-later
#include "settings/PatternRows.h"

#include <algorithm>

// Turns a pattern's number list into rows and back, and edits the rows in between. m_view decides
// how a row's time is read, and SetView converts nothing, so a change of view needs a Save in the
// old view and then a Fill in the new one. Fill, Recompute, Delete and Add end with NormaliseEnd
// and then, when m_autoOnOff is set, ApplyAutoOnOff; TapStatus runs just the second and Toggle
// neither.
void CPatternRows::Fill(const std::vector<uint16_t>& numbers)
{
    m_rows.clear();
    // numbers[0] is the unit; the pairs follow, and a state without its time is dropped.
    const size_t pairs = numbers.empty() ? 0 : (numbers.size() - 1) / 2;
    m_rows.reserve(pairs);
    const auto state = [&](size_t pair) { return numbers[1 + 2 * pair]; };
    const auto point = [&](size_t pair) { return int(numbers[2 + 2 * pair]); };
    for (size_t pair = 0; pair < pairs; ++pair) {
        Row row;
        row.status = state(pair) == 1 ? Status::On : Status::Off;
        row.point = point(pair);
        if (m_view == View::PastTime) {
            row.time = row.point;
        } else if (pair + 1 < pairs) {
            // The length is the next point less this one: {unit, 1, 0, 0, 5, 0, 8} gives ON 5 and
            // OFF 3, and the last pair only closes the OFF.
            row.time = point(pair + 1) - row.point;
        } else if (state(pair) == 1) {
            // A last entry ON keeps the device on: it has no length.
            row.time = INFINITE_TIME;
        } else {
            // A last entry OFF is the end of the pattern, which this view does not list.
            break;
        }
        m_rows.push_back(row);
    }
    NormaliseEnd();
    if (m_autoOnOff)
        ApplyAutoOnOff();
}

std::vector<uint16_t> CPatternRows::Save(uint16_t unit)
{
    std::vector<uint16_t> numbers{unit};
    const auto push = [&](int state, int time) {
        numbers.push_back(static_cast<uint16_t>(state));
        numbers.push_back(static_cast<uint16_t>(time));
    };
    if (m_view == View::PastTime) {
        // Recompute sorts m_rows itself, so a Save in this view can change which entry an index
        // names. The test of the first row below relies on that order.
        Recompute();
        // A pass always starts at point 0; a list that starts later starts dark.
        if (!m_rows.empty() && m_rows.front().time != 0)
            push(0, 0);
        for (const Row& row : m_rows)
            push(row.status == Status::On ? 1 : 0, row.time);
        return numbers;
    }
    // Lengths are summed afresh, since Delete leaves row.point as it was. ON 5, OFF 3 is written
    // as 1, 0, 0, 5 and the closing 0, 8, which Fill reads back as the same two rows.
    int point = 0;
    bool open = false;
    for (const Row& row : m_rows) {
        push(row.status == Status::On ? 1 : 0, point);
        if (row.time == INFINITE_TIME)
            open = true;
        else if (!open)
            point += row.time;
    }
    // The end of the last entry is an entry OFF of its own, unless the last stays on.
    if (!m_rows.empty() && !open)
        push(0, point);
    return numbers;
}

void CPatternRows::NormaliseEnd()
{
    const int n = Count();
    for (int i = 0; i + 1 < n; ++i) {
        if (m_rows[size_t(i)].status == Status::End)
            m_rows[size_t(i)].status = Status::Off;
    }
    // This has to come before ApplyAutoOnOff: ON, OFF, OFF becomes ON, OFF, END here and stays so,
    // while auto ON/OFF alone would turn the last row ON.
    if (m_view == View::PastTime && n >= 2 && m_rows[size_t(n - 1)].status == Status::Off &&
        m_rows[size_t(n - 2)].status == Status::Off)
        m_rows[size_t(n - 1)].status = Status::End;
}

void CPatternRows::ApplyAutoOnOff()
{
    const int n = Count();
    for (int i = 1; i < n; ++i) {
        // The row above may have been changed one step earlier, so a change runs down the list:
        // ON, ON, OFF becomes ON, OFF, ON.
        const Status above = m_rows[size_t(i - 1)].status;
        Status& status = m_rows[size_t(i)].status;
        if (status == Status::End ? i + 1 < n : status == above)
            status = above == Status::On ? Status::Off : Status::On;
    }
}

void CPatternRows::Recompute()
{
    int sum = 0;
    for (Row& row : m_rows) {
        if (m_view == View::PastTime) {
            row.point = row.time;
        } else {
            row.point = sum;
            if (row.time != INFINITE_TIME)
                sum += row.time;
        }
    }
    // Rows can share a point, as those after an Infinite row or a zero length do; a stable sort
    // keeps them in their present order.
    std::stable_sort(m_rows.begin(), m_rows.end(),
                     [](const Row& a, const Row& b) { return a.point < b.point; });
    NormaliseEnd();
    if (m_autoOnOff)
        ApplyAutoOnOff();
}

void CPatternRows::TapStatus(int row)
{
    if (!IsRow(row))
        return;
    Row& tapped = m_rows[size_t(row)];
    if (tapped.status != Status::On) {
        tapped.status = Status::On;
    } else if (m_view == View::PastTime && row == Count() - 1 && row > 0 &&
               m_rows[size_t(row - 1)].status == Status::Off) {
        tapped.status = Status::End;
    } else {
        tapped.status = Status::Off;
    }
    // When the rows already alternate, a changed first row flips those below it in turn, while a
    // change lower down is turned back unless it moves the last row to or from END.
    if (m_autoOnOff)
        ApplyAutoOnOff();
}

void CPatternRows::Toggle(std::vector<int> rows)
{
    if (rows.empty()) {
        for (int i = 0; i < Count(); ++i)
            rows.push_back(i);
    }
    // An index given twice would swap its row twice and leave it unchanged, so duplicates go
    // first.
    std::sort(rows.begin(), rows.end());
    rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
    for (int i : rows) {
        if (!IsRow(i))
            continue;
        Status& status = m_rows[size_t(i)].status;
        if (status != Status::End)
            status = Opposite(status);
    }
}

void CPatternRows::Delete(std::vector<int> rows)
{
    // Highest index first, so that an erase does not shift rows still to be deleted: for 1 and 3,
    // erasing 1 first would make 3 name the old row 4.
    std::sort(rows.begin(), rows.end(), std::greater<int>());
    rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
    for (int i : rows) {
        if (IsRow(i))
            m_rows.erase(m_rows.begin() + i);
    }
    NormaliseEnd();
    if (m_autoOnOff)
        ApplyAutoOnOff();
}

int CPatternRows::InsertPlace(const std::vector<int>& selected) const
{
    int last = -1;
    for (int i : selected) {
        if (IsRow(i))
            last = std::max(last, i);
    }
    return last < 0 ? Count() : last + 1;
}

bool CPatternRows::AddNeedsFiniteLast(int place) const
{
    return m_view == View::TimeInterval && place >= Count() && !m_rows.empty() &&
           m_rows.back().time == INFINITE_TIME;
}

int CPatternRows::DefaultTime(int place) const
{
    place = std::clamp(place, 0, Count());
    if (place == 0)
        return m_view == View::TimeInterval ? 1 : 0;
    // The row above gives its number; an Infinite row has none, so the nearest number above
    // it counts (1 when there is none).
    int time = m_view == View::TimeInterval ? 1 : 0;
    for (int i = place - 1; i >= 0; --i) {
        if (m_rows[size_t(i)].time != INFINITE_TIME) {
            time = m_rows[size_t(i)].time;
            break;
        }
    }
    if (m_view == View::PastTime && place == Count() - 1)
        time += 5;
    return std::clamp(time, 0, MAX_TIME);
}

int CPatternRows::Add(int place)
{
    place = std::clamp(place, 0, Count());
    // Taken before the insertion, as DefaultTime and AddNeedsFiniteLast both compare place with
    // the old Count(). Adding below ON 5, OFF 3, ON Infinite finds 3, which goes to the Infinite
    // row and to the new one.
    const int time = DefaultTime(place);
    if (AddNeedsFiniteLast(place))
        m_rows.back().time = time;
    Row row;
    row.time = time;
    if (m_rows.empty())
        row.status = Status::On;
    else
        row.status = Opposite(m_rows[size_t(place == 0 ? 0 : place - 1)].status);
    m_rows.insert(m_rows.begin() + place, row);
    // The points follow the times, but the new row keeps the place the user gave it.
    int sum = 0;
    // Recompute would sort here: in Past Time, a row added between 10 and 12 starts at 15 and
    // would move below 12, so the returned place would name another row.
    for (Row& each : m_rows) {
        each.point = m_view == View::PastTime ? each.time : sum;
        if (each.time != INFINITE_TIME)
            sum += each.time;
    }
    NormaliseEnd();
    if (m_autoOnOff)
        ApplyAutoOnOff();
    return place;
}

void CPatternRows::SetRow(int row, Status status, int time)
{
    if (!IsRow(row))
        return;
    m_rows[size_t(row)].status = status;
    m_rows[size_t(row)].time = time;
    m_rows[size_t(row)].point = time;
    // Sets every point again for the current view, and in Past Time may move the edited row, so
    // the caller's index can name another entry afterwards.
    Recompute();
}
