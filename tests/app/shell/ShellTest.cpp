// SPDX-License-Identifier: GPL-3.0-or-later
// The application shell on the offscreen platform: panel templates by screen shape, the
// start-up and exit sequences on a store of its own, panel switching and menu states.
#include "app/AboutDlg.h"
#include "app/PanelTemplates.h"
#include "app/StoreNotice.h"
#include "app/TimerApp.h"
#include "platform/instance/SingleInstance.h"
#include "platform/store/RegistryStore.h"
#include "platform/ui/CmdUI.h"
#include "platform/ui/MessageBox.h"
#include "res/ResourceIds.h"
#include "settings/ui/SetLEDDeviceWizerd.h"
#include "tests/support/EventLoopWait.h"
#include "tests/support/FakeEngineOutput.h"
#include "tests/support/ModalDriver.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLabel>
#include <QTemporaryDir>
#include <QTimer>
#include <QUrl>

#include <gtest/gtest.h>

#include <functional>

namespace {

// Runs a function when a watched object gets an event of one type.
class CEventProbe : public QObject
{
public:
    CEventProbe(QEvent::Type type, std::function<void()> seen)
        : m_type(type), m_seen(std::move(seen))
    {
    }
    bool eventFilter(QObject*, QEvent* event) override
    {
        // A filter runs before the watched object handles the event, so the callback sees the
        // state just ahead of that handling.
        if (event->type() == m_type)
            m_seen();
        // False passes the event on to its object, so the probe watches without changing what
        // happens.
        return false;
    }

private:
    QEvent::Type m_type;
    std::function<void()> m_seen;
};

// The settings values these tests read and write lie under this key. The action records lie under
// separate keys, spelled with "App" in mixed case.
const QString SECTION = QStringLiteral("Software\\OLVAN APP\\Tavrel\\SETTINGS");

struct TemplateCase
{
    QSize screen;
    PanelTemplates expected;
};

// The shape decides, not the pixel count: 240 x 320 and 480 x 640 are both 3:4 and take the
// standard set, while 480 x 800 is 3:5 and takes the long one. Turning a screen on its side does
// not change its set.
TEST(PanelTemplatesTest, ChosenByScreenShape)
{
    const PanelTemplates standard = {IDD_SIMPLE, IDD_TENKEY_PORTRAIT, IDD_TENKEY_LANDSCAPE,
                                     IDD_ALARM_CLOCK, IDD_CUSTOM_ALARM};
    // Only the first three templates have a long form; the last two are the same as in the
    // standard set.
    const PanelTemplates tall = {IDD_SIMPLE_LONG, IDD_TENKEY_PORTRAIT_LONG,
                                 IDD_TENKEY_LANDSCAPE_LONG, IDD_ALARM_CLOCK, IDD_CUSTOM_ALARM};
    // In the square case 0 means there is no template for that panel, so only the simple one can
    // be created.
    const TemplateCase cases[] = {
        {{240, 320}, standard}, {{320, 240}, standard},
        {{480, 640}, standard}, {{480, 800}, tall},
        {{800, 480}, tall},     {{240, 240}, {IDD_SIMPLE_SQUARE, 0, 0, 0, 0}},
    };
    for (const TemplateCase& c : cases) {
        EXPECT_EQ(ChoosePanelTemplates(c.screen), c.expected)
            << c.screen.width() << " x " << c.screen.height();
    }
}

// Fixture for tests that run a whole application. Each test gets its own in-memory store, a
// temporary folder as device tree and an answerer for message boxes. A test prepares store values
// and device files first, then calls Start, since the start-up is what reads them. To start a
// second time it resets m_app first.
class ShellTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_store = CRegistryStore::OpenInMemory();
        // Answers OK so that a box does not wait for a user, and keeps the string id so that a
        // test can check which boxes came up.
        SetMessageBoxAnswerer([this](const MessageBoxRecord& box) {
            m_boxes.push_back(box.stringId);
            return IDOK;
        });
    }

    void TearDown() override
    {
        // Cleared before the application goes: a test may have installed an answerer that refers
        // to a local variable of its body, and that variable is gone by now.
        SetMessageBoxAnswerer({});
        // The application has to be destroyed before the check below, which would otherwise count
        // its own windows as left over.
        m_app.reset();
        EXPECT_TRUE(QApplication::topLevelWidgets().isEmpty())
            << "a top-level window was left over";
    }

    // Builds and initialises an application over the fixture's store and devices. The new object
    // is constructed before the assignment deletes an old one, so a test that starts again must
    // reset m_app first or two would exist at once.
    CTimerApp& Start(QSize size = QSize(240, 320))
    {
        CAppEnvironment environment;
        environment.store = m_store.get();
        environment.windowSize = size;
        // The main window stays hidden, which is why the tests ask a panel isVisibleTo the frame
        // and not isVisible.
        environment.showWindow = false;
        environment.output = &m_output;
        // An empty device tree: no LEDs, no vibrator, no backlight.
        environment.deviceRoots.sysfsRoot = m_devices.path();
        // Both roots are the same folder, so a test adds a device by creating class/leds or
        // class/backlight in it before Start.
        environment.deviceRoots.devfsRoot = m_devices.path();
        m_app = std::make_unique<CTimerApp>(environment);
        // A fatal ASSERT cannot be used in a function that returns a value, so a failed start is
        // reported here and the test goes on.
        EXPECT_TRUE(m_app->InitInstance());
        return *m_app;
    }

    // An empty optional is unequal to any number, so comparing the result with 0u tells a stored
    // zero from a value that was not written.
    std::optional<uint32_t> Stored(const QString& name) const
    {
        return m_store->ReadDword(SECTION, name);
    }

    // A recording alarm output, so a count runs without touching the machine.
    CFakeEngineOutput m_output;
    QTemporaryDir m_devices;
    // Declared before m_app because the application is given a raw pointer to it; members are
    // destroyed in reverse order, so the store outlives its user.
    std::unique_ptr<CRegistryStore> m_store;
    std::unique_ptr<CTimerApp> m_app;
    std::vector<unsigned> m_boxes;
};

