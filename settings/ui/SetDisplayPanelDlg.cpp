// SPDX-License-Identifier: GPL-3.0-or-later
#include "settings/ui/SetDisplayPanelDlg.h"

#include "filesel/ui/controls/SelectionControls.h"
#include "filesel/ui/pickers/FSDColorSelectDlg.h"
#include "filesel/ui/pickers/FSDColorSwatch.h"
#include "filesel/ui/pickers/FSDFontSelectDlg.h"
#include "platform/clock/SystemClock.h"
#include "platform/resource/ResourceModule.h"
#include "platform/resource/TextFormat.h"
#include "platform/store/Profile.h"
#include "settings/DisplayFormat.h"
#include "settings/DisplayFormatList.h"
#include "settings/SettingNames.h"
#include "settings/ui/PanelAppearance.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QFontInfo>

#include <algorithm>

namespace {

using namespace SettingNames;

QString Section()
{
    return QLatin1String(SETTINGS_SECTION);
}

// The preview's format when the list has none to show.
const QString PREVIEW_FALLBACK_FORMAT = QStringLiteral("%0H%:%0M%:%0S%");

// The template's height without the preview rows, for screens that hide them.
constexpr int COMPACT_TEMPLATE_HEIGHT = 182;

// The list of a drop-down box opens wide enough for its longest entry.
void WidenList(QComboBox* box)
{
    // The width is measured from the entries present now, so the call belongs after the last
    // addItem.
    if (box)
        box->view()->setMinimumWidth(box->view()->sizeHintForColumn(0) + 8);
}

}  // namespace

CSetDisplayPanelDlg::CSetDisplayPanelDlg(CProfile& profile, const CDisplayFormatList* formats,
                                         QWidget* parent, const IClock* clock)
    : CSetDialogBase(IDD_SET_DISPLAY_PANEL, parent), m_profile(profile), m_formats(formats),
      m_preview(clock ? *clock : CSystemClock::Instance())
{
    CFSDStatic::RegisterControlClass();
    CFSDColorSwatch::RegisterControlClass();
    RegisterSelectionControlClasses();
}

CSetDisplayPanelDlg::~CSetDisplayPanelDlg() = default;

CFSDStatic* CSetDisplayPanelDlg::Preview() const
{
    return Item<CFSDStatic>(IDC_PREVIEW);
}

QComboBox* CSetDisplayPanelDlg::AlignBox() const
{
    return Item<QComboBox>(IDC_ALIGN);
}

QComboBox* CSetDisplayPanelDlg::FitBox() const
{
    return Item<QComboBox>(IDC_FIT_FONT);
}

