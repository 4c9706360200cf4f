// SPDX-License-Identifier: GPL-3.0-or-later
#include "filesel/ui/pickers/FSDColorSelectDlg.h"

#include "filesel/ui/controls/FSDSliderCtrl.h"
#include "filesel/ui/controls/SelectionControls.h"
#include "filesel/ui/pickers/FSDColorSwatch.h"
#include "filesel/ui/pickers/FSDSwatchButton.h"
#include "platform/store/Profile.h"
#include "platform/ui/ControlId.h"
#include "settings/SettingNames.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>

#include <algorithm>

namespace {

// The palette as red, green, blue, row by row from the top left.
constexpr uint32_t BASIC_RGB[48] = {
    0xFF9999, 0xFFFF99, 0x99FF99, 0x00FF99, 0x99FFFF, 0x0099FF, 0xFF99CC, 0xFF66FF,  //
    0xFF0000, 0xFFFF00, 0x99FF00, 0x00FF33, 0x00FFFF, 0x0099CC, 0x9999CC, 0x6600FF,  //
    0x993333, 0xFF9933, 0x00FF00, 0x009999, 0x003399, 0x9999FF, 0x990033, 0xFF0099,  //
    0x660000, 0xFF6600, 0x666600, 0x009933, 0x0000FF, 0x0000CC, 0x990099, 0x9900FF,  //
    0x330000, 0x993300, 0x006600, 0x003333, 0x000099, 0x000033, 0x330033, 0x330099,  //
    0x000000, 0x996600, 0x999933, 0x999999, 0x336699, 0xCCCCCC, 0xCC0033, 0xFFFFFF,  //
};

// The three bytes are equal, so the value means the same grey whether red or blue stands in the
// low byte.
constexpr uint32_t FRAME_COLOR = 0x404040;

// The layout and tap action shared by every colour dialog of the process.
int g_style = CFSDColorSelectDlg::STYLE_BOTH;
int g_tapAction = CFSDColorSelectDlg::TAP_PICKUP;

bool IsStyle(int style)
{
    return style == CFSDColorSelectDlg::STYLE_BOTH || style == CFSDColorSelectDlg::STYLE_BASIC ||
           style == CFSDColorSelectDlg::STYLE_CUSTOM;
}

// The range test relies on the tap actions being consecutive numbers from TAP_SELECT to
// TAP_PICKUP; an action added outside that range would be turned into TAP_PICKUP by
// SetCurrentTapAction.
bool IsTapAction(int action)
{
    return action >= CFSDColorSelectDlg::TAP_SELECT && action <= CFSDColorSelectDlg::TAP_PICKUP;
}

// Colours in this dialog carry red in the low byte, the reverse of the palette table: red 255,
// green 153, blue 0 gives 0x0099FF. The arguments must already lie in 0 to 255, or their bits
// would run into the next channel.
uint32_t Rgb(int red, int green, int blue)
{
    return uint32_t(red) | (uint32_t(green) << 8) | (uint32_t(blue) << 16);
}

// The number an edit box shows: leading digits, 0 for a text that is not a number, never
// past what an int holds however long the text is.
int NumberOf(const QString& text)
{
    const QString trimmed = text.trimmed();
    bool ok = false;
    // The text parses as a whole or not at all: an empty box, 12a and a number too long for 64
    // bits all clear ok and give 0.
    const qlonglong value = trimmed.toLongLong(&ok);
    if (!ok)
        return 0;
    // The bounds lie outside 0 to 255 on purpose of the comparison in OnEditChanged: -5 becomes -1
    // and 70000 becomes 1000, so both still differ from the channel they are cut to.
    return int(std::clamp<qlonglong>(value, -1, 1000));
}

// The channel a text stands for: 300 gives 255, -5 gives 0, and a text that is no number gives 0.
int Channel(const QString& text)
{
    return std::clamp(NumberOf(text), 0, 255);
}

// The controls that move with the custom part of the dialog.
constexpr int CUSTOM_PART[] = {
    CFSDColorSelectDlg::IDC_CUSTOM_GROUP,
    CFSDColorSelectDlg::IDC_RECENT_LABEL,
    5552,
    5553,
    5554,
    5555,
    5556,
    CFSDColorSelectDlg::IDC_RED_LABEL,
    CFSDColorSelectDlg::IDC_GREEN_LABEL,
    CFSDColorSelectDlg::IDC_BLUE_LABEL,
    CFSDColorSelectDlg::IDC_RED_EDIT,
    CFSDColorSelectDlg::IDC_GREEN_EDIT,
    CFSDColorSelectDlg::IDC_BLUE_EDIT,
    CFSDColorSelectDlg::IDC_RED_SLIDER,
    CFSDColorSelectDlg::IDC_GREEN_SLIDER,
    CFSDColorSelectDlg::IDC_BLUE_SLIDER,
    CFSDColorSelectDlg::IDC_SWATCH_FRAME,
    CFSDColorSelectDlg::IDC_NEW_COLOR,
    CFSDColorSelectDlg::IDC_INITIAL_COLOR,
};

// Both tables run red, green, blue. The same index pairs an edit with its slider and picks the
// byte of the colour, so their order must stay the same.
constexpr int EDITS[] = {CFSDColorSelectDlg::IDC_RED_EDIT, CFSDColorSelectDlg::IDC_GREEN_EDIT,
                         CFSDColorSelectDlg::IDC_BLUE_EDIT};
constexpr int SLIDERS[] = {CFSDColorSelectDlg::IDC_RED_SLIDER, CFSDColorSelectDlg::IDC_GREEN_SLIDER,
                           CFSDColorSelectDlg::IDC_BLUE_SLIDER};

// Returns 0 for a control that is not one of the three edits; eventFilter uses that as its test
// for an edit.
int SliderOfEdit(int editId)
{
    for (int i = 0; i < 3; ++i) {
        if (EDITS[i] == editId)
            return SLIDERS[i];
    }
    return 0;
}

int EditOfSlider(int sliderId)
{
    for (int i = 0; i < 3; ++i) {
        if (SLIDERS[i] == sliderId)
            return EDITS[i];
    }
    return 0;
}

QString SettingsSection()
{
    return QLatin1String(SettingNames::SETTINGS_SECTION);
}

}  // namespace