TEST_F(ShellTest, StartAndExitOnAnEmptyStoreWriteTheRememberedState)
{
    CTimerApp& app = Start();
    EXPECT_EQ(app.CurrentPanel(), &app.PanelSimple());
    app.ExitInstance();

    // ExitInstance has run by now, so these are the values that one start and exit leave in a
    // store that began empty.
    EXPECT_EQ(Stored(QStringLiteral("DISPLAY_FORMAT_INDEX")), 0u);
    EXPECT_EQ(Stored(QStringLiteral("PANEL_STYLE")), 0u);
    EXPECT_EQ(Stored(QStringLiteral("TENKEY_DISPLAY_LENGTH")), 4u);
    EXPECT_EQ(Stored(QStringLiteral("SHOW_COUNT_OPTION")), 1u);
    EXPECT_EQ(Stored(QStringLiteral("STR_FILE_SELECT_COMMON_MODE")), 0x01A00810u);
    EXPECT_EQ(Stored(QStringLiteral("STR_FILE_SELECT_LIST_SORT_KEY")), 0u);
    EXPECT_EQ(Stored(QStringLiteral("STR_FILE_SELECT_LIST_STYLE")), 1u);
    // Only the presence of a name is checked here; which name is written has a test of its own
    // below.
    EXPECT_TRUE(m_store->ReadString(SECTION, QStringLiteral("PANEL_FONT_NAME")).has_value());
    // No notification LEDs here: the device question is not asked and counts as answered.
    EXPECT_EQ(Stored(QStringLiteral("LED_DEVICE_REGISTED")), 1u);
    EXPECT_TRUE(m_boxes.empty());
}

