// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/resource/ResourceModule.h"

#include <gtest/gtest.h>

#include <QFile>

namespace {

// Feeds JSON texts to the static parsers of CResourceModule and checks what they accept, what they
// refuse and what their error text says. The malformed dialogs and menus are tables of BadCase
// rows, run one row per test through two parameterized suites. The remaining tests parse sound
// input and compare the resulting structures member by member, probe the limit on pop-up nesting,
// walk a table of string ids, and cut two resource files at successive lengths. The parsers return
// an optional and write the reason for a refusal through a QString pointer, which may be null.
struct BadCase
{
    // Becomes the last part of the test's name through the lambda that ends each suite. GoogleTest
    // wants such names unique within the suite and made of letters and digits, so "NoId" works and
    // "no id" does not.
    const char* name;
    const char* json;
    const char* errorPart;  // a piece of the error text that names the fault
};

// GoogleTest finds this function by argument-dependent lookup when it prints a parameter, so it
// has to stay in the namespace of BadCase. Without it a failure would show the raw bytes of three
// pointers.
void PrintTo(const BadCase& c, std::ostream* os)
{
    *os << c.name;
}

class BadDialogTest : public ::testing::TestWithParam<BadCase>
{
};

// Runs once for each row of the Malformed table below. A row passes when the parser gives no
// dialog and its error contains the expected piece.
TEST_P(BadDialogTest, IsRejectedWithAnError)
{
    QString error;
    EXPECT_FALSE(CResourceModule::ParseDialog(GetParam().json, &error).has_value());
    // The match is on a substring, so the wording around the piece may change without breaking the
    // row. The whole message is printed when the piece is not there.
    EXPECT_TRUE(error.contains(QLatin1String(GetParam().errorPart))) << error.toStdString();
}

// Apart from the rows for broken or non-object JSON, a row carries one fault in an otherwise
// acceptable dialog, so the expected piece can point at that member. Positions count from 0: with
// the style ["a", "pop up"] the second word is at fault and the error says "style word 1".
// SecondControlBad has a sound first control, so its error has to name controls[1]. The newline in
// StyleNewline is a JSON escape inside a raw string; a regular expression ending in "$" would let
// it through, as "$" also matches before a final newline.
INSTANTIATE_TEST_SUITE_P(
    Malformed, BadDialogTest,
    ::testing::Values(
        BadCase{"NotJson", "{\"id\": 100,", "not valid JSON"},
        BadCase{"Empty", "", "not valid JSON"}, BadCase{"Array", "[1, 2]", "JSON object"},
        BadCase{"NoId", R"({"size": [240, 320]})", "\"id\" is missing"},
        BadCase{"IdText", R"({"id": "100", "size": [240, 320]})", "\"id\""},
        BadCase{"IdFraction", R"({"id": 100.5, "size": [240, 320]})", "\"id\""},
        BadCase{"IdTooLarge", R"({"id": 70000, "size": [240, 320]})", "\"id\""},
        BadCase{"IdZero", R"({"id": 0, "size": [240, 320]})", "\"id\""},
        BadCase{"NoSize", R"({"id": 100})", "\"size\""},
        BadCase{"SizeOne", R"({"id": 100, "size": [240]})", "\"size\""},
        BadCase{"SizeZero", R"({"id": 100, "size": [0, 320]})", "\"size\""},
        BadCase{"TitleNumber", R"({"id": 100, "size": [240, 320], "title": 5})", "\"title\""},
        BadCase{"MenuNegative", R"({"id": 100, "size": [240, 320], "menu": -1})", "\"menu\""},
        BadCase{"StyleString", R"({"id": 100, "size": [240, 320], "style": "popup"})", "\"style\""},
        BadCase{"StyleUpper", R"({"id": 100, "size": [240, 320], "style": ["Popup"]})",
                "style word 0"},
        BadCase{"StyleDigitFirst", R"({"id": 100, "size": [240, 320], "style": ["2col"]})",
                "style word 0"},
        BadCase{"StyleSpace", R"({"id": 100, "size": [240, 320], "style": ["a", "pop up"]})",
                "style word 1"},
        BadCase{"StyleNewline", R"({"id": 100, "size": [240, 320], "style": ["popup\n"]})",
                "style word 0"},
        BadCase{"StyleEmpty", R"({"id": 100, "size": [240, 320], "style": [""]})", "style word 0"},
        BadCase{
            "ClassLowerAfterC",
            R"({"id": 1, "size": [9, 9], "controls": [{"class": "Cfoo", "rect": [0, 0, 1, 1]}]})",
            "\"class\""},
        BadCase{
            "ClassUnderscore",
            R"({"id": 1, "size": [9, 9], "controls": [{"class": "CFoo_Bar", "rect": [0, 0, 1, 1]}]})",
            "\"class\""},
        BadCase{"ClassOnlyC",
                R"({"id": 1, "size": [9, 9], "controls": [{"class": "C", "rect": [0, 0, 1, 1]}]})",
                "\"class\""},
        BadCase{"UnknownMember", R"({"id": 100, "size": [240, 320], "contols": []})",
                "unknown member \"contols\""},
        BadCase{"ControlsObject", R"({"id": 100, "size": [240, 320], "controls": {}})",
                "\"controls\""},
        BadCase{"ControlNotObject", R"({"id": 100, "size": [240, 320], "controls": [3]})",
                "controls[0]"},
        BadCase{"ControlNoClass",
                R"({"id": 1, "size": [9, 9], "controls": [{"id": 5, "rect": [0, 0, 1, 1]}]})",
                "controls[0]: \"class\""},
        BadCase{
            "ControlUnknownClass",
            R"({"id": 1, "size": [9, 9], "controls": [{"class": "slider", "rect": [0, 0, 1, 1]}]})",
            "\"class\""},
        BadCase{"ControlNoRect", R"({"id": 1, "size": [9, 9], "controls": [{"class": "label"}]})",
                "\"rect\""},
        BadCase{"ControlRectThree",
                R"({"id": 1, "size": [9, 9], "controls": [{"class": "label", "rect": [0, 0, 1]}]})",
                "\"rect\""},
        BadCase{
            "ControlNegativeWidth",
            R"({"id": 1, "size": [9, 9], "controls": [{"class": "label", "rect": [0, 0, -1, 1]}]})",
            "\"rect\""},
        BadCase{
            "ControlIdBelowMinusOne",
            R"({"id": 1, "size": [9, 9], "controls": [{"id": -2, "class": "label", "rect": [0, 0, 1, 1]}]})",
            "\"id\""},
        BadCase{"SecondControlBad",
                R"({"id": 1, "size": [9, 9], "controls": [{"class": "label", "rect": [0, 0, 1, 1]},
                   {"class": "label", "text": 7, "rect": [0, 0, 1, 1]}]})",
                "controls[1]: \"text\""}),
    [](const ::testing::TestParamInfo<BadCase>& info) { return std::string(info.param.name); });

