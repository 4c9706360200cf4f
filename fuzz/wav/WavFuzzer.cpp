// SPDX-License-Identifier: GPL-3.0-or-later
// Decodes arbitrary bytes as a WAV memory image, the way the player reads a built-in sound or
// a file: truncated, foreign, enormous or lying headers must give some frames or none, never
// a crash or a read outside the image.
#include "platform/audio/SoundSource.h"

#include <QByteArray>

#include <cstddef>
#include <cstdint>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray image(reinterpret_cast<const char*>(data), qsizetype(size));
    std::unique_ptr<CSoundSource> source = CSoundSource::OpenMemory(image);
    if (!source)
        return 0;
    std::vector<int16_t> buffer(size_t(4096) * size_t(source->Channels()));
    // Bounded, so that a header announcing hours of sound cannot stall the fuzzer: real data
    // ends long before.
    int64_t total = 0;
    while (total < 4 * 1024 * 1024) {
        const int64_t got = source->Read(buffer.data(), 4096);
        if (got <= 0)
            break;
        total += got;
    }
    return 0;
}
