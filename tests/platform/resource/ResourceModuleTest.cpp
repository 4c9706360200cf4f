// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/resource/ResourceModule.h"
#include "res/ResourceIds.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QImage>
#include <QRegularExpression>
#include <QSet>
#include <QTemporaryDir>

#include <map>
#include <thread>
#include <vector>

namespace {

// The resource folder of the source tree, as opposed to the copy built into the program.
// TAVREL_SOURCE_DIR must be set for the run; without it the path is just "/res" and the files are
// not found.
QString SourceRes()
{
    return qEnvironmentVariable("TAVREL_SOURCE_DIR") + QStringLiteral("/res");
}

// A file that cannot be opened gives the same empty array as an empty file, so callers notice the
// failure only through what they do with the data. Built-in resource paths work here as well as
// paths on disk.
QByteArray ReadAll(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QByteArray();
    return file.readAll();
}

// Creates the parent folders first, because opening a file for writing does not. Comparing the
// written count with the size turns a short write into a failure.
bool WriteFile(const QString& path, const QByteArray& data)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(data) == data.size();
}

// The ids of the JSON files in a folder, from their names.
QList<int> IdsInFolder(const QString& folder)
{
    // The list takes part in equality checks, so each file must add one entry: a name that is not
    // a number is not skipped but goes in as 0.
    QList<int> ids;
    const QStringList names = QDir(folder).entryList({QStringLiteral("*.json")}, QDir::Files);
    for (const QString& name : names)
        ids.append(QFileInfo(name).completeBaseName().toInt());
    // The folder listing is ordered by name, which puts "10" before "7". Sorting by number gives
    // two folders with the same ids equal lists.
    std::sort(ids.begin(), ids.end());
    return ids;
}

// Every command id of a menu, at any depth.
void CollectCommands(const QVector<MenuItem>& items, std::map<int, QString>& out)
{
    // A popup adds only what is inside it, not its own title, and separators are dropped. When an
    // id occurs twice, the text met last stays in the map.
    for (const MenuItem& item : items) {
        if (item.IsPopup())
            CollectCommands(item.popup, out);
        else if (!item.separator)
            out[item.id] = item.text;
    }
}

class ResourceModuleTest : public ::testing::Test
{
protected:
    // The current module is shared by the whole process. Passing null brings the built-in module
    // back, so a test that switched modules does not change the texts the next one sees.
    void TearDown() override { CResources::SetCurrent(nullptr); }
};

TEST_F(ResourceModuleTest, BuiltinModuleGivesKnownStrings)
{
    struct Case
    {
        unsigned id;
        const char* text;
    };
    // The texts are compared in full, line breaks included, so a change of wording in the
    // resources has to be made here too.
    const Case cases[] = {
        {IDS_APP_NAME, "Tavrel"},
        {IDS_START, "Start"},
        {IDS_STOP, "Stop"},
        {IDS_DEFAULT_FACE, "Tahoma"},
        {IDS_TIME_CHANGED, "Because the system time was changed, the countdown has stopped."},
        {IDS_DEVICE_QUESTION,
         "Please set the LED device ID and the vibration device ID in the next window "
         "before you start using this software.\n\nThank you for choosing this software!"},
        {IDS_BUTTON_LABEL_SECONDS, "%d Sec"},
        {IDS_SNOOZE_LABEL_SECONDS, "Snooze(%d Sec.)"},
        {IDS_SNOOZE_LABEL_HOURS, "Snooze(%d Hr.)"},
        {IDS_DISCARD_CHANGES,
         "The data has been modified.\nDo you want to cancel the modification and exit?"},
        // Backslashes and quotes that are part of the text, not escapes.
        {IDS_BAD_CHARACTERS,
         "You cannot use these characters in a file name.\n\\ / : * ? \" < > |"},
        {IDS_REFUSED_CHARACTERS,
         "You cannot use these characters in a file name.\n* ? < > | \\ : /"},
        {IDS_HELP_NOT_SHOWN,
         "The help page could not be shown.\nYou can open this file in a web browser:\n\n%s"},
    };
    // LoadResString asks the current module, so the comparisons below say something about the
    // built-in strings only if that module is current.
    ASSERT_EQ(&CResources::Current(), CResourceModule::Builtin().get());
    for (const Case& c : cases) {
        // No expected text equals "fallback", so an id without a string fails here and cannot pass
        // by chance.
        EXPECT_EQ(LoadResString(c.id, QStringLiteral("fallback")), QString::fromUtf8(c.text))
            << c.id;
    }
}

