// SPDX-License-Identifier: GPL-3.0-or-later
// Feeds arbitrary bytes to both shortcut readers as the content of a ".lnk" file. A shortcut
// that reads has a target with its attributes; one that does not has neither.
#include "filesel/chooser/PathRules.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QString>

#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include <unistd.h>

namespace {

// One file for the whole run, in memory where the system has it, rewritten for each input.
QString ShortcutPath()
{
    const QString folder =
        QDir("/dev/shm").exists() ? QStringLiteral("/dev/shm") : QDir::tempPath();
    return folder + QStringLiteral("/tavrel-shortcut-fuzz-%1.lnk").arg(::getpid());
}

}  // namespace

using namespace PathRules;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const QString path = ShortcutPath();
    static QFile file(path);
    if (!file.isOpen() && !file.open(QIODevice::ReadWrite | QIODevice::Truncate))
        std::abort();
    file.resize(0);
    file.seek(0);
    file.write(reinterpret_cast<const char*>(data), qint64(size));
    file.flush();
    for (ShortcutReader reader : {ShortcutReader::Dialog, ShortcutReader::List}) {
        const Shortcut shortcut = ReadShortcut(path, reader);
        if (shortcut.IsReadable() == shortcut.target.isEmpty())
            std::abort();
        shortcut.IsFolder();
    }
    return 0;
}
