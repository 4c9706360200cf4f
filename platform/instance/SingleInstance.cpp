// SPDX-License-Identifier: GPL-3.0-or-later
// The peer's credentials (SO_PEERCRED, struct ucred) and accept4 are Linux's; glibc and musl
// declare them under _GNU_SOURCE, which the C++ compiler sets anyway.
#define _GNU_SOURCE 1
#include "platform/instance/SingleInstance.h"

#include "platform/x11/StartupNotification.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSocketNotifier>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <fcntl.h>
#include <memory>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/un.h>
#include <thread>
#include <unistd.h>

namespace {

// How long a later start keeps trying to reach the running instance, and how far apart: the
// running one may have taken the lock a moment ago and not listen yet, or be ending and about
// to let the lock go.
constexpr auto FORWARD_PATIENCE = std::chrono::seconds(10);
constexpr auto FORWARD_PAUSE = std::chrono::milliseconds(20);
// The longest request line the running instance reads, in bytes.
constexpr qsizetype MAX_REQUEST = 4096;

bool IsPrivateFolder(const QString& path)
{
    struct stat st
    {
    };
    // lstat: a symbolic link, even to a folder of ours, is not taken as the folder.
    if (::lstat(QFile::encodeName(path).constData(), &st) != 0)
        return false;
    return S_ISDIR(st.st_mode) && st.st_uid == ::geteuid() && (st.st_mode & 077) == 0;
}

bool FillAddress(const QString& path, sockaddr_un& address)
{
    const QByteArray encoded = QFile::encodeName(path);
    address = {};
    address.sun_family = AF_UNIX;
    if (encoded.size() >= qsizetype(sizeof address.sun_path))
        return false;
    std::memcpy(address.sun_path, encoded.constData(), size_t(encoded.size()));
    return true;
}

// A panel's name: a few lower-case letters, nothing that could break the request line.
bool IsPanelName(const QString& name)
{
    if (name.isEmpty() || name.size() > 32)
        return false;
    for (const QChar c : name) {
        if (c < QLatin1Char('a') || c > QLatin1Char('z'))
            return false;
    }
    return true;
}

bool PeerIsThisUser(int fd)
{
    ucred peer{};
    socklen_t length = sizeof peer;
    return ::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &peer, &length) == 0 &&
           length == sizeof peer && peer.uid == ::geteuid();
}

}  // namespace

CSingleInstance::CSingleInstance(QString folder) : m_folder(std::move(folder))
{
    if (m_folder.isEmpty())
        m_folder = RuntimeFolder();
}

CSingleInstance::~CSingleInstance()
{
    StopListening();
    // Closing the descriptor lets the lock go; the file stays, as another start may hold it
    // open already.
    if (m_lockFd >= 0)
        ::close(m_lockFd);
}

QString CSingleInstance::RuntimeFolder()
{
    const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    if (!runtime.isEmpty() && IsPrivateFolder(runtime))
        return runtime;
    const QString fallback = QDir::tempPath() + QStringLiteral("/tavrel-%1").arg(::geteuid());
    ::mkdir(QFile::encodeName(fallback).constData(), 0700);
    return fallback;
}

QString CSingleInstance::SocketPath() const
{
    return m_folder + QStringLiteral("/tavrel.socket");
}

QString CSingleInstance::LockPath() const
{
    return m_folder + QStringLiteral("/tavrel.lock");
}

void CSingleInstance::SetShowRequestHandler(std::function<void(const QString&)> handler)
{
    m_handler = std::move(handler);
    if (m_listenFd < 0 || m_listenNotifier)
        return;
    m_listenNotifier = new QSocketNotifier(m_listenFd, QSocketNotifier::Read, this);
    connect(m_listenNotifier, &QSocketNotifier::activated, this, [this] { AcceptPending(); });
}

void CSingleInstance::StopListening()
{
    delete m_listenNotifier;
    m_listenNotifier = nullptr;
    if (m_listenFd < 0)
        return;
    ::close(m_listenFd);
    m_listenFd = -1;
    // Only the lock holder listens, so the socket file is ours to remove.
    QFile::remove(SocketPath());
}

