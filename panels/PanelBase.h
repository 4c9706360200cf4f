// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "panels/PanelBeep.h"
#include "panels/PanelModeList.h"
#include "settings/CountMoments.h"
#include "platform/ui/CommandTarget.h"
#include "platform/ui/Dialog.h"
#include "platform/ui/FocusGrid.h"
#include "platform/ui/SoftKeyBar.h"
#include "res/ResourceIds.h"
#include "settings/ui/FSDStatic.h"

#include <QFont>
#include <QPointer>
#include <QString>

#include <cstdint>
#include <initializer_list>
#include <memory>
#include <vector>

class CFSDComboBox;
class CFullScreenPanel;
class CSoundFailureReport;
class IPanelHost;
class CTimerCount;
class CDisplayFormatList;
class QAbstractButton;

// The counting panel: a modeless child dialog of the main frame in which the user sets and
// runs a count. It holds the count display, Start/Stop, Clear, the After Countdown list, the
// Full Screen and Display buttons and the soft-key bar, drives the count on its tick timer,
// moves the focus with the arrow keys over the subclass's grid, and answers the reload
// messages of the application. The Simple and 10 Key panels add their value entry.
struct CountSnapshot;

class CPanelBase : public CDialog, public ICommandTarget
{
    Q_OBJECT

public:
    // Controls every counting panel has.
    enum ControlId : int
    {
        IDC_COUNT_DISPLAY = 1000,
        IDC_CHANGE_DISPLAY = 1001,
        IDC_START = 1004,
        IDC_CLEAR = 1005,
        IDC_FULL_SCREEN = 1029,
        IDC_MODE_LIST = 1128,
        IDC_MODE_LABEL = 1129,
    };
    // Commands of the menu bar 142 the panel handles itself.
    enum PanelCommand : int
    {
    };
    static constexpr int MENU_BAR_ID = IDR_MENUBAR_MAIN;
    static constexpr uint32_t TENKEY_IDLE_TIMER_ID = 119;
    static constexpr uint32_t DOUBLE_TAP_MS = 699;
    explicit CPanelBase(IPanelHost& host);
    ~CPanelBase() override;

    // Whether a refresh paints a text that is already shown.
    enum class Repaint
    {
        IfChanged,
        Always,
    };
    // Where a refresh shows the text.
    enum class RefreshTarget
    {
        Shown,      // the full-screen panel while one is open, else the count display
        PanelOnly,  // the count display, even while the full-screen panel is open
    };

    // Shows the current display text on target. With Repaint::IfChanged nothing is painted
    // when the text is the one shown last.
    void Refresh(Repaint repaint, RefreshTarget target);
    // Tells the count displays and the host of the moment the count came to, if any.
    void TellCountMoment();

    // Builds the After Countdown list again (after the snooze intervals were changed),
    // keeping the selected position.
    void ReloadModeList();

    // The snooze intervals the After Countdown list offers, in ms, in the list's order.
    virtual std::vector<uint32_t> SnoozeIntervals() const;
    // Starts a count of valueMs in the mode the way the user does it on this panel: Clear,
    // the time entered, the mode chosen in the After Countdown list, then Start. The snooze
    // interval must be one the list offers. True when the count runs; nothing is done while
    // a count runs or an alert plays, or for an entry the list does not have.
    virtual bool StartWith(uint32_t valueMs, uint32_t mode, uint32_t snoozeIntervalMs);

    // The value-entry buttons and Clear.
    virtual void EnableInput(bool enable) = 0;
    // Lets the application swap panels when the orientation no longer fits this one.
    virtual void CheckOrientation() {}
    // Places Start and Clear to the right of the rows in landscape.
    virtual void LayoutButtons();
    // Shows or hides the After Countdown controls and resizes the count display.
    virtual void ShowCountOptions(bool show);

    CFSDStatic* CountDisplay() const;
    CFSDComboBox* ModeListBox() const;
    CPanelModeList& ModeList() { return m_modeList; }
    // The full-screen panel, or null when none was opened.
    CFullScreenPanel* FullScreenPanel() const { return m_fullScreen.get(); }
    bool IsFullScreenOpen() const;
    CSoftKeyBar& MenuBar() { return m_menuBar; }
    CFocusGrid& FocusGrid() { return m_focusGrid; }

    // ICommandTarget: the menu bar's commands; the ones the panel does not handle go on to
    // the application.
    void OnCommand(int id) override;
    void OnUpdateCommand(CCmdUI& cmdUI) override;

    // True when the screen is wider than high.
    bool IsLandscape() const;

    // The panel's report of an alert's sound that could not play, or null before the panel
    // is created.
    CSoundFailureReport* SoundFailureReport() const { return m_soundReport; }

    // Goes on with a count of an earlier run of the program on this panel, as Start would
    // show it, and runs its first tick at once, so that an end point that passed meanwhile
    // alerts now. False when the count could not go on.
    bool ResumeCount(const CountSnapshot& snapshot);

protected:
    IPanelHost& Host() const { return m_host; }
    CTimerCount& Count() const;
    CDisplayFormatList& Formats() const;

    bool OnInitDialog() override;
    void OnTimer(uint32_t id) override;
    void OnOK() override;
    void OnCancel() override {}
    void OnSize(int width, int height) override;
    LRESULT OnMessage(uint32_t message, WPARAM wParam, LPARAM lParam) override;

