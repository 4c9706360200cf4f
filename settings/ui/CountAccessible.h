// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "settings/SpokenCount.h"

#include <QAccessibleWidget>
#include <QString>

#include <cstdint>
#include <functional>

// What a count display tells a screen reader besides its text: what the count shows and its
// value, from which the name ("Time left") and the spoken form ("4 minutes 12 seconds") come.
struct CountAccessState
{
    CountSide side = CountSide::Left;
    uint32_t valueMs = 0;
};

// The accessible side of a count display (CFSDStatic, the full-screen count): static text
// (the AT-SPI bridge maps the clock role to "unknown"), named by what it shows, with the
// display text as its text and the spoken form as its description. The text changes at every
// second, but a listener is told only at the moments CCountMoments gives: see Announce.
class CCountAccessible : public QAccessibleWidget, public QAccessibleTextInterface
{
public:
    using TextSource = std::function<QString()>;

    CCountAccessible(QWidget* widget, const CountAccessState* state, TextSource text);

    // Installs the factory that gives CFSDStatic and CCountAccessProxy this interface; calling
    // it again does nothing.
    static void InstallFactory();

    // Takes the state of a display that now shows text. With a listener (the bridge is on)
    // and at a moment, it tells of the changed name, text and description; otherwise it
    // only stores the state, so the tick costs nothing more.
    static void Take(QWidget* display, CountAccessState& stored, QString& announcedText,
                     const CountAccessState& now, const QString& text, bool moment);

    QAccessible::Role role() const override;
    QString text(QAccessible::Text t) const override;
    void* interface_cast(QAccessible::InterfaceType type) override;

    // QAccessibleTextInterface: the display text, read only, with nothing selected.
    void selection(int selectionIndex, int* startOffset, int* endOffset) const override;
    int selectionCount() const override { return 0; }
    void addSelection(int, int) override {}
    void removeSelection(int) override {}
    void setSelection(int, int, int) override {}
    int cursorPosition() const override { return 0; }
    void setCursorPosition(int) override {}
    QString text(int startOffset, int endOffset) const override;
    int characterCount() const override;
    QRect characterRect(int offset) const override;
    int offsetAtPoint(const QPoint& point) const override;
    void scrollToSubstring(int, int) override {}
    QString attributes(int offset, int* startOffset, int* endOffset) const override;

private:
    QString DisplayText() const { return m_text ? m_text() : QString(); }

    const CountAccessState* m_state;
    TextSource m_text;
};
