// SPDX-License-Identifier: GPL-3.0-or-later
#include "panels/PanelBase.h"

#include "count/TimerCount.h"
#include "count/TimerEngine.h"
#include "filesel/ui/controls/FSDComboBox.h"
#include "filesel/ui/controls/SelectionControls.h"
#include "panels/FullScreenPanel.h"
#include "panels/PanelBeep.h"
#include "panels/PanelFonts.h"
#include "panels/PanelHost.h"
#include "output/OutputState.h"
#include "output/SoundFailure.h"
#include "panels/SoundFailureNotice.h"
#include "platform/store/Profile.h"
#include "platform/ui/MessageBox.h"
#include "settings/DisplayFormatList.h"
#include "settings/SettingNames.h"
#include "settings/ui/PanelAppearance.h"

#include <QAbstractButton>
#include <QApplication>
#include <QFontMetrics>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>

#include <algorithm>
#include <cmath>

namespace {

// Runs what the counting panels share: it turns commands, timer ticks and messages into calls on
// the host's count and shows the result on the panel or in the full-screen view. A count starts in
// OnStartStop, advances in OnTimer, and its alert's end arrives as WM_ACTION_FINISHED, after which
// OnActionFinished sets the controls back. The count belongs to the host and not to a panel, so a
// panel that is shown takes the tick timer over and matches its controls to the count.
// m_selectedPosition has to follow the list's selection, because ReadSelection resolves the next
// choice against it.
const QString SETTINGS = QString::fromLatin1(SettingNames::SETTINGS_SECTION);

// Gives the list data under which a mode is found. The fixed modes have a constant each; for
// anything else the data is the snooze interval itself, so a snooze of 300000 ms is looked up as
// 300000.
int64_t DataOfMode(uint32_t mode, uint32_t snoozeIntervalMs)
{
    switch (mode) {
    case COUNT_MODE_STOP:
        return CTimerCount::DATA_STOP;
    case COUNT_MODE_CONTINUE:
        return CTimerCount::DATA_CONTINUE;
    case COUNT_MODE_REPEAT:
        return CTimerCount::DATA_REPEAT;
    case COUNT_MODE_COUNT_UP:
        return CTimerCount::DATA_COUNT_UP;
    default:
        return int64_t(snoozeIntervalMs);
    }
}

}  // namespace

CPanelBase::CPanelBase(IPanelHost& host) : CDialog(0), m_host(host)
{
    // The templates name our own control classes; registering is cheap and idempotent.
    CFSDStatic::RegisterControlClass();
    RegisterSelectionControlClasses();
}

CPanelBase::~CPanelBase()
{
    // All counting panels share SNOOZE_MODE, and a hidden panel's list may be behind the
    // count: only the panel shown at the end writes it, so the last choice is kept.
    if (!isHidden())
        SaveSnoozeMode();
}

void CPanelBase::SaveSnoozeMode()
{
    // A panel without the After Countdown list has no choice of its own to keep.
    if (!IsCreated() || !ModeListBox())
        return;
    // The entry selected now is the one shown at the next start; the separator and an
    // empty selection are stored as Stop.
    int64_t data = CTimerCount::DATA_STOP;
    // GetCurSel is negative when nothing is selected, and Stop then stands.
    const int selected = m_modeList.GetCurSel();
    if (selected >= 0) {
        data = m_modeList.GetItemData(selected);
        if (data == CTimerCount::DATA_SEPARATOR)
            data = CTimerCount::DATA_STOP;
    }
    // The entry's data is stored and not its position, so the choice is found again in a list with
    // other entries.
    m_host.Profile().WriteProfileInt(SETTINGS, QString::fromLatin1(SettingNames::SNOOZE_MODE.name),
                                     int(data));
}

CTimerCount& CPanelBase::Count() const
{
    return m_host.Count();
}

CDisplayFormatList& CPanelBase::Formats() const
{
    return m_host.Formats();
}

CFSDStatic* CPanelBase::CountDisplay() const
{
    return Item<CFSDStatic>(IDC_COUNT_DISPLAY);
}

CFSDComboBox* CPanelBase::ModeListBox() const
{
    return Item<CFSDComboBox>(IDC_MODE_LIST);
}

// The object may still be held after the view has closed, so the pointer alone does not tell.
bool CPanelBase::IsFullScreenOpen() const
{
    return m_fullScreen && m_fullScreen->IsOpen();
}

// A square screen does not count as landscape.
bool CPanelBase::IsLandscape() const
{
    const QSize screen = m_host.ScreenSize();
    return screen.height() < screen.width();
}

// The smaller of the two ratios is taken so that the template fits both ways: 200 by 100 units in
// an area of 400 by 300 pixels give min(2, 3) = 2. The scale does not fall below 0.25, and a
// template without a size counts as 1.
double CPanelBase::UnitScale() const
{
    const QSize size = Template().size;
    const QRect area = TemplateArea();
    if (size.width() <= 0 || size.height() <= 0)
        return 1.0;
    return std::max(
        0.25, std::min(double(area.width()) / size.width(), double(area.height()) / size.height()));
}

// Rounds to the nearest pixel, halves away from zero: 3 units at a scale of 1.5 are 4.5 and become
// 5.
int CPanelBase::Px(int units) const
{
    return int(std::lround(units * UnitScale()));
}

// A missing control gives an empty rectangle at the origin, so layout sums go on with zeros.
QRect CPanelBase::RectOf(int id) const
{
    QWidget* widget = GetDlgItem(id);
    return widget ? widget->geometry() : QRect();
}