bool CSetDisplayPanelDlg::OnInitDialog()
{
    CreateSoftKeyBar(IDR_MENUBAR_DISPLAY_PANEL);
    if (m_formatIndex == -1)
        m_formatIndex = m_formats ? std::max(0, m_formats->GetDisplayFormatIndex()) : 0;

    CFSDStatic* preview = Preview();
    QComboBox* fit = FitBox();
    if (fit) {
        fit->addItem(LoadResString(IDS_FIT_FIXED, QStringLiteral("Fixed")), FIT_FONT_FIXED);
        fit->addItem(LoadResString(IDS_FIT_AREA, QStringLiteral("Fit Area")), FIT_FONT_AREA);
        fit->addItem(LoadResString(IDS_FIT_OVERFLOW, QStringLiteral("Fit when Overflow")),
                     FIT_FONT_OVERFLOW);
        WidenList(fit);
    }

    const auto readInt = [this](const IntSetting& setting) {
        return m_profile.GetProfileInt(Section(), QLatin1String(setting.name),
                                       setting.defaultValue);
    };
    m_fontName = m_profile.GetProfileString(
        Section(), QLatin1String(PANEL_FONT_NAME.name),
        LoadResString(IDS_DEFAULT_FONT, QLatin1String(PANEL_FONT_NAME.defaultValue)));
    m_fontSize = readInt(PANEL_FONT_SIZE);
    if (m_fontSize < 1 || m_fontSize > MAX_FONT_SIZE)
        m_fontSize = PANEL_FONT_SIZE.defaultValue;
    m_bold = readInt(PANEL_FONT_BOLD) != 0;
    m_italic = readInt(PANEL_FONT_ITALIC) != 0;
    ApplyPreviewFont();
    ShowFontDescription();

    // A stored mode without an item of its own still rules the preview until OK stores the
    // item shown.
    const int fitMode = readInt(PANEL_FIT_FONT);
    if (preview)
        preview->SetFitMode(fitMode);
    if (fit) {
        const int item = fit->findData(fitMode);
        fit->setCurrentIndex(item >= 0 ? item : 0);
        connect(fit, &QComboBox::activated, this, [this] { OnFitChanged(); });
    }

    // Only the three colour bytes are a colour; a wild stored value keeps them.
    m_fontColor = COLORREF(readInt(PANEL_COLOR_FONT)) & 0xFFFFFF;
    m_backgroundColor = COLORREF(readInt(PANEL_COLOR_BACKGROUND)) & 0xFFFFFF;
    if (preview) {
        preview->SetTextColor(m_fontColor);
        preview->SetBkColor(m_backgroundColor);
    }
    UpdateSwatches();

    if (QComboBox* align = AlignBox()) {
        align->addItem(LoadResString(IDS_ALIGN_LEFT, QStringLiteral("****")), SS_LEFT);
        align->addItem(LoadResString(IDS_ALIGN_CENTER, QStringLiteral("****")), SS_CENTER);
        align->addItem(LoadResString(IDS_ALIGN_RIGHT, QStringLiteral("****")), SS_RIGHT);
        const int item = align->findData(readInt(PANEL_TEXT_ALIGN));
        align->setCurrentIndex(item >= 0 ? item : align->findData(int(SS_CENTER)));
        WidenList(align);
        connect(align, &QComboBox::activated, this, [this] { OnAlignChanged(); });
        OnAlignChanged();
    }

    SetupFocusGrid(1, {IDC_FONT_BUTTON, IDC_FONT_COLOR_BUTTON, IDC_BACKGROUND_BUTTON, IDC_ALIGN,
                       IDC_FIT_FONT, IDC_DISPLAY});

    m_preview.Start(GetSafeHwnd());
    UpdatePreview();

    OnSize(width(), height());
    SetModified(false);
    if (QWidget* button = GetDlgItem(IDC_FONT_BUTTON))
        button->setFocus();
    return true;
}

void CSetDisplayPanelDlg::ShowFontDescription()
{
    // The name of the font the preview draws: a stored face that is not installed is drawn
    // in a fallback, and naming the stored face would tell the user of a font they do not see.
    const QString drawn = m_previewFont ? QFontInfo(*m_previewFont).family() : QString();
    SetDlgItemText(
        IDC_FONT_NAME,
        CTextFormat::Format(LoadResString(IDS_FONT_DESCRIPTION, QStringLiteral("%s (%dpt)")),
                            {drawn.isEmpty() ? m_fontName : drawn, m_fontSize}));
}

void CSetDisplayPanelDlg::ApplyPreviewFont()
{
    CFSDStatic* preview = Preview();
    if (!preview)
        return;
    std::unique_ptr<QFont> font =
        CreatePanelFont(preview, m_fontName, m_fontSize, m_bold, m_italic);
    // Without a new font the preview keeps the one it has.
    if (!font)
        return;
    m_previewFont = std::move(font);
    preview->setFont(*m_previewFont);
    preview->Redraw();
}

void CSetDisplayPanelDlg::UpdateSwatches()
{
    if (auto* swatch = Item<CFSDColorSwatch>(IDC_FONT_COLOR))
        swatch->SetColor(m_fontColor);
    if (auto* swatch = Item<CFSDColorSwatch>(IDC_BACKGROUND))
        swatch->SetColor(m_backgroundColor);
}

void CSetDisplayPanelDlg::ChooseFont()
{
    CFSDFontSelectDlg chooser(this);
    chooser.SetUp(this, QString(), m_fontSize, m_bold ? 1 : 0, m_italic ? 1 : 0, m_fontName);
    chooser.SetModeValue(CHOOSER_MODE);
    if (chooser.DoModal() == IDOK) {
        m_fontName = chooser.GetFaceName();
        // The chooser takes any size above 0 by OK; the panels keep to sizes a font can have.
        m_fontSize = std::clamp(chooser.GetSize(), 1, int(MAX_FONT_SIZE));
        m_bold = chooser.IsBold();
        m_italic = chooser.IsItalic();
        ApplyPreviewFont();
        ShowFontDescription();
        SetModified();
    }
    if (QWidget* button = GetDlgItem(IDC_FONT_BUTTON))
        button->setFocus();
}