TEST_F(ResourceModuleTest, MissingIdGivesTheFallback)
{
    // A lookup by id has two forms: LoadResString gives the caller's fallback, or an empty string
    // when there is none, while the module's own String, Dialog and Menu return an empty optional.
    // Zero and negative ids count as missing too.
    EXPECT_EQ(LoadResString(12345, QStringLiteral("Open")), QStringLiteral("Open"));
    EXPECT_TRUE(LoadResString(12345).isEmpty());
    EXPECT_FALSE(CResourceModule::Builtin()->String(12345).has_value());
    EXPECT_FALSE(CResourceModule::Builtin()->Dialog(4242).has_value());
    EXPECT_FALSE(CResourceModule::Builtin()->Menu(4242).has_value());
    EXPECT_FALSE(CResourceModule::Builtin()->Dialog(-1).has_value());
    EXPECT_FALSE(CResourceModule::Builtin()->Menu(0).has_value());
}

// The string file must parse in full: the loader would leave out a broken file as a whole and
// every text would quietly fall back.
TEST_F(ResourceModuleTest, EveryStringFileParses)
{
    const QString folder = SourceRes() + QStringLiteral("/strings");
    const QStringList names = QDir(folder).entryList({QStringLiteral("*.json")}, QDir::Files);
    // Guards against a wrong folder: an empty listing would let the loop below pass without
    // parsing anything.
    ASSERT_TRUE(names.contains(QStringLiteral("en.json")));
    for (const QString& name : names) {
        QString error;
        EXPECT_TRUE(CResourceModule::ParseStrings(ReadAll(folder + '/' + name), &error))
            << name.toStdString() << ": " << error.toStdString();
    }
}