// This and the next three helpers pass over an id the panel does not have, so shared code can name
// controls that are missing from some templates.
void CPanelBase::SetRect(int id, const QRect& rect)
{
    if (QWidget* widget = GetDlgItem(id))
        widget->setGeometry(rect);
}

void CPanelBase::ShowControl(int id, bool show)
{
    if (QWidget* widget = GetDlgItem(id))
        widget->setVisible(show);
}

void CPanelBase::EnableControl(int id, bool enable)
{
    if (QWidget* widget = GetDlgItem(id))
        widget->setEnabled(enable);
}

void CPanelBase::SetButtonText(int id, const QString& text)
{
    if (auto* button = Item<QAbstractButton>(id))
        button->setText(text);
}

// ---------------------------------------------------------------------------------------
// Initialisation and layout

bool CPanelBase::OnInitDialog()
{
    m_modeList.SetBox(ModeListBox());
    if (CFSDComboBox* box = ModeListBox()) {
        // The activated signal comes only from the user's choice. SetCurSel from code does not
        // raise it, so refilling the list cannot run OnModeChange.
        connect(box, &QComboBox::activated, this,
                [this](int) { Guarded([this] { OnModeChange(); }); });
    }
    m_menuBar.Create(this, MenuBarId());
    SetBottomReserve(m_menuBar.Height());
    m_soundReport = new CSoundFailureReport(this);
    ApplyControlFonts();

    OnReloadAppearance();
    OnInitHook();

    // The list must have its entries before the stored one can be looked up in it.
    RefillModeList(COUNT_MODE_STOP, false);
    // The entry the panel was left on; Count Up and the separator are not kept.
    int64_t stored = m_host.Profile().GetProfileInt(
        SETTINGS, QString::fromLatin1(SettingNames::SNOOZE_MODE.name),
        SettingNames::SNOOZE_MODE.defaultValue);
    if (stored == CTimerCount::DATA_COUNT_UP || stored == CTimerCount::DATA_SEPARATOR)
        stored = CTimerCount::DATA_STOP;
    // A stored interval that the list no longer offers falls back to the first entry.
    const int index = m_modeList.FindData(stored);
    m_modeList.SetCurSel(index >= 0 ? index : 0);
    m_selectedPosition = std::max(0, m_modeList.GetCurSel());
    // The count takes the mode the list shows, so the two agree from the start (the panel
    // re-selects the count's mode whenever it is shown).
    if (!Count().IsCountBusy(Busy::CountingOrPlaying)) {
        uint32_t mode = 0;
        uint32_t interval = 0;
        ReadSelection(mode, interval);
        Count().SetCountMode(mode, interval);
    }

    m_keyNavigation = m_host.KeyNavigation();
    CheckOrientation();
    ShowCountOptions(m_host.ShowCountOption());
    LayoutPanel();
    SetupFocusGrid();
    if (QWidget* start = GetDlgItem(StartButtonId()))
        start->setFocus(Qt::OtherFocusReason);
    InstallFilters();
    SetStartText(false);
    if (auto* label = Item<QLabel>(IDC_MODE_LABEL))
        label->setBuddy(ModeListBox());
    // SetStartText leaves the fonts alone until m_initialised is set, so they are fitted here to
    // the final button texts.
    ApplyControlFonts();
    // Set last: until then showEvent, focusInEvent and the later part of OnSize do nothing, as
    // they need the finished layout and focus grid.
    m_initialised = true;
    return true;
}

// The panel watches itself and all its controls, so keys and presses reach eventFilter wherever
// the focus or the pointer is.
void CPanelBase::InstallFilters()
{
    installEventFilter(this);
    for (QWidget* widget : Controls().all)
        widget->installEventFilter(this);
}

void CPanelBase::ApplyControlFonts()
{
    QFont font = this->font();
    font.setPixelSize(PanelFonts::BasePixels(this));
    setFont(font);
    FitButtonFonts({IDC_FULL_SCREEN, IDC_CHANGE_DISPLAY}, 1.0, false);
}

void CPanelBase::FitButtonFont(int id, double scale, bool bold)
{
    FitButtonFonts({id}, scale, bold);
}

void CPanelBase::FitButtonFonts(std::initializer_list<int> ids, double scale, bool bold)
{
    std::vector<QAbstractButton*> buttons;
    for (int id : ids) {
        if (auto* button = Item<QAbstractButton>(id))
            buttons.push_back(button);
    }
    PanelFonts::FitButtons(this, buttons, scale, bold);
}

void CPanelBase::OnSize(int width, int height)
{
    Q_UNUSED(width);
    Q_UNUSED(height);
    // A size can arrive before the controls exist.
    if (!IsCreated())
        return;
    // The fonts follow the size, and the soft-key bar's height follows its font: set the
    // font first, then the template layout (SetBottomReserve lays the controls out again),
    // then the panel's, then the button fonts that depend on the button sizes.
    ApplyControlFonts();
    SetBottomReserve(m_menuBar.Height());
    // While OnInitDialog is still at work only the template layout follows the size; it calls
    // LayoutPanel itself later.
    if (!m_initialised)
        return;
    LayoutPanel();
    ApplyControlFonts();
    PlaceSoundReport();
    if (m_fullScreen && m_fullScreen->IsOpen())
        m_fullScreen->setGeometry(rect());
    CheckOrientation();
}

void CPanelBase::LayoutPanel()
{
    ShowCountOptions(m_host.ShowCountOption());
}

