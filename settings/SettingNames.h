// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "res/ResourceIds.h"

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

// The one list of the values of the SETTINGS section: each is named once, and its name in
// the store is the spelling of its constant. INT(name, default) and STRING(name, default)
// have a constant default; NAMED(name) has none.
// clang-format off
#define TAVREL_SETTINGS(INT, STRING, NAMED)                                                    \
    /* UI language. */                                                                         \
    INT(UI_LANG_ID, 0)                                                                         \
    STRING(UI_LANG_DLL_PATH, "")                                                               \
    NAMED(HELP_BRIEF_PATH)                                                                     \
    NAMED(CMD_RESOURCE_PATH)                                                                   \
    /* LED and vibrator devices and patterns. The device indexes default to the device */      \
    /* numbers found at start-up (-1 for none). */                                             \
    INT(LED_DEVICE_REGISTED, 0)                                                                \
    NAMED(LED_LED_DEVICE_INDEX)                                                                \
    NAMED(LED_VIB_DEVICE_INDEX)                                                                \
    INT(PATTERN_VIEW_MODE, 0)                                                                  \
    INT(PATTERN_PLAY_MODE, 0)                                                                  \
    INT(PATTERN_AUTO_ADJUST_ONOFF, 1)                                                          \
    /* Counting and playing. */                                                                \
    INT(PLAY_FULL_SCREEN, 0)                                                                   \
    INT(PLAY_NO_SUSPEND, 0)                                                                    \
    INT(PLAY_BACK_LIGHT_OFF, 0)                                                                \
    INT(PLAY_USE_OWN_VOLUME, 1)                                                                \
    INT(SPEAK_STATUS, 0)                                                                       \
    INT(COUNT_AFTER_FORMAT, 128)                                                               \
    INT(RESTORE_START_TIME, 1)                                                                 \
    INT(RESET_UPCOUNT, 1)                                                                      \
    INT(MISSED_AFTER_MINUTES, 10) /* an end point later than this is missed; 0: always rings */ \
    INT(COUNTING_NOTICE, 1) /* a running count is shown in a notification */                   \
    INT(PHONE_AT_END_POINT, 0) /* 1 rings the KDE Connect phones at an end point, 2 pings */   \
    INT(SNOOZE_MODE, 0)                                                                        \
    INT(SHOW_COUNT_OPTION, 1)                                                                  \
    INT(PANEL_STYLE, 0)                                                                        \
    INT(TENKEY_DISPLAY_LENGTH, 4)                                                              \
    /* Display formats; the list's default depends on the language. */                         \
    NAMED(DISPLAY_FORMATS)                                                                     \
    INT(DISPLAY_FORMAT_INDEX, 0)                                                               \
    INT(SHOW_PANEL_FORMAT_OPTION, 1)                                                           \
    /* The count display. The font name is chosen at first start; this default applies */      \
    /* where it is read before that. The colours are 0x00BBGGRR. */                            \
    STRING(PANEL_FONT_NAME, "MS UI Gothic")                                                    \
    INT(PANEL_FONT_SIZE, 32) /* in points */                                                   \
    INT(PANEL_FONT_BOLD, 0)                                                                    \
    INT(PANEL_FONT_ITALIC, 0)                                                                  \
    INT(PANEL_COLOR_FONT, 0x000000)                                                            \
    INT(PANEL_COLOR_BACKGROUND, 0xFFFFFF)                                                      \
    INT(PANEL_TEXT_ALIGN, 1)                                                                   \
    INT(PANEL_FIT_FONT, 1)                                                                     \
    INT(CUSTOM_COLOR_COUNT, 0)                                                                 \
    /* Sound chooser and file chooser. */                                                      \
    INT(SOUND_AUTO_PLAY, 0)                                                                    \
    STRING(RECENT_USED_FILE_LIST, "")                                                          \
    INT(RECENT_USED_FILE_LIST_SHOW_MODE, 0)                                                    \
    INT(STR_FILE_SELECT_COMMON_MODE, 0x01A00810)                                               \
    INT(STR_FILE_SELECT_LIST_SORT_KEY, 0)                                                      \
    INT(STR_FILE_SELECT_LIST_STYLE, 1)                                                         \
    /* 1: the file chooser deletes for good instead of moving to the trash. */                 \
    INT(FILE_SELECT_DELETE_FOR_GOOD, 0)                                                        \
    /* 0: the file chooser leaves out the files and folders whose names begin with ".". */     \
    INT(FILE_SELECT_SHOW_HIDDEN, 1)                                                            \
    INT(FSD_COLOR_SELECT_STYLE, int(IDS_COLOR_STYLE_BOTH))                                     \
    INT(FSD_COLOR_SELECT_TAP_ACTION, 2)

#define TAVREL_SETTING_INT(name, value) inline constexpr IntSetting name{#name, value};
#define TAVREL_SETTING_STRING(name, value) inline constexpr StringSetting name{#name, value};
#define TAVREL_SETTING_NAMED(name) inline constexpr NamedSetting name{#name};
TAVREL_SETTINGS(TAVREL_SETTING_INT, TAVREL_SETTING_STRING, TAVREL_SETTING_NAMED)

// Every value above with a constant default, in the order of the list, for code that walks
// them all (an export of the defaults, the check that an empty store reads them).
#define TAVREL_SETTING_ITEM(name, ...) name,
#define TAVREL_SETTING_SKIP(...)
inline constexpr IntSetting INT_SETTINGS[] = {
    TAVREL_SETTINGS(TAVREL_SETTING_ITEM, TAVREL_SETTING_SKIP, TAVREL_SETTING_SKIP)};
inline constexpr StringSetting STRING_SETTINGS[] = {
    TAVREL_SETTINGS(TAVREL_SETTING_SKIP, TAVREL_SETTING_ITEM, TAVREL_SETTING_SKIP)};
// clang-format on

#undef TAVREL_SETTING_INT
#undef TAVREL_SETTING_STRING
#undef TAVREL_SETTING_NAMED
#undef TAVREL_SETTING_ITEM
#undef TAVREL_SETTING_SKIP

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
