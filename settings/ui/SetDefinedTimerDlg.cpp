// SPDX-License-Identifier: GPL-3.0-or-later
#include "settings/ui/SetDefinedTimerDlg.h"

#include "count/CountMode.h"
#include "count/TimerCount.h"
#include "platform/resource/ResourceModule.h"
#include "platform/ui/MessageBox.h"
#include "settings/CountSettings.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QLineEdit>
#include <QRegularExpressionValidator>

namespace {

// The number a time box holds; -1 for none (an empty box counts as 0).
int64_t BoxNumber(const QLineEdit* box)
{
    // A missing box counts as 0 like an empty one, so the sum in OnApply then simply lacks that
    // unit.
    if (!box || box->text().trimmed().isEmpty())
        return 0;
    bool ok = false;
    const qint64 value = box->text().trimmed().toLongLong(&ok);
    return ok ? value : -1;
}

}  // namespace

// The single place that maps a problem to its message, for OnApply here and for other callers.
// None shows nothing, so the result of a check can be passed on without a test.
void ShowDefinedTimerProblem(QWidget* parent, DefinedTimerProblem problem)
{
    switch (problem) {
    case DefinedTimerProblem::Name:
        // The name message takes the longest permitted length as its argument, the same constant
        // that limits the edit box.
        ShowMessageBox(parent, IDS_PRESET_BAD_NAME, {CDefinedTimers::MAX_NAME_CHARS},
                       MbIcon::Exclamation, MbButtons::Ok);
        break;
    case DefinedTimerProblem::Duration:
    case DefinedTimerProblem::Mode:
        ShowMessageBox(parent, IDS_PRESET_BAD_TIME, MbIcon::Exclamation, MbButtons::Ok);
        break;
    case DefinedTimerProblem::SnoozeInterval:
        ShowMessageBox(parent, IDS_PRESET_BAD_SNOOZE, MbIcon::Exclamation, MbButtons::Ok);
        break;
    case DefinedTimerProblem::None:
        break;
    }
}

// The timer and the action are held by value and edited there, so the caller reads the results
// from Timer() and OwnAction(). The profile is held by reference and must outlive the dialog. The
// editor may be empty; the action button then stays disabled.
CSetDefinedTimerDlg::CSetDefinedTimerDlg(CProfile& profile, const DefinedTimer& timer,
                                         const CActionRecord& action, ActionEditor editor,
                                         QWidget* parent)
    : CSetDialogBase(IDD_DEFINED_TIMER, parent), m_profile(profile), m_timer(timer),
      m_action(action), m_editor(std::move(editor))
{
}