// Help -> Topics hands the help page to the desktop's opener and returns at once. When no opener
// is installed, or the opener ends with a failure (nothing to show the page with), the user is
// told where the page is; an opener that works shows nothing of ours.
TEST_F(ShellTest, HelpTopicsThatCannotBeShownNamesTheHelpPage)
{
    struct Case
    {
        const char* name;
        const char* opener;  // the script put first in PATH as xdg-open; null for none
        // Whether exactly one message box is expected (true) or none (false).
        bool told;
    };
    const Case cases[] = {
        {"no opener", nullptr, true},
        {"opener fails", "exit 3", true},
        {"opener works", "exit 0", false},
    };
    const QByteArray oldPath = qgetenv("PATH");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir bin;
        ASSERT_TRUE(bin.isValid());
        const QString argumentFile = bin.filePath(QStringLiteral("argument"));
        if (c.opener) {
            QFile script(bin.filePath(QStringLiteral("xdg-open")));
            ASSERT_TRUE(script.open(QIODevice::WriteOnly));
            // printf '%s' adds no newline, so the file holds the bare argument. The case's own
            // line comes last and sets the exit status, for example 3 for a failure.
            script.write("#!/bin/sh\nprintf '%s' \"$1\" > '" + argumentFile.toUtf8() + "'\n" +
                         c.opener + "\n");
            script.close();
            // Without the execute permission the script would not be found as a program, and the
            // working case would look like a missing opener.
            script.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        }
        // The folder replaces the whole PATH, so an xdg-open installed on the machine cannot be
        // picked up in the case without an opener. The script still runs because it names its
        // shell by absolute path.
        qputenv("PATH", QFile::encodeName(bin.path()));
        std::vector<MessageBoxRecord> boxes;
        // Takes the place of the fixture's answerer because the text and icon are needed here, not
        // only the id.
        SetMessageBoxAnswerer([&boxes](const MessageBoxRecord& box) {
            boxes.push_back(box);
            return IDOK;
        });

        CTimerApp& app = Start();
        // Counted after the start and before the command, so that any extra child is one the help
        // command added.
        const qsizetype children = app.children().size();
        app.OnCommand(ID_HELP_TOPICS);
        // The opener's end is watched from the event loop; wait until the watch is gone.
        QElapsedTimer waited;
        waited.start();
        // Ends when the number of children is back at the baseline, or after 20 seconds so that a
        // lost watch fails the test and does not hang it. If no child was added the loop is not
        // entered.
        while (app.children().size() > children && waited.elapsed() < 20000) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
            // processEvents called outside a running event loop leaves deleteLater requests
            // pending, so they are delivered by hand; otherwise a finished watch would still be
            // counted as a child.
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        }
        // Restored before the assertions that can leave the test early, so later tests do not run
        // with the temporary PATH.
        qputenv("PATH", oldPath);
        EXPECT_EQ(app.children().size(), children) << "the opener was not seen to end";

        const QString page = CTimerApp::DefaultHelpPage();
        if (c.opener) {
            QFile argument(argumentFile);
            ASSERT_TRUE(argument.open(QIODevice::ReadOnly));
            EXPECT_EQ(QString::fromUtf8(argument.readAll()),
                      QUrl::fromLocalFile(page).toString() + QStringLiteral("#Main_Contents"));
        }
        if (c.told) {
            ASSERT_EQ(boxes.size(), 1u);
            EXPECT_TRUE(boxes[0].text.contains(page)) << boxes[0].text.toStdString();
            EXPECT_TRUE(boxes[0].text.startsWith(QStringLiteral("The help page could not be")));
            EXPECT_EQ(boxes[0].icon, MbIcon::Exclamation);
        } else {
            EXPECT_TRUE(boxes.empty());
        }
        app.ExitInstance();
        // Each case needs a fresh application, and this one must be gone before the boxes its
        // answerer refers to go out of scope.
        m_app.reset();
    }
}

TEST_F(ShellTest, FirstStartWritesThePatternsOnceAndExitSavesBothActionRecords)
{
    Start();
    m_app->ExitInstance();
    for (int n = 1; n <= 4; ++n) {
        EXPECT_TRUE(m_store->ReadString(SECTION, QStringLiteral("LED_PATTERN_NAME%1").arg(n)));
        EXPECT_TRUE(m_store->ReadString(SECTION, QStringLiteral("LED_PATTERN_DATA%1").arg(n)));
    }
    for (const char* key : {"Software\\OLVAN App\\Tavrel\\DefaultEndAction",
                            "Software\\OLVAN App\\Tavrel\\DefaultChkPntAction"}) {
        // The optional is tested only for holding a value, so a stored play mode of 0 passes as
        // well.
        EXPECT_TRUE(m_store->ReadDword(QString::fromLatin1(key), QStringLiteral("PLAY_MODE")))
            << key;
    }
    m_app.reset();

    // A later start with the first name present, even empty, writes no pattern.
    m_store->WriteString(SECTION, QStringLiteral("LED_PATTERN_NAME1"), QString());
    // A value of the test's own in another pattern: if the second start wrote the patterns again,
    // this text would be replaced.
    m_store->WriteString(SECTION, QStringLiteral("LED_PATTERN_DATA2"), QStringLiteral("mine"));
    Start();
    // This needs the name to be present and empty; a missing value would not compare equal to an
    // empty string.
    EXPECT_EQ(m_store->ReadString(SECTION, QStringLiteral("LED_PATTERN_NAME1")), QString());
    EXPECT_EQ(m_store->ReadString(SECTION, QStringLiteral("LED_PATTERN_DATA2")),
              QStringLiteral("mine"));
}

