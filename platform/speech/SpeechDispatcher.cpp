// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/speech/SpeechDispatcher.h"

#include <speech-dispatcher/libspeechd.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <dlfcn.h>
#include <pthread.h>
#include <sys/socket.h>

namespace {

// The functions of libspeechd the program calls, named as the library names them.
struct SpeechLibrary
{
    decltype(&::spd_open2) spd_open2 = nullptr;
    decltype(&::spd_close) spd_close = nullptr;
    decltype(&::spd_say) spd_say = nullptr;
    decltype(&::spd_cancel) spd_cancel = nullptr;
    decltype(&::spd_set_language) spd_set_language = nullptr;
};

// Opens libspeechd on the first call; null when it or one of its functions is missing. The
// library stays loaded for the rest of the run.
const SpeechLibrary* Library()
{
    static const SpeechLibrary* library = []() -> const SpeechLibrary* {
        void* handle = ::dlopen("libspeechd.so.2", RTLD_NOW | RTLD_LOCAL);
        if (!handle)
            return nullptr;
        static SpeechLibrary functions;
        const auto find = [handle](auto& pointer, const char* name) {
            pointer = reinterpret_cast<std::remove_reference_t<decltype(pointer)>>(
                ::dlsym(handle, name));
            return pointer != nullptr;
        };
        if (!find(functions.spd_open2, "spd_open2") || !find(functions.spd_close, "spd_close") ||
            !find(functions.spd_say, "spd_say") || !find(functions.spd_cancel, "spd_cancel") ||
            !find(functions.spd_set_language, "spd_set_language"))
            return nullptr;
        return &functions;
    }();
    return library;
}

}  // namespace

CSpeechDispatcher::~CSpeechDispatcher()
{
    {
        std::lock_guard lock(m_mutex);
        m_stop = true;
        m_queue.clear();
        // A server that stopped answering keeps the worker in a read: shutting the socket
        // ends the read, and with it the worker.
        if (m_socket >= 0)
            ::shutdown(m_socket, SHUT_RDWR);
    }
    m_wake.notify_all();
    if (m_worker.joinable())
        m_worker.join();
}

bool CSpeechDispatcher::IsAvailable()
{
    return Library() != nullptr;
}

void CSpeechDispatcher::Say(const QString& text, const QString& language)
{
    {
        std::lock_guard lock(m_mutex);
        if (m_stop)
            return;
        m_queue.clear();
        m_queue.push_back({text.toUtf8(), language.toUtf8()});
        if (!m_worker.joinable())
            m_worker = std::thread([this] { Run(); });
    }
    m_wake.notify_all();
}

void CSpeechDispatcher::Cancel()
{
    {
        std::lock_guard lock(m_mutex);
        m_queue.clear();
        if (!m_worker.joinable())
            return;
        m_cancel = true;
    }
    m_wake.notify_all();
}

void CSpeechDispatcher::Run()
{
    // A server that goes away while a text is written would end the program with SIGPIPE;
    // on this thread the write fails instead.
    sigset_t pipe;
    sigemptyset(&pipe);
    sigaddset(&pipe, SIGPIPE);
    pthread_sigmask(SIG_BLOCK, &pipe, nullptr);

    const SpeechLibrary* library = Library();
    SPDConnection* connection = nullptr;
    QByteArray language;
    std::unique_lock lock(m_mutex);
    while (true) {
        m_wake.wait(lock, [this] { return m_stop || m_cancel || !m_queue.empty(); });
        if (m_stop)
            break;
        const bool cancel = m_cancel;
        m_cancel = false;
        std::optional<Request> request;
        if (!m_queue.empty()) {
            request = std::move(m_queue.front());
            m_queue.pop_front();
        }
        lock.unlock();
        if (cancel && connection)
            library->spd_cancel(connection);
        if (request && library) {
            if (!connection) {
                char* error = nullptr;
                connection = library->spd_open2("tavrel", "status", nullptr, SPD_MODE_SINGLE,
                                                nullptr, 1, &error);
                if (!connection && error)
                    std::fprintf(stderr, "tavrel: no speech: %s\n", error);
                std::free(error);
                language.clear();
                std::lock_guard socketLock(m_mutex);
                m_socket = connection ? connection->socket : -1;
            }
            if (connection) {
                if (request->language != language && !request->language.isEmpty() &&
                    library->spd_set_language(connection, request->language.constData()) == 0)
                    language = request->language;
                if (library->spd_say(connection, SPD_MESSAGE, request->text.constData()) < 0) {
                    // The server went away: the next text opens a new connection.
                    std::lock_guard socketLock(m_mutex);
                    m_socket = -1;
                    library->spd_close(connection);
                    connection = nullptr;
                }
            }
        }
        lock.lock();
    }
    m_socket = -1;
    lock.unlock();
    if (connection)
        library->spd_close(connection);
}
