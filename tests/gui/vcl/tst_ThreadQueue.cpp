#include "gui/support/GuiTestMain.h"
#include "vcl/ThreadQueue.h"

#include <atomic>
#include <thread>

class TestThreadQueue : public QObject
{
    Q_OBJECT

private slots:
    // A call a worker queues runs in the event loop, on the GUI thread,
    // without anyone calling CheckSynchronize.
    void WorkerCallRunsInTheEventLoop()
    {
        std::atomic<bool> ran{false};
        bool onGuiThread = false;
        std::thread worker([&] {
            ov::vcl::QueueOnMainThread([&] {
                onGuiThread = QThread::currentThread() == qApp->thread();
                ran = true;
            });
        });
        worker.join();
        QTRY_VERIFY_WITH_TIMEOUT(ran.load(), 5000);
        QVERIFY(onGuiThread);
    }
};

ORVETICA_GUI_TEST_MAIN(TestThreadQueue)
#include "tst_ThreadQueue.moc"