TEST_F(ShellTest, DamagedStoreIsToldOnceInABoxThatNamesWhereTheOldFileWent)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("registry.db"));
    {
        // The inner block closes the file, and so flushes it, before the store opens it. The
        // repeated byte makes the content unreadable as a database.
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(QByteArray(8192, char(0xEE)));
    }
    std::vector<MessageBoxRecord> boxes;
    SetMessageBoxAnswerer([&boxes](const MessageBoxRecord& box) {
        boxes.push_back(box);
        return IDOK;
    });
    ::testing::internal::CaptureStderr();
    // Replaces the in-memory store before any application refers to it. Standard error is captured
    // around the call so that the expected complaint stays out of the test's output.
    m_store = CRegistryStore::Open(path);
    ::testing::internal::GetCapturedStderr();
    const QString copy = m_store->DamagedCopyPath();
    ASSERT_FALSE(copy.isEmpty());
    ASSERT_TRUE(QFileInfo::exists(copy));

    Start();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].stringId, IDS_STORE_DAMAGED);
    EXPECT_EQ(boxes[0].icon, MbIcon::Exclamation);
    EXPECT_EQ(boxes[0].buttons, MbButtons::Ok);
    EXPECT_TRUE(boxes[0].text.contains(copy)) << boxes[0].text.toStdString();
    EXPECT_TRUE(boxes[0].text.startsWith(QLatin1String("The settings file could not be read")))
        << boxes[0].text.toStdString();
    // The placeholder must have been filled in with the path of the copy.
    EXPECT_FALSE(boxes[0].text.contains(QLatin1String("%s")));
    m_app->ExitInstance();
    // The application holds a raw pointer to the store, so it goes before the store is replaced.
    m_app.reset();

    // The next start finds the fresh store and says nothing.
    m_store = CRegistryStore::Open(path);
    Start();
    // The list is kept across both starts, so a size of still 1 means the second start added no
    // box.
    EXPECT_EQ(boxes.size(), 1u);
}

TEST_F(ShellTest, FirstStartWithThreeLedsAsksAboutTheDevices)
{
    // Imitates the kernel's LED class: one folder for each LED with its attributes as small text
    // files. In the trigger file the brackets mark the selected entry.
    for (const char* led : {"red:status", "green:status", "blue:status"}) {
        const QString folder =
            m_devices.path() + QStringLiteral("/class/leds/") + QLatin1String(led);
        ASSERT_TRUE(QDir().mkpath(folder));
        for (const auto& [file, text] : {std::pair{"brightness", "0\n"},
                                         {"max_brightness", "255\n"},
                                         {"trigger", "[none] timer\n"}}) {
            QFile f(folder + QLatin1Char('/') + QLatin1String(file));
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            f.write(text);
        }
    }
    // After the question the device dialog opens, before the main window exists but at the
    // size the window will have, with the devices named; its OK answers the question for good.
    CDialog::SetScreenSize(QSize(240, 320));
    bool opened = false;
    // Set up before Start because the dialog is modal: it runs inside the start-up, which returns
    // only after the dialog has been closed.
    WhenModal([&](QWidget* modal) {
        auto* dialog = qobject_cast<CSetLEDDeviceWizerd*>(modal);
        ASSERT_NE(dialog, nullptr);
        opened = true;
        EXPECT_EQ(dialog->GetDlgItemText(CSetLEDDeviceWizerd::IDC_COUNT), QStringLiteral("3"));
        // The screen size was set to 240 x 320 above, so 480 x 800 shows that the start-up passed
        // on the window's size before opening the dialog.
        EXPECT_EQ(dialog->size(), QSize(480, 800));
        // The blue folder was made last and still has number 1, so the numbering does not follow
        // the order of creation.
        EXPECT_EQ(dialog->LedList()->itemText(1), QStringLiteral("1: blue:status"));
        dialog->OnCommand(IDOK);
    });
    Start(QSize(480, 800));
    EXPECT_TRUE(opened);
    ASSERT_EQ(m_boxes.size(), 1u);
    EXPECT_EQ(m_boxes[0], 30082u);
    EXPECT_EQ(Stored(QStringLiteral("LED_DEVICE_REGISTED")), 1u);
    EXPECT_EQ(Stored(QStringLiteral("LED_LED_DEVICE_INDEX")), 0u);
    m_app.reset();
    // Emptied so that the check below sees only what the second start asks.
    m_boxes.clear();
    Start();
    EXPECT_TRUE(m_boxes.empty()) << "asked again";
}

