#include "devices/DevicePollDelivery.h"

#include "devices/DevicePoll.h"
#include "vcl/ThreadQueue.h"

#include <utility>

namespace ov {

void InstallDevicePollDelivery()
{
    // The application's queue of calls for the main thread: its lock hands
    // what the worker read over to the delivery, where a queued Qt call alone
    // would pass it under a lock that the thread checker cannot see.
    SetDevicePollPoster([](std::function<void()> call) { vcl::QueueOnMainThread(std::move(call)); });
}

} // namespace ov