// Separate from BadDialogTest because a TEST_P body runs for every row instantiated on its
// fixture: with a shared class the dialog rows would go through ParseMenu too. It also lets both
// tables use names such as NotJson and NoId.
class BadMenuTest : public ::testing::TestWithParam<BadCase>
{
};

// The same check as for dialogs, but through ParseMenu.
TEST_P(BadMenuTest, IsRejectedWithAnError)
{
    QString error;
    EXPECT_FALSE(CResourceModule::ParseMenu(GetParam().json, &error).has_value());
    EXPECT_TRUE(error.contains(QLatin1String(GetParam().errorPart))) << error.toStdString();
}

// The rows cover the rules that differ between the kinds of item. A command needs a nonzero id and
// a text, a pop-up needs at least one entry and takes no id, and a separator takes no text and may
// not stand on the bar itself. DeepItemBad puts the fault two pop-ups down, where the id is the
// string "7", and expects the full path items[0].popup[0].popup[0] in the error.
INSTANTIATE_TEST_SUITE_P(
    Malformed, BadMenuTest,
    ::testing::Values(
        BadCase{"NotJson", "{\"id\": 142, \"items\": [", "not valid JSON"},
        BadCase{"NoItems", R"({"id": 142})", "items"},
        BadCase{"EmptyItems", R"({"id": 142, "items": []})", "non-empty"},
        BadCase{"NoId", R"({"items": [{"id": 1, "text": "OK"}]})", "\"id\" is missing"},
        BadCase{"CommandWithoutId", R"({"id": 1, "items": [{"text": "OK"}]})", "items[0]"},
        BadCase{"CommandIdZero", R"({"id": 1, "items": [{"id": 0, "text": "OK"}]})", "\"id\""},
        BadCase{"CommandWithoutText", R"({"id": 1, "items": [{"id": 1}]})", "\"text\""},
        BadCase{"TextNotString", R"({"id": 1, "items": [{"id": 1, "text": ["OK"]}]})", "\"text\""},
        BadCase{"GrayedNumber", R"({"id": 1, "items": [{"id": 1, "text": "OK", "grayed": 1}]})",
                "\"grayed\""},
        BadCase{"EmptyPopup", R"({"id": 1, "items": [{"text": "Menu", "popup": []}]})",
                "items[0].popup"},
        BadCase{
            "PopupWithId",
            R"({"id": 1, "items": [{"id": 5, "text": "Menu", "popup": [{"id": 2, "text": "x"}]}]})",
            "pop-up has no command id"},
        BadCase{
            "SeparatorWithText",
            R"({"id": 1, "items": [{"text": "M", "popup": [{"separator": true, "text": "x"}]}]})",
            "separator"},
        BadCase{"SeparatorOnBar", R"({"id": 1, "items": [{"separator": true}]})",
                "menu bar item cannot be a separator"},
        BadCase{
            "DeepItemBad",
            R"({"id": 1, "items": [{"text": "M", "popup": [{"text": "S", "popup": [{"id": "7", "text": "x"}]}]}]})",
            "items[0].popup[0].popup[0]"},
        BadCase{"UnknownMember",
                R"({"id": 1, "items": [{"id": 1, "text": "OK", "enabled": true}]})",
                "unknown member \"enabled\""}),
    [](const ::testing::TestParamInfo<BadCase>& info) { return std::string(info.param.name); });

