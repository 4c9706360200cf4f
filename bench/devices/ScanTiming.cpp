// SPDX-License-Identifier: GPL-3.0-or-later
// Measures the half periods of the device scan: the dialog's real scan thread blinks devices
// that note the time of every switch, and the gaps between switches are compared with the
// 500 ms the scan promises. Prints one line per device and a summary:
//
//   devices_scan_timing [devices]      (default 3; each takes 4.5 s)
#include "output/NotificationDevices.h"
#include "platform/devices/NotificationDevice.h"
#include "platform/resource/ResourceModule.h"
#include "platform/store/Profile.h"
#include "platform/store/RegistryStore.h"
#include "platform/ui/Dialog.h"
#include "platform/ui/MessageBox.h"
#include "settings/SettingNames.h"
#include "settings/ui/SetLEDDeviceWizerd.h"

#include <QApplication>
#include <QTimer>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <memory>
#include <mutex>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

// Opens the scan dialog on recording devices instead of hardware and judges the times they
// collect. The scan calls SetState, which appends a Switch to the shared list under g_mutex; main
// reads that list once the dialog has closed. It then splits the list by device, turns
// neighbouring times into gaps and compares them with the dialog's own half period constant. The
// exit status is 1 when a gap strays more than 20 ms.
struct Switch
{
    int device;
    bool on;
    Clock::time_point at;
};

std::mutex g_mutex;
std::vector<Switch> g_switches;

// A device that keeps the time of each state it is given.
class CRecordingDevice : public INotificationDevice
{
public:
    explicit CRecordingDevice(int number) : m_number(number) {}
    QString Name() const override { return QStringLiteral("device%1").arg(m_number); }
    bool IsVibrator() const override { return false; }
    bool SetState(OffOnBlink state) override
    {
        std::lock_guard lock(g_mutex);
        // The clock is read while the lock is held, so the list stays in time order even when
        // several threads switch devices, and no gap comes out negative.
        g_switches.push_back({m_number, state == NLED_ON, Clock::now()});
        m_state = state;
        return true;
    }
    OffOnBlink GetState() const override { return m_state; }

private:
    int m_number;
    OffOnBlink m_state = NLED_OFF;
};

// Sorts its own copy, so the caller's order is kept. An even count takes the mean of the middle
// two: 498, 500, 503 and 505 give 501.5.
double Median(std::vector<double> values)
{
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    const size_t n = values.size();
    return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

}  // namespace

int main(int argc, char** argv)
{
    // Has to come before the application object, which picks its platform plugin when it is
    // constructed.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const int count = argc > 1 ? std::max(1, atoi(argv[1])) : 3;
    CResources::SetCurrent(CResourceModule::Builtin());
    // Message boxes get IDOK from here, as nobody is there to press a button.
    SetMessageBoxAnswerer([](const MessageBoxRecord&) { return IDOK; });

    std::vector<std::unique_ptr<INotificationDevice>> list;
    for (int i = 0; i < count; ++i)
        list.push_back(std::make_unique<CRecordingDevice>(i));
    CNotificationDevices devices(std::move(list));
    auto store = CRegistryStore::OpenInMemory();
    CProfile profile(*store, SettingNames::PROFILE_ROOT);

    CSetLEDDeviceWizerd dialog(profile, devices);
    // Queued here but run by the event loop, so the scan starts only once DoModal is processing
    // events.
    QTimer::singleShot(0, &dialog, [&] {
        dialog.OnCommand(ID_SCAN_LED);
        auto* poll = new QTimer(&dialog);
        // The pointer is captured by value because the local variable is gone by the time the
        // timer fires.
        QObject::connect(poll, &QTimer::timeout, &dialog, [&, poll] {
            if (dialog.IsScanning())
                return;
            // Stopped before the cancel, so that a later timeout cannot cancel the dialog a second
            // time.
            poll->stop();
            dialog.OnCommand(IDCANCEL);
        });
        poll->start(20);
    });
    dialog.DoModal();

    std::lock_guard lock(g_mutex);
    const double half = CSetLEDDeviceWizerd::BLINK_HALF_PERIOD_MS;
    std::vector<double> all;
    double worst = 0;
    for (int device = 0; device < count; ++device) {
        std::vector<Clock::time_point> times;
        for (const Switch& s : g_switches) {
            if (s.device == device)
                times.push_back(s.at);
        }
        std::vector<double> gaps;
        // Starts at the second switch, so n switches give n - 1 gaps: times of 0, 500 and 1003 ms
        // give 500 and 503.
        for (size_t i = 1; i < times.size(); ++i)
            gaps.push_back(
                std::chrono::duration<double, std::milli>(times[i] - times[i - 1]).count());
        double deviceWorst = 0;
        // Early and late count alike: gaps of 497 and 503 ms are both 3 ms off a half period of
        // 500.
        for (double gap : gaps)
            deviceWorst = std::max(deviceWorst, std::abs(gap - half));
        worst = std::max(worst, deviceWorst);
        // Gaps are pooled only after they were taken per device, so the time between switches of
        // two different devices never counts as a half period.
        all.insert(all.end(), gaps.begin(), gaps.end());
        std::printf("device %d: %zu switches, %zu half periods, median %.2f ms, worst %.2f ms "
                    "from %.0f\n",
                    device, times.size(), gaps.size(), Median(gaps), deviceWorst, half);
    }
    std::printf("all %zu half periods: median %.2f ms, worst deviation %.2f ms (goal: within 20 "
                "ms of %.0f)\n",
                all.size(), Median(all), worst, half);
    SetMessageBoxAnswerer({});
    return worst <= 20 ? 0 : 1;
}