// Turns the table's red-first value into the red-low form used everywhere else: index 0, stored as
// 0xFF9999, comes back as 0x9999FF. An index outside 0 to 47 gives white.
uint32_t CFSDColorSelectDlg::BasicColor(int index)
{
    if (index < 0 || index >= 48)
        return 0xFFFFFF;
    const uint32_t rgb = BASIC_RGB[index];
    return Rgb(int((rgb >> 16) & 0xFF), int((rgb >> 8) & 0xFF), int(rgb & 0xFF));
}

int CFSDColorSelectDlg::CurrentStyle()
{
    return g_style;
}

int CFSDColorSelectDlg::CurrentTapAction()
{
    return g_tapAction;
}

// Takes stored values as they come; a number that is no known style falls back to the layout with
// both parts.
void CFSDColorSelectDlg::SetCurrentStyle(int style)
{
    g_style = IsStyle(style) ? style : STYLE_BOTH;
}

void CFSDColorSelectDlg::SetCurrentTapAction(int action)
{
    g_tapAction = IsTapAction(action) ? action : TAP_PICKUP;
}

// With a profile, its stored layout and tap action replace the values shared by the process;
// without one, the dialog takes over what the last dialog left. The recent colours start white,
// which is what unused slots show.
CFSDColorSelectDlg::CFSDColorSelectDlg(CProfile* profile, QWidget* parent)
    : CDialog(IDD_COLOR_SELECT, parent), m_profile(profile)
{
    RegisterSelectionControlClasses();
    CFSDColorSwatch::RegisterControlClass();
    CFSDSwatchButton::RegisterControlClass();
    m_recent.fill(0xFFFFFF);
    if (m_profile) {
        SetCurrentStyle(m_profile->GetProfileInt(
            SettingsSection(), QLatin1String(SettingNames::FSD_COLOR_SELECT_STYLE.name),
            SettingNames::FSD_COLOR_SELECT_STYLE.defaultValue));
        SetCurrentTapAction(m_profile->GetProfileInt(
            SettingsSection(), QLatin1String(SettingNames::FSD_COLOR_SELECT_TAP_ACTION.name),
            SettingNames::FSD_COLOR_SELECT_TAP_ACTION.defaultValue));
    }
}

CFSDColorSelectDlg::~CFSDColorSelectDlg()
{
    // The focus leaves the controls while the widgets are destroyed, after this object.
    disconnect(m_focusWatch);
    // Written however the dialog was closed, so a layout or tap action changed before a cancel is
    // kept too.
    if (m_profile) {
        m_profile->WriteProfileInt(
            SettingsSection(), QLatin1String(SettingNames::FSD_COLOR_SELECT_STYLE.name), g_style);
        m_profile->WriteProfileInt(SettingsSection(),
                                   QLatin1String(SettingNames::FSD_COLOR_SELECT_TAP_ACTION.name),
                                   g_tapAction);
    }
}

