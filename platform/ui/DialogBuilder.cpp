// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/ui/DialogBuilder.h"

#include "platform/ui/SpinArrows.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <QSpinBox>
#include <QStyle>
#include <QStyleOptionComboBox>
#include <QTreeWidget>

#include <algorithm>
#include <cmath>

namespace {

bool IsUniform(const DialogTemplate& dialog)
{
    return dialog.style.contains(QLatin1String("uniform"));
}

// The map is built on first use, so a factory can be registered during static initialisation,
// whatever the order of the source files.
QHash<QString, CDialogBuilder::Factory>& Factories()
{
    static QHash<QString, CDialogBuilder::Factory> factories;
    return factories;
}

// Words are tested in turn, so right beats center and center beats left. An axis without a word
// keeps its half of the fallback: center over a fallback of left and top gives centred at the top.
// Only whole words match, so vcenter does not count as center.
Qt::Alignment AlignmentOf(const QStringList& style, Qt::Alignment fallback)
{
    Qt::Alignment horizontal = fallback & Qt::AlignHorizontal_Mask;
    if (style.contains(QLatin1String("left")))
        horizontal = Qt::AlignLeft;
    if (style.contains(QLatin1String("center")))
        horizontal = Qt::AlignHCenter;
    if (style.contains(QLatin1String("right")))
        horizontal = Qt::AlignRight;
    Qt::Alignment vertical = style.contains(QLatin1String("vcenter"))
                                 ? Qt::AlignVCenter
                                 : (fallback & Qt::AlignVertical_Mask);
    return horizontal | vertical;
}

QWidget* MakeStandard(const ControlTemplate& c, QWidget* parent)
{
    const QString& cls = c.cls;
    const QStringList& style = c.style;
    if (cls == QLatin1String("button")) {
        auto* button = new QPushButton(c.text, parent);
        button->setDefault(style.contains(QLatin1String("default")));
        button->setAutoDefault(false);
        return button;
    }
    if (cls == QLatin1String("checkbox"))
        return new QCheckBox(c.text, parent);
    if (cls == QLatin1String("radio"))
        return new QRadioButton(c.text, parent);
    if (cls == QLatin1String("groupbox"))
        return new QGroupBox(c.text, parent);
    if (cls == QLatin1String("label") || cls == QLatin1String("icon")) {
        auto* label = new QLabel(c.text, parent);
        const bool wrap =
            style.contains(QLatin1String("wordwrap")) || style.contains(QLatin1String("multiline"));
        // A text of several lines starts at the top of its box, as the platform's does.
        label->setAlignment(
            AlignmentOf(style, Qt::AlignLeft | (wrap ? Qt::AlignTop : Qt::AlignVCenter)));
        label->setWordWrap(wrap);
        if (style.contains(QLatin1String("border")))
            label->setFrameShape(QFrame::Box);
        return label;
    }
    if (cls == QLatin1String("edit")) {
        if (style.contains(QLatin1String("multiline"))) {
            auto* edit = new QPlainTextEdit(c.text, parent);
            edit->setReadOnly(style.contains(QLatin1String("readonly")));
            return edit;
        }
        auto* edit = new QLineEdit(c.text, parent);
        edit->setReadOnly(style.contains(QLatin1String("readonly")));
        edit->setAlignment(AlignmentOf(style, Qt::AlignLeft | Qt::AlignVCenter));
        if (style.contains(QLatin1String("password")))
            edit->setEchoMode(QLineEdit::Password);
        if (style.contains(QLatin1String("number")))
            edit->setInputMethodHints(Qt::ImhDigitsOnly);
        return edit;
    }
    if (cls == QLatin1String("combobox"))
        return new QComboBox(parent);
    if (cls == QLatin1String("listbox"))
        return new QListWidget(parent);
    if (cls == QLatin1String("listview")) {
        auto* view = new QTreeWidget(parent);
        view->setRootIsDecorated(false);
        return view;
    }
    if (cls == QLatin1String("treeview")) {
        auto* view = new QTreeWidget(parent);
        view->header()->hide();
        return view;
    }
    if (cls == QLatin1String("trackbar"))
        return new QSlider(
            style.contains(QLatin1String("vertical")) ? Qt::Vertical : Qt::Horizontal, parent);
    if (cls == QLatin1String("spin"))
        return new CSpinArrows(style.contains(QLatin1String("autobuddy"))
                                   ? CSpinArrows::Look::ArrowsOnly
                                   : CSpinArrows::Look::SpinBox,
                               parent);
    return nullptr;
}

// The smallest a label's font is made to fit its text, as a share of the dialog's font.
constexpr qreal MIN_LABEL_SCALE = 0.75;
// The smallest for the items of a drop-down or a list, whose texts are fixed and often longer
// than a label's: two thirds of the dialog's font (8 pixels at the design's 12) stay legible.
constexpr qreal MIN_ITEM_SCALE = 2.0 / 3.0;
// The property that holds the font the builder gave a label, to tell it from one its dialog
// gave it later.
constexpr const char* FITTED_FONT = "tavrelFittedFont";
// The property that marks a drop-down that fits its text again when its choice changes.
constexpr const char* FITS_ITEMS = "tavrelFitsItems";
// How far, in pixels, a label's text may reach past its place before its font is made smaller.
constexpr int TEXT_EDGE_SLACK = 2;

// base, or base made smaller (down to smallestShare of its size) until widest(font), the
// width its text takes in that font, is at most room pixels.
QFont FontThatFits(const QFont& base, qreal smallestShare, int room,
                   const std::function<int(const QFont&)>& widest)
{
    QFont font = base;
    const int needed = widest(base);
    if (room <= 0 || needed <= room)
        return font;
    // The text's width does not follow the size exactly (hinting, whole pixels), so the size
    // comes down in small steps from the proportional one until the text fits.
    const bool points = base.pointSizeF() > 0;
    const qreal baseSize = points ? base.pointSizeF() : qreal(base.pixelSize());
    const qreal smallest = baseSize * smallestShare;
    qreal size = std::max(smallest, baseSize * room / needed);
    const auto setSize = [&](qreal value) {
        if (points)
            font.setPointSizeF(value);
        else
            font.setPixelSize(std::max(1, int(value)));
    };
    setSize(size);
    while (size > smallest && widest(font) > room) {
        size = std::max(smallest, size - baseSize / 40);
        setSize(size);
    }
    return font;
}

// A label of one line whose text is wider than its place (a small screen, a longer language)
// takes a smaller font, down to three quarters of the dialog's, rather than losing the end of
// its text; one that fits keeps the dialog's font. Labels of a class of their own, labels that
// wrap their text and labels whose font their dialog set are left alone.
void FitLabelText(QWidget* widget)
{
    auto* label = qobject_cast<QLabel*>(widget);
    if (!label || label->metaObject() != &QLabel::staticMetaObject || label->wordWrap() ||
        label->text().isEmpty() || label->textFormat() == Qt::RichText)
        return;
    // A font that the dialog's code gave the label (a sample, a preview) is its own.
    const QVariant fitted = label->property(FITTED_FONT);
    if (label->testAttribute(Qt::WA_SetFont) &&
        !(fitted.isValid() && fitted.value<QFont>() == label->font()))
        return;
    // The font the label has without one of its own: its dialog's, or its class's.
    if (fitted.isValid())
        label->setFont(QFont());
    QFont base = label->font();
    if (label->property("controlStyle").toString().contains(QLatin1String("bold")))
        base.setBold(true);
    const int room = label->contentsRect().width() - 2 * label->margin();
    // A text with line breaks of its own is as wide as its widest line.
    const QStringList lines = label->text().split(QLatin1Char('\n'));
    // A pixel or two of the advance past the edge is the blank after the last letter, which
    // nobody misses; the letters' own ink must stay inside.
    const auto widest = [&lines](const QFont& font) {
        const QFontMetrics metrics(font);
        int width = 0;
        for (const QString& line : lines) {
            width = std::max(width, metrics.horizontalAdvance(line) - TEXT_EDGE_SLACK);
            width = std::max(width, metrics.boundingRect(line).right() + 1);
        }
        return width;
    };
    const QFont font = FontThatFits(base, MIN_LABEL_SCALE, room, widest);
    label->setFont(font);
    label->setProperty(FITTED_FONT, font);
}

// A drop-down whose chosen item, or a list whose widest item, is wider than its place takes a
// smaller font, down to two thirds of the dialog's, rather than losing the end of the text;
// the drop-down fits again whenever another item is chosen, and its list keeps the dialog's
// font and is made wide enough for every item. Controls whose font their dialog set are left
// alone.
void FitItemText(QWidget* widget)
{
    auto* combo = qobject_cast<QComboBox*>(widget);
    auto* list = qobject_cast<QListWidget*>(widget);
    if (!combo && !list)
        return;
    const QVariant fitted = widget->property(FITTED_FONT);
    if (widget->testAttribute(Qt::WA_SetFont) &&
        !(fitted.isValid() && fitted.value<QFont>() == widget->font()))
        return;
    if (fitted.isValid())
        widget->setFont(QFont());
    QStringList texts;
    int room = 0;
    if (combo) {
        if (!combo->property(FITS_ITEMS).toBool()) {
            combo->setProperty(FITS_ITEMS, true);
            QObject::connect(combo, &QComboBox::currentIndexChanged, combo,
                             [combo] { FitItemText(combo); });
        }
        texts << combo->currentText();
        QStyleOptionComboBox option;
        option.initFrom(combo);
        option.editable = combo->isEditable();
        room =
            combo->style()
                ->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, combo)
                .width() -
            4;
    } else {
        for (int i = 0; i < list->count(); ++i)
            texts << list->item(i)->text();
        const int scrollBar =
            list->verticalScrollBarPolicy() == Qt::ScrollBarAlwaysOff
                ? 0
                : list->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, list);
        room = list->width() - 2 * list->frameWidth() - scrollBar - 6;
    }
    const auto widest = [&texts](const QFont& font) {
        const QFontMetrics metrics(font);
        int width = 0;
        for (const QString& text : texts)
            width = std::max(width, metrics.horizontalAdvance(text));
        return width;
    };
    const QFont base = widget->font();
    const QFont font = FontThatFits(base, MIN_ITEM_SCALE, room, widest);
    widget->setFont(font);
    widget->setProperty(FITTED_FONT, font);
    if (combo) {
        combo->view()->setFont(base);
        int list = 0;
        const QFontMetrics metrics(base);
        for (int i = 0; i < combo->count(); ++i)
            list = std::max(list, metrics.horizontalAdvance(combo->itemText(i)));
        combo->view()->setMinimumWidth(list + 24);
    }
}

