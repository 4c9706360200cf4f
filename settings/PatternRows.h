// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

// The entries of one LED or vibration pattern as the pattern editor lists them, without any
// window: a row per entry with its status (ON, OFF or END) and its time, shown either as the
// point from the start of the pass (Past Time) or as the length of the entry (Time Interval).
// It turns a stored number list (unit first, then state and time point pairs) into rows and
// back, and keeps the rules the editor applies after every change.
class CPatternRows
{
public:
    enum class View
    {
        TimeInterval = 0,
        PastTime = 1,
    };
    enum class Status
    {
        On,
        Off,
        End,
    };
    // The time of the last Time Interval row that keeps the device on for good.
    static constexpr int INFINITE_TIME = -1;
    // The largest time a row takes, in units.
    static constexpr int MAX_TIME = 0x8FFF;

    struct Row
    {
        Status status = Status::On;
        int time = 0;   // the number shown, in units; INFINITE_TIME for "Infinite"
        int point = 0;  // the entry's time point from the start of the pass, in units
    };

    View GetView() const { return m_view; }
    void SetView(View view) { m_view = view; }
    bool GetAutoOnOff() const { return m_autoOnOff; }
    void SetAutoOnOff(bool on) { m_autoOnOff = on; }

    // Rows from a number list (numbers[0] the unit, ignored here), in the current view; then
    // the END rule and, if on, auto ON/OFF.
    void Fill(const std::vector<uint16_t>& numbers);
    // The number list of the rows with unit first. Past Time rows are put in order first.
    std::vector<uint16_t> Save(uint16_t unit);

    // Every END but the last becomes OFF; in Past Time view a last pair OFF, OFF ends in END.
    void NormaliseEnd();
    // Each row from the second on differs from the one above it; the last may keep END.
    void ApplyAutoOnOff();
    // The time points from the shown times, the rows in the order of their points, then the
    // END rule and auto ON/OFF if on.
    void Recompute();

    // A tap on a row's status: ON becomes OFF (END for the last Past Time row below an OFF
    // row), anything else ON; then auto ON/OFF if on.
    void TapStatus(int row);
    // Toggle of the given rows (all when empty): ON and OFF swap, END stays.
    void Toggle(std::vector<int> rows);
    // Deletes the rows (any order, duplicates allowed), then the END rule and auto ON/OFF.
    void Delete(std::vector<int> rows);

    // Where Add puts a new row: after the last selected row, or at the end without one.
    int InsertPlace(const std::vector<int>& selected) const;
    // Adding at the end below an Infinite row first needs the user's consent: the Infinite
    // row is given a number. True when that is the case for place.
    bool AddNeedsFiniteLast(int place) const;
    // The time a new row at place starts with.
    int DefaultTime(int place) const;
    // Inserts the new row at place (the Infinite row above it, if any, takes the default time
    // first); returns its index.
    int Add(int place);
    // Writes a status and a time into a row and recomputes.
    void SetRow(int row, Status status, int time);

    int Count() const { return static_cast<int>(m_rows.size()); }
    bool IsRow(int row) const { return row >= 0 && row < Count(); }
    const Row& At(int row) const { return m_rows[static_cast<size_t>(row)]; }
    const std::vector<Row>& Rows() const { return m_rows; }

private:
    static Status Opposite(Status status)
    {
        return status == Status::On ? Status::Off : Status::On;
    }

    View m_view = View::TimeInterval;
    bool m_autoOnOff = true;
    std::vector<Row> m_rows;
};
