// SPDX-License-Identifier: GPL-3.0-or-later
#include "output/OutputState.h"

COutputState& COutputState::Process()
{
    static COutputState state;
    return state;
}

uint64_t COutputState::BeginAlert(HWND owner)
{
    std::lock_guard lock(m_mutex);
    m_stopRequested = 0;
    m_outputActive = 1;
    m_currentOwner = owner;
    m_restartPending = false;
    ++m_runningAlerts;
    {
        std::lock_guard nameLock(m_nameMutex);
        m_replacement.reset();
    }
    return ++m_currentAlert;
}

void COutputState::WorkersEnded()
{
    {
        std::lock_guard lock(m_mutex);
        --m_runningAlerts;
    }
    m_idle.notify_all();
}

bool COutputState::EndAlert(uint64_t alert, HWND owner)
{
    std::lock_guard lock(m_mutex);
    // If alert 1 of a window ends after its alert 2 began, 1 differs from 2: the flags are left to
    // alert 2, and false keeps the end of alert 1 from being reported.
    if (alert != m_currentAlert)
        return owner != m_currentOwner;
    if (m_restartPending)
        return owner != m_restartOwner;
    m_stopRequested = 0;
    m_outputActive = 0;
    return true;
}

bool COutputState::WaitWorkersIdle(std::chrono::milliseconds timeout)
{
    std::unique_lock lock(m_mutex);
    return m_idle.wait_for(lock, timeout, [this] { return m_runningAlerts == 0; });
}

void COutputState::PrepareRestart(HWND owner)
{
    std::lock_guard lock(m_mutex);
    m_restartPending = true;
    m_restartOwner = owner;
}

void COutputState::CancelRestart()
{
    std::lock_guard lock(m_mutex);
    if (!m_restartPending)
        return;
    m_restartPending = false;
    // The alert it waited for may have ended meanwhile without clearing the flags.
    if (m_runningAlerts == 0) {
        m_stopRequested = 0;
        m_outputActive = 0;
    }
}

namespace {

// A copy that shares no data with the original. The texts here pass between the interface
// thread and the workers, and each side frees only what it alone holds: the count of a
// shared string is kept inside Qt, where the thread checker cannot follow it.
QString Unshared(const QString& text)
{
    return QString(text.constData(), text.size());
}

SoundReplacement Unshared(const SoundReplacement& replacement)
{
    return {Unshared(replacement.sound), Unshared(replacement.reason)};
}

}  // namespace

void COutputState::SetAlertName(const QString& name)
{
    const QString copy = Unshared(name);
    std::lock_guard lock(m_nameMutex);
    m_alertName = copy;
}

QString COutputState::AlertName() const
{
    std::lock_guard lock(m_nameMutex);
    return Unshared(m_alertName);
}

void COutputState::SetSoundReplacement(const SoundReplacement& replacement)
{
    const SoundReplacement copy = Unshared(replacement);
    std::lock_guard lock(m_nameMutex);
    m_replacement = copy;
}

std::optional<SoundReplacement> COutputState::TakeSoundReplacement()
{
    std::lock_guard lock(m_nameMutex);
    std::optional<SoundReplacement> taken;
    if (m_replacement)
        taken = Unshared(*m_replacement);
    m_replacement.reset();
    return taken;
}
