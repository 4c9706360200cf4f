// SPDX-License-Identifier: GPL-3.0-or-later
// A run of the program that the crash test kills with SIGKILL while its alert plays. It starts
// as the program does (finishes an override left behind and reads the sink into the volume
// keys), says "started", and on the line "ring" plays a long alert at 60 % through the real
// alert runner (which pauses the media players of the session bus), then waits to be killed.
//
// Arguments: the store file, the PulseAudio server, the WAV file to play.
#include "output/ActionRecord.h"
#include "output/AlertRunner.h"
#include "output/OutputState.h"
#include "output/VolumeOverride.h"
#include "platform/store/RegistryStore.h"

#include <iostream>
#include <string>

#include <unistd.h>

int main(int argc, char** argv)
{
    if (argc != 4)
        return 2;
    std::unique_ptr<CRegistryStore> store = CRegistryStore::Open(QString::fromLocal8Bit(argv[1]));
    if (!store)
        return 3;
    COutputState state;
    CAlertRunner::Context context;
    context.store = store.get();
    context.state = &state;
    context.audioServer = argv[2];
    auto* runner = new CAlertRunner(std::move(context));  // never destroyed: the run is killed
    CVolumeOverride(*store, state, runner->Audio()).RecoverAndSeed();
    std::cout << "started" << std::endl;

    std::string line;
    if (!std::getline(std::cin, line) || line != "ring")
        return 4;
    CActionRecord record;
    record.m_playMode = CActionRecord::PLAY_SOUND;
    record.m_soundType = CActionRecord::SOUND_WAVE_FILE;
    record.m_soundFilePath = QString::fromLocal8Bit(argv[3]);
    record.m_repeatCount = 1000;
    record.m_playVolume = 0x99999999;
    runner->PlayAction(record, false, 0, false);
    std::cout << "ringing" << std::endl;
    for (;;)
        pause();
}
