#pragma once

#include <atomic>
#include <functional>
#include <memory>
#include <thread>

namespace ov {

// How the result of a poll reaches the thread that polls: the windowed
// program installs a poster that queues Call on its event loop (any thread
// may post). Without one (tests, headless runs) a poll runs on the caller's
// thread and delivers at once.
using TDevicePollPoster = std::function<void(std::function<void()> call)>;
void SetDevicePollPoster(TDevicePollPoster post);
bool DevicePollPosterInstalled();

// The routine status reads of one device, off the thread that polls, so a
// device that does not answer holds no window: at most one poll is in
// flight, and a turn that finds the previous poll still running (or its
// result not yet taken) is skipped. Read runs on a worker thread and gets
// the stop flag it must hand to its transfers (a long member it asks runs
// there too, under that flag); it must own what it uses.
// Deliver runs afterwards on the polling thread, unless the poll was
// dropped meanwhile (Drop, or this object went).
//
//   auto result = std::make_shared<TReading>();
//   poll.Start([reader, result](const std::atomic<bool>& stop) { result->Ok = reader->Read(stop); },
//              [this, result] { Show(*result); });
class TDevicePoll
{
public:
    TDevicePoll() = default;
    // Drops the poll in flight and waits for its worker, which a stopped
    // transfer lets go within about a second.
    ~TDevicePoll();
    TDevicePoll(const TDevicePoll&) = delete;
    TDevicePoll& operator=(const TDevicePoll&) = delete;

    // False when this turn is skipped: the previous poll still runs.
    bool Start(std::function<void(const std::atomic<bool>& stop)> read, std::function<void()> deliver);
    // A poll is in flight or its result waits to be delivered.
    bool Busy() const;
    // The poll in flight (if any) ends as soon as its transfers let go, and
    // its result is never delivered. Returns at once.
    void Drop();

private:
    struct TRun;
    std::shared_ptr<TRun> run_;
    std::thread worker_;
};

} // namespace ov
