// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "settings/ui/CountAccessible.h"

#include <QString>
#include <QWidget>

#include <functional>

// The count of a window that paints it itself (the full-screen panel), as a child a screen
// reader finds: it covers its parent, paints nothing and lets every input through to it, and
// exposes the count with CCountAccessible.
class CCountAccessProxy : public QWidget
{
    Q_OBJECT

public:
    // text gives the count text the parent shows now.
    CCountAccessProxy(QWidget* parent, std::function<QString()> text);

    QString DisplayText() const { return m_text ? m_text() : QString(); }
    const CountAccessState& AccessState() const { return m_state; }
    // As CCountAccessible::Take, for the text the parent shows now.
    void TakeAccessState(const CountAccessState& state, bool moment);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    std::function<QString()> m_text;
    CountAccessState m_state;
    QString m_announcedText;
};
