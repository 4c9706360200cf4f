#include "app/StartupSeams.h"

#include "app/TimerApp.h"
#include "platform/store/Profile.h"

namespace {
const QString SETTINGS = QStringLiteral("SETTINGS");
}

void CFileSelectPreferences::Load(const CProfile& profile)
{
    m_commonMode = uint32_t(profile.GetProfileInt(
        SETTINGS, QStringLiteral("STR_FILE_SELECT_COMMON_MODE"), int(0x01A00810)));
    m_sortKey = profile.GetProfileInt(SETTINGS, QStringLiteral("STR_FILE_SELECT_LIST_SORT_KEY"), 0);
    m_listStyle = profile.GetProfileInt(SETTINGS, QStringLiteral("STR_FILE_SELECT_LIST_STYLE"), 1);
    m_persistenceMask = PERSISTENCE_MASK;
}

void CFileSelectPreferences::Save(CProfile& profile) const
{
    profile.WriteProfileInt(SETTINGS, QStringLiteral("STR_FILE_SELECT_COMMON_MODE"),
                            int(m_commonMode));
    profile.WriteProfileInt(SETTINGS, QStringLiteral("STR_FILE_SELECT_LIST_SORT_KEY"), m_sortKey);
    profile.WriteProfileInt(SETTINGS, QStringLiteral("STR_FILE_SELECT_LIST_STYLE"), m_listStyle);
}

namespace StartupSeams {

bool LoadLanguageModule(CProfile&, int&)
{
    return false;
}

void RunDeviceDialog(QWidget*, CTimerApp& app)
{
    app.Profile().WriteProfileInt(SETTINGS, QStringLiteral("LED_DEVICE_REGISTED"), 1);
}

bool RunOptionDialog(int, QWidget*)
{
    return false;
}

}  // namespace StartupSeams