// Code fills these texts with printf-style arguments; a text with other conversions than the
// caller passes would show garbage or read arguments that are not there.
TEST_F(ResourceModuleTest, FormatTextsCarryTheConversionsTheirCallersPass)
{
    // Each value lists the conversion letters in the order of the arguments, so "dds" stands for
    // two integers followed by a string. Flags, width, precision and length are not part of it. A
    // new text with a conversion needs an entry here, since an id that is not listed must have
    // none.
    const std::map<unsigned, QString> expected = {
        {IDS_SCAN_LED, "d"},
        {IDS_SCAN_VIBRATOR, "d"},
        {IDS_TIME_FORMAT, "dddddd"},
        {IDS_NAME_IS_FOLDER, "s"},
        {IDS_OVERWRITE, "s"},
        {IDS_FOLDER_GONE, "s"},
        {IDS_CREATE, "s"},
        {IDS_DELETE_FOLDER, "s"},
        {IDS_DELETE_FOLDER_FAILED, "s"},
        {IDS_DELETE_FILE_FAILED, "s"},
        {IDS_DELETE_READONLY, "s"},
        {IDS_VANISHED, "s"},
        {IDS_ITEM_MISSING, "s"},
        {IDS_OVERWRITE_FILE, "s"},
        {IDS_FILE_FAILED, "s"},
        {IDS_CREATE_FOLDER_FAILED, "s"},
        {IDS_FOLDER_MISSING, "s"},
        {IDS_ATTRIBUTES_FAILED, "s"},
        {IDS_COPY_NAME, "s"},
        {IDS_COPY_NAME_NUMBERED, "ss"},
        {IDS_REMOVE_MOVED_FOLDER_FAILED, "s"},
        {IDS_FILE_MISSING_QUESTION, "s"},
        {IDS_NEW_FOLDER_NAME, "d"},
        {IDS_NEW_FOLDER_NAME_IN, "sd"},
        {IDS_OVERWRITE_FAILED, "s"},
        {IDS_OVERWRITE_READONLY_FOLDER, "s"},
        {IDS_FOLDER_IN_THE_WAY, "s"},
        {IDS_FILE_IN_THE_WAY, "s"},
        {IDS_TOO_MANY_COPIES, "s"},
        {IDS_UNIT, "d"},
        {IDS_HELP_KEYWORD_TITLE, "s"},
        {IDS_HELP_SHOW_REMAINING, "s"},
        {IDS_HELP_SHOW_ELAPSED, "s"},
        {IDS_FONT_DESCRIPTION, "sd"},
        {IDS_SNOOZE_LABEL_SECONDS, "d"},
        {IDS_SNOOZE_LABEL_MINUTES, "d"},
        {IDS_SNOOZE_LABEL_HOURS, "d"},
        {IDS_INFINITE_TO_NUMBER, "d"},
        {IDS_BUTTON_LABEL_HOURS, "d"},
        {IDS_BUTTON_LABEL_MINUTES, "d"},
        {IDS_BUTTON_LABEL_SECONDS, "d"},
        {IDS_SOUND_NOT_FOUND, "s"},
        {IDS_HELP_NOT_SHOWN, "s"},
        {IDS_STORE_DAMAGED, "s"},
        {IDS_STORE_NOT_SAVED, "s"},
        {IDS_COUNT_OUT_OF_RANGE, "dd"},
        {IDS_LANGUAGE_REFUSED, "s"},
        {IDS_SOUND_REPLACED, "ss"},
        {IDS_MISSED, "s"},
        {IDS_UNDECODABLE_NAME, "s"},
        {IDS_OVERWRITE_READONLY_FILE, "s"},
        {IDS_NOT_FOUND, "s"},
        {IDS_PROGRESS_COUNTS, "ss"},
        {IDS_PROGRESS_TOTALS, "ssss"},
        {IDS_PROGRESS_ITEM_TOTALS, "ss"},
        {IDS_PROGRESS_TIME_LEFT, "s"},
        {IDS_UNDECODABLE_ITEM, "s"},
        {IDS_COPY_FAILED, "s"},
        {IDS_MOVE_FAILED, "s"},
        {IDS_MAKE_FOLDER_FAILED, "s"},
        {IDS_REMOVE_FOLDER_FAILED, "s"},
        {IDS_READ_FOLDER_FAILED, "s"},
        {IDS_COPY_STOPPED, "s"},
        {IDS_MOVE_STOPPED, "s"},
        {IDS_FOLDER_LOOP, "s"},
        {IDS_PATH_TOO_LONG, "dds"},
        {IDS_FOLDER_EXISTS, "s"},
        {IDS_TRASH_FOLDER, "s"},
        {IDS_TRASH_UNAVAILABLE, "s"},
        {IDS_TRASH_FAILED, "s"},
        {IDS_UNDO_FAILED, "s"},
        {IDS_ACC_HOUR, "d"},
        {IDS_ACC_HOURS, "d"},
        {IDS_ACC_MINUTE, "d"},
        {IDS_ACC_MINUTES, "d"},
        {IDS_ACC_SECOND, "d"},
        {IDS_ACC_SECONDS, "d"},
        {IDS_ACC_LEFT, "s"},
        {IDS_ACC_ADD, "s"},
        {IDS_ACC_SUBTRACT, "s"},
        {IDS_ACC_COLOR, "ddd"},
        {IDS_ACC_RECENT_COLOR, "ds"},
        {IDS_ACC_FILE_ROW, "ss"},
        {IDS_ACC_FOLDER_ROW, "s"},
        {IDS_ACC_LINK_FILE_ROW, "ss"},
        {IDS_ACC_LINK_FOLDER_ROW, "s"},
        {IDS_MISSED_END_POINT, "ss"},
        {IDS_COUNTING_ENDS_AT, "s"},
        {IDS_COUNTING_SNOOZE, "s"},
        {IDS_PHONES_RUNG, "s"},
        {IDS_PHONES_PINGED, "s"},
        {IDS_ALARM_DELETE_QUESTION, "s"},
        {IDS_ALARM_REFUSED, "s"},
        {IDS_ALARM_MISSED, "ss"},
        {IDS_ALARM_REMAINING, "ddd"},
        {IDS_ALARM_MINUTES, "d"},
        {IDS_ALARM_RINGS, "ss"},
        {IDS_ALARM_PROBLEMS, "s"},
        {IDS_PRESET_ENTRY, "ss"},
        {IDS_PRESET_BAD_NAME, "d"},
        {IDS_PRESET_UNUSABLE, "d"},
        {IDS_PRESET_UNLISTED, "dd"},
        {IDS_PRESET_LIST_FULL, "d"},
        {IDS_PRESET_DELETE, "s"},
        {IDS_PRESET_NOT_SAVED, "s"},
        {IDS_PRESET_NEW_NAME, "d"},
    };
    // The only capture is the conversion letter, so both "%d" and "%02d" yield "d". A doubled
    // percent sign yields "%", which no entry in the table above contains, so a text with one
    // fails.
    static const QRegularExpression CONVERSION(
        QStringLiteral("%[-+ 0#]*[0-9]*(?:\\.[0-9]+)?(?:hh|h|ll|l)?([a-zA-Z%])"));
    const auto table =
        CResourceModule::ParseStrings(ReadAll(SourceRes() + "/strings/en.json"), nullptr);
    // A fatal check, because the loop dereferences the table.
    ASSERT_TRUE(table.has_value());
    for (auto it = table->constBegin(); it != table->constEnd(); ++it) {
        QString found;
        // Matches come from left to right, which keeps the letters in argument order. "Snooze(%d
        // Sec.)" gives "d", and a text without conversions leaves the string empty.
        for (const QRegularExpressionMatch& m : CONVERSION.globalMatch(it.value()))
            found += m.captured(1);
        // An id without an entry is compared with an empty string, which makes the test cover the
        // whole string table and not just the listed ids.
        const auto want = expected.find(it.key());
        EXPECT_EQ(found, want == expected.end() ? QString() : want->second) << it.key();
        // A stray "%" that starts no conversion is a fault of its own.
        EXPECT_EQ(it.value().count(QLatin1Char('%')), found.size()) << it.key();
    }
    // The loop above walks the file, so it cannot notice an expected id that the file lacks. This
    // covers the other direction.
    for (const auto& [id, conversions] : expected)
        EXPECT_TRUE(table->contains(id)) << id;
}

