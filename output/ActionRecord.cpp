// SPDX-License-Identifier: GPL-3.0-or-later
#include "output/ActionRecord.h"

#include "platform/store/RegistryStore.h"

#include <algorithm>

namespace {

// The value names of the record's fields in the order in which they are saved.
const char* const ALERT_TIME = "ALERT_TIME";
// These names are the stored format. After a change to one of them, LoadAction no longer finds the
// values saved earlier and takes the fallback instead.
const char* const PLAY_MODE = "PLAY_MODE";
const char* const REPEAT_COUNT = "REPEAT_COUNT";
// SaveKeepingVolume in output/ActionDefaults.cpp reads this value under the same name, spelled out
// there, so the two must change together.
const char* const PLAY_VOLUME = "PLAY_VOLUME";
const char* const SOUND_TYPE = "SOUND_TYPE";
const char* const SOUND_FILE_PATH = "SOUND_FILE_PATH";
const char* const BACK_COLOR = "BACK_COLOR";
const char* const FONT_COLOR = "FONT_COLOR";
const char* const LED_BLINK_ACTION = "LED_BLINK_ACTION";
const char* const LED_BLINK_PATTERN = "LED_BLINK_PATTERN";
const char* const LED_BLINK_COUNT = "LED_BLINK_COUNT";
const char* const VIBRATION_ACTION = "VIBRATION_ACTION";
const char* const VIBRATION_PATTERN = "VIBRATION_PATTERN";
const char* const VIBRATION_COUNT = "VIBRATION_COUNT";
const char* const RISE_SECONDS = "RISE_SECONDS";
const char* const PAUSE_PLAYERS = "PAUSE_PLAYERS";
const char* const ALSO_BUILTIN_SPEAKER = "ALSO_BUILTIN_SPEAKER";

// A numeric value counts only as a 4-byte REG_DWORD; anything else takes the fallback.
uint32_t ReadNumber(const CRegistryStore& store, const QString& key, const char* name,
                    uint32_t fallback)
{
    const std::optional<RegValue> value = store.Read(key, QLatin1String(name));
    // The type is checked, not converted: a string "3" gives the fallback and not 3.
    return value && value->type == RegType::REG_DWORD ? value->dword : fallback;
}

// Reverses the cast to unsigned in SaveAction: -1 is stored as 0xFFFFFFFF and comes back as -1.
// The fallback takes the same way through ReadNumber and keeps its sign.
int32_t ReadSigned(const CRegistryStore& store, const QString& key, const char* name,
                   int32_t fallback)
{
    return int32_t(ReadNumber(store, key, name, uint32_t(fallback)));
}

// The path counts as REG_SZ or REG_EXPAND_SZ that fits the read buffer of 260 characters
// with its terminating zero; a longer one does not load at all. The store keeps a string
// with its terminator implied, so the text ends at its first zero character.
QString ReadPath(const CRegistryStore& store, const QString& key, const QString& fallback)
{
    const std::optional<RegValue> value = store.Read(key, QLatin1String(SOUND_FILE_PATH));
    // A missing value or one of another type takes the fallback, while a text that is too long
    // gives an empty path below and not the fallback.
    if (!value || (value->type != RegType::REG_SZ && value->type != RegType::REG_EXPAND_SZ))
        return fallback;
    // The added 1 is the terminating zero: with a buffer of 260, a text of 259 characters loads
    // and one of 260 does not. The whole text is measured, before it is cut at a zero character.
    if (value->text.size() + 1 > CActionRecord::MAX_PATH_CHARS)
        return QString();
    const qsizetype zero = value->text.indexOf(QChar(0));
    return zero < 0 ? value->text : value->text.left(zero);
}

}  // namespace