// Shows or hides the options and gives the display the room they leave. With them it ends 3 units
// above the label, without them 3 units below the list's lower edge. With the label at 120, the
// display's top at 20 and a scale of 1, the height is 117 - 20 = 97.
void CPanelBase::ShowCountOptions(bool show)
{
    ShowControl(IDC_MODE_LABEL, show && !m_host.IsSquareScreen());
    ShowControl(IDC_MODE_LIST, show);
    ShowControl(IDC_FULL_SCREEN, show);
    ShowControl(IDC_CHANGE_DISPLAY, show);
    CFSDStatic* display = CountDisplay();
    if (!display)
        return;
    QRect rect = display->geometry();
    const int bottom = show ? RectOf(IDC_MODE_LABEL).top() - Px(3)
                            : RectOf(IDC_MODE_LIST).top() + RectOf(IDC_MODE_LIST).height() + Px(3);
    // Keeps at least one pixel when the controls leave no room.
    rect.setHeight(std::max(1, bottom - rect.top()));
    display->setGeometry(rect);
    // Comes after the options are shown or hidden, since in landscape the two buttons line up with
    // one of those controls.
    LayoutButtons();
    display->Redraw();
}

// In landscape Start and Clear stand in a column to the right of a reference control; in other
// shapes they stay where the template put them.
void CPanelBase::LayoutButtons()
{
    if (!IsLandscape())
        return;
    const QRect c = RectOf(m_host.ShowCountOption() ? IDC_CHANGE_DISPLAY : LayoutReferenceId());
    const QRect p = TemplateArea();
    const int right = c.left() + c.width();
    // The column's height, from the reference control's top to 13 units above the lower edge of
    // the template area.
    const int h = p.height() - c.top() - Px(13);
    // Start's share in tenths. With a column of 100 pixels and a scale of 1, Start gets 70 and
    // Clear 100 - 70 - 5 = 25 with the options shown; without them it is 50 and 45.
    const int s = m_host.ShowCountOption() ? 7 : 5;
    const int startHeight = s * h / 10;
    const int width = p.width() - right - Px(13);
    SetRect(IDC_START, QRect(right + Px(5), c.top(), width, startHeight));
    SetRect(IDC_CLEAR, QRect(right + Px(5), c.top() + startHeight + Px(5), width,
                             std::max(1, h - startHeight - Px(5))));
}

// ---------------------------------------------------------------------------------------
// Display

void CPanelBase::Refresh(Repaint repaint, RefreshTarget target)
{
    QString text;
    Formats().GetDisplayText(text);
    CFSDStatic* display = CountDisplay();
    if (target == RefreshTarget::Shown && IsFullScreenOpen()) {
        // While the full-screen panel is open it shows the count; the panel's own display
        // is left as it is.
        if (repaint == Repaint::Always || text != m_fullScreen->Text())
            m_fullScreen->Update(text, true, display ? display->GetTextColor() : 0,
                                 display ? display->GetBkColor() : 0xFFFFFF);
    } else if (display && (repaint == Repaint::Always || text != display->GetText())) {
        // The display's own text is the last one shown on it, so a display that was left
        // alone while the full-screen panel was open catches up at the next refresh.
        display->SetText(text);
        display->Redraw();
    }
    m_lastText = text;
    // Called even when the text has not changed, because the running state or the number of alerts
    // can change without it.
    TellCountMoment();
    m_host.OnDisplayShown();
}

// Gathers the count's present state, lets m_moments judge whether it is worth announcing, and
// passes the result to the displays and the host.
void CPanelBase::TellCountMoment()
{
    CTimerCount& count = Count();
    CountView view;
    view.running = count.Engine().IsRunning();
    // Counting up is tested first, so such a count is reported as elapsed time and not as past its
    // end.
    view.side = count.GetMode() == COUNT_MODE_COUNT_UP || count.Engine().IsCountUp()
                    ? CountSide::Elapsed
                : count.IsPastEnd() ? CountSide::PastEnd
                                    : CountSide::Left;
    view.valueMs = count.GetCountValue();
    view.alertsPlayed = count.Engine().GetAlertsPlayed();
    const CountMoment moment = m_moments.Take(view);
    const bool announce = moment != CountMoment::None;
    const CountAccessState state{view.side, view.valueMs};
    const bool fullScreen = IsFullScreenOpen();
    // The panel's display takes the state in either case but stays silent while the full-screen
    // view is open, so a moment is not announced twice.
    if (CFSDStatic* display = CountDisplay())
        display->TakeAccessState(state, announce && !fullScreen);
    if (fullScreen)
        m_fullScreen->TakeAccessState(state, announce);
    if (announce)
        m_host.OnCountMoment(moment, view);
}

// Sets the colours only; its callers run a Refresh afterwards to bring the text up to date.
void CPanelBase::ApplyDisplayColors()
{
    uint32_t font = 0;
    uint32_t background = 0;
    Formats().GetDisplayColors(font, background);
    // The over-time colour marks a count that runs on past its end point; once the count
    // is stopped the time it stopped at is shown in the plain colours.
    if (Count().IsPastEnd() && !Count().Engine().IsRunning() && !Count().IsTenKeyEntry())
        font = Formats().GetPanelFontColor();
    if (CFSDStatic* display = CountDisplay()) {
        display->SetTextColor(font);
        display->SetBkColor(background);
    }
}

void CPanelBase::ApplyPlainColors()
{
    if (CFSDStatic* display = CountDisplay()) {
        display->SetTextColor(Formats().GetPanelFontColor());
        display->SetBkColor(Formats().GetPanelBackgroundColor());
    }
}

// ---------------------------------------------------------------------------------------
// The After Countdown list

void CPanelBase::RefillModeList(uint32_t mode, bool counting)
{
    // The entries depend on whether a count runs, so the list is filled again at each start and
    // stop. Positions may shift with it, which is why m_selectedPosition is read back.
    Count().FillCountModeList(m_modeList, mode, counting);
    m_selectedPosition = std::max(0, m_modeList.GetCurSel());
}

