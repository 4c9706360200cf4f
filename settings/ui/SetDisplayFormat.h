// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "res/ResourceIds.h"
#include "settings/DisplayFormatEdit.h"
#include "settings/ui/FormatPreview.h"
#include "settings/ui/SetDialogBase.h"

#include <QFont>

#include <memory>

class CFSDStatic;
class CProfile;
class IClock;
class QComboBox;
class QLineEdit;
class QTreeWidget;

// The Display Format dialog: the user's list of display formats, one per row, with the row
// being edited in a text box above it, keywords to insert from a list with a short help on
// each, and a preview of the edited format on a count of its own, drawn as the panels draw
// theirs. OK stores the list and the chosen row; the keyword options' state is stored on
// every close.
class CSetDisplayFormat : public CSetDialogBase
{
    Q_OBJECT

public:
    enum
    {
        IDC_FORMAT_EDIT = 1046,
        IDC_OPTIONS = 1139,
        IDC_KEYWORD_LABEL = 1077,
        IDC_KEYWORD = 1075,
        IDC_INSERT = 1073,
        IDC_HELP = 1076,
        IDC_FORMATS = 1045,
        IDC_PREVIEW = 1000,
    };
    // Space between the list and the control above it, in pixels.
    static constexpr int LIST_GAP = 5;

    // The dialog opens on row currentIndex of the stored list (the application's current
    // format); the default list follows languageId. The preview runs on clock.
    CSetDisplayFormat(CProfile& profile, int currentIndex, int languageId,
                      QWidget* parent = nullptr, const IClock* clock = nullptr);
    ~CSetDisplayFormat() override;

    const CDisplayFormatEdit& Formats() const { return m_formats; }
    bool KeywordOptionsShown() const { return m_optionsShown; }
    const CTimerEngine& PreviewEngine() const { return m_preview.Engine(); }

    void OnUpdateCommand(CCmdUI& cmdUI) override;
    void OnCommand(int id) override;

protected:
    bool OnInitDialog() override;
    bool OnApply() override;
    void OnControlCommand(int id) override;
    void OnTimer(uint32_t id) override;
    void OnSize(int width, int height) override;
    void done(int result) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QLineEdit* Edit() const;
    QTreeWidget* List() const;
    QComboBox* Keywords() const;

    void FillList();
    void SelectRow(int row);
    void EnterRow(int row);
    // True when the row may be left: the edited format shows a time, or the user keeps it.
    bool MayLeaveRow();
    void LayoutKeywordOptions();
    void ToggleKeywordOptions();
    void InsertKeyword();
    void ShowHelpBrief();
    void OnEditChanged(const QString& text);
    void NewFormat();
    void DeleteFormat();
    void MoveFormat(bool up);
    void UpdatePreview();

    CProfile& m_profile;
    int m_languageId;
    int m_initialIndex = 0;
    CDisplayFormatEdit m_formats;
    bool m_optionsShown = true;
    bool m_editModified = false;  // the edit box changed since its row was loaded
    int m_savedStart = 0;
    int m_savedEnd = 0;
    bool m_filling = false;  // the code, not the user, changes the list or the edit box
    CFormatPreview m_preview;
    std::unique_ptr<QFont> m_previewFont;
    bool m_destroyed = false;
};
