// SPDX-License-Identifier: GPL-3.0-or-later
#include "panels/PanelPreset.h"

#include "count/TimerCount.h"
#include "filesel/ui/controls/FSDComboBox.h"
#include "filesel/ui/controls/TapAndHold.h"
#include "filesel/ui/pickers/FSDRenameDlg.h"
#include "panels/PanelHost.h"
#include "platform/resource/ResourceModule.h"
#include "platform/resource/TextFormat.h"
#include "platform/store/Profile.h"
#include "platform/ui/MessageBox.h"
#include "settings/CountSettings.h"
#include "settings/ui/SetDefinedTimerDlg.h"

#include <QAbstractButton>
#include <QLabel>
#include <QPointer>

namespace {

using enum CPanelPreset::PresetControlId;

// Key-navigation grid, rows from the top.
constexpr int32_t GRID[2 * 5] = {
    IDC_USE_FULL_SCREEN, IDC_EDIT_TIMER,    //
    IDC_TIMER_1,         IDC_TIMER_1,       //
    IDC_TIMER_2,         IDC_TIMER_2,       //
    IDC_TIMER_3,         IDC_TIMER_3,       //
    IDC_OTHER_LIST,      IDC_PRESET_START,  //
};

// A caption without its mnemonic marks, as a default name.
QString PlainCaption(const QString& caption)
{
    // A doubled ampersand stands for a real one, so it is parked as a control character while the
    // single marks are removed, then put back as one. "&Tea && Milk" becomes "&Tea \x01 Milk",
    // then "Tea \x01 Milk", then "Tea & Milk". Without the parking, the removal would take the
    // real ampersand too.
    QString plain = caption;
    plain.replace(QLatin1String("&&"), QStringLiteral("\x01"));
    plain.remove(QLatin1Char('&'));
    plain.replace(QStringLiteral("\x01"), QStringLiteral("&"));
    return plain;
}

// A name as a caption shows it: an ampersand is no mnemonic mark there.
QString CaptionText(const QString& text)
{
    // The reverse step of PlainCaption for a stored name: "Tea & Milk" becomes "Tea && Milk",
    // which a button draws with one ampersand.
    QString caption = text;
    return caption.replace(QLatin1Char('&'), QLatin1String("&&"));
}

}  // namespace

CPanelPreset::CPanelPreset(IPanelHost& host) : CPanelBase(host) {}

CPanelPreset::~CPanelPreset() = default;

void CPanelPreset::OnInitHook()
{
    for (int i = 0; i < CDefinedTimers::BUTTONS; ++i) {
        auto* button = Item<QAbstractButton>(TIMER_BUTTONS[size_t(i)]);
        if (!button)
            continue;
        // The template text must be kept before LoadTimers below puts timer names on the buttons.
        // ShowTimers goes back to it for a button without a timer, and EditButton makes a new
        // timer's default name from it.
        m_captions[size_t(i)] = button->text();
        // The gesture belongs to the button, which ends it with itself.
        new CTapAndHold(button, [this, i](QPoint) {
            Guarded([this, i] { EditButton(i); });
        });
    }
    if (auto* list = Item<QComboBox>(IDC_OTHER_LIST)) {
        // The list offers the saved timers; names are given in the Defined Timer dialog.
        list->setEditable(false);
        list->setPlaceholderText(LoadResString(IDS_PRESET_CHOOSE, QStringLiteral("Choose a timer")));
        // The activated signal comes only from a choice of the user, also when the same row is
        // picked again. The setCurrentIndex calls in ShowTimers, Choose and StartWith therefore do
        // not lead back into OnListChosen.
        connect(list, &QComboBox::activated, this,
                [this](int row) { Guarded([this, row] { OnListChosen(row); }); });
    }
    if (auto* label = Item<QLabel>(IDC_OTHER_LABEL))
        label->setBuddy(GetDlgItem(IDC_OTHER_LIST));
    // The play option only gives the box its first state; from then on FullScreenAtStart reads the
    // box.
    if (auto* fullScreen = Item<QAbstractButton>(IDC_USE_FULL_SCREEN))
        fullScreen->setChecked(Host().PlayFullScreen());
    // Comes last, because it fills the buttons and the list prepared above.
    LoadTimers();
}

