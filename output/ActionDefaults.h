// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

class CActionRecord;
class CRegistryStore;

// The stored places and the first-use values of the application's two action records.

// What the defaults need to know of the notification devices (see CNotificationDevices).
struct ActionDeviceFacts
{
    int deviceCount = 0;     // notification devices the machine reports
    int ledIndex = -1;       // the LED's device number, -1 none
    int vibratorIndex = -1;  // the vibrator's device number, -1 none
};

// "Software\OLVAN App\Tavrel\DefaultEndAction" and "...\DefaultChkPntAction", side by side
// under the product's key whatever the executable or the settings key is called.
QString EndActionKeyPath();
QString CheckPointActionKeyPath();

// Loads the end-point record from its key; when the key does not exist, gives the record the
// first-use values (the sound "CHIME2" three times at level 3, the vibrator and the LED by
// what the machine has). Nothing is written to the store here.
void SetEndActionDefaults(const CRegistryStore& store, CActionRecord& record,
                          const ActionDeviceFacts& devices);
// The same for the check-point record; its sound is the name in IDS_CHECK_POINT_SOUND ("SOUND1").
void SetCheckPointActionDefaults(const CRegistryStore& store, CActionRecord& record,
                                 const ActionDeviceFacts& devices);

// The play-volume rule of the play settings: with PLAY_USE_OWN_VOLUME on, both records are
// loaded (or given their defaults) as above; with it off both play at the device's own volume
// (play volume 1) in memory, and their stored volumes are untouched.
void ApplyPlayVolumeSetting(bool useOwnVolume, const CRegistryStore& store,
                            CActionRecord& endAction, CActionRecord& checkPointAction,
                            const ActionDeviceFacts& devices);
// Saves both records at exit, the end-point record first. With PLAY_USE_OWN_VOLUME off the
// records carry play volume 1 in memory only: the volume stored in each key is kept, so the
// user's level is still there when the setting is turned on again. Returns the first failing
// result code, or 0.
uint32_t SaveApplicationActions(bool useOwnVolume, CRegistryStore& store,
                                const CActionRecord& endAction,
                                const CActionRecord& checkPointAction);
// Saves the end-point record alone (after the Count End Point Action dialog), keeping its
// stored volume as SaveApplicationActions does.
uint32_t SaveEndAction(bool useOwnVolume, CRegistryStore& store, const CActionRecord& endAction);
// Sets the play volume of both records to 1: the device volume is left as the user set it.
void UseDeviceVolume(CActionRecord& endAction, CActionRecord& checkPointAction);
