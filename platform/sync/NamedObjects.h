// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>

// Process-wide named events and mutexes: opening a name that is already open gives the same
// object, so two parts of the program that agree on a name share it.
class CNamedEvent
{
public:
    // Opens the event of that name, creating it with the given reset kind and state.
    static std::shared_ptr<CNamedEvent> Open(const std::string& name, bool manualReset = true,
                                             bool initiallySet = false);

    CNamedEvent(bool manualReset, bool initiallySet);
    void Set();
    void Reset();
    bool IsSet() const;
    // Waits until the event is set; an auto-reset event is cleared by the wait that sees it.
    // Returns false on time-out. UINT32_MAX waits for ever.
    bool Wait(uint32_t timeoutMs);

private:
    mutable std::mutex m_mutex;
    std::condition_variable m_changed;
    bool m_manualReset;
    bool m_set;
};

class CNamedMutex
{
public:
    static std::shared_ptr<CNamedMutex> Open(const std::string& name);

    // Takes the mutex; false when it was not had within the time. Owned by a thread and
    // recursive, as the platform's mutexes are.
    bool Lock(uint32_t timeoutMs);
    void Unlock();

private:
    std::recursive_timed_mutex m_mutex;
};
