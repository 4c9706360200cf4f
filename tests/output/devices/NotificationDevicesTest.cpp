// SPDX-License-Identifier: GPL-3.0-or-later
#include "output/NotificationDevices.h"
#include "platform/devices/NotificationDevice.h"
#include "platform/store/Profile.h"
#include "platform/store/RegistryStore.h"
#include "tests/support/FakeDeviceTree.h"

#include <QDir>

#include <gtest/gtest.h>

namespace {

// Checks how the lights and vibrators found under a sysfs and a devfs root become one numbered
// list, and how that list is used. The fixture gives each test an empty fake tree, a store and a
// profile; a test adds LEDs, builds the device object on the tree's roots and compares its answers
// with the files written. A device's number is its place in the list, so the order of the list
// underlies the chosen LED and vibrator, the numbers kept in the settings and the actions. Later
// tests follow an action from its role to an immediate switch, a beep or a pattern job.
const QString LEDS = QStringLiteral("/class/leds/");

class NotificationDevicesTest : public ::testing::Test
{
protected:
    DeviceRoots Roots() const { return {m_tree.SysfsRoot(), m_tree.DevfsRoot()}; }
    QString Led(const QString& name, const QString& file) const
    {
        return CFakeDeviceTree::Read(m_tree.SysfsRoot() + LEDS + name + '/' + file);
    }