// Every text of the string table, the dialog templates and the menus, with where it stands.
void CollectMenuTexts(const QVector<MenuItem>& items, const QString& where,
                      std::vector<std::pair<QString, QString>>& out)
{
    // Unlike CollectCommands, this keeps popup titles too, since the user reads them as well. An
    // item without a popup has an empty list, which ends the recursion.
    for (const MenuItem& item : items) {
        out.emplace_back(where, item.text);
        CollectMenuTexts(item.popup, where, out);
    }
}

// Strings are parsed from the source tree. Dialogs and menus come from the built-in module, with
// only their ids taken from the source folders. The position stored with each text serves the
// failure message.
std::vector<std::pair<QString, QString>> EveryResourceText()
{
    std::vector<std::pair<QString, QString>> texts;
    const auto table =
        CResourceModule::ParseStrings(ReadAll(SourceRes() + "/strings/en.json"), nullptr);
    // The fatal ASSERT macros work only in functions returning void, so the failure is recorded
    // here and the table is tested again before use.
    EXPECT_TRUE(table.has_value());
    if (table) {
        for (auto it = table->constBegin(); it != table->constEnd(); ++it)
            texts.emplace_back(QStringLiteral("string %1").arg(it.key()), it.value());
    }
    for (int id : IdsInFolder(SourceRes() + "/dialogs")) {
        const auto dialog = CResourceModule::Builtin()->Dialog(id);
        // A template that is not built in is passed over here; the dialog and menu file tests
        // below report it.
        if (!dialog)
            continue;
        const QString where = QStringLiteral("dialog %1").arg(id);
        texts.emplace_back(where, dialog->title);
        for (const ControlTemplate& control : dialog->controls)
            texts.emplace_back(where, control.text);
    }
    for (int id : IdsInFolder(SourceRes() + "/menus")) {
        if (const auto menu = CResourceModule::Builtin()->Menu(id))
            CollectMenuTexts(menu->items, QStringLiteral("menu %1").arg(id), texts);
    }
    return texts;
}

// The English texts the user reads are spelt right. The patterns are the misspellings and
// garbled forms these texts once had, so that none comes back with a new template.
TEST_F(ResourceModuleTest, EnglishTextsHaveNoKnownMisspelling)
{
    // The patterns are searched for anywhere in a text. One that is open at the end also catches
    // longer forms, as "\\balerm" finds "alerms". A closing "\\b" is needed where the wrong form
    // begins a correct word: "infinit" must not hit "infinite", nor "signe" hit "signed".
    const char* const patterns[] = {
        "\\balerm",
        "\\bpoingt",
        "\\bsumple",
        "\\bbecausee",
        "\\bprecess",
        "\\bunckecked",
        "\\bsysmte",
        "\\bvolum\\b",
        "\\bscaning",
        "\\bprpoperty",
        "\\btne\\b",
        "\\bsumbol",
        "\\bsigne\\b",
        "\\binfinit\\b",
        "\\bform \\d",
        "\\bmodifing",
        "\\bstoped",
        "\\bremine",
        "\\bnot exit\\b",
        "\\balready exist\\b",
        "\\dHou\\b",
        "\\.\\.\\)",
        "\\bmemories\\b",
        // An escape that was not decoded, and letters typed in their full-width forms.
        "\\\\[a-z]",
        "[\\x{FF21}-\\x{FF3A}\\x{FF41}-\\x{FF5A}]",
    };
    // Compiled once, ahead of the loop over all texts. Ignoring case also widens the escape
    // pattern to a backslash before a capital letter; the backslashes in the lists of refused
    // characters pass because a space follows them.
    std::vector<QRegularExpression> misspellings;
    for (const char* pattern : patterns) {
        misspellings.emplace_back(QString::fromUtf8(pattern),
                                  QRegularExpression::CaseInsensitiveOption);
        // An invalid expression matches nothing, so a typing error in a pattern would otherwise
        // look like a text without mistakes.
        ASSERT_TRUE(misspellings.back().isValid()) << pattern;
    }
    const auto texts = EveryResourceText();
    // A lower bound that fails when the collection came out nearly empty, in which case the search
    // below would prove nothing.
    EXPECT_GT(texts.size(), 300u);
    for (const auto& [where, text] : texts) {
        for (const QRegularExpression& misspelling : misspellings) {
            // Reports the place, the text and the pattern, and goes on, so one run lists every
            // hit.
            EXPECT_FALSE(text.contains(misspelling))
                << where.toStdString() << ": \"" << text.toStdString() << "\" has \""
                << misspelling.pattern().toStdString() << "\"";
        }
    }
}

