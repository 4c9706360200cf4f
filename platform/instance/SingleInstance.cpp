#include "platform/instance/SingleInstance.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocalServer>
#include <QLocalSocket>
#include <QLockFile>
#include <QThread>

#include <sys/stat.h>
#include <unistd.h>

namespace {

// How often and how far apart a later start tries to reach the running instance: the
// running one may still be starting up and not listen yet.
constexpr int FORWARD_ATTEMPTS = 40;
constexpr int FORWARD_PAUSE_MS = 250;
constexpr int IO_TIMEOUT_MS = 1000;

bool IsPrivateFolder(const QString& path)
{
    struct stat st
    {
    };
    if (::stat(QFile::encodeName(path).constData(), &st) != 0)
        return false;
    return S_ISDIR(st.st_mode) && st.st_uid == ::getuid() && (st.st_mode & 077) == 0;
}

}  // namespace

CSingleInstance::CSingleInstance(QString folder) : m_folder(std::move(folder))
{
    if (m_folder.isEmpty())
        m_folder = RuntimeFolder();
}

CSingleInstance::~CSingleInstance()
{
    if (m_server) {
        m_server->close();
        QFile::remove(SocketPath());
    }
}

QString CSingleInstance::RuntimeFolder()
{
    const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    if (!runtime.isEmpty() && IsPrivateFolder(runtime))
        return runtime;
    const QString fallback = QDir::tempPath() + QStringLiteral("/tavrel-%1").arg(::getuid());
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
}

CSingleInstance::Role CSingleInstance::Start()
{
    QDir().mkpath(m_folder);
    if (!IsPrivateFolder(m_folder)) {
        // A folder others can write to could let another user answer in our place.
        ::chmod(QFile::encodeName(m_folder).constData(), 0700);
    }
    m_lock = std::make_unique<QLockFile>(LockPath());
    // A lock left by a process that died is taken over (QLockFile checks the process).
    m_lock->setStaleLockTime(0);
    if (m_lock->tryLock(0)) {
        // Without the socket later starts cannot reach us, but this one still runs.
        Listen();
        return Role::Primary;
    }
    for (int attempt = 0; attempt < FORWARD_ATTEMPTS; ++attempt) {
        if (Forward())
            return Role::Forwarded;
        if (m_lock->tryLock(0)) {
            Listen();
            return Role::Primary;
        }
        QThread::msleep(FORWARD_PAUSE_MS);
    }
    return Role::Failed;
}

bool CSingleInstance::HoldLock()
{
    QDir().mkpath(m_folder);
    m_lock = std::make_unique<QLockFile>(LockPath());
    m_lock->setStaleLockTime(0);
    return m_lock->tryLock(0);
}

bool CSingleInstance::Listen()
{
    // Only the lock holder gets here, so a socket file left behind is stale.
    QFile::remove(SocketPath());
    m_server = new QLocalServer(this);
    m_server->setSocketOptions(QLocalServer::UserAccessOption);
    if (!m_server->listen(SocketPath()))
        return false;
    connect(m_server, &QLocalServer::newConnection, this, [this] {
        while (QLocalSocket* socket = m_server->nextPendingConnection()) {
            connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
            connect(socket, &QLocalSocket::readyRead, this, [this, socket] {
                if (!socket->canReadLine())
                    return;
                const QByteArray line = socket->readLine(4096).trimmed();
                if (!line.startsWith("SHOW"))
                    return;
                const QString token = QString::fromUtf8(line.mid(4).trimmed());
                socket->write("OK\n");
                socket->flush();
                if (m_handler)
                    m_handler(token);
            });
        }
    });
    return true;
}

bool CSingleInstance::Forward()
{
    QLocalSocket socket;
    socket.connectToServer(SocketPath());
    if (!socket.waitForConnected(IO_TIMEOUT_MS))
        return false;
    QByteArray request = "SHOW";
    const QByteArray token = qgetenv("XDG_ACTIVATION_TOKEN");
    if (!token.isEmpty() && !token.contains('\n'))
        request += ' ' + token;
    request += '\n';
    socket.write(request);
    if (!socket.waitForBytesWritten(IO_TIMEOUT_MS))
        return false;
    // Wait for the answer, so the request is known to have arrived before we exit.
    return socket.waitForReadyRead(IO_TIMEOUT_MS) && socket.readLine().startsWith("OK");
}
