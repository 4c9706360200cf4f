// SPDX-License-Identifier: GPL-3.0-or-later
#include "output/ActionDefaults.h"

#include "output/ActionRecord.h"
#include "platform/audio/BuiltinSound.h"
#include "platform/resource/ResourceModule.h"
#include "platform/store/RegistryStore.h"
#include "res/ResourceIds.h"

namespace {

// The product's name in the records' key paths. Fixed, so that renaming the executable or
// the settings key never loses the alert the user set up.
const char* const PRODUCT = "Tavrel";
// Three fifths of the full 32-bit range: 0xFFFFFFFF / 5 is 0x33333333, and three times that is
// 0x99999999. Also written by SaveKeepingVolume when a key holds no volume yet.
constexpr uint32_t DEFAULT_PLAY_VOLUME = 0x99999999;  // level 3 of 5

// Both records hang under the same product key and differ only in the leaf.
QString ProductKey(const char* leaf)
{
    return QStringLiteral("Software\\OLVAN App\\%1\\%2")
        .arg(QLatin1String(PRODUCT), QLatin1String(leaf));
}

}  // namespace

// Loading and saving both take the path from here, so they cannot come to use different keys.
QString EndActionKeyPath()
{
    return ProductKey("DefaultEndAction");
}

QString CheckPointActionKeyPath()
{
    return ProductKey("DefaultChkPntAction");
}

namespace {

// Sets only the fields named here. The others, such as the alert time and the rise, keep what
// LoadOrGiveDefaults copied in from the caller's record.
void GiveEndActionDefaults(CActionRecord& record, const ActionDeviceFacts& devices)
{
    record.m_playMode = CActionRecord::PLAY_SOUND;
    // The bits are added to the sound one by one. With an LED, a vibrator and a device count of 2,
    // the mode holds all three and the LED is simply on.
    if (devices.vibratorIndex != -1)
        record.m_playMode |= CActionRecord::PLAY_VIBRATION;
    if (devices.ledIndex != -1)
        record.m_playMode |= CActionRecord::PLAY_LED;
    if (devices.deviceCount < 2) {
        // One device: the LED is the only thing that can show a pattern of its own.
        record.m_ledAction = CActionRecord::ACTION_PATTERN;
        record.m_ledPattern = 1;
        record.m_ledCount = 1;
    } else {
        record.m_ledAction = CActionRecord::ACTION_ON;
    }
    // Filled in even when there is no vibrator; only the mode bit above depends on the device.
    record.m_vibrationAction = CActionRecord::ACTION_PATTERN;
    record.m_vibrationPattern = 1;
    record.m_vibrationCount = 1;
    record.m_repeatCount = 3;
    record.m_soundType = CActionRecord::SOUND_BUILTIN;
    record.m_soundFilePath = QString::fromLatin1(DEFAULT_BUILTIN_SOUND);
    record.m_playVolume = DEFAULT_PLAY_VOLUME;
    record.m_backColor = 0xFFFFFF;
    record.m_fontColor = 0;
}

// Unlike the end-point defaults, this goes by the device count and not by the device numbers: none
// gives sound alone, one adds the LED, two or more add the vibration as well.
void GiveCheckPointActionDefaults(CActionRecord& record, const ActionDeviceFacts& devices)
{
    record.m_soundFilePath = LoadResString(IDS_CHECK_POINT_SOUND, QStringLiteral("SOUND1"));
    record.m_vibrationAction = CActionRecord::ACTION_PATTERN;
    record.m_playMode = CActionRecord::PLAY_SOUND;
    if (devices.deviceCount > 1)
        record.m_playMode |= CActionRecord::PLAY_VIBRATION;
    if (devices.deviceCount >= 1)
        record.m_playMode |= CActionRecord::PLAY_LED;
    record.m_ledAction = CActionRecord::ACTION_ON;
    record.m_vibrationPattern = 2;
    record.m_vibrationCount = 1;
    record.m_repeatCount = 1;
    record.m_soundType = CActionRecord::SOUND_BUILTIN;
    record.m_playVolume = DEFAULT_PLAY_VOLUME;
    record.m_backColor = 0xFFFFFF;
    record.m_fontColor = 0;
}

// Loads the record from its key, a value that is not there taking the first-use value; a
// key that is not there gives the first-use values whole.
void LoadOrGiveDefaults(const CRegistryStore& store, const QString& keyPath, CActionRecord& record,
                        void (*giveDefaults)(CActionRecord&, const ActionDeviceFacts&),
                        const ActionDeviceFacts& devices)
{
    // The record is copied first so that fields without a first-use value survive if the defaults
    // are taken whole.
    CActionRecord defaults;
    defaults.CopyAction(record);
    giveDefaults(defaults, devices);
    // A result other than 0 comes back before LoadAction changes any field, so the record is then
    // replaced as a whole and never half loaded.
    if (record.LoadAction(store, keyPath, &defaults) != 0)
        record.CopyAction(defaults);
}

}  // namespace