    CFakeDeviceTree m_tree;
    std::unique_ptr<CRegistryStore> m_store = CRegistryStore::OpenInMemory();
    // Refers to *m_store, so it has to stay declared after it.
    CProfile m_profile{*m_store, QStringLiteral("Software\\OLVAN APP\\Tavrel")};
};

TEST_F(NotificationDevicesTest, FindsLightsAndVibratorsInStableOrder)
{
    // One light first, then the vibrators, then the other lights; keyboard lights and input
    // devices without force feedback are no notification devices.
    m_tree.AddLed(QStringLiteral("red:indicator"));
    // Red is added before green, yet green comes out first, so the order follows the names and not
    // the order of creation.
    m_tree.AddLed(QStringLiteral("green:indicator"));
    m_tree.AddLed(QStringLiteral("input3::capslock"));
    m_tree.AddLed(QStringLiteral("vibrator"));
    m_tree.AddEventFile(0);
    m_tree.AddEventFile(1);

    CNotificationDevices devices(Roots());
    ASSERT_EQ(devices.GetLedDeviceCount(), 3);
    EXPECT_EQ(devices.GetDeviceName(0), QStringLiteral("green:indicator"));
    EXPECT_EQ(devices.GetDeviceName(1), QStringLiteral("vibrator"));
    EXPECT_EQ(devices.GetDeviceName(2), QStringLiteral("red:indicator"));
    // A number one past the end gives an empty name, not an error.
    EXPECT_EQ(devices.GetDeviceName(3), QString());
    EXPECT_EQ(devices.GetLedDeviceIndex(), 0);
    EXPECT_EQ(devices.GetVibratorDeviceIndex(), 1);
}

TEST_F(NotificationDevicesTest, InitialNumbersFollowTheDeviceCount)
{
    // The LED is the first light and the vibrator the first vibrator: a light never stands in
    // for the vibrator, nor a vibrator for the LED.
    struct Case
    {
        int lights;
        bool vibrator;  // a vibrator among the devices
        int led;
        int vibratorIndex;
    };
    // With three lights and a vibrator the list is led0, vibrator, led1, led2: four devices, the
    // LED at 0 and the vibrator at 1. With a vibrator alone it moves up to 0 and the LED is -1,
    // which stands for no device.
    const Case cases[] = {{0, false, -1, -1}, {1, false, 0, -1}, {2, false, 0, -1},
                          {4, false, 0, -1},  {0, true, -1, 0},  {3, true, 0, 1}};
    for (const Case& c : cases) {
        // Each case gets its own tree, because lights left over from an earlier case would change
        // the count.
        CFakeDeviceTree tree;
        for (int i = 0; i < c.lights; ++i)
            tree.AddLed(QStringLiteral("led%1").arg(i));
        if (c.vibrator)
            tree.AddLed(QStringLiteral("vibrator"));
        CNotificationDevices devices({tree.SysfsRoot(), tree.DevfsRoot()});
        const std::string what =
            std::to_string(c.lights) + " lights" + (c.vibrator ? " and a vibrator" : "");
        EXPECT_EQ(devices.GetLedDeviceCount(), c.lights + (c.vibrator ? 1 : 0)) << what;
        EXPECT_EQ(devices.GetLedDeviceIndex(), c.led) << what;
        EXPECT_EQ(devices.GetVibratorDeviceIndex(), c.vibratorIndex) << what;
    }
}

TEST_F(NotificationDevicesTest, MissingRootsGiveNoDevices)
{
    CNotificationDevices devices(
        {QStringLiteral("/nonexistent/sys"), QStringLiteral("/nonexistent/dev")});
    EXPECT_EQ(devices.GetLedDeviceCount(), 0);
    // For SetDeviceState 0 means that nothing was switched and any other value is success, which
    // is why the other tests compare with EXPECT_NE.
    EXPECT_EQ(devices.SetDeviceState(0, CNotificationDevices::STATE_ON), 0);
    EXPECT_EQ(devices.GetDeviceState(0), CNotificationDevices::STATE_QUERY_FAILED);
    EXPECT_EQ(devices.VibratorOff(), -1);
    // Nothing to assert here: the call just has to return with an empty list.
    devices.AllLedsOff();
}

TEST_F(NotificationDevicesTest, StatesWriteTheLedFiles)
{
    // 7 is the brightness that ON must write for this light. Lights added without a number get 255
    // instead, so a fixed full value would fail here.
    m_tree.AddLed(QStringLiteral("white:status"), 7);
    CNotificationDevices devices(Roots());

    EXPECT_NE(devices.SetDeviceState(0, CNotificationDevices::STATE_ON), 0);
    EXPECT_EQ(Led(QStringLiteral("white:status"), QStringLiteral("brightness")),
              QStringLiteral("7"));
    // ON also clears the trigger, because an active trigger would go on driving the LED and
    // override the brightness.
    EXPECT_EQ(Led(QStringLiteral("white:status"), QStringLiteral("trigger")),
              QStringLiteral("none"));
    EXPECT_EQ(devices.GetDeviceState(0), CNotificationDevices::STATE_ON);

    EXPECT_NE(devices.SetDeviceState(0, CNotificationDevices::STATE_BLINK), 0);
    EXPECT_EQ(Led(QStringLiteral("white:status"), QStringLiteral("trigger")),
              QStringLiteral("timer"));
    // Blinking is left to the kernel's timer trigger with 500 ms on and 500 ms off, one full cycle
    // per second.
    EXPECT_EQ(Led(QStringLiteral("white:status"), QStringLiteral("delay_on")),
              QStringLiteral("500"));
    EXPECT_EQ(Led(QStringLiteral("white:status"), QStringLiteral("delay_off")),
              QStringLiteral("500"));
    EXPECT_EQ(devices.GetDeviceState(0), CNotificationDevices::STATE_BLINK);

    // Any code other than ON and BLINK switches off, and takes the LED from its trigger.
    EXPECT_NE(devices.SetDeviceState(0, 77), 0);
    EXPECT_EQ(Led(QStringLiteral("white:status"), QStringLiteral("brightness")),
              QStringLiteral("0"));
    EXPECT_EQ(Led(QStringLiteral("white:status"), QStringLiteral("trigger")),
              QStringLiteral("none"));
    EXPECT_EQ(devices.GetDeviceState(0), CNotificationDevices::STATE_OFF);

    // With a single device, 1 is the first number past the end; it and -1 are turned down without
    // touching a file.
    EXPECT_EQ(devices.SetDeviceState(1, CNotificationDevices::STATE_ON), 0);
    EXPECT_EQ(devices.SetDeviceState(-1, CNotificationDevices::STATE_ON), 0);
}

TEST_F(NotificationDevicesTest, KernelTriggerListShowsBlinking)
{
    const QString folder = m_tree.AddLed(QStringLiteral("blue:status"));
    CNotificationDevices devices(Roots());
    // The kernel lists every trigger and puts the active one in brackets, whereas a plain write
    // leaves just the one word in the fake file. The state query has to understand both forms.
    CFakeDeviceTree::Write(folder + QStringLiteral("/trigger"),
                           QStringLiteral("none [timer] heartbeat\n"));
    EXPECT_EQ(devices.GetDeviceState(0), CNotificationDevices::STATE_BLINK);
    CFakeDeviceTree::Write(folder + QStringLiteral("/trigger"),
                           QStringLiteral("[none] timer heartbeat\n"));
    CFakeDeviceTree::Write(folder + QStringLiteral("/brightness"), QStringLiteral("3\n"));
    // The word timer is still in the list but is not the bracketed one, so a plain search for it
    // would wrongly report blinking. With no active trigger the brightness decides, and 3 is not
    // zero, so the light is on.
    EXPECT_EQ(devices.GetDeviceState(0), CNotificationDevices::STATE_ON);
}

TEST_F(NotificationDevicesTest, MissingOrUnwritableFilesAreSkippedQuietly)
{
    // brightness gone, and a folder in place of the trigger: nothing can be written, nothing
    // is created, and nothing fails loudly.
    const QString folder = m_tree.AddLed(QStringLiteral("broken"));
    QFile::remove(folder + QStringLiteral("/brightness"));
    QFile::remove(folder + QStringLiteral("/trigger"));
    // A folder cannot be opened for writing even by root, so the failure does not depend on the
    // user who runs the tests; file permissions alone would not stop root.
    QDir().mkpath(folder + QStringLiteral("/trigger"));
    CNotificationDevices devices(Roots());
    // The light still counts as a device: the list depends on its folder, not on its files being
    // usable.
    ASSERT_EQ(devices.GetLedDeviceCount(), 1);
    EXPECT_EQ(devices.SetDeviceState(0, CNotificationDevices::STATE_ON), 0);
    EXPECT_EQ(devices.SetDeviceState(0, CNotificationDevices::STATE_BLINK), 0);
    // Opening a missing file for writing would normally create it, so this guards against leaving
    // a made-up brightness file behind.
    EXPECT_FALSE(QFile::exists(folder + QStringLiteral("/brightness")));
    EXPECT_EQ(devices.GetDeviceState(0), CNotificationDevices::STATE_QUERY_FAILED);
    devices.AllLedsOff();
}

TEST_F(NotificationDevicesTest, SettersAcceptOnlyKnownNumbers)
{
    for (const char* name : {"a", "b", "c"})
        m_tree.AddLed(QString::fromLatin1(name));
    CNotificationDevices devices(Roots());
    // Three lights make 0 to 2 valid, plus -1 for none. The values 5, 3 and -2 are ignored and
    // leave the old number in place instead of being clamped to the nearest valid one.
    devices.SetLedDeviceIndex(5);
    EXPECT_EQ(devices.GetLedDeviceIndex(), 0);
    devices.SetLedDeviceIndex(3);
    EXPECT_EQ(devices.GetLedDeviceIndex(), 0);
    devices.SetLedDeviceIndex(-2);
    EXPECT_EQ(devices.GetLedDeviceIndex(), 0);
    devices.SetLedDeviceIndex(2);
    EXPECT_EQ(devices.GetLedDeviceIndex(), 2);
    devices.SetLedDeviceIndex(-1);
    EXPECT_EQ(devices.GetLedDeviceIndex(), -1);
    // Number 0 is a light, yet it is accepted as the vibrator: the setter checks the range and not
    // the kind of device. Only the initial choice insists on a real vibrator.
    devices.SetVibratorDeviceIndex(0);
    EXPECT_EQ(devices.GetVibratorDeviceIndex(), 0);
}

TEST_F(NotificationDevicesTest, DeviceIndexesGoThroughTheSettings)
{
    for (const char* name : {"a", "b", "c"})
        m_tree.AddLed(QString::fromLatin1(name));
    const QString section = QStringLiteral("SETTINGS");
    {
        CNotificationDevices devices(Roots());
        // Never looked at: nothing to save.
        EXPECT_EQ(devices.SaveDeviceIndexes(m_profile), 0);
        // Saving without having looked must not create the section, or initial numbers would be
        // stored as if the user had picked them.
        EXPECT_FALSE(m_store->KeyExists(m_profile.SectionKey(section)));
        devices.SetLedDeviceIndex(2);
        devices.SetVibratorDeviceIndex(-1);
        EXPECT_EQ(devices.SaveDeviceIndexes(m_profile), 1);
    }
    // The default of 99 is no valid number, so a value that was never written cannot pass for a
    // saved one.
    EXPECT_EQ(m_profile.GetProfileInt(section, QStringLiteral("LED_LED_DEVICE_INDEX"), 99), 2);
    // -1 is stored like any other number, which keeps a deliberate choice of no device apart from
    // a missing value.
    EXPECT_EQ(m_profile.GetProfileInt(section, QStringLiteral("LED_VIB_DEVICE_INDEX"), 99), -1);

    CNotificationDevices reloaded(Roots());
    reloaded.LoadDeviceIndexes(m_profile);
    EXPECT_EQ(reloaded.GetLedDeviceIndex(), 2);
    EXPECT_EQ(reloaded.GetVibratorDeviceIndex(), -1);

    // An absent value keeps the initial number; an out-of-range one is ignored.
    auto store = CRegistryStore::OpenInMemory();
    CProfile profile(*store, QStringLiteral("Software\\OLVAN APP\\Tavrel"));
    // The LED value is left out and 9 lies past the three devices, so one load covers both an
    // absent and an out-of-range number.
    profile.WriteProfileInt(section, QStringLiteral("LED_VIB_DEVICE_INDEX"), 9);
    CNotificationDevices fresh(Roots());
    fresh.LoadDeviceIndexes(profile);
    EXPECT_EQ(fresh.GetLedDeviceIndex(), 0);
    EXPECT_EQ(fresh.GetVibratorDeviceIndex(), -1) << "three lights hold no vibrator";
}

TEST_F(NotificationDevicesTest, VibratorOffAnswersByState)
{
    m_tree.AddLed(QStringLiteral("green:indicator"));
    m_tree.AddLed(QStringLiteral("vibrator"));
    CNotificationDevices devices(Roots());
    ASSERT_EQ(devices.GetVibratorDeviceIndex(), 1);
    // The three answers differ so that a caller can tell them apart: 2 when it was off already, 1
    // when it was switched off now, and -1 when no vibrator is chosen.
    EXPECT_EQ(devices.VibratorOff(), 2);  // already off: nothing done
    devices.SetDeviceState(1, CNotificationDevices::STATE_ON);
    EXPECT_EQ(Led(QStringLiteral("vibrator"), QStringLiteral("brightness")), QStringLiteral("255"));
    EXPECT_EQ(devices.VibratorOff(), 1);
    EXPECT_EQ(Led(QStringLiteral("vibrator"), QStringLiteral("brightness")), QStringLiteral("0"));
    devices.SetVibratorDeviceIndex(-1);
    EXPECT_EQ(devices.VibratorOff(), -1);
}

TEST_F(NotificationDevicesTest, AllLedsOffSwitchesEveryDevice)
{
    m_tree.AddLed(QStringLiteral("a"));
    m_tree.AddLed(QStringLiteral("b"));
    m_tree.AddLed(QStringLiteral("vibrator"));
    CNotificationDevices devices(Roots());
    devices.SetDeviceState(0, CNotificationDevices::STATE_ON);
    // Vibrators come right after the first light, so number 1 is the vibrator here and number 2 is
    // b, whatever the order of the calls above.
    devices.SetDeviceState(1, CNotificationDevices::STATE_ON);
    devices.SetDeviceState(2, CNotificationDevices::STATE_BLINK);
    devices.AllLedsOff();
    // The loop covers both starting states, on and blinking, and the vibrator as well as the
    // lights.
    for (int device = 0; device < 3; ++device)
        EXPECT_EQ(devices.GetDeviceState(device), CNotificationDevices::STATE_OFF) << device;
}

TEST_F(NotificationDevicesTest, NoDeviceBeepsOnceForTheLedAndNothingForTheVibrator)
{
    // The tree is empty, so both roles have the number -1.
    CNotificationDevices devices(Roots());
    int beeps = 0;
    devices.SetBeep([&beeps] { ++beeps; });
    for (uint32_t action :
         {CActionRecord::ACTION_ON, CActionRecord::ACTION_BLINK, CActionRecord::ACTION_PATTERN}) {
        beeps = 0;
        EXPECT_EQ(
            devices.BeginDeviceAction(CNotificationDevices::ROLE_LED, action, 1, 1, {}, m_profile),
            nullptr);
        EXPECT_EQ(beeps, 1) << "LED action " << action;
        EXPECT_EQ(devices.BeginDeviceAction(CNotificationDevices::ROLE_VIBRATOR, action, 1, 1, {},
                                            m_profile),
                  nullptr);
        // The count is still 1 from the LED action above: a missing vibrator adds no beep, so a
        // notification using both roles sounds once.
        EXPECT_EQ(beeps, 1) << "vibration action " << action;
    }
}

TEST_F(NotificationDevicesTest, ActionsSwitchAtOnceOrHandOutAPatternJob)
{
    m_tree.AddLed(QStringLiteral("green:indicator"));
    m_tree.AddLed(QStringLiteral("vibrator"));
    // Read as a unit of 100 ms, on at time 0 and off at time 4, which makes an on step of 400 ms
    // followed by a final off without a length.
    m_profile.WriteProfileString(QStringLiteral("SETTINGS"), QStringLiteral("LED_PATTERN_DATA3"),
                                 QStringLiteral("100,1,0,0,4"));
    CNotificationDevices devices(Roots());
    int beeps = 0;
    devices.SetBeep([&beeps] { ++beeps; });

    // ON and BLINK take effect inside the call, so there is no job to run and null is the normal
    // answer, not a failure.
    EXPECT_EQ(devices.BeginDeviceAction(CNotificationDevices::ROLE_LED, CActionRecord::ACTION_ON,
                                        -1, 0, {}, m_profile),
              nullptr);
    EXPECT_EQ(devices.GetDeviceState(0), CNotificationDevices::STATE_ON);
    EXPECT_EQ(devices.BeginDeviceAction(CNotificationDevices::ROLE_VIBRATOR,
                                        CActionRecord::ACTION_BLINK, -1, 0, {}, m_profile),
              nullptr);
    EXPECT_EQ(devices.GetDeviceState(1), CNotificationDevices::STATE_BLINK);

    // 3 is the slot to load and 4 the number of passes. The role is turned into device number 1
    // here, so the job carries a fixed number for its worker.
    std::unique_ptr<PatternJob> slotJob = devices.BeginDeviceAction(
        CNotificationDevices::ROLE_VIBRATOR, CActionRecord::ACTION_PATTERN, 3, 4, {}, m_profile);
    ASSERT_NE(slotJob, nullptr);
    EXPECT_EQ(slotJob->device, 1);
    EXPECT_EQ(slotJob->passes, 4u);
    ASSERT_EQ(slotJob->steps.size(), 2u);
    EXPECT_EQ(slotJob->steps[0].duration, 400);

    // Steps handed in by the caller are used as they are, and slot -1 shows that none has to be
    // named for them.
    const std::vector<PatternStep> own = {{1, 300}, {0, -1}};
    std::unique_ptr<PatternJob> ownJob = devices.BeginDeviceAction(
        CNotificationDevices::ROLE_LED, CActionRecord::ACTION_PATTERN, -1, 2, own, m_profile);
    ASSERT_NE(ownJob, nullptr);
    EXPECT_EQ(ownJob->device, 0);
    ASSERT_EQ(ownJob->steps.size(), 2u);
    EXPECT_EQ(ownJob->steps[0].duration, 300);

    // An empty slot still gives a job; its worker ends at once.
    std::unique_ptr<PatternJob> emptyJob = devices.BeginDeviceAction(
        CNotificationDevices::ROLE_LED, CActionRecord::ACTION_PATTERN, 4, 1, {}, m_profile);
    // Slot 4 was never written. The caller gets a job with no steps instead of null, so null from
    // a pattern action keeps its meaning of a missing device.
    ASSERT_NE(emptyJob, nullptr);
    EXPECT_TRUE(emptyJob->steps.empty());

    // An action code of 0 gives neither a job nor a beep.
    EXPECT_EQ(devices.BeginDeviceAction(CNotificationDevices::ROLE_LED, 0, -1, 1, {}, m_profile),
              nullptr);
    // The beep replaces a missing device; both exist in this test, so the count must stay at zero
    // through every action.
    EXPECT_EQ(beeps, 0);
}

}  // namespace
