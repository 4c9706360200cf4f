// SPDX-License-Identifier: GPL-3.0-or-later
#include "filesel/ui/pickers/FSDFontSelectDlg.h"

#include "platform/ui/MessageBox.h"

#include <QCheckBox>
#include <QFontDatabase>
#include <QFontInfo>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QRegularExpression>
#include <QSet>

#include <cstdlib>

namespace {

// The number of a size text: 0 for a text that is not a number, and never past what an int
// holds however many digits are typed.
int SizeNumber(const QString& text)
{
    bool ok = false;
    const qlonglong value = text.trimmed().toLongLong(&ok);
    // A run of digits too long for 64 bits also fails the conversion and counts as 0, so the
    // callers refuse it like any text that is no number.
    if (!ok)
        return 0;
    return int(std::clamp<qlonglong>(value, -1000000, 1000000));
}

// The character height in pixels of a size in points at a resolution, as the platform
// rounds it: toward zero.
int PixelsOf(int points, int dpi)
{
    // The product is made in 64 bits so that no size let through by SizeNumber can overflow it. 11
    // points at 96 dpi are 1056 / 72, or 14 pixels; the result stops at 65535.
    return int(std::min<qlonglong>(qlonglong(dpi) * points / 72, 0xFFFF));
}

}  // namespace

QStringList CFSDFontSelectDlg::FamilyNames(const QStringList& families)
{
    // Takes one bracketed ending with the spaces before it; brackets earlier in a name stay.
    static const QRegularExpression foundry(QStringLiteral("\\s*\\[[^\\[\\]]*\\]$"));
    QStringList names;
    QSet<QString> seen;
    for (const QString& family : families) {
        const QString name = QString(family).remove(foundry).trimmed();
        // Names left empty are dropped, and the first of several equal names keeps its place in
        // the order.
        if (name.isEmpty() || seen.contains(name))
            continue;
        seen.insert(name);
        names << name;
    }
    return names;
}

const QList<int>& CFSDFontSelectDlg::ListSizes()
{
    static const QList<int> sizes = {7,  8,  9,  10, 11, 12, 14, 16, 18,
                                     20, 22, 24, 26, 28, 36, 48, 72};
    return sizes;
}

CFSDFontSelectDlg::CFSDFontSelectDlg(QWidget* parent) : CDialog(IDD_FONT_SELECT, parent) {}

// Only stores the wishes; OnInitDialog applies them, so this has to be called before the dialog
// runs.
void CFSDFontSelectDlg::SetUp(QWidget* reference, const QString& sample, int size, int bold,
                              int italic, const QString& face)
{
    m_reference = reference;
    m_sampleGiven = !sample.isNull();
    m_sample = sample;
    m_size = size;
    m_bold = bold;
    m_italic = italic;
    m_givenFace = face;
}

QListWidget* CFSDFontSelectDlg::Names() const
{
    return Item<QListWidget>(IDC_NAME_LIST);
}

QListWidget* CFSDFontSelectDlg::Sizes() const
{
    return Item<QListWidget>(IDC_SIZE_LIST);
}

QLineEdit* CFSDFontSelectDlg::SizeBox() const
{
    return Item<QLineEdit>(IDC_SIZE);
}

// The weak pointer turns null when the reference window is destroyed, and the dialog's own
// resolution then serves. The result is at least 1, as OnInitDialog divides by it.
int CFSDFontSelectDlg::DotsPerInch() const
{
    const QWidget* reference = m_reference ? m_reference.data() : this;
    return std::max(1, reference->logicalDpiY());
}

