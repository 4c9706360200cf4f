// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "count/TimerEngine.h"
#include "res/ResourceIds.h"
#include "settings/PatternRows.h"
#include "settings/ui/SetDialogBase.h"

#include <array>
#include <cstdint>
#include <vector>

class CNotificationDevices;
class CProfile;
class IClock;
class IEngineOutput;
class QComboBox;
class QSlider;
class QSpinBox;
class QTreeWidget;

// The LED/vibration pattern editor: the four stored patterns, each under its name in an
// editable drop-down, its unit on a slider and its entries in a list of ON/OFF rows with
// their times, shown as points from the start (Past Time) or as lengths (Time Interval). A
// tap on a status toggles it, a tap on a time edits it in place. The edited pattern can be
// tried on the LED or the vibrator on an engine of the dialog's own. OK writes all four
// slots; the view, play target and auto ON/OFF choices are kept on every close.
class CSetPatternDlg : public CSetDialogBase
{
    Q_OBJECT

public:
    enum
    {
        IDC_PATTERN = 1031,
        IDC_UNIT_LABEL = 1041,
        IDC_UNIT = 1040,
        IDC_LIST = 1034,
        // The in-place editor of a time cell: a spin control with its own text field.
        IDC_CELL_EDIT = 1038,
    };
    enum PlayTarget
    {
        PLAY_LED = 0,
        PLAY_VIBRATOR = 1,
    };
    static constexpr int UNIT_MIN = 50;
    static constexpr int UNIT_MAX = 1000;
    static constexpr int UNIT_STEP = 50;
    static constexpr int UNIT_EMPTY = 500;  // the unit of a slot without data
    static constexpr int STATUS_COLUMN_WIDTH = 70;
    // The stop of a try-out waits up to STOP_TRIES x STOP_PAUSE_MS for the end message.
    static constexpr int STOP_TRIES = 15;
    static constexpr int STOP_PAUSE_MS = 200;

    // output: what the try-out plays on (null: no try-out); devices: switched off after it.
    CSetPatternDlg(CProfile& profile, CNotificationDevices& devices, IEngineOutput* output,
                   QWidget* parent = nullptr, const IClock* clock = nullptr);
    ~CSetPatternDlg() override;

    CPatternRows::View GetView() const { return m_rows.GetView(); }
    bool IsPlaying() const { return m_playing; }
    const CPatternRows& Rows() const { return m_rows; }

    QComboBox* Names() const;
    QTreeWidget* List() const;
    QSpinBox* CellEditor() const;
    QSlider* Unit() const;

    // A tap on a cell of the list, as the list reports it.
    void TapCell(int row, int column);

    void OnUpdateCommand(CCmdUI& cmdUI) override;

protected:
    bool OnInitDialog() override;
    bool OnApply() override;
    void OnCancel() override;
    void OnControlCommand(int id) override;
    void OnSize(int width, int height) override;
    LRESULT OnMessage(uint32_t message, WPARAM wParam, LPARAM lParam) override;
    void done(int result) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QString StatusText(CPatternRows::Status status) const;
    std::vector<int> SelectedRows() const;
    void SelectOnly(const std::vector<int>& rows);
    void FillList();
    void ShowRows();
    void SaveList();
    void SetColumnHeader();
    void UpdateUnitLabel();
    int CurrentUnit() const;

    // Name checks: true when the name field holds a usable name; with Tell the user is told
    // why not.
    enum class NameProblems
    {
        Silent,
        Tell,
    };
    bool CheckName(NameProblems problems);
    void Rename();
    void NameFocusLost();
    void SwitchSlot(int slot);

    void StartCellEdit(int row);
    // Where the selection goes after the time editor is committed: it stays as it is, or the
    // row edited becomes the only one selected and the list takes the focus.
    enum class AfterEdit
    {
        KeepSelection,
        SelectRow,
    };
    void CommitCellEdit(AfterEdit after);
    void CancelCellEdit();

    void AddPoint();
    void EditPoint();
    void DeletePoints();
    void TogglePoints();
    void SetView(CPatternRows::View view);
    void ToggleAutoOnOff();

    void SetPlayKeyText(const QString& text);
    QString PlayKeyText() const;
    void Play();
    void StopPlay();

    CProfile& m_profile;
    CNotificationDevices& m_devices;
    CTimerEngine m_engine;
    CPatternRows m_rows;
    std::array<std::vector<uint16_t>, 4> m_values;
    int m_slot = 0;
    int m_playTarget = PLAY_LED;
    bool m_playing = false;
    bool m_cancelling = false;
    bool m_checkingName = false;
    bool m_filling = false;
    bool m_destroyed = false;
    int m_editRow = -1;  // the row whose time is edited in place, or -1
    QString m_onText, m_offText, m_endText, m_infiniteText;
};
