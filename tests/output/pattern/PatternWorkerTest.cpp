// SPDX-License-Identifier: GPL-3.0-or-later
#include "output/PatternWorker.h"
#include "output/NotificationDevices.h"
#include "platform/devices/SysfsLed.h"
#include "tests/support/FakeDeviceTree.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// What the worker did, on a clock that only the recorded pauses move.
struct Record
{
    std::vector<std::string> events;  // "on@0", "off@2500", "sleep 500"
    std::vector<uint32_t> pauses;     // every slice, in ms
    // Moved by the sleep hook alone, so the times in the events are exact and no test really
    // waits.
    uint32_t nowMs = 0;
};

// The real sysfs LED of the fake tree, with every state change written down with its time.
class CRecordingLed : public INotificationDevice
{
public:
    // Keeps a reference to the record, which therefore has to outlive the LED; the fixture
    // declares m_record before m_devices for that reason.
    CRecordingLed(QString folder, Record& record) : m_led(std::move(folder)), m_record(record) {}

    QString Name() const override { return m_led.Name(); }
    bool IsVibrator() const override { return m_led.IsVibrator(); }
    bool SetState(OffOnBlink state) override
    {
        // Written before the real LED is switched. Anything other than NLED_ON is noted as off,
        // blinking included.
        m_record.events.push_back((state == NLED_ON ? "on@" : "off@") +
                                  std::to_string(m_record.nowMs));
        return m_led.SetState(state);
    }
    OffOnBlink GetState() const override { return m_led.GetState(); }

private:
    CSysfsLed m_led;
    Record& m_record;
};

class PatternWorkerTest : public ::testing::Test
{
protected:
    PatternWorkerTest()
    {
        m_folder = m_tree.AddLed(QStringLiteral("green:indicator"));
        std::vector<std::unique_ptr<INotificationDevice>> devices;
        devices.push_back(std::make_unique<CRecordingLed>(m_folder, m_record));
        m_devices = std::make_unique<CNotificationDevices>(std::move(devices));
        // Stands in for the real sleep: it notes the slice and moves the clock on by the same
        // amount.
        m_hooks.sleep = [this](uint32_t ms) {
            m_record.pauses.push_back(ms);
            m_record.nowMs += ms;
        };
    }

    // Plays the steps on device 0, the recording LED, and returns the worker's result. Events and
    // times add up over several calls unless m_record is reset.
    uint32_t Run(std::vector<PatternStep> steps, uint32_t passes)
    {
        auto job = std::make_unique<PatternJob>();
        job->device = 0;
        job->passes = passes;
        job->steps = std::move(steps);
        return PatternWorker(std::move(job), *m_devices, m_hooks);
    }

    QString Brightness() const
    {
        return CFakeDeviceTree::Read(m_folder + QStringLiteral("/brightness"));
    }

    CFakeDeviceTree m_tree;
    QString m_folder;
    Record m_record;
    std::unique_ptr<CNotificationDevices> m_devices;
    PatternWorkerHooks m_hooks;
};

TEST_F(PatternWorkerTest, LongOnceTwiceIsOnOffOnOff)
{
    EXPECT_EQ(Run({{1, 2500}, {0, -1}}, 2), 0u);
    // The final step has no pause, so the second pass switches on at 2500, the same moment the
    // first one switched off. Two steps of 2500 ms make the ten slices of 500.
    const std::vector<std::string> expected = {"on@0", "off@2500", "on@2500", "off@5000"};
    EXPECT_EQ(m_record.events, expected);
    EXPECT_EQ(m_record.pauses, std::vector<uint32_t>(10, 500));
    EXPECT_EQ(Brightness(), QStringLiteral("0"));
}

