#pragma once

#include <QObject>
#include <QString>

#include <functional>
#include <memory>

class QLocalServer;
class QLockFile;

// Keeps the program to one running instance per user: a lock file and a local socket in the
// user's runtime folder. The first start holds the lock and listens; a later start finds
// the lock taken, sends the show-current-panel request (with its activation token, so the
// window may come to the front on Wayland) and ends without a window.
class CSingleInstance : public QObject
{
    Q_OBJECT

public:
    enum class Role
    {
        Primary,    // this process is the running instance
        Forwarded,  // another instance runs and was asked to show itself
        Failed,     // another instance holds the lock but did not answer
    };

    // folder: where the lock and the socket live; empty means the user's runtime folder.
    explicit CSingleInstance(QString folder = QString());
    ~CSingleInstance() override;

    // Decides the role before any window exists. A Forwarded process should exit at once.
    Role Start();

    // Takes the lock without becoming the running instance (nothing listens): a command that
    // must not run beside the program, such as a settings import, holds it while it works, so
    // the program cannot start meanwhile. False while an instance runs.
    bool HoldLock();

    // Called on the UI thread of the primary when a later start asks to be shown; the
    // argument is the activation token that start brought (may be empty).
    void SetShowRequestHandler(std::function<void(const QString& token)> handler);

    const QString& Folder() const { return m_folder; }
    QString SocketPath() const;
    QString LockPath() const;

    // The per-user runtime folder: $XDG_RUNTIME_DIR when it is set, owned by the user and
    // not open to others, else a private folder under the temporary folder.
    static QString RuntimeFolder();

private:
    bool Listen();
    bool Forward();

    QString m_folder;
    std::unique_ptr<QLockFile> m_lock;
    QLocalServer* m_server = nullptr;
    std::function<void(const QString&)> m_handler;
};