bool CSingleInstance::PrepareFolder()
{
    const QByteArray folder = QFile::encodeName(m_folder);
    if (!QFileInfo::exists(m_folder)) {
        QDir().mkpath(QFileInfo(m_folder).absolutePath());
        ::mkdir(folder.constData(), 0700);
    }
    struct stat st
    {
    };
    if (::lstat(folder.constData(), &st) == 0 && S_ISDIR(st.st_mode) && st.st_uid == ::geteuid())
        ::chmod(folder.constData(), 0700);
    if (!IsPrivateFolder(m_folder)) {
        // A folder that others can write to, or that is not ours, could let another user
        // answer in our place or take the lock from us.
        m_error = m_folder + QStringLiteral(" is not a folder of this user's alone");
        return false;
    }
    return true;
}

CSingleInstance::Role CSingleInstance::Start()
{
    if (!PrepareFolder())
        return Role::Failed;

    const auto deadline = std::chrono::steady_clock::now() + FORWARD_PATIENCE;
    for (;;) {
        if (TryLock()) {
            // Without the socket later starts cannot reach us, but this one still runs.
            Listen();
            return Role::Primary;
        }
        if (m_lockFd < 0) {
            m_error = QStringLiteral("cannot open ") + LockPath() + QStringLiteral(": ") +
                      QString::fromLocal8Bit(std::strerror(errno));
            return Role::Failed;
        }
        switch (Forward()) {
        case ForwardResult::Sent:
            return Role::Forwarded;
        case ForwardResult::WrongPeer:
            m_error = SocketPath() + QStringLiteral(" belongs to another user");
            return Role::Failed;
        case ForwardResult::NotListening:
            break;
        }
        if (std::chrono::steady_clock::now() >= deadline) {
            m_error = QStringLiteral("another instance holds ") + LockPath() +
                      QStringLiteral(" but does not answer");
            return Role::Failed;
        }
        std::this_thread::sleep_for(FORWARD_PAUSE);
    }
}