void CFSDColorSelectDlg::SetColor(uint32_t color)
{
    // Only the three colour bytes count; a stored value above 0xFFFFFF keeps them.
    m_color = m_initialColor = color & 0xFFFFFF;
}

// Null colors empties the list, and a count past RECENT_MAX is cut. Call it before OnInitDialog,
// which copies the list into the buttons once.
void CFSDColorSelectDlg::SetRecentColors(int count, const uint32_t* colors)
{
    m_recentCount = colors ? std::clamp(count, 0, RECENT_MAX) : 0;
    for (int i = 0; i < m_recentCount; ++i)
        m_recent[size_t(i)] = colors[i] & 0xFFFFFF;
}

uint32_t CFSDColorSelectDlg::GetRecentColor(int index) const
{
    if (index < 0 || index >= m_recentCount)
        return 0xFFFFFF;
    return m_recent[size_t(index)];
}

CFSDSwatchButton* CFSDColorSelectDlg::ColorButton(int id) const
{
    return Item<CFSDSwatchButton>(id);
}

QLineEdit* CFSDColorSelectDlg::Edit(int id) const
{
    return Item<QLineEdit>(id);
}

CFSDSliderCtrl* CFSDColorSelectDlg::Slider(int id) const
{
    return Item<CFSDSliderCtrl>(id);
}

// The colour as typed, used for the preview swatch. Each text is cut to its channel, so a
// half-typed or empty box still gives a valid colour.
uint32_t CFSDColorSelectDlg::EditColor() const
{
    return Rgb(Channel(GetDlgItemText(IDC_RED_EDIT)), Channel(GetDlgItemText(IDC_GREEN_EDIT)),
               Channel(GetDlgItemText(IDC_BLUE_EDIT)));
}

// The colour OnOK takes for the custom part. OnEditChanged keeps the sliders in step with the
// texts, so typed numbers arrive here as well; a missing slider counts as 0.
uint32_t CFSDColorSelectDlg::SliderColor() const
{
    int channel[3] = {0, 0, 0};
    for (int i = 0; i < 3; ++i) {
        if (CFSDSliderCtrl* slider = Slider(SLIDERS[i]))
            channel[i] = std::clamp(slider->value(), 0, 255);
    }
    return Rgb(channel[0], channel[1], channel[2]);
}

