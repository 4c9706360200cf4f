// SPDX-License-Identifier: GPL-3.0-or-later
#include "filesel/ui/fileops/FileWorkRunner.h"

#include "filesel/ui/fileops/FileProgressDlg.h"
#include "platform/ui/Dialog.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QObject>
#include <QTimer>

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <new>
#include <thread>

namespace {

constexpr uint32_t STATUS_OUT_OF_MEMORY = 0x20000004;
constexpr int REFRESH_MS = 100;
// How often the user-interface thread looks for a question of the worker or its end.
constexpr int SERVE_MS = 5;

// The user interface as the worker sees it. A question waits here until the user-interface
// thread, which looks every few milliseconds, has shown it and put the answer back; only
// standard locks pass between the threads, so the hand-over is plain to see for the thread
// checkers as well. Progress is kept here for the dialog to read.
class CWorkerUi : public IFileOperationUi
{
public:
    explicit CWorkerUi(IFileOperationUi& target) : m_target(target) {}

    int Ask(const FileMessage& message) override
    {
        std::unique_lock lock(m_mutex);
        m_question = &message;
        m_answered = false;
        m_changed.wait(lock, [this] { return m_answered; });
        m_question = nullptr;
        return m_answer;
    }
    bool CancelRequested() override { return m_cancel.load(); }
    void ItemStarted(const QString& path) override
    {
        const std::lock_guard lock(m_mutex);
        m_current = path;
    }
    void ItemDone() override { ++m_items; }
    void BytesDone(uint64_t bytes) override { m_bytes += bytes; }
    void TotalKnown(uint64_t items, uint64_t bytes) override
    {
        m_totalBytes = bytes;
        m_totalItems = items;
    }

    // On the user-interface thread: shows the waiting question, if there is one.
    void Serve()
    {
        FileMessage message;
        {
            const std::lock_guard lock(m_mutex);
            if (!m_question || m_answered || m_serving)
                return;
            message = *m_question;
            m_serving = true;
        }
        // The box runs an event loop of its own, in which this is called again: m_serving
        // keeps the question from being shown twice.
        const int answer = m_target.Ask(message);
        {
            const std::lock_guard lock(m_mutex);
            m_answer = answer;
            m_answered = true;
            m_serving = false;
        }
        m_changed.notify_all();
    }

    void RequestCancel() { m_cancel = true; }
    QString Current() const
    {
        const std::lock_guard lock(m_mutex);
        return m_current;
    }
    CFileProgressDlg::Progress Progress(int64_t elapsedMs) const
    {
        CFileProgressDlg::Progress progress;
        progress.current = Current();
        progress.items = m_items.load();
        progress.bytes = m_bytes.load();
        progress.totalItems = m_totalItems.load();
        progress.totalBytes = m_totalBytes.load();
        progress.elapsedMs = elapsedMs;
        return progress;
    }

private:
    IFileOperationUi& m_target;
    std::atomic<bool> m_cancel{false};
    std::atomic<uint64_t> m_items{0};
    std::atomic<uint64_t> m_bytes{0};
    std::atomic<uint64_t> m_totalItems{0};
    std::atomic<uint64_t> m_totalBytes{0};
    mutable std::mutex m_mutex;
    std::condition_variable m_changed;
    const FileMessage* m_question = nullptr;
    bool m_answered = false;
    bool m_serving = false;
    int m_answer = IDCANCEL;
    QString m_current;
};

}  // namespace

uint32_t CFileWorkRunner::Run(QWidget* parent, IFileOperationUi& ui, const Work& work, int delayMs)
{
    CWorkerUi workerUi(ui);
    std::atomic<bool> done{false};
    uint32_t status = 0;

    std::thread worker([&] {
        try {
            status = work(workerUi);
        } catch (const std::bad_alloc&) {
            status = STATUS_OUT_OF_MEMORY;
        }
        done = true;
    });

    QEventLoop loop;
    QTimer serve;
    serve.setInterval(SERVE_MS);
    QObject::connect(&serve, &QTimer::timeout, &loop, [&] {
        workerUi.Serve();
        if (done)
            loop.quit();
    });
    serve.start();

    // First the work gets its short time without a dialog, and the window takes no input;
    // the questions still reach the user, as they come through the timer.
    QElapsedTimer clock;
    clock.start();
    while (!done && clock.elapsed() < delayMs)
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents |
                                        QEventLoop::WaitForMoreEvents);

    if (!done) {
        CFileProgressDlg dialog(parent);
        QObject::connect(&dialog, &CFileProgressDlg::cancelRequested, &dialog,
                         [&workerUi] { workerUi.RequestCancel(); });
        QTimer refresh;
        refresh.setInterval(REFRESH_MS);
        QObject::connect(&refresh, &QTimer::timeout, &dialog, [&] {
            dialog.Show(workerUi.Progress(clock.elapsed()));
        });
        dialog.Show(workerUi.Progress(clock.elapsed()));
        dialog.show();
        refresh.start();
        loop.exec();
        refresh.stop();
        dialog.hide();
    }
    serve.stop();
    worker.join();
    return status;
}
