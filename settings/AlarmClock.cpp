// SPDX-License-Identifier: GPL-3.0-or-later
#include "settings/AlarmClock.h"

#include "platform/clock/Clock.h"
#include "platform/store/RegistryStore.h"
#include "settings/AlarmTime.h"
#include "settings/SettingNames.h"

#include <QRegularExpression>

#include <algorithm>

namespace {

// Keeps the alarm list in step with the store and decides at each poll which alarms ring and which
// were missed. Load fills the list and empties m_ringing, so it comes before the other calls. Add,
// Update and Remove touch the list only once the store has taken the change, while Poll, Stop and
// Snooze change the entry first and then write it. An entry's ringingUtc is stored but m_ringing
// lives in memory only, and a ringingUtc without its id in m_ringing is how Poll recognises a ring
// left over from an earlier run.
const QString TIME = QStringLiteral("TIME");
const QString DAYS = QStringLiteral("DAYS");
const QString LABEL = QStringLiteral("LABEL");
const QString ENABLED = QStringLiteral("ENABLED");
const QString SNOOZE_MINUTES = QStringLiteral("SNOOZE_MINUTES");
const QString AFTER_UTC = QStringLiteral("AFTER_UTC");
const QString SNOOZE_UTC = QStringLiteral("SNOOZE_UTC");
const QString RINGING_UTC = QStringLiteral("RINGING_UTC");

// An id names a key of the store, so it is digits only: nothing given from outside can
// reach another key through it.
bool IsId(const QString& id)
{
    // Nine digits at most also keep toLongLong in NewId well within its range.
    static const QRegularExpression digits(QStringLiteral("^[0-9]{1,9}$"));
    return digits.match(id).hasMatch();
}

// The instants are kept as unsigned 32-bit seconds, which reach into 2106.
uint32_t StoredInstant(int64_t utc)
{
    // 0 is read back as "none", so a larger instant is capped rather than wrapped: 4294967296
    // would otherwise be stored as 0.
    return utc <= 0 ? 0u : uint32_t(std::min<int64_t>(utc, UINT32_MAX));
}

}  // namespace

CAlarmClock::CAlarmClock(CRegistryStore& store, const IClock& clock, ZoneSource zone)
    : m_store(store), m_clock(clock), m_zone(std::move(zone))
{
}

QString CAlarmClock::RootKey()
{
    return QLatin1String(SettingNames::PROFILE_ROOT) + QStringLiteral("\\Alarms");
}

QString CAlarmClock::KeyPath(const QString& id)
{
    return RootKey() + QLatin1Char('\\') + id;
}

QString CAlarmClock::ActionKeyPath(const QString& id)
{
    return KeyPath(id) + QStringLiteral("\\EndAction");
}

QTimeZone CAlarmClock::Zone() const
{
    return m_zone ? m_zone() : QTimeZone::systemTimeZone();
}

int64_t CAlarmClock::Now() const
{
    return m_clock.NowUtcSeconds();
}

// Reports only the first problem found. Load, Add and Update all pass through here, so the list
// holds no entry that fails these tests.
QString CAlarmClock::Check(const AlarmEntry& entry)
{
    if (entry.hour < 0 || entry.hour > 23 || entry.minute < 0 || entry.minute > 59)
        return QStringLiteral("the time %1:%2 is no time of day (00:00 to 23:59)")
            .arg(entry.hour)
            .arg(entry.minute, 2, 10, QLatin1Char('0'));
    // A bit above the seven days is refused: 0x80 & ~0x7F leaves 0x80. A value of 0 passes, as an
    // alarm that rings once.
    if ((entry.days & ~AlarmTime::ALL_DAYS) != 0)
        return QStringLiteral("the days 0x%1 name days outside the week").arg(entry.days, 0, 16);
    if (entry.label.size() > MAX_LABEL_CHARS)
        return QStringLiteral("the label has %1 characters; a label may have at most %2")
            .arg(entry.label.size())
            .arg(MAX_LABEL_CHARS);
    // With 0 minutes a snoozed alarm would be due again at the very next poll.
    if (entry.snoozeMinutes < 1 || entry.snoozeMinutes > MAX_SNOOZE_MINUTES)
        return QStringLiteral("the snooze interval of %1 minutes is not from 1 to %2 minutes")
            .arg(entry.snoozeMinutes)
            .arg(MAX_SNOOZE_MINUTES);
    return QString();
}

