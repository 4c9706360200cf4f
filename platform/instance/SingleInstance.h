// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QObject>
#include <QString>

#include <functional>

class QSocketNotifier;

// Keeps the program to one running instance per user: a lock file and a local socket in the
// user's runtime folder. The first start holds the lock and listens; a later start finds the
// lock taken, sends the show-current-panel request (with its activation token, so the window
// may come to the front on Wayland) and ends without a window.
//
// Start() needs no application object, so a later start decides and ends before it connects
// to the display. The socket is a plain AF_UNIX one, watched by the event loop once the
// request handler is set; both ends check that the other is the same user.
class CSingleInstance : public QObject
{
    Q_OBJECT

public:
    enum class Role
    {
        Primary,    // this process is the running instance
        Forwarded,  // another instance runs and was asked to show itself
        Failed,     // another instance holds the lock but cannot be reached, or the folder
                    // is not safe to use; Error() says which
    };

    // folder: where the lock and the socket live; empty means the user's runtime folder.
    explicit CSingleInstance(QString folder = QString());
    ~CSingleInstance() override;

    CSingleInstance(const CSingleInstance&) = delete;
    CSingleInstance& operator=(const CSingleInstance&) = delete;

    // Decides the role before any window exists. A Forwarded process should exit at once.
    Role Start();
    // Why Start() failed, or why the primary cannot be reached by later starts.
    const QString& Error() const { return m_error; }

    // Takes the lock without becoming the running instance (nothing listens): a command that
    // must not run beside the program, such as a settings import, holds it while it works, so
    // the program cannot start meanwhile. False while an instance runs, or with Error() set
    // when the runtime folder cannot be used.
    bool HoldLock();

    // The panel a later start asks the running instance to show (a name of lower-case
    // letters), sent with its show request; empty asks for the panel shown last.
    void SetPanelRequest(const QString& panel) { m_panelRequest = panel; }

    // True when a running instance of this user listens on the socket; nothing is sent.
    // Asks nothing of the lock, so a program starting now is not disturbed.
    bool IsAnswering() const;
    // True when some process holds the lock: a program that is starting holds it before it
    // listens. Asks nothing of the lock either.
    bool IsLockHeld() const;

    // Called on the UI thread of the primary when a later start asks to be shown; the
    // argument is the activation token that start brought (may be empty). Setting it starts
    // watching the socket (an application object must exist by then); requests that came
    // before wait in the socket until then.
    void SetShowRequestHandler(std::function<void(const QString& token)> handler);
    // Called on the UI thread of the primary, before the show request handler, when a later
    // start came with an X11 startup notification id (DESKTOP_STARTUP_ID), which the primary
    // completes for it once its window is shown.
    void SetStartupIdHandler(std::function<void(const QByteArray& id)> handler)
    {
        m_startupHandler = std::move(handler);
    }
    // Called on the UI thread of the primary, before the show request handler, when a later
    // start asks for a panel by name.
    void SetPanelRequestHandler(std::function<void(const QString& panel)> handler)
    {
        m_panelHandler = std::move(handler);
    }
    // Closes the socket, so that a start from now on waits for the lock instead of sending
    // its request to a program that is ending. The lock is kept until destruction.
    void StopListening();

    const QString& Folder() const { return m_folder; }
    QString SocketPath() const;
    QString LockPath() const;

    // The per-user runtime folder: $XDG_RUNTIME_DIR when it is set, owned by the user and
    // not open to others, else a private folder under the temporary folder.
    static QString RuntimeFolder();

private:
    enum class ForwardResult
    {
        Sent,          // the request is in the running instance's socket
        NotListening,  // nobody listens (yet, or any more)
        WrongPeer,     // the socket is held by another user
    };

    // Makes the runtime folder when it is missing and checks that it is this user's alone.
    bool PrepareFolder();
    bool TryLock();
    bool Listen();
    ForwardResult Forward();
    void AcceptPending();
    void Deliver(const QByteArray& line);

    QString m_folder;
    QString m_error;
    int m_lockFd = -1;
    int m_listenFd = -1;
    QSocketNotifier* m_listenNotifier = nullptr;
    std::function<void(const QString&)> m_handler;
    std::function<void(const QString&)> m_panelHandler;
    std::function<void(const QByteArray&)> m_startupHandler;
    QString m_panelRequest;
};