// Fills the controls, builds the focus grid, then chooses layout and first focus from the starting
// colour. Signals are connected only after the control concerned has its first value, and the
// event filter and focus watch come last, so the set-up does not run through the handlers.
bool CFSDColorSelectDlg::OnInitDialog()
{
    if (m_softKeyBar.Create(this, IDR_MENUBAR_COLOR_SELECT))
        SetBottomReserve(m_softKeyBar.Height());

    for (int i = 0; i < 48; ++i) {
        if (CFSDSwatchButton* button = ColorButton(IDC_BASIC_FIRST + i))
            button->SetColor(BasicColor(i));
    }
    // Slots are numbered from 1 for the button. Those past the count stay white and disabled,
    // which also keeps the search for the starting colour below from matching them.
    for (int i = 0; i < RECENT_MAX; ++i) {
        if (CFSDSwatchButton* button = ColorButton(IDC_RECENT_FIRST + i)) {
            button->SetRecentSlot(i + 1);
            button->SetColor(m_recent[size_t(i)]);
            button->setEnabled(i < m_recentCount);
        }
    }
    if (auto* frame = Item<CFSDColorSwatch>(IDC_SWATCH_FRAME)) {
        frame->SetFramed(false);
        frame->SetColor(FRAME_COLOR);
    }
    if (auto* initial = Item<CFSDColorSwatch>(IDC_INITIAL_COLOR))
        initial->SetColor(m_initialColor);

    // Unpacks red from the low byte: 0x0099FF gives 255, 153, 0.
    const int channels[3] = {int(m_color & 0xFF), int((m_color >> 8) & 0xFF),
                             int((m_color >> 16) & 0xFF)};
    for (int i = 0; i < 3; ++i) {
        QLineEdit* edit = Edit(EDITS[i]);
        CFSDSliderCtrl* slider = Slider(SLIDERS[i]);
        if (slider) {
            // The range must come before the value: a Qt slider starts with 0 to 99 and would cut
            // a channel of 200 to 99.
            slider->setRange(0, 255);
            // Five page steps of 51 cross the whole range, 5 * 51 = 255.
            slider->setPageStep(51);
            slider->setValue(channels[i]);
            slider->SetCompanion(edit);
            const int sliderId = SLIDERS[i];
            connect(slider, &QSlider::valueChanged, this,
                    [this, sliderId] { OnSliderMoved(sliderId); });
        }
        if (edit) {
            edit->setText(QString::number(channels[i]));
            const int editId = EDITS[i];
            connect(edit, &QLineEdit::textChanged, this, [this, editId] { OnEditChanged(editId); });
        }
    }
    if (auto* swatch = Item<CFSDColorSwatch>(IDC_NEW_COLOR))
        swatch->SetColor(EditColor());

    if (auto* styles = Item<QComboBox>(IDC_STYLE)) {
        // The style numbers serve as string ids and as the entries' data. A style without a text
        // gets no entry, so an entry's index does not tell its style; only its data does.
        for (int id : {STYLE_BOTH, STYLE_BASIC, STYLE_CUSTOM}) {
            const QString text = LoadResString(unsigned(id));
            if (!text.isEmpty())
                styles->addItem(text, id);
        }
        // Qt sends activated for a choice by the user and not for setCurrentIndex, so
        // SelectStyleEntry inside ApplyStyle does not lead back here.
        connect(styles, &QComboBox::activated, this, [this, styles](int index) {
            const int style = styles->itemData(index).toInt();
            if (IsStyle(style))
                ApplyStyle(style);
        });
    }

    // The grid of the direction pad: the style list over the whole width, the six rows of
    // the palette, the edit and slider of each colour, and the recent colours.
    m_grid.clear();
    // A control wider than one cell repeats its id in each cell it covers, so the list of cells
    // stays a full rectangle.
    m_grid.insert(m_grid.end(), GRID_COLUMNS, IDC_STYLE);
    for (int id = IDC_BASIC_FIRST; id <= IDC_BASIC_LAST; ++id)
        m_grid.push_back(id);
    for (int i = 0; i < 3; ++i) {
        // Five cells for the edit and three for the slider make up the eight columns of a palette
        // row.
        m_grid.insert(m_grid.end(), 5, EDITS[i]);
        m_grid.insert(m_grid.end(), 3, SLIDERS[i]);
    }
    m_grid.insert(m_grid.end(), 4, IDC_RECENT_FIRST);
    for (int id = IDC_RECENT_FIRST + 1; id <= IDC_RECENT_LAST; ++id)
        m_grid.push_back(id);
    m_focusGrid.Setup(GRID_COLUMNS, GRID_ROWS, m_grid.data(), CFocusGrid::Wrap::On, 0, 0, this);

    // The button of the colour: the first cell, row by row, whose enabled basic or recent
    // button shows exactly that colour. The dialog is not shown yet, so the cells are read
    // here rather than through the grid, which counts visible controls only.
    int found = 0;
    for (int32_t id : m_grid) {
        if (!IsColorButton(id))
            continue;
        CFSDSwatchButton* button = ColorButton(id);
        if (button && button->isEnabled() && button->Color() == m_color) {
            // The palette cells come before the recent ones, so a colour present in both is found
            // as a basic button.
            found = id;
            break;
        }
    }

    // The layout gives way to the colour, so that its button is visible: with the custom layout
    // stored, pure red is found in the palette and the dialog opens as basic. A colour without a
    // button leaves the layout alone. ApplyStyle then makes the result the shared layout as well.
    int style = g_style;
    if (style == STYLE_CUSTOM && IsBasicButton(found))
        style = STYLE_BASIC;
    else if (style == STYLE_BASIC && found != 0 && !IsBasicButton(found))
        style = STYLE_CUSTOM;
    // Zero means that no control holds the focus yet, so ApplyStyle has no old mark to clear.
    m_focusId = 0;
    ApplyStyle(style);

    int initial = IDC_BASIC_FIRST;
    if (style == STYLE_BOTH)
        initial = found != 0 ? found : IDC_BASIC_FIRST;
    else if (style == STYLE_BASIC)
        initial = IsBasicButton(found) ? found : IDC_BASIC_FIRST;
    else
        initial = (found == 0 || IsBasicButton(found)) ? int(IDC_RED_EDIT) : found;
    // In the basic layout ApplyStyle has already marked and focused m_lastBasic; that mark has to
    // go before another button gets it, or two would show one.
    if (m_focusId != 0 && m_focusId != initial)
        SetMark(m_focusId, false);
    FocusControl(initial);

    // The search goes down the whole tree, so widgets inside a control are filtered too. Widgets
    // created after this point are not.
    for (QWidget* child : findChildren<QWidget*>())
        child->installEventFilter(this);
    m_focusWatch = connect(qApp, &QApplication::focusChanged, this,
                           [this](QWidget*, QWidget* now) { OnFocusChanged(now); });
    return true;
}

