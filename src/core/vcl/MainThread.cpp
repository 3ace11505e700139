#include "vcl/MainThread.h"

#include <thread>

namespace ov {

namespace {

// Taken while the program's static objects are made, which happens on the
// thread that starts it.
const std::thread::id mainThreadId = std::this_thread::get_id();

} // namespace

bool IsMainThread()
{
    return std::this_thread::get_id() == mainThreadId;
}

} // namespace ov