TEST_F(PatternWorkerTest, PausesAreCutIntoSlices)
{
    struct Case
    {
        int16_t duration;
        std::vector<uint32_t> slices;
    };
    // While more than 750 ms remain, a slice of 500 is cut off; the rest is slept in one go. So
    // 1300 leaves 800, then 300, giving 500, 500, 300, while 750 stays whole and 751 becomes 500
    // and 251. Zero and negative durations do not pause.
    const Case cases[] = {
        {1200, {500, 700}},
        {1300, {500, 500, 300}},
        {2500, {500, 500, 500, 500, 500}},
        {750, {750}},
        {751, {500, 251}},
        {500, {500}},
        {501, {501}},
        {250, {250}},
        {1, {1}},
        {0, {}},
        {-300, {}},
        {32767, {}},
    };
    for (const Case& c : cases) {
        // Assigning to the same object keeps the LED's reference valid and sets the clock back to
        // zero.
        m_record = Record{};
        Run({{1, c.duration}, {0, -1}}, 1);
        if (c.duration == 32767) {
            // The longest step: 65 slices of 500 ms and a last one of 267 ms.
            ASSERT_EQ(m_record.pauses.size(), 66u);
            EXPECT_EQ(m_record.pauses.back(), 267u);
            EXPECT_EQ(m_record.nowMs, 32767u);
            continue;
        }
        EXPECT_EQ(m_record.pauses, c.slices) << c.duration << " ms";
    }
}

TEST_F(PatternWorkerTest, StopDuringALongStepEndsWithinOneSliceLeavingTheLedOn)
{
    // The stop comes 1200 ms into a 2500 ms step, in the middle of the third slice.
    m_hooks.stopRequested = [this] { return m_record.nowMs >= 1200; };
    // The stop is seen between slices: at 1000 ms it is not set yet, at 1500 it is. The worker
    // then leaves without the off step or the other passes, so whoever stops it has to switch the
    // device off.
    EXPECT_EQ(Run({{1, 2500}, {0, -1}}, 3), 0u);
    EXPECT_EQ(m_record.events, std::vector<std::string>{"on@0"});
    EXPECT_EQ(m_record.nowMs, 1500u);
    EXPECT_LE(m_record.nowMs - 1200, PATTERN_SLICE_MS);
    EXPECT_EQ(Brightness(), QStringLiteral("255"));
}

TEST_F(PatternWorkerTest, LastStateStaysAfterThePattern)
{
    // "1000,1,0": one step, on, and the device stays on.
    Run({{1, -1}}, 2);
    // Both passes set the state again, both at time 0, because a step of -1 takes no time.
    EXPECT_EQ(m_record.events, (std::vector<std::string>{"on@0", "on@0"}));
    EXPECT_TRUE(m_record.pauses.empty());
    EXPECT_EQ(Brightness(), QStringLiteral("255"));
}

TEST_F(PatternWorkerTest, StepsWithoutEndPlayEveryStep)
{
    // An own step list need not end with -1: every step runs to its end.
    Run({{1, 100}, {0, 200}, {5, 300}}, 1);
    // State 5 counts as on, and the last step is slept too: 100 + 200 + 300 = 600 ms.
    EXPECT_EQ(m_record.events, (std::vector<std::string>{"on@0", "off@100", "on@300"}));
    EXPECT_EQ(m_record.nowMs, 600u);
}

TEST_F(PatternWorkerTest, EmptyJobsAndZeroPasses)
{
    // A job without steps and a null job share this result code, while zero passes of a real
    // pattern count as a normal end with 0.
    EXPECT_EQ(Run({}, 3), 0x20000002u);
    EXPECT_EQ(PatternWorker(nullptr, *m_devices, m_hooks), 0x20000002u);
    EXPECT_EQ(Run({{1, 500}, {0, -1}}, 0), 0u);
    EXPECT_TRUE(m_record.events.empty());
    EXPECT_TRUE(m_record.pauses.empty());
}

TEST_F(PatternWorkerTest, MissingDeviceIsSkippedQuietly)
{
    auto job = std::make_unique<PatternJob>();
    job->device = 4;
    job->passes = 1;
    job->steps = {{1, 700}, {0, -1}};
    EXPECT_EQ(PatternWorker(std::move(job), *m_devices, m_hooks), 0u);
    EXPECT_TRUE(m_record.events.empty());
    // The timing is kept although no device 4 exists: the 700 ms are still slept, in one slice
    // since they do not exceed 750.
    EXPECT_EQ(m_record.pauses, (std::vector<uint32_t>{700}));
}

}  // namespace