// Shows the style in the list without applying it. A style that got no entry leaves the selection
// as it was.
void CFSDColorSelectDlg::SelectStyleEntry(int style)
{
    auto* styles = Item<QComboBox>(IDC_STYLE);
    if (!styles)
        return;
    const int index = styles->findData(style);
    if (index >= 0)
        styles->setCurrentIndex(index);
}

// Switches the layout in a fixed order: record it for this dialog and the process, show or hide
// both parts, place the custom part, then move the focus off controls that are now hidden. With
// both parts shown the focus stays where it is.
void CFSDColorSelectDlg::ApplyStyle(int style)
{
    if (!IsStyle(style))
        style = STYLE_BOTH;
    m_style = style;
    g_style = style;
    SelectStyleEntry(style);
    const bool basic = style != STYLE_CUSTOM;
    const bool custom = style != STYLE_BASIC;
    for (int id = IDC_BASIC_FIRST; id <= IDC_BASIC_LAST; ++id) {
        if (QWidget* button = GetDlgItem(id))
            button->setVisible(basic);
    }
    for (int id : CUSTOM_PART) {
        if (QWidget* control = GetDlgItem(id))
            control->setVisible(custom);
    }
    PlaceCustomPart();

    if (style == STYLE_BASIC) {
        if (IsRecentButton(m_focusId))
            SetMark(m_focusId, false);
        // Without a basic button used so far, the first one of the palette takes the focus.
        if (!IsBasicButton(m_lastBasic))
            m_lastBasic = IDC_BASIC_FIRST;
        if (m_focusId != 0 && m_focusId != m_lastBasic)
            SetMark(m_focusId, false);
        FocusControl(m_lastBasic);
    } else if (style == STYLE_CUSTOM) {
        // The grid's current control keeps the focus if there is one; 0 leads to the red edit.
        const int current = m_focusGrid.CurrentId();
        const int target = current != 0 ? current : int(IDC_RED_EDIT);
        if (m_focusId != 0 && m_focusId != target)
            SetMark(m_focusId, false);
        // While OnInitDialog runs the dialog is not visible yet, and the first focus is chosen
        // there afterwards.
        if (isVisible())
            FocusControl(target);
    }
}

void CFSDColorSelectDlg::PlaceCustomPart()
{
    // The custom part stands at its place of the template; alone, it moves up to where the
    // basic buttons start.
    CDialogBuilder::Relayout(Template(), Controls(), TemplateArea());
    if (m_style != STYLE_CUSTOM)
        return;
    QWidget* first = GetDlgItem(IDC_BASIC_FIRST);
    QWidget* group = GetDlgItem(IDC_CUSTOM_GROUP);
    if (!first || !group)
        return;
    // Measured after Relayout has put the controls back, so repeated calls do not add up. With the
    // first button at 40 and the group at 200 the shift is -160, and the same shift for each
    // control keeps the part's inner layout.
    const int shift = first->geometry().top() - group->geometry().top();
    for (int id : CUSTOM_PART) {
        if (QWidget* control = GetDlgItem(id))
            control->move(control->x(), control->y() + shift);
    }
}

void CFSDColorSelectDlg::OnSize(int width, int height)
{
    CDialog::OnSize(width, height);
    // PlaceCustomPart starts from the template again, so the upward shift of the custom layout has
    // to be redone after each change of size.
    if (IsCreated())
        PlaceCustomPart();
}

// The mark is the button's text. Ids that are no colour button are ignored, so callers can pass
// m_focusId without checking what it is.
void CFSDColorSelectDlg::SetMark(int id, bool on)
{
    if (!IsColorButton(id))
        return;
    if (CFSDSwatchButton* button = ColorButton(id))
        button->setText(on ? LoadResString(IDS_MARK, QStringLiteral("*")) : QString());
}

// Moves the focus and the records that go with it, but does not clear the mark of the button left
// behind: callers do that first, while m_focusId still names it.
void CFSDColorSelectDlg::FocusControl(int id)
{
    QWidget* control = GetDlgItem(id);
    if (!control)
        return;
    // Set before setFocus, so that OnFocusChanged finds the id already current and returns.
    m_focusId = id;
    if (IsColorButton(id))
        SetMark(id, true);
    // The last control of each part is remembered for the commands that jump between the parts.
    // The style list belongs to neither.
    if (IsBasicButton(id))
        m_lastBasic = id;
    else if (id != IDC_STYLE)
        m_lastCustom = id;
    m_focusGrid.SyncTo(id);
    control->setFocus(Qt::TabFocusReason);
}

