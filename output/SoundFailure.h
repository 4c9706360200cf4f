// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

#include <cstdint>

// Why the sound of an alert was not heard. WM_ACTION_FINISHED carries it in its first
// parameter, so that the window owning the alert can tell the user that the end point passed
// in silence, or that the built-in sound rang in place of the one chosen; it is 0 when the
// sound played, was stopped, or the alert had none.
enum SoundFailure : uint32_t
{
    SOUND_FAILURE_NONE = 0,
    SOUND_FAILURE_NO_SERVER = 1,   // no sound server could be reached
    SOUND_FAILURE_UNPLAYABLE = 2,  // the sound is missing or is not a sound that can be played
    SOUND_FAILURE_PLAYBACK = 3,    // the server refused the sound, or went away while it played
    // The chosen sound could not be played (missing, unreadable, not a sound, a FIFO or a
    // device, a file that did not open in time): the built-in default sound rang instead. The
    // end message's second parameter then points to the name of what failed and why (a
    // SoundReplacement), valid while the message is handled.
    SOUND_FAILURE_REPLACED = 4,
};

// What WM_ACTION_FINISHED points to with SOUND_FAILURE_REPLACED.
struct SoundReplacement
{
    QString sound;   // the file (or the name of a sound) that could not be played
    QString reason;  // why, in a few English words
};
