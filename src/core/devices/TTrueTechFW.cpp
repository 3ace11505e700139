/*
 * Drives the True Technology wheels with small packets over a serial port. Connect asks for the
 * filter count; a move sends the target and, once sent, notes it as the current filter, so
 * Position tells what was asked for, not where the wheel stands.
 */
#include "devices/TTrueTechFW.h"

#include "devices/DeviceLog.h"
#include "platform/Clock.h"
#include "vcl/Cursors.h"
#include "vcl/MessageBoxes.h"

namespace ov {

namespace {

constexpr uint8_t kAskCount = 3;
constexpr uint8_t kAskCountValue = 32;
constexpr uint8_t kMove = 1;
constexpr uint32_t kAnswerWaitMs = 8000;

} // namespace

bool TTrueTechFW::Connect(int32_t port, int32_t parameter, bool)
{
    PortNumber = port;
    Parameter = parameter;
    Port.SetBaudIndex(kBaud9600);
    if (!OpenPort(true)) return false;
    Port.SendPacket4(kAskCount, kAskCountValue);
    {
        vcl::THourglass hourglass;
        platform::SleepMs(kAnswerWaitMs);
    }
    const int32_t count = Port.ReadPacket4();
    // A count outside 5 to 10 becomes 0, which stands for no wheel: an answer of 12 is refused
    // like a missing one.
    FilterCount = count >= 5 && count <= 10 ? count : 0;
    if (FilterCount == 0) {
        vcl::ShowErrorBox("True technology", "Filter wheel not found");
        LogWrite(LogFilterWheel, "Filter wheel not found", true);
    }
    CurrentFilter = 0;
    if (!keepPortOpen_) Port.Close();
    return FilterCount > 0;
}

void TTrueTechFW::Disconnect()
{
    FilterCount = 0;
    Port.Close();
}

bool TTrueTechComFW::GotoFilter(int32_t n, bool)
{
    Port.SetBaudIndex(kBaud9600);
    if (!OpenPort(false)) return false;
    StartMoveTimer();
    const bool sent = Port.SendPacket4(kMove, static_cast<uint8_t>(n));
    Port.Close();
    if (sent) CurrentFilter = n;
    return sent;
}

bool TTrueTechUsbFW::GotoFilter(int32_t n, bool)
{
    // Opens nothing itself: it relies on the port that Connect left open.
    StartMoveTimer();
    if (!Port.SendPacket4(kMove, static_cast<uint8_t>(n))) return false;
    CurrentFilter = n;
    return true;
}

} // namespace ov
