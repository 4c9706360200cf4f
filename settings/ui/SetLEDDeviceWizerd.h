// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "res/ResourceIds.h"
#include "settings/ui/SetDialogBase.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <thread>

class CNotificationDevices;
class CProfile;
class QComboBox;

// Which notification device is the LED and which the vibrator: chosen from two lists, or by
// a scan that blinks every device in turn until the user taps "Detected". OK stores both
// numbers and marks the question as answered.
class CSetLEDDeviceWizerd : public CSetDialogBase
{
    Q_OBJECT

public:
    enum
    {
        IDC_COUNT = 1177,
        IDC_COUNT_LABEL = 1173,
        IDC_LED_LIST = 1176,
        IDC_LED_SCAN = 1087,
        IDC_VIBRATOR_LIST = 1085,
        IDC_VIBRATOR_SCAN = 1088,
    };
    // Each device blinks BLINK_COUNT times, on and off for BLINK_HALF_PERIOD_MS each.
    static constexpr int BLINK_COUNT = 5;
    static constexpr uint32_t BLINK_HALF_PERIOD_MS = 500;
    // How long Cancel waits for a running scan to end.
    static constexpr int SCAN_END_WAIT_MS = 10000;

    // Pauses the scan for the given milliseconds; tests hand one that follows their steps.
    using Pause = std::function<void(uint32_t ms)>;

    CSetLEDDeviceWizerd(CProfile& profile, CNotificationDevices& devices,
                        QWidget* parent = nullptr);
    ~CSetLEDDeviceWizerd() override;

    void SetPause(Pause pause) { m_pause = std::move(pause); }

    bool IsScanning() const;
    QComboBox* LedList() const;
    QComboBox* VibratorList() const;

    void OnUpdateCommand(CCmdUI& cmdUI) override;

protected:
    bool OnInitDialog() override;
    bool OnApply() override;
    void OnCancel() override;
    void OnControlCommand(int id) override;
    void OnSize(int width, int height) override;
    LRESULT OnMessage(uint32_t message, WPARAM wParam, LPARAM lParam) override;

private:
    // What the scan thread shares with the dialog; it outlives a dialog that gave up
    // waiting, so a late thread touches nothing that is gone.
    struct ScanState
    {
        std::atomic<bool> scanning{false};
        std::atomic<bool> detected{false};
        std::atomic<bool> ended{true};
    };
    // The scan thread shows the device it blinks through this message (item in wParam).
    static constexpr uint32_t WM_SCAN_SHOW_ITEM = 0xB90;

    void Scan(int listId, int buttonId, unsigned startStringId);
    void EnableControls(bool enable);
    void FinishScan();

    CProfile& m_profile;
    CNotificationDevices& m_devices;
    int m_count = 0;
    int m_initialLed = -1;
    int m_initialVibrator = -1;
    std::shared_ptr<ScanState> m_state = std::make_shared<ScanState>();
    std::thread m_thread;
    int m_scanList = 0;    // the list the running scan shows its device in
    int m_scanButton = 0;  // the button that started it
    Pause m_pause;
};
