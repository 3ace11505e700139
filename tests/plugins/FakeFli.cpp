// The FLI vendor library for the filter-wheel tests: one wheel listed on USB
// as "/dev/fliusb0;CFW-1-5" with 5 positions. Built with FAKE_PLAIN_NAME the
// entry has no ";"; with FAKE_SERIAL_ONLY the wheel is listed only on the
// serial domain; with FAKE_MOVE_FAILS every move is refused; with
// FAKE_NO_FILTER_POS FLISetFilterPos is missing. Records every call.

#include "FakeCall.h"

#include <cstdlib>

namespace {

constexpr long kUsbWheel = 514;
constexpr long kSerialWheel = 515;
constexpr long kDevice = 7;

#ifdef FAKE_PLAIN_NAME
constexpr const char* kEntry = "/dev/fliusb0";
#else
constexpr const char* kEntry = "/dev/fliusb0;CFW-1-5";
#endif

#ifdef FAKE_SERIAL_ONLY
constexpr long kListedDomain = kSerialWheel;
#else
constexpr long kListedDomain = kUsbWheel;
#endif

} // namespace

FAKE_EXPORT long FLIList(long domain, char*** names)
{
    Record("list(%ld)", domain);
    char** list = static_cast<char**>(std::calloc(2, sizeof(char*)));
    if (domain == kListedDomain) list[0] = strdup(kEntry);
    *names = list;
    return 0;
}

FAKE_EXPORT long FLIFreeList(char** names)
{
    Record("freelist");
    for (char** name = names; *name != nullptr; ++name)
        std::free(*name);
    std::free(names);
    return 0;
}

FAKE_EXPORT long FLIOpen(long* device, char* name, long domain)
{
    Record("open(%s,%ld)", name, domain);
    *device = kDevice;
    return 0;
}

FAKE_EXPORT long FLIClose(long device)
{
    Record("close(%ld)", device);
    return 0;
}

FAKE_EXPORT long FLIGetFilterCount(long device, long* count)
{
    Record("count(%ld)", device);
    *count = 5;
    return 0;
}

#ifndef FAKE_NO_FILTER_POS
FAKE_EXPORT long FLISetFilterPos(long device, long position)
{
    Record("setpos(%ld,%ld)", device, position);
#ifdef FAKE_MOVE_FAILS
    return -5;
#else
    return 0;
#endif
}
#endif
