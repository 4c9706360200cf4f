#pragma once

#include "output/ActionRecord.h"
#include "output/SoundFailure.h"

#include <QString>

#include <memory>
#include <string>

class CAudioUpdate;
class CPulseConnection;
class COutputState;
class CRegistryStore;

// The sound side of an alert: imposes the action's volume (unless its play volume is 1),
// plays its sound repeat-count times one after the other, stopping after any play once a stop
// is requested (a stop also cuts the play in progress short), and gives the user's volume
// back. Runs on a worker thread of its own. When not one play was heard and no stop was asked
// for, it keeps the reason, which the alert's end reports to the owner window.
class CSoundWorker
{
public:
    struct Context
    {
        CRegistryStore* store = nullptr;  // the volume keys
        COutputState* state = nullptr;    // the process-wide flags
        CAudioUpdate* audio = nullptr;    // the sink the keys are bound to
        std::string audioServer;          // empty: the environment's default
        QString systemSoundFolder;        // where sound type 1 finds its files
        // The connection opened ahead of this sound, or none: the sound then connects itself.
        // The volume override and the plays use it while it works.
        std::shared_ptr<CPulseConnection> connection;
    };

    CSoundWorker(Context context, const CActionRecord& record);

    // 0, or -1 when a built-in sound of that name does not exist.
    int Run();
    // Why the sound was not heard; read once Run has returned.
    SoundFailure Failure() const { return m_failure; }

private:
    Context m_context;
    CActionRecord m_record;  // a copy: the caller's record may change while the sound plays
    SoundFailure m_failure = SOUND_FAILURE_NONE;
};