// Catches focus changes that did not go through FocusControl, such as a click into an edit, and
// brings mark, m_focusId and grid into line. A focus outside the dialog's controls gives id 0 and
// leaves the records as they are.
void CFSDColorSelectDlg::OnFocusChanged(QWidget* now)
{
    const int id = FindControlId(this, now);
    // A colour button takes the focus and its mark through a tap or a key, handled there.
    if (id == 0 || id == m_focusId || IsColorButton(id))
        return;
    SetMark(m_focusId, false);
    m_focusId = id;
    if (id != IDC_STYLE)
        m_lastCustom = id;
    m_focusGrid.SyncTo(id);
}

// A tap on a basic or recent button does what the shared tap action says: close with the colour,
// move the focus only, or move it and copy the colour into the edits and sliders.
void CFSDColorSelectDlg::TapColorButton(int id)
{
    CFSDSwatchButton* button = ColorButton(id);
    if (!button)
        return;
    switch (g_tapAction) {
    case TAP_SELECT:
        // This way out does not pass through OnOK, so the recent colours stay unchanged.
        m_color = button->Color();
        EndDialog(IDOK);
        return;
    case TAP_MOVE_FOCUS:
    case TAP_PICKUP:
    default:
        // Tapping the button that already has the focus must not take its mark away.
        if (id != m_focusId)
            SetMark(m_focusId, false);
        FocusControl(id);
        if (g_tapAction != TAP_MOVE_FOCUS)
            PickUp(id);
        return;
    }
}

// Copies a button's colour into the three sliders and edits without moving the focus. m_color is
// not touched; OnOK decides on it later.
void CFSDColorSelectDlg::PickUp(int id)
{
    CFSDSwatchButton* button = ColorButton(id);
    if (!button)
        return;
    const uint32_t color = button->Color();
    const int channels[3] = {int(color & 0xFF), int((color >> 8) & 0xFF),
                             int((color >> 16) & 0xFF)};
    for (int i = 0; i < 3; ++i) {
        // The guard keeps OnSliderMoved from writing the edit in turn. The edit is set right
        // after, and OnEditChanged then finds the slider already at its number.
        m_syncing = true;
        if (CFSDSliderCtrl* slider = Slider(SLIDERS[i]))
            slider->setValue(channels[i]);
        m_syncing = false;
        if (QLineEdit* edit = Edit(EDITS[i]))
            edit->setText(QString::number(channels[i]));
    }
    if (m_style != STYLE_BASIC) {
        if (auto* swatch = Item<CFSDColorSwatch>(IDC_NEW_COLOR))
            swatch->SetColor(EditColor());
    }
}

// Carries a typed number to the slider and the preview. For 300 the slider goes to 255, the text
// is replaced by 255, and that change calls this method again. An empty box counts as 0 and stays
// empty, so a new number can be typed.
void CFSDColorSelectDlg::OnEditChanged(int editId)
{
    QLineEdit* edit = Edit(editId);
    CFSDSliderCtrl* slider = Slider(SliderOfEdit(editId));
    if (edit && slider) {
        const int number = Channel(edit->text());
        if (slider->value() != number) {
            m_syncing = true;
            slider->setValue(number);
            m_syncing = false;
        }
        // A number outside 0 to 255 is shown as the channel it gives, so that the box never
        // shows another colour than the one chosen.
        if (NumberOf(edit->text()) != number) {
            edit->setText(QString::number(number));
            // The nested call made by setText has already updated the swatch.
            return;
        }
    }
    if (auto* swatch = Item<CFSDColorSwatch>(IDC_NEW_COLOR))
        swatch->SetColor(EditColor());
}

// Carries a slider moved by the user to its edit; the changed text then updates the swatch through
// OnEditChanged. Moves made by the code itself are skipped through m_syncing.
void CFSDColorSelectDlg::OnSliderMoved(int sliderId)
{
    if (m_syncing)
        return;
    CFSDSliderCtrl* slider = Slider(sliderId);
    QLineEdit* edit = Edit(EditOfSlider(sliderId));
    if (!slider || !edit)
        return;
    // The edit is written only when it shows another number, so its text stays otherwise.
    if (NumberOf(edit->text()) != slider->value())
        edit->setText(QString::number(slider->value()));
}

// Keeps the list free of a second copy of the colour, newest first. A known colour moves to the
// front: A, B, C with C chosen becomes C, A, B.
void CFSDColorSelectDlg::PutIntoRecent(uint32_t color)
{
    auto begin = m_recent.begin();
    auto end = begin + m_recentCount;
    auto found = std::find(begin, end, color);
    if (found != end) {
        std::rotate(begin, found, found + 1);
        return;
    }
    // Shifts the entries one slot back to free the first; a full list loses its oldest. The ranges
    // overlap, so the copy has to run from the end.
    std::copy_backward(begin, begin + std::min(m_recentCount, RECENT_MAX - 1),
                       begin + std::min(m_recentCount, RECENT_MAX - 1) + 1);
    m_recent[0] = color;
    m_recentCount = std::min(m_recentCount + 1, RECENT_MAX);
}