void FitText(QWidget* widget)
{
    FitLabelText(widget);
    FitItemText(widget);
}

}  // namespace

void CDialogBuilder::FitTexts(const BuiltControls& controls)
{
    for (QWidget* widget : controls.all)
        FitText(widget);
}

void CDialogBuilder::RegisterControlClass(const QString& cls, Factory factory)
{
    Factories().insert(cls, std::move(factory));
}

BuiltControls CDialogBuilder::Build(const DialogTemplate& dialog, QWidget* parent)
{
    BuiltControls controls;
    for (const ControlTemplate& c : dialog.controls) {
        QWidget* widget = nullptr;
        auto factory = Factories().constFind(c.cls);
        if (factory != Factories().constEnd())
            widget = (*factory)(c, parent);
        if (!widget)
            widget = MakeStandard(c, parent);
        if (!widget) {
            // An unknown class still takes its place, so ids and layout stay as designed.
            widget = new QLabel(c.text, parent);
        }
        if (c.style.contains(QLatin1String("bold"))) {
            QFont font = widget->font();
            font.setBold(true);
            widget->setFont(font);
            widget->setProperty(FITTED_FONT, font);
        }
        widget->setProperty("controlId", c.id);
        widget->setProperty("controlClass", c.cls);
        widget->setProperty("controlStyle", c.style);
        widget->setObjectName(QStringLiteral("ctl%1").arg(c.id));
        if (c.style.contains(QLatin1String("disabled")))
            widget->setEnabled(false);
        widget->setVisible(!c.style.contains(QLatin1String("hidden")));
        controls.all.append(widget);
        if (c.id != -1 && !controls.byId.contains(c.id))
            controls.byId.insert(c.id, widget);
    }
    return controls;
}