// Keeps the selection by position and not by value: if the interval at position 5 was changed in
// the settings, position 5 stays chosen with its new interval. A position that is now out of range
// or on the separator is not put back.
void CPanelBase::ReloadModeList()
{
    if (!IsCreated())
        return;
    const int position = m_modeList.GetCurSel();
    uint32_t mode = COUNT_MODE_STOP;
    uint32_t interval = 0;
    ReadSelection(mode, interval);
    Count().FillCountModeList(m_modeList, mode, Count().Engine().IsRunning());
    if (position >= 0 && position < m_modeList.GetCount() &&
        m_modeList.GetItemData(position) != CTimerCount::DATA_SEPARATOR)
        m_modeList.SetCurSel(position);
    m_selectedPosition = std::max(0, m_modeList.GetCurSel());
}

// More than a plain read: it may move the list's selection and it updates m_selectedPosition. When
// it returns false the outputs are Stop and 0, so callers that ignore the result act as for Stop.
bool CPanelBase::ReadSelection(uint32_t& mode, uint32_t& snoozeIntervalMs)
{
    mode = COUNT_MODE_STOP;
    snoozeIntervalMs = 0;
    const int selected = m_modeList.GetCurSel();
    if (selected < 0)
        return false;
    const int landed =
        CTimerCount::ResolveCountModeSelection(m_modeList, selected, m_selectedPosition);
    // The entry landed on can differ from the one selected; the list then follows, so that it
    // shows what is read.
    if (landed != selected)
        m_modeList.SetCurSel(landed);
    m_selectedPosition = landed;
    if (!CTimerCount::ReadCountModeData(m_modeList.GetItemData(landed), mode, snoozeIntervalMs)) {
        mode = COUNT_MODE_STOP;
        snoozeIntervalMs = 0;
        return false;
    }
    return true;
}

// Data that is not in the list leaves the selection as it was and gives false.
bool CPanelBase::SelectData(int64_t data)
{
    const int index = m_modeList.FindData(data);
    if (index < 0)
        return false;
    m_modeList.SetCurSel(index);
    m_selectedPosition = index;
    return true;
}

void CPanelBase::SyncModeSelection()
{
    uint32_t mode = 0;
    uint32_t interval = 0;
    ReadSelection(mode, interval);
    const uint32_t countMode = Count().GetMode();
    // Outside Snooze the count's interval is taken as 0, so one left from an earlier snooze does
    // not look like a difference.
    const uint32_t countInterval = countMode == COUNT_MODE_SNOOZE ? Count().GetSnoozeInterval() : 0;
    if (mode == countMode && interval == countInterval)
        return;
    SelectData(DataOfMode(countMode, countInterval));
}

void CPanelBase::SyncCountOptions()
{
    CFSDComboBox* box = ModeListBox();
    const bool show = m_host.ShowCountOption();
    // Equal means that the box and the setting disagree: hidden though it should show, or the
    // reverse. isHidden is asked because isVisible would also be false when only the panel itself
    // is hidden.
    if (box && box->isHidden() == show)
        ShowCountOptions(show);
}

// ---------------------------------------------------------------------------------------
// Commands

void CPanelBase::OnCommand(int id)
{
    switch (id) {
    case IDC_START:
    case ID_START_STOP:
        Guarded([this] { OnStartStop(); });
        break;
    case IDC_CLEAR:
        if (m_soundReport)
            m_soundReport->hide();
        Guarded([this] { OnClear(); });
        break;
    case IDC_FULL_SCREEN:
        Guarded([this] { OnFullScreen(); });
        break;
    case ID_PANEL_FULL_SCREEN:
        Guarded([this] { OpenFullScreen(); });
        break;
    case IDC_CHANGE_DISPLAY:
        Guarded([this] { OnChangeDisplay(); });
        break;
    case ID_PANEL_SHOW_COUNT_OPTIONS:
        Guarded([this] { OnShowCountOptionsToggle(); });
        break;
    case ID_PANEL_UP_COUNT:
        Guarded([this] { OnUpCount(); });
        break;
    case IDOK:
        OnOK();
        break;
    case IDCANCEL:
        OnCancel();
        break;
    default:
        m_host.OnCommand(id);
        break;
    }
}

void CPanelBase::OnUpdateCommand(CCmdUI& cmdUI)
{
    switch (cmdUI.Id()) {
    case ID_PANEL_SHOW_COUNT_OPTIONS:
        cmdUI.Enable(true);
        cmdUI.SetCheck(m_host.ShowCountOption());
        break;
    case ID_START_STOP:
    case ID_PANEL_FULL_SCREEN:
    case ID_PANEL_UP_COUNT:
        cmdUI.Enable(true);
        break;
    default:
        m_host.OnUpdateCommand(cmdUI);
        break;
    }
}

void CPanelBase::OnOK()
{
    // The program goes to the background and keeps counting.
    if (QWidget* frame = m_host.Frame())
        frame->showMinimized();
}

// The start button and the soft key must carry the same word. A new word has another width, so the
// fonts are fitted again.
void CPanelBase::SetStartText(bool counting)
{
    const QString text = counting ? LoadResString(IDS_STOP, QStringLiteral("Stop"))
                                  : LoadResString(IDS_START, QStringLiteral("Start"));
    SetButtonText(StartButtonId(), text);
    m_menuBar.SetButtonText(ID_START_STOP, text);
    if (m_initialised)
        ApplyControlFonts();
}

