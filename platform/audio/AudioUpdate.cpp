// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/audio/AudioUpdate.h"

#include "platform/store/RegistryStore.h"

// Moves volume and mute between two store keys and the default sink. ApplyFromRegistry goes from
// the keys to the sink for the parts its caller names; SeedFromSink goes the other way and leaves
// the keys alone when the sink cannot be read.
const QString CAudioUpdate::VOLUME_KEY = QStringLiteral("ControlPanel\\Volume");
const QString CAudioUpdate::SHELL_OVERRIDES_KEY =
    QStringLiteral("ControlPanel\\Notifications\\ShellOverrides");

CAudioUpdate::CAudioUpdate(CRegistryStore& store, CSinkControl sink)
    : m_store(store), m_sink(std::move(sink))
{
}

void CAudioUpdate::ApplyFromRegistry(unsigned parts)
{
    const std::optional<uint32_t> volume = m_store.ReadDword(VOLUME_KEY, QStringLiteral("Volume"));
    const std::optional<uint32_t> mute = m_store.ReadDword(VOLUME_KEY, QStringLiteral("Mute"));
    const std::optional<uint32_t> mode =
        m_store.ReadDword(SHELL_OVERRIDES_KEY, QStringLiteral("Mode"));
    if (volume && (parts & APPLY_VOLUME))
        m_sink.SetVolume(*volume);
    if ((mute || mode) && (parts & APPLY_MUTE)) {
        // Either value alone can silence: Mode 1 with Mute 7 is silent, and so is Mode 0 with Mute
        // 5, whose bit value 2 is clear. A missing value has no say.
        const bool silent = (mode && *mode != 0) || (mute && (*mute & MUTE_SOUNDS_ON) == 0);
        m_sink.SetMute(silent);
    }
}

void CAudioUpdate::SeedFromSink()
{
    const std::optional<CSinkControl::State> state = m_sink.Read();
    if (!state)
        return;
    m_store.WriteDword(VOLUME_KEY, QStringLiteral("Volume"), state->volume);
    uint32_t mute = m_store.ReadDword(VOLUME_KEY, QStringLiteral("Mute")).value_or(INITIAL_MUTE);
    if (state->muted) {
        // Only this bit changes, so the others stay as stored: 7 becomes 5.
        mute &= ~MUTE_SOUNDS_ON;
    } else {
        mute |= MUTE_SOUNDS_ON;
        // A desktop that plays sound is in the normal mode, whatever a silent mode stored
        // earlier says.
        const std::optional<uint32_t> mode =
            m_store.ReadDword(SHELL_OVERRIDES_KEY, QStringLiteral("Mode"));
        if (mode && *mode != 0)
            m_store.WriteDword(SHELL_OVERRIDES_KEY, QStringLiteral("Mode"), 0);
    }
    m_store.WriteDword(VOLUME_KEY, QStringLiteral("Mute"), mute);
}
