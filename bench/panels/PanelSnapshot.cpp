// SPDX-License-Identifier: GPL-3.0-or-later
// Starts the application object on a store of its own and runs the screenshot steps of
// TAVREL_SCREENSHOT_*, as the real program does; for working on the templates without
// touching the user's settings or the running instance.
#include "app/PanelScreenshot.h"
#include "app/TimerApp.h"
#include "platform/store/RegistryStore.h"
#include "platform/ui/TavrelStyle.h"

#include <QApplication>

int main(int argc, char** argv)
{
    QApplication application(argc, argv);
    CTavrelStyle::Install();
    std::unique_ptr<CRegistryStore> store = CRegistryStore::OpenInMemory();
    CAppEnvironment environment;
    environment.store = store.get();
    PanelScreenshot::ApplyEnvironment(environment);
    CTimerApp app(environment);
    if (!app.InitInstance())
        return 1;
    if (!PanelScreenshot::Arm(app))
        return 2;
    const int result = QApplication::exec();
    app.ExitInstance();
    return result;
}