// Makes the controls ready for the next start. It does not refill the mode list; OnStartStop does
// that after it.
void CPanelBase::BackToStart()
{
    EnableInput(true);
    EnableControl(IDC_MODE_LIST, true);
    EnableControl(IDC_MODE_LABEL, true);
    SetStartText(false);
    uint32_t mode = 0;
    uint32_t interval = 0;
    ReadSelection(mode, interval);
    if (mode == COUNT_MODE_REPEAT)
        Refresh(Repaint::IfChanged, RefreshTarget::Shown);
}

// One command both starts and stops. An alert that still plays counts as busy too, so a press
// during it ends the alert instead of starting a new count.
void CPanelBase::OnStartStop()
{
    if (Count().IsCountBusy(Busy::CountingOrPlaying)) {
        Count().StopCount(AlertOnStop::End);
        m_host.OnAlertEvent(AlertEvent::StoppedByUser);
        ApplyDisplayColors();
        Refresh(Repaint::Always, RefreshTarget::Shown);
        m_host.SwitchLedsOff();
        BackToStart();
        uint32_t mode = 0;
        uint32_t interval = 0;
        // The mode is read before the refill, which needs it to select the same choice in the list
        // of a standing count.
        ReadSelection(mode, interval);
        RefillModeList(mode, false);
        return;
    }
    if (m_soundReport)
        m_soundReport->hide();
    // The controls are switched before the count starts; if the start fails, BackToStart takes
    // that back.
    SetStartText(true);
    EnableInput(false);
    ApplyPlainColors();
    if (FullScreenAtStart())
        OpenFullScreen();

    uint32_t mode = COUNT_MODE_STOP;
    uint32_t interval = 0;
    // With no value set and the count at zero there is nothing to count down, so the count goes up
    // whatever the list says.
    if (!Count().IsValueSet() && Count().GetCountValue() == 0)
        mode = COUNT_MODE_COUNT_UP;
    else
        ReadSelection(mode, interval);
    RefillModeList(mode, true);
    if (mode == COUNT_MODE_COUNT_UP) {
        // A running count up has no end for the list to act on, so the choice is locked.
        EnableControl(IDC_MODE_LIST, false);
        EnableControl(IDC_MODE_LABEL, false);
    }
    if (Count().StartCount(GetSafeHwnd(), mode, interval) < 0) {
        // The clock did not start (an alert would not end): the panel must not claim that
        // a count runs.
        PanelBeep::SoundBeep(PanelBeep::Beep::Error);
        BackToStart();
        // A count up may have been chosen only because the value was zero, so it is not left as
        // the selection; the other modes are kept.
        RefillModeList(mode == COUNT_MODE_COUNT_UP ? COUNT_MODE_STOP : mode, false);
        return;
    }
    Refresh(Repaint::IfChanged, RefreshTarget::Shown);
}

bool CPanelBase::ResumeCount(const CountSnapshot& snapshot)
{
    // Tried before any control is touched, so a refused resume leaves the panel as it was.
    if (Count().ResumeCount(GetSafeHwnd(), snapshot) < 0)
        return false;
    SetStartText(true);
    EnableInput(false);
    ApplyPlainColors();
    if (FullScreenAtStart())
        OpenFullScreen();
    // The list has to hold the entries for a running count before the snapshot's one is searched
    // in it.
    RefillModeList(snapshot.mode, true);
    // The entry of the count's mode: -1 Stop, -2 Continue, -3 Repeat, -4 Count Up, or the
    // snooze interval.
    const int64_t data = snapshot.mode == COUNT_MODE_SNOOZE ? int64_t{snapshot.snoozeInterval}
                                                            : -int64_t{snapshot.mode} - 1;
    for (int i = 0; i < m_modeList.GetCount(); ++i) {
        if (m_modeList.GetItemData(i) == data) {
            m_modeList.SetCurSel(i);
            m_selectedPosition = i;
            break;
        }
    }
    if (snapshot.mode == COUNT_MODE_COUNT_UP) {
        EnableControl(IDC_MODE_LIST, false);
        EnableControl(IDC_MODE_LABEL, false);
    }
    // Runs one tick by hand, so the display shows the resumed value at once and not after the next
    // timer interval.
    OnTimer(Count().Engine().GetTickTimerId());
    return true;
}

void CPanelBase::OnClear()
{
    Count().ClearCount();
    m_host.SwitchLedsOff();
    ApplyDisplayColors();
    Refresh(Repaint::Always, RefreshTarget::Shown);
    RefillModeList(COUNT_MODE_STOP, false);
}

bool CPanelBase::FullScreenAtStart() const
{
    return m_host.PlayFullScreen();
}

void CPanelBase::OnFullScreen()
{
    OpenFullScreen();
}

void CPanelBase::OpenFullScreen()
{
    QString text;
    Formats().GetDisplayText(text);
    // An earlier view is destroyed before the new one is built, so there are not two at once.
    m_fullScreen.reset();
    auto panel = std::make_unique<CFullScreenPanel>(m_host, this);
    if (CFSDStatic* display = CountDisplay())
        panel->SetColors(display->GetTextColor(), display->GetBkColor());
    panel->SetText(text);
    panel->SetFit(true);
    // The panel's own display was left alone while the view was open and has to catch up when it
    // closes.
    panel->SetClosedHandler([this] { Refresh(Repaint::Always, RefreshTarget::PanelOnly); });
    if (!panel->Open(this)) {
        PanelBeep::SoundBeep(PanelBeep::Beep::Error);
        return;
    }
    // Kept only after a successful opening. After a failure m_fullScreen stays null and Refresh
    // goes on writing to the panel's display.
    m_fullScreen = std::move(panel);
}