void CPanelPreset::LoadTimers()
{
    m_timers = std::make_unique<CDefinedTimers>(Host().Profile().Store());
    // The report is kept because it is told later, from OnActivate, when the panel can show a
    // message box over itself.
    m_loadReport = m_timers->Load();
    ShowTimers();
}

void CPanelPreset::ShowTimers()
{
    for (int i = 0; i < CDefinedTimers::BUTTONS; ++i) {
        const DefinedTimer* timer = m_timers->Button(i);
        SetButtonText(TIMER_BUTTONS[size_t(i)], timer ? CaptionText(DefinedTimerEntryText(*timer))
                                                      : m_captions[size_t(i)]);
    }
    if (auto* list = Item<QComboBox>(IDC_OTHER_LIST)) {
        list->clear();
        for (const DefinedTimer& timer : m_timers->Listed())
            list->addItem(DefinedTimerEntryText(timer), timer.id);
        // Refilling loses the selection, so it is found again by id. An id that is not in the list
        // gives -1, and the box then shows its placeholder text.
        list->setCurrentIndex(list->findData(m_chosenId));
    }
    // The new texts can be longer or shorter than the old ones, so the font sizes that fit them
    // are worked out again.
    if (IsCreated())
        ApplyControlFonts();
}

void CPanelPreset::TellLoadReport()
{
    if (m_loadReportShown)
        return;
    // Set before the message boxes open: they run an event loop of their own, in which a second
    // queued call could arrive. That call then returns at the check above.
    m_loadReportShown = true;
    // What cannot be used is kept in the store untouched; the user only hears of it.
    if (m_loadReport.unusable > 0)
        ShowMessageBox(this, IDS_PRESET_UNUSABLE, {m_loadReport.unusable}, MbIcon::Exclamation,
                       MbButtons::Ok);
    if (m_loadReport.unlisted > 0)
        ShowMessageBox(this, IDS_PRESET_UNLISTED,
                       {CDefinedTimers::MAX_LISTED, m_loadReport.unlisted}, MbIcon::Exclamation,
                       MbButtons::Ok);
}

void CPanelPreset::OnActivate()
{
    CPanelBase::OnActivate();
    // The flag is set only when the queued call runs, so two quick activations can queue two
    // calls; the second one finds the flag set and shows nothing.
    if (!m_loadReportShown && (m_loadReport.unusable > 0 || m_loadReport.unlisted > 0)) {
        // Told once the panel is on screen, not from inside the show.
        QPointer<CPanelPreset> self(this);
        QMetaObject::invokeMethod(
            this, [self] { if (self) self->TellLoadReport(); }, Qt::QueuedConnection);
    }
}

bool CPanelPreset::Choose(const QString& id)
{
    // Fails without touching the count when the timers are not loaded yet, when the id is unknown,
    // or while a count or its alert runs.
    const DefinedTimer* timer = m_timers ? m_timers->Find(id) : nullptr;
    if (!timer || Count().IsCountBusy(Busy::CountingOrPlaying))
        return false;
    // What the Simple panel's Clear and preset buttons and its After Countdown list do, in
    // one step.
    CTimerCount& count = Count();
    // The order matters: the old count is cleared first, so that the time, action and mode set
    // below are not wiped by it.
    count.ClearCount();
    count.AddPresetTime(timer->durationMs, false);
    // A timer without an action of its own skips this step.
    if (const std::optional<CActionRecord> own = m_timers->OwnAction(id, count.EndAction()))
        count.SetOwnEndAction(*own);
    // The interval is passed on only for the snooze mode; a value left in a timer of another mode
    // is replaced by 0.
    count.SetCountMode(timer->mode, timer->mode == COUNT_MODE_SNOOZE ? timer->snoozeIntervalMs : 0);
    m_chosenId = id;
    if (auto* list = Item<QComboBox>(IDC_OTHER_LIST))
        list->setCurrentIndex(list->findData(id));
    Host().SwitchLedsOff();
    ApplyPlainColors();
    Refresh(Repaint::Always, RefreshTarget::Shown);
    return true;
}

bool CPanelPreset::ReadSelection(uint32_t& mode, uint32_t& snoozeIntervalMs)
{
    // The mode is the count's: the timer chosen set it.
    mode = Count().GetMode();
    snoozeIntervalMs = mode == COUNT_MODE_SNOOZE ? Count().GetSnoozeInterval() : 0;
    return true;
}