TEST_F(ShellTest, WithoutOwnVolumeTheAlarmKeepsTheDeviceVolumeAlsoAfterARestart)
{
    const QString endKey = QStringLiteral("Software\\OLVAN App\\Tavrel\\DefaultEndAction");
    m_store->WriteDword(SECTION, QStringLiteral("PLAY_USE_OWN_VOLUME"), 0);
    m_store->WriteDword(endKey, QStringLiteral("PLAY_VOLUME"), 0x33333333);
    CTimerApp& app = Start();
    // With the option off both actions come up with 1 and not with the stored 0x33333333.
    EXPECT_EQ(app.EndAction().m_playVolume, 1u);
    EXPECT_EQ(app.CheckPointAction().m_playVolume, 1u);
    app.ExitInstance();
    // The user's level stays stored for when the option is turned on again.
    EXPECT_EQ(m_store->ReadDword(endKey, QStringLiteral("PLAY_VOLUME")), 0x33333333u);
}

TEST_F(ShellTest, ATapGivesTheBacklightBackOnlyWhileItIsOff)
{
    const QString light = m_devices.path() + QStringLiteral("/class/backlight/panel");
    ASSERT_TRUE(QDir().mkpath(light));
    // Truncating matters because the files are written repeatedly; no part of an earlier value may
    // stay behind the new one.
    auto write = [&light](const char* file, const char* text) {
        QFile f(light + QLatin1Char('/') + QLatin1String(file));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(text);
    };
    // For a sysfs backlight, bl_power 0 means lit and 4 means powered down.
    write("bl_power", "0\n");
    write("brightness", "100\n");
    write("max_brightness", "255\n");
    m_store->WriteDword(SECTION, QStringLiteral("PLAY_BACK_LIGHT_OFF"), 1);
    CTimerApp& app = Start();
    app.Backlight().HoldBacklightOff();
    // Both states are preconditions: held and dark. Without them the two taps below would prove
    // nothing.
    ASSERT_TRUE(app.Backlight().IsBacklightHeld());
    ASSERT_FALSE(app.Backlight().IsBacklightOn());

    // The system lit the screen (a wake-up): a tap keeps the hold.
    write("bl_power", "0\n");
    app.RestoreBacklightOnInput();
    EXPECT_TRUE(app.Backlight().IsBacklightHeld());

    // Dark again with the hold still in place, so this tap has to release the hold and light the
    // screen.
    write("bl_power", "4\n");
    app.RestoreBacklightOnInput();
    EXPECT_FALSE(app.Backlight().IsBacklightHeld());
    EXPECT_TRUE(app.Backlight().IsBacklightOn());
}

TEST_F(ShellTest, PanelFontNotInstalledIsStoredAsTahomaAndAStoredNameStays)
{
    Start();
    EXPECT_EQ(m_store->ReadString(SECTION, QStringLiteral("PANEL_FONT_NAME")),
              QStringLiteral("Tahoma"));
    m_app.reset();

    // This name is meant to match no installed font. It must survive the start, so the replacement
    // applies only when no name is stored.
    m_store->WriteString(SECTION, QStringLiteral("PANEL_FONT_NAME"),
                         QStringLiteral("No Such Face"));
    Start();
    EXPECT_EQ(m_store->ReadString(SECTION, QStringLiteral("PANEL_FONT_NAME")),
              QStringLiteral("No Such Face"));
}

TEST_F(ShellTest, StoredPanelStyleTwoShowsCustomAlarmAndTenKeyReplacesIt)
{
    m_store->WriteDword(SECTION, QStringLiteral("PANEL_STYLE"), 2);
    CTimerApp& app = Start();
    EXPECT_EQ(app.CurrentPanel(), &app.PanelPreset());
    // isVisibleTo asks whether the panel would be seen if the frame were shown, which works
    // although the frame itself is hidden.
    EXPECT_TRUE(app.PanelPreset().isVisibleTo(app.MainFrame()));

    app.OnCommand(ID_STYLE_TENKEY);
    EXPECT_EQ(app.CurrentPanel(), &app.PanelTenKey());
    EXPECT_EQ(app.PanelStyle(), 1);
    EXPECT_FALSE(app.PanelPreset().isVisibleTo(app.MainFrame()));
    EXPECT_TRUE(app.PanelTenKey().isVisibleTo(app.MainFrame()));
}

struct MenuState
{
    int id;
    bool enabled;
};

// Runs the application's update handler over each command and checks its state.
void ExpectMenuStates(CTimerApp& app, std::initializer_list<MenuState> states)
{
    for (const MenuState& state : states) {
        QAction action;
        // Begins with the opposite of the expected state, so a handler that leaves a command
        // untouched fails the check.
        action.setEnabled(!state.enabled);
        CCmdUI cmdUI(state.id, &action);
        app.OnUpdateCommand(cmdUI);
        EXPECT_EQ(action.isEnabled(), state.enabled) << state.id;
    }
}