void CAlarmClock::Load(QStringList* problems)
{
    m_alarms.clear();
    const QString prefix = RootKey() + QLatin1Char('\\');
    for (const QString& key : m_store.Keys()) {
        // Registry key names ignore case, so the prefix must be compared that way too. Its
        // trailing backslash keeps the root key itself out.
        if (!key.startsWith(prefix, Qt::CaseInsensitive))
            continue;
        const QString id = key.mid(prefix.size());
        if (id.contains(QLatin1Char('\\')))
            continue;  // an alarm's action
        const auto tell = [&](const QString& why) {
            if (problems)
                *problems << QStringLiteral("the stored alarm %1 is kept as it is but not used: %2")
                                 .arg(id.left(40), why);
        };
        if (!IsId(id)) {
            tell(QStringLiteral("its name is no number"));
            continue;
        }
        AlarmEntry entry;
        entry.id = id;
        const std::optional<QString> time = m_store.ReadString(key, TIME);
        QString why;
        if (!time) {
            tell(QStringLiteral("it has no time"));
            continue;
        }
        if (!AlarmTime::ParseTime(*time, &entry.hour, &entry.minute, &why)) {
            tell(why);
            continue;
        }
        // Apart from the time, a missing value falls back to a default: rings once, no label,
        // switched on, and the struct's own 10 minutes of snooze.
        entry.days = m_store.ReadDword(key, DAYS).value_or(0);
        entry.label = m_store.ReadString(key, LABEL).value_or(QString());
        entry.enabled = m_store.ReadDword(key, ENABLED).value_or(1) != 0;
        entry.snoozeMinutes = m_store.ReadDword(key, SNOOZE_MINUTES).value_or(entry.snoozeMinutes);
        // An alarm written without one (by hand, an import) is sought from now.
        entry.afterUtc = m_store.ReadDword(key, AFTER_UTC).value_or(0);
        // Left at 0, the search would start in 1970 and the next poll would report an occurrence
        // from that year as missed.
        if (entry.afterUtc == 0)
            entry.afterUtc = Now();
        entry.snoozeUtc = m_store.ReadDword(key, SNOOZE_UTC).value_or(0);
        entry.ringingUtc = m_store.ReadDword(key, RINGING_UTC).value_or(0);
        why = Check(entry);
        if (!why.isEmpty()) {
            tell(why);
            continue;
        }
        m_alarms.push_back(std::move(entry));
    }
    // A ring that was on when the program ended is answered by the next poll.
    m_ringing.clear();
    Sort();
}

void CAlarmClock::Sort()
{
    std::sort(m_alarms.begin(), m_alarms.end(), [](const AlarmEntry& a, const AlarmEntry& b) {
        if (a.hour != b.hour)
            return a.hour < b.hour;
        if (a.minute != b.minute)
            return a.minute < b.minute;
        // A shorter id sorts first, which puts plain numbers in numeric order without converting
        // them: "9" comes before "10", where a text comparison would reverse them.
        return a.id.size() != b.id.size() ? a.id.size() < b.id.size() : a.id < b.id;
    });
}

// The pointer goes into m_alarms, so it must not be kept across a call that adds, removes, sorts
// or reloads alarms.
const AlarmEntry* CAlarmClock::Find(const QString& id) const
{
    const auto found = std::find_if(m_alarms.begin(), m_alarms.end(),
                                    [&](const AlarmEntry& entry) { return entry.id == id; });
    return found == m_alarms.end() ? nullptr : &*found;
}

AlarmEntry* CAlarmClock::FindEntry(const QString& id)
{
    return const_cast<AlarmEntry*>(std::as_const(*this).Find(id));
}

QString CAlarmClock::NewId() const
{
    // Above every id in the store, those of alarms left out of the list among them, so that
    // a new alarm never takes the key of one the user still has.
    qint64 highest = 0;
    for (const QString& id : m_store.SubkeyNames(RootKey())) {
        if (IsId(id))
            highest = std::max(highest, id.toLongLong());
    }
    for (const AlarmEntry& entry : m_alarms)
        highest = std::max(highest, entry.id.toLongLong());
    // With ids 1, 2 and 7 in use the new one is 8; with none it is 1.
    return QString::number(highest + 1);
}

