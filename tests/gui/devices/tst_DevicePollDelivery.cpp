#include "gui/support/GuiTestMain.h"

#include "devices/DevicePoll.h"
#include "devices/DevicePollDelivery.h"
#include "vcl/ThreadQueue.h"

#include <QtTest>

#include <chrono>
#include <memory>
#include <thread>

using namespace ov;

namespace {

// The windowed program's delivery of device polls: what a worker read
// reaches the GUI thread through the application's queue of calls for the
// main thread, whose lock hands the worker's writes over to the delivery.
class TestDevicePollDelivery : public QObject
{
    Q_OBJECT

private slots:
    void cleanup() { SetDevicePollPoster({}); }

    void aWorkersReadingIsDeliveredFromTheApplicationsQueue()
    {
        InstallDevicePollDelivery();
        QVERIFY(DevicePollPosterInstalled());
        const std::thread::id gui = std::this_thread::get_id();
        struct TReading
        {
            int32_t Value = 0;
            std::thread::id ReadOn;
        };
        auto reading = std::make_shared<TReading>();
        int32_t shown = 0;
        std::thread::id shownOn;
        TDevicePoll poll;
        QVERIFY(poll.Start(
            [reading](const std::atomic<bool>&) {
                reading->Value = 42;
                reading->ReadOn = std::this_thread::get_id();
            },
            [reading, &shown, &shownOn] {
                shown = reading->Value;
                shownOn = std::this_thread::get_id();
            }));
        // No event is processed here: only the queue's own turn delivers.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        bool delivered = false;
        while (!delivered && std::chrono::steady_clock::now() < deadline) {
            delivered = vcl::CheckSynchronize();
            if (!delivered) std::this_thread::yield();
        }
        QVERIFY(delivered);
        QCOMPARE(shown, 42);
        QVERIFY(reading->ReadOn != gui);
        QVERIFY(shownOn == gui);
        QVERIFY(!poll.Busy());
    }
};

} // namespace

ORVETICA_GUI_TEST_MAIN(TestDevicePollDelivery)
#include "tst_DevicePollDelivery.moc"
