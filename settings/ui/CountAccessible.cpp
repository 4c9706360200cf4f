// SPDX-License-Identifier: GPL-3.0-or-later
#include "settings/ui/CountAccessible.h"

#include "settings/ui/CountAccessProxy.h"
#include "settings/ui/FSDStatic.h"

#include <QAccessible>

namespace {

QAccessibleInterface* CountFactory(const QString& className, QObject* object)
{
    // The casts below are valid only for widgets, and the class name then picks the exact type.
    if (!object || !object->isWidgetType())
        return nullptr;
    if (className == QLatin1String("CFSDStatic")) {
        auto* display = static_cast<CFSDStatic*>(object);
        // The interface keeps a pointer to the display's own state and fetches the text on each
        // request, so its answers follow the display without being updated.
        return new CCountAccessible(display, &display->AccessState(),
                                    [display] { return display->GetText(); });
    }
    if (className == QLatin1String("CCountAccessProxy")) {
        auto* proxy = static_cast<CCountAccessProxy*>(object);
        return new CCountAccessible(proxy, &proxy->AccessState(),
                                    [proxy] { return proxy->DisplayText(); });
    }
    // Null tells Qt that this factory does not handle the class, and the lookup goes on.
    return nullptr;
}

}  // namespace

CCountAccessible::CCountAccessible(QWidget* widget, const CountAccessState* state, TextSource text)
    : QAccessibleWidget(widget, QAccessible::StaticText), m_state(state), m_text(std::move(text))
{
}

void CCountAccessible::InstallFactory()
{
    // Qt keeps a list of factories, so one flag for the whole process stops the same one being
    // added by every display.
    static bool installed = false;
    if (installed)
        return;
    installed = true;
    QAccessible::installFactory(CountFactory);
}

void CCountAccessible::Take(QWidget* display, CountAccessState& stored, QString& announcedText,
                            const CountAccessState& now, const QString& text, bool moment)
{
    // The old state is copied first because the side is compared after the overwrite. Storing
    // comes before the early return, so a query between moments still gets the current value.
    const CountAccessState before = stored;
    stored = now;
    if (!QAccessible::isActive() || !moment)
        return;
    if (before.side != now.side) {
        QAccessibleEvent named(display, QAccessible::NameChanged);
        QAccessible::updateAccessibility(&named);
    }
    // announcedText is the text last told, not that of the last tick. If "05:00" was told and the
    // count ran silently to "04:00", the event replaces "05:00" with "04:00", which matches what
    // the listener knows.
    if (announcedText != text) {
        QAccessibleTextUpdateEvent changed(display, 0, announcedText, text);
        QAccessible::updateAccessibility(&changed);
        announcedText = text;
    }
    // The event carries no text; the listener asks for the description, which is then built from
    // the stored state.
    QAccessibleEvent described(display, QAccessible::DescriptionChanged);
    QAccessible::updateAccessibility(&described);
}

QAccessible::Role CCountAccessible::role() const
{
    return QAccessible::StaticText;
}

QString CCountAccessible::text(QAccessible::Text t) const
{
    switch (t) {
    case QAccessible::Name:
        // A display that shows a time of day is named by its label (CFSDStatic only counts
        // on the counting panels).
        if (!widget()->accessibleName().isEmpty())
            return widget()->accessibleName();
        return SpokenCount::SideName(m_state->side);
    case QAccessible::Description:
        return SpokenCount::Duration(m_state->valueMs);
    case QAccessible::Value:
        return DisplayText();
    default:
        return QAccessibleWidget::text(t);
    }
}

void* CCountAccessible::interface_cast(QAccessible::InterfaceType type)
{
    // The cast matters: with two base classes, the void pointer must point to the text interface
    // part of the object.
    if (type == QAccessible::TextInterface)
        return static_cast<QAccessibleTextInterface*>(this);
    return QAccessibleWidget::interface_cast(type);
}

// An empty range at 0 agrees with selectionCount, which is 0.
void CCountAccessible::selection(int, int* startOffset, int* endOffset) const
{
    *startOffset = 0;
    *endOffset = 0;
}

QString CCountAccessible::text(int startOffset, int endOffset) const
{
    const QString all = DisplayText();
    // A negative end means up to the end of the text. For "04:12", 3 and -1 give "12"; 4 and 2
    // give an empty string, because the end is raised to the start.
    startOffset = std::clamp(startOffset, 0, int(all.size()));
    endOffset = endOffset < 0 ? int(all.size()) : std::clamp(endOffset, startOffset, int(all.size()));
    return all.mid(startOffset, endOffset - startOffset);
}

int CCountAccessible::characterCount() const
{
    // Counted in UTF-16 units, the same units the offsets of text use.
    return int(DisplayText().size());
}

QRect CCountAccessible::characterRect(int) const
{
    // The text is fitted to the control and may be drawn from glyph pictures: the whole
    // control stands for each character.
    return rect();
}

int CCountAccessible::offsetAtPoint(const QPoint&) const
{
    // No single character has a place of its own here, so no point maps to an offset.
    return -1;
}

QString CCountAccessible::attributes(int offset, int* startOffset, int* endOffset) const
{
    *startOffset = offset;
    *endOffset = offset;
    // The empty range and string report no formatting at any offset.
    return QString();
}
