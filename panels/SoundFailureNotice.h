#pragma once

#include <cstdint>
#include <functional>

class QWidget;

// The reaction to the end of an alert whose sound could not play (the SoundFailure that
// WM_ACTION_FINISHED carries in its first parameter; 0 does nothing): an end point without
// sound must still reach the user. bringForward brings the program forward as at the end
// point of a Stop count, at once; the message that says the sound could not play and why
// follows once the end message has been handled, so the alert's waiter is never held up by
// the box. While such a box is open a further failure shows no second one.
void NotifySoundFailure(QWidget* parent, uint32_t soundFailure,
                        const std::function<void()>& bringForward);
