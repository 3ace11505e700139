#include "devices/DevicePoll.h"

#include "devices/AscomDriver.h"

#include <utility>

namespace ov {

namespace {

TDevicePollPoster& InstalledDevicePollPoster()
{
    static TDevicePollPoster post;
    return post;
}

} // namespace

// One poll: shared by the poll object, its worker and the delivery the
// worker posts, so each finds out what the others did.
struct TDevicePoll::TRun
{
    std::atomic<bool> Stop{false};
    std::atomic<bool> Finished{false};
    // Touched on the polling thread only.
    bool Dropped = false;
    bool Delivered = false;
};

void SetDevicePollPoster(TDevicePollPoster post)
{
    InstalledDevicePollPoster() = std::move(post);
}

bool DevicePollPosterInstalled()
{
    return static_cast<bool>(InstalledDevicePollPoster());
}

TDevicePoll::~TDevicePoll()
{
    Drop();
    if (worker_.joinable()) worker_.join();
}

bool TDevicePoll::Busy() const
{
    if (!run_) return false;
    if (!run_->Finished.load()) return true;
    return !run_->Delivered && !run_->Dropped;
}

void TDevicePoll::Drop()
{
    if (!run_) return;
    run_->Dropped = true;
    run_->Stop.store(true);
}

bool TDevicePoll::Start(std::function<void(const std::atomic<bool>& stop)> read,
                        std::function<void()> deliver)
{
    if (Busy()) return false;
    // The previous worker has finished: this join does not wait.
    if (worker_.joinable()) worker_.join();
    auto run = std::make_shared<TRun>();
    run_ = run;
    // A copy: the poster may be changed while the worker runs.
    TDevicePollPoster post = InstalledDevicePollPoster();
    if (!post) {
        read(run->Stop);
        run->Finished.store(true);
        run->Delivered = true;
        deliver();
        return true;
    }
    worker_ =
        std::thread([run, read = std::move(read), deliver = std::move(deliver), post = std::move(post)] {
            try {
                // A long member asked here (a park, a search for home) must
                // not pump from this thread: it runs here, under this poll's
                // Stop.
                RunLongCallsHere(run->Stop, [&] { read(run->Stop); });
            } catch (...) {
                // A read that raises has learnt nothing; the delivery still
                // frees the turn.
            }
            run->Finished.store(true);
            post([run, deliver] {
                if (run->Dropped) return;
                run->Delivered = true;
                deliver();
            });
        });
    return true;
}

} // namespace ov
