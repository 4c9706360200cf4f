// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "panels/PanelBase.h"

#include <array>

// The Simple panel: four buttons add a preset time each (1 s, 10 s, 1 min and 10 min unless
// customised), the four below them take the same times off, and Start runs the count. The
// only panel of a square screen. In landscape its preset rows move up under the Full Screen
// button and Start and Clear go to the right.
class CPanelSimple : public CPanelBase
{
    Q_OBJECT

public:
    static constexpr int PRESET_COUNT = 4;
    // The preset (1 min unless customised) whose add button stays enabled while a count
    // runs: it adds its time to the time left.
    static constexpr int RUNNING_PRESET = 2;
    // The add and subtract buttons of presets 0 to 3. Preset 0 (1 s unless customised) is
    // the rightmost column, preset 3 (10 min) the leftmost.
    enum PresetButtonId : int
    {
        IDC_ADD_0 = 1008,
        IDC_SUBTRACT_0 = 1009,
        IDC_ADD_1 = 1012,
        IDC_SUBTRACT_1 = 1013,
        IDC_ADD_2 = 1006,
        IDC_SUBTRACT_2 = 1007,
        IDC_ADD_3 = 1010,
        IDC_SUBTRACT_3 = 1011,
    };
    static constexpr std::array<int, PRESET_COUNT> ADD_BUTTONS = {IDC_ADD_0, IDC_ADD_1, IDC_ADD_2,
                                                                  IDC_ADD_3};
    static constexpr std::array<int, PRESET_COUNT> SUBTRACT_BUTTONS = {
        IDC_SUBTRACT_0, IDC_SUBTRACT_1, IDC_SUBTRACT_2, IDC_SUBTRACT_3};

    explicit CPanelSimple(IPanelHost& host);

    // Reads the four button presets and puts their labels on the add buttons; called at
    // initialisation and after the Customize Times dialog for the buttons.
    void ReloadButtons();
    // The duration preset index adds, in ms.
    uint32_t PresetDuration(int index) const;

    void EnableInput(bool enable) override;
    void OnCommand(int id) override;

protected:
    void OnInitHook() override { ReloadButtons(); }
    int LayoutReferenceId() const override { return ADD_BUTTONS[0]; }
    void SetupFocusGrid() override;
    void LayoutPanel() override;
    void OnActivate() override;
    void OnClear() override;
    void ApplyControlFonts() override;
    void focusInEvent(QFocusEvent* event) override;

private:
    void OnPreset(int index, bool subtract);
    void LayoutLandscape();

    std::array<uint32_t, PRESET_COUNT> m_presetMs{};  // durations of the presets, in ms
    int m_gridOrientation = -1;  // 0 portrait, 1 landscape grid set up; -1 none yet
};