bool CPanelPreset::FullScreenAtStart() const
{
    const auto* box = Item<QAbstractButton>(IDC_USE_FULL_SCREEN);
    return box ? box->isChecked() : CPanelBase::FullScreenAtStart();
}

std::vector<uint32_t> CPanelPreset::SnoozeIntervals() const
{
    // Presets with a duration of 0 are left out; the others keep their order.
    std::vector<uint32_t> intervals;
    for (const SnoozePreset& preset : ReadCountOptions(Host().Profile()).snoozePresets) {
        if (preset.durationMs > 0)
            intervals.push_back(preset.durationMs);
    }
    return intervals;
}

bool CPanelPreset::StartWith(uint32_t valueMs, uint32_t mode, uint32_t snoozeIntervalMs)
{
    // All arguments are checked before anything changes, so a refused start leaves the count and
    // the chosen timer as they were.
    if (Count().IsCountBusy(Busy::CountingOrPlaying) || mode > COUNT_MODE_LAST ||
        (mode == COUNT_MODE_SNOOZE && snoozeIntervalMs == 0))
        return false;
    Guarded([&] {
        Count().ClearCount();
        if (valueMs > 0)
            Count().AddPresetTime(valueMs, false);
        Count().SetCountMode(mode, mode == COUNT_MODE_SNOOZE ? snoozeIntervalMs : 0);
        // The count no longer comes from a defined timer, so the id is forgotten and the list
        // shows no choice.
        m_chosenId.clear();
        if (auto* list = Item<QComboBox>(IDC_OTHER_LIST))
            list->setCurrentIndex(-1);
        OnStartStop();
    });
    // The answer is read from the engine after the start was tried, so a start that did not take
    // place gives false.
    return Count().Engine().IsRunning();
}

void CPanelPreset::ShowCountOptions(bool show)
{
    // The panel has no After Countdown controls: the display keeps its place.
    Q_UNUSED(show);
    if (CFSDStatic* display = CountDisplay())
        display->Redraw();
}

void CPanelPreset::EnableInput(bool enable)
{
    // The Start button is not switched here, since the same button also stops the count.
    for (int id : TIMER_BUTTONS)
        EnableControl(id, enable);
    EnableControl(IDC_OTHER_LIST, enable);
    EnableControl(IDC_OTHER_LABEL, enable);
    EnableControl(IDC_EDIT_TIMER, enable);
    EnableControl(IDC_USE_FULL_SCREEN, enable);
}

void CPanelPreset::SetupFocusGrid()
{
    // Two columns by five rows, the shape of GRID. A timer button takes up both columns, so its id
    // stands twice in its row.
    FocusGrid().Setup(2, 5, GRID, CFocusGrid::Wrap::On, 1, 4, this);
}

void CPanelPreset::ApplyControlFonts()
{
    CPanelBase::ApplyControlFonts();
    // These fits come after the base class has set the panel's fonts. The timer buttons are passed
    // as one group, Start and the check box each alone.
    FitButtonFonts({IDC_TIMER_1, IDC_TIMER_2, IDC_TIMER_3}, 1.0, false);
    FitButtonFont(IDC_PRESET_START, 1.0, true);
    FitButtonFont(IDC_USE_FULL_SCREEN, 1.0, false);
}

void CPanelPreset::OnCommand(int id)
{
    switch (id) {
    case IDC_PRESET_START:
        Guarded([this] { OnStartStop(); });
        return;
    case IDC_EDIT_TIMER:
    case ID_PRESET_EDIT:
        Guarded([this] { EditChosen(); });
        return;
    case IDC_TIMER_1:
    case IDC_TIMER_2:
    case IDC_TIMER_3:
        for (int i = 0; i < CDefinedTimers::BUTTONS; ++i) {
            if (TIMER_BUTTONS[size_t(i)] == id)
                Guarded([this, i] { OnTimerButton(i); });
        }
        return;
    case ID_PRESET_SAVE_CURRENT:
        Guarded([this] { SaveCurrentAs(); });
        return;
    case ID_PRESET_RENAME:
        Guarded([this] { RenameChosen(); });
        return;
    case ID_PRESET_DELETE:
        Guarded([this] { DeleteChosen(); });
        return;
    default:
        break;
    }
    // The check box and the list act by themselves; no other control of this panel is a
    // command of the counting panels (1001 is no Change Display here).
    if (id != IDOK && id != IDCANCEL && GetDlgItem(id))
        return;
    // OK, Cancel and the ids that belong to no control of this panel, such as the other menu
    // commands, go on to the base class.
    CPanelBase::OnCommand(id);
}

