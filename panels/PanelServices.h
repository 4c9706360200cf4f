#pragma once

#include <cstdint>
#include <functional>

class CDisplayFormatList;
class CTimerApp;
class CTimerCount;

// The application's services that every panel calls, in one place, so the panels depend on
// the application object through these few calls only.
namespace PanelServices {

// The system sounds of the panels: the error beep (the hand icon's) when a handler fails,
// the exclamation beep when a choice clears the count.
enum class Beep
{
    Error,
    Exclamation,
};
void SoundBeep(Beep beep);
// Tests watch the beeps; an empty function stops watching.
void SetBeepObserver(std::function<void(Beep)> observer);

CTimerCount& Count(CTimerApp& app);
CDisplayFormatList& Formats(CTimerApp& app);
// The millisecond tick count of the program's clock (the double taps are timed with it).
uint32_t TickCount(CTimerApp& app);
// Turns the backlight back on when a count holds it off (PLAY_BACK_LIGHT_OFF).
void RestoreBacklight(CTimerApp& app);
// The same for a tap or a key press: only while the light is actually off.
void RestoreBacklightOnInput(CTimerApp& app);
// Switches the notification LED, or the vibrator, off.
void SwitchLedsOff(CTimerApp& app);
void SwitchVibratorOff(CTimerApp& app);

}  // namespace PanelServices
