/*
 * Passes each panel request straight to the application object, its clock or its devices; the beep
 * observer is the one piece of state held here. SoundBeep calls that observer, when one is set,
 * before the system beep.
 */
#include "panels/PanelServices.h"

#include "app/TimerApp.h"
#include "output/NotificationDevices.h"
#include "platform/clock/Clock.h"
#include "platform/ui/MessageBox.h"

namespace PanelServices {

namespace {
std::function<void(Beep)>& BeepObserver()
{
    // Built on the first call, so it exists even for a caller that runs during static
    // initialisation.
    static std::function<void(Beep)> observer;
    return observer;
}
}  // namespace

void SoundBeep(Beep beep)
{
    if (BeepObserver())
        BeepObserver()(beep);
    MessageBeep();
}

void SetBeepObserver(std::function<void(Beep)> observer)
{
    BeepObserver() = std::move(observer);
}

CTimerCount& Count(CTimerApp& app)
{
    return app.Count();
}

CDisplayFormatList& Formats(CTimerApp& app)
{
    return app.Formats();
}

uint32_t TickCount(CTimerApp& app)
{
    return app.Clock().TickCountMs();
}

void RestoreBacklight(CTimerApp& app)
{
    app.RestoreBacklight();
}

void RestoreBacklightOnInput(CTimerApp& app)
{
    app.RestoreBacklightOnInput();
}

void SwitchLedsOff(CTimerApp& app)
{
    app.Devices().AllLedsOff();
}

void SwitchVibratorOff(CTimerApp& app)
{
    app.Devices().VibratorOff();
}

}  // namespace PanelServices