// The accepting counterpart of the Malformed dialog rows, with values at the edges of the rules. A
// name with a leading underscore such as "_note" is let through, while the misspelt "contols"
// above is refused. A control may have a negative position and an empty rectangle, although a
// dialog size with a zero is an error.
TEST(ResourceParserTest, DialogReadsEveryMember)
{
    const QByteArray json = R"({
        "_note": "ignored",
        "id": 300, "title": "Title", "size": [320, 240], "style": ["popup", "fullscreen"],
        "menu": 143,
        "controls": [
            {"id": 1004, "class": "button", "text": "&Start", "style": ["default", "tabstop"],
             "rect": [-5, 10, 60, 20]},
            {"class": "CFSDStatic", "rect": [0, 0, 0, 0]},
            {"class": "CX2", "style": ["a-2"], "rect": [0, 0, 0, 0]}
        ]})";
    QString error;
    const std::optional<DialogTemplate> dialog = CResourceModule::ParseDialog(json, &error);
    // An ASSERT rather than an EXPECT, because the lines below dereference the optional, which is
    // undefined when it is empty.
    ASSERT_TRUE(dialog.has_value()) << error.toStdString();
    EXPECT_EQ(dialog->id, 300);
    EXPECT_EQ(dialog->title, QStringLiteral("Title"));
    EXPECT_EQ(dialog->size, QSize(320, 240));
    EXPECT_EQ(dialog->style, QStringList({"popup", "fullscreen"}));
    EXPECT_EQ(dialog->menuId, 143);
    // Stops the test before the list is indexed, since reading controls[2] of a shorter list would
    // be out of range.
    ASSERT_EQ(dialog->controls.size(), 3);
    const ControlTemplate& start = dialog->controls[0];
    EXPECT_EQ(start.id, 1004);
    EXPECT_EQ(start.cls, QStringLiteral("button"));
    EXPECT_EQ(start.text, QStringLiteral("&Start"));
    EXPECT_EQ(start.style, QStringList({"default", "tabstop"}));
    EXPECT_EQ(start.rect, QRect(-5, 10, 60, 20));
    // Members left out take their defaults: no id, no text, no style.
    const ControlTemplate& display = dialog->controls[1];
    // The value -1 stands for "no id" and is also the lowest id the parser takes: the row
    // ControlIdBelowMinusOne shows -2 being refused.
    EXPECT_EQ(display.id, -1);
    EXPECT_EQ(display.cls, QStringLiteral("CFSDStatic"));
    EXPECT_TRUE(display.text.isEmpty());
    EXPECT_TRUE(display.style.isEmpty());
    // "CX2" and "a-2" are the accepted neighbours of refused rows. A class of this form needs a
    // capital after the C, so "Cfoo" and a lone "C" fail, and a style word may hold digits and
    // hyphens but not start with a digit, so "2col" fails.
    EXPECT_EQ(dialog->controls[2].cls, QStringLiteral("CX2"));
    EXPECT_EQ(dialog->controls[2].style, QStringList({"a-2"}));
}