void CPanelBase::OnChangeDisplay()
{
    Formats().NextDisplayFormat();
    Refresh(Repaint::Always, RefreshTarget::Shown);
}

void CPanelBase::OnModeChange()
{
    uint32_t mode = 0;
    uint32_t interval = 0;
    ReadSelection(mode, interval);
    // For a count that stands past its end, choosing Stop or Repeat clears the value, with a beep;
    // the other modes leave it.
    if (Count().IsPastEnd() && !Count().Engine().IsRunning() &&
        (mode == COUNT_MODE_STOP || mode == COUNT_MODE_REPEAT)) {
        OnClear();
        PanelBeep::SoundBeep(PanelBeep::Beep::Exclamation);
    }
    Count().SetCountMode(mode, interval);
    Refresh(Repaint::IfChanged, RefreshTarget::Shown);
}

std::vector<uint32_t> CPanelBase::SnoozeIntervals() const
{
    std::vector<uint32_t> intervals;
    for (int i = 0; i < m_modeList.GetCount(); ++i) {
        const int64_t data = m_modeList.GetItemData(i);
        // Snooze entries carry their interval in milliseconds as positive data; the fixed modes
        // have negative values.
        if (data > 0)
            intervals.push_back(uint32_t(data));
    }
    return intervals;
}

// Starts a count from code by the same steps a user would take. A busy count, a mode out of range
// or an interval the list does not offer is refused before anything is cleared, so a refusal
// leaves the present count alone.
bool CPanelBase::StartWith(uint32_t valueMs, uint32_t mode, uint32_t snoozeIntervalMs)
{
    if (Count().IsCountBusy(Busy::CountingOrPlaying) || mode > COUNT_MODE_LAST)
        return false;
    if (mode == COUNT_MODE_SNOOZE) {
        const std::vector<uint32_t> offered = SnoozeIntervals();
        if (std::find(offered.begin(), offered.end(), snoozeIntervalMs) == offered.end())
            return false;
    }
    Guarded([&] {
        OnClear();
        if (valueMs > 0)
            Count().AddPresetTime(valueMs, false);
        if (mode == COUNT_MODE_COUNT_UP) {
            OnUpCount();
            // OnUpCount has already started the count; going on would reach OnStartStop a second
            // time and stop it.
            return;
        }
        // After Clear the list is the full one, which holds every other mode.
        SelectData(DataOfMode(mode, snoozeIntervalMs));
        // SelectData raises no signal, so the count has to be told of the new mode by this call.
        OnModeChange();
        OnStartStop();
    });
    // OnStartStop reports no result, so the engine is asked whether the start succeeded.
    return Count().Engine().IsRunning();
}

void CPanelBase::OnUpCount()
{
    uint32_t before = 0;
    uint32_t interval = 0;
    // Read before the refill, which selects Count Up and would hide what was chosen before.
    const bool read = ReadSelection(before, interval);
    RefillModeList(COUNT_MODE_COUNT_UP, false);
    if (!read || before != COUNT_MODE_COUNT_UP)
        Count().SetCountMode(COUNT_MODE_COUNT_UP, 0);
    // The list now stands on Count Up, so OnStartStop reads that mode from it and locks the list.
    OnStartStop();
}

void CPanelBase::OnShowCountOptionsToggle()
{
    const bool show = !m_host.ShowCountOption();
    // The setting has to change first, since LayoutButtons asks the host for it and not the
    // argument of ShowCountOptions.
    m_host.SetShowCountOption(show);
    ShowCountOptions(show);
    Refresh(Repaint::Always, RefreshTarget::PanelOnly);
}

void CPanelBase::OnActionFinished()
{
    // A count that goes on after its alert keeps its Stop button and its locked input.
    if (Count().Engine().IsRunning())
        return;
    // An alert that started before the 10 Key panels swapped reports to the panel that is
    // hidden now; the panel that is shown is the one to set back.
    auto* shown = dynamic_cast<CPanelBase*>(m_host.CurrentPanel());
    if (shown && shown != this && !isVisible()) {
        // The hidden panel matches its own controls to the count before it hands on the rest.
        SyncRunState();
        shown->OnActionFinished();
        return;
    }
    m_host.SwitchVibratorOff();
    BackToStart();
    uint32_t mode = 0;
    uint32_t interval = 0;
    ReadSelection(mode, interval);
    // Only a count that stops at its end gets its start time back, and only with that setting on.
    if (m_host.RestoreStartTime() && mode == COUNT_MODE_STOP)
        Count().RestoreStartTime();
    Refresh(Repaint::IfChanged, RefreshTarget::Shown);
}

void CPanelBase::OnReloadAppearance()
{
    CFSDStatic* display = CountDisplay();
    COLORREF font = 0;
    COLORREF background = 0xFFFFFF;
    int fit = FIT_FONT_AREA;
    // If the stored appearance cannot be loaded, the display keeps its present colours and fit.
    if (display && LoadPanelAppearance(m_host.Profile(), display, m_font, font, background, fit)) {
        display->SetTextColor(font);
        display->SetBkColor(background);
        display->SetFitMode(fit);
    }
    Refresh(Repaint::Always, RefreshTarget::PanelOnly);
}

void CPanelBase::OnReloadColors()
{
    ApplyDisplayColors();
    Refresh(Repaint::Always, RefreshTarget::Shown);
}

// Focus given to the panel itself is passed on by focusInEvent to the control the navigation
// stands on.
void CPanelBase::ComeToFront()
{
    m_host.BringFrameToFront();
    if (IsFullScreenOpen())
        m_fullScreen->setFocus(Qt::OtherFocusReason);
    else
        setFocus(Qt::OtherFocusReason);
}

