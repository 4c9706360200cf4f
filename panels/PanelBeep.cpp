// SPDX-License-Identifier: GPL-3.0-or-later
#include "panels/PanelBeep.h"

#include "platform/ui/MessageBox.h"

namespace PanelBeep {

namespace {
std::function<void(Beep)>& BeepObserver()
{
    // Built on first call, so even code running during static initialisation finds a constructed
    // observer.
    static std::function<void(Beep)> observer;
    return observer;
}
}  // namespace

void SoundBeep(Beep beep)
{
    // Calling an empty std::function would throw, so without an observer only the beep happens.
    if (BeepObserver())
        BeepObserver()(beep);
    MessageBeep();
}

void SetBeepObserver(std::function<void(Beep)> observer)
{
    BeepObserver() = std::move(observer);
}

}  // namespace PanelBeep