TEST_F(ShellTest, SquareScreenCreatesOnlyTheSimplePanel)
{
    m_store->WriteDword(SECTION, QStringLiteral("PANEL_STYLE"), 1);
    CTimerApp& app = Start(QSize(240, 240));
    EXPECT_TRUE(app.PanelSimple().IsCreated());
    EXPECT_FALSE(app.PanelTenKey().IsCreated());
    EXPECT_FALSE(app.PanelPreset().IsCreated());
    // The 10 Key, Custom Alarm and Alarm Clock styles cannot be shown here and leave the style
    // as it was; their menu entries are greyed.
    app.ShowTenKeyPanel();
    // Style 1 is also what the 10 Key panel would set, so this alone does not show a refusal. The
    // second attempt at the end, made from style 0, does.
    EXPECT_EQ(app.PanelStyle(), 1);
    ExpectMenuStates(app, {{ID_STYLE_CUSTOM_ALARM, false}, {ID_STYLE_ALARM_CLOCK, false}});
    app.OnCommand(ID_STYLE_ALARM_CLOCK);
    EXPECT_FALSE(app.ShowCustomAlarmPanel());
    EXPECT_EQ(app.PanelStyle(), 1);
    app.ShowSimplePanel();
    EXPECT_EQ(app.PanelStyle(), 0);
    app.ShowTenKeyPanel();
    EXPECT_EQ(app.PanelStyle(), 0);
}

// A square screen has no Custom Alarm or Alarm Clock panel: a stored style of either starts on
// the Simple panel.
TEST_F(ShellTest, SquareScreenStartsTheStylesItHasNotOnTheSimplePanel)
{
    // Unlike a stored style 1, which the test above finds unchanged after the start, these two are
    // turned into style 0.
    for (const uint32_t style : {2u, 3u}) {
        m_store->WriteDword(SECTION, QStringLiteral("PANEL_STYLE"), style);
        CTimerApp& app = Start(QSize(240, 240));
        EXPECT_EQ(app.CurrentPanel(), &app.PanelSimple()) << style;
        EXPECT_TRUE(app.PanelSimple().isVisibleTo(app.MainFrame())) << style;
        EXPECT_EQ(app.PanelStyle(), 0) << style;
        m_app.reset();
    }
}

TEST_F(ShellTest, TenKeyPicksTheLandscapeFormOnAWideScreen)
{
    CTimerApp& app = Start(QSize(320, 240));
    app.ShowTenKeyPanel();
    // The same command on the 240 x 320 screen gives PanelTenKey; the wide form is a panel object
    // of its own.
    EXPECT_EQ(app.CurrentPanel(), &app.PanelTenKeyWide());
}

TEST_F(ShellTest, MenuStatesWhileIdle)
{
    CTimerApp& app = Start();
    ExpectMenuStates(app, {
                              {ID_STYLE_SIMPLE, true},
                              {ID_STYLE_TENKEY, true},
                              {ID_STYLE_CUSTOM_ALARM, true},
                              {ID_STYLE_ALARM_CLOCK, true},
                              {ID_OPTION_GENERAL, true},
                              {ID_OPTION_TODAY, false},
                              {ID_OPTION_SNOOZE_INTERVAL, true},
                              {ID_APP_ABOUT, true},
                              {ID_APP_EXIT, true},
                          });
    // ExpectMenuStates looks only at the enabled state, so the mark on the current style is
    // checked here. A new QAction is not checkable, so the update must make it so for the mark to
    // hold.
    QAction simple;
    CCmdUI simpleUI(ID_STYLE_SIMPLE, &simple);
    app.OnUpdateCommand(simpleUI);
    EXPECT_TRUE(simple.isChecked());
}

