// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/sync/NamedObjects.h"

#include <chrono>
#include <map>

namespace {

// The table keeps weak references only, so an object lives as long as some caller holds the
// pointer Open gave it. After that the name stays in the map, and the next Open makes a fresh
// object.
template <class T> class CNameTable
{
public:
    template <class Make> std::shared_ptr<T> Open(const std::string& name, Make make)
    {
        // Held over both lookup and creation, so two threads opening a new name cannot each make
        // an object.
        std::lock_guard lock(m_mutex);
        // A new name gets an empty entry here, which locks to null just as an expired one does.
        if (auto existing = m_objects[name].lock())
            return existing;
        std::shared_ptr<T> created = make();
        m_objects[name] = created;
        return created;
    }

private:
    std::mutex m_mutex;
    std::map<std::string, std::weak_ptr<T>> m_objects;
};

// One table per type, so an event and a mutex may share a name without meeting.
template <class T> CNameTable<T>& Table()
{
    static CNameTable<T> table;
    return table;
}

}  // namespace

std::shared_ptr<CNamedEvent> CNamedEvent::Open(const std::string& name, bool manualReset,
                                               bool initiallySet)
{
    // When the event already exists, manualReset and initiallySet are ignored.
    return Table<CNamedEvent>().Open(
        name, [&] { return std::make_shared<CNamedEvent>(manualReset, initiallySet); });
}

CNamedEvent::CNamedEvent(bool manualReset, bool initiallySet)
    : m_manualReset(manualReset), m_set(initiallySet)
{
}

void CNamedEvent::Set()
{
    {
        std::lock_guard lock(m_mutex);
        m_set = true;
    }
    m_changed.notify_all();
}

void CNamedEvent::Reset()
{
    std::lock_guard lock(m_mutex);
    m_set = false;
}

bool CNamedEvent::IsSet() const
{
    std::lock_guard lock(m_mutex);
    return m_set;
}

bool CNamedEvent::Wait(uint32_t timeoutMs)
{
    std::unique_lock lock(m_mutex);
    auto isSet = [this] { return m_set; };
    if (timeoutMs == UINT32_MAX)
        m_changed.wait(lock, isSet);
    else if (!m_changed.wait_for(lock, std::chrono::milliseconds(timeoutMs), isSet))
        return false;
    // Still under the lock: Set wakes every waiter, but the first to get here clears an auto-reset
    // event and the others wait on.
    if (!m_manualReset)
        m_set = false;
    return true;
}

std::shared_ptr<CNamedMutex> CNamedMutex::Open(const std::string& name)
{
    return Table<CNamedMutex>().Open(name, [] { return std::make_shared<CNamedMutex>(); });
}

bool CNamedMutex::Lock(uint32_t timeoutMs)
{
    if (timeoutMs == UINT32_MAX) {
        m_mutex.lock();
        return true;
    }
    return m_mutex.try_lock_for(std::chrono::milliseconds(timeoutMs));
}

void CNamedMutex::Unlock()
{
    // Must be called by the owning thread, once for each successful Lock.
    m_mutex.unlock();
}
