// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/ui/TavrelStyle.h"

#include "platform/appearance/DesktopAppearance.h"

#include <QAbstractScrollArea>
#include <QApplication>
#include <QComboBox>
#include <QFontMetrics>
#include <QPainter>
#include <QPainterPath>
#include <QStyleFactory>
#include <QStyleOption>

#include <algorithm>

namespace {

bool g_installed = false;
// What the desktop asked for through the settings portal: a scheme, or none, and high
// contrast. A scheme given by ApplyScheme overrides both until the program ends.
std::optional<CTavrelStyle::Scheme> g_desktopScheme;
bool g_highContrast = false;
bool g_schemeForced = false;
CDesktopAppearance* g_appearance = nullptr;

// a moved towards b by the share t (0 gives a, 1 gives b).
QColor Mix(const QColor& a, const QColor& b, double t)
{
    // Adding 0.5 before the cut to int rounds to the nearest value: 244 moved towards 0 by 0.07 is
    // 226.92, which gives 227. This works because a share from 0 to 1 keeps the result from going
    // negative.
    const auto channel = [t](int from, int to) { return int(from + (to - from) * t + 0.5); };
    // The result is opaque, since the alpha of a and b is not carried over.
    return QColor(channel(a.red(), b.red()), channel(a.green(), b.green()),
                  channel(a.blue(), b.blue()));
}

// The corner radius of a control of this height: round enough to read as a key, never so
// round that a short control becomes a pill.
qreal Radius(const QRect& rect)
{
    // Whole-number division, then the limits: a height of 30 gives 5, 12 gives 2 and is lifted to
    // 3, and 90 gives 15 and is held at 10.
    return std::clamp(rect.height() / 6, 3, 10);
}

// The width of a focus border: it grows with the font, as the focus ring does, so it stays
// plain on a large screen.
int FocusWidth(const QStyleOption* option)
{
    // A font height of 24 gives 3 pixels; below 24 the border stays at 2.
    return std::max(2, option->fontMetrics.height() / 8);
}

// How far a check box or radio button stands from its control's leading edge: clear of
// the focus ring.
int BoxInset(const QStyleOption* option)
{
    // With a font height of 24 the ring takes 3 pixels and the box starts at 4. The label spacing
    // in pixelMetric adds this same value, so the two stay in step.
    return FocusWidth(option) + 1;
}

// The space between a check box or radio button and its label.
int BoxGap(const QStyleOption* option)
{
    // A font height of 24 gives 6 pixels.
    return std::max(3, option->fontMetrics.height() / 4);
}

// Leaves the painter with no pen and with fill as its brush, so callers save the painter first and
// restore it afterwards.
void FillRounded(QPainter* painter, const QRectF& rect, qreal radius, const QColor& fill)
{
    painter->setPen(Qt::NoPen);
    painter->setBrush(fill);
    painter->drawRoundedRect(rect, radius, radius);
}

// Draws a border that lies wholly inside rect. It replaces the painter's pen and brush, so it too
// belongs between a save and a restore.
void StrokeRounded(QPainter* painter, const QRectF& rect, qreal radius, const QColor& colour,
                   qreal width)
{
    // A pen paints half its width on each side of the path. Moving the path in by that half keeps
    // a 4-pixel border from spilling 2 pixels outside rect.
    const qreal half = width / 2.0;
    QPen pen(colour, width);
    painter->setPen(pen);
    painter->setBrush(Qt::NoBrush);
    painter->drawRoundedRect(rect.adjusted(half, half, -half, -half), radius, radius);
}

// The colour of the thin edge around fields, lists and unchecked boxes.
QColor LineColor(const QPalette& palette)
{
    // The edge lies about a third of the way from the field's fill to its text, so it is visible
    // in both schemes without a colour of its own.
    return Mix(palette.color(QPalette::Base), palette.color(QPalette::Text), 0.35);
}

// Writes the role for all three colour groups, Disabled included. A separate disabled colour must
// therefore be set after this call, or it is overwritten.
void SetAll(QPalette& palette, QPalette::ColorRole role, const QColor& colour)
{
    palette.setColor(QPalette::Active, role, colour);
    palette.setColor(QPalette::Inactive, role, colour);
    palette.setColor(QPalette::Disabled, role, colour);
}

}  // namespace

