// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/audio/VolumeWord.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

// Centre, mono and LFE positions are neither left nor right, and the callers give them a rule of
// their own.
bool IsLeft(pa_channel_position_t position)
{
    switch (position) {
    case PA_CHANNEL_POSITION_FRONT_LEFT:
    case PA_CHANNEL_POSITION_REAR_LEFT:
    case PA_CHANNEL_POSITION_FRONT_LEFT_OF_CENTER:
    case PA_CHANNEL_POSITION_SIDE_LEFT:
    case PA_CHANNEL_POSITION_TOP_FRONT_LEFT:
    case PA_CHANNEL_POSITION_TOP_REAR_LEFT:
        return true;
    default:
        return false;
    }
}

bool IsRight(pa_channel_position_t position)
{
    switch (position) {
    case PA_CHANNEL_POSITION_FRONT_RIGHT:
    case PA_CHANNEL_POSITION_REAR_RIGHT:
    case PA_CHANNEL_POSITION_FRONT_RIGHT_OF_CENTER:
    case PA_CHANNEL_POSITION_SIDE_RIGHT:
    case PA_CHANNEL_POSITION_TOP_FRONT_RIGHT:
    case PA_CHANNEL_POSITION_TOP_REAR_RIGHT:
        return true;
    default:
        return false;
    }
}

}  // namespace

pa_volume_t VolumeFromWordHalf(uint16_t half)
{
    // Half the divisor is added to round to the nearest step: 0x8000 becomes 32769 and 0xFFFF
    // becomes exactly PA_VOLUME_NORM. WordHalfFromVolume rounds too, so each half comes back
    // unchanged.
    return pa_volume_t((uint64_t(half) * PA_VOLUME_NORM + 0x7FFF) / 0xFFFF);
}

uint16_t WordHalfFromVolume(pa_volume_t volume)
{
    // Volumes above PA_VOLUME_NORM count as full. Without the clamp, 0x18000 would give 0x17FFF,
    // which the 16-bit cast would cut to 0x7FFF.
    const uint64_t clamped = std::min<uint64_t>(volume, PA_VOLUME_NORM);
    return uint16_t((clamped * 0xFFFF + PA_VOLUME_NORM / 2) / PA_VOLUME_NORM);
}

pa_cvolume CVolumeFromWord(uint32_t word, const pa_channel_map& map)
{
    const pa_volume_t left = VolumeFromWordHalf(uint16_t(word & 0xFFFF));
    const pa_volume_t right = VolumeFromWordHalf(uint16_t(word >> 16));
    // Filled here rather than by pa_cvolume_init, so that this arithmetic needs no libpulse.
    pa_cvolume volume{};
    volume.channels = map.channels;
    for (unsigned i = 0; i < map.channels; ++i) {
        const pa_channel_position_t position = map.map[i];
        if (IsLeft(position))
            volume.values[i] = left;
        else if (IsRight(position))
            volume.values[i] = right;
        else
            volume.values[i] = std::max(left, right);
    }
    return volume;
}

uint32_t WordFromCVolume(const pa_cvolume& volume, const pa_channel_map& map)
{
    uint64_t leftSum = 0, rightSum = 0, allSum = 0;
    unsigned leftCount = 0, rightCount = 0;
    // The smaller count keeps the index within the channels that both the volume and the map
    // describe.
    const unsigned channels = std::min<unsigned>(volume.channels, map.channels);
    for (unsigned i = 0; i < channels; ++i) {
        allSum += volume.values[i];
        if (IsLeft(map.map[i])) {
            leftSum += volume.values[i];
            ++leftCount;
        } else if (IsRight(map.map[i])) {
            rightSum += volume.values[i];
            ++rightCount;
        }
    }
    // Stands in for a side that has no channel, so a mono volume fills both halves alike. With no
    // channels at all the result is the full word.
    const pa_volume_t all = channels ? pa_volume_t(allSum / channels) : PA_VOLUME_NORM;
    const pa_volume_t left = leftCount ? pa_volume_t(leftSum / leftCount) : all;
    const pa_volume_t right = rightCount ? pa_volume_t(rightSum / rightCount) : all;
    return uint32_t(WordHalfFromVolume(left)) | (uint32_t(WordHalfFromVolume(right)) << 16);
}

double DecibelsOfWord(uint32_t word)
{
    // For 0x00007FFF the left half counts, and the result is about -18 dB.
    const uint32_t louder = std::max(word & 0xFFFF, word >> 16);
    if (louder == 0)
        return -std::numeric_limits<double>::infinity();
    return 60.0 * std::log10(double(louder) / 0xFFFF);
}

uint32_t WordOfDecibels(double dB)
{
    // This also takes the -infinity of a silent word back to 0. The cut is a step: just above -200
    // dB the half is still 30.
    if (std::isnan(dB) || dB <= -200.0)
        return 0;
    // The inverse of DecibelsOfWord, with levels above 0 dB held at full scale: -18 dB gives 0.501
    // of the scale, so both halves are 0x804D.
    const double linear = std::pow(10.0, std::min(dB, 0.0) / 60.0);
    const uint32_t half = uint32_t(std::clamp(std::lround(linear * 0xFFFF), 0L, 0xFFFFL));
    return half | (half << 16);
}