void SetEndActionDefaults(const CRegistryStore& store, CActionRecord& record,
                          const ActionDeviceFacts& devices)
{
    LoadOrGiveDefaults(store, EndActionKeyPath(), record, GiveEndActionDefaults, devices);
}

void SetCheckPointActionDefaults(const CRegistryStore& store, CActionRecord& record,
                                 const ActionDeviceFacts& devices)
{
    LoadOrGiveDefaults(store, CheckPointActionKeyPath(), record, GiveCheckPointActionDefaults,
                       devices);
}

// Switching to own volume loads both records again, so values held in memory give way to the
// stored ones or the defaults. Switching it off reads nothing from the store.
void ApplyPlayVolumeSetting(bool useOwnVolume, const CRegistryStore& store,
                            CActionRecord& endAction, CActionRecord& checkPointAction,
                            const ActionDeviceFacts& devices)
{
    if (!useOwnVolume) {
        UseDeviceVolume(endAction, checkPointAction);
        return;
    }
    SetEndActionDefaults(store, endAction, devices);
    SetCheckPointActionDefaults(store, checkPointAction, devices);
}

void UseDeviceVolume(CActionRecord& endAction, CActionRecord& checkPointAction)
{
    endAction.m_playVolume = 1;
    checkPointAction.m_playVolume = 1;
}

namespace {

// With own volume off, the record holds volume 1 in memory, and saving it directly would overwrite
// the user's level.
uint32_t SaveKeepingVolume(bool useOwnVolume, CRegistryStore& store, const CActionRecord& record,
                           const QString& key)
{
    if (useOwnVolume)
        return record.SaveAction(store, key);
    // The stored volume goes into a copy, so the caller's record keeps playing at 1. With
    // 0x33333333 in the key and 1 in memory, 0x33333333 is written back.
    CActionRecord copy(record);
    const std::optional<uint32_t> stored = store.ReadDword(key, QStringLiteral("PLAY_VOLUME"));
    copy.m_playVolume = stored.value_or(DEFAULT_PLAY_VOLUME);
    return copy.SaveAction(store, key);
}

}  // namespace

uint32_t SaveEndAction(bool useOwnVolume, CRegistryStore& store, const CActionRecord& endAction)
{
    return SaveKeepingVolume(useOwnVolume, store, endAction, EndActionKeyPath());
}

uint32_t SaveApplicationActions(bool useOwnVolume, CRegistryStore& store,
                                const CActionRecord& endAction,
                                const CActionRecord& checkPointAction)
{
    // Both saves run before either result is looked at, so a failure of the first does not cost
    // the second. If both fail, the end-point code is returned.
    const uint32_t end = SaveKeepingVolume(useOwnVolume, store, endAction, EndActionKeyPath());
    const uint32_t check =
        SaveKeepingVolume(useOwnVolume, store, checkPointAction, CheckPointActionKeyPath());
    return end != 0 ? end : check;
}