// The colour comes from the part in use: the last basic button in the basic layout, the focused
// one when both parts show, otherwise the sliders. Only a colour from the sliders enters the
// recent list.
void CFSDColorSelectDlg::OnOK()
{
    if (m_style == STYLE_BASIC) {
        // m_lastBasic rather than m_focusId, because the focus may be on the style list.
        if (CFSDSwatchButton* button = ColorButton(m_lastBasic))
            m_color = button->Color();
    } else if (m_style == STYLE_BOTH && IsBasicButton(m_focusId)) {
        if (CFSDSwatchButton* button = ColorButton(m_focusId))
            m_color = button->Color();
    } else {
        m_color = SliderColor();
        PutIntoRecent(m_color);
    }
    EndDialog(IDOK);
}

// Colour buttons arrive here as commands with their own ids and are handled before the menu
// commands. Ids not known here go on to the base class.
void CFSDColorSelectDlg::OnCommand(int id)
{
    if (IsColorButton(id)) {
        TapColorButton(id);
        return;
    }
    switch (id) {
    case ID_STYLE_BOTH:
        ApplyStyle(STYLE_BOTH);
        break;
    case ID_STYLE_BASIC:
        ApplyStyle(STYLE_BASIC);
        break;
    case ID_STYLE_CUSTOM:
        ApplyStyle(STYLE_CUSTOM);
        break;
    case ID_EDIT_BASIC:
        if (m_style != STYLE_CUSTOM) {
            // The mark is cleared only when the focus really moves to another control.
            if (m_focusId != m_lastBasic)
                SetMark(m_focusId, false);
            FocusControl(IsBasicButton(m_lastBasic) ? m_lastBasic : int(IDC_BASIC_FIRST));
        }
        break;
    case ID_EDIT_CUSTOM:
        if (m_style != STYLE_BASIC) {
            // Before any custom control has been used, the red edit is the target.
            const int target = m_lastCustom != 0 ? m_lastCustom : int(IDC_RED_EDIT);
            if (m_focusId != target)
                SetMark(m_focusId, false);
            FocusControl(target);
        }
        break;
    case ID_PICKUP:
        if (IsColorButton(m_focusId)) {
            PickUp(m_focusId);
            // With the custom part visible, the focus goes on to the red edit so that the copied
            // colour can be adjusted at once. In the basic layout the edits are hidden, and the
            // focus stays on the button.
            if (m_style != STYLE_BASIC) {
                SetMark(m_focusId, false);
                FocusControl(IDC_RED_EDIT);
            }
        }
        break;
    // Takes effect at the next tap, in every colour dialog of the process.
    case ID_TAP_SELECT:
        g_tapAction = TAP_SELECT;
        break;
    case ID_TAP_MOVE_FOCUS:
        g_tapAction = TAP_MOVE_FOCUS;
        break;
    case ID_TAP_PICKUP:
        g_tapAction = TAP_PICKUP;
        break;
    default:
        CDialog::OnCommand(id);
        break;
    }
}

void CFSDColorSelectDlg::OnUpdateCommand(CCmdUI& cmdUI)
{
    // On the style list, or before any focus, the layout decides which part counts as current.
    // With both parts shown, neither entry is then checked.
    const bool nothing = m_focusId == 0 || m_focusId == IDC_STYLE;
    switch (cmdUI.Id()) {
    case ID_STYLE_BOTH:
        cmdUI.SetCheck(m_style == STYLE_BOTH);
        break;
    case ID_STYLE_BASIC:
        cmdUI.SetCheck(m_style == STYLE_BASIC);
        break;
    case ID_STYLE_CUSTOM:
        cmdUI.SetCheck(m_style == STYLE_CUSTOM);
        break;
    case ID_EDIT_BASIC:
        // Greyed under the same condition under which OnCommand ignores the command, as for the
        // custom entry below.
        cmdUI.Enable(m_style != STYLE_CUSTOM);
        cmdUI.SetCheck(IsBasicButton(m_focusId) || (nothing && m_style == STYLE_BASIC));
        break;
    case ID_EDIT_CUSTOM:
        cmdUI.Enable(m_style != STYLE_BASIC);
        cmdUI.SetCheck((!nothing && !IsBasicButton(m_focusId)) ||
                       (nothing && m_style == STYLE_CUSTOM));
        break;
    case ID_PICKUP:
        cmdUI.Enable(IsColorButton(m_focusId));
        break;
    case ID_RESET_CUSTOM:
        // FIXME: what resetting the custom colours should do is not settled; the item is
        // shown greyed.
        cmdUI.Enable(false);
        break;
    case ID_TAP_SELECT:
        cmdUI.SetCheck(g_tapAction == TAP_SELECT);
        break;
    case ID_TAP_MOVE_FOCUS:
        cmdUI.SetCheck(g_tapAction == TAP_MOVE_FOCUS);
        break;
    case ID_TAP_PICKUP:
        cmdUI.SetCheck(g_tapAction == TAP_PICKUP);
        break;
    default:
        break;
    }
}