bool CSingleInstance::TryLock()
{
    if (m_lockFd < 0) {
        m_lockFd = ::open(QFile::encodeName(LockPath()).constData(),
                          O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
        if (m_lockFd < 0)
            return false;
    }
    // The kernel lets the lock go when the holder ends in any way, so a lock is never stale.
    return ::flock(m_lockFd, LOCK_EX | LOCK_NB) == 0;
}

bool CSingleInstance::HoldLock()
{
    return PrepareFolder() && TryLock();
}

bool CSingleInstance::Listen()
{
    sockaddr_un address;
    if (!FillAddress(SocketPath(), address)) {
        m_error = SocketPath() + QStringLiteral(" is too long for a local socket");
        return false;
    }
    // Only the lock holder gets here, so a socket file left behind is stale.
    ::unlink(address.sun_path);
    m_listenFd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (m_listenFd < 0)
        return false;
    if (::bind(m_listenFd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0 ||
        ::chmod(address.sun_path, 0600) != 0 || ::listen(m_listenFd, 16) != 0) {
        m_error = QStringLiteral("cannot listen on ") + SocketPath() + QStringLiteral(": ") +
                  QString::fromLocal8Bit(std::strerror(errno));
        ::close(m_listenFd);
        m_listenFd = -1;
        return false;
    }
    return true;
}

CSingleInstance::ForwardResult CSingleInstance::Forward()
{
    sockaddr_un address;
    if (!FillAddress(SocketPath(), address))
        return ForwardResult::NotListening;
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (fd < 0)
        return ForwardResult::NotListening;
    // A local connect completes at once or fails at once (EAGAIN when the running instance
    // has too many requests waiting); it never waits for the other side's event loop.
    if (::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
        ::close(fd);
        return ForwardResult::NotListening;
    }
    // The activation token is for our own instance only.
    if (!PeerIsThisUser(fd)) {
        ::close(fd);
        return ForwardResult::WrongPeer;
    }
    // "PANEL name [token] [startup=ID]" asks for a panel and then to be shown, "SHOW [token]
    // [startup=ID]" only to be shown: token is the Wayland activation token, ID the X11
    // startup notification's id of this start, which the running instance completes.
    QByteArray request = "SHOW";
    if (IsPanelName(m_panelRequest))
        request = "PANEL " + m_panelRequest.toLatin1();
    const QByteArray token = qgetenv("XDG_ACTIVATION_TOKEN");
    if (!token.isEmpty() && !token.contains('\n') && !token.contains(' ') &&
        !token.startsWith("startup=") && token.size() < MAX_REQUEST / 2 - 64)
        request += ' ' + token;
    const QByteArray startupId = qgetenv("DESKTOP_STARTUP_ID");
    if (StartupNotification::IsUsableId(startupId))
        request += " startup=" + startupId;
    request += '\n';
    // Once the whole request is in the socket it reaches the running instance even after we
    // have gone, so there is no answer to wait for: the running one may still be starting.
    const ssize_t written = ::send(fd, request.constData(), size_t(request.size()), MSG_NOSIGNAL);
    ::close(fd);
    return written == request.size() ? ForwardResult::Sent : ForwardResult::NotListening;
}

bool CSingleInstance::IsAnswering() const
{
    sockaddr_un address;
    if (!FillAddress(SocketPath(), address))
        return false;
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (fd < 0)
        return false;
    // The running instance reads an empty request and forgets it.
    const bool answering =
        ::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0 &&
        PeerIsThisUser(fd);
    ::close(fd);
    return answering;
}

bool CSingleInstance::IsLockHeld() const
{
    struct stat lock{};
    if (::stat(QFile::encodeName(LockPath()).constData(), &lock) != 0)
        return false;
    // The kernel's list of file locks names each locked file by device and inode; reading it
    // takes no lock, so a program taking the lock right now is not disturbed.
    QFile locks(QStringLiteral("/proc/locks"));
    if (!locks.open(QIODevice::ReadOnly))
        return false;
    const QByteArray file = QStringLiteral("%1:%2:%3")
                                .arg(major(lock.st_dev), 2, 16, QLatin1Char('0'))
                                .arg(minor(lock.st_dev), 2, 16, QLatin1Char('0'))
                                .arg(qulonglong(lock.st_ino))
                                .toLatin1();
    for (const QByteArray& line : locks.readAll().split('\n')) {
        const QList<QByteArray> words = line.simplified().split(' ');
        if (words.size() >= 6 && words[1] == "FLOCK" && words[5] == file)
            return true;
    }
    return false;
}

void CSingleInstance::AcceptPending()
{
    for (;;) {
        const int fd = ::accept4(m_listenFd, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
        if (fd < 0)
            return;
        if (!PeerIsThisUser(fd)) {
            ::close(fd);
            continue;
        }
        // Each request is read as it comes; it is whole at once unless the sender is slow.
        auto* notifier = new QSocketNotifier(fd, QSocketNotifier::Read, this);
        auto buffer = std::make_shared<QByteArray>();
        connect(notifier, &QSocketNotifier::activated, this, [this, notifier, fd, buffer] {
            char chunk[512];
            const ssize_t got = ::read(fd, chunk, sizeof chunk);
            if (got < 0 && (errno == EAGAIN || errno == EINTR))
                return;
            if (got > 0)
                buffer->append(chunk, got);
            const qsizetype end = buffer->indexOf('\n');
            if (end < 0 && got > 0 && buffer->size() < MAX_REQUEST)
                return;
            notifier->setEnabled(false);
            notifier->deleteLater();
            if (end >= 0)
                Deliver(buffer->left(end));
            ::close(fd);
        });
    }
}

void CSingleInstance::Deliver(const QByteArray& line)
{
    QList<QByteArray> fields;
    if (line.startsWith("PANEL ")) {
        fields = line.mid(6).trimmed().split(' ');
        const QString panel = QString::fromLatin1(fields.value(0));
        if (!IsPanelName(panel))
            return;
        if (m_panelHandler)
            m_panelHandler(panel);
        fields.removeFirst();
    } else if (line.startsWith("SHOW")) {
        fields = line.mid(4).trimmed().split(' ');
    } else {
        return;
    }
    QString token;
    for (const QByteArray& field : fields) {
        if (field.startsWith("startup=")) {
            const QByteArray id = field.mid(8);
            if (m_startupHandler && StartupNotification::IsUsableId(id))
                m_startupHandler(id);
        } else if (token.isEmpty()) {
            token = QString::fromUtf8(field);
        }
    }
    if (m_handler)
        m_handler(token);
}
