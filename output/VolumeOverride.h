// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "output/OutputState.h"

#include <QString>

#include <cstdint>

class CAudioUpdate;
class CRegistryStore;

// Imposes an alert's volume on the machine for as long as its sound plays, and gives the
// user's settings back afterwards: the volume and mute of "ControlPanel\Volume" and the
// silent mode of "ControlPanel\Notifications\ShellOverrides", applied to the real sink.
//
// The alert is loud for itself alone. Its level (AlarmLevel.h) is a loudness at the sink;
// the alarm's own stream carries it where the sink is loud enough, and the sink is raised
// (and unmuted) only as far as the alarm needs. By as much as the sink was raised, every
// other stream on it is lowered for the alert (muted, where the sink was muted), so that
// the music the user hears stays as loud as it was.
//
// What is saved is the sink as it is when the override begins, read into the keys at that
// moment. A change the user makes to the sink's volume or mute while the override lasts is
// kept when it ends: only what still shows the override's values is given back.
//
// What was saved is also kept in the store until it has been restored, so that when the
// program dies during an alert, the next start gives the user their volume and mute back
// (unless they changed the sink since).
class CVolumeOverride
{
public:
    // The store key that holds the saved settings while an override lasts.
    static const QString RECOVERY_KEY;

    CVolumeOverride(CRegistryStore& store, COutputState& state, CAudioUpdate& audio);

    // Reads the sink into the keys and saves the device settings (once per override),
    // unmutes and raises the sink as far as the play volume's level needs, turns a silent
    // mode to normal, lowers the other streams to match, and applies it all to the sink. An
    // override that a previous run left behind is finished first, so that what is saved is
    // the user's and not that run's raised volume. Returns the volume word the alarm's own
    // stream plays at.
    uint32_t OverrideVolume(uint32_t volume);
    // Writes the saved settings back (never creating a shell override value that is gone)
    // and ends the override. Returns the volume to give the audio device: the saved Volume,
    // or 0 when it was 1 or not read.
    uint32_t RestoreVolume();
    // The sound worker's last step: restore, set the sink to the volume returned and apply
    // the keys again, leaving the sink's volume or mute alone where the user changed it
    // during the override.
    void RestoreAndApply();

    // At start-up: finishes an override that a previous run left behind (the program died
    // while a sound played), then reads the sink into the keys. Without one left behind, or
    // while an override of this run is in place (which finished the old one when it began), it
    // does nothing, and does not talk to the audio server.
    void RecoverAndSeed();

private:
    // The public operations hold m_state.m_savedMutex around these.
    uint32_t OverrideVolumeLocked(uint32_t volume);
    void LowerOtherStreams(double byDecibels);
    void GiveStreamsBack();
    uint32_t RestoreVolumeLocked();
    void RestoreAndApplyLocked();

    void SaveDeviceSettings();
    void PersistSaved();
    void PersistSink();
    bool LoadPersisted();
    void WriteBack();

    CRegistryStore& m_store;
    COutputState& m_state;
    CAudioUpdate& m_audio;
};