// Makes this record equal to the other, pattern steps included. A new field has to be added here
// by hand, and also to SaveAction and LoadAction if it is to be stored.
void CActionRecord::CopyAction(const CActionRecord& other)
{
    // Without this test, copying a record onto itself would lose its steps: ClearSteps below would
    // empty the list the loop then reads.
    if (&other == this)
        return;
    m_alerted = other.m_alerted;
    m_alertTime = other.m_alertTime;
    m_playMode = other.m_playMode;
    m_soundType = other.m_soundType;
    m_repeatCount = other.m_repeatCount;
    m_playVolume = other.m_playVolume;
    m_soundFilePath = other.m_soundFilePath;
    m_backColor = other.m_backColor;
    m_fontColor = other.m_fontColor;
    m_ledAction = other.m_ledAction;
    m_ledPattern = other.m_ledPattern;
    m_ledCount = other.m_ledCount;
    m_vibrationAction = other.m_vibrationAction;
    m_vibrationPattern = other.m_vibrationPattern;
    m_vibrationCount = other.m_vibrationCount;
    m_riseSeconds = other.m_riseSeconds;
    m_pausePlayers = other.m_pausePlayers;
    m_alsoBuiltinSpeaker = other.m_alsoBuiltinSpeaker;
    // The steps belong to each record alone, so they are copied one by one and not shared. The old
    // ones must go first, since AppendStep only adds to the end.
    ClearSteps();
    for (int i = 0; i < other.GetStepCount(); ++i) {
        int state = 0, duration = 0;
        other.GetStep(i, state, duration);
        AppendStep(state, duration);
    }
}

// Writes one value per stored field under keyPath. The alerted mark and the pattern steps are not
// among them, so they live in memory only.
uint32_t CActionRecord::SaveAction(CRegistryStore& store, const QString& keyPath) const
{
    if (keyPath.isEmpty())
        return RESULT_MISSING_ARGUMENT;
    // Every write is attempted even after a failure, so one bad value loses only itself.
    bool allWritten = true;
    // The &= calls the write each time and only then joins the results; a short-circuit && would
    // skip the writes after the first failure.
    auto number = [&](const char* name, uint32_t value) {
        allWritten &= store.WriteDword(keyPath, QLatin1String(name), value);
    };
    number(ALERT_TIME, m_alertTime);
    number(PLAY_MODE, m_playMode);
    number(REPEAT_COUNT, m_repeatCount);
    number(PLAY_VOLUME, m_playVolume);
    number(SOUND_TYPE, m_soundType);
    allWritten &= store.WriteString(keyPath, QLatin1String(SOUND_FILE_PATH), m_soundFilePath);
    number(BACK_COLOR, m_backColor);
    number(FONT_COLOR, m_fontColor);
    number(LED_BLINK_ACTION, m_ledAction);
    number(LED_BLINK_PATTERN, uint32_t(m_ledPattern));
    number(LED_BLINK_COUNT, m_ledCount);
    number(VIBRATION_ACTION, m_vibrationAction);
    number(VIBRATION_PATTERN, uint32_t(m_vibrationPattern));
    number(VIBRATION_COUNT, m_vibrationCount);
    number(RISE_SECONDS, m_riseSeconds);
    number(PAUSE_PLAYERS, m_pausePlayers);
    number(ALSO_BUILTIN_SPEAKER, m_alsoBuiltinSpeaker);
    // One failed write is enough for the error code, which does not tell which value it was; the
    // others may well have been stored.
    return allWritten ? 0 : RESULT_VALUE_NOT_WRITTEN;
}

