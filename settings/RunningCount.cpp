/*
 * Stores a snapshot of a count as one line of text in a single registry value and rebuilds it
 * later. Write formats the snapshot with the moment of saving; Read fetches the text and passes it
 * to Parse, which returns a snapshot only when every field passes its checks. Nothing is repaired
 * or filled with defaults: one bad field refuses the whole text. Times are in whole seconds on the
 * same clock as the now that the caller passes.
 */
#include "settings/RunningCount.h"

#include "count/CountMode.h"
#include "count/TimerEngine.h"
#include "platform/store/RegistryStore.h"
#include "settings/SettingNames.h"

#include <QStringList>

#include <array>
#include <limits>

namespace RunningCount {

namespace {

constexpr char MAGIC[] = "tavrel-count";

// The fields after the magic word and the version, in the order they are written.
enum Field
{
    // A field's number is its index in NAMES, in the values of Format and in those of Parse, and
    // its word stands at that number plus 2. A new field has to take the same position in each of
    // them.
    SAVED,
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
    "saved",     "mode",     "snoozeOffset", "snoozeInterval", "setValue",
    "value",     "pastEnd",  "valueSet",     "alerted",        "countUp",
    "reference", "duration", "start",        "accumulated",    "repeats",
};

// The longest a count measures, in s: the largest count value.
constexpr int64_t MAX_SPAN_S = CTimerEngine::MAX_VALUE_MS / 1000;

}  // namespace

QString KeyPath()
{
    return QLatin1String(SettingNames::PROFILE_ROOT) + QStringLiteral("\\RunningCount");
}

QString ValueName()
{
    return QStringLiteral("STATE");
}

QString Format(const CountSnapshot& s, int64_t savedAtUtcSeconds)
{
    // Everything widens to 64 bits, and the flags go out as 0 or 1, the only values Parse takes
    // for them.
    const std::array<qint64, FIELD_COUNT> values = {
        savedAtUtcSeconds,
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
    QString text = QStringLiteral("%1 %2").arg(QLatin1String(MAGIC)).arg(VERSION);
    for (int i = 0; i < FIELD_COUNT; ++i)
        text += QStringLiteral(" %1=%2").arg(QLatin1String(NAMES[i])).arg(values[i]);
    return text;
}

std::optional<CountSnapshot> Parse(const QString& text, int64_t now, QString* why)
{
    const auto refuse = [why](const QString& reason) -> std::optional<CountSnapshot> {
        if (why)
            *why = reason;
        return std::nullopt;
    };
    // Empty parts are kept, so a doubled or trailing space adds a word and the text is refused.
    const QStringList words = text.split(QLatin1Char(' '));
    if (words.size() < 2 || words[0] != QLatin1String(MAGIC))
        return refuse(QStringLiteral("the stored count is not one"));
    if (words[1] != QString::number(VERSION))
        return refuse(QStringLiteral("the stored count is of another version (%1)").arg(words[1]));
    // The magic word, the version and 15 fields make exactly 17 words; a text cut short at a space
    // fails here.
    if (words.size() != 2 + FIELD_COUNT)
        return refuse(QStringLiteral("the stored count is not whole"));
    std::array<qint64, FIELD_COUNT> v{};
    for (int i = 0; i < FIELD_COUNT; ++i) {
        const QString& word = words[2 + i];
        const QString head = QLatin1String(NAMES[i]) + QLatin1Char('=');
        // Stays false when the name does not match, so a missing name, a field out of order and a
        // bad number all end in the same refusal.
        bool ok = false;
        if (word.startsWith(head))
            v[i] = word.mid(head.size()).toLongLong(&ok);
        if (!ok)
            return refuse(QStringLiteral("the stored count is not whole (%1)").arg(NAMES[i]));
    }

    const auto ms = [](qint64 x) { return x >= 0 && x <= CTimerEngine::MAX_VALUE_MS; };
    const auto flag = [](qint64 x) { return x == 0 || x == 1; };
    // The ranges are tested on the 64-bit values, before the casts below narrow them. Otherwise a
    // number too large could wrap into one that looks valid.
    if (v[MODE] < 0 || v[MODE] > COUNT_MODE_LAST || !ms(v[SNOOZE_OFFSET]) ||
        !ms(v[SNOOZE_INTERVAL]) || !ms(v[SET_VALUE]) || !ms(v[COUNT_VALUE]) || !flag(v[PAST_END]) ||
        !flag(v[VALUE_SET]) || !flag(v[ALERTED]) || !flag(v[COUNT_UP]) || v[DURATION] < 0 ||
        v[DURATION] > MAX_SPAN_S || v[ACCUMULATED] < 0 ||
        v[ACCUMULATED] > std::numeric_limits<int32_t>::max() || v[REPEATS] < 0 ||
        v[REPEATS] > std::numeric_limits<int32_t>::max())
        return refuse(QStringLiteral("the stored count holds values no count has"));

    // A count is placed against the wall clock by the moment it was written: a moment still
    // to come means the clock has been set back since, and a reference or a start far from
    // it is no count this program wrote.
    const qint64 saved = v[SAVED];
    // A count stored in the same second is accepted, as saved then equals now.
    if (saved > now)
        return refuse(QStringLiteral("the clock has been set back since the count was stored"));
    // Only a count up may have its reference after the moment of saving. If the span were 100 s
    // and saved 1000, a count up would take references from 800 to 1100, a count down from 800 to
    // 1000, and both a start from 800 to 1000.
    const qint64 latestReference = v[COUNT_UP] ? saved + MAX_SPAN_S : saved;
    if (v[REFERENCE] > latestReference || v[REFERENCE] < saved - 2 * MAX_SPAN_S ||
        v[START] > saved || v[START] < saved - 2 * MAX_SPAN_S)
        return refuse(QStringLiteral("the stored count lies where no count can be"));

    // The moment of saving has served the checks above and is not part of the snapshot; the
    // reference and start times are handed on unshifted.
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
    s.engine.reference = v[REFERENCE];
    s.engine.duration = v[DURATION];
    s.engine.startTime = v[START];
    s.engine.accumulated = static_cast<int32_t>(v[ACCUMULATED]);
    s.engine.repeatCount = static_cast<int32_t>(v[REPEATS]);
    return s;
}

bool Write(CRegistryStore& store, const CountSnapshot& snapshot, int64_t savedAtUtcSeconds)
{
    // One value holds all the fields, so those of one save stay together and the next save
    // replaces them as a whole.
    return store.Write(KeyPath(), ValueName(),
                       RegValue::String(Format(snapshot, savedAtUtcSeconds)));
}

void Clear(CRegistryStore& store)
{
    store.DeleteValue(KeyPath(), ValueName());
}

std::optional<CountSnapshot> Read(const CRegistryStore& store, int64_t now, QString* why)
{
    // Cleared first so that the caller can tell two empty results apart: no reason means that no
    // value was read, a reason means that one was there but was refused.
    if (why)
        why->clear();
    const std::optional<RegValue> value = store.Read(KeyPath(), ValueName());
    if (!value)
        return std::nullopt;
    // The type is checked before the text is used, and another type gets the same reason as a text
    // without the magic word.
    if (value->type != RegType::REG_SZ) {
        if (why)
            *why = QStringLiteral("the stored count is not one");
        return std::nullopt;
    }
    return Parse(value->text, now, why);
}

}  // namespace RunningCount
