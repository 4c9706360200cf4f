// SPDX-License-Identifier: GPL-3.0-or-later
// Feeds arbitrary stored records of the running count to the reader, placed in the boot
// they name and in another one. A record that reads is written again as a record that reads
// to the same count.
#include "settings/RunningCount.h"

#include <QString>

#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QString text =
        QString::fromUtf8(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    const RunningCount::ClockReading nows[] = {
        {1767225600000, 3600000, "0d1c7c0e-5f6b-4d2a-9c49-3b7e1a2f4d10"},
        {1767225600000 + int64_t(size) * 997, 60000, "another-boot"},
    };
    for (const RunningCount::ClockReading& now : nows) {
        QString why;
        QString note;
        const std::optional<CountSnapshot> snapshot = RunningCount::Parse(text, now, &why, &note);
        if (!snapshot) {
            if (why.isEmpty())
                std::abort();
            continue;
        }
        const QString written = RunningCount::Format(*snapshot, now);
        const std::optional<CountSnapshot> again = RunningCount::Parse(written, now, &why);
        if (!again || RunningCount::Format(*again, now) != written)
            std::abort();
    }
    return 0;
}
