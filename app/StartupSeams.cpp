/*
 * Gives start-up steps fixed results: the language and option calls change nothing and return
 * false, the device call stores one profile value.
 */
#include "app/StartupSeams.h"

#include "app/TimerApp.h"
#include "platform/store/Profile.h"
#include "settings/SettingNames.h"

namespace {
const QString SETTINGS = QLatin1String(SettingNames::SETTINGS_SECTION);
}

namespace StartupSeams {

bool LoadLanguageModule(CProfile&, int&)
{
    return false;
}

void RunDeviceDialog(QWidget*, CTimerApp& app)
{
    // A non-zero value here makes CTimerApp skip its first-start device question.
    app.Profile().WriteProfileInt(SETTINGS, QLatin1String(SettingNames::LED_DEVICE_REGISTED.name),
                                  1);
}

bool RunOptionDialog(int, QWidget*)
{
    return false;
}

}  // namespace StartupSeams
