// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "count/TimerEngine.h"
#include "output/ActionRecord.h"
#include "output/AlarmOutput.h"
#include "output/NotificationAlertDevices.h"
#include "res/ResourceIds.h"
#include "settings/ui/SetDialogBase.h"

#include <string>

class CNotificationDevices;
class CProfile;
class COutputState;
class CRegistryStore;
class QComboBox;

// The Count End Point Action dialog: which outputs the end point runs (LED, vibration, sound),
// what the LED and the vibrator do, which sound plays, how often and how loud. It edits a
// copy of the record, which the opener takes back after OK. The user can try the action out
// on the dialog's own engine; the try-out ends, and every device goes off, when the dialog
// closes.
class CSetEditActionDlg : public CSetDialogBase
{
    Q_OBJECT

public:
    enum
    {
        IDC_LED = 1102,
        IDC_LED_LIST = 1104,
        IDC_VIBRATION = 1117,
        IDC_VIBRATION_LIST = 1105,
        IDC_SOUND = 1106,
        IDC_SOUND_NAME = 1107,
        IDC_SOUND_SELECT = 1108,
        IDC_SOUND_OPTIONS = 1109,
        IDC_REPEAT_LABEL = 1110,
        IDC_REPEAT = 1111,
        IDC_REPEAT_SPIN = 1112,
        IDC_REPEAT_UNIT = 1113,
        IDC_VOLUME_LABEL = 1114,
        IDC_VOLUME = 1115,
        IDC_RISE_LABEL = 1118,
        IDC_RISE = 1119,  // seconds of the sound's rise, 0 none
        IDC_RISE_UNIT = 1120,
        IDC_PAUSE_PLAYERS = 1121,  // other media players are paused while it rings
        IDC_ALSO_SPEAKER = 1122,   // the built-in speaker rings too beside headphones
    };
    static constexpr int REPEAT_MIN = 1;
    static constexpr int REPEAT_MAX = 100;
    static constexpr int VOLUME_MIN = 1;
    static constexpr int VOLUME_MAX = 5;
    static constexpr uint32_t VOLUME_STEP = 0x33333333;
    // The item values of the device lists: ON, Blink, then the slot numbers 1 to 4.
    static constexpr int ITEM_ON = -1;
    static constexpr int ITEM_BLINK = 0;

    struct Environment
    {
        CProfile* profile = nullptr;              // patterns and the Sound Select options
        CNotificationDevices* devices = nullptr;  // which devices the LED and vibrator are
        CRegistryStore* store = nullptr;          // the volume keys of the machine
        COutputState* state = nullptr;            // the process-wide output flags
        std::string audioServer;                  // empty: the environment's
        QString systemSoundFolder;                // empty: the desktop's
    };

    CSetEditActionDlg(Environment environment, const CActionRecord& record,
                      QWidget* parent = nullptr);
    ~CSetEditActionDlg() override;

    // The working copy: after OK, what the user chose.
    const CActionRecord& Record() const { return m_record; }
    bool IsPlaying() const { return m_playing; }
    CTimerEngine& Engine() { return m_engine; }

    void OnUpdateCommand(CCmdUI& cmdUI) override;
    void OnCommand(int id) override;

protected:
    bool OnInitDialog() override;
    bool OnApply() override;
    void OnCancel() override;
    void OnControlCommand(int id) override;
    LRESULT OnMessage(uint32_t message, WPARAM wParam, LPARAM lParam) override;

private:
    void FillDeviceList(QComboBox* list);
    // Selects the item of the action and slot; false when there is none (the slot is gone).
    static bool SelectDeviceItem(QComboBox* list, uint32_t action, int32_t pattern);
    bool SoundExists() const;
    void EnableSoundControls(bool on);
    void CollectControls();
    void ChooseSound();
    void TryOut();
    void StopTryOut();
    void SetPlayKeyText(const QString& text);
    bool IsChecked(int id) const;
    int VolumeLevel() const;
    QString ShownSoundName() const;

    Environment m_environment;
    CActionRecord m_record;
    bool m_playing = false;
    bool m_initialised = false;
    CNotificationAlertDevices m_alertDevices;
    CAlarmOutput m_output;
    CTimerEngine m_engine;
};
