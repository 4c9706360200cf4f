// SPDX-License-Identifier: GPL-3.0-or-later
// Feeds arbitrary text to the .reg import. Whatever parses must import, and what the store
// then exports must import again, through the UTF-8 bytes of a file, to the same export: the
// store and the text form lose nothing they accepted.
#include "platform/store/RegText.h"
#include "platform/store/RegistryStore.h"

#include <cstdint>
#include <cstdlib>
#include <memory>

namespace {

// Two stores in memory for the whole run, emptied for each input: opening a store checks
// and prepares its database, which would cost more than the input itself.
CRegistryStore& EmptyStore(int which)
{
    static const std::unique_ptr<CRegistryStore> stores[2] = {CRegistryStore::OpenInMemory(),
                                                              CRegistryStore::OpenInMemory()};
    CRegistryStore& store = *stores[which];
    for (const QString& key : store.Keys())
        store.DeleteKey(key);
    if (!store.Keys().isEmpty())
        std::abort();
    return store;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QString text = QString::fromUtf8(reinterpret_cast<const char*>(data), qsizetype(size));
    QString error;
    if (!CRegText::Parse(text, &error)) {
        if (!error.startsWith(QStringLiteral("line ")))
            std::abort();
        return 0;
    }
    CRegistryStore& first = EmptyStore(0);
    if (!first.ImportReg(text, &error))
        std::abort();
    const QString exported = first.ExportReg();
    CRegistryStore& second = EmptyStore(1);
    if (!second.ImportReg(QString::fromUtf8(exported.toUtf8()), &error) ||
        second.ExportReg() != exported)
        std::abort();
    return 0;
}