TEST_F(ShellTest, MenuStatesWhileACountRuns)
{
    CTimerApp& app = Start();
    // Long enough that the count is still running during the checks; the test stops it and does
    // not wait for its end.
    app.Count().AddPresetTime(60000, false);
    // A negative result is taken as a failed start, and the states below would then mean nothing.
    ASSERT_GE(app.Count().StartCount(app.PanelSimple().GetSafeHwnd(), 0, 0), 0);
    ASSERT_TRUE(app.IsCountBusy(Busy::Counting));
    ExpectMenuStates(app, {
                              {ID_STYLE_SIMPLE, false},
                              {ID_STYLE_TENKEY, false},
                              {ID_STYLE_CUSTOM_ALARM, false},
                              {ID_STYLE_ALARM_CLOCK, false},
                              {ID_OPTION_GENERAL, false},
                              {ID_OPTION_END_ACTION, false},
                              {ID_OPTION_PATTERN, false},
                              {ID_OPTION_DISPLAY_PANEL, false},
                              {ID_OPTION_DISPLAY_FORMAT, false},
                              {ID_OPTION_DEVICE_SCAN, false},
                              {ID_APP_EXIT, false},
                              {ID_OPTION_SNOOZE_INTERVAL, true},
                              {ID_OPTION_SIMPLE_BUTTONS, true},
                              {ID_OPTION_UI_LANGUAGE, true},
                              {ID_APP_ABOUT, true},
                              {ID_HELP_TOPICS, true},
                          });
    // The greyed commands do nothing when they arrive anyway.
    EXPECT_FALSE(app.RequestExit());
    app.OnCommand(ID_STYLE_TENKEY);
    EXPECT_EQ(app.CurrentPanel(), &app.PanelSimple());
    app.Count().StopCount(AlertOnStop::End);
    // The wider state is asked for, so that an alarm still playing after the stop would be noticed
    // too.
    EXPECT_FALSE(app.IsCountBusy(Busy::CountingOrPlaying));
}

// The window manager's close button is the Exit command. While Exit is greyed the window is
// minimised instead and the count goes on; once the count has stopped the close is taken.
TEST_F(ShellTest, ClosingTheWindowWhileACountRunsMinimisesItAndTheCountGoesOn)
{
    CTimerApp& app = Start();
    CMainFrame* frame = app.MainFrame();
    ASSERT_NE(frame, nullptr);
    app.Count().AddPresetTime(60000, false);
    ASSERT_GE(app.Count().StartCount(app.PanelSimple().GetSafeHwnd(), 0, 0), 0);

    // close() returns false when the window refuses the close event, which is how the test sees
    // that the close was not taken.
    EXPECT_FALSE(frame->close());
    EXPECT_TRUE(frame->isMinimized());
    EXPECT_TRUE(app.IsCountBusy(Busy::Counting));

    // Shown again, as a later start of the program does, it is the same window and count.
    frame->BringToFront();
    EXPECT_FALSE(frame->isMinimized());
    EXPECT_TRUE(app.IsCountBusy(Busy::Counting));

    app.Count().StopCount(AlertOnStop::End);
    ASSERT_FALSE(app.IsCountBusy(Busy::CountingOrPlaying));
    EXPECT_TRUE(frame->close());
    EXPECT_FALSE(frame->isVisible());
}

// A later start's activation token travels over the single-instance socket and is in place
// when the frame comes forward, where Qt's Wayland platform takes it for the compositor.
TEST_F(ShellTest, ALaterStartsActivationTokenIsInPlaceWhenTheFrameComesForward)
{
    CTimerApp& app = Start();
    CMainFrame* frame = app.MainFrame();
    ASSERT_NE(frame, nullptr);
    // The probe waits for a Show event, which a frame that is already visible would not get.
    ASSERT_FALSE(frame->isVisible());
    QByteArray tokenAtShow;
    // The token is read at the moment of showing; a look at the environment afterwards could not
    // tell whether it was set in time.
    CEventProbe probe(QEvent::Show,
                      [&tokenAtShow] { tokenAtShow = qgetenv("XDG_ACTIVATION_TOKEN"); });
    frame->installEventFilter(&probe);

    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    // A folder of the test's own keeps this instance apart from a copy of the program running on
    // the same machine.
    CSingleInstance primary(folder.path());
    ASSERT_EQ(primary.Start(), CSingleInstance::Role::Primary) << primary.Error().toStdString();
    primary.SetShowRequestHandler([&app](const QString& token) { app.OnShowRequest(token); });
    {
        // Set only for the later instance to pick up. Both instances live in this process and
        // share its environment, so it is removed again before the primary handles the request.
        qputenv("XDG_ACTIVATION_TOKEN", "launcher-token-9");
        CSingleInstance later(folder.path());
        EXPECT_EQ(later.Start(), CSingleInstance::Role::Forwarded);
        // From here only the socket carries the token.
        qunsetenv("XDG_ACTIVATION_TOKEN");
    }
    // The primary receives the request through the event loop, so nothing happens to the frame
    // until events are processed here.
    ASSERT_TRUE(ProcessUntil([frame] { return frame->isVisible(); }));
    EXPECT_EQ(tokenAtShow, QByteArray("launcher-token-9"));
    frame->removeEventFilter(&probe);
    // The environment belongs to the whole process, so the token must not remain for later tests.
    qunsetenv("XDG_ACTIVATION_TOKEN");
    frame->hide();
}

