// SPDX-License-Identifier: GPL-3.0-or-later
#include "settings/RunningCount.h"

#include "count/CountMode.h"
#include "count/TimerEngine.h"
#include "platform/clock/Clock.h"
#include "platform/store/RegistryStore.h"
#include "settings/SettingNames.h"

#include <QHash>
#include <QStringList>

#include <algorithm>
#include <array>
#include <limits>

namespace RunningCount {

namespace {

constexpr char MAGIC[] = "tavrel-count";

// The numeric fields, in the order they are written after the magic word, the version and
// the boot id.
enum Field
{
    SAVED,
    SAVED_BOOT,
    MODE,
    SNOOZE_OFFSET,
    SNOOZE_INTERVAL,
    SET_VALUE,
    COUNT_VALUE,
    PAST_END,
    VALUE_SET,
    ALERTED,
    COUNT_UP,
    REFERENCE,
    DURATION,
    START,
    ACCUMULATED,
    REPEATS,
    FIELD_COUNT,
};

constexpr std::array<const char*, FIELD_COUNT> NAMES = {
    "saved",   "savedBoot", "mode",      "snoozeOffset", "snoozeInterval", "setValue",
    "value",   "pastEnd",   "valueSet",  "alerted",      "countUp",        "reference",
    "duration", "start",    "accumulated", "repeats",
};

constexpr char BOOT[] = "boot";

// The longest a count measures, in ms: the largest count value.
constexpr int64_t MAX_SPAN_MS = CTimerEngine::MAX_VALUE_MS;

std::optional<CountSnapshot> Refuse(QString* why, const QString& reason)
{
    if (why)
        *why = reason;
    return std::nullopt;
}

// The steps by which a count's instants may move without moving its end points: a Repeat
// count's period, else its whole seconds.
int64_t PlacingPeriodMs(int64_t mode, bool countUp, int64_t durationS)
{
    return mode == COUNT_MODE_REPEAT && !countUp && durationS > 0 ? durationS * 1000 : 1000;
}

}  // namespace

ClockReading ReadClock(const IClock& clock)
{
    return ClockReading{clock.NowUtcMs(), clock.BootMs(), clock.BootId()};
}

QString KeyPath()
{
    return QLatin1String(SettingNames::PROFILE_ROOT) + QStringLiteral("\\RunningCount");
}

QString OwnEndActionKeyPath()
{
    return KeyPath() + QStringLiteral("\\EndAction");
}

QString ValueName()
{
    return QStringLiteral("STATE");
}

QString Format(const CountSnapshot& s, const ClockReading& savedAt)
{
    const std::array<qint64, FIELD_COUNT> values = {
        savedAt.utcMs,
        savedAt.bootMs,
        s.mode,
        s.snoozeOffset,
        s.snoozeInterval,
        s.setValue,
        s.countValue,
        s.pastEnd,
        s.valueSet,
        s.alerted,
        s.engine.countUp,
        s.engine.reference,
        s.engine.duration,
        s.engine.startTime,
        s.engine.accumulated,
        s.engine.repeatCount,
    };
    QString text = QStringLiteral("%1 %2 %3=%4")
                       .arg(QLatin1String(MAGIC))
                       .arg(VERSION)
                       .arg(QLatin1String(BOOT), QString::fromStdString(savedAt.bootId));
    for (int i = 0; i < FIELD_COUNT; ++i)
        text += QStringLiteral(" %1=%2").arg(QLatin1String(NAMES[i])).arg(values[i]);
    return text;
}

std::optional<CountSnapshot> Parse(const QString& text, const ClockReading& now, QString* why,
                                   QString* note)
{
    if (note)
        note->clear();
    const QStringList words = text.split(QLatin1Char(' '));
    if (words.size() < 2 || words[0] != QLatin1String(MAGIC))
        return Refuse(why, QStringLiteral("the stored count is not one"));
    // The first version measured on the wall clock in whole seconds and named no boot.
    const bool first = words[1] == QLatin1String("1");
    if (!first && words[1] != QString::number(VERSION))
        return Refuse(why,
                      QStringLiteral("the stored count is of another version (%1)").arg(words[1]));

    QHash<QString, QString> fields;
    for (qsizetype i = 2; i < words.size(); ++i) {
        const qsizetype equals = words[i].indexOf(QLatin1Char('='));
        if (equals <= 0 || fields.contains(words[i].left(equals)))
            return Refuse(why, QStringLiteral("the stored count is not whole"));
        fields.insert(words[i].left(equals), words[i].mid(equals + 1));
    }
    std::string bootId;
    if (!first) {
        if (!fields.contains(QLatin1String(BOOT)))
            return Refuse(why, QStringLiteral("the stored count is not whole (boot)"));
        const QString boot = fields.take(QLatin1String(BOOT));
        // A boot id is a UUID; anything else is no id this program wrote.
        for (const QChar c : boot) {
            if (!(c.isLetterOrNumber() && c.unicode() < 128) && c != QLatin1Char('-'))
                return Refuse(why, QStringLiteral("the stored count is not whole (boot)"));
        }
        bootId = boot.toStdString();
    }
    std::array<qint64, FIELD_COUNT> v{};
    for (int i = 0; i < FIELD_COUNT; ++i) {
        if (first && i == SAVED_BOOT)
            continue;
        bool ok = false;
        const QString name = QLatin1String(NAMES[i]);
        if (fields.contains(name))
            v[i] = fields.take(name).toLongLong(&ok);
        if (!ok)
            return Refuse(why, QStringLiteral("the stored count is not whole (%1)").arg(NAMES[i]));
    }
    if (!fields.isEmpty())
        return Refuse(why, QStringLiteral("the stored count is not whole (%1)")
                               .arg(fields.keys().constFirst()));
    if (first) {
        // Its instants were wall-clock seconds: as a record of another boot whose boot-time
        // clock is the wall clock, it is placed by the wall clock.
        for (const Field f : {SAVED, REFERENCE, START}) {
            if (v[f] > std::numeric_limits<qint64>::max() / 1000 ||
                v[f] < std::numeric_limits<qint64>::min() / 1000)
                return Refuse(why, QStringLiteral("the stored count lies where no count can be"));
            v[f] *= 1000;
        }
        v[SAVED_BOOT] = v[SAVED];
    }

    const auto ms = [](qint64 x) { return x >= 0 && x <= CTimerEngine::MAX_VALUE_MS; };
    const auto flag = [](qint64 x) { return x == 0 || x == 1; };
    if (v[MODE] < 0 || v[MODE] > COUNT_MODE_LAST || !ms(v[SNOOZE_OFFSET]) ||
        !ms(v[SNOOZE_INTERVAL]) || !ms(v[SET_VALUE]) || !ms(v[COUNT_VALUE]) || !flag(v[PAST_END]) ||
        !flag(v[VALUE_SET]) || !flag(v[ALERTED]) || !flag(v[COUNT_UP]) || v[DURATION] < 0 ||
        v[DURATION] > MAX_SPAN_MS / 1000 || v[ACCUMULATED] < 0 ||
        v[ACCUMULATED] > std::numeric_limits<int32_t>::max() || v[REPEATS] < 0 ||
        v[REPEATS] > std::numeric_limits<int32_t>::max())
        return Refuse(why, QStringLiteral("the stored count holds values no count has"));

    // The instants lie near the moment the count was written, or it is no count this program
    // wrote.
    const qint64 saved = v[SAVED_BOOT];
    if (saved < -MAX_SPAN_MS * 4 || saved > std::numeric_limits<qint64>::max() / 4)
        return Refuse(why, QStringLiteral("the stored count lies where no count can be"));
    const qint64 latestReference = v[COUNT_UP] ? saved + MAX_SPAN_MS : saved;
    if (v[REFERENCE] > latestReference || v[REFERENCE] < saved - 2 * MAX_SPAN_MS ||
        v[START] > saved || v[START] < saved - 2 * MAX_SPAN_MS)
        return Refuse(why, QStringLiteral("the stored count lies where no count can be"));

    // How far the stored boot-time instants move to be read on now's boot-time clock.
    qint64 shift = 0;
    if (!bootId.empty() && bootId == now.bootId) {
        // The same boot: its clock never runs back, so a moment still to come on it is a
        // record this boot did not write.
        if (saved > now.bootMs)
            return Refuse(why, QStringLiteral("the stored count was written at a boot time still "
                                              "to come (%1 ms, now %2 ms)")
                                   .arg(saved)
                                   .arg(now.bootMs));
    } else {
        const qint64 savedUtc = v[SAVED];
        if (now.utcMs >= savedUtc) {
            // The wall time since the write, of which more than the instants can be brought
            // forward by (below) changes nothing but a Repeat count's phase, which whole
            // periods keep; so a save time decades or more behind cannot overflow.
            __int128 elapsed = __int128(now.utcMs) - savedUtc;
            constexpr int64_t FAR = 8 * MAX_SPAN_MS;
            if (elapsed > FAR) {
                const int64_t period = PlacingPeriodMs(v[MODE], v[COUNT_UP] != 0, v[DURATION]);
                elapsed = FAR + (elapsed - FAR) % period;
            }
            shift = now.bootMs - saved - static_cast<qint64>(elapsed);
        } else {
            // The wall clock is behind the moment the count was written (a machine without a
            // clock that keeps time while off): the count goes on from that moment, as if no
            // time had passed since.
            shift = now.bootMs - saved;
            if (note)
                *note = QStringLiteral("the clock is %1 s behind the time the count was stored; "
                                       "it goes on from that time")
                            .arg((savedUtc - now.utcMs + 999) / 1000);
        }
    }

    CountSnapshot s;
    s.mode = static_cast<uint32_t>(v[MODE]);
    s.snoozeOffset = static_cast<uint32_t>(v[SNOOZE_OFFSET]);
    s.snoozeInterval = static_cast<uint32_t>(v[SNOOZE_INTERVAL]);
    s.setValue = static_cast<uint32_t>(v[SET_VALUE]);
    s.countValue = static_cast<uint32_t>(v[COUNT_VALUE]);
    s.pastEnd = v[PAST_END] != 0;
    s.valueSet = v[VALUE_SET] != 0;
    s.alerted = v[ALERTED] != 0;
    s.engine.countUp = v[COUNT_UP] != 0;
    s.engine.reference = v[REFERENCE] + shift;
    s.engine.duration = v[DURATION];
    s.engine.startTime = v[START] + shift;
    // A record left unread for months (a machine that was off, a wall clock that was years
    // behind when it was written) places its instants further back than a record written now
    // may hold, and the count would not read again once stored. That far back everything the
    // count shows has reached its limit: the elapsed time and a value past its end point
    // stop at their largest, so the instants are brought forward to the earliest a record
    // keeps, a Repeat count by whole periods so that its end points stay where they fall.
    const int64_t earliest = now.bootMs - 2 * MAX_SPAN_MS;
    s.engine.startTime = std::max(s.engine.startTime, earliest);
    if (s.engine.reference < earliest) {
        const int64_t period = PlacingPeriodMs(s.mode, s.engine.countUp, s.engine.duration);
        s.engine.reference += (earliest - s.engine.reference + period - 1) / period * period;
    }
    s.engine.accumulated = static_cast<int32_t>(v[ACCUMULATED]);
    s.engine.repeatCount = static_cast<int32_t>(v[REPEATS]);
    return s;
}

bool Write(CRegistryStore& store, const CountSnapshot& snapshot, const ClockReading& savedAt)
{
    return store.Write(KeyPath(), ValueName(), RegValue::String(Format(snapshot, savedAt)));
}

void Clear(CRegistryStore& store)
{
    store.DeleteValue(KeyPath(), ValueName());
}

std::optional<CountSnapshot> Read(const CRegistryStore& store, const ClockReading& now,
                                  QString* why, QString* note)
{
    if (why)
        why->clear();
    if (note)
        note->clear();
    const std::optional<RegValue> value = store.Read(KeyPath(), ValueName());
    if (!value)
        return std::nullopt;
    if (value->type != RegType::REG_SZ)
        return Refuse(why, QStringLiteral("the stored count is not one"));
    return Parse(value->text, now, why, note);
}

QString NoticeValueName()
{
    return QStringLiteral("NOTICE");
}

bool WriteNotice(CRegistryStore& store, uint32_t id)
{
    if (id == 0) {
        store.DeleteValue(KeyPath(), NoticeValueName());
        return true;
    }
    return store.Write(KeyPath(), NoticeValueName(), RegValue::Dword(id));
}

uint32_t ReadNotice(const CRegistryStore& store)
{
    const std::optional<RegValue> value = store.Read(KeyPath(), NoticeValueName());
    return value && value->type == RegType::REG_DWORD ? value->dword : 0;
}

QString WakeUpValueName()
{
    return QStringLiteral("WAKEUP");
}

bool WriteWakeUp(CRegistryStore& store, const QString& record)
{
    if (record.isEmpty()) {
        store.DeleteValue(KeyPath(), WakeUpValueName());
        return true;
    }
    return store.Write(KeyPath(), WakeUpValueName(), RegValue::String(record));
}

QString ReadWakeUp(const CRegistryStore& store)
{
    const std::optional<RegValue> value = store.Read(KeyPath(), WakeUpValueName());
    return value && value->type == RegType::REG_SZ ? value->text : QString();
}

}  // namespace RunningCount
