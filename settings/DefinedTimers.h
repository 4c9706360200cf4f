// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "count/CountMode.h"
#include "output/ActionRecord.h"

#include <QString>

#include <cstdint>
#include <optional>
#include <vector>

class CRegistryStore;

// A saved timer of the Custom Alarm panel: a name, a time, the After Countdown mode with its
// snooze interval, and optionally an end-point action of its own (kept beside it in the
// store, in the values every action record is kept in).
struct DefinedTimer
{
    QString id;  // "button1" to "button3" for the panel's buttons, digits for the list
    QString name;
    uint32_t durationMs = 0;
    uint32_t mode = COUNT_MODE_STOP;
    uint32_t snoozeIntervalMs = 0;  // Snooze only; 0 for the other modes
    bool ownAction = false;

    bool operator==(const DefinedTimer&) const = default;
};

// What is wrong with a defined timer's values.
enum class DefinedTimerProblem
{
    None,
    Name,          // empty, or longer than MAX_NAME_CHARS
    Duration,      // below one second, above MAX_DURATION_MS, or not whole seconds
    Mode,          // no After Countdown mode
    SnoozeInterval,  // Snooze without an interval from one second to MAX_SNOOZE_MS
};

// The defined timers: the three of the panel's buttons and those of its list, kept in the
// store ("Software\OLVAN APP\Tavrel\DefinedTimers\<id>", the action in "...\<id>\EndAction"),
// so they are exported and imported with the other settings. Every change is written at
// once. A stored timer whose values cannot be used stays in the store as it is and is left
// out; so do the list's timers beyond MAX_LISTED, which an import may have brought.
class CDefinedTimers
{
public:
    static constexpr int BUTTONS = 3;
    static constexpr int MAX_NAME_CHARS = 64;
    static constexpr uint32_t MAX_DURATION_MS = (99u * 3600u + 59u * 60u + 59u) * 1000u;
    static constexpr uint32_t MAX_SNOOZE_MS = 24u * 3600u * 1000u;
    // The most timers the list shows and Add makes.
    static constexpr int MAX_LISTED = 500;

    explicit CDefinedTimers(CRegistryStore& store);

    struct LoadReport
    {
        int unusable = 0;  // stored timers left out because their values cannot be used
        int unlisted = 0;  // list timers after the first MAX_LISTED usable ones, not read
    };
    LoadReport Load();

    // The timer of button index (0 to 2), or null when the button holds none.
    const DefinedTimer* Button(int index) const;
    // The list's timers in the order they were added.
    const std::vector<DefinedTimer>& Listed() const { return m_listed; }
    const DefinedTimer* Find(const QString& id) const;

    static DefinedTimerProblem Check(const DefinedTimer& timer);
    static QString ButtonId(int index);

    // Writes the timer of timer.id (a button's, or a listed one's), with action as its own
    // end-point action, or without one when action is null. False, with the problem, when
    // the values cannot be kept or the store did not take them (problem None then).
    bool Save(DefinedTimer timer, const CActionRecord* action, DefinedTimerProblem* problem);
    // Adds a timer to the list; its id is given here. Empty when it was refused: the values
    // (problem), a full list (problem None, IsListFull), or the store.
    QString Add(DefinedTimer timer, const CActionRecord* action, DefinedTimerProblem* problem);
    bool IsListFull() const { return int(m_listed.size()) >= MAX_LISTED; }
    bool Rename(const QString& id, const QString& name, DefinedTimerProblem* problem);
    bool Remove(const QString& id);
    // The timer's own end-point action, values it lacks taken from defaults; none when it
    // has none.
    std::optional<CActionRecord> OwnAction(const QString& id, const CActionRecord& defaults) const;

    static QString RootKey();
    static QString KeyPath(const QString& id);
    static QString ActionKeyPath(const QString& id);

private:
    DefinedTimer* FindEntry(const QString& id);
    // The timer of the store key, or none when its values cannot be used.
    std::optional<DefinedTimer> Read(const QString& key, const QString& id, bool ownAction) const;
    bool Write(const DefinedTimer& timer, const CActionRecord* action);
    QString NewId() const;

    CRegistryStore& m_store;
    std::optional<DefinedTimer> m_buttons[BUTTONS];
    std::vector<DefinedTimer> m_listed;
};

// "1:30:00" for 90 minutes, "03:00" for 3 minutes: a defined timer's time as its button and
// list entry show it.
QString DefinedTimerTimeText(uint32_t durationMs);
// "Tea (03:00)": the text of a defined timer's button and list entry.
QString DefinedTimerEntryText(const DefinedTimer& timer);