// Add and Update call this inside a batch of their own, so that the entry and its action are
// covered by one outer EndBatch, whose result they test.
bool CAlarmClock::Write(const AlarmEntry& entry)
{
    const QString key = KeyPath(entry.id);
    m_store.BeginBatch();
    m_store.WriteString(key, TIME, AlarmTime::TimeText(entry.hour, entry.minute));
    m_store.WriteDword(key, DAYS, entry.days);
    m_store.WriteString(key, LABEL, entry.label);
    m_store.WriteDword(key, ENABLED, entry.enabled ? 1 : 0);
    m_store.WriteDword(key, SNOOZE_MINUTES, entry.snoozeMinutes);
    m_store.WriteDword(key, AFTER_UTC, StoredInstant(entry.afterUtc));
    m_store.WriteDword(key, SNOOZE_UTC, StoredInstant(entry.snoozeUtc));
    m_store.WriteDword(key, RINGING_UTC, StoredInstant(entry.ringingUtc));
    return m_store.EndBatch();
}

QString CAlarmClock::Add(AlarmEntry entry, const CActionRecord& action, QString* why)
{
    *why = Check(entry);
    if (!why->isEmpty())
        return QString();
    if (int(m_alarms.size()) >= MAX_ALARMS) {
        *why = QStringLiteral("there are %1 alarms already, the most Tavrel keeps; delete one "
                              "first")
                   .arg(m_alarms.size());
        return QString();
    }
    entry.id = NewId();
    // Occurrences are sought strictly after this instant: an alarm for 07:30 added at 07:30:20
    // first rings on a later day instead of at once.
    entry.afterUtc = Now();
    entry.snoozeUtc = 0;
    entry.ringingUtc = 0;
    m_store.BeginBatch();
    Write(entry);
    action.SaveAction(m_store, ActionKeyPath(entry.id));
    if (!m_store.EndBatch()) {
        *why = QStringLiteral("the alarm could not be saved: %1").arg(m_store.WriteProblem());
        // Clears away whatever part of the new alarm was written, so that the next Load does not
        // find an alarm whose Add was refused. The problem text is fetched before this further
        // store call.
        m_store.DeleteKey(KeyPath(entry.id));
        return QString();
    }
    m_alarms.push_back(entry);
    Sort();
    return entry.id;
}

bool CAlarmClock::Update(AlarmEntry entry, const CActionRecord* action, QString* why)
{
    AlarmEntry* stored = FindEntry(entry.id);
    if (!stored) {
        *why = QStringLiteral("there is no alarm %1").arg(entry.id.left(40));
        return false;
    }
    *why = Check(entry);
    if (!why->isEmpty())
        return false;
    // A new label or snooze interval alone leaves the schedule as it was. A moved alarm must start
    // from now: one last rung at 09:00 yesterday and set to 07:00 at 08:00 today would otherwise
    // find today's 07:00, an hour past, and be reported as missed.
    const bool moved = entry.hour != stored->hour || entry.minute != stored->minute ||
                       entry.days != stored->days || entry.enabled != stored->enabled;
    entry.afterUtc = moved ? Now() : stored->afterUtc;
    entry.snoozeUtc = moved ? 0 : stored->snoozeUtc;
    // The caller's value is ignored, so an edit neither starts nor ends a ring.
    entry.ringingUtc = stored->ringingUtc;
    m_store.BeginBatch();
    Write(entry);
    if (action)
        action->SaveAction(m_store, ActionKeyPath(entry.id));
    if (!m_store.EndBatch()) {
        *why = QStringLiteral("the alarm could not be saved: %1").arg(m_store.WriteProblem());
        return false;
    }
    *stored = entry;
    // Sorting moves entries about, so stored may point to another alarm from here on.
    Sort();
    return true;
}

bool CAlarmClock::Remove(const QString& id)
{
    const auto found = std::find_if(m_alarms.begin(), m_alarms.end(),
                                    [&](const AlarmEntry& entry) { return entry.id == id; });
    if (found == m_alarms.end())
        return false;
    // The store goes first: when the key cannot be deleted, the alarm stays in the list and does
    // not come back as a surprise at the next Load.
    if (!m_store.DeleteKey(KeyPath(id)))
        return false;
    m_alarms.erase(found);
    m_ringing.removeAll(id);
    return true;
}

CActionRecord CAlarmClock::Action(const QString& id, const CActionRecord& defaults) const
{
    CActionRecord record(defaults);
    // An id that is not all digits never becomes a key path; the caller gets the plain defaults.
    if (IsId(id))
        record.LoadAction(m_store, ActionKeyPath(id), &defaults);
    return record;
}