void CSetDisplayPanelDlg::ChooseColor(bool background)
{
    const auto readInt = [this](const QString& name, int fallback) {
        return m_profile.GetProfileInt(Section(), name, fallback);
    };
    const int count =
        readInt(QLatin1String(CUSTOM_COLOR_COUNT.name), CUSTOM_COLOR_COUNT.defaultValue);
    std::array<uint32_t, CUSTOM_COLOR_MAX> colors{};
    // The stored names count from 1 and the array from 0, so colors[0] comes from
    // CustomColorName(1). All slots are read, whatever the stored count, and a missing one gets
    // the default colour.
    for (int i = 0; i < CUSTOM_COLOR_MAX; ++i)
        colors[size_t(i)] = uint32_t(readInt(CustomColorName(i + 1), CUSTOM_COLOR_DEFAULT));

    CFSDColorSelectDlg chooser(&m_profile, this);
    chooser.SetColor(background ? m_backgroundColor : m_fontColor);
    chooser.SetModeValue(CHOOSER_MODE);
    chooser.SetRecentColors(count, colors.data());
    if (chooser.DoModal() == IDOK) {
        // Keeps the three low bytes: 0x01FF8040 becomes 0xFF8040.
        const COLORREF color = chooser.GetColor() & 0xFFFFFF;
        // The recent colours are the chooser's own: they are kept whatever this dialog's
        // end, and those past the new count keep what was stored.
        const int recent = chooser.GetRecentCount();
        m_profile.WriteProfileInt(Section(), QLatin1String(CUSTOM_COLOR_COUNT.name), recent);
        for (int i = 0; i < recent; ++i)
            m_profile.WriteProfileInt(Section(), CustomColorName(i + 1),
                                      int(chooser.GetRecentColor(i)));
        CFSDStatic* preview = Preview();
        if (background) {
            m_backgroundColor = color;
            if (preview)
                preview->SetBkColor(color);
        } else {
            m_fontColor = color;
            if (preview)
                preview->SetTextColor(color);
        }
        UpdateSwatches();
        update();
        if (preview)
            preview->Redraw();
        SetModified();
    }
    if (QWidget* button = GetDlgItem(background ? IDC_BACKGROUND_BUTTON : IDC_FONT_COLOR_BUTTON))
        button->setFocus();
}

void CSetDisplayPanelDlg::OnAlignChanged()
{
    QComboBox* align = AlignBox();
    // A box with no selection has index -1; m_align then keeps its earlier value.
    if (!align || align->currentIndex() < 0)
        return;
    m_align = align->currentData().toInt();
    if (CFSDStatic* preview = Preview()) {
        preview->SetAlignment(m_align);
        preview->Redraw();
    }
    SetModified();
}

// The mode is not kept in a member: OnApply reads it from the box again.
void CSetDisplayPanelDlg::OnFitChanged()
{
    QComboBox* fit = FitBox();
    if (!fit || fit->currentIndex() < 0)
        return;
    if (CFSDStatic* preview = Preview()) {
        preview->SetFitMode(fit->currentData().toInt());
        preview->update();
    }
    SetModified();
}

// Steps to the next row and wraps round: with 3 formats, index 2 becomes 3 and then 0. With no
// formats the index returns to 0. The text is not redrawn here; the next timer tick shows the new
// format.
void CSetDisplayPanelDlg::NextFormat()
{
    const int count = m_formats ? m_formats->GetDisplayFormatCount() : 0;
    ++m_formatIndex;
    if (m_formatIndex >= count)
        m_formatIndex = 0;
}

void CSetDisplayPanelDlg::OnControlCommand(int id)
{
    switch (id) {
    case IDC_FONT_BUTTON:
        ChooseFont();
        break;
    case IDC_FONT_COLOR_BUTTON:
        ChooseColor(false);
        break;
    case IDC_BACKGROUND_BUTTON:
        ChooseColor(true);
        break;
    case IDC_DISPLAY:
        NextFormat();
        break;
    default:
        break;
    }
}