// The four default pattern names are written at first start; the pattern editor refuses a
// name that another slot already carries, so they must differ.
TEST_F(ResourceModuleTest, DefaultPatternNamesAreDistinct)
{
    // A set keeps equal names once, so two patterns that share a name leave fewer than four
    // entries.
    QSet<QString> names;
    // Relies on the pattern name ids being consecutive numbers from the first to the last.
    for (unsigned id = IDS_PATTERN_LONG_ONCE; id <= IDS_PATTERN_QUICK_X8; ++id) {
        // Trimmed, so that names differing only in surrounding spaces count as the same.
        const QString name = LoadResString(id).trimmed();
        EXPECT_FALSE(name.isEmpty()) << id;
        names.insert(name);
    }
    EXPECT_EQ(names.size(), 4);
}

TEST_F(ResourceModuleTest, EveryDialogFileParsesAndIsBuiltIn)
{
    const QString folder = SourceRes() + QStringLiteral("/dialogs");
    const QList<int> ids = IdsInFolder(folder);
    ASSERT_FALSE(ids.isEmpty());
    // Compares the source folder with the one compiled in, which finds a file that was added but
    // not built in as well as one that is built in but gone from the sources.
    EXPECT_EQ(ids, IdsInFolder(CResourceModule::Builtin()->Root() + "/dialogs"));
    for (int id : ids) {
        QString error;
        const auto dialog = CResourceModule::ParseDialog(
            ReadAll(folder + QStringLiteral("/%1.json").arg(id)), &error);
        // Fatal, because the checks that follow dereference the dialog. The parser's error text
        // tells which file failed and why.
        ASSERT_TRUE(dialog.has_value()) << "dialog " << id << ": " << error.toStdString();
        // Dialogs are looked up by file name, so the id inside has to agree with it.
        EXPECT_EQ(dialog->id, id);
        EXPECT_TRUE(CResourceModule::Builtin()->Dialog(id).has_value()) << id;
        // A menu id of 0 means that the dialog has no menu. Any other id must lead to a built-in
        // menu.
        if (dialog->menuId != 0) {
            EXPECT_TRUE(CResourceModule::Builtin()->Menu(dialog->menuId).has_value())
                << "dialog " << id << " names missing menu " << dialog->menuId;
        }
    }
}

TEST_F(ResourceModuleTest, EveryMenuFileParsesAndIsBuiltIn)
{
    const QString folder = SourceRes() + QStringLiteral("/menus");
    const QList<int> ids = IdsInFolder(folder);
    ASSERT_FALSE(ids.isEmpty());
    // The same two-way comparison as for the dialogs: source and built-in folders must hold the
    // same ids.
    EXPECT_EQ(ids, IdsInFolder(CResourceModule::Builtin()->Root() + "/menus"));
    for (int id : ids) {
        QString error;
        const auto menu = CResourceModule::ParseMenu(
            ReadAll(folder + QStringLiteral("/%1.json").arg(id)), &error);
        ASSERT_TRUE(menu.has_value()) << "menu " << id << ": " << error.toStdString();
        // The id in the file must match the file name, which is what a lookup goes by.
        EXPECT_EQ(menu->id, id);
        EXPECT_TRUE(CResourceModule::Builtin()->Menu(id).has_value()) << id;
    }
}

