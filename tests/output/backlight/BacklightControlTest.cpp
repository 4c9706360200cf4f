// SPDX-License-Identifier: GPL-3.0-or-later
#include "output/BacklightControl.h"
#include "output/WakeUp.h"
#include "platform/power/DevicePower.h"
#include "platform/store/RegistryStore.h"
#include "platform/sync/NamedObjects.h"
#include "tests/support/FakeDeviceTree.h"
#include "tests/support/WaitFor.h"

#include <gtest/gtest.h>

#include <atomic>

namespace {

// Drives a control that darkens the screen light while it is held and puts it back on release,
// using a fake sysfs tree and an in-memory registry in place of hardware. A table test first fixes
// how the name of the stored brightness value is chosen. The fixture tests then share one pattern:
// hold, disturb the device files or the store, release, and read both back, so what was saved
// before the disturbance must win. The closing tests cover a tree without a backlight, the mapping
// of power states to bl_power, and the wake watcher that turns a held light on again after a
// sleep.
const QString KEY = CBacklightControl::BACKLIGHT_KEY;

// One lookup: the values to put under the key and the name that must be found, where an empty name
// means that no value qualifies.
struct NameCase
{
    std::vector<std::pair<const char*, RegValue>> values;
    const char* expected;
};

TEST(BrightnessValueNameTest, FoundByTheSearchOrder)
{
    // The rows walk down the search order: an exact Brightness beats BatteryBrightness, and
    // BatteryBrightness beats ACBrightness. In the fourth row three names end in Brightness, yet
    // none of them is accepted, so a caller must be ready for an empty result.
    const NameCase cases[] = {
        {{{"BatteryBrightness", RegValue::Dword(3)}, {"Brightness", RegValue::Dword(4)}},
         "Brightness"},
        {{{"ACBrightness", RegValue::Dword(3)}, {"BatteryBrightness", RegValue::Dword(4)}},
         "BatteryBrightness"},
        // Only ACBrightness and one other name ending in Brightness: the other one.
        {{{"ACBrightness", RegValue::Dword(3)}, {"LcdBrightness", RegValue::Dword(4)}},
         "LcdBrightness"},
        {{{"ACBrightness", RegValue::Dword(3)},
          {"DefaultBrightness", RegValue::Dword(4)},
          {"DdfaultACBrightness", RegValue::Dword(4)},
          {"Contrast", RegValue::Dword(1)}},
         ""},
        // "Brightness" of another type is not taken by the first two rules.
        {{{"BatteryBrightness", RegValue::String(QStringLiteral("x"))},
          {"Level", RegValue::Dword(1)}},
         "BatteryBrightness"},
        {{}, ""},
    };
    for (const NameCase& c : cases) {
        // A new store per row keeps the names of one case from being found in the next.
        auto store = CRegistryStore::OpenInMemory();
        for (const auto& [name, value] : c.values)
            store->Write(KEY, QString::fromLatin1(name), value);
        EXPECT_EQ(CBacklightControl::FindBrightnessValueName(*store),
                  QString::fromLatin1(c.expected));
    }
}

class BacklightControlTest : public ::testing::Test
{
protected:
    // The body runs after the member initialisers, so m_power is built while the tree has no
    // backlight yet. The tests still expect it to reach the light, so it must look up the folder
    // later than its construction.
    BacklightControlTest()
    {
        m_folder = m_tree.AddBacklight(QStringLiteral("intel_backlight"), 0, 70);
        m_tree.AddBacklight(QStringLiteral("zz_second"), 0, 11);
        // The device and Brightness agree on 70 while ACBrightness holds 90, so a restore that
        // mixes up the two values shows.
        m_store->WriteDword(KEY, QStringLiteral("Brightness"), 70);
        m_store->WriteDword(KEY, QStringLiteral("ACBrightness"), 90);
    }