bool CSetDisplayPanelDlg::OnApply()
{
    const auto write = [this](const IntSetting& setting, int value) {
        m_profile.WriteProfileInt(Section(), QLatin1String(setting.name), value);
    };
    write(PANEL_COLOR_FONT, int(m_fontColor));
    write(PANEL_COLOR_BACKGROUND, int(m_backgroundColor));
    write(PANEL_TEXT_ALIGN, m_align);
    m_profile.WriteProfileString(Section(), QLatin1String(PANEL_FONT_NAME.name), m_fontName);
    write(PANEL_FONT_SIZE, m_fontSize);
    write(PANEL_FONT_BOLD, m_bold ? 1 : 0);
    write(PANEL_FONT_ITALIC, m_italic ? 1 : 0);
    // Without a selected item the stored fit mode is left untouched.
    if (QComboBox* fit = FitBox(); fit && fit->currentIndex() >= 0)
        write(PANEL_FIT_FONT, fit->currentData().toInt());
    return true;
}

void CSetDisplayPanelDlg::OnTimer(uint32_t id)
{
    if (id == CFormatPreview::TIMER_ID)
        UpdatePreview();
}

void CSetDisplayPanelDlg::UpdatePreview()
{
    const QString* format = m_formats ? m_formats->GetDisplayFormat(m_formatIndex) : nullptr;
    m_preview.Update(Preview(), format && !format->isEmpty() ? *format : PREVIEW_FALLBACK_FORMAT);
}

bool CSetDisplayPanelDlg::PreviewShown() const
{
    // Depends on the height of the screen, not of the dialog, so resizing the dialog does not hide
    // or show the preview.
    return ScreenSize().height() >= PREVIEW_MIN_SCREEN_HEIGHT;
}

void CSetDisplayPanelDlg::OnSize(int width, int height)
{
    CSetDialogBase::OnSize(width, height);
    // A size can arrive before the controls exist; only the base class handles it then.
    if (!IsCreated())
        return;
    const bool shown = PreviewShown();
    for (int id : {IDC_PREVIEW_LABEL, IDC_DISPLAY, IDC_PREVIEW}) {
        if (QWidget* control = GetDlgItem(id))
            control->setVisible(shown);
    }
    // The rows keep their proportions but every control takes the whole width; without the
    // preview the other rows share the whole height.
    DialogTemplate form = Template();
    // form is a local copy, so the template itself keeps its full height for the next call.
    if (!shown)
        form.size.setHeight(COMPACT_TEMPLATE_HEIGHT);
    const QRect area = TemplateArea();
    // Guards the division by the template width below.
    if (form.size.width() <= 0 || form.size.height() <= 0)
        return;
    // Height that keeps the template's proportions at the full width. A 300 by 200 template in a
    // 600 by 500 area gives 600 * 200 / 300 = 400, leaving 100 for the preview. In an area only
    // 350 high the rows are squeezed into 350 and nothing is left over.
    const int proportional = area.width() * form.size.height() / form.size.width();
    const QRect fitted(area.topLeft(), QSize(area.width(), std::min(area.height(), proportional)));
    const BuiltControls& controls = Controls();
    // Template entries and built controls are paired by position; the smaller count keeps both
    // indexes in range.
    const int n = std::min<int>(form.controls.size(), controls.all.size());
    for (int i = 0; i < n; ++i)
        controls.all[i]->setGeometry(
            CDialogBuilder::ScaleRect(form.controls[i].rect, form.size, fitted, false));
    // The height left over below goes to the preview.
    const int extra = area.height() - fitted.height();
    // Has to follow the loop, which first resets the preview to its scaled place. Otherwise the
    // extra height would add up with each resize.
    if (QWidget* preview = GetDlgItem(IDC_PREVIEW); shown && extra > 0 && preview)
        preview->setGeometry(preview->geometry().adjusted(0, 0, 0, extra));
}

void CSetDisplayPanelDlg::done(int result)
{
    m_preview.Stop();
    CSetDialogBase::done(result);
}
