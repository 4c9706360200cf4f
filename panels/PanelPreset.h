// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "panels/PanelBase.h"
#include "res/ResourceIds.h"
#include "settings/DefinedTimers.h"

#include <QString>

#include <array>
#include <memory>

// The Custom Alarm panel (template 201, menu bar 141): defined timers a tap away. The three
// Custom Timer buttons and the Other Defined Timer list hold saved timers; a tap on one sets
// the count to its time, mode and own end-point action, and Start runs that count as the
// other panels' Start does. A tap and hold on a button (or the small button beside the
// display) edits its timer; the menu saves the count set on another panel into the list and
// renames and deletes the list's entries. The full-screen check box decides whether Start
// opens the full-screen panel.
class CPanelPreset : public CPanelBase
{
    Q_OBJECT

public:
    enum PresetControlId : int
    {
        IDC_EDIT_TIMER = 1001,
        IDC_USE_FULL_SCREEN = 1003,
        IDC_TIMER_1 = 1024,
        IDC_TIMER_2 = 1025,
        IDC_TIMER_3 = 1026,
        IDC_OTHER_LABEL = 1034,
        IDC_OTHER_LIST = 1038,
        IDC_PRESET_START = 1033,
    };
    static constexpr std::array<int, CDefinedTimers::BUTTONS> TIMER_BUTTONS = {
        IDC_TIMER_1, IDC_TIMER_2, IDC_TIMER_3};
    static constexpr int MENU_BAR_ID = IDR_MENUBAR_CUSTOM_ALARM;

    explicit CPanelPreset(IPanelHost& host);
    ~CPanelPreset() override;

    // The timer the count was last set from, or empty.
    const QString& ChosenId() const { return m_chosenId; }
    // Sets the count to the timer's time, mode and action, as a tap on it does.
    bool Choose(const QString& id);
    // Edits the timer of button index (0 to 2) in the Defined Timer dialog; a button without
    // a timer is given one.
    void EditButton(int index);

    void EnableInput(bool enable) override;
    void OnCommand(int id) override;
    void OnUpdateCommand(CCmdUI& cmdUI) override;
    std::vector<uint32_t> SnoozeIntervals() const override;
    bool StartWith(uint32_t valueMs, uint32_t mode, uint32_t snoozeIntervalMs) override;
    void ShowCountOptions(bool show) override;
    void LayoutButtons() override {}

protected:
    void OnInitHook() override;
    int MenuBarId() const override { return MENU_BAR_ID; }
    int StartButtonId() const override { return IDC_PRESET_START; }
    bool FullScreenAtStart() const override;
    bool ReadSelection(uint32_t& mode, uint32_t& snoozeIntervalMs) override;
    void OnShowCountOptionsToggle() override {}
    void SetupFocusGrid() override;
    void OnActivate() override;
    void ApplyControlFonts() override;

private:
    void LoadTimers();
    void ShowTimers();
    void OnTimerButton(int index);
    void OnListChosen(int row);
    void EditChosen();
    // Edits the timer in the Defined Timer dialog and keeps what OK gave.
    void EditAndSave(DefinedTimer timer);
    void SaveCurrentAs();
    void RenameChosen();
    void DeleteChosen();
    // Runs the Defined Timer dialog over timer; true after OK, with timer and the own action
    // (null for none) as OK gave them.
    bool RunEditor(DefinedTimer& timer, std::unique_ptr<CActionRecord>& ownAction);
    void TellNotSaved();
    void TellLoadReport();

    std::unique_ptr<CDefinedTimers> m_timers;
    CDefinedTimers::LoadReport m_loadReport;
    bool m_loadReportShown = false;
    QString m_chosenId;
    std::array<QString, CDefinedTimers::BUTTONS> m_captions;  // the buttons' template texts
};
