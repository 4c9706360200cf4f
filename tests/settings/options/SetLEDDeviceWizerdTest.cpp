// SPDX-License-Identifier: GPL-3.0-or-later
// The LED and vibrator device dialog on the offscreen platform over LEDs of a fake sysfs
// tree: the lists, the scan thread blinking the real device code, OK and Cancel.
#include "settings/ui/SetLEDDeviceWizerd.h"
#include "OptionDialogTest.h"
#include "output/NotificationDevices.h"
#include "res/ResourceIds.h"
#include "tests/support/EventLoopWait.h"
#include "tests/support/FakeDeviceTree.h"
#include "tests/support/WaitFor.h"

#include <QMutex>

#include <atomic>

using namespace SettingNames;

namespace {

using Dlg = CSetLEDDeviceWizerd;

// Lets the dialog work on three LEDs and learns what the scan does by reading their brightness
// files back. The scan calls m_pause while it blinks, so a test replaces that function before Run
// in order to hold, record or slow the scan. The actions given to Run must keep events flowing
// with ProcessUntil while they wait for the scan to show in the controls. The last test stands
// apart from the fixture because it needs a tree without LEDs.
class SetLEDDeviceWizerdTest : public OptionDialogTest
{
protected:
    // m_devices is constructed before this runs, while the tree is still empty. Nothing may ask it
    // for its count earlier, because the count is taken once and would stay 0.
    void SetUp() override
    {
        OptionDialogTest::SetUp();
        // Sorted by name these are devices 0, 1 and 2.
        for (const char* name : {"a:status", "b:status", "c:status"})
            m_leds << m_tree.AddLed(QLatin1String(name));
    }

    // m_pause is handed over here, before the dialog opens, so a test has to assign its own
    // function before calling Run.
    int Run(std::function<void(Dlg&)> actions)
    {
        Dlg dialog(m_profile, m_devices);
        dialog.SetPause(m_pause);
        WhenModal([&](QWidget*) { actions(dialog); });
        return dialog.DoModal();
    }
    // The device that is on now, or -1.
    int LitDevice() const
    {
        // Whatever does not read as exactly "0" counts as lit, and with several lit the lowest
        // index wins. The answer is only meaningful while all the LED folders exist.
        for (int i = 0; i < m_leds.size(); ++i) {
            if (CFakeDeviceTree::Read(m_leds[i] + "/brightness") != QStringLiteral("0"))
                return i;
        }
        return -1;
    }
    // Both conditions are needed: the scan must be over, and the button must have changed back
    // from "Detected", which is when the dialog can be used again.
    static bool ScanEnded(Dlg& dialog, int button)
    {
        return !dialog.IsScanning() && dialog.GetDlgItemText(button) == QStringLiteral("Scan");
    }