void CPanelPreset::OnUpdateCommand(CCmdUI& cmdUI)
{
    const bool idle = !Count().IsCountBusy(Busy::CountingOrPlaying);
    switch (cmdUI.Id()) {
    // Edit needs no chosen timer, because EditChosen then saves the current count as a new one.
    case ID_PRESET_EDIT:
    case ID_PRESET_SAVE_CURRENT:
        cmdUI.Enable(idle);
        break;
    case ID_PRESET_RENAME:
    case ID_PRESET_DELETE:
        // The handlers check the same conditions again, so a command that arrives without this
        // update is refused as well.
        cmdUI.Enable(idle && m_timers && m_timers->Find(m_chosenId));
        break;
    default:
        CPanelBase::OnUpdateCommand(cmdUI);
        break;
    }
}

void CPanelPreset::OnTimerButton(int index)
{
    const DefinedTimer* timer = m_timers->Button(index);
    if (!timer) {
        // A button that holds no timer yet asks for one.
        EditButton(index);
        return;
    }
    Choose(timer->id);
}

void CPanelPreset::OnListChosen(int row)
{
    auto* list = Item<QComboBox>(IDC_OTHER_LIST);
    if (!list || row < 0)
        return;
    Choose(list->itemData(row).toString());
}

bool CPanelPreset::RunEditor(DefinedTimer& timer, std::unique_ptr<CActionRecord>& ownAction)
{
    // A new timer has no id yet and so no stored action to look up; the dialog then starts from
    // the count's present action.
    const std::optional<CActionRecord> stored =
        timer.id.isEmpty() ? std::nullopt : m_timers->OwnAction(timer.id, Count().EndAction());
    IPanelHost& host = Host();
    CSetDefinedTimerDlg dialog(
        host.Profile(), timer, stored ? *stored : Count().EndAction(),
        [&host](QWidget* parent, CActionRecord& record) {
            return host.EditEndAction(parent, record);
        },
        this);
    // Cancel leaves both of the caller's values unchanged.
    if (dialog.DoModal() != IDOK)
        return false;
    timer = dialog.Timer();
    // The action is copied because the dialog, a local, is gone when this returns. Null tells the
    // caller that the timer has no action of its own.
    ownAction.reset();
    if (const CActionRecord* own = dialog.OwnAction())
        ownAction = std::make_unique<CActionRecord>(*own);
    return true;
}

void CPanelPreset::TellNotSaved()
{
    ShowMessageBox(this, IDS_PRESET_NOT_SAVED, {Host().Profile().Store().WriteProblem()},
                   MbIcon::Stop, MbButtons::Ok);
}

void CPanelPreset::EditButton(int index)
{
    // The index is checked because this method is public. The busy check also covers the tap and
    // hold, which does not pass through OnUpdateCommand.
    if (index < 0 || index >= CDefinedTimers::BUTTONS ||
        Count().IsCountBusy(Busy::CountingOrPlaying))
        return;
    DefinedTimer timer;
    if (const DefinedTimer* stored = m_timers->Button(index)) {
        timer = *stored;
    } else {
        // An empty button offers a timer under the button's fixed id, with the template caption as
        // its name and 3 * 60000 = 180000 ms, three minutes. Nothing is stored until the dialog's
        // OK.
        timer.id = CDefinedTimers::ButtonId(index);
        timer.name = PlainCaption(m_captions[size_t(index)]);
        timer.durationMs = 3 * 60000;
    }
    EditAndSave(timer);
}

// The timer is taken by value: EditChosen passes an entry that lives in m_timers, and the dialog's
// result must not reach it before Save.
void CPanelPreset::EditAndSave(DefinedTimer timer)
{
    std::unique_ptr<CActionRecord> own;
    if (!RunEditor(timer, own))
        return;
    DefinedTimerProblem problem = DefinedTimerProblem::None;
    if (!m_timers->Save(timer, own.get(), &problem)) {
        TellNotSaved();
        return;
    }
    // The list is refilled before Choose, which looks up the timer's row in it. Choosing also
    // brings the edited values into the count.
    ShowTimers();
    Choose(timer.id);
}

