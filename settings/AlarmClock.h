// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "output/ActionRecord.h"

#include <QString>
#include <QStringList>
#include <QTimeZone>

#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

class CRegistryStore;
class IClock;

// One alarm at a time of day.
struct AlarmEntry
{
    QString id;  // digits, unique among the stored alarms
    int hour = 7;
    int minute = 0;
    uint32_t days = 0;  // AlarmTime day bits; 0 rings once
    QString label;
    bool enabled = true;
    uint32_t snoozeMinutes = 10;  // "Notify Again" silences it for this long
    // Occurrences are sought after this instant (UTC seconds): when the alarm was set, or the
    // occurrence that rang or was missed last.
    int64_t afterUtc = 0;
    int64_t snoozeUtc = 0;   // a snoozed alarm rings again at this instant; 0 for none
    int64_t ringingUtc = 0;  // the due time of the ring nobody has answered yet; 0 for none

    bool operator==(const AlarmEntry&) const = default;
};

// The alarms at a time of day: kept in the store, one key per alarm beside the end-point
// action it plays, and the instants at which they ring, on the wall clock of the local time
// zone. It runs no timer: the program asks for the next due instant, arms one timer for it,
// and polls when it comes; a poll rings what is due and tells, rather than rings, what was
// found more than LATE_SECONDS after its due time (the machine was off or the program not
// running). Every change is written to the store at once, so that a kill loses nothing,
// and an alarm ringing at a kill rings again at the next start when that is still in time.
class CAlarmClock
{
public:
    using ZoneSource = std::function<QTimeZone()>;

    static constexpr int64_t LATE_SECONDS = 10 * 60;
    static constexpr int MAX_LABEL_CHARS = 200;
    static constexpr uint32_t MAX_SNOOZE_MINUTES = 24 * 60;
    // The most alarms Add makes; a store that holds more (an import) keeps them all.
    static constexpr int MAX_ALARMS = 500;

    // zone: the zone the times of day are read in; empty is the system's, asked anew at each
    // computation so that a change of zone is followed.
    CAlarmClock(CRegistryStore& store, const IClock& clock, ZoneSource zone = {});

    // Reads every stored alarm. An alarm whose values cannot be used stays in the store as it
    // is and is left out of the list; problems then says which and why, one line each.
    void Load(QStringList* problems = nullptr);

    // The alarms sorted by time of day, then by id.
    const std::vector<AlarmEntry>& Alarms() const { return m_alarms; }
    const AlarmEntry* Find(const QString& id) const;

    // What is wrong with an alarm's values, empty when it can be kept.
    static QString Check(const AlarmEntry& entry);
    // Adds an alarm (its id and instants are given here) with its end-point action, and
    // returns its id; empty with why when it is refused.
    QString Add(AlarmEntry entry, const CActionRecord& action, QString* why);
    // Changes the alarm of entry.id; action null keeps its action. An alarm whose time, days
    // or switch change is sought again from now, and a pending snooze is dropped.
    bool Update(AlarmEntry entry, const CActionRecord* action, QString* why);
    bool Remove(const QString& id);
    // The stored action of an alarm, over defaults for what is not stored.
    CActionRecord Action(const QString& id, const CActionRecord& defaults) const;

    // When the alarm rings next (its snooze, else its next occurrence when it is on); -1 for
    // never.
    int64_t NextDueOf(const AlarmEntry& entry) const;
    struct Due
    {
        QString id;
        int64_t utc = -1;
    };
    // The earliest due instant of all alarms, or none.
    std::optional<Due> NextDue() const;

    struct Event
    {
        enum class Kind
        {
            Ring,
            Missed,
        };
        Kind kind = Kind::Ring;
        QString id;
        int64_t dueUtc = 0;
    };
    // Rings what is due now and tells what was missed; each alarm then waits for its next
    // occurrence (one that rings once is switched off). The events come in due order.
    std::vector<Event> Poll();

    // The alarms that ring now, in the order they began.
    const QStringList& Ringing() const { return m_ringing; }
    bool IsRinging(const QString& id) const { return m_ringing.contains(id); }
    // Ends a ring; false when the alarm does not ring.
    bool Stop(const QString& id);
    // Ends a ring and has it ring again after its snooze interval.
    bool Snooze(const QString& id);

    QTimeZone Zone() const;
    int64_t Now() const;

    // Where the alarms are kept: "Software\OLVAN APP\Tavrel\Alarms\<id>", with the action
    // in "...\<id>\EndAction".
    static QString KeyPath(const QString& id);
    static QString ActionKeyPath(const QString& id);
    static QString RootKey();

private:
    AlarmEntry* FindEntry(const QString& id);
    bool Write(const AlarmEntry& entry);
    void Sort();
    QString NewId() const;

    CRegistryStore& m_store;
    const IClock& m_clock;
    ZoneSource m_zone;
    std::vector<AlarmEntry> m_alarms;
    QStringList m_ringing;
};
