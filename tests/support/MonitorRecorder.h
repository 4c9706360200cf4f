// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

class CPulseConnection;
struct pa_stream;

// Records the monitor of the test daemon's null sink: everything the sink played, as 16-bit
// mono samples at 16000 Hz, with the moment each block arrived, so a test can tell how long
// a sound lasted and when it began and ended.
class CMonitorRecorder
{
public:
    static constexpr int RATE = 16000;    // samples per second
    static constexpr int16_t LOUD = 600;  // a sample above this is sound, not silence

    explicit CMonitorRecorder(std::string server);
    ~CMonitorRecorder();

    bool Start(const std::string& source = "null.monitor");
    void Stop();

    // Copies of what has been recorded so far.
    std::vector<int16_t> Samples() const;
    size_t SampleCount() const;
    // Samples above LOUD recorded so far.
    size_t LoudCount() const;
    // Waits until the sink has played seconds more by its own clock and that has come here,
    // so whatever it played before has come too; false when ten seconds pass without it. A
    // recording just started has begun once RecordOn returns.
    bool RecordOn(double seconds) const;
    // The moment the block holding sample index arrived here: the latest the sink can have
    // played it, so latencies measured with it are upper bounds.
    std::chrono::steady_clock::time_point SampleTime(size_t index) const;

    // Index of the first and last loud sample at or after from; -1 when none.
    static int64_t FirstLoud(const std::vector<int16_t>& samples, size_t from = 0);
    static int64_t LastLoud(const std::vector<int16_t>& samples);
    static size_t CountLoud(const std::vector<int16_t>& samples, size_t from = 0);

private:
    static void OnRead(pa_stream* stream, size_t bytes, void* user);
    static void OnState(pa_stream* stream, void* user);

    std::string m_server;
    std::unique_ptr<CPulseConnection> m_connection;
    pa_stream* m_stream = nullptr;
    std::atomic<bool> m_ready{false};
    mutable std::mutex m_mutex;
    std::vector<int16_t> m_samples;
    size_t m_loud = 0;
    // (sample count after the block, arrival time) for every block.
    std::vector<std::pair<size_t, std::chrono::steady_clock::time_point>> m_blocks;
};
