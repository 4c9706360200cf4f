// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "platform/ui/CommandTarget.h"
#include "platform/ui/Dialog.h"
#include "platform/ui/SoftKeyBar.h"
#include "res/ResourceIds.h"

#include <QFont>
#include <QPointer>

#include <memory>

class QCheckBox;
class QLineEdit;
class QListWidget;

// The Select Font dialog: the font families of this machine, a size from the list or typed
// (1 to 144 points), bold and italic, and a sample shown in the font as it is chosen.
class CFSDFontSelectDlg : public CDialog, public ICommandTarget
{
    Q_OBJECT

public:
    enum
    {
        IDC_SIZE_LIST = 1008,
        IDC_NAME_LIST = 1004,
        IDC_BOLD = 1011,
        IDC_ITALIC = 1012,
        IDC_SAMPLE = 1013,
        IDC_SIZE = 1014,
    };
    static constexpr int MIN_SIZE = 1;
    static constexpr int MAX_SIZE = 144;
    // The sizes offered in the list, in points.
    static const QList<int>& ListSizes();
    // The family names to list, from the toolkit's: a family installed from several
    // foundries comes as "Nimbus Sans [UKWN]", "Nimbus Sans [urw]" and so on, which are one
    // family to the user, so the foundry goes and each name is listed once.
    static QStringList FamilyNames(const QStringList& families);

    explicit CFSDFontSelectDlg(QWidget* parent = nullptr);

    // reference: the window whose font and screen resolution count (null: the parent);
    // sample: the text shown (null: the built-in sample); size in points or -1 for the
    // reference window's; bold and italic 0, 1 or -1 to keep the reference font's; face:
    // taken only when it is exactly one of the families listed.
    void SetUp(QWidget* reference, const QString& sample, int size, int bold, int italic,
               const QString& face);
    void SetModeValue(int mode) { m_mode = mode; }

    QString GetFaceName() const { return m_faceName; }
    int GetSize() const { return m_size; }
    bool IsBold() const { return m_font.weight() >= QFont::Bold; }
    bool IsItalic() const { return m_font.italic(); }
    // The font the sample shows now, or null before the first preview.
    const QFont* PreviewFont() const { return m_previewFont.get(); }

    void OnCommand(int id) override;

protected:
    bool OnInitDialog() override;
    void OnSize(int width, int height) override;
    void OnOK() override;

private:
    QListWidget* Names() const;
    QListWidget* Sizes() const;
    QLineEdit* SizeBox() const;
    int DotsPerInch() const;
    void Preview();
    // Shows the preview font in the sample, made smaller when the sample text at that size
    // is larger than the sample's place, so that the whole text shows the face.
    void FitSample();
    void OnSizeBoxChanged();
    // The font the controls describe now; false when the size box holds no size above 0.
    bool FontOfControls(QFont& font) const;
    void ShowBadSize();

    bool m_updating = false;
    QString m_sample;
    bool m_sampleGiven = false;
    int m_size = -1;
    int m_italic = -1;
    int m_bold = -1;
    int m_mode = 0;
    QPointer<QWidget> m_reference;
    std::unique_ptr<QFont> m_previewFont;
    QFont m_font;  // the font being built, then the result
    QString m_faceName;
    QString m_givenFace;
    CSoftKeyBar m_softKeyBar;
};
