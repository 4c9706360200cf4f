// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <functional>

// The system sounds of the panels: the error beep (the hand icon's) when a handler fails,
// the exclamation beep when a choice clears the count.
namespace PanelBeep {

enum class Beep
{
    Error,
    Exclamation,
};
void SoundBeep(Beep beep);
// Tests watch the beeps; an empty function stops watching.
void SetBeepObserver(std::function<void(Beep)> observer);

}  // namespace PanelBeep
