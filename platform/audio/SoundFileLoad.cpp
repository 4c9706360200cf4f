// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/audio/SoundFileLoad.h"

#include <QFile>

#include <condition_variable>
#include <cstring>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr unsigned long CHUNK_BYTES = 256 * 1024;

// What the loading thread and the waiting caller share. The thread holds it as long as it
// runs, so a caller that gave up may go away first.
struct LoadShared
{
    std::mutex mutex;
    std::condition_variable changed;
    bool finished = false;
    // Reads completed so far; the caller's time limit starts again at each one.
    int64_t reads = 0;
    SoundFileLoad result;
};

void RunLoad(const std::shared_ptr<LoadShared>& shared, const QByteArray& native,
             const SoundFileLoad::Calls& calls)
{
    auto finish = [&](SoundFileLoad::Status status, int error) {
        std::lock_guard lock(shared->mutex);
        shared->result.status = status;
        shared->result.error = error;
        shared->finished = true;
        shared->changed.notify_all();
    };
    // The type is checked before the open, because opening a FIFO is what blocks.
    struct stat info{};
    if (stat(native.constData(), &info) != 0) {
        const int error = errno;
        finish(error == ENOENT || error == ENOTDIR ? SoundFileLoad::Status::MISSING
                                                   : SoundFileLoad::Status::UNREADABLE,
               error);
        return;
    }
    if (!S_ISREG(info.st_mode)) {
        finish(SoundFileLoad::Status::NOT_REGULAR, 0);
        return;
    }
    const int flags = O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY;
    const int fd = calls.open ? calls.open(native.constData(), flags)
                              : ::open(native.constData(), flags);
    if (fd < 0) {
        finish(SoundFileLoad::Status::UNREADABLE, errno);
        return;
    }
    // The name may have been replaced by a FIFO between the look and the open.
    if (fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        close(fd);
        finish(SoundFileLoad::Status::NOT_REGULAR, 0);
        return;
    }
    std::vector<char> chunk(CHUNK_BYTES);
    int64_t total = 0;
    while (total < SoundFileLoad::MAX_BYTES) {
        const unsigned long want =
            static_cast<unsigned long>(std::min<int64_t>(SoundFileLoad::MAX_BYTES - total,
                                                         int64_t(CHUNK_BYTES)));
        const long got = calls.read ? calls.read(fd, chunk.data(), want)
                                    : long(::read(fd, chunk.data(), want));
        if (got < 0 && (errno == EINTR || errno == EAGAIN))
            continue;
        if (got < 0) {
            const int error = errno;
            close(fd);
            finish(SoundFileLoad::Status::UNREADABLE, error);
            return;
        }
        total += got;
        {
            // The caller sees the bytes so far, so a later stall still plays them.
            std::lock_guard lock(shared->mutex);
            shared->result.bytes.append(chunk.data(), qsizetype(got));
            ++shared->reads;
        }
        shared->changed.notify_all();
        if (got == 0)
            break;
    }
    close(fd);
    finish(SoundFileLoad::Status::LOADED, 0);
}

}  // namespace

SoundFileLoad SoundFileLoad::Load(const QString& path, std::chrono::milliseconds limit,
                                  const std::atomic<uint32_t>* stop, Calls calls)
{
    SoundFileLoad load;
    if (path.isEmpty()) {
        load.status = Status::MISSING;
        return load;
    }
    auto shared = std::make_shared<LoadShared>();
    try {
        std::thread([shared, native = QFile::encodeName(path), calls = std::move(calls)] {
            RunLoad(shared, native, calls);
        }).detach();
    } catch (const std::system_error& e) {
        load.status = Status::UNREADABLE;
        load.error = e.code().value();
        return load;
    }

    // The stop flag is polled: whoever sets it does not know of this wait.
    constexpr auto POLL = std::chrono::milliseconds(10);
    std::unique_lock lock(shared->mutex);
    int64_t seenReads = 0;
    auto deadline = std::chrono::steady_clock::now() + limit;
    while (!shared->finished) {
        if (stop && stop->load() != 0) {
            load.status = Status::STOPPED;
            return load;
        }
        if (shared->reads != seenReads) {
            seenReads = shared->reads;
            deadline = std::chrono::steady_clock::now() + limit;
        }
        if (std::chrono::steady_clock::now() >= deadline) {
            if (seenReads == 0) {
                load.status = Status::TIMED_OUT;
                return load;
            }
            // The sound has started to arrive: what came before the stall is played.
            load.status = Status::LOADED;
            load.bytes = shared->result.bytes;
            return load;
        }
        shared->changed.wait_for(lock, POLL);
    }
    return shared->result;
}

QString SoundFileLoad::Describe(const SoundFileLoad& load)
{
    switch (load.status) {
    case Status::LOADED:
        return QStringLiteral("loaded");
    case Status::MISSING:
        return QStringLiteral("the file does not exist");
    case Status::NOT_REGULAR:
        return QStringLiteral("not a regular file");
    case Status::UNREADABLE:
        return QString::fromLocal8Bit(std::strerror(load.error));
    case Status::TIMED_OUT:
        return QStringLiteral("the file did not open within %1 ms").arg(START_LIMIT.count());
    case Status::STOPPED:
        return QStringLiteral("stopped");
    }
    return QString();
}
