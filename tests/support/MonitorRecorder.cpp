// SPDX-License-Identifier: GPL-3.0-or-later
#include "tests/support/MonitorRecorder.h"

#include "platform/audio/PulseConnection.h"
#include "tests/support/WaitFor.h"

#include <pulse/pulseaudio.h>

#include <algorithm>
#include <cstdlib>

// Records a PulseAudio source into a growing buffer that a test can query while the recording
// runs. Start connects, sets up the stream and waits until OnState has seen it ready; from then on
// OnRead appends samples, counts the loud ones and notes when each block came. These three records
// change together under m_mutex, which the query methods take as well, while the static functions
// work on a copy the caller got from Samples. Stop detaches the callbacks before it gives up the
// connection, and what was recorded stays readable afterwards.
CMonitorRecorder::CMonitorRecorder(std::string server) : m_server(std::move(server)) {}

CMonitorRecorder::~CMonitorRecorder()
{
    // The callbacks hold a bare pointer to this object, so they must be detached before its
    // members go.
    Stop();
}

bool CMonitorRecorder::Start(const std::string& source)
{
    m_connection = std::make_unique<CPulseConnection>(m_server);
    if (!m_connection->Connect(std::chrono::milliseconds(3000)))
        return false;
    pa_sample_spec sampleFormat{PA_SAMPLE_S16LE, RATE, 1};
    pa_buffer_attr attr;
    attr.maxlength = uint32_t(-1);
    // At 2 bytes a sample this is 16000 * 2 / 200 = 160 bytes, or 80 samples. Larger blocks would
    // make the times from SampleTime coarser.
    attr.fragsize = RATE * 2 / 200;  // 5 ms blocks
    attr.tlength = attr.prebuf = attr.minreq = uint32_t(-1);
    m_connection->Lock();
    m_stream = pa_stream_new(m_connection->Context(), "monitor", &sampleFormat, nullptr);
    // Both callbacks are set before the stream connects, so the change to ready cannot be missed.
    pa_stream_set_read_callback(m_stream, &CMonitorRecorder::OnRead, this);
    pa_stream_set_state_callback(m_stream, &CMonitorRecorder::OnState, this);
    const int rc = pa_stream_connect_record(m_stream, source.c_str(), &attr,
                                            pa_stream_flags_t(PA_STREAM_ADJUST_LATENCY | PA_STREAM_DONT_MOVE));
    m_connection->Unlock();
    if (rc < 0)
        return false;
    return m_connection->WaitUntil([&] { return m_ready.load(); }, std::chrono::milliseconds(3000));
}

void CMonitorRecorder::OnState(pa_stream* stream, void* user)
{
    auto* self = static_cast<CMonitorRecorder*>(user);
    if (pa_stream_get_state(stream) == PA_STREAM_READY)
        self->m_ready = true;
    self->m_connection->Notify();
}

void CMonitorRecorder::Stop()
{
    if (!m_connection)
        return;
    if (m_stream) {
        m_connection->Lock();
        // Callbacks go first, so that nothing the disconnect sets off calls back into this object.
        pa_stream_set_read_callback(m_stream, nullptr, nullptr);
        pa_stream_set_state_callback(m_stream, nullptr, nullptr);
        pa_stream_disconnect(m_stream);
        pa_stream_unref(m_stream);
        m_stream = nullptr;
        m_connection->Unlock();
    }
    m_connection.reset();
}

void CMonitorRecorder::OnRead(pa_stream* stream, size_t, void* user)
{
    auto* self = static_cast<CMonitorRecorder*>(user);
    const auto now = std::chrono::steady_clock::now();
    const void* data = nullptr;
    size_t bytes = 0;
    while (pa_stream_readable_size(stream) > 0) {
        if (pa_stream_peek(stream, &data, &bytes) < 0)
            return;
        // Zero bytes means the buffer is empty, and then nothing may be dropped. A null pointer
        // with a size is a hole, which is filled below and must be dropped like data.
        if (bytes == 0)
            break;
        std::lock_guard lock(self->m_mutex);
        const size_t count = bytes / 2;
        if (data) {
            const auto* samples = static_cast<const int16_t*>(data);
            for (size_t i = 0; i < count; ++i) {
                self->m_samples.push_back(samples[i]);
                if (std::abs(samples[i]) > LOUD)
                    ++self->m_loud;
            }
        } else {
            self->m_samples.resize(self->m_samples.size() + count, 0);  // a hole: silence
        }
        // The stored count is the end of the block: two blocks of 80 samples give 80 and 160.
        // Since it only grows, SampleTime can search it by halves.
        self->m_blocks.emplace_back(self->m_samples.size(), now);
        pa_stream_drop(stream);
    }
}

std::vector<int16_t> CMonitorRecorder::Samples() const
{
    std::lock_guard lock(m_mutex);
    return m_samples;
}

bool CMonitorRecorder::RecordOn(double seconds) const
{
    // The target counts from the samples present now: 0.5 seconds asks for 8000 more.
    const size_t until = SampleCount() + size_t(seconds * RATE);
    return WaitFor([&] { return SampleCount() >= until; });
}

size_t CMonitorRecorder::SampleCount() const
{
    std::lock_guard lock(m_mutex);
    return m_samples.size();
}

size_t CMonitorRecorder::LoudCount() const
{
    std::lock_guard lock(m_mutex);
    return m_loud;
}

std::chrono::steady_clock::time_point CMonitorRecorder::SampleTime(size_t index) const
{
    std::lock_guard lock(m_mutex);
    // Finds the first block that ends after index. With blocks ending at 80 and 160, index 79
    // looks for 80 and gets the first, index 80 looks for 81 and gets the second. An index not yet
    // recorded gives the present time.
    auto it = std::lower_bound(m_blocks.begin(), m_blocks.end(), index + 1,
                               [](const auto& block, size_t i) { return block.first < i; });
    return it == m_blocks.end() ? std::chrono::steady_clock::now() : it->second;
}

int64_t CMonitorRecorder::FirstLoud(const std::vector<int16_t>& samples, size_t from)
{
    for (size_t i = from; i < samples.size(); ++i) {
        // The comparison is strict and takes both signs: 601 and -601 are loud, 600 is not.
        if (std::abs(samples[i]) > LOUD)
            return int64_t(i);
    }
    return -1;
}

int64_t CMonitorRecorder::LastLoud(const std::vector<int16_t>& samples)
{
    // The unsigned counter stays one above the index, so it ends at 0 without wrapping, and an
    // empty recording gives -1.
    for (size_t i = samples.size(); i > 0; --i) {
        if (std::abs(samples[i - 1]) > LOUD)
            return int64_t(i - 1);
    }
    return -1;
}

size_t CMonitorRecorder::CountLoud(const std::vector<int16_t>& samples, size_t from)
{
    size_t loud = 0;
    for (size_t i = from; i < samples.size(); ++i)
        loud += std::abs(samples[i]) > LOUD;
    return loud;
}