// Fails only before the first field is touched, and LoadOrGiveDefaults relies on that. After a
// success, the alerted mark and the pattern steps are still those the record had before.
uint32_t CActionRecord::LoadAction(const CRegistryStore& store, const QString& keyPath,
                                   const CActionRecord* defaults)
{
    if (keyPath.isEmpty())
        return RESULT_MISSING_ARGUMENT;
    if (!store.KeyExists(keyPath))
        return ERROR_KEY_NOT_FOUND;
    // Without defaults, a value that is not there reads as the record's plain fallback.
    CActionRecord fallback;
    // Only these five are set apart; the remaining fallbacks are what a newly made record holds.
    fallback.m_playMode = 0;
    fallback.m_ledAction = ACTION_ON;
    fallback.m_ledPattern = 0;
    fallback.m_vibrationAction = ACTION_ON;
    fallback.m_vibrationPattern = 0;
    const CActionRecord& missing = defaults ? *defaults : fallback;
    m_alertTime = ReadNumber(store, keyPath, ALERT_TIME, missing.m_alertTime);
    m_playMode = ReadNumber(store, keyPath, PLAY_MODE, missing.m_playMode);
    m_soundType = ReadNumber(store, keyPath, SOUND_TYPE, missing.m_soundType);
    m_repeatCount = ReadNumber(store, keyPath, REPEAT_COUNT, missing.m_repeatCount);
    m_playVolume = ReadNumber(store, keyPath, PLAY_VOLUME, missing.m_playVolume);
    m_soundFilePath = ReadPath(store, keyPath, missing.m_soundFilePath);
    m_backColor = ReadNumber(store, keyPath, BACK_COLOR, missing.m_backColor);
    m_fontColor = ReadNumber(store, keyPath, FONT_COLOR, missing.m_fontColor);
    m_ledAction = ReadNumber(store, keyPath, LED_BLINK_ACTION, missing.m_ledAction);
    m_ledPattern = ReadSigned(store, keyPath, LED_BLINK_PATTERN, missing.m_ledPattern);
    m_ledCount = ReadNumber(store, keyPath, LED_BLINK_COUNT, missing.m_ledCount);
    m_vibrationAction = ReadNumber(store, keyPath, VIBRATION_ACTION, missing.m_vibrationAction);
    m_vibrationPattern = ReadSigned(store, keyPath, VIBRATION_PATTERN, missing.m_vibrationPattern);
    m_vibrationCount = ReadNumber(store, keyPath, VIBRATION_COUNT, missing.m_vibrationCount);
    // A rise stored out of range (a negative number, hours) is read as the nearest one.
    const int32_t rise =
        ReadSigned(store, keyPath, RISE_SECONDS, int32_t(missing.m_riseSeconds));
    // The signed read matters here: a stored 0xFFFFFFFF is -1 and becomes 0, whereas read as
    // unsigned it would end at the maximum. The limits hold for a value from the defaults as well.
    m_riseSeconds = uint32_t(std::clamp<int32_t>(rise, 0, int32_t(MAX_RISE_SECONDS)));
    // Switches: any value but 0 is on.
    m_pausePlayers = ReadNumber(store, keyPath, PAUSE_PLAYERS, missing.m_pausePlayers) != 0;
    m_alsoBuiltinSpeaker =
        ReadNumber(store, keyPath, ALSO_BUILTIN_SPEAKER, missing.m_alsoBuiltinSpeaker) != 0;
    // The key's existence is enough for success, even if not one value was found in it and all
    // came from the fallbacks.
    return 0;
}

// Adds a step at the end; the list itself is made at the first call, so a record without a pattern
// carries none.
int CActionRecord::AppendStep(int state, int duration)
{
    if (!m_steps)
        m_steps = std::make_unique<std::vector<PatternStep>>();
    PatternStep step;
    step.state = state != 0 ? 1 : 0;
    // A negative duration becomes 0. The field has 16 bits, so callers must keep to 32767 or less.
    step.duration = int16_t(duration < 0 ? 0 : duration);
    m_steps->push_back(step);
    return 1;
}

// Empties the list and asks for its memory back, but keeps the list object, so m_steps may be set
// and still hold no step.
void CActionRecord::ClearSteps()
{
    if (m_steps) {
        m_steps->clear();
        m_steps->shrink_to_fit();
    }
}

// No list and an empty list both count as 0, so callers need not tell them apart.
int CActionRecord::GetStepCount() const
{
    return m_steps ? int(m_steps->size()) : 0;
}

// Both outputs are written in either case, and the result tells a real step (1) from an index out
// of range (0). A step of state 0 and duration 0 looks the same as a miss without it.
int CActionRecord::GetStep(int index, int& state, int& duration) const
{
    // With two steps, the indexes 0 and 1 are good, while 2 and -1 give zeros.
    if (!m_steps || index < 0 || index >= int(m_steps->size())) {
        state = 0;
        duration = 0;
        return 0;
    }
    state = (*m_steps)[size_t(index)].state;
    duration = (*m_steps)[size_t(index)].duration;
    return 1;
}

// The caller gets its own list, which later calls of AppendStep or ClearSteps on this record do
// not change.
std::vector<PatternStep> CActionRecord::CopySteps() const
{
    return m_steps ? *m_steps : std::vector<PatternStep>();
}
