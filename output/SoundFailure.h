#pragma once

#include <cstdint>

// Why the sound of an alert was not heard. WM_ACTION_FINISHED carries it in its first
// parameter, so that the window owning the alert can tell the user that the end point passed
// in silence; it is 0 when the sound played, was stopped, or the alert had none.
enum SoundFailure : uint32_t
{
    SOUND_FAILURE_NONE = 0,
    SOUND_FAILURE_NO_SERVER = 1,   // no sound server could be reached
    SOUND_FAILURE_UNPLAYABLE = 2,  // the sound is missing or is not a sound that can be played
    SOUND_FAILURE_PLAYBACK = 3,    // the server refused the sound, or went away while it played
};
