// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "platform/notify/DesktopNotifier.h"
#include "res/ResourceIds.h"

#include <QObject>
#include <QString>

#include <functional>

class CRegistryStore;
class QWidget;

// When the store found its file damaged as it opened and put it aside, the person using the
// window is told once, at start-up, with the place of the old file, instead of silently
// getting the defaults. A later start opens the fresh store and says nothing.
void TellOfDamagedStore(const CRegistryStore& store, QWidget* parent = nullptr);

// Tells the person using the program that what they change is not being saved (a full disk,
// a read-only settings folder), with the system's reason: in the window when it is seen,
// else as a desktop notification. Told once until a write lands again, and at start when the
// store could only be opened for reading. The store reports from any thread; the news is
// handled on the user-interface thread.
class CStoreWriteNotice : public QObject
{
    Q_OBJECT

public:
    struct Window
    {
        std::function<QWidget*()> frame;
        std::function<bool()> seen;
    };

    // busAddress names a bus for tests; empty is the session bus.
    CStoreWriteNotice(CRegistryStore& store, Window window, const QString& busAddress = QString());
    ~CStoreWriteNotice() override;

    // Tells of a problem the store has had since it opened; called once the window is up.
    void TellOfProblemAtStart();

private:
    void OnWriteResult(const QString& reason);

    CRegistryStore& m_store;
    Window m_window;
    CDesktopNotifier m_notifier;
    bool m_told = false;
};