void CPanelBase::ReportSoundFailure(const QString& failure, bool silent)
{
    // Nothing was heard in this case, so the window comes forward and beeps to be noticed.
    if (silent) {
        ComeToFront();
        PanelBeep::SoundBeep(PanelBeep::Beep::Error);
    }
    if (!m_soundReport)
        return;
    m_soundReport->Report(failure);
    PlaceSoundReport();
}

// Lays the report over the row of the mode label, as wide as the display. When that label is
// hidden it covers the lowest line of the display instead.
void CPanelBase::PlaceSoundReport()
{
    CFSDStatic* display = CountDisplay();
    if (!m_soundReport || !display)
        return;
    const QRect d = display->geometry();
    const QWidget* label = GetDlgItem(IDC_MODE_LABEL);
    // The label's font follows the panel's size, as the report should.
    const QFont font = label ? label->font() : this->font();
    // One text line plus, above and below it, the margin and one pixel more.
    const int line = QFontMetrics(font).height() + 2 * (m_soundReport->margin() + 1);
    if (label && label->isVisible()) {
        const QRect l = label->geometry();
        m_soundReport->Place(QRect(d.left(), l.top(), d.width(), l.height()), font);
    } else {
        const int height = std::min(line, d.height());
        // QRect::bottom() is the last row inside, hence the + 1. A display from 10 with height 100
        // has its bottom at 109; a report 20 high then starts at 90 and ends at 109 as well.
        m_soundReport->Place(QRect(d.left(), d.bottom() + 1 - height, d.width(), height), font);
    }
}

void CPanelBase::OnRestoreFocus()
{
    if (QWidget* widget = GetDlgItem(m_focusGrid.CurrentId()))
        widget->setFocus(Qt::OtherFocusReason);
}

// ---------------------------------------------------------------------------------------
// Messages and timers

LRESULT CPanelBase::OnMessage(uint32_t message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_ACTION_FINISHED:
        Guarded([this, wParam, lParam] {
            // lParam is read as a pointer only for this one value of wParam; for the others it
            // must not be followed.
            const auto* replacement = wParam == SOUND_FAILURE_REPLACED
                                          ? reinterpret_cast<const SoundReplacement*>(lParam)
                                          : nullptr;
            const QString failure = SoundFailureText(uint32_t(wParam), replacement);
            const bool silent = IsSilentSoundFailure(uint32_t(wParam));
            if (!failure.isEmpty())
                m_host.OnAlertSoundFailed(failure, silent);
            m_host.OnAlertEvent(AlertEvent::Ended);
            OnActionFinished();
            if (!failure.isEmpty()) {
                // Asked for after OnActionFinished, so the report appears on the panel in view
                // even if the alert reported to a hidden one.
                auto* shown = dynamic_cast<CPanelBase*>(m_host.CurrentPanel());
                (shown ? shown : this)->ReportSoundFailure(failure, silent);
            }
        });
        return 0;
    case WM_ALERT_SOUND_REPLACED:
        Guarded([this] {
            // Taking may find nothing, and the message is then dropped.
            if (const std::optional<SoundReplacement> replacement =
                    COutputState::Process().TakeSoundReplacement())
                m_host.OnAlertSoundReplaced(
                    SoundFailureText(SOUND_FAILURE_REPLACED, &*replacement));
        });
        return 0;
    case WM_PANEL_RELOAD_APPEARANCE:
        Guarded([this] { OnReloadAppearance(); });
        return 0;
    case WM_PANEL_RELOAD_COLORS:
        Guarded([this] { OnReloadColors(); });
        return 0;
    case WM_PANEL_RESTORE_FOCUS:
        OnRestoreFocus();
        return 0;
    default:
        return CDialog::OnMessage(message, wParam, lParam);
    }
}

void CPanelBase::OnIdleTimer()
{
    // Cleared before the colours are applied, because ApplyDisplayColors treats a value still
    // being typed differently.
    Count().SetTenKeyEntry(false);
    StopTimer(TENKEY_IDLE_TIMER_ID);
    // The digits were shown in the entry colour; the value takes the display's colours.
    ApplyDisplayColors();
    Refresh(Repaint::Always, RefreshTarget::Shown);
}

// Other ids than the idle timer's are handled as a count tick; ResumeCount uses this too for its
// first update.
void CPanelBase::OnTimer(uint32_t id)
{
    if (id == TENKEY_IDLE_TIMER_ID) {
        Guarded([this] { OnIdleTimer(); });
        return;
    }
    Guarded([this] {
        // The numbers of alerts played and missed are taken before the tick and compared after it,
        // which is how the panel learns that the tick started or missed an alert.
        const uint32_t alertsBefore = Count().Engine().GetAlertsPlayed();
        const uint32_t missedBefore = Count().GetMissedCount();
        const int stopped = Count().OnCountTick();
        if (Count().Engine().GetAlertsPlayed() != alertsBefore)
            m_host.OnAlertEvent(AlertEvent::Started);
        if (Count().GetMissedCount() != missedBefore)
            m_host.OnAlertEvent(AlertEvent::Missed);
        if (stopped == 1)
            ComeToFront();
        if (Count().GetCountValue() == 0 && m_modeList.GetCount() > 7) {
            uint32_t mode = 0;
            uint32_t interval = 0;
            // At zero, a count in Continue or Snooze runs on, so the list is filled again for a
            // running count with the same mode selected.
            ReadSelection(mode, interval);
            if (mode == COUNT_MODE_CONTINUE || mode == COUNT_MODE_SNOOZE)
                RefillModeList(mode, true);
        }
        // The colours come before the refresh, because the full-screen view is given the display's
        // colours along with the text.
        ApplyDisplayColors();
        Refresh(Repaint::IfChanged, RefreshTarget::Shown);
    });
}