// The proxy style takes ownership of the Fusion style created here, so nothing else may delete it.
CTavrelStyle::CTavrelStyle() : QProxyStyle(QStyleFactory::create(QStringLiteral("Fusion")))
{
    setObjectName(QStringLiteral("tavrel"));
}

// Tells the scheme by comparing the window with the text on it: a window darker than its text
// means Dark. Equal lightness counts as Light.
CTavrelStyle::Scheme CTavrelStyle::SchemeOf(const QPalette& desktop)
{
    return desktop.color(QPalette::Active, QPalette::Window).lightness() <
                   desktop.color(QPalette::Active, QPalette::WindowText).lightness()
               ? Scheme::Dark
               : Scheme::Light;
}

QPalette CTavrelStyle::PaletteFor(Scheme scheme)
{
    struct Colours
    {
        QColor window, text, base, alternate, button, highlight, highlightedText, disabledText,
            link, placeholder;
    };
    const Colours c =
        scheme == Scheme::Dark
            ? Colours{QColor(0x1e, 0x1f, 0x22), QColor(0xe8, 0xea, 0xed), QColor(0x2a, 0x2b, 0x2f),
                      QColor(0x25, 0x26, 0x2a), QColor(0x37, 0x39, 0x3e), QColor(0x6c, 0xa8, 0xff),
                      QColor(0x0d, 0x11, 0x17), QColor(0x85, 0x8a, 0x91), QColor(0x8a, 0xb4, 0xf8),
                      QColor(0x95, 0x9a, 0xa1)}
            : Colours{QColor(0xf4, 0xf5, 0xf7), QColor(0x1c, 0x1e, 0x21), QColor(0xff, 0xff, 0xff),
                      QColor(0xee, 0xf0, 0xf3), QColor(0xe2, 0xe5, 0xea), QColor(0x1a, 0x67, 0xd2),
                      QColor(0xff, 0xff, 0xff), QColor(0x76, 0x7b, 0x82), QColor(0x1a, 0x67, 0xd2),
                      QColor(0x6b, 0x70, 0x79)};
    QPalette palette;
    SetAll(palette, QPalette::Window, c.window);
    SetAll(palette, QPalette::Base, c.base);
    SetAll(palette, QPalette::AlternateBase, c.alternate);
    SetAll(palette, QPalette::Button, c.button);
    SetAll(palette, QPalette::Highlight, c.highlight);
    SetAll(palette, QPalette::HighlightedText, c.highlightedText);
    SetAll(palette, QPalette::Link, c.link);
    SetAll(palette, QPalette::LinkVisited, c.link);
    SetAll(palette, QPalette::ToolTipBase, c.base);
    SetAll(palette, QPalette::ToolTipText, c.text);
    SetAll(palette, QPalette::BrightText, scheme == Scheme::Dark ? c.text : c.base);
    for (QPalette::ColorRole role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText}) {
        SetAll(palette, role, c.text);
        palette.setColor(QPalette::Disabled, role, c.disabledText);
    }
    // A hint in an empty field is text to read, not a disabled one: it keeps 4.5:1.
    SetAll(palette, QPalette::PlaceholderText, c.placeholder);
    // A disabled control sinks towards the window, so it reads as out of reach.
    palette.setColor(QPalette::Disabled, QPalette::Button, Mix(c.button, c.window, 0.5));
    palette.setColor(QPalette::Disabled, QPalette::Base, c.window);
    palette.setColor(QPalette::Disabled, QPalette::Highlight, Mix(c.highlight, c.window, 0.6));
    // The shades the base style draws edges and grooves with.
    SetAll(palette, QPalette::Light, Mix(c.button, c.base, 0.6));
    SetAll(palette, QPalette::Midlight, Mix(c.button, c.base, 0.3));
    SetAll(palette, QPalette::Mid, Mix(c.button, c.text, 0.3));
    SetAll(palette, QPalette::Dark, Mix(c.button, c.text, 0.5));
    SetAll(palette, QPalette::Shadow, Mix(c.window, Qt::black, 0.6));
    return palette;
}

QColor CTavrelStyle::AccentColor(const QPalette& palette)
{
    // A high-contrast desktop chose its colours for a reason: the default button is marked
    // with its highlight, not with an orange of ours.
    if (g_highContrast)
        return palette.color(QPalette::Active, QPalette::Highlight);
    // Dark enough under white text to be read at the small sizes of a phone (at least 4.5:1).
    return SchemeOf(palette) == Scheme::Dark ? QColor(0xc4, 0x42, 0x0c) : QColor(0xc2, 0x41, 0x0c);
}