bool CSetDefinedTimerDlg::OnInitDialog()
{
    CreateSoftKeyBar();
    if (auto* name = Item<QLineEdit>(IDC_NAME)) {
        // The length limit applies to typing as well as to the first text. textEdited fires for
        // the user's changes but not for setText, so filling the box does not mark the dialog
        // modified.
        name->setMaxLength(CDefinedTimers::MAX_NAME_CHARS);
        name->setText(m_timer.name.left(CDefinedTimers::MAX_NAME_CHARS));
        connect(name, &QLineEdit::textEdited, this, [this] { SetModified(); });
    }
    // Whole seconds only; a rest in milliseconds is dropped. 5,430,500 ms gives 5430 s, which the
    // table splits into 1 hour, 30 minutes (90 % 60) and 30 seconds. The hours are not reduced to
    // days.
    const uint32_t seconds = m_timer.durationMs / 1000;
    const struct
    {
        int id;
        uint32_t value;
        int digits;
    } parts[] = {
        {IDC_HOURS, seconds / 3600, 2},
        {IDC_MINUTES, seconds / 60 % 60, 2},
        {IDC_SECONDS, seconds % 60, 2},
    };
    for (const auto& part : parts) {
        if (auto* box = Item<QLineEdit>(part.id)) {
            // Digits only, so no sign can be typed, and an empty box is permitted while the user
            // edits. The box is the validator's parent and deletes it.
            box->setValidator(new QRegularExpressionValidator(
                QRegularExpression(QStringLiteral("[0-9]{0,%1}").arg(part.digits)), box));
            box->setText(QString::number(part.value));
            connect(box, &QLineEdit::textEdited, this, [this] { SetModified(); });
        }
    }
    // The list is filled and its entry selected before the connection; activated reports only the
    // user's choice in any case.
    FillModeList();
    if (auto* mode = Item<QComboBox>(IDC_MODE))
        connect(mode, &QComboBox::activated, this, [this] { SetModified(); });
    if (auto* own = Item<QAbstractButton>(IDC_OWN_ACTION))
        own->setChecked(m_timer.ownAction);
    // Has to follow setChecked above, since it reads the state of the check box.
    EnableActionButton();
    // Five rows of three cells. A control that takes a whole row has its id in all three, so Up
    // and Down reach it from each column of the time row.
    SetupFocusGrid(3, {
                          IDC_NAME, IDC_NAME, IDC_NAME,                //
                          IDC_HOURS, IDC_MINUTES, IDC_SECONDS,         //
                          IDC_MODE, IDC_MODE, IDC_MODE,                //
                          IDC_OWN_ACTION, IDC_OWN_ACTION, IDC_OWN_ACTION,  //
                          IDC_EDIT_ACTION, IDC_EDIT_ACTION, IDC_EDIT_ACTION,  //
                      });
    FitButtonTexts();
    SetModified(false);
    return true;
}

// Each entry carries one number that holds both mode and interval: a snooze entry has its interval
// in milliseconds, a positive number, and the other modes have the DATA_ constants. OnApply hands
// the chosen number to ReadCountModeData to split it again.
void CSetDefinedTimerDlg::FillModeList()
{
    auto* list = Item<QComboBox>(IDC_MODE);
    if (!list)
        return;
    // The entries of the panels' After Countdown list, with Count Up among them, and the
    // timer's own snooze interval when the four offered do not hold it.
    const struct
    {
        unsigned stringId;
        const char* fallback;
        int64_t data;
    } modes[] = {
        {IDS_MODE_STOP, "Stop", CTimerCount::DATA_STOP},
        {IDS_MODE_CONTINUE, "Continue", CTimerCount::DATA_CONTINUE},
        {IDS_MODE_REPEAT, "Repeat", CTimerCount::DATA_REPEAT},
        {IDS_MODE_COUNT_UP, "Up Count", CTimerCount::DATA_COUNT_UP},
    };
    for (const auto& mode : modes)
        list->addItem(LoadResString(mode.stringId, QLatin1String(mode.fallback)),
                      QVariant::fromValue<qlonglong>(mode.data));
    const CountOptions options = ReadCountOptions(m_profile);
    bool offered = false;
    for (const SnoozePreset& preset : options.snoozePresets) {
        // Presets without a duration are skipped, and so are repeated ones; the first entry with
        // that duration has already been compared with the timer's interval.
        if (preset.durationMs == 0 || list->findData(qlonglong(preset.durationMs)) >= 0)
            continue;
        list->addItem(preset.label, QVariant::fromValue<qlonglong>(preset.durationMs));
        offered |= preset.durationMs == m_timer.snoozeIntervalMs;
    }
    // Without this entry a timer whose interval is no longer among the presets, say 7 minutes
    // (420,000 ms), would lose it on the next OK.
    if (m_timer.mode == COUNT_MODE_SNOOZE && m_timer.snoozeIntervalMs > 0 && !offered)
        list->addItem(DefinedTimerTimeText(m_timer.snoozeIntervalMs),
                      QVariant::fromValue<qlonglong>(m_timer.snoozeIntervalMs));
    // The same coding as in the entries: the interval itself for snooze, -mode - 1 for the rest,
    // so a mode of value 2 is looked up as -3. The lookup depends on the DATA_ constants following
    // this rule.
    const int64_t data = m_timer.mode == COUNT_MODE_SNOOZE ? int64_t(m_timer.snoozeIntervalMs)
                                                           : -int64_t(m_timer.mode) - 1;
    const int index = list->findData(QVariant::fromValue<qlonglong>(data));
    // Data that no entry holds selects the first one, Stop, and OK then stores that.
    list->setCurrentIndex(index >= 0 ? index : 0);
}

