// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "platform/audio/SinkControl.h"

#include <QString>

class CRegistryStore;

// The machine's volume settings kept in the store, bound to the real audio output:
// "ControlPanel\Volume" holds Volume (the volume word) and Mute (bit value 2 set: sounds are
// heard), "ControlPanel\Notifications\ShellOverrides" holds Mode (0 normal, else silent or
// vibrate). The program changes these keys and then applies them to the default sink, as
// the handheld's "AudioUpdateFromRegistry" applies them to its audio device.
class CAudioUpdate
{
public:
    static const QString VOLUME_KEY;               // "ControlPanel\Volume"
    static const QString SHELL_OVERRIDES_KEY;      // "ControlPanel\Notifications\ShellOverrides"
    static constexpr uint32_t MUTE_SOUNDS_ON = 2;  // bit of Mute: sounds are heard
    static constexpr uint32_t INITIAL_MUTE = 7;    // Mute of a machine with every sound on

    // What of the keys is applied to the sink.
    enum ApplyParts : unsigned
    {
        APPLY_VOLUME = 1,  // Volume
        APPLY_MUTE = 2,    // the silent state
        APPLY_ALL = APPLY_VOLUME | APPLY_MUTE,
    };

    CAudioUpdate(CRegistryStore& store, CSinkControl sink);

    // Applies the keys to the default sink: Volume to its volume; the silent state (Mode not
    // 0, or Mute without bit value 2) to its mute. Values that are missing change nothing.
    // Nothing happens when there is no server.
    void AudioUpdateFromRegistry() { ApplyFromRegistry(APPLY_ALL); }
    // The same for the parts named only.
    void ApplyFromRegistry(unsigned parts);
    // Writes the default sink's volume and mute into the keys, so that what the program reads
    // and later restores is what the user set on the desktop. Nothing happens without a
    // server.
    void SeedFromSink();

    const CSinkControl& Sink() const { return m_sink; }

private:
    CRegistryStore& m_store;
    CSinkControl m_sink;
};