QColor CTavrelStyle::AccentTextColor(const QPalette& palette)
{
    if (g_highContrast)
        return palette.color(QPalette::Active, QPalette::HighlightedText);
    return QColor(Qt::white);
}

QColor CTavrelStyle::SoftKeyBarColor(const QPalette& palette)
{
    const QColor window = palette.color(QPalette::Active, QPalette::Window);
    if (g_highContrast)
        return window;
    // A shade darker than the window in both schemes, as the bottom bar of a phone is.
    return SchemeOf(palette) == Scheme::Dark ? Mix(window, Qt::black, 0.35)
                                             : Mix(window, Qt::black, 0.07);
}

QColor CTavrelStyle::SoftKeyBarLineColor(const QPalette& palette)
{
    if (g_highContrast)
        return palette.color(QPalette::Active, QPalette::WindowText);
    return Mix(SoftKeyBarColor(palette), palette.color(QPalette::Active, QPalette::WindowText),
               0.2);
}

void CTavrelStyle::Install()
{
    if (g_installed || !qApp)
        return;
    g_installed = true;
    QApplication::setStyle(new CTavrelStyle);
    // The portal answers later; until then the desktop's palette decides the scheme. The
    // environment's theme names are known at once.
    g_appearance = new CDesktopAppearance;
    g_appearance->setParent(qApp);
    const auto take = [] {
        std::optional<Scheme> scheme;
        switch (g_appearance->GetColorScheme()) {
        case CDesktopAppearance::ColorScheme::PreferDark:
            scheme = Scheme::Dark;
            break;
        case CDesktopAppearance::ColorScheme::PreferLight:
            scheme = Scheme::Light;
            break;
        case CDesktopAppearance::ColorScheme::NoPreference:
            break;
        }
        SetDesktopChoices(scheme, g_appearance->IsHighContrast());
    };
    QObject::connect(g_appearance, &CDesktopAppearance::Changed, qApp, take);
    QObject::connect(qApp, &QObject::destroyed, [] { g_appearance = nullptr; });
    take();
    g_appearance->BeginReading();
}

void CTavrelStyle::ApplyScheme(Scheme scheme)
{
    g_schemeForced = true;
    QApplication::setPalette(PaletteFor(scheme));
}

void CTavrelStyle::SetDesktopChoices(std::optional<Scheme> scheme, bool highContrast)
{
    if (g_desktopScheme == scheme && g_highContrast == highContrast)
        return;
    g_desktopScheme = scheme;
    g_highContrast = highContrast;
    if (g_schemeForced || !qApp)
        return;
    // An empty palette makes the toolkit take the desktop's again and hand it to polish.
    QApplication::setPalette(QPalette());
}

bool CTavrelStyle::IsHighContrast()
{
    return g_highContrast;
}

void CTavrelStyle::polish(QPalette& palette)
{
    if (g_highContrast)
        return;
    palette = PaletteFor(g_desktopScheme.value_or(SchemeOf(palette)));
}

void CTavrelStyle::DrawButtonPanel(const QStyleOption* option, QPainter* painter, bool accent) const
{
    const QPalette& palette = option->palette;
    const bool enabled = option->state & State_Enabled;
    const bool pressed = option->state & (State_Sunken | State_On);
    const bool hover = enabled && (option->state & State_MouseOver);
    QColor fill;
    // A disabled default button looks like any disabled one: a faded accent under faded
    // text could not be read.
    if (accent && enabled) {
        fill = AccentColor(palette);
        if (pressed)
            fill = fill.darker(135);
        else if (hover)
            fill = fill.lighter(110);
    } else {
        fill = palette.color(QPalette::Button);
        if (enabled && pressed)
            fill = Mix(fill, palette.color(QPalette::Highlight), 0.4);
        else if (hover)
            fill = Mix(fill, palette.color(QPalette::Text), 0.06);
    }
    const QRectF rect = QRectF(option->rect).adjusted(0.5, 0.5, -0.5, -0.5);
    const qreal radius = Radius(option->rect);
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    FillRounded(painter, rect, radius, fill);
    if (enabled && (option->state & State_HasFocus))
        StrokeRounded(painter, rect, radius, palette.color(QPalette::Highlight),
                      FocusWidth(option));
    painter->restore();
}