    QString File(const QString& name) const { return CFakeDeviceTree::Read(m_folder + '/' + name); }
    // The newline imitates what sysfs files contain; the expectations compare text without it.
    void SetFile(const QString& name, const QString& text) const
    {
        CFakeDeviceTree::Write(m_folder + '/' + name, text + '\n');
    }

    CFakeDeviceTree m_tree;
    QString m_folder;
    std::unique_ptr<CRegistryStore> m_store = CRegistryStore::OpenInMemory();
    // Must stay below m_tree, because its initialiser calls m_tree.SysfsRoot() and members are
    // built in order of declaration.
    CDevicePower m_power{m_tree.SysfsRoot()};
};

TEST_F(BacklightControlTest, HoldSwitchesOffAndReleaseRestoresPowerAndBrightness)
{
    CBacklightControl backlight(m_store.get(), m_power, nullptr);
    EXPECT_EQ(backlight.BrightnessValueName(), QStringLiteral("Brightness"));
    EXPECT_TRUE(backlight.IsBacklightOn());

    EXPECT_EQ(backlight.HoldBacklightOff(), 1);
    EXPECT_TRUE(backlight.IsBacklightHeld());
    // 4 is what the D4 state writes to bl_power and 0 is what D0 writes; DevicePowerTest pins this
    // mapping.
    EXPECT_EQ(File(QStringLiteral("bl_power")), QStringLiteral("4"));
    EXPECT_FALSE(backlight.IsBacklightOn());

    // Something dims the light and changes the stored values while it is off.
    SetFile(QStringLiteral("brightness"), QStringLiteral("5"));
    m_store->WriteDword(KEY, QStringLiteral("Brightness"), 5);
    m_store->WriteDword(KEY, QStringLiteral("ACBrightness"), 6);

    // Release has to bring back 70 and 90 from before the hold, not the 5 and 6 found now.
    EXPECT_EQ(backlight.ReleaseBacklight(), 1);
    EXPECT_FALSE(backlight.IsBacklightHeld());
    EXPECT_EQ(File(QStringLiteral("bl_power")), QStringLiteral("0"));
    EXPECT_EQ(File(QStringLiteral("brightness")), QStringLiteral("70"));
    EXPECT_EQ(m_store->ReadDword(KEY, QStringLiteral("Brightness")), 70u);
    EXPECT_EQ(m_store->ReadDword(KEY, QStringLiteral("ACBrightness")), 90u);
    // Only the first backlight is ever touched.
    EXPECT_EQ(CFakeDeviceTree::Read(m_tree.SysfsRoot() + "/class/backlight/zz_second/bl_power"),
              QStringLiteral("0"));
    EXPECT_EQ(CFakeDeviceTree::Read(m_tree.SysfsRoot() + "/class/backlight/zz_second/brightness"),
              QStringLiteral("11"));
}

TEST_F(BacklightControlTest, SavedPowerStateIsRestored)
{
    // A light that was already off when the count started is off again afterwards.
    SetFile(QStringLiteral("bl_power"), QStringLiteral("4"));
    // The file is changed before the control exists, so the test holds whether the state is saved
    // at construction or at the hold.
    CBacklightControl backlight(m_store.get(), m_power, nullptr);
    backlight.HoldBacklightOff();
    backlight.ReleaseBacklight();
    EXPECT_EQ(File(QStringLiteral("bl_power")), QStringLiteral("4"));
}

TEST_F(BacklightControlTest, HoldingTwiceAndReleasingOnceReleases)
{
    CBacklightControl backlight(m_store.get(), m_power, nullptr);
    EXPECT_EQ(backlight.HoldBacklightOff(), 1);
    // Holds are not counted: the second call answers 0 and one release is enough. It must not save
    // the state again either, or the saved state would be 4 and the light would stay dark after
    // the release.
    EXPECT_EQ(backlight.HoldBacklightOff(), 0);
    EXPECT_EQ(backlight.ReleaseBacklight(), 1);
    EXPECT_FALSE(backlight.IsBacklightHeld());
    EXPECT_EQ(File(QStringLiteral("bl_power")), QStringLiteral("0"));
}

TEST_F(BacklightControlTest, ReleaseWithoutHoldTouchesNothing)
{
    CBacklightControl backlight(m_store.get(), m_power, nullptr);
    // These changes come after construction, so a release that wrote back the earlier 0, 70 or 90
    // without a hold would be caught.
    SetFile(QStringLiteral("bl_power"), QStringLiteral("4"));
    SetFile(QStringLiteral("brightness"), QStringLiteral("3"));
    m_store->WriteDword(KEY, QStringLiteral("ACBrightness"), 1);
    EXPECT_EQ(backlight.ReleaseBacklight(), 0);
    EXPECT_EQ(File(QStringLiteral("bl_power")), QStringLiteral("4"));
    EXPECT_EQ(File(QStringLiteral("brightness")), QStringLiteral("3"));
    EXPECT_EQ(m_store->ReadDword(KEY, QStringLiteral("ACBrightness")), 1u);
}

TEST_F(BacklightControlTest, DestructionReleasesAHeldLight)
{
    {
        CBacklightControl backlight(m_store.get(), m_power, nullptr);
        backlight.HoldBacklightOff();
        // The end of this block runs the destructor, which still needs m_power to write the state
        // back; the fixture's members outlive the local control.
        EXPECT_EQ(File(QStringLiteral("bl_power")), QStringLiteral("4"));
    }
    EXPECT_EQ(File(QStringLiteral("bl_power")), QStringLiteral("0"));
}

TEST_F(BacklightControlTest, BrightnessValueIsSeededFromTheDevice)
{
    // An empty store replaces the filled one of the fixture, so the 70 under Brightness can only
    // have come from the device file.
    auto store = CRegistryStore::OpenInMemory();
    CBacklightControl backlight(store.get(), m_power, nullptr);
    EXPECT_EQ(backlight.BrightnessValueName(), QStringLiteral("Brightness"));
    EXPECT_EQ(store->ReadDword(KEY, QStringLiteral("Brightness")), 70u);
    backlight.HoldBacklightOff();
    SetFile(QStringLiteral("brightness"), QStringLiteral("1"));
    backlight.ReleaseBacklight();
    EXPECT_EQ(File(QStringLiteral("brightness")), QStringLiteral("70"));
    // Values that were never read are never written.
    EXPECT_FALSE(store->ReadDword(KEY, QStringLiteral("ACBrightness")));
}

TEST(BacklightWithoutDeviceTest, EverythingIsSkippedQuietly)
{
    CFakeDeviceTree tree;
    CDevicePower power(tree.SysfsRoot());
    auto store = CRegistryStore::OpenInMemory();
    CBacklightControl backlight(store.get(), power, nullptr);
    EXPECT_TRUE(backlight.BrightnessValueName().isEmpty());
    EXPECT_FALSE(store->KeyExists(KEY));
    EXPECT_TRUE(backlight.IsBacklightOn());
    // The hold is tracked even with no light to switch, so hold and release both answer 1 and
    // callers need no special case.
    EXPECT_EQ(backlight.HoldBacklightOff(), 1);
    EXPECT_EQ(backlight.ReleaseBacklight(), 1);
    EXPECT_FALSE(store->KeyExists(KEY));
    // An empty folder name would turn the path into this one, so the check catches a stray write
    // next to the device folders.
    EXPECT_FALSE(QFile::exists(tree.SysfsRoot() + "/class/backlight/bl_power"));

    // A null store is accepted as well; hold and release then keep their answers without saving
    // any values.
    CBacklightControl storeless(nullptr, power, nullptr);
    EXPECT_EQ(storeless.HoldBacklightOff(), 1);
    EXPECT_EQ(storeless.ReleaseBacklight(), 1);
}

TEST(DevicePowerTest, OnlyTheBacklightIsKnownAndStatesMapToBlPower)
{
    CFakeDeviceTree tree;
    const QString folder = tree.AddBacklight(QStringLiteral("panel"), 0, 20);
    CDevicePower power(tree.SysfsRoot());
    EXPECT_FALSE(power.SetDevicePower(QStringLiteral("BKL2:"), CDevicePower::D4));
    EXPECT_FALSE(power.GetDevicePower(QStringLiteral("SND1:")));
    // The expected text changes with each row, 4, 0, 4, 0, 4, 0, so a state whose write were
    // skipped would leave the wrong value behind. D3 counts as off, while D2 and the unspecified
    // state count as on.
    const std::pair<int, const char*> writes[] = {
        {CDevicePower::D4, "4"}, {CDevicePower::D0, "0"},
        {CDevicePower::D3, "4"}, {CDevicePower::D2, "0"},
        {CDevicePower::D4, "4"}, {CDevicePower::PWR_DEVICE_UNSPECIFIED, "0"},
    };
    for (const auto& [state, blPower] : writes) {
        EXPECT_TRUE(power.SetDevicePower(QStringLiteral("BKL1:"), state));
        EXPECT_EQ(CFakeDeviceTree::Read(folder + "/bl_power"), QString::fromLatin1(blPower))
            << state;
    }
    EXPECT_FALSE(power.SetDevicePower(QStringLiteral("BKL1:"), 5));
    // A number in bl_power that maps to no state is reported as no answer instead of being taken
    // for on or off.
    CFakeDeviceTree::Write(folder + "/bl_power", QStringLiteral("9\n"));
    EXPECT_FALSE(power.GetDevicePower(QStringLiteral("BKL1:")));
}

// The wake watcher hands the light back after each wake-up while it is held off; a clock gap
// injected by the test stands for a suspension.
TEST_F(BacklightControlTest, WakeUpWhileHeldGivesTheLightBack)
{
    // Atomic because the watcher polls it while the test adds to it. The lambda below captures it
    // by reference, so it has to be declared before the scheduler and outlive it.
    std::atomic<int64_t> suspendedNs{0};
    WakeUpSettings settings;
    settings.power = &m_power;
    settings.notifier.source = WakeSource::CLOCK_GAP;
    settings.notifier.pollMs = 5;
    settings.notifier.suspendedNs = [&suspendedNs] { return suspendedNs.load(); };
    CWakeUpScheduler wake(settings);
    // Declared after the scheduler, so it is destroyed first and its pointer to the scheduler is
    // still valid in its destructor.
    CBacklightControl backlight(m_store.get(), m_power, &wake);

    // The second round shows that the watcher can start again. The clock then already reads thirty
    // seconds, so a gap has to be measured from the start of the watch and not from zero.
    for (int round = 0; round < 2; ++round) {
        ASSERT_EQ(backlight.HoldBacklightOff(), 1) << round;
        EXPECT_TRUE(wake.IsWakeWatcherRunning());
        // A second start while the watcher runs is refused with this code.
        EXPECT_EQ(wake.StartWakeWatcher(CDevicePower::BACKLIGHT_DEVICE), 0x20000011u);
        ASSERT_EQ(File(QStringLiteral("bl_power")), QStringLiteral("4"));
        suspendedNs += 30'000'000'000;  // thirty seconds asleep
        EXPECT_TRUE(WaitFor([this] { return File(QStringLiteral("bl_power")) == "0"; })) << round;
        // The hold stays; the user's tap while the light is on does not release it.
        EXPECT_TRUE(backlight.IsBacklightHeld());
        EXPECT_TRUE(backlight.IsBacklightOn());
        backlight.ReleaseBacklight();
        // Polled instead of checked at once, since the watcher may need a moment to end after the
        // release.
        EXPECT_TRUE(WaitFor([&wake] { return !wake.IsWakeWatcherRunning(); }));
    }
    EXPECT_EQ(wake.LastWatcherResult(), 0u);
}

}  // namespace