// Covers the three kinds of item in one menu: a command on the bar, a pop-up with a separator in
// it, and a pop-up inside that pop-up.
TEST(ResourceParserTest, MenuReadsNestingAndStates)
{
    const QByteArray json = R"({"id": 142, "items": [
        {"id": 32783, "text": "Start"},
        {"text": "Menu", "popup": [
            {"id": 32776, "text": "Simple", "checked": true},
            {"separator": true},
            {"text": "Sub", "popup": [{"id": 1, "text": "x", "grayed": true, "checked": true}]}
        ]}]})";
    QString error;
    const std::optional<MenuTemplate> menu = CResourceModule::ParseMenu(json, &error);
    ASSERT_TRUE(menu.has_value()) << error.toStdString();
    ASSERT_EQ(menu->items.size(), 2);
    EXPECT_EQ(menu->items[0].id, 32783);
    EXPECT_FALSE(menu->items[0].IsPopup());
    const MenuItem& popup = menu->items[1];
    ASSERT_TRUE(popup.IsPopup());
    // A pop-up reports id 0. That cannot be mistaken for a command, because a command with id 0 is
    // refused (CommandIdZero).
    EXPECT_EQ(popup.id, 0);
    // The separator counts as an entry of its own, so the positions match those in the JSON: 0 is
    // "Simple", 1 the separator and 2 "Sub".
    ASSERT_EQ(popup.popup.size(), 3);
    EXPECT_TRUE(popup.popup[0].checked);
    EXPECT_FALSE(popup.popup[0].grayed);
    EXPECT_TRUE(popup.popup[1].separator);
    // This is items[1].popup[2].popup[0], the leaf "x". It has both flags set, which shows that
    // grayed and checked are read independently, while "Simple" has just one of them.
    const MenuItem& deep = popup.popup[2].popup.at(0);
    EXPECT_EQ(deep.id, 1);
    EXPECT_TRUE(deep.grayed);
    EXPECT_TRUE(deep.checked);
}

// A pop-up chain of the given depth below the bar's first item.
QByteArray NestedMenu(int depth)
{
    // The innermost list holds one valid command, so depth 0 gives a plain menu with no pop-up and
    // the nesting is the sole thing that can make the parser refuse.
    QByteArray items = R"([{"id": 1, "text": "leaf"}])";
    // Builds from the inside out: each round makes the list so far the content of a new pop-up.
    // Depth 2 therefore gives p, then p, then leaf.
    for (int i = 0; i < depth; ++i)
        items = R"([{"text": "p", "popup": )" + items + "}]";
    return R"({"id": 1, "items": )" + items + "}";
}

// Pins the limit from both sides: a chain of 8 pop-ups parses and one of 9 does not. A change to
// the parser's limit has to change both numbers here.
TEST(ResourceParserTest, MenuNestingIsBounded)
{
    QString error;
    EXPECT_TRUE(CResourceModule::ParseMenu(NestedMenu(8), &error).has_value())
        << error.toStdString();
    EXPECT_FALSE(CResourceModule::ParseMenu(NestedMenu(9), &error).has_value());
    EXPECT_TRUE(error.contains(QLatin1String("nested too deeply"))) << error.toStdString();
    // Far past the limit the parser still answers instead of running out of stack.
    EXPECT_FALSE(CResourceModule::ParseMenu(NestedMenu(5000), &error).has_value());
}

