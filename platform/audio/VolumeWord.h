// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <pulse/channelmap.h>
#include <pulse/volume.h>

#include <cstdint>

// The volume word of the program: the low 16 bits are the left channel, the high 16 bits the
// right channel, 0 silent and 0xFFFF full. It maps linearly onto PulseAudio's volume scale,
// so 0x4CCC reads as 30 % in the desktop's volume control, as the user set it.
pa_volume_t VolumeFromWordHalf(uint16_t half);
uint16_t WordHalfFromVolume(pa_volume_t volume);

// A channel volume for the map: left channels take the low half, right channels the high half
// and the others (centre, mono, ...) the louder of the two.
pa_cvolume CVolumeFromWord(uint32_t word, const pa_channel_map& map);
// The word of a channel volume: the average of the left channels in the low half, of the right
// channels in the high half; a channel map with neither gives its average in both halves.
uint32_t WordFromCVolume(const pa_cvolume& volume, const pa_channel_map& map);

// The loudness of a volume word on the server's scale, in decibels relative to full scale:
// the server's volume is cubic, so a half h gives 60 log10(h / 0xFFFF); the louder channel
// counts. A silent word gives -infinity.
double DecibelsOfWord(uint32_t word);
// The word, both channels alike, whose loudness is dB (at most 0, full scale).
uint32_t WordOfDecibels(double dB);
