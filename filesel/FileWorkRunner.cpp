#include "filesel/FileWorkRunner.h"

#include "filesel/FileProgressDlg.h"
#include "platform/ui/Dialog.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QMetaObject>
#include <QObject>
#include <QTimer>

#include <atomic>
#include <mutex>
#include <new>
#include <thread>

namespace {

constexpr uint32_t STATUS_OUT_OF_MEMORY = 0x20000004;
constexpr int REFRESH_MS = 100;

// The user interface as the worker sees it: questions cross to the user-interface thread and
// the worker waits for the answer; progress is kept here for the dialog to read.
class CWorkerUi : public IFileOperationUi
{
public:
    CWorkerUi(IFileOperationUi& target, QObject* uiContext)
        : m_target(target), m_uiContext(uiContext)
    {
    }

    int Ask(const FileMessage& message) override
    {
        int answer = IDCANCEL;
        QMetaObject::invokeMethod(
            m_uiContext, [&] { answer = m_target.Ask(message); }, Qt::BlockingQueuedConnection);
        return answer;
    }
    bool CancelRequested() override { return m_cancel.load(); }
    void ItemStarted(const QString& path) override
    {
        const std::lock_guard lock(m_mutex);
        m_current = path;
    }
    void ItemDone() override { ++m_items; }
    void BytesDone(uint64_t bytes) override { m_bytes += bytes; }

    void RequestCancel() { m_cancel = true; }
    QString Current() const
    {
        const std::lock_guard lock(m_mutex);
        return m_current;
    }
    uint64_t Items() const { return m_items.load(); }
    uint64_t Bytes() const { return m_bytes.load(); }

private:
    IFileOperationUi& m_target;
    QObject* m_uiContext;
    std::atomic<bool> m_cancel{false};
    std::atomic<uint64_t> m_items{0};
    std::atomic<uint64_t> m_bytes{0};
    mutable std::mutex m_mutex;
    QString m_current;
};

}  // namespace

uint32_t CFileWorkRunner::Run(QWidget* parent, IFileOperationUi& ui, const Work& work, int delayMs)
{
    QEventLoop loop;
    // Declared after the loop, so the queued quit that targets it is dropped with it.
    QObject uiContext;
    CWorkerUi workerUi(ui, &uiContext);
    std::atomic<bool> done{false};
    uint32_t status = 0;

    std::thread worker([&] {
        try {
            status = work(workerUi);
        } catch (const std::bad_alloc&) {
            status = STATUS_OUT_OF_MEMORY;
        }
        done = true;
        QMetaObject::invokeMethod(
            &uiContext, [&loop] { loop.quit(); }, Qt::QueuedConnection);
    });

    // First the work gets its short time without a dialog; the questions it asks still reach
    // the user, as they come through posted calls rather than input events.
    QElapsedTimer clock;
    clock.start();
    QTimer wake;
    wake.setSingleShot(true);
    wake.start(delayMs);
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
            dialog.Show(workerUi.Current(), workerUi.Items(), workerUi.Bytes());
        });
        dialog.Show(workerUi.Current(), workerUi.Items(), workerUi.Bytes());
        dialog.show();
        refresh.start();
        if (!done)
            loop.exec();
        refresh.stop();
        dialog.hide();
    }
    worker.join();
    return status;
}