    // The tree must stay declared ahead of m_devices, whose initializer asks it for its root
    // paths; members are initialized in the order of declaration.
    CFakeDeviceTree m_tree;
    QStringList m_leds;
    CNotificationDevices m_devices{DeviceRoots{m_tree.SysfsRoot(), m_tree.DevfsRoot()}};
    // The scan pauses no longer than a test needs.
    Dlg::Pause m_pause = [](uint32_t) {};
};

TEST_F(SetLEDDeviceWizerdTest, DetectedWhileTheThirdDeviceBlinksChoosesIt)
{
    // Written by the actions and read by the pause function on the scan thread, hence atomic.
    std::atomic<bool> tapped{false};
    // The scan waits while device 2 is lit until the user has tapped.
    m_pause = [&](uint32_t) {
        // With pauses that return at once, the scan could be past device 2 before the click
        // arrives. Holding it here makes the moment of the tap certain.
        if (LitDevice() == 2)
            WaitFor([&] { return tapped.load(); });
    };
    const int result = Run([&](Dlg& dialog) {
        EXPECT_EQ(dialog.GetDlgItemText(Dlg::IDC_COUNT), QStringLiteral("3"));
        // Three devices and the entry for no assignment make four items, so item n stands for
        // device n - 1.
        ASSERT_EQ(dialog.LedList()->count(), 4);
        EXPECT_EQ(dialog.LedList()->itemText(0), QStringLiteral("(No Assignment)"));
        // Each device is named beside its number; with no vibrator among them, no light is
        // taken for the vibrator.
        EXPECT_EQ(dialog.LedList()->currentText(), QStringLiteral("1: a:status"));
        EXPECT_EQ(dialog.LedList()->itemText(3), QStringLiteral("3: c:status"));
        EXPECT_EQ(dialog.VibratorList()->currentText(), QStringLiteral("(No Assignment)"));
        Shoot(&dialog, QStringLiteral("devices-240x320"));
        Click(&dialog, Dlg::IDC_LED_SCAN);
        EXPECT_EQ(m_boxes, std::vector<unsigned>{IDS_SCAN_LED});
        EXPECT_EQ(dialog.GetDlgItemText(Dlg::IDC_LED_SCAN), QStringLiteral("Detected"));
        EXPECT_FALSE(dialog.LedList()->isEnabled());
        EXPECT_FALSE(dialog.GetDlgItem(Dlg::IDC_VIBRATOR_SCAN)->isEnabled());
        // OK waits for the scan to end.
        PressOk(&dialog);
        EXPECT_TRUE(dialog.isVisible());
        ASSERT_TRUE(ProcessUntil([&] { return LitDevice() == 2; }));
        // The click must come before tapped is set. The other way round, the scan would be
        // released first and might have moved on from device 2 when the click is handled.
        Click(&dialog, Dlg::IDC_LED_SCAN);
        tapped = true;
        ASSERT_TRUE(ProcessUntil([&] { return ScanEnded(dialog, Dlg::IDC_LED_SCAN); }));
        EXPECT_EQ(dialog.LedList()->currentText(), QStringLiteral("3: c:status"));
        EXPECT_TRUE(dialog.LedList()->isEnabled());
        EXPECT_EQ(LitDevice(), -1);
        PressOk(&dialog);
    });
    EXPECT_EQ(result, IDOK);
    // The chosen item 3 is stored as device index 2, and "(No Assignment)", item 0, as -1.
    EXPECT_EQ(StoredInt(QStringLiteral("LED_LED_DEVICE_INDEX")), 2);
    EXPECT_EQ(StoredInt(QStringLiteral("LED_VIB_DEVICE_INDEX")), -1);
    EXPECT_EQ(StoredInt(LED_DEVICE_REGISTED.name), 1);
    // OK also has to reach the device object in use, not just the stored settings.
    EXPECT_EQ(m_devices.GetLedDeviceIndex(), 2);
}

TEST_F(SetLEDDeviceWizerdTest, AFullScanBlinksEachDeviceFiveTimesAndRestoresTheChoice)
{
    // Guards lit, which the scan thread fills and the test reads at the end.
    QMutex mutex;
    std::vector<int> lit;
    m_pause = [&](uint32_t ms) {
        EXPECT_EQ(ms, Dlg::BLINK_HALF_PERIOD_MS);
        // Pauses with every LED off are skipped, so one blink adds one entry: three devices with
        // five blinks each give the 15 entries expected below.
        if (const int device = LitDevice(); device >= 0) {
            QMutexLocker lock(&mutex);
            lit.push_back(device);
        }
    };
    Run([&](Dlg& dialog) {
        // The scan moves the list selection along as it goes. Choosing the third device first,
        // which is not the opening entry, lets the check after the scan tell a restored choice
        // from a reset one.
        Choose(&dialog, Dlg::IDC_VIBRATOR_LIST, 3);
        dialog.OnCommand(ID_SCAN_VIBRATOR);
        EXPECT_EQ(m_boxes, std::vector<unsigned>{IDS_SCAN_VIBRATOR});
        ASSERT_TRUE(ProcessUntil([&] { return ScanEnded(dialog, Dlg::IDC_VIBRATOR_SCAN); }));
        EXPECT_EQ(dialog.VibratorList()->currentText(), QStringLiteral("3: c:status"));
        EXPECT_EQ(LitDevice(), -1);
        PressOk(&dialog);
    });
    QMutexLocker lock(&mutex);
    EXPECT_EQ(lit, (std::vector<int>{0, 0, 0, 0, 0, 1, 1, 1, 1, 1, 2, 2, 2, 2, 2}));
    EXPECT_EQ(StoredInt(QStringLiteral("LED_VIB_DEVICE_INDEX")), 2);
}

TEST_F(SetLEDDeviceWizerdTest, OkRefusesTheSameDeviceTwice)
{
    const struct
    {
        int led, vibrator;  // list items
        bool accepted;
        int storedLed, storedVibrator;
    } cases[] = {
        {2, 2, false, 0, 0},
        {0, 0, true, -1, -1},
        {3, 1, true, 2, 0},
    };
    for (const auto& c : cases) {
        m_boxes.clear();
        const int result = Run([&](Dlg& dialog) {
            Choose(&dialog, Dlg::IDC_LED_LIST, c.led);
            Choose(&dialog, Dlg::IDC_VIBRATOR_LIST, c.vibrator);
            PressOk(&dialog);
            if (!c.accepted) {
                EXPECT_TRUE(dialog.isVisible());
                // The refused OK leaves the dialog open, so the actions have to close it
                // themselves or DoModal would not return. This Cancel raises the second of the two
                // boxes expected below.
                dialog.OnCommand(IDCANCEL);
            }
        });
        if (c.accepted) {
            EXPECT_EQ(result, IDOK);
            EXPECT_TRUE(m_boxes.empty());
            EXPECT_EQ(StoredInt(QStringLiteral("LED_LED_DEVICE_INDEX")), c.storedLed);
            EXPECT_EQ(StoredInt(QStringLiteral("LED_VIB_DEVICE_INDEX")), c.storedVibrator);
        } else {
            EXPECT_EQ(result, IDCANCEL);
            EXPECT_EQ(m_boxes, (std::vector<unsigned>{IDS_SAME_DEVICE, IDS_OPTIONS_MODIFIED}));
            // This holds only while the refused row comes first: the accepted rows store this
            // value in the profile that all rows share.
            EXPECT_FALSE(StoredInt(LED_DEVICE_REGISTED.name).has_value());
        }
    }
}

TEST_F(SetLEDDeviceWizerdTest, CancelAsksAboutChangesAndEndsARunningScan)
{
    // Slows the scan so that the waiting loop can catch it at device 1. With five lit pauses of 20
    // ms, each device is lit for about 100 ms in all.
    m_pause = [](uint32_t) { std::this_thread::sleep_for(std::chrono::milliseconds(20)); };
    const int result = Run([&](Dlg& dialog) {
        dialog.OnCommand(ID_SCAN_LED);
        // The list shows the device the scan has come to.
        ASSERT_TRUE(ProcessUntil(
            [&] { return LitDevice() == 1 && dialog.LedList()->currentIndex() == 2; }));
        m_answer = IDNO;
        // Answering No must leave both the dialog and the scan running. Only the Yes further down
        // ends them, and the scan has to be over by the time that call returns.
        dialog.OnCommand(IDCANCEL);
        EXPECT_EQ(m_boxes.back(), unsigned(IDS_OPTIONS_MODIFIED));
        EXPECT_TRUE(dialog.isVisible());
        EXPECT_TRUE(dialog.IsScanning());
        m_answer = IDYES;
        dialog.OnCommand(IDCANCEL);
        EXPECT_FALSE(dialog.IsScanning());
    });
    EXPECT_EQ(result, IDCANCEL);
    // Cancelling in the middle of a blink must not leave an LED switched on.
    EXPECT_EQ(LitDevice(), -1);
    EXPECT_FALSE(StoredAnything());
}

TEST_F(SetLEDDeviceWizerdTest, DevicesThatChangeAfterTheStartAreScannedWithoutHanging)
{
    // The count is taken once; a device that went away only refuses its writes.
    ASSERT_EQ(m_devices.GetLedDeviceCount(), 3);
    // Device 1 is the middle one, so the scan meets the refused writes with another device still
    // ahead and has to carry on to it.
    QDir(m_leds[1]).removeRecursively();
    m_tree.AddLed(QStringLiteral("d:status"));
    Run([&](Dlg& dialog) {
        EXPECT_EQ(dialog.GetDlgItemText(Dlg::IDC_COUNT), QStringLiteral("3"));
        dialog.OnCommand(ID_SCAN_LED);
        ASSERT_TRUE(ProcessUntil([&] { return ScanEnded(dialog, Dlg::IDC_LED_SCAN); }));
        EXPECT_EQ(dialog.LedList()->currentText(), QStringLiteral("1: a:status"));
        dialog.OnCommand(IDCANCEL);
    });
    // The two remaining files are read directly because LitDevice would also look into the removed
    // folder.
    EXPECT_EQ(CFakeDeviceTree::Read(m_leds[0] + "/brightness"), QStringLiteral("0"));
    EXPECT_EQ(CFakeDeviceTree::Read(m_leds[2] + "/brightness"), QStringLiteral("0"));
}

// Uses no fixture, as SetUp there would add three LEDs; the resources, the message box answers and
// the profile are therefore set up by hand.
TEST(SetLEDDeviceWizerdNoDevices, DisablesTheListsAndRefusesToScan)
{
    CResources::SetCurrent(CResourceModule::Builtin());
    std::vector<std::pair<unsigned, MbIcon>> boxes;
    SetMessageBoxAnswerer([&](const MessageBoxRecord& box) {
        // The icon is recorded as well because both expected boxes carry the same string id and
        // differ only in their icon.
        boxes.emplace_back(box.stringId, box.icon);
        return IDOK;
    });
    CFakeDeviceTree tree;
    CNotificationDevices devices{DeviceRoots{tree.SysfsRoot(), tree.DevfsRoot()}};
    auto store = CRegistryStore::OpenInMemory();
    CProfile profile(*store, PROFILE_ROOT);
    Dlg dialog(profile, devices);
    WhenModal([&](QWidget*) {
        EXPECT_EQ(dialog.GetDlgItemText(Dlg::IDC_COUNT), QStringLiteral("0"));
        EXPECT_EQ(dialog.LedList()->count(), 1);
        for (int id :
             {Dlg::IDC_LED_LIST, Dlg::IDC_LED_SCAN, Dlg::IDC_VIBRATOR_LIST, Dlg::IDC_VIBRATOR_SCAN})
            EXPECT_FALSE(dialog.GetDlgItem(id)->isEnabled()) << id;
        // Sent as a command because the scan buttons are disabled; the dialog itself has to
        // refuse.
        dialog.OnCommand(ID_SCAN_LED);
        EXPECT_FALSE(dialog.IsScanning());
        dialog.OnCommand(IDOK);
    });
    EXPECT_EQ(dialog.DoModal(), IDOK);
    // The answerer refers to the local boxes, so it must be removed before this test returns and
    // boxes goes away.
    SetMessageBoxAnswerer({});
    const std::vector<std::pair<unsigned, MbIcon>> expected{{IDS_NO_DEVICES, MbIcon::Exclamation},
                                                            {IDS_NO_DEVICES, MbIcon::Stop}};
    EXPECT_EQ(boxes, expected);
    // The fallback is 0, so reading 1 shows that OK stored the value even without any device.
    EXPECT_EQ(profile.GetProfileInt(SETTINGS_SECTION, QLatin1String(LED_DEVICE_REGISTED.name), 0),
              1);
}

}  // namespace