bool CFSDFontSelectDlg::OnInitDialog()
{
    // While this is set Preview returns at once, so filling the controls builds no half-set
    // preview font.
    m_updating = true;
    if (m_softKeyBar.Create(this, IDR_MENUBAR_OK_CANCEL))
        SetBottomReserve(m_softKeyBar.Height());
    if (!m_reference)
        m_reference = parentWidget() ? parentWidget() : this;

    QListWidget* names = Names();
    if (names) {
        names->setSortingEnabled(false);
        names->addItems(FamilyNames(QFontDatabase::families()));
        names->sortItems();
    }

    // The reference window's font gives the defaults.
    const int dpi = DotsPerInch();
    m_font = m_reference->font();
    if (m_font.family().isEmpty())
        m_font = QFont(LoadResString(IDS_DEFAULT_FACE, QStringLiteral("Tahoma")));
    // pixelSize() is -1 for a font set in points; QFontInfo then gives the pixels of the font
    // really used.
    int pixels = m_font.pixelSize() > 0 ? m_font.pixelSize() : QFontInfo(m_font).pixelSize();
    if (pixels <= 0)
        pixels = PixelsOf(11, dpi);
    // Pixels back to points, rounded toward zero: 16 pixels at 96 dpi give 1152 / 96, or 12
    // points.
    const int defaultSize = std::abs(pixels * 72 / dpi);
    if (m_size == -1)
        m_size = defaultSize;
    else
        m_font.setPixelSize(std::max(1, PixelsOf(std::abs(m_size), dpi)));

    QString face = m_font.family();
    if (!m_givenFace.isEmpty() && names &&
        !names->findItems(m_givenFace, Qt::MatchExactly | Qt::MatchCaseSensitive).isEmpty())
        face = m_givenFace;
    m_font.setFamily(face);
    if (m_bold == 0 || m_bold == 1)
        m_font.setWeight(m_bold == 1 ? QFont::Bold : QFont::Normal);
    if (m_italic == 0 || m_italic == 1)
        m_font.setItalic(m_italic == 1);
    m_faceName = face;

    if (names && names->count() > 0) {
        // The prefix search ignores case and may match several families: "DejaVu Sans" also finds
        // "DejaVu Sans Mono". The lowest row wins, which in the sorted list is the shorter name.
        // With no match the first family is taken, and the preview then uses it.
        const QList<QListWidgetItem*> matches = names->findItems(face, Qt::MatchStartsWith);
        QListWidgetItem* item = matches.isEmpty() ? names->item(0) : matches.first();
        // The first entry in list order, whichever item the search gave first.
        for (QListWidgetItem* match : matches) {
            if (names->row(match) < names->row(item))
                item = match;
        }
        names->setCurrentItem(item);
        names->scrollToItem(item);
    }
    if (QListWidget* sizes = Sizes()) {
        for (int size : ListSizes())
            sizes->addItem(QString::number(size));
        // A size that is not in the list, such as 13, selects nothing and shows only in the box.
        const QList<QListWidgetItem*> found =
            sizes->findItems(QString::number(m_size), Qt::MatchExactly);
        if (!found.isEmpty())
            sizes->setCurrentItem(found.first());
    }
    if (QLineEdit* box = SizeBox()) {
        box->setText(QString::number(m_size));
        // Called by hand because the signal is connected only on the next line. It reports a
        // starting size outside 1 to 144, while its preview is still held back.
        OnSizeBoxChanged();
        connect(box, &QLineEdit::textChanged, this, [this] { OnSizeBoxChanged(); });
    }
    if (auto* bold = Item<QCheckBox>(IDC_BOLD))
        bold->setChecked(m_font.weight() > 699);
    if (auto* italic = Item<QCheckBox>(IDC_ITALIC))
        italic->setChecked(m_font.italic());

    if (!m_sampleGiven || m_sample.isEmpty())
        m_sample = LoadResString(IDS_SAMPLE, QStringLiteral("abc XYZ 012"));
    SetDlgItemText(IDC_SAMPLE, m_sample);

    if (names)
        connect(names, &QListWidget::currentRowChanged, this, [this] { Preview(); });
    if (QListWidget* sizes = Sizes()) {
        connect(sizes, &QListWidget::currentItemChanged, this, [this](QListWidgetItem* item) {
            if (!item || m_updating)
                return;
            // The size is read from the box and not from the list, so a choice in the list has to
            // be written there first.
            SetDlgItemText(IDC_SIZE, item->text());
            Preview();
        });
    }
    // Lowered only when the controls are filled, so that the first Preview sees them all.
    m_updating = false;
    Preview();
    if (names)
        names->setFocus();
    return true;
}

