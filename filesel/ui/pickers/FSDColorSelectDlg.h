// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "platform/ui/CommandTarget.h"
#include "platform/ui/Dialog.h"
#include "platform/ui/FocusGrid.h"
#include "platform/ui/SoftKeyBar.h"
#include "res/ResourceIds.h"

#include <array>
#include <cstdint>
#include <vector>

class CProfile;
class CFSDSliderCtrl;
class CFSDSwatchButton;
class QComboBox;
class QLineEdit;

// The Select Color dialog: 48 basic colours, a custom colour made of red, green and blue
// with a slider and an edit box each, and the five custom colours used last, which the
// caller keeps. The layout (basic, custom or both) and what a tap on a colour button does
// are remembered for every colour dialog of the process and in the store. Every control is
// reached with the direction pad through a grid; the colour button with the focus carries a
// mark. Colours are 0x00BBGGRR.
class CFSDColorSelectDlg : public CDialog, public ICommandTarget
{
    Q_OBJECT

public:
    enum
    {
        IDC_NEW_COLOR = 5500,
        IDC_RED_EDIT = 5501,
        IDC_GREEN_EDIT = 5502,
        IDC_BLUE_EDIT = 5503,
        IDC_BASIC_FIRST = 5504,
        IDC_BASIC_LAST = 5551,
        IDC_RECENT_FIRST = 5552,
        IDC_RECENT_LAST = 5556,
        IDC_INITIAL_COLOR = 5558,
        IDC_RED_SLIDER = 1065,
        IDC_GREEN_SLIDER = 1066,
        IDC_BLUE_SLIDER = 1067,
        IDC_SWATCH_FRAME = 1111,
        IDC_CUSTOM_GROUP = 1154,
        IDC_STYLE = 1155,
        IDC_RECENT_LABEL = 1156,
        IDC_RED_LABEL = 1157,
        IDC_GREEN_LABEL = 1158,
        IDC_BLUE_LABEL = 1159,
    };
    // The layouts, by the ids of the strings that name them (FSD_COLOR_SELECT_STYLE).
    enum Style : int
    {
        STYLE_BOTH = IDS_COLOR_STYLE_BOTH,
        STYLE_BASIC = IDS_COLOR_STYLE_BASIC,
        STYLE_CUSTOM = IDS_COLOR_STYLE_CUSTOM,
    };
    // What a tap on a colour button does (FSD_COLOR_SELECT_TAP_ACTION).
    enum TapAction : int
    {
        TAP_SELECT = 0,
        TAP_MOVE_FOCUS = 1,
        TAP_PICKUP = 2,
    };
    static constexpr int RECENT_MAX = 5;
    static constexpr int GRID_COLUMNS = 8;
    static constexpr int GRID_ROWS = 11;
    static uint32_t BasicColor(int index);
    static bool IsBasicButton(int id) { return id >= IDC_BASIC_FIRST && id <= IDC_BASIC_LAST; }
    static bool IsRecentButton(int id) { return id >= IDC_RECENT_FIRST && id <= IDC_RECENT_LAST; }
    static bool IsColorButton(int id) { return IsBasicButton(id) || IsRecentButton(id); }

    // The layout and tap action are read from profile here (when given) and written back to
    // it when the dialog is destroyed; values that name no layout or action fall back to
    // basic and custom, and pick up.
    explicit CFSDColorSelectDlg(CProfile* profile, QWidget* parent = nullptr);
    ~CFSDColorSelectDlg() override;

    // Sets the colour being chosen and the initial colour.
    void SetColor(uint32_t color);
    uint32_t GetColor() const { return m_color; }
    // Up to five colours, newest first; a count below 0 gives 0, above 5 gives 5.
    void SetRecentColors(int count, const uint32_t* colors);
    int GetRecentCount() const { return m_recentCount; }
    uint32_t GetRecentColor(int index) const;
    // The caller's mode value; it changes nothing in the dialog.
    void SetModeValue(int mode) { m_mode = mode; }

    // The process-wide layout and tap action.
    static int CurrentStyle();
    static int CurrentTapAction();
    static void SetCurrentStyle(int style);
    static void SetCurrentTapAction(int action);

    CSoftKeyBar& SoftKeyBar() { return m_softKeyBar; }
    CFocusGrid& FocusGrid() { return m_focusGrid; }
    // The colour the three edit boxes make now (each clamped to 0 to 255).
    uint32_t EditColor() const;

    void OnUpdateCommand(CCmdUI& cmdUI) override;
    void OnCommand(int id) override;

protected:
    bool OnInitDialog() override;
    void OnOK() override;
    void OnSize(int width, int height) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    CFSDSwatchButton* ColorButton(int id) const;
    QLineEdit* Edit(int id) const;
    CFSDSliderCtrl* Slider(int id) const;
    uint32_t SliderColor() const;

    void ApplyStyle(int style);
    void PlaceCustomPart();
    void SelectStyleEntry(int style);
    void SetMark(int id, bool on);
    // Moves the focus and the mark to a control, as the direction pad and the commands do.
    void FocusControl(int id);
    void TapColorButton(int id);
    void PickUp(int id);
    void PutIntoRecent(uint32_t color);
    void OnEditChanged(int editId);
    void OnSliderMoved(int sliderId);
    void OnFocusChanged(QWidget* now);
    // Left and Right inside an edit box; true when the key was used up there.
    bool EditKeepsKey(QLineEdit* edit, int key);

    CProfile* m_profile;
    uint32_t m_color = 0xFFFFFF;
    uint32_t m_initialColor = 0xFFFFFF;
    int m_recentCount = 0;
    std::array<uint32_t, 8> m_recent;
    int m_mode = 0;
    CSoftKeyBar m_softKeyBar;
    CFocusGrid m_focusGrid;
    std::vector<int32_t> m_grid;
    int m_focusId = IDC_BASIC_FIRST;
    int m_lastBasic = IDC_BASIC_FIRST;
    int m_lastCustom = 0;  // the last edit, slider or recent button with the focus; 0: none
    int m_style = STYLE_BOTH;
    bool m_syncing = false;       // the code moves a slider to follow its edit
    QList<int> m_consumedKeyUps;  // keys whose release is not passed on
    QMetaObject::Connection m_focusWatch;
};
