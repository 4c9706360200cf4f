// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QApplication>
#include <QPointer>
#include <QTest>
#include <QTimer>
#include <QWidget>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

// Acts on a modal dialog from inside its modal loop, as a person would on the open dialog:
// once a modal widget is active, body runs with it. A dialog that never becomes modal is a
// failure, and the watch gives up after a few seconds so a broken test cannot hang.
inline void WhenModal(std::function<void(QWidget*)> body)
{
    auto* timer = new QTimer;
    auto tries = std::make_shared<int>(0);
    timer->setInterval(10);
    QObject::connect(timer, &QTimer::timeout, timer, [timer, tries, body] {
        QWidget* modal = QApplication::activeModalWidget();
        if (!modal && ++*tries < 500)
            return;
        timer->stop();
        timer->deleteLater();
        if (!modal) {
            ADD_FAILURE() << "no modal dialog was opened";
            return;
        }
        // Keys go to the active window, as they do when the person looks at the dialog. The
        // dialog's QWindow counts as active already while its owner is (QWindow::isActive
        // follows the transient parent), before the window system's activation has arrived,
        // so what is waited for is the dialog being the application's active window.
        QPointer<QWidget> dialog(modal);
        modal->activateWindow();
        if (!QTest::qWaitFor(
                [dialog] { return !dialog || QApplication::activeWindow() == dialog; }))
            ADD_FAILURE() << "the modal dialog did not become the active window";
        if (dialog)
            body(dialog);
    });
    timer->start();
}