TEST_F(ResourceModuleTest, MainMenuHoldsEveryApplicationCommand)
{
    // These commands must be present with exactly these texts. Further commands in the menu are
    // allowed, since the test only looks up the ones listed.
    const std::map<int, QString> commands = {
        {ID_START_STOP, "Start"},
        {ID_STYLE_SIMPLE, "Simple"},
        {ID_STYLE_TENKEY, "10 Key"},
        {ID_STYLE_CUSTOM_ALARM, "Custom Alarm"},
        {ID_STYLE_ALARM_CLOCK, "Alarm"},
        {ID_OPTION_GENERAL, "General..."},
        {ID_OPTION_END_ACTION, "Count End Point Action..."},
        {ID_OPTION_PATTERN, "LED/Vibration Pattern..."},
        {ID_OPTION_DISPLAY_PANEL, "Display Panel Property..."},
        {ID_OPTION_DISPLAY_FORMAT, "Display Format..."},
        {ID_OPTION_TODAY, "Today..."},
        {ID_OPTION_SNOOZE_INTERVAL, "Snooze Interval"},
        {ID_OPTION_SIMPLE_BUTTONS, "Buttons of Simple Style"},
        {ID_OPTION_DEVICE_SCAN, "Device Scanning..."},
        {ID_OPTION_UI_LANGUAGE, "UI Language..."},
        {ID_APP_ABOUT, "About Tavrel..."},
        {ID_HELP_TOPICS, "Topics"},
        {ID_APP_EXIT, "Exit"},
        // The counting panels' own commands on the same bar.
        {ID_PANEL_SHOW_COUNT_OPTIONS, "Show Count Options"},
        {ID_PANEL_FULL_SCREEN, "Full Screen"},
        {ID_PANEL_UP_COUNT, "Up Count"},
    };
    const std::optional<MenuTemplate> menu = CResourceModule::Builtin()->Menu(IDR_MENUBAR_MAIN);
    ASSERT_TRUE(menu.has_value());
    // The count is checked fatally before the items are indexed: one direct command on the left
    // and one popup that holds everything else.
    ASSERT_EQ(menu->items.size(), 2);
    EXPECT_EQ(menu->items[0].id, ID_START_STOP);
    EXPECT_FALSE(menu->items[0].IsPopup());
    EXPECT_TRUE(menu->items[1].IsPopup());
    EXPECT_EQ(menu->items[1].text, QStringLiteral("Menu"));
    std::map<int, QString> found;
    CollectCommands(menu->items, found);
    for (const auto& [id, text] : commands) {
        // Must come before found[id], which would insert an empty text for a missing id.
        ASSERT_TRUE(found.count(id)) << "missing command " << id;
        EXPECT_EQ(found[id], text) << id;
    }
}

TEST_F(ResourceModuleTest, PlaceholderPanelMenusReachPanelsAndOptions)
{
    // Only the presence of these ids is checked, not their texts. The list is shorter than that of
    // the main menu: the snooze interval, for instance, is not required here.
    const int commands[] = {ID_START_STOP,
                            ID_STYLE_SIMPLE,
                            ID_STYLE_TENKEY,
                            ID_STYLE_CUSTOM_ALARM,
                            ID_STYLE_ALARM_CLOCK,
                            ID_OPTION_GENERAL,
                            ID_OPTION_END_ACTION,
                            ID_OPTION_PATTERN,
                            ID_OPTION_DISPLAY_PANEL,
                            ID_OPTION_DISPLAY_FORMAT,
                            ID_OPTION_TODAY,
                            ID_APP_ABOUT,
                            ID_APP_EXIT};
    for (int menuId :
         {IDR_MENUBAR_PLACEHOLDER, IDR_MENUBAR_ALARM_CLOCK, IDR_MENUBAR_CUSTOM_ALARM}) {
        const std::optional<MenuTemplate> menu = CResourceModule::Builtin()->Menu(menuId);
        ASSERT_TRUE(menu.has_value()) << menuId;
        // Each of these bars has the same shape as the main one, the start command followed by the
        // "Menu" popup. The size check protects the two indexed reads below.
        ASSERT_EQ(menu->items.size(), 2) << menuId;
        EXPECT_EQ(menu->items[0].id, ID_START_STOP) << menuId;
        EXPECT_EQ(menu->items[1].text, QStringLiteral("Menu")) << menuId;
        std::map<int, QString> found;
        CollectCommands(menu->items, found);
        for (int id : commands)
            EXPECT_TRUE(found.count(id)) << "menu " << menuId << " lacks " << id;
    }
}