// Ticks and the alert's end go to the engine's owner, so a panel coming into view makes itself the
// owner of a busy count.
void CPanelBase::TakeOverCount()
{
    CTimerEngine& engine = Count().Engine();
    const HWND self = GetSafeHwnd();
    const bool busy = Count().IsCountBusy(Busy::CountingOrPlaying);
    if (busy && engine.GetOwner() != self) {
        const uint32_t timerId = engine.GetTickTimerId();
        if (engine.IsRunning() && timerId != 0) {
            // The timer is ended under its old owner and set again under the same id for this one,
            // so the engine's stored id stays valid. SetOwner has to follow, as the old owner is
            // still needed here. While only an alert plays there is no tick to move.
            KillTimer(engine.GetOwner(), timerId);
            SetTimer(self, timerId, CTimerEngine::TICK_INTERVAL_MS);
        }
        engine.SetOwner(self);
    }
    SyncRunState();
}

// Brings the button text, the input and the mode list in line with the count, without starting or
// stopping anything.
void CPanelBase::SyncRunState()
{
    CTimerEngine& engine = Count().Engine();
    const bool busy = Count().IsCountBusy(Busy::CountingOrPlaying);
    SetStartText(busy);
    EnableInput(!busy);
    const bool countUp = engine.IsRunning() && Count().GetMode() == COUNT_MODE_COUNT_UP;
    EnableControl(IDC_MODE_LIST, !countUp);
    EnableControl(IDC_MODE_LABEL, !countUp);
}

void CPanelBase::OnActivate()
{
    TakeOverCount();
    // PanelOnly, because this display may have missed every change while another panel was in
    // front.
    Refresh(Repaint::Always, RefreshTarget::PanelOnly);
}

void CPanelBase::showEvent(QShowEvent* event)
{
    CDialog::showEvent(event);
    if (m_initialised)
        Guarded([this] { OnActivate(); });
}

void CPanelBase::focusInEvent(QFocusEvent* event)
{
    CDialog::focusInEvent(event);
    // The panel shown (or brought to the front) holds the focus itself, where no one sees
    // it: the keys act on the control the navigation is on, so that control takes it.
    if (!m_initialised || !hasFocus())
        return;
    OnRestoreFocus();
    // The focus is still here when the grid's control is missing or cannot take it; the start
    // button is then tried.
    if (hasFocus()) {
        if (QWidget* start = GetDlgItem(StartButtonId()))
            start->setFocus(Qt::OtherFocusReason);
    }
}

void CPanelBase::focusOutEvent(QFocusEvent* event)
{
    CDialog::focusOutEvent(event);
    m_host.RestoreBacklight();
}

void CPanelBase::mousePressEvent(QMouseEvent* event)
{
    m_host.RestoreBacklightOnInput();
    CDialog::mousePressEvent(event);
}

void CPanelBase::OnDisplayTap()
{
    const uint32_t now = m_host.TickCount();
    // The unsigned difference stays right when the tick counter wraps: from 0xFFFFFFF0 to 0x10 it
    // is 32 ms. m_tapSeen is needed beside it because every tick value, 0 too, can be a real time.
    if (m_tapSeen && uint32_t(now - m_lastTapTick) <= DOUBLE_TAP_MS) {
        // Both taps are used up, so a third one starts a new pair and does not toggle back.
        m_tapSeen = false;
        Guarded([this] { OnShowCountOptionsToggle(); });
        return;
    }
    m_tapSeen = true;
    m_lastTapTick = now;
}

// True means the key is used up. That holds even when the grid has no neighbour in that direction,
// so the control does not act on the arrow itself.
bool CPanelBase::HandleArrowKey(QWidget* target, int key)
{
    if (!m_keyNavigation)
        return false;
    CFSDComboBox* box = ModeListBox();
    // An open list needs the arrows to move among its entries.
    if (box && target == box && box->IsDroppedDown())
        return false;
    // The move starts from the start button when the focus is outside the panel or on a widget
    // without an id.
    int focusId = StartButtonId();
    QWidget* focus = QApplication::focusWidget();
    if (focus && isAncestorOf(focus) && ControlIdOf(focus) > 0)
        focusId = ControlIdOf(focus);
    const int next = m_focusGrid.Move(focusId, key);
    if (next > 0) {
        if (QWidget* widget = GetDlgItem(next))
            widget->setFocus(Qt::TabFocusReason);
    }
    return true;
}

bool CPanelBase::eventFilter(QObject* watched, QEvent* event)
{
    switch (event->type()) {
    case QEvent::MouseButtonPress:
    // A second press within the toolkit's double-click interval comes as a double click
    // instead of a press; it is a tap all the same.
    case QEvent::MouseButtonDblClick:
        m_host.RestoreBacklightOnInput();
        if (watched == CountDisplay()) {
            OnDisplayTap();
            // The display does not get the press; presses on other controls go on to them after
            // the backlight call.
            return true;
        }
        break;
    case QEvent::KeyPress: {
        m_host.RestoreBacklightOnInput();
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Left || key == Qt::Key_Up || key == Qt::Key_Right || key == Qt::Key_Down)
            return HandleArrowKey(qobject_cast<QWidget*>(watched), key);
        if (OnPanelKey(key))
            return true;
        break;
    }
    default:
        break;
    }
    return CDialog::eventFilter(watched, event);
}
