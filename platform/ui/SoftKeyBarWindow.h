// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QWidget>

class QAbstractButton;
class QAction;

// The widget of a soft-key bar: two key buttons side by side along the bottom edge of the
// owner. Unless the owner's layout manages it, it follows the owner's bottom edge when the
// owner is resized, so the owner only keeps Height() free above it.
class CSoftKeyBarWindow : public QWidget
{
    Q_OBJECT

public:
    explicit CSoftKeyBarWindow(QWidget* owner);

    // Adds a key showing action (the left key first); returns its button.
    QAbstractButton* AddKey(QAction* action);
    // Puts the bar along the owner's bottom edge, full width, at its natural height.
    void PlaceAtBottom();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void changeEvent(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    bool IsInOwnerLayout() const;

    int m_keys = 0;
};