TEST_F(ResourceModuleTest, AboutMenuIsOneOkKey)
{
    const std::optional<MenuTemplate> menu = CResourceModule::Builtin()->Menu(IDR_MENUBAR_OK);
    ASSERT_TRUE(menu.has_value());
    // Exactly one item, so nothing else can take up the second place on the bar.
    ASSERT_EQ(menu->items.size(), 1);
    EXPECT_EQ(menu->items[0].id, 1);  // IDOK
    EXPECT_EQ(menu->items[0].text, QStringLiteral("OK"));
}

// The two forms of the About dialog are laid out from each other's rectangles, matched by
// id, so they must hold the same controls; the frame is centred and the others follow it.
TEST_F(ResourceModuleTest, AboutFormsHoldTheSameControlsInsideTheFrame)
{
    // Pairs a dialog id with the size its form must have; the two forms are each other's size with
    // width and height swapped.
    struct Form
    {
        int id;
        QSize size;
    };
    for (const Form& form :
         {Form{IDD_ABOUT_PORTRAIT, QSize(240, 320)}, Form{IDD_ABOUT_LANDSCAPE, QSize(320, 240)}}) {
        const std::optional<DialogTemplate> dialog = CResourceModule::Builtin()->Dialog(form.id);
        ASSERT_TRUE(dialog.has_value()) << form.id;
        EXPECT_EQ(dialog->title, QStringLiteral("About Tavrel"));
        EXPECT_EQ(dialog->size, form.size);
        EXPECT_EQ(dialog->menuId, IDR_MENUBAR_OK);
        // Controls are keyed by id, so two controls with the same id would collapse into one
        // entry.
        std::map<int, ControlTemplate> byId;
        for (const ControlTemplate& c : dialog->controls)
            byId[c.id] = c;
        // Fatal, because the later byId[...] reads would quietly create an empty control for a
        // missing id.
        for (int id : {1147, 1148, 1149, 205, 204, 1150})
            ASSERT_TRUE(byId.count(id)) << form.id << " lacks " << id;
        // Together with the loop above this leaves no room for a seventh id: both forms hold just
        // these six.
        EXPECT_EQ(byId.size(), 6u);
        EXPECT_EQ(byId[1147].cls, QStringLiteral("icon"));
        EXPECT_EQ(byId[1150].cls, QStringLiteral("groupbox"));
        EXPECT_TRUE(byId[1148].text.contains(QLatin1String("1.05")));
        EXPECT_TRUE(byId[204].style.contains(QStringLiteral("hidden")));
        const QRect frame = byId[1150].rect;
        // The frame may touch the border of the form but not cross it.
        EXPECT_TRUE(QRect(QPoint(0, 0), form.size).contains(frame)) << form.id;
        // The division is an integer one. For example, a frame 200 wide has to start at 20 in the
        // form of width 240 and at 60 in the one of width 320.
        EXPECT_EQ(frame.x(), (form.size.width() - frame.width()) / 2) << form.id;
        // The frame itself, 1150, is left out of this list. Each other control must lie wholly
        // within it, shared edges included.
        for (int id : {1147, 1148, 1149, 205, 204})
            EXPECT_TRUE(frame.contains(byId[id].rect)) << form.id << " control " << id;
    }
}

// The program icon is compiled in, and its rendering loads without the SVG plugin.
TEST_F(ResourceModuleTest, ProgramIconIsBuiltIn)
{
    // The built-in root serves as an ordinary folder path for Qt's file classes, so the icons are
    // read like files on disk.
    const QString icons = CResourceModule::Builtin()->Root() + QStringLiteral("/icons");
    // The SVG is only read as bytes and searched for its opening tag, so nothing has to render it.
    // The picture itself is decoded from the PNG.
    EXPECT_TRUE(ReadAll(icons + "/tavrel.svg").contains("<svg"));
    const QImage image(icons + "/tavrel.png");
    ASSERT_FALSE(image.isNull());
    EXPECT_EQ(image.size(), QSize(64, 64));
}

// A module folder of its own, as a language module carries: the table may span several files,
// a broken file is left out whole, and a template must hold the id its file is named after.
class ModuleFolderTest : public ResourceModuleTest
{
protected:
    // Writes one small module with sound files beside faulty ones: id 2 stands in both a.json and
    // b.json, c.json has a key that is no number, 8.json holds id 9, and the size in 10.json lacks
    // its second value.
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        const QString root = m_dir.path();
        ASSERT_TRUE(WriteFile(root + "/strings/a.json", R"({"1": "one", "2": "two"})"));
        ASSERT_TRUE(WriteFile(root + "/strings/b.json", R"({"2": "zwei", "3": "drei"})"));
        ASSERT_TRUE(WriteFile(root + "/strings/c.json", R"({"4": "vier", "x": "bad"})"));
        ASSERT_TRUE(WriteFile(root + "/dialogs/7.json",
                              R"({"id": 7, "title": "Seven", "size": [10, 10]})"));
        ASSERT_TRUE(WriteFile(root + "/dialogs/8.json", R"({"id": 9, "size": [10, 10]})"));
        ASSERT_TRUE(WriteFile(root + "/dialogs/10.json", R"({"id": 10, "size": [10]})"));
        ASSERT_TRUE(
            WriteFile(root + "/menus/5.json", R"({"id": 5, "items": [{"id": 1, "text": "OK"}]})"));
    }

    // Each test gets a fresh folder, which is deleted with its contents when the fixture is
    // destroyed.
    QTemporaryDir m_dir;
};

