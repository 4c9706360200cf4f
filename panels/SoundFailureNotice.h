// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>
#include <functional>

class QString;
class QWidget;
struct SoundReplacement;

// The text that tells which chosen sound could not be played and that the built-in one rang
// (IDS_SOUND_REPLACED, with the file and the reason).
QString SoundReplacementText(const SoundReplacement& replacement);

// The reaction to the end of an alert whose sound could not play (the SoundFailure that
// WM_ACTION_FINISHED carries in its first parameter; 0 does nothing): an end point without
// sound must still reach the user. bringForward brings the program forward as at the end
// point of a Stop count, at once; the message that says the sound could not play and why
// follows once the end message has been handled, so the alert's waiter is never held up by
// the box. While such a box is open a further failure shows no second one. A sound replaced
// by the built-in one (replacement given) has rung: the box names the file that failed, and
// the program is not brought forward for it.
void NotifySoundFailure(QWidget* parent, uint32_t soundFailure,
                        const std::function<void()>& bringForward,
                        const SoundReplacement* replacement = nullptr);
