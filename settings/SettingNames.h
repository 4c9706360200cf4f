#pragma once

#include <QString>

#include <cstdint>

// Where the program's settings live and the name and default of every value of the
// SETTINGS section. A value with a fixed default is a pair of name and default, so that a
// read names both in one place:
//
//     profile.GetProfileInt(SETTINGS_SECTION, PANEL_FONT_SIZE.name, PANEL_FONT_SIZE.defaultValue)
//
// A default applies only until the value is first written; reads never store it.
namespace SettingNames {

struct IntSetting
{
    const char* name;
    int32_t defaultValue;
};

struct StringSetting
{
    const char* name;
    const char* defaultValue;
};

// A value whose default is not a constant: chosen at first start, depending on the
// devices or the language, or never read at all.
struct NamedSetting
{
    const char* name;
};

// The application key of the profile and its one section.
inline constexpr char PROFILE_ROOT[] = "Software\\OLVAN APP\\Tavrel";
inline constexpr char SETTINGS_SECTION[] = "SETTINGS";
// The application's display name, put into the action record paths.
inline constexpr char APP_DISPLAY_NAME[] = "Tavrel";

// Keys of the two default action records, outside the profile ("App", not "APP").
inline constexpr char END_ACTION_KEY_FORMAT[] = "Software\\OLVAN App\\%s\\DefaultEndAction";
inline constexpr char CHECK_POINT_ACTION_KEY_FORMAT[] =
    "Software\\OLVAN App\\%s\\DefaultChkPntAction";

// Read as the default of LED_PATTERN_NAME1 to tell the first start: no stored name can be
// tab, line feed, carriage return, tab.
inline constexpr char FIRST_START_MARKER[] = "\t\n\r\t";

// UI language.
inline constexpr IntSetting UI_LANG_ID{"UI_LANG_ID", 0};
inline constexpr StringSetting UI_LANG_DLL_PATH{"UI_LANG_DLL_PATH", ""};
inline constexpr NamedSetting HELP_BRIEF_PATH{"HELP_BRIEF_PATH"};
inline constexpr NamedSetting CMD_RESOURCE_PATH{"CMD_RESOURCE_PATH"};

// LED and vibrator devices and patterns. The device indexes default to the device numbers
// found at start-up (-1 for none).
inline constexpr IntSetting LED_DEVICE_REGISTED{"LED_DEVICE_REGISTED", 0};
inline constexpr NamedSetting LED_LED_DEVICE_INDEX{"LED_LED_DEVICE_INDEX"};
inline constexpr NamedSetting LED_VIB_DEVICE_INDEX{"LED_VIB_DEVICE_INDEX"};
inline constexpr IntSetting PATTERN_VIEW_MODE{"PATTERN_VIEW_MODE", 0};
inline constexpr IntSetting PATTERN_PLAY_MODE{"PATTERN_PLAY_MODE", 0};
inline constexpr IntSetting PATTERN_AUTO_ADJUST_ONOFF{"PATTERN_AUTO_ADJUST_ONOFF", 1};

// Counting and playing.
inline constexpr IntSetting PLAY_FULL_SCREEN{"PLAY_FULL_SCREEN", 0};
inline constexpr IntSetting PLAY_NO_SUSPEND{"PLAY_NO_SUSPEND", 0};
inline constexpr IntSetting PLAY_BACK_LIGHT_OFF{"PLAY_BACK_LIGHT_OFF", 0};
inline constexpr IntSetting PLAY_USE_OWN_VOLUME{"PLAY_USE_OWN_VOLUME", 1};
inline constexpr IntSetting COUNT_AFTER_FORMAT{"COUNT_AFTER_FORMAT", 128};
inline constexpr IntSetting RESTORE_START_TIME{"RESTORE_START_TIME", 1};
inline constexpr IntSetting RESET_UPCOUNT{"RESET_UPCOUNT", 1};
inline constexpr IntSetting SNOOZE_MODE{"SNOOZE_MODE", 0};
inline constexpr IntSetting SHOW_COUNT_OPTION{"SHOW_COUNT_OPTION", 1};
inline constexpr IntSetting PANEL_STYLE{"PANEL_STYLE", 0};
inline constexpr IntSetting TENKEY_DISPLAY_LENGTH{"TENKEY_DISPLAY_LENGTH", 4};

// Display formats; the list's default depends on the language.
inline constexpr NamedSetting DISPLAY_FORMATS{"DISPLAY_FORMATS"};
inline constexpr IntSetting DISPLAY_FORMAT_INDEX{"DISPLAY_FORMAT_INDEX", 0};
inline constexpr IntSetting SHOW_PANEL_FORMAT_OPTION{"SHOW_PANEL_FORMAT_OPTION", 1};

// The count display. The font name is chosen at first start; this default applies where it
// is read before that.
inline constexpr StringSetting PANEL_FONT_NAME{"PANEL_FONT_NAME", "MS UI Gothic"};
inline constexpr IntSetting PANEL_FONT_SIZE{"PANEL_FONT_SIZE", 32};  // in points
inline constexpr IntSetting PANEL_FONT_BOLD{"PANEL_FONT_BOLD", 0};
inline constexpr IntSetting PANEL_FONT_ITALIC{"PANEL_FONT_ITALIC", 0};
inline constexpr IntSetting PANEL_COLOR_FONT{"PANEL_COLOR_FONT", 0x000000};  // 0x00BBGGRR
inline constexpr IntSetting PANEL_COLOR_BACKGROUND{"PANEL_COLOR_BACKGROUND",
                                                   0xFFFFFF};  // 0x00BBGGRR
inline constexpr IntSetting PANEL_TEXT_ALIGN{"PANEL_TEXT_ALIGN", 1};
inline constexpr IntSetting PANEL_FIT_FONT{"PANEL_FIT_FONT", 1};
inline constexpr IntSetting CUSTOM_COLOR_COUNT{"CUSTOM_COLOR_COUNT", 0};

// Sound chooser and file chooser.
inline constexpr IntSetting SOUND_AUTO_PLAY{"SOUND_AUTO_PLAY", 0};
inline constexpr StringSetting RECENT_USED_FILE_LIST{"RECENT_USED_FILE_LIST", ""};
inline constexpr IntSetting RECENT_USED_FILE_LIST_SHOW_MODE{"RECENT_USED_FILE_LIST_SHOW_MODE", 0};
inline constexpr IntSetting STR_FILE_SELECT_COMMON_MODE{"STR_FILE_SELECT_COMMON_MODE", 0x01A00810};
inline constexpr IntSetting STR_FILE_SELECT_LIST_SORT_KEY{"STR_FILE_SELECT_LIST_SORT_KEY", 0};
inline constexpr IntSetting STR_FILE_SELECT_LIST_STYLE{"STR_FILE_SELECT_LIST_STYLE", 1};
inline constexpr IntSetting FSD_COLOR_SELECT_STYLE{"FSD_COLOR_SELECT_STYLE", 30069};
inline constexpr IntSetting FSD_COLOR_SELECT_TAP_ACTION{"FSD_COLOR_SELECT_TAP_ACTION", 2};

// Every value above with a constant default, for code that walks them all (an export of
// the defaults, the check that an empty store reads them).
inline constexpr IntSetting INT_SETTINGS[] = {
    UI_LANG_ID,
    LED_DEVICE_REGISTED,
    PATTERN_VIEW_MODE,
    PATTERN_PLAY_MODE,
    PATTERN_AUTO_ADJUST_ONOFF,
    PLAY_FULL_SCREEN,
    PLAY_NO_SUSPEND,
    PLAY_BACK_LIGHT_OFF,
    PLAY_USE_OWN_VOLUME,
    COUNT_AFTER_FORMAT,
    RESTORE_START_TIME,
    RESET_UPCOUNT,
    SNOOZE_MODE,
    SHOW_COUNT_OPTION,
    PANEL_STYLE,
    TENKEY_DISPLAY_LENGTH,
    DISPLAY_FORMAT_INDEX,
    SHOW_PANEL_FORMAT_OPTION,
    PANEL_FONT_SIZE,
    PANEL_FONT_BOLD,
    PANEL_FONT_ITALIC,
    PANEL_COLOR_FONT,
    PANEL_COLOR_BACKGROUND,
    PANEL_TEXT_ALIGN,
    PANEL_FIT_FONT,
    CUSTOM_COLOR_COUNT,
    SOUND_AUTO_PLAY,
    RECENT_USED_FILE_LIST_SHOW_MODE,
    STR_FILE_SELECT_COMMON_MODE,
    STR_FILE_SELECT_LIST_SORT_KEY,
    STR_FILE_SELECT_LIST_STYLE,
    FSD_COLOR_SELECT_STYLE,
    FSD_COLOR_SELECT_TAP_ACTION,
};
inline constexpr StringSetting STRING_SETTINGS[] = {
    UI_LANG_DLL_PATH,
    PANEL_FONT_NAME,
    RECENT_USED_FILE_LIST,
};

// The numbered families. The presets are read for the indexes 0 to 3, the pattern slots
// and the user colours for 1 to 4 and 1 to 5.
inline constexpr int CUSTOM_TIME_COUNT = 4;
inline constexpr int LED_PATTERN_COUNT = 4;
inline constexpr int CUSTOM_COLOR_MAX = 5;
inline constexpr int32_t CUSTOM_TIME_AUTOFLAG_DEFAULT = 1;
inline constexpr int32_t CUSTOM_COLOR_DEFAULT = 0xFFFFFF;  // 0x00BBGGRR, white
// The preset value of an index above 3: ten minutes.
inline constexpr uint32_t CUSTOM_TIME_VALUE_FALLBACK = 0x000A0002;

QString ButtonCustomValueName(int n);     // "BUTTON_CUSTOMn_VALUE"
QString ButtonCustomLabelName(int n);     // "BUTTON_CUSTOMn_LABEL", default empty
QString ButtonCustomAutoFlagName(int n);  // "BUTTON_CUSTOMn_AUTOFLAG", default 1
QString SnoozeCustomValueName(int n);     // "SNOOZE_CUSTOMn_VALUE"
QString SnoozeCustomLabelName(int n);     // "SNOOZE_CUSTOMn_LABEL", default empty
QString SnoozeCustomAutoFlagName(int n);  // "SNOOZE_CUSTOMn_AUTOFLAG", default 1
QString LedPatternNameName(int n);        // "LED_PATTERN_NAMEn", written at first start
QString LedPatternDataName(int n);        // "LED_PATTERN_DATAn", written at first start
QString CustomColorName(int n);           // "CUSTOM_COLORn", default CUSTOM_COLOR_DEFAULT

// Default preset values: buttons 1 s, 10 s, 1 min, 10 min; snooze intervals 1, 3, 5 and
// 10 min. Any other index gives CUSTOM_TIME_VALUE_FALLBACK.
uint32_t ButtonCustomValueDefault(int n);
uint32_t SnoozeCustomValueDefault(int n);

// The key path of an action record: the format with displayName in place of its one "%s".
// Empty when the format does not hold exactly one "%s" (or holds another conversion), so
// that such a record is neither loaded nor saved.
QString FormatActionKeyPath(const QString& format, const QString& displayName = APP_DISPLAY_NAME);
QString EndActionKeyPath();         // "Software\OLVAN App\Tavrel\DefaultEndAction"
QString CheckPointActionKeyPath();  // "Software\OLVAN App\Tavrel\DefaultChkPntAction"

}  // namespace SettingNames