TEST(AboutTest, FrameCentredAndNeverLeftOfTheClient)
{
    for (const QSize screen : {QSize(240, 320), QSize(320, 240), QSize(120, 320)}) {
        CDialog::SetScreenSize(screen);
        CAboutDlg about;
        // DoModal blocks, so the checks are queued beforehand and run in the dialog's own event
        // loop; EndDialog at their end lets DoModal return.
        QTimer::singleShot(0, &about, [&about, screen] {
            about.resize(screen);
            QWidget* frame = about.GetDlgItem(CAboutDlg::IDC_FRAME);
            ASSERT_NE(frame, nullptr);
            // With a frame 200 wide, a dialog of 240 gives (240 - 200) / 2 = 20, while one of 120
            // gives -40, which is raised to 0 so that the left edge stays in view.
            const int expected = std::max(0, (about.width() - frame->width()) / 2);
            EXPECT_EQ(frame->x(), expected) << screen.width();
            QWidget* name = about.GetDlgItem(CAboutDlg::IDC_NAME);
            ASSERT_NE(name, nullptr);
            EXPECT_GE(name->x(), frame->x());
            // No note was set on this dialog, so its extra line stays hidden.
            EXPECT_FALSE(about.GetDlgItem(CAboutDlg::IDC_EXTRA)->isVisible());
            about.EndDialog(IDOK);
        });
        EXPECT_EQ(about.DoModal(), IDOK);
    }
    // The screen size is shared by all dialogs, so it is put back for the tests that follow.
    CDialog::SetScreenSize(QSize(240, 320));
}

// In a desktop window the dialog is of its text's size, and the picture follows its place.
TEST(AboutTest, InADesktopWindowThePictureFitsItsPlace)
{
    CDialog::SetScreenSize(QSize(1280, 1024));
    CAboutDlg about;
    QTimer::singleShot(0, &about, [&about] {
        // Less than half of the 1280 wide screen, so the dialog did not stretch to fill it.
        EXPECT_LT(about.width(), 640);
        auto* icon = qobject_cast<QLabel*>(about.GetDlgItem(CAboutDlg::IDC_ICON));
        ASSERT_NE(icon, nullptr);
        // Device-independent units make the picture comparable with widget sizes: 96 pixels at a
        // ratio of 2 count as 48.
        const QSize side = icon->pixmap().deviceIndependentSize().toSize();
        // An empty picture would pass both size checks below, so it is ruled out first.
        EXPECT_FALSE(side.isEmpty());
        EXPECT_LE(side.width(), icon->width());
        EXPECT_LE(side.height(), icon->height());
        about.EndDialog(IDOK);
    });
    EXPECT_EQ(about.DoModal(), IDOK);
    CDialog::SetScreenSize(QSize(240, 320));
}

// The note that the machine will not be woken sits on the extra line, inside the frame, at
// both shapes of the screen.
TEST(AboutTest, NoteIsShownInsideTheFrame)
{
    for (const QSize screen : {QSize(240, 320), QSize(320, 240), QSize(480, 800)}) {
        CDialog::SetScreenSize(screen);
        CAboutDlg about;
        // Set before the dialog runs, so the extra line is already part of the layout under test.
        about.SetNote(QStringLiteral("Cannot wake a sleeping machine."));
        QTimer::singleShot(0, &about, [&about, screen] {
            about.resize(screen);
            QWidget* frame = about.GetDlgItem(CAboutDlg::IDC_FRAME);
            auto* extra = qobject_cast<QLabel*>(about.GetDlgItem(CAboutDlg::IDC_EXTRA));
            ASSERT_NE(frame, nullptr);
            ASSERT_NE(extra, nullptr);
            EXPECT_TRUE(extra->isVisible()) << screen.width();
            EXPECT_EQ(extra->text(), QStringLiteral("Cannot wake a sleeping machine."));
            EXPECT_TRUE(frame->geometry().contains(extra->geometry())) << screen.width();
            // A label narrower than its size hint would cut the text even though it lies inside
            // the frame, so the width is checked separately.
            EXPECT_LE(extra->sizeHint().width(), extra->width()) << "cut off at " << screen.width();
            about.EndDialog(IDOK);
        });
        EXPECT_EQ(about.DoModal(), IDOK);
    }
    CDialog::SetScreenSize(QSize(240, 320));
}

}  // namespace
