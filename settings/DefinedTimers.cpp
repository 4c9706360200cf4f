// SPDX-License-Identifier: GPL-3.0-or-later
#include "settings/DefinedTimers.h"

#include "platform/resource/ResourceModule.h"
#include "platform/resource/TextFormat.h"
#include "platform/store/RegistryStore.h"
#include "res/ResourceIds.h"
#include "settings/SettingNames.h"

#include <QRegularExpression>
#include <QSet>

#include <algorithm>

namespace {

// Keeps the saved timers in memory as a copy of what the store holds. Load fills the button slots
// and the list, and lookups are answered from there. Save, Add, Rename and Remove write to the
// store first and change memory when that succeeded, so a failed write leaves the loaded timers as
// they were. Load has to run before listed timers can be changed, since they are looked up in
// memory. Check guards both directions: values read from the store and values about to be written.
const QString NAME = QStringLiteral("NAME");
const QString DURATION = QStringLiteral("DURATION");
const QString MODE = QStringLiteral("MODE");
const QString SNOOZE_INTERVAL = QStringLiteral("SNOOZE_INTERVAL");

// An id names a key of the store, so only ids of our own form are used: nothing an import
// brings can reach another key through one.
bool IsListId(const QString& id)
{
    static const QRegularExpression digits(QStringLiteral("^[0-9]{1,9}$"));
    return digits.match(id).hasMatch();
}

// Case is ignored, so "BUTTON2" gives 1 just as "button2" does. With -1 the callers go on to treat
// the id as one of the list's.
int ButtonIndexOf(const QString& id)
{
    for (int i = 0; i < CDefinedTimers::BUTTONS; ++i) {
        if (id.compare(CDefinedTimers::ButtonId(i), Qt::CaseInsensitive) == 0)
            return i;
    }
    return -1;
}

}  // namespace

CDefinedTimers::CDefinedTimers(CRegistryStore& store) : m_store(store) {}

QString CDefinedTimers::RootKey()
{
    return QLatin1String(SettingNames::PROFILE_ROOT) + QStringLiteral("\\DefinedTimers");
}

QString CDefinedTimers::KeyPath(const QString& id)
{
    return RootKey() + QLatin1Char('\\') + id;
}

QString CDefinedTimers::ActionKeyPath(const QString& id)
{
    return KeyPath(id) + QStringLiteral("\\EndAction");
}

QString CDefinedTimers::ButtonId(int index)
{
    return QStringLiteral("button%1").arg(index + 1);
}

DefinedTimerProblem CDefinedTimers::Check(const DefinedTimer& timer)
{
    // Trimming serves the test for blank names alone: the length is taken with the blanks, in
    // UTF-16 units, so a character outside the basic plane counts as two.
    if (timer.name.trimmed().isEmpty() || timer.name.size() > MAX_NAME_CHARS)
        return DefinedTimerProblem::Name;
    // 1500 ms is refused although it lies in the range, because the time is shown in whole
    // seconds.
    if (timer.durationMs < 1000 || timer.durationMs > MAX_DURATION_MS ||
        timer.durationMs % 1000 != 0)
        return DefinedTimerProblem::Duration;
    if (timer.mode > COUNT_MODE_LAST)
        return DefinedTimerProblem::Mode;
    // The interval matters for Snooze alone; with another mode any number passes here, and Save
    // and Add set it to 0.
    if (timer.mode == COUNT_MODE_SNOOZE &&
        (timer.snoozeIntervalMs < 1000 || timer.snoozeIntervalMs > MAX_SNOOZE_MS ||
         timer.snoozeIntervalMs % 1000 != 0))
        return DefinedTimerProblem::SnoozeInterval;
    return DefinedTimerProblem::None;
}

std::optional<DefinedTimer> CDefinedTimers::Read(const QString& key, const QString& id,
                                                 bool ownAction) const
{
    DefinedTimer timer;
    timer.id = id;
    const std::optional<QString> name = m_store.ReadString(key, NAME);
    const std::optional<uint32_t> duration = m_store.ReadDword(key, DURATION);
    const std::optional<uint32_t> mode = m_store.ReadDword(key, MODE);
    if (!name || !duration || !mode)
        return std::nullopt;
    timer.name = *name;
    timer.durationMs = *duration;
    timer.mode = *mode;
    // A missing interval is read as 0, which Check then refuses for Snooze, so such a timer counts
    // as unusable and not as a snooze of no time.
    timer.snoozeIntervalMs =
        timer.mode == COUNT_MODE_SNOOZE ? m_store.ReadDword(key, SNOOZE_INTERVAL).value_or(0) : 0;
    timer.ownAction = ownAction;
    if (Check(timer) != DefinedTimerProblem::None)
        return std::nullopt;
    return timer;
}