void CFSDFontSelectDlg::ShowBadSize()
{
    ShowMessageBox(this, IDS_BAD_SIZE, MbIcon::Stop, MbButtons::Ok,
                   QStringLiteral("Invalid Font Size."));
}

void CFSDFontSelectDlg::OnSizeBoxChanged()
{
    const QString text = GetDlgItemText(IDC_SIZE).trimmed();
    // An empty box stays silent so that the user can clear it and type anew; OnOK refuses it. A
    // size out of range shows the message and leaves the last preview in place.
    if (text.isEmpty())
        return;
    const int size = SizeNumber(text);
    if (size < MIN_SIZE || size > MAX_SIZE) {
        ShowBadSize();
        return;
    }
    Preview();
}

bool CFSDFontSelectDlg::FontOfControls(QFont& font) const
{
    const int size = SizeNumber(GetDlgItemText(IDC_SIZE));
    if (size <= 0)
        return false;
    // Starting from m_font keeps the properties that no control describes.
    font = m_font;
    if (QListWidget* names = Names()) {
        if (QListWidgetItem* item = names->currentItem())
            font.setFamily(item->text());
    }
    font.setPixelSize(std::max(1, PixelsOf(size, DotsPerInch())));
    auto* italic = Item<QCheckBox>(IDC_ITALIC);
    auto* bold = Item<QCheckBox>(IDC_BOLD);
    font.setItalic(italic && italic->isChecked());
    font.setWeight(bold && bold->isChecked() ? QFont::Bold : QFont::Normal);
    return true;
}

void CFSDFontSelectDlg::Preview()
{
    if (m_updating)
        return;
    QFont font;
    if (!FontOfControls(font))
        return;
    m_previewFont = std::make_unique<QFont>(font);
    FitSample();
}

void CFSDFontSelectDlg::FitSample()
{
    auto* sample = Item<QLabel>(IDC_SAMPLE);
    if (!sample || !m_previewFont)
        return;
    // Works on a copy, so m_previewFont keeps the chosen size and a larger sample area can show it
    // again after OnSize.
    QFont shown = *m_previewFont;
    const QSize room = sample->contentsRect().size() - QSize(4, 2);
    const QString text = sample->text();
    if (!text.isEmpty() && room.width() > 0 && room.height() > 0) {
        const auto fits = [&](const QFont& font) {
            const QFontMetrics metrics(font);
            return metrics.horizontalAdvance(text) <= room.width() &&
                   metrics.height() <= room.height();
        };
        const int pixels = QFontInfo(shown).pixelSize();
        if (!fits(shown) && pixels > 1) {
            const QFontMetrics metrics(shown);
            // The tighter of the two ratios gives a first guess: a text 400 wide in a room of 200
            // at 30 pixels has a share of 0.5 and starts at 15.
            const double share =
                std::min(double(room.width()) / std::max(1, metrics.horizontalAdvance(text)),
                         double(room.height()) / std::max(1, metrics.height()));
            int size = std::max(1, int(pixels * share));
            shown.setPixelSize(size);
            // Text widths do not scale exactly with the size, so the guess is lowered pixel by
            // pixel until the text fits or the size is 1.
            while (size > 1 && !fits(shown))
                shown.setPixelSize(--size);
        }
    }
    sample->setFont(shown);
    sample->update();
}

void CFSDFontSelectDlg::OnSize(int width, int height)
{
    CDialog::OnSize(width, height);
    FitSample();
}

void CFSDFontSelectDlg::OnCommand(int id)
{
    if (id == IDC_BOLD || id == IDC_ITALIC)
        Preview();
    else
        CDialog::OnCommand(id);
}

void CFSDFontSelectDlg::OnOK()
{
    const int size = SizeNumber(GetDlgItemText(IDC_SIZE));
    // The box may be empty or hold no number, which SizeNumber turns into 0; the dialog then stays
    // open.
    if (size <= 0) {
        ShowBadSize();
        return;
    }
    m_size = size;
    QFont font;
    if (m_previewFont)
        font = *m_previewFont;
    else if (!FontOfControls(font))
        font = m_font;
    m_font = font;
    m_faceName = font.family();
    EndDialog(IDOK);
}