void CPanelPreset::EditChosen()
{
    if (Count().IsCountBusy(Busy::CountingOrPlaying))
        return;
    const DefinedTimer* chosen = m_timers->Find(m_chosenId);
    if (!chosen) {
        SaveCurrentAs();
        return;
    }
    for (int i = 0; i < CDefinedTimers::BUTTONS; ++i) {
        // Equal pointers mean the same stored timer, so a timer held by a button is edited through
        // that button and any other one directly.
        if (m_timers->Button(i) == chosen) {
            EditButton(i);
            return;
        }
    }
    EditAndSave(*chosen);
}

void CPanelPreset::SaveCurrentAs()
{
    if (Count().IsCountBusy(Busy::CountingOrPlaying))
        return;
    // Checked before the dialog opens, so the user does not fill it in for nothing.
    if (m_timers->IsListFull()) {
        ShowMessageBox(this, IDS_PRESET_LIST_FULL, {CDefinedTimers::MAX_LISTED},
                       MbIcon::Exclamation, MbButtons::Ok);
        return;
    }
    // The time and mode the Simple or 10 Key panel left in the count.
    CTimerCount& count = Count();
    DefinedTimer timer;
    // The set time is preferred; the count's value serves only when no time is set.
    timer.durationMs = count.GetSetValue() > 0 ? count.GetSetValue() : count.GetCountValue();
    // Cut down to whole seconds: 90500 ms becomes 90000. Anything below 1000 ms becomes 0 and is
    // refused as nothing set.
    timer.durationMs -= timer.durationMs % 1000;
    if (timer.durationMs == 0) {
        ShowMessageBox(this, IDS_PRESET_NOTHING_SET, MbIcon::Exclamation, MbButtons::Ok);
        return;
    }
    timer.mode = count.GetMode();
    timer.snoozeIntervalMs = timer.mode == COUNT_MODE_SNOOZE ? count.GetSnoozeInterval() : 0;
    // The number is the count of listed timers plus one, so with two in the list the default text
    // gives "Timer 3". It is only a suggestion for the dialog.
    timer.name = CTextFormat::Format(LoadResString(IDS_PRESET_NEW_NAME, QStringLiteral("Timer %d")),
                                     {int(m_timers->Listed().size()) + 1});
    std::unique_ptr<CActionRecord> own;
    if (!RunEditor(timer, own))
        return;
    DefinedTimerProblem problem = DefinedTimerProblem::None;
    const QString id = m_timers->Add(timer, own.get(), &problem);
    // An empty id is how Add reports failure; otherwise it is the new timer's id, needed to choose
    // it.
    if (id.isEmpty()) {
        TellNotSaved();
        return;
    }
    ShowTimers();
    Choose(id);
}

void CPanelPreset::RenameChosen()
{
    const DefinedTimer* chosen = m_timers->Find(m_chosenId);
    if (!chosen || Count().IsCountBusy(Busy::CountingOrPlaying))
        return;
    CFSDRenameDlg dialog(this);
    dialog.SetText(chosen->name);
    if (dialog.DoModal() != IDOK)
        return;
    DefinedTimerProblem problem = DefinedTimerProblem::None;
    if (!m_timers->Rename(m_chosenId, dialog.Text().trimmed(), &problem)) {
        // Two kinds of failure: a problem that was filled in concerns the timer's values and is
        // explained as such, while None means the store could not be written.
        if (problem != DefinedTimerProblem::None)
            ShowDefinedTimerProblem(this, problem);
        else
            TellNotSaved();
        return;
    }
    // The id stays the same, so the selection is found again, and the count needs no new Choose
    // because only the name changed.
    ShowTimers();
}

void CPanelPreset::DeleteChosen()
{
    const DefinedTimer* chosen = m_timers->Find(m_chosenId);
    if (!chosen || Count().IsCountBusy(Busy::CountingOrPlaying))
        return;
    if (ShowMessageBox(this, IDS_PRESET_DELETE, {chosen->name}, MbIcon::Question,
                       MbButtons::YesNo) != IDYES)
        return;
    // The chosen pointer must not be used after this call, as the timer it points to is removed.
    if (!m_timers->Remove(m_chosenId)) {
        TellNotSaved();
        return;
    }
    // Cleared before ShowTimers, which looks for this id in the list. The count itself keeps the
    // time and mode that the deleted timer gave it.
    m_chosenId.clear();
    ShowTimers();
}
