// The USB guide adapter's library for the tests: records every call as
// "open", "setall(w,e,s,n,led)" and "close". Built with FAKE_NO_CLOSE it lacks
// GPUSB_Close; with FAKE_OPEN_FAILS its GPUSB_Open answers 0.

#include "FakeCall.h"

#include <cstdint>

FAKE_EXPORT int32_t GPUSB_Open()
{
    Record("open");
#ifdef FAKE_OPEN_FAILS
    return 0;
#else
    return 1;
#endif
}

FAKE_EXPORT int32_t GPUSB_SetAll(int32_t west, int32_t east, int32_t south, int32_t north, int32_t led)
{
    Record("setall(%d,%d,%d,%d,%d)", west, east, south, north, led);
    return 1;
}

#ifndef FAKE_NO_CLOSE
FAKE_EXPORT int32_t GPUSB_Close()
{
    Record("close");
    return 1;
}
#endif