// Each case either paints the element completely and returns, or breaks out to the base style at
// the end. option must not be null, as its palette is read before the switch.
void CTavrelStyle::drawPrimitive(PrimitiveElement element, const QStyleOption* option,
                                 QPainter* painter, const QWidget* widget) const
{
    const QPalette& palette = option->palette;
    switch (element) {
    case PE_PanelButtonCommand: {
        const auto* button = qstyleoption_cast<const QStyleOptionButton*>(option);
        // If the option is not a button option the cast gives null, and the panel is drawn as a
        // plain button.
        DrawButtonPanel(option, painter,
                        button && (button->features & QStyleOptionButton::DefaultButton));
        return;
    }
    case PE_FrameDefaultButton:
    case PE_FrameButtonBevel:
        // The default button shows itself by its colour, not by a frame.
        return;
    // Covers the soft keys too, which are auto-raise tool buttons. When such a button is idle
    // nothing is painted, and the bar's own colour shows behind the label.
    case PE_PanelButtonTool: {
        const bool pressed = option->state & (State_Sunken | State_On);
        const bool hover = (option->state & State_Enabled) && (option->state & State_MouseOver);
        const bool raised = !(option->state & State_AutoRaise);
        if (!pressed && !hover && !raised)
            return;
        QColor fill = palette.color(QPalette::Button);
        // Pressed is tested before hover. Both fills are translucent, about 43% (110 of 255) and
        // 9% (22 of 255), so the surface behind the button still shows through.
        if (pressed) {
            fill = palette.color(QPalette::Highlight);
            fill.setAlpha(110);
        } else if (hover) {
            fill = palette.color(QPalette::Text);
            fill.setAlpha(22);
        }
        painter->save();
        painter->setRenderHint(QPainter::Antialiasing);
        const QRectF rect = QRectF(option->rect).adjusted(1.5, 1.5, -1.5, -1.5);
        FillRounded(painter, rect, Radius(option->rect), fill);
        painter->restore();
        return;
    }
    case PE_PanelLineEdit: {
        const auto* frame = qstyleoption_cast<const QStyleOptionFrame*>(option);
        // A line edit without a frame gets a flat background only: no rounded corners, no edge and
        // no focus border.
        if (frame && frame->lineWidth <= 0) {
            painter->fillRect(option->rect, palette.brush(QPalette::Base));
            return;
        }
        painter->save();
        painter->setRenderHint(QPainter::Antialiasing);
        const QRectF rect = QRectF(option->rect).adjusted(0.5, 0.5, -0.5, -0.5);
        // Fields stay squarer than buttons: a height of 30 gives a button a radius of 5 but a
        // field 4.
        const qreal radius = std::min<qreal>(4, Radius(option->rect));
        FillRounded(painter, rect, radius, palette.color(QPalette::Base));
        const bool focused = (option->state & State_HasFocus) && (option->state & State_Enabled);
        StrokeRounded(painter, rect, radius,
                      focused ? palette.color(QPalette::Highlight) : LineColor(palette),
                      focused ? FocusWidth(option) : 1);
        painter->restore();
        return;
    }
    case PE_Frame:
        // Only scroll areas, such as lists and text views, get the thin edge; other frames go on
        // to the base style.
        if (qobject_cast<const QAbstractScrollArea*>(widget)) {
            painter->save();
            painter->setPen(LineColor(palette));
            painter->setBrush(Qt::NoBrush);
            // drawRect with a one-pixel pen covers one pixel more than the given width and height,
            // so without the -1 the right and bottom edges would fall outside the frame.
            painter->drawRect(option->rect.adjusted(0, 0, -1, -1));
            painter->restore();
            return;
        }
        break;
    case PE_IndicatorCheckBox: {
        painter->save();
        painter->setRenderHint(QPainter::Antialiasing);
        // The box is a square of the shorter side, centred, so a rectangle that is not square does
        // not stretch it.
        const int side = std::min(option->rect.width(), option->rect.height());
        QRectF box(0, 0, side, side);
        box.moveCenter(QRectF(option->rect).center());
        box.adjust(0.5, 0.5, -0.5, -0.5);
        const qreal radius = std::max<qreal>(2, side / 6.0);
        // The partly checked state is filled like the checked one; the mark inside tells them
        // apart, a dash for State_NoChange and a tick otherwise.
        const bool checked = option->state & (State_On | State_NoChange);
        if (checked) {
            FillRounded(painter, box, radius, palette.color(QPalette::Highlight));
            QPen pen(palette.color(QPalette::HighlightedText), std::max(1.5, side / 8.0));
            pen.setCapStyle(Qt::RoundCap);
            pen.setJoinStyle(Qt::RoundJoin);
            painter->setPen(pen);
            if (option->state & State_NoChange) {
                painter->drawLine(QPointF(box.left() + side * 0.25, box.center().y()),
                                  QPointF(box.right() - side * 0.25, box.center().y()));
            } else {
                QPainterPath tick;
                // The tick's points are shares of the side, so it scales with the box. For a side
                // of 20 they lie at (4.8, 10.4), (8.4, 14) and (15.2, 6.4) from the box's corner,
                // drawn with a pen 2.5 wide.
                tick.moveTo(box.left() + side * 0.24, box.top() + side * 0.52);
                tick.lineTo(box.left() + side * 0.42, box.top() + side * 0.70);
                tick.lineTo(box.left() + side * 0.76, box.top() + side * 0.32);
                painter->setBrush(Qt::NoBrush);
                painter->drawPath(tick);
            }
        } else {
            QColor fill = palette.color(QPalette::Base);
            if (option->state & State_Sunken)
                fill = Mix(fill, palette.color(QPalette::Highlight), 0.3);
            FillRounded(painter, box, radius, fill);
            StrokeRounded(painter, box, radius, LineColor(palette), std::max(1.0, side / 12.0));
        }
        painter->restore();
        return;
    }
    case PE_IndicatorRadioButton: {
        painter->save();
        painter->setRenderHint(QPainter::Antialiasing);
        const int side = std::min(option->rect.width(), option->rect.height());
        QRectF circle(0, 0, side, side);
        circle.moveCenter(QRectF(option->rect).center());
        circle.adjust(0.5, 0.5, -0.5, -0.5);
        const bool checked = option->state & State_On;
        QColor fill = palette.color(QPalette::Base);
        if (option->state & State_Sunken)
            fill = Mix(fill, palette.color(QPalette::Highlight), 0.3);
        // One ellipse call paints both ring and fill. When checked, the ring takes the highlight
        // colour and is thicker: 2 pixels instead of about 1.7 for a side of 20.
        painter->setPen(QPen(checked ? palette.color(QPalette::Highlight) : LineColor(palette),
                             checked ? std::max(1.5, side / 10.0) : std::max(1.0, side / 12.0)));
        painter->setBrush(fill);
        painter->drawEllipse(circle);
        if (checked) {
            painter->setPen(Qt::NoPen);
            painter->setBrush(palette.color(QPalette::Highlight));
            // This is a radius, so the dot is half as wide as the circle: 10 pixels across for a
            // side of 20.
            const qreal dot = side * 0.25;
            painter->drawEllipse(circle.center(), dot, dot);
        }
        painter->restore();
        return;
    }
    default:
        break;
    }
    QProxyStyle::drawPrimitive(element, option, painter, widget);
}

