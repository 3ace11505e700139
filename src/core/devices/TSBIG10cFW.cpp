/*
 * Drives a filter wheel with six-byte serial packets. Connect probes the wheel with a status
 * request, GotoFilter starts a move and sets its deadline, and IsMoving polls the wheel until that
 * deadline. The position reported is the last filter commanded, not one read from the wheel.
 */
#include "devices/TSBIG10cFW.h"

#include "devices/DeviceLog.h"
#include "platform/Clock.h"
#include "vcl/Cursors.h"
#include "vcl/MessageBoxes.h"

namespace ov {

bool TSBIG10cFW::Connect(int32_t port, int32_t parameter, bool)
{
    PortNumber = port;
    Parameter = parameter;
    Port.SetBaudIndex(kBaud9600);
    if (!OpenPort(true)) return false;
    {
        vcl::THourglass hourglass;
        platform::SleepMs(50);
        // Stale bytes must go before the request, since ReadPacket6 takes the first six bytes it
        // gets as the reply.
        SerialDrain(Port);
        platform::SleepMs(50);
        Port.SendPacket6(kStatus, 0);
        platform::SleepMs(100);
    }
    if (Port.ReadPacket6() < 0) {
        FilterCount = 0;
        vcl::ShowErrorBox("SBIG", "Filter wheel not found");
        LogWrite(LogFilterWheel, "Filter wheel not found", true);
    } else {
        FilterCount = 10;
    }
    CurrentFilter = 0;
    // A deadline of now lets IsMoving answer false without a query until the first move.
    MoveEnd = platform::MsClock();
    return FilterCount > 0;
}

bool TSBIG10cFW::GotoFilter(int32_t n, bool)
{
    const bool sent = Port.SendPacket6(kMove, static_cast<uint8_t>(n));
    platform::SleepMs(100);
    SerialDrain(Port);
    if (!sent) return false;
    MoveEnd = platform::MsClock() + MoveTime * 1000.0;
    CurrentFilter = n;
    return true;
}

bool TSBIG10cFW::IsMoving()
{
    if (platform::DeadlineReached(platform::MsClock(), MoveEnd)) return false;
    Port.SendPacket6(kStatus, 0);
    platform::SleepMs(100);
    const int32_t status = Port.ReadPacket6();
    return status < 0 || (status & kMovingBit) != 0;
}

void TSBIG10cFW::Disconnect()
{
    FilterCount = 0;
    Port.Close();
}

} // namespace ov
