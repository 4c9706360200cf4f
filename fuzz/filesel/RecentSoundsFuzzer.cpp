// SPDX-License-Identifier: GPL-3.0-or-later
// Feeds arbitrary stored lists of recent sounds to the reader. What it reads holds at most
// seven entries with a path each, no path twice (ignoring case), and reads back as itself
// from its own text; moving an entry to the top keeps those rules.
#include "filesel/sound/RecentSoundFiles.h"

#include <QSet>
#include <QString>

#include <cstddef>
#include <cstdint>
#include <cstdlib>

namespace {

void CheckRules(const CRecentSoundFiles& list)
{
    if (list.Count() > CRecentSoundFiles::MAX_LOADED + 1)
        std::abort();
    QSet<QString> seen;
    for (int i = 0; i < list.Count(); ++i) {
        if (list.Path(i).isEmpty())
            std::abort();
        const QString folded = list.Path(i).toCaseFolded();
        if (seen.contains(folded))
            std::abort();
        seen.insert(folded);
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QString utf8 =
        QString::fromUtf8(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    const QString utf16(reinterpret_cast<const QChar*>(data), static_cast<qsizetype>(size / 2));
    for (const QString& stored : {utf8, utf16}) {
        CRecentSoundFiles list = CRecentSoundFiles::Parse(stored);
        CheckRules(list);
        if (list.Count() > CRecentSoundFiles::MAX_LOADED)
            std::abort();
        const QString text = list.Text();
        if (CRecentSoundFiles::Parse(text).Text() != text)
            std::abort();
        if (list.IsEmpty())
            continue;
        const QString last = list.Path(list.Count() - 1);
        if (list.Find(last) < 0)
            std::abort();
        list.MoveToTop(last);
        if (list.Find(last) != 0)
            std::abort();
        const QString added = stored.left(40);
        if (!added.isEmpty()) {
            list.MoveToTop(added);
            CheckRules(list);
        }
        CRecentSoundFiles::CustomNameFor(stored);
        list.Remove(0);
    }
    return 0;
}