void CTavrelStyle::drawControl(ControlElement element, const QStyleOption* option,
                               QPainter* painter, const QWidget* widget) const
{
    switch (element) {
    case CE_PushButton:
        // The focus shows in the button's own edge and in the focus ring, not as a dotted
        // rectangle over the label.
        proxy()->drawControl(CE_PushButtonBevel, option, painter, widget);
        proxy()->drawControl(CE_PushButtonLabel, option, painter, widget);
        return;
    case CE_CheckBox:
    case CE_RadioButton:
        if (const auto* button = qstyleoption_cast<const QStyleOptionButton*>(option)) {
            // The box and the label where this style places them; the focus shows in the
            // focus ring, not as a dotted rectangle over the label.
            const bool radio = element == CE_RadioButton;
            QStyleOptionButton part(*button);
            part.rect = proxy()->subElementRect(
                radio ? SE_RadioButtonIndicator : SE_CheckBoxIndicator, button, widget);
            proxy()->drawPrimitive(radio ? PE_IndicatorRadioButton : PE_IndicatorCheckBox, &part,
                                   painter, widget);
            part.rect = proxy()->subElementRect(
                radio ? SE_RadioButtonContents : SE_CheckBoxContents, button, widget);
            proxy()->drawControl(radio ? CE_RadioButtonLabel : CE_CheckBoxLabel, &part, painter,
                                 widget);
            return;
        }
        break;
    case CE_PushButtonBevel:
        proxy()->drawPrimitive(PE_PanelButtonCommand, option, painter, widget);
        return;
    case CE_PushButtonLabel:
        if (const auto* button = qstyleoption_cast<const QStyleOptionButton*>(option)) {
            QStyleOptionButton label(*button);
            // The label stays where it is when the button is pressed; the fill shows it.
            label.state &= ~(State_Sunken | State_On);
            if (button->features & QStyleOptionButton::DefaultButton) {
                const QColor text = AccentTextColor(button->palette);
                label.palette.setColor(QPalette::Active, QPalette::ButtonText, text);
                label.palette.setColor(QPalette::Inactive, QPalette::ButtonText, text);
            }
            QProxyStyle::drawControl(element, &label, painter, widget);
            return;
        }
        break;
    default:
        break;
    }
    QProxyStyle::drawControl(element, option, painter, widget);
}