QRect CDialogBuilder::ScaleRect(const QRect& rect, const QSize& templateSize, const QRect& area,
                                bool uniform)
{
    // Without a template size the scale would divide by zero, so the rectangle is only moved to
    // the area's corner.
    if (templateSize.width() <= 0 || templateSize.height() <= 0)
        return rect.translated(area.topLeft());
    double sx = double(area.width()) / templateSize.width();
    double sy = double(area.height()) / templateSize.height();
    // A 200x100 template in a 400x300 area has the scales 2 and 3; uniform uses 2 for both and
    // leaves the lowest 100 pixels free.
    if (uniform)
        sx = sy = std::min(sx, sy);
    // Edges are rounded, not widths, so neighbours that share an edge still meet. At scale 1.5 a
    // control at 1 with width 1 runs from 2 to 3 and its neighbour at 2 starts at 3; a width
    // rounded from 1.5 to 2 would overlap it. Left plus width is used because QRect::right() is
    // one less.
    const int left = int(std::lround(rect.left() * sx));
    const int top = int(std::lround(rect.top() * sy));
    const int right = int(std::lround((rect.left() + rect.width()) * sx));
    const int bottom = int(std::lround((rect.top() + rect.height()) * sy));
    return QRect(area.left() + left, area.top() + top, right - left, bottom - top);
}

void CDialogBuilder::Layout(const DialogTemplate& dialog, const BuiltControls& controls,
                            const QRect& area)
{
    const int n = std::min<int>(dialog.controls.size(), controls.all.size());
    for (int i = 0; i < n; ++i) {
        controls.all[i]->setGeometry(
            ScaleRect(dialog.controls[i].rect, dialog.size, area, IsUniform(dialog)));
        FitText(controls.all[i]);
    }
}

void CDialogBuilder::Relayout(const DialogTemplate& dialog, const BuiltControls& controls,
                              const QRect& area)
{
    // Controls without an id (labels, group boxes) are found by their place in the
    // template, which the forms of one dialog share; every control was built in that order.
    const bool samePlaces = controls.all.size() == dialog.controls.size();
    for (qsizetype i = 0; i < dialog.controls.size(); ++i) {
        const ControlTemplate& c = dialog.controls[i];
        QWidget* widget = controls.byId.value(c.id);
        if (!widget && samePlaces && (c.id == -1 || c.id == 0) &&
            ControlIdOf(controls.all[i]) == c.id)
            widget = controls.all[i];
        if (widget) {
            widget->setGeometry(ScaleRect(c.rect, dialog.size, area, IsUniform(dialog)));
            FitText(widget);
        }
    }
}

int ControlIdOf(const QWidget* widget)
{
    if (!widget)
        return -1;
    bool ok = false;
    // A widget without the property gives an invalid variant; ok tells that from a stored id of 0.
    int id = widget->property("controlId").toInt(&ok);
    return ok ? id : -1;
}