// True when the cursor cannot go further that way, so the caller swallows the key and the focus
// stays in the box. With 255 fully selected, Left puts the cursor at 0 and Right at 3, dropping
// the selection; with the cursor in the middle the box handles the key itself.
bool CFSDColorSelectDlg::EditKeepsKey(QLineEdit* edit, int key)
{
    const int start = edit->hasSelectedText() ? edit->selectionStart() : edit->cursorPosition();
    const int end = edit->hasSelectedText() ? edit->selectionEnd() : edit->cursorPosition();
    if (key == Qt::Key_Left && start == 0) {
        edit->setCursorPosition(0);
        return true;
    }
    if (key == Qt::Key_Right && end == int(edit->text().size())) {
        edit->setCursorPosition(int(edit->text().size()));
        return true;
    }
    return false;
}

// Steers the focus by keys before the controls see them: Enter switches between an edit and its
// slider, and arrows and Tab move through the grid. What is not handled goes to the base class.
bool CFSDColorSelectDlg::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::KeyRelease) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        // The release of a swallowed press is swallowed too, so that no control sees half a key
        // stroke. One entry is removed per release.
        if (m_consumedKeyUps.removeOne(key))
            return true;
        return CDialog::eventFilter(watched, event);
    }
    if (event->type() != QEvent::KeyPress)
        return CDialog::eventFilter(watched, event);
    auto* styles = Item<QComboBox>(IDC_STYLE);
    // While the style list is open, the keys belong to it.
    if (styles && styles->view()->isVisible())
        return CDialog::eventFilter(watched, event);
    const auto* keyEvent = static_cast<QKeyEvent*>(event);
    const int key = keyEvent->key();
    const int focusId = FindControlId(this, qobject_cast<QWidget*>(watched));
    if (focusId == 0)
        return CDialog::eventFilter(watched, event);
    const bool isEdit = SliderOfEdit(focusId) != 0;
    const bool isSlider = EditOfSlider(focusId) != 0;

    if (key == Qt::Key_Return || key == Qt::Key_Enter) {
        const int other = isEdit ? SliderOfEdit(focusId) : isSlider ? EditOfSlider(focusId) : 0;
        if (other == 0)
            return CDialog::eventFilter(watched, event);
        FocusControl(other);
        m_consumedKeyUps << key;
        return true;
    }
    const bool direction =
        key == Qt::Key_Left || key == Qt::Key_Right || key == Qt::Key_Up || key == Qt::Key_Down;
    if (!direction && key != Qt::Key_Tab && key != Qt::Key_Backtab)
        return CDialog::eventFilter(watched, event);
    // Left and Right change the slider's value; only Up, Down and Tab leave it.
    if (isSlider && (key == Qt::Key_Left || key == Qt::Key_Right))
        return CDialog::eventFilter(watched, event);
    if (isEdit && (key == Qt::Key_Left || key == Qt::Key_Right)) {
        if (EditKeepsKey(Edit(focusId), key)) {
            m_consumedKeyUps << key;
            return true;
        }
        return CDialog::eventFilter(watched, event);
    }

    // The press counts as consumed even when the grid finds no target, so an arrow at a dead end
    // does not reach the control.
    int next = m_focusGrid.Move(focusId, key, keyEvent->modifiers());
    m_consumedKeyUps << key;
    if (next == 0)
        return true;
    // Into the palette from outside it, the focus returns to the basic button used last.
    if (IsBasicButton(next) && !IsBasicButton(focusId) && IsBasicButton(m_lastBasic))
        next = m_lastBasic;
    // Edits and sliders carry no mark, so only a colour button being left needs clearing, and this
    // must happen before FocusControl overwrites m_focusId.
    if (IsColorButton(m_focusId) && m_focusId != next)
        SetMark(m_focusId, false);
    FocusControl(next);
    return true;
}