// Takes over the combo box's frame, fill and arrow. The current text is not drawn here, as Qt
// paints it as a separate element.
void CTavrelStyle::drawComplexControl(ComplexControl control, const QStyleOptionComplex* option,
                                      QPainter* painter, const QWidget* widget) const
{
    if (control == CC_ComboBox) {
        if (const auto* combo = qstyleoption_cast<const QStyleOptionComboBox*>(option)) {
            const QPalette& palette = combo->palette;
            const bool enabled = combo->state & State_Enabled;
            const bool pressed = combo->state & (State_Sunken | State_On);
            // An editable box looks like a field, with the base colour and a thin edge; a fixed
            // one looks like a button and darkens or tints when pressed.
            QColor fill =
                combo->editable ? palette.color(QPalette::Base) : palette.color(QPalette::Button);
            if (enabled && pressed && !combo->editable)
                fill = Mix(fill, palette.color(QPalette::Highlight), 0.4);
            const QRectF rect = QRectF(combo->rect).adjusted(0.5, 0.5, -0.5, -0.5);
            const qreal radius = Radius(combo->rect);
            painter->save();
            painter->setRenderHint(QPainter::Antialiasing);
            FillRounded(painter, rect, radius, fill);
            // The focus border takes the place of the thin edge, so the two are never drawn
            // together.
            if (enabled && (combo->state & State_HasFocus))
                StrokeRounded(painter, rect, radius, palette.color(QPalette::Highlight),
                              FocusWidth(combo));
            else if (combo->editable)
                StrokeRounded(painter, rect, radius, LineColor(palette), 1);
            // A chevron, as large as the text, where the list opens.
            const QRect arrowRect =
                proxy()->subControlRect(CC_ComboBox, combo, SC_ComboBoxArrow, widget);
            // Half the chevron's width. An arrow area 20 wide with a font height of 24 gives 20 *
            // 0.35 = 7, so the chevron is 14 wide and 7 high with a pen of about 2.3. Taking the
            // smaller measure keeps it inside a narrow arrow area.
            const qreal size =
                std::min<qreal>(arrowRect.width(), combo->fontMetrics.height()) * 0.35;
            const QPointF centre = QRectF(arrowRect).center();
            QPen pen(palette.color(QPalette::ButtonText), std::max(1.5, size / 3.0));
            pen.setCapStyle(Qt::RoundCap);
            pen.setJoinStyle(Qt::RoundJoin);
            painter->setPen(pen);
            painter->setBrush(Qt::NoBrush);
            const QPointF chevron[] = {centre + QPointF(-size, -size / 2),
                                       centre + QPointF(0, size / 2),
                                       centre + QPointF(size, -size / 2)};
            painter->drawPolyline(chevron, 3);
            painter->restore();
            return;
        }
    }
    QProxyStyle::drawComplexControl(control, option, painter, widget);
}

// Lets the base style work out the size and only ever raises the height, for rows of a combo box's
// list. The widget test keeps ordinary menus at their base size.
QSize CTavrelStyle::sizeFromContents(ContentsType type, const QStyleOption* option,
                                     const QSize& size, const QWidget* widget) const
{
    QSize result = QProxyStyle::sizeFromContents(type, option, size, widget);
    // The rows of a list that drops from a box are chosen with a thumb: each is at least
    // twice the height of its text. The list scrolls past its visible rows.
    if (type == CT_MenuItem && option && qobject_cast<const QComboBox*>(widget))
        result.setHeight(std::max(result.height(), option->fontMetrics.height() * 2));
    return result;
}