CDefinedTimers::LoadReport CDefinedTimers::Load()
{
    LoadReport report;
    // Emptying both containers lets Load run again, after an import for instance. Pointers handed
    // out by Button or Find before that must not be used any more.
    for (std::optional<DefinedTimer>& button : m_buttons)
        button.reset();
    m_listed.clear();
    // The keys name the timers and which of them have an action: the values are read only
    // for the buttons and the timers the list shows, so a store an import filled with many
    // thousands opens as fast as one with a few hundred.
    const QString prefix = RootKey() + QLatin1Char('\\');
    QString buttonKeys[BUTTONS];
    std::vector<std::pair<qint64, QString>> listKeys;
    QSet<QString> withAction;
    for (const QString& key : m_store.Keys()) {
        // The prefix ends in a backslash, so the root key itself and a neighbour whose name merely
        // begins the same way are passed over.
        if (!key.startsWith(prefix, Qt::CaseInsensitive))
            continue;
        const QString rest = key.mid(prefix.size());
        // A second backslash means a key below a timer. "7\EndAction" records that timer 7 has an
        // action; other subkeys are ignored and not counted as unusable. The id is put in lower
        // case to match what ButtonId returns in the lookup below.
        if (rest.contains(QLatin1Char('\\'))) {
            if (rest.section(QLatin1Char('\\'), 1).compare(QLatin1String("EndAction"),
                                                           Qt::CaseInsensitive) == 0)
                withAction.insert(rest.section(QLatin1Char('\\'), 0, 0).toLower());
            continue;
        }
        const int button = ButtonIndexOf(rest);
        if (button >= 0)
            buttonKeys[button] = key;
        else if (IsListId(rest))
            listKeys.emplace_back(rest.toLongLong(), rest);
        else
            ++report.unusable;
    }
    for (int i = 0; i < BUTTONS; ++i) {
        if (buttonKeys[i].isEmpty())
            continue;
        // The timer gets the id ButtonId makes, whatever the case of the stored key, while its
        // values are read through the key as the store spells it.
        m_buttons[i] = Read(buttonKeys[i], ButtonId(i), withAction.contains(ButtonId(i)));
        if (!m_buttons[i])
            ++report.unusable;
    }
    // Pairs compare by number first, so 9 comes before 10, which a sort of the texts would
    // reverse. "07" and "7" are equal as numbers and fall back to text order.
    std::sort(listKeys.begin(), listKeys.end());
    for (size_t i = 0; i < listKeys.size(); ++i) {
        // The limit counts timers that were usable, so a bad one takes no place. The rest is
        // counted by key without being read: with 503 usable timers the loop stops at i = 500 and
        // reports 3.
        if (int(m_listed.size()) >= MAX_LISTED) {
            report.unlisted = int(listKeys.size() - i);
            break;
        }
        const QString& id = listKeys[i].second;
        if (std::optional<DefinedTimer> timer = Read(prefix + id, id, withAction.contains(id)))
            m_listed.push_back(std::move(*timer));
        else
            ++report.unusable;
    }
    return report;
}

const DefinedTimer* CDefinedTimers::Button(int index) const
{
    if (index < 0 || index >= BUTTONS || !m_buttons[index])
        return nullptr;
    // Points into the slot itself, so a later Load, Save or Remove for this button changes or ends
    // what the caller sees.
    return &*m_buttons[index];
}

const DefinedTimer* CDefinedTimers::Find(const QString& id) const
{
    const int button = ButtonIndexOf(id);
    if (button >= 0)
        return Button(button);
    const auto found = std::find_if(m_listed.begin(), m_listed.end(),
                                    [&](const DefinedTimer& timer) { return timer.id == id; });
    return found == m_listed.end() ? nullptr : &*found;
}

DefinedTimer* CDefinedTimers::FindEntry(const QString& id)
{
    // Reuses the const lookup. Casting the const away is allowed because this method is not const,
    // so the entries are not either.
    return const_cast<DefinedTimer*>(std::as_const(*this).Find(id));
}

QString CDefinedTimers::NewId() const
{
    // Above every id in the store, those of timers left out of the list among them, so that
    // a new timer never takes the key of one the user still has.
    qint64 highest = 0;
    for (const QString& id : m_store.SubkeyNames(RootKey())) {
        if (IsListId(id))
            highest = std::max(highest, id.toLongLong());
    }
    // With no list timer in the store the highest is 0 and the first id is "1".
    return QString::number(highest + 1);
}

bool CDefinedTimers::Write(const DefinedTimer& timer, const CActionRecord* action)
{
    const QString key = KeyPath(timer.id);
    // The results of the single writes are not looked at; success is what EndBatch returns for the
    // whole batch.
    m_store.BeginBatch();
    m_store.WriteString(key, NAME, timer.name);
    m_store.WriteDword(key, DURATION, timer.durationMs);
    m_store.WriteDword(key, MODE, timer.mode);
    m_store.WriteDword(key, SNOOZE_INTERVAL, timer.snoozeIntervalMs);
    // Without an action the key of an earlier one is deleted, or the next Load would find it and
    // mark the timer as having its own.
    if (action)
        action->SaveAction(m_store, ActionKeyPath(timer.id));
    else
        m_store.DeleteKey(ActionKeyPath(timer.id));
    return m_store.EndBatch();
}

