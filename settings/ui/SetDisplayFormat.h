#pragma once

#include "count/TimerEngine.h"
#include "settings/DisplayFormatEdit.h"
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
        IDD = 210,
        IDR_MENUBAR = 133,
        IDC_FORMAT_EDIT = 1046,
        IDC_OPTIONS = 1139,
        IDC_KEYWORD_LABEL = 1077,
        IDC_KEYWORD = 1075,
        IDC_INSERT = 1073,
        IDC_HELP = 1076,
        IDC_FORMATS = 1045,
        IDC_PREVIEW = 1000,
    };
    // The commands of the menu bar.
    enum
    {
        ID_FORMAT_NEW = 32825,
        ID_FORMAT_DELETE = 32824,
        ID_FORMAT_UP = 32885,
        ID_FORMAT_DOWN = 32887,
        ID_KEYWORD_OPTIONS = 32881,
        ID_KEYWORD_HELP = 32883,
        ID_KEYWORD_INSERT = 32880,
        ID_EDIT_COPY = 0xE122,
        ID_EDIT_CUT = 0xE123,
        ID_EDIT_PASTE = 0xE125,
        ID_EDIT_UNDO = 0xE12B,
    };
    enum : unsigned
    {
        IDS_HELP_BRIEF_TITLE = 30052,
        IDS_DISCARD = 35000,
        IDS_NO_KEYWORD = 35002,
        IDS_DELETE = 35003,
        IDS_DELETE_MODIFIED = 35005,
        IDS_LAST_ONE = 40002,
    };
    // The preview: a count-down of two hours less some seconds with an hour of earlier
    // running, so every keyword shows a value of its own.
    static constexpr uint32_t PREVIEW_INTERVAL_MS = 500;
    static constexpr int32_t PREVIEW_ACCUMULATED_MS = 3585000;
    static constexpr uint32_t PREVIEW_COUNT_MS = 7215000;
    static constexpr uint32_t PREVIEW_TIMER_ID = 1;
    // Space between the list and the control above it, in pixels.
    static constexpr int LIST_GAP = 5;

    // The dialog opens on row currentIndex of the stored list (the application's current
    // format); the default list follows languageId. The preview runs on clock.
    CSetDisplayFormat(CProfile& profile, int currentIndex, int languageId,
                      QWidget* parent = nullptr, const IClock* clock = nullptr);
    ~CSetDisplayFormat() override;

    const CDisplayFormatEdit& Formats() const { return m_formats; }
    bool KeywordOptionsShown() const { return m_optionsShown; }
    const CTimerEngine& PreviewEngine() const { return m_engine; }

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
    void StopPreview();

    CProfile& m_profile;
    int m_languageId;
    int m_initialIndex = 0;
    CDisplayFormatEdit m_formats;
    bool m_optionsShown = true;
    bool m_editModified = false;  // the edit box changed since its row was loaded
    int m_savedStart = 0;
    int m_savedEnd = 0;
    bool m_filling = false;  // the code, not the user, changes the list or the edit box
    CTimerEngine m_engine;
    std::unique_ptr<QFont> m_previewFont;
    QString m_previewText;
    QString m_expanded;
    bool m_destroyed = false;
};