// Places the box and label of check boxes and radio buttons. Positions are worked out left to
// right and then mirrored by visualRect for right-to-left layouts.
QRect CTavrelStyle::subElementRect(SubElement element, const QStyleOption* option,
                                   const QWidget* widget) const
{
    switch (element) {
    case SE_CheckBoxIndicator:
    case SE_RadioButtonIndicator: {
        // The box stands clear of the control's left edge, where the focus ring is drawn,
        // so the ring never covers it. The label spacing this style gives includes the
        // distance, so whoever fits a label beside the box leaves room for it.
        const bool radio = element == SE_RadioButtonIndicator;
        const int width = proxy()->pixelMetric(
            radio ? PM_ExclusiveIndicatorWidth : PM_IndicatorWidth, option, widget);
        const int height = proxy()->pixelMetric(
            radio ? PM_ExclusiveIndicatorHeight : PM_IndicatorHeight, option, widget);
        const QRect& r = option->rect;
        // With a font height of 24, a 21-pixel indicator and a control 40 high at the origin, the
        // box starts at x = 4 and y = (40 - 21) / 2 = 9.
        const QRect box(r.left() + BoxInset(option), r.top() + (r.height() - height) / 2, width,
                        height);
        return visualRect(option->direction, r, box);
    }
    case SE_CheckBoxContents:
    case SE_RadioButtonContents: {
        const bool radio = element == SE_RadioButtonContents;
        // subElementRect returns the box already mirrored. Mirroring it a second time brings it
        // back to left-to-right coordinates, which the sum below needs; without this the label
        // would be misplaced in right-to-left layouts.
        const QRect box = visualRect(
            option->direction, option->rect,
            subElementRect(radio ? SE_RadioButtonIndicator : SE_CheckBoxIndicator, option, widget));
        const QRect& r = option->rect;
        // right() is the last pixel inside the box, hence the + 1. A 21-pixel box at x = 4 ends at
        // 24, so with a gap of 6 the label starts at 31.
        const int left = box.right() + 1 + BoxGap(option);
        // A control 100 wide whose label starts at 31 leaves 99 - 31 + 1 = 69 pixels. A control
        // too narrow for a label gets width 0, not a negative one.
        return visualRect(option->direction, r,
                          QRect(left, r.top(), std::max(0, r.right() - left + 1), r.height()));
    }
    case SE_CheckBoxClickRect:
    case SE_RadioButtonClickRect:
        // The whole control answers a tap, the margin beside the box too.
        return option->rect;
    default:
        return QProxyStyle::subElementRect(element, option, widget);
    }
}

// Enlarges the base style's metrics with the font and never goes below them for indicators and
// scroll bars.
int CTavrelStyle::pixelMetric(PixelMetric metric, const QStyleOption* option,
                              const QWidget* widget) const
{
    const int base = QProxyStyle::pixelMetric(metric, option, widget);
    // The widget's own font comes first, then the option's, then the application's, so a metric
    // asked for with neither widget nor option still has a height to work from.
    const auto fontHeight = [option, widget] {
        if (widget)
            return QFontMetrics(widget->font()).height();
        if (option)
            return option->fontMetrics.height();
        return QFontMetrics(QApplication::font()).height();
    };
    switch (metric) {
    case PM_IndicatorWidth:
    case PM_IndicatorHeight:
    case PM_ExclusiveIndicatorWidth:
    case PM_ExclusiveIndicatorHeight:
        // Boxes that grow with the text beside them, so a thumb finds them on a large
        // screen; on a small one they keep the base size, which leaves the label its room.
        return std::max(base, fontHeight() * 9 / 10);
    case PM_CheckBoxLabelSpacing:
    case PM_RadioButtonLabelSpacing:
        // The sum of the two distances used in subElementRect: 4 + 6 = 10 for a font height of 24.
        // Both helpers read the option's font, so without an option the base value has to do.
        return option ? BoxInset(option) + BoxGap(option) : base;
    case PM_ScrollBarExtent:
        // Two thirds of the font height: 30 gives 20 pixels, unless the base style's bar is
        // already wider.
        return std::max(base, fontHeight() * 2 / 3);
    case PM_ButtonShiftHorizontal:
    case PM_ButtonShiftVertical:
        // A pressed button does not move its contents, in keeping with the label drawn without its
        // pressed state in drawControl.
        return 0;
    default:
        return base;
    }
}