bool CDefinedTimers::Save(DefinedTimer timer, const CActionRecord* action,
                          DefinedTimerProblem* problem)
{
    *problem = Check(timer);
    const int button = ButtonIndexOf(timer.id);
    // A button can be saved while it is empty, but a list timer has to be in memory already, so
    // one that Load left out is refused with problem None.
    DefinedTimer* listed = button < 0 ? FindEntry(timer.id) : nullptr;
    if (*problem != DefinedTimerProblem::None || (button < 0 && !listed))
        return false;
    // Clears an interval left from an earlier Snooze setting, so that store, memory and a
    // comparison of two timers agree.
    if (timer.mode != COUNT_MODE_SNOOZE)
        timer.snoozeIntervalMs = 0;
    timer.ownAction = action != nullptr;
    if (!Write(timer, action))
        return false;
    if (button >= 0)
        m_buttons[button] = timer;
    else
        *listed = timer;
    return true;
}

QString CDefinedTimers::Add(DefinedTimer timer, const CActionRecord* action,
                            DefinedTimerProblem* problem)
{
    *problem = Check(timer);
    if (*problem != DefinedTimerProblem::None || IsListFull())
        return QString();
    // Replaces whatever id the caller passed in.
    timer.id = NewId();
    if (timer.mode != COUNT_MODE_SNOOZE)
        timer.snoozeIntervalMs = 0;
    timer.ownAction = action != nullptr;
    if (!Write(timer, action)) {
        // Clears what the failed write may have left under the new id, so that a later Load does
        // not meet half a timer.
        m_store.DeleteKey(KeyPath(timer.id));
        return QString();
    }
    // Growing the vector may move its elements, so pointers from Find or Listed are not to be kept
    // across an Add.
    m_listed.push_back(timer);
    return timer.id;
}

bool CDefinedTimers::Rename(const QString& id, const QString& name, DefinedTimerProblem* problem)
{
    *problem = DefinedTimerProblem::None;
    DefinedTimer* timer = FindEntry(id);
    if (!timer)
        return false;
    // The name is tried on a copy, so a refused one leaves the timer unchanged.
    DefinedTimer renamed = *timer;
    renamed.name = name;
    *problem = Check(renamed);
    if (*problem != DefinedTimerProblem::None)
        return false;
    // Writes the name alone; time, mode and action stay as stored.
    if (!m_store.WriteString(KeyPath(id), NAME, name))
        return false;
    timer->name = name;
    return true;
}

bool CDefinedTimers::Remove(const QString& id)
{
    const int button = ButtonIndexOf(id);
    if (button >= 0) {
        // An empty button returns false before the store is touched.
        if (!m_buttons[button] || !m_store.DeleteKey(KeyPath(m_buttons[button]->id)))
            return false;
        m_buttons[button].reset();
        return true;
    }
    const auto found = std::find_if(m_listed.begin(), m_listed.end(),
                                    [&](const DefinedTimer& timer) { return timer.id == id; });
    // An id that is not in the list does not reach DeleteKey, so a stored timer that Load left out
    // cannot be removed here.
    if (found == m_listed.end() || !m_store.DeleteKey(KeyPath(id)))
        return false;
    m_listed.erase(found);
    return true;
}

std::optional<CActionRecord> CDefinedTimers::OwnAction(const QString& id,
                                                        const CActionRecord& defaults) const
{
    const DefinedTimer* timer = Find(id);
    if (!timer || !timer->ownAction)
        return std::nullopt;
    CActionRecord record(defaults);
    // LoadAction returns 0 for success; any other result is passed on as no action. The path uses
    // the found timer's id, which for a button may differ in case from the one asked for.
    if (record.LoadAction(m_store, ActionKeyPath(timer->id), &defaults) != 0)
        return std::nullopt;
    return record;
}

QString DefinedTimerTimeText(uint32_t durationMs)
{
    // Milliseconds are dropped. 3725000 gives 3725 seconds, so 1 hour, 62 % 60 = 2 minutes and 5
    // seconds: "1:02:05". Below an hour the hour part is left out, and 45000 gives "00:45".
    const uint32_t seconds = durationMs / 1000;
    const uint32_t hours = seconds / 3600;
    const uint32_t minutes = seconds / 60 % 60;
    if (hours > 0)
        return QStringLiteral("%1:%2:%3")
            .arg(hours)
            .arg(minutes, 2, 10, QLatin1Char('0'))
            .arg(seconds % 60, 2, 10, QLatin1Char('0'));
    return QStringLiteral("%1:%2")
        .arg(minutes, 2, 10, QLatin1Char('0'))
        .arg(seconds % 60, 2, 10, QLatin1Char('0'));
}

QString DefinedTimerEntryText(const DefinedTimer& timer)
{
    return CTextFormat::Format(LoadResString(IDS_PRESET_ENTRY, QStringLiteral("%s (%s)")),
                               {timer.name, DefinedTimerTimeText(timer.durationMs)});
}
