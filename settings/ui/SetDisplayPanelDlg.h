// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "res/ResourceIds.h"
#include "settings/ui/FSDStatic.h"
#include "settings/ui/FormatPreview.h"
#include "settings/ui/SetDialogBase.h"

#include <QFont>

#include <array>
#include <memory>

class CDisplayFormatList;
class CProfile;
class IClock;
class QComboBox;

// The Display Panel dialog: the font, the text and background colours, the alignment and
// the font size mode of the count display, with a preview that counts on an engine of its
// own and steps through the user's display formats. The font and colours are chosen in the
// font and colour choosers; the chooser's recent colours are stored as soon as it closes
// with OK, everything else only by OK here.
class CSetDisplayPanelDlg : public CSetDialogBase
{
    Q_OBJECT

public:
    enum
    {
        IDC_PREVIEW = 1000,
        IDC_DISPLAY = 1001,
        IDC_FONT_COLOR_BUTTON = 1048,
        IDC_BACKGROUND_BUTTON = 1049,
        IDC_FONT_BUTTON = 1051,
        IDC_FONT_NAME = 1060,
        IDC_FONT_COLOR = 1061,
        IDC_BACKGROUND = 1062,
        IDC_ALIGN = 1063,
        IDC_FIT_FONT = 1131,
        IDC_FIT_FONT_LABEL = 1142,
        IDC_PREVIEW_LABEL = 1153,
    };
    // Below this screen height the preview, its label and the Display button are hidden.
    static constexpr int PREVIEW_MIN_SCREEN_HEIGHT = 320;
    // The mode value the choosers are opened with.
    static constexpr int CHOOSER_MODE = 2;
    // The largest font size the dialog keeps, in points; a stored size outside 1 to this
    // opens on the default size.
    static constexpr int MAX_FONT_SIZE = 3000;

    // formats gives the preview its formats and the format shown first (null: the fallback
    // format only); the preview runs on clock.
    CSetDisplayPanelDlg(CProfile& profile, const CDisplayFormatList* formats,
                        QWidget* parent = nullptr, const IClock* clock = nullptr);
    ~CSetDisplayPanelDlg() override;

    COLORREF FontColor() const { return m_fontColor; }
    COLORREF BackgroundColor() const { return m_backgroundColor; }
    int Alignment() const { return m_align; }
    int PreviewFormatIndex() const { return m_formatIndex; }
    const CTimerEngine& PreviewEngine() const { return m_preview.Engine(); }
    CFSDStatic* Preview() const;

protected:
    bool OnInitDialog() override;
    bool OnApply() override;
    void OnControlCommand(int id) override;
    void OnTimer(uint32_t id) override;
    void OnSize(int width, int height) override;
    void done(int result) override;

private:
    QComboBox* AlignBox() const;
    QComboBox* FitBox() const;
    void ShowFontDescription();
    void ApplyPreviewFont();
    void ChooseFont();
    void ChooseColor(bool background);
    void OnAlignChanged();
    void OnFitChanged();
    void NextFormat();
    void UpdatePreview();
    void UpdateSwatches();
    bool PreviewShown() const;

    CProfile& m_profile;
    const CDisplayFormatList* m_formats;
    QString m_fontName;
    int m_fontSize = 32;
    bool m_bold = false;
    bool m_italic = false;
    COLORREF m_fontColor = 0x000000;
    COLORREF m_backgroundColor = 0xFFFFFF;
    int m_align = SS_CENTER;
    std::unique_ptr<QFont> m_previewFont;
    int m_formatIndex = -1;
    CFormatPreview m_preview;
};
