// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

#include <cstdint>
#include <memory>
#include <vector>

class CRegistryStore;

// One step of an LED or vibration pattern: a state and how long it lasts.
struct PatternStep
{
    int16_t state = 0;     // 0 off, 1 on
    int16_t duration = 0;  // in milliseconds; the pattern parser marks the last step with -1
};

// What happens when a count reaches a point: which outputs run, which sound is played, how
// often and how loud, and what the LED and the vibrator do. A plain value class.
class CActionRecord
{
public:
    enum PlayModeBits : uint32_t
    {
        PLAY_SOUND = 1,
        PLAY_VIBRATION = 2,
        PLAY_LED = 4,
    };
    enum SoundType : uint32_t
    {
        SOUND_NONE = 0,
        SOUND_SYSTEM = 1,
        SOUND_BUILTIN = 2,
        SOUND_WAVE_FILE = 3,
    };
    enum DeviceAction : uint32_t
    {
        ACTION_ON = 1,
        ACTION_BLINK = 2,
        ACTION_PATTERN = 3,
    };

    CActionRecord() = default;
    CActionRecord(const CActionRecord& other) { CopyAction(other); }
    CActionRecord& operator=(const CActionRecord& other)
    {
        CopyAction(other);
        return *this;
    }

    void CopyAction(const CActionRecord& other);
    // Result codes: 0, 0x20000002 for an empty path, 0x20040001 when a value was not written.
    uint32_t SaveAction(CRegistryStore& store, const QString& keyPath) const;
    // A value that is missing or of the wrong type takes its value in defaults when given
    // (a record that lost some values still plays as its first-use values say), else the
    // record's plain fallback (zeros; LED and vibration action ON; back colour white).
    uint32_t LoadAction(const CRegistryStore& store, const QString& keyPath,
                        const CActionRecord* defaults = nullptr);

    int AppendStep(int state, int duration);
    void ClearSteps();
    int GetStepCount() const;
    int GetStep(int index, int& state, int& duration) const;
    // The own step list as it stands (empty without a list), for a pattern job.
    std::vector<PatternStep> CopySteps() const;

    // Result codes of the record's operations.
    static constexpr uint32_t RESULT_MISSING_ARGUMENT = 0x20000002;
    static constexpr uint32_t RESULT_VALUE_NOT_WRITTEN = 0x20040001;
    // The store's answer for a key that does not exist (the platform's "file not found").
    static constexpr uint32_t ERROR_KEY_NOT_FOUND = 2;
    // The longest path read back, in characters, the terminating zero included.
    static constexpr int MAX_PATH_CHARS = 260;

    uint32_t m_alerted = 0;           // set once the action was started for this pass of a count
    uint32_t m_alertTime = 0;         // check points: the count value at which it fires, in ms
    uint32_t m_playMode = 6;          // PlayModeBits
    uint32_t m_soundType = 0;         // SoundType
    uint32_t m_repeatCount = 0;       // times the sound is played one after the other
    uint32_t m_playVolume = 0;        // volume word: low 16 bits left, high 16 bits right; 1 = keep
    QString m_soundFilePath;          // system sound name, built-in name or WAV path
    uint32_t m_backColor = 0xFFFFFF;  // 0x00BBGGRR
    uint32_t m_fontColor = 0;         // 0x00BBGGRR
    uint32_t m_ledAction = 0;         // DeviceAction
    int32_t m_ledPattern = -1;        // slot 1 to 4, or -1 for the own step list
    uint32_t m_ledCount = 0;          // passes of the pattern
    uint32_t m_vibrationAction = 0;   // DeviceAction
    int32_t m_vibrationPattern = -1;
    uint32_t m_vibrationCount = 0;
    // The end point's sound rises from silence to its level over this many seconds (0 off,
    // at most MAX_RISE_SECONDS); repeats keep the level reached.
    uint32_t m_riseSeconds = 0;
    static constexpr uint32_t MAX_RISE_SECONDS = 60;
    // 1: the media players that play when the sound begins are paused while it rings.
    uint32_t m_pausePlayers = 1;
    // 1: when the default output is headphones or a headset, the sound rings on the
    // machine's built-in speaker as well.
    uint32_t m_alsoBuiltinSpeaker = 0;

private:
    std::unique_ptr<std::vector<PatternStep>> m_steps;  // own step list, filled by previews
};