// Needs the box checked and an editor to call. Run at the start and after each click on the box.
void CSetDefinedTimerDlg::EnableActionButton()
{
    const auto* own = Item<QAbstractButton>(IDC_OWN_ACTION);
    if (QWidget* button = GetDlgItem(IDC_EDIT_ACTION))
        button->setEnabled(own && own->isChecked() && m_editor);
}

void CSetDefinedTimerDlg::OnControlCommand(int id)
{
    switch (id) {
    case IDC_OWN_ACTION:
        SetModified();
        EnableActionButton();
        break;
    case IDC_EDIT_ACTION: {
        // The editor works on a copy, so its Cancel leaves m_action untouched.
        CActionRecord edited(m_action);
        if (m_editor && m_editor(this, edited)) {
            m_action.CopyAction(edited);
            SetModified();
        }
        // The focus returns to the button whether the editor was confirmed or cancelled.
        if (QWidget* button = GetDlgItem(IDC_EDIT_ACTION))
            button->setFocus(Qt::OtherFocusReason);
        break;
    }
    default:
        break;
    }
}

// Collects the controls into a candidate and replaces m_timer only once Check accepts it, so after
// a refusal Timer() still gives the old values. The action is not part of this: m_action took it
// over when the editor returned true.
bool CSetDefinedTimerDlg::OnApply()
{
    // Starting from m_timer carries over whatever the dialog has no control for.
    DefinedTimer timer = m_timer;
    if (const auto* name = Item<QLineEdit>(IDC_NAME))
        timer.name = name->text().trimmed();
    const int64_t hours = BoxNumber(Item<QLineEdit>(IDC_HOURS));
    const int64_t minutes = BoxNumber(Item<QLineEdit>(IDC_MINUTES));
    const int64_t seconds = BoxNumber(Item<QLineEdit>(IDC_SECONDS));
    // A box may hold more than its unit has (90 minutes); the sum is what counts.
    const int64_t total = hours * 3600 + minutes * 60 + seconds;
    // Each part is tested by itself because a -1 could vanish in the sum: -1 hours and 90 minutes
    // would make 1800 s. The limit is compared in 64 bits, before the value is narrowed to 32.
    const bool valid = hours >= 0 && minutes >= 0 && seconds >= 0 &&
                       total * 1000 <= int64_t(CDefinedTimers::MAX_DURATION_MS);
    // 0 hours and 90 minutes give 5400 s, stored as 5,400,000 ms. A time that cannot be used goes
    // to Check as 0.
    timer.durationMs = valid ? uint32_t(total * 1000) : 0;
    // The values that stand if the list is missing or has no selection; otherwise
    // ReadCountModeData receives both to fill in.
    timer.mode = COUNT_MODE_STOP;
    timer.snoozeIntervalMs = 0;
    if (const auto* list = Item<QComboBox>(IDC_MODE); list && list->currentIndex() >= 0)
        CTimerCount::ReadCountModeData(list->currentData().toLongLong(), timer.mode,
                                       timer.snoozeIntervalMs);
    if (const auto* own = Item<QAbstractButton>(IDC_OWN_ACTION))
        timer.ownAction = own->isChecked();
    const DefinedTimerProblem problem = CDefinedTimers::Check(timer);
    if (problem != DefinedTimerProblem::None) {
        ShowDefinedTimerProblem(this, problem);
        // A bad name sends the focus to the name box, every other problem to the hours, the snooze
        // interval included.
        const int focus = problem == DefinedTimerProblem::Name ? IDC_NAME : IDC_HOURS;
        if (QWidget* widget = GetDlgItem(focus))
            widget->setFocus(Qt::OtherFocusReason);
        return false;
    }
    m_timer = timer;
    return true;
}
