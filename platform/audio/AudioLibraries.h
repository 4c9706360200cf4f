// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <pulse/pulseaudio.h>
#include <sndfile.h>

// libpulse and libsndfile are opened at their first use rather than linked: a program that
// has not played a sound yet keeps neither them nor the codec libraries libsndfile brings in
// memory. Once opened they stay for the rest of the run (libpulse keeps threads and
// handlers that must not outlive their code).

#define TAVREL_PULSE_FUNCTIONS(X)                                                                  \
    X(pa_bytes_per_second)                                                                         \
    X(pa_channel_map_init_extend)                                                                  \
    X(pa_context_connect)                                                                          \
    X(pa_context_disconnect)                                                                       \
    X(pa_context_get_server_info)                                                                  \
    X(pa_context_get_sink_info_by_name)                                                            \
    X(pa_context_get_sink_info_list)                                                               \
    X(pa_context_get_sink_input_info_list)                                                         \
    X(pa_context_get_state)                                                                        \
    X(pa_context_new)                                                                              \
    X(pa_context_set_sink_input_mute)                                                              \
    X(pa_context_set_sink_input_volume)                                                            \
    X(pa_context_set_sink_mute_by_name)                                                            \
    X(pa_context_set_sink_volume_by_name)                                                          \
    X(pa_context_set_state_callback)                                                               \
    X(pa_context_unref)                                                                            \
    X(pa_operation_cancel)                                                                         \
    X(pa_operation_get_state)                                                                      \
    X(pa_operation_unref)                                                                          \
    X(pa_proplist_free)                                                                            \
    X(pa_proplist_gets)                                                                            \
    X(pa_proplist_new)                                                                             \
    X(pa_proplist_sets)                                                                            \
    X(pa_sample_spec_valid)                                                                        \
    X(pa_stream_connect_playback)                                                                  \
    X(pa_stream_disconnect)                                                                        \
    X(pa_stream_drain)                                                                             \
    X(pa_stream_get_index)                                                                         \
    X(pa_stream_get_state)                                                                         \
    X(pa_stream_new)                                                                               \
    X(pa_stream_new_with_proplist)                                                                 \
    X(pa_stream_set_state_callback)                                                                \
    X(pa_stream_set_write_callback)                                                                \
    X(pa_stream_unref)                                                                             \
    X(pa_stream_write)                                                                             \
    X(pa_threaded_mainloop_free)                                                                   \
    X(pa_threaded_mainloop_get_api)                                                                \
    X(pa_threaded_mainloop_lock)                                                                   \
    X(pa_threaded_mainloop_new)                                                                    \
    X(pa_threaded_mainloop_start)                                                                  \
    X(pa_threaded_mainloop_stop)                                                                   \
    X(pa_threaded_mainloop_unlock)

#define TAVREL_SNDFILE_FUNCTIONS(X)                                                                \
    X(sf_close)                                                                                    \
    X(sf_command)                                                                                  \
    X(sf_open)                                                                                     \
    X(sf_open_virtual)                                                                             \
    X(sf_readf_short)

#define TAVREL_AUDIO_FUNCTION_POINTER(name) decltype(&::name) name = nullptr;

// The functions of libpulse the program calls, named as the library names them.
struct PulseLibrary
{
    TAVREL_PULSE_FUNCTIONS(TAVREL_AUDIO_FUNCTION_POINTER)

    // Opens the library on the first call; null when it or one of its functions is missing.
    // Safe to call from any thread.
    static const PulseLibrary* Get();
};

// The functions of libsndfile the program calls.
struct SndfileLibrary
{
    TAVREL_SNDFILE_FUNCTIONS(TAVREL_AUDIO_FUNCTION_POINTER)

    static const SndfileLibrary* Get();
};

#undef TAVREL_AUDIO_FUNCTION_POINTER

// libpulse's functions, for code that runs once a CPulseConnection has been made without
// failing (which proves the library loaded).
inline const PulseLibrary& Pulse()
{
    return *PulseLibrary::Get();
}
