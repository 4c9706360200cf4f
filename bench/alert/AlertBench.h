// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "output/ActionRecord.h"
#include "output/AlertRunner.h"
#include "output/OutputState.h"
#include "platform/store/RegistryStore.h"
#include "tests/support/PulseTestDaemon.h"
#include "tests/support/WaveFile.h"

#include <QString>
#include <QTemporaryDir>

#include <cstdint>
#include <cstdio>
#include <memory>

// What the alert benches play on: a private PulseAudio daemon with a null sink, a loud tone
// file in a folder of their own, and a settings store in memory.
class CAlertBench
{
public:
    // False, with the reason on stderr, when the daemon does not start or the tone cannot be
    // written.
    bool Start(double toneSeconds)
    {
        if (!m_daemon.Start()) {
            std::fprintf(stderr, "%s\n", m_daemon.Error().c_str());
            return false;
        }
        m_tonePath = m_folder.filePath(QStringLiteral("tone.wav"));
        if (!WriteFile(m_tonePath, ToneWave(toneSeconds))) {
            std::fprintf(stderr, "the tone cannot be written to %s\n", qPrintable(m_tonePath));
            return false;
        }
        return true;
    }

    const std::string& Server() const { return m_daemon.Server(); }
    const QString& TonePath() const { return m_tonePath; }

    // An alert runner's context on the bench's daemon and store, with the flags of state.
    CAlertRunner::Context RunnerContext(COutputState& state) const
    {
        CAlertRunner::Context context;
        context.store = m_store.get();
        context.state = &state;
        context.audioServer = m_daemon.Server();
        return context;
    }

    // The tone played once at the volume (1 keeps the device's own).
    CActionRecord ToneOnce(uint32_t volume = 1) const
    {
        CActionRecord record;
        record.m_playMode = CActionRecord::PLAY_SOUND;
        record.m_soundType = CActionRecord::SOUND_WAVE_FILE;
        record.m_soundFilePath = m_tonePath;
        record.m_repeatCount = 1;
        record.m_playVolume = volume;
        return record;
    }

private:
    CPulseTestDaemon m_daemon;
    QTemporaryDir m_folder;
    QString m_tonePath;
    std::unique_ptr<CRegistryStore> m_store = CRegistryStore::OpenInMemory();
};
