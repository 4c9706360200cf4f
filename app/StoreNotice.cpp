/*
 * Shows one message box when the store has the path of a damaged copy, and otherwise returns
 * silently.
 */
#include "app/StoreNotice.h"

#include "platform/store/RegistryStore.h"
#include "platform/ui/MessageBox.h"

#include <QDir>

void TellOfDamagedStore(const CRegistryStore& store, QWidget* parent)
{
    if (store.DamagedCopyPath().isEmpty())
        return;
    // CTimerApp calls this before its main frame exists, so the parent is null then.
    ShowMessageBox(parent, IDS_STORE_DAMAGED, {QDir::toNativeSeparators(store.DamagedCopyPath())},
                   MbIcon::Exclamation, MbButtons::Ok,
                   QStringLiteral("The settings file could not be read, so Tavrel starts with "
                                  "its default settings.\n\nThe damaged file was kept as:\n%s"));
}
