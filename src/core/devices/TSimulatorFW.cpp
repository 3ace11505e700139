/*
 * Changes filters in memory: the new number is stored at once, while the base class timer stands
 * for the turning.
 */
#include "devices/TSimulatorFW.h"

#include "platform/Clock.h"

namespace ov {

bool TSimulatorFW::Connect(int32_t port, int32_t parameter, bool)
{
    PortNumber = port;
    Parameter = parameter;
    CurrentFilter = 0;
    platform::SleepMs(100);
    return true;
}

bool TSimulatorFW::GotoFilter(int32_t n, bool)
{
    StartMoveTimer();
    CurrentFilter = n;
    return true;
}

} // namespace ov