// The keys of the table are string ids written as plain decimal numbers from 0 to 65535. Signs,
// exponents, spaces and leading zeros are refused, so one id has a single spelling: "0" is good
// and "00" is not.
TEST(ResourceParserTest, StringsRejectBadIdsAndValues)
{
    struct Case
    {
        const char* json;
        bool ok;
    };
    // The first row must stay first, as the checks after the loop parse cases[0] again and count
    // its entries. A value is either a bare string or an object with both "name" and "text"; other
    // members of the object are refused unless they start with an underscore, as "_note" does.
    const Case cases[] = {
        {R"({"30000": "Start", "0": "zero", "65535": "last", "_note": 1})", true},
        {R"({"30000": 5})", false},
        // The program's own table names each string beside its text.
        {R"({"30000": {"name": "IDS_START", "text": "Start", "_note": 1}, "1": "bare"})", true},
        {R"({"30000": {"name": "IDS_START"}})", false},
        {R"({"30000": {"text": "Start"}})", false},
        {R"({"30000": {"name": "IDS_START", "text": "Start", "id": 1}})", false},
        {R"({"30000": {"name": 7, "text": "Start"}})", false},
        {R"({"030000": "leading zero"})", false},
        {R"({"65536": "too large"})", false},
        {R"({"-1": "negative"})", false},
        {R"({"3e4": "exponent"})", false},
        {R"({"start": "name"})", false},
        {R"({"123456": "six digits"})", false},
        {R"({"00": "two zeros"})", false},
        {R"({"": "empty"})", false},
        {R"({"7\n": "newline"})", false},
        {R"({" 7": "space"})", false},
        {R"(["Start"])", false},
        {"{", false},
    };
    for (const Case& c : cases) {
        QString error;
        const auto table = CResourceModule::ParseStrings(c.json, &error);
        EXPECT_EQ(table.has_value(), c.ok) << c.json << " " << error.toStdString();
        // A refusal has to come with a reason, whichever rule was broken. The wording is left open
        // here.
        if (!c.ok) {
            EXPECT_FALSE(error.isEmpty()) << c.json;
        }
    }
    // Passes no error pointer, to show that a caller who doesn't want the text may leave it out.
    const auto table = CResourceModule::ParseStrings(cases[0].json, nullptr);
    ASSERT_TRUE(table.has_value());
    // The row has four members but gives three strings, because "_note" is skipped and not stored,
    // even though its value is a number.
    EXPECT_EQ(table->size(), 3);
    EXPECT_EQ(table->value(65535), QStringLiteral("last"));
}

// Every cut of a real file is malformed somewhere; none may crash the parsers, and only the
// whole file may parse.
TEST(ResourceParserTest, TruncatedFilesNeverParseOrCrash)
{
    // The test needs TAVREL_SOURCE_DIR in its environment. If it is unset the root becomes "/res"
    // and the ASSERT on opening the file reports the path.
    const QString root = qEnvironmentVariable("TAVREL_SOURCE_DIR") + QStringLiteral("/res");
    for (const char* path : {"/menus/142.json", "/dialogs/100.json"}) {
        QFile file(root + QLatin1String(path));
        ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << path;
        const QByteArray whole = file.readAll();
        const bool isMenu = QByteArray(path).startsWith("/menus");
        // Starts at 0, the empty file, and stops one byte short of the whole, which is checked on
        // its own after the loop.
        for (qsizetype n = 0; n < whole.size(); ++n) {
            const QByteArray cut = whole.left(n);
            const bool parsed = isMenu ? CResourceModule::ParseMenu(cut, nullptr).has_value()
                                       : CResourceModule::ParseDialog(cut, nullptr).has_value();
            // Trailing white space is the only part that may be cut off.
            if (parsed) {
                // A file that ends in "}" and a newline still parses when cut by one byte, since
                // the lost part trims to nothing. If the "}" is lost too, a successful parse is a
                // failure of the test.
                EXPECT_TRUE(whole.mid(n).trimmed().isEmpty()) << path << " cut at " << n;
            }
        }
        // Without this check the loop would also pass if the parser refused the file for some
        // reason unrelated to the cut.
        EXPECT_TRUE(isMenu ? CResourceModule::ParseMenu(whole, nullptr).has_value()
                           : CResourceModule::ParseDialog(whole, nullptr).has_value());
    }
}

}  // namespace