int64_t CAlarmClock::NextDueOf(const AlarmEntry& entry) const
{
    // The snooze is looked at before the switch because Poll has already switched off an alarm
    // that rings once. Tested the other way round, its snooze would never ring.
    if (entry.snoozeUtc > 0)
        return entry.snoozeUtc;
    if (!entry.enabled)
        return -1;
    // Sought from afterUtc and not from now, so the result may lie in the past. That is how Poll
    // notices an occurrence that went by.
    return AlarmTime::NextOccurrence(entry.hour, entry.minute, entry.days, entry.afterUtc, Zone());
}

std::optional<CAlarmClock::Due> CAlarmClock::NextDue() const
{
    std::optional<Due> next;
    // ringingUtc plays no part here, so a ring left over from an earlier run is found only by
    // calling Poll, not by waiting for this instant.
    for (const AlarmEntry& entry : m_alarms) {
        const int64_t due = NextDueOf(entry);
        if (due >= 0 && (!next || due < next->utc))
            next = Due{entry.id, due};
    }
    return next;
}

std::vector<CAlarmClock::Event> CAlarmClock::Poll()
{
    // Read once, so that all alarms of this poll are judged against the same instant.
    const int64_t now = Now();
    std::vector<Event> events;
    for (AlarmEntry& entry : m_alarms) {
        if (entry.ringingUtc > 0 && !m_ringing.contains(entry.id)) {
            // Left ringing by a program that ended: it rings on while that is still in time.
            if (now - entry.ringingUtc <= LATE_SECONDS) {
                // Nothing is written, as the stored entry already says that it rings. A ring begun
                // 600 seconds ago still goes on; at 601 it is missed.
                m_ringing << entry.id;
                events.push_back({Event::Kind::Ring, entry.id, entry.ringingUtc});
            } else {
                events.push_back({Event::Kind::Missed, entry.id, entry.ringingUtc});
                entry.ringingUtc = 0;
                Write(entry);
            }
            continue;
        }
        const int64_t due = NextDueOf(entry);
        if (due < 0 || due > now)
            continue;
        entry.snoozeUtc = 0;
        if (entry.days == 0)
            entry.enabled = false;
        // A long gap gives one event, not one per day: a daily 07:00 alarm last rung on Monday and
        // polled on Thursday at 09:00 tells of Tuesday's 07:00 only, and next rings on Friday.
        if (now - due > LATE_SECONDS) {
            // Every occurrence up to now is past: the next one is sought from now.
            entry.afterUtc = std::max(entry.afterUtc, now);
            events.push_back({Event::Kind::Missed, entry.id, due});
        } else {
            // Moving past the due instant keeps the next poll from finding the same occurrence
            // again; max keeps the search from going backwards.
            entry.afterUtc = std::max(entry.afterUtc, due);
            entry.ringingUtc = due;
            // An alarm still ringing when it falls due again is moved to the end, so its id is
            // listed once, in the place of its newest ring.
            m_ringing.removeAll(entry.id);
            m_ringing << entry.id;
            events.push_back({Event::Kind::Ring, entry.id, due});
        }
        Write(entry);
    }
    // The list is ordered by time of day, which need not be due order when snoozes or earlier days
    // are involved. Events due at the same instant keep the list's order.
    std::stable_sort(events.begin(), events.end(),
                     [](const Event& a, const Event& b) { return a.dueUtc < b.dueUtc; });
    return events;
}

bool CAlarmClock::Stop(const QString& id)
{
    AlarmEntry* entry = FindEntry(id);
    // removeAll returns how many ids it took out, so it both ends the ring and tells whether there
    // was one.
    if (!entry || !m_ringing.removeAll(id))
        return false;
    entry->ringingUtc = 0;
    entry->snoozeUtc = 0;
    Write(*entry);
    return true;
}

bool CAlarmClock::Snooze(const QString& id)
{
    AlarmEntry* entry = FindEntry(id);
    if (!entry || !m_ringing.removeAll(id))
        return false;
    entry->ringingUtc = 0;
    // Counted from the answer, not from the due time: a 07:00 ring snoozed at 07:03 for 10 minutes
    // rings again at 07:13.
    entry->snoozeUtc = Now() + int64_t(entry->snoozeMinutes) * 60;
    Write(*entry);
    return true;
}