    // A hook run once during initialisation, after the appearance is loaded.
    virtual void OnInitHook() {}
    // The panel's menu bar and its Start button.
    virtual int MenuBarId() const { return MENU_BAR_ID; }
    virtual int StartButtonId() const { return IDC_START; }
    // Whether Start opens the full-screen panel for the count.
    virtual bool FullScreenAtStart() const;
    // The button Start lines up with in landscape while the After Countdown controls are
    // hidden.
    virtual int LayoutReferenceId() const { return IDC_CHANGE_DISPLAY; }
    // A key pressed on the panel before the controls see it; true when it was used.
    virtual bool OnPanelKey(int key)
    {
        Q_UNUSED(key);
        return false;
    }
    // Sets the navigation grid for the current orientation.
    virtual void SetupFocusGrid() = 0;
    // The panel layout after the template layout (the Simple panel's landscape rows).
    virtual void LayoutPanel();
    // Activation: the panel is shown.
    virtual void OnActivate();
    // Handlers, each run inside the error guard.
    virtual void OnStartStop();
    virtual void OnClear();
    virtual void OnFullScreen();
    virtual void OnChangeDisplay();
    virtual void OnIdleTimer();
    void OnModeChange();
    void OnUpCount();
    virtual void OnShowCountOptionsToggle();
    void OnActionFinished();
    void OnReloadAppearance();
    void OnReloadColors();
    // Brings the program to the front at an end point and gives the focus to what shows the
    // count: the full-screen panel when one is open, else this panel.
    void ComeToFront();
    void OnRestoreFocus();
    // The end of an alert whose sound could not play (failure: its text; silent: nothing rang)
    // is told on the panel the user sees; an end point that passed in silence also brings the
    // program forward and sounds the error beep, for the desktop to draw attention.
    void ReportSoundFailure(const QString& failure, bool silent);
    // The report lies over the After Countdown label, or the foot of the count display.
    void PlaceSoundReport();

    // Shared steps.
    void SetStartText(bool counting);
    void BackToStart();
    void OpenFullScreen();
    // Reads the list's selection (stepping over the separator and remembering the new
    // position); false, with the Stop mode, when nothing usable is selected. A panel without
    // the list answers with the mode its count is to run in.
    virtual bool ReadSelection(uint32_t& mode, uint32_t& snoozeIntervalMs);
    // Selects the list entry with the item data; true when there was one.
    bool SelectData(int64_t data);
    // Selects the entry that matches the count's mode when the selection reads otherwise.
    void SyncModeSelection();
    // Makes the After Countdown controls' visibility follow SHOW_COUNT_OPTION.
    void SyncCountOptions();
    void ApplyDisplayColors();
    void ApplyPlainColors();
    void RefillModeList(uint32_t mode, bool counting);
    // Moves a running count's tick timer onto this panel when another panel started it (the
    // 10 Key panels swap while a count runs), so the panel that is shown shows the count.
    void TakeOverCount();
    // Start/Stop, the inputs and the list as the count stands now.
    void SyncRunState();
    // Runs a handler; a toolkit failure sounds the error beep and leaves the count as it was.
    template <class F> void Guarded(F&& handler);
    // Template units to pixels for the layout rules' fixed gaps.
    int Px(int units) const;
    double UnitScale() const;
    QRect RectOf(int id) const;
    void SetRect(int id, const QRect& rect);
    void ShowControl(int id, bool show);
    void EnableControl(int id, bool enable);
    void SetButtonText(int id, const QString& text);
    // The button fonts follow the window's size, so the buttons stay legible when the
    // template is scaled up.
    virtual void ApplyControlFonts();
    // Gives a button the largest font up to scale x the panel font that fits its text.
    void FitButtonFont(int id, double scale, bool bold);
    // The same for a group of buttons, all with one size: the largest that fits every one.
    void FitButtonFonts(std::initializer_list<int> ids, double scale, bool bold);

    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

    int m_selectedPosition = 0;  // the After Countdown entry selected last
    int m_keyNavigation = 1;     // copied from the application at initialisation

private:
    void InstallFilters();
    void SaveSnoozeMode();
    bool HandleArrowKey(QWidget* target, int key);
    void OnDisplayTap();

    IPanelHost& m_host;
    std::unique_ptr<QFont> m_font;  // the count display's font
    CFocusGrid m_focusGrid;
    std::unique_ptr<CFullScreenPanel> m_fullScreen;
    CSoundFailureReport* m_soundReport = nullptr;  // a child of the panel
    CPanelModeList m_modeList;
    CSoftKeyBar m_menuBar;

    // The double tap on the count display and the last text shown.
    bool m_tapSeen = false;
    uint32_t m_lastTapTick = 0;  // tick count of the last tap on the display, in ms
    QString m_lastText;
    CCountMoments m_moments;  // the moments a screen reader and the spoken status hear of
    bool m_initialised = false;
};

template <class F> void CPanelBase::Guarded(F&& handler)
{
    try {
        handler();
    } catch (...) {
        // A failure of the toolkit (memory, a resource) leaves the count as it was; the
        // buttons are made to tell the truth about it again.
        PanelBeep::SoundBeep(PanelBeep::Beep::Error);
        try {
            SyncRunState();
        } catch (...) {
        }
    }
}