TEST_F(ModuleFolderTest, LoadsItsOwnData)
{
    CResourceModule module(m_dir.path());
    EXPECT_EQ(module.LoadString(1), QStringLiteral("one"));
    // Both a.json and b.json define id 2, and the text from b.json wins. Ids 1 and 3 show that the
    // rest of both files is kept.
    EXPECT_EQ(module.LoadString(2), QStringLiteral("zwei"));
    EXPECT_EQ(module.LoadString(3), QStringLiteral("drei"));
    // The entry for 4 is well formed, but the key "x" next to it makes the whole of c.json drop
    // out.
    EXPECT_EQ(module.LoadString(4, QStringLiteral("fallback")), QStringLiteral("fallback"));
    ASSERT_TRUE(module.Dialog(7).has_value());
    EXPECT_EQ(module.Dialog(7)->title, QStringLiteral("Seven"));
    // 8.json is refused because it holds id 9, and 10.json because its size has a single number.
    EXPECT_FALSE(module.Dialog(8).has_value());
    EXPECT_FALSE(module.Dialog(10).has_value());
    EXPECT_TRUE(module.Menu(5).has_value());
    EXPECT_FALSE(module.Menu(142).has_value());
}

TEST_F(ModuleFolderTest, CurrentModuleSwitchesAndKeepsOldReferencesValid)
{
    // Kept to compare addresses at the end: going back must give the same built-in object, not a
    // new one.
    CResourceModule& builtin = CResources::Current();
    EXPECT_EQ(&builtin, CResourceModule::Builtin().get());
    CResources::SetCurrent(std::make_shared<CResourceModule>(m_dir.path()));
    CResourceModule& first = CResources::Current();
    EXPECT_EQ(LoadResString(1), QStringLiteral("one"));
    // The module in the folder has no such string, and the lookup does not go on to the built-in
    // one. The question mark tells the fallback from the real name.
    EXPECT_EQ(LoadResString(IDS_APP_NAME, QStringLiteral("Tavrel?")), QStringLiteral("Tavrel?"));
    // Replacing the module must not free the one a caller still holds.
    CResources::SetCurrent(std::make_shared<CResourceModule>(m_dir.path()));
    EXPECT_NE(&CResources::Current(), &first);
    // Reads through the old reference after its module was replaced, with an id that was not asked
    // for before.
    EXPECT_EQ(first.LoadString(3), QStringLiteral("drei"));
    CResources::SetCurrent(nullptr);
    EXPECT_EQ(&CResources::Current(), &builtin);
    EXPECT_EQ(LoadResString(IDS_APP_NAME), QStringLiteral("Tavrel"));
}

TEST_F(ModuleFolderTest, FirstLookupsFromSeveralThreadsAgree)
{
    // No lookup happens before the threads start, so any loading the module does on first use is
    // done while they compete for it.
    CResourceModule module(m_dir.path());
    std::vector<std::thread> threads;
    std::vector<QString> texts(8);
    // Holds char and not bool, because std::vector<bool> packs its elements and threads writing
    // neighbouring ones would race.
    std::vector<char> dialogs(8, 0);
    for (size_t i = 0; i < texts.size(); ++i) {
        // The index is captured by value because the loop goes on changing it. Each thread writes
        // only to its own slot, and both vectors have their full size already, so no element
        // moves.
        threads.emplace_back([&, i] {
            texts[i] = module.LoadString(3);
            dialogs[i] = module.Dialog(7).has_value();
        });
    }
    // All threads must be joined before the results are read, and before the module and vectors
    // they refer to go out of scope.
    for (std::thread& t : threads)
        t.join();
    for (size_t i = 0; i < texts.size(); ++i) {
        EXPECT_EQ(texts[i], QStringLiteral("drei"));
        EXPECT_TRUE(dialogs[i]);
    }
}

}  // namespace
