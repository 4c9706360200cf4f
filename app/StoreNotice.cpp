// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/StoreNotice.h"

#include "app/ApplicationId.h"
#include "platform/resource/ResourceModule.h"
#include "platform/store/RegistryStore.h"
#include "platform/ui/MessageBox.h"

#include <QDir>
#include <QPointer>

namespace {

// The one %s takes the reason: the message box gets it as an argument, the desktop notice fills it
// in by hand.
const QString NOT_SAVED_FALLBACK =
    QStringLiteral("Tavrel cannot save its settings:\n%s\n\nChanges made now are not kept. A "
                   "running count is saved as soon as the settings can be written again.");

}  // namespace

// Keeps no record of having told: every call shows the box while the store names a damaged copy,
// so call it once per start.
void TellOfDamagedStore(const CRegistryStore& store, QWidget* parent)
{
    if (store.DamagedCopyPath().isEmpty())
        return;
    ShowMessageBox(parent, IDS_STORE_DAMAGED, {QDir::toNativeSeparators(store.DamagedCopyPath())},
                   MbIcon::Exclamation, MbButtons::Ok,
                   QStringLiteral("The settings file could not be read, so Tavrel starts with "
                                  "its default settings.\n\nThe damaged file was kept as:\n%s"));
}

CStoreWriteNotice::CStoreWriteNotice(CRegistryStore& store, Window window,
                                     const QString& busAddress)
    : m_store(store), m_window(std::move(window)), m_notifier(QStringLiteral("Tavrel"), busAddress)
{
    QPointer<CStoreWriteNotice> self(this);
    // Queued even when the report comes from this object's own thread, so no message box opens
    // inside the store's write.
    m_store.SetWriteFailureHandler([self](const QString& reason) {
        QMetaObject::invokeMethod(
            self,
            [self, reason] {
                if (self)
                    self->OnWriteResult(reason);
            },
            Qt::QueuedConnection);
    });
}

CStoreWriteNotice::~CStoreWriteNotice()
{
    // The store is held by reference and must still exist here.
    m_store.SetWriteFailureHandler(nullptr);
}

void CStoreWriteNotice::TellOfProblemAtStart()
{
    // Sharing OnWriteResult shares m_told, so a failure already told by the handler is not told
    // again here.
    const QString problem = m_store.WriteProblem();
    if (!problem.isEmpty())
        OnWriteResult(problem);
}

// An empty reason means success. Failure, failure, success, failure is told at the first and the
// fourth.
void CStoreWriteNotice::OnWriteResult(const QString& reason)
{
    // A write that landed ends the problem: the next one is told again.
    if (reason.isEmpty()) {
        m_told = false;
        return;
    }
    if (m_told)
        return;
    // Set before the box opens: reports handled while it is up then return early instead of
    // opening another.
    m_told = true;
    // Asked at each telling, as the frame can come and go; either function may be empty, which
    // leads to the desktop notice.
    QWidget* frame = m_window.frame ? m_window.frame() : nullptr;
    if (frame && m_window.seen && m_window.seen()) {
        ShowMessageBox(frame, IDS_STORE_NOT_SAVED, {reason}, MbIcon::Exclamation, MbButtons::Ok,
                       NOT_SAVED_FALLBACK);
        return;
    }
    CDesktopNotifier::Notice notice;
    notice.summary = QStringLiteral("Tavrel");
    notice.body = LoadResString(IDS_STORE_NOT_SAVED, NOT_SAVED_FALLBACK)
                      .replace(QStringLiteral("%s"), reason);
    notice.icon = ApplicationId();
    notice.desktopEntry = ApplicationId();
    notice.urgency = CDesktopNotifier::Urgency::Normal;
    m_notifier.Show(notice);
}
