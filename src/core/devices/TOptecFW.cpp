/*
 * Drives the wheel with short text commands over a serial port that Connect opens and Disconnect
 * closes. FilterCount tells whether the wheel answered, and CurrentFilter holds the last filter
 * requested, not one read back.
 */
#include "devices/TOptecFW.h"

#include "devices/DeviceLog.h"
#include "vcl/Cursors.h"
#include "vcl/MessageBoxes.h"

#include <string>

namespace ov {

namespace {

constexpr int32_t kModeAnswerMs = 500;
constexpr int32_t kReplyMs = 5000;

} // namespace

bool TOptecFW::Connect(int32_t port, int32_t parameter, bool)
{
    PortNumber = port;
    Parameter = parameter;
    Port.SetBaudIndex(kBaud19200);
    if (!OpenPort(true)) return false;
    {
        vcl::THourglass hourglass;
        SerialWriteString(Port, "WSMODE");
        std::string answer;
        Port.ReadText(answer, kModeAnswerMs);
        // The mark may stand anywhere in the answer, so extra characters around it do no harm.
        if (answer.find('!') != std::string::npos) {
            FilterCount = 5;
            SerialDrain(Port);
            SerialWriteString(Port, "WHOME");
            Port.WaitReply(kReplyMs);
        } else {
            FilterCount = 0;
            vcl::ShowErrorBox("Optec", "Filter wheel not found");
            LogWrite(LogFilterWheel, "Filter wheel not found", true);
        }
    }
    CurrentFilter = 0;
    return FilterCount > 0;
}

bool TOptecFW::GotoFilter(int32_t n, bool)
{
    StartMoveTimer();
    SerialDrain(Port);
    if (!SerialWriteString(Port, "WGOTO" + std::to_string(n))) return false;
    // The reply's content is not examined; the wait only gives the wheel time to turn.
    Port.WaitReply(kReplyMs);
    CurrentFilter = n;
    return true;
}

void TOptecFW::Disconnect()
{
    FilterCount = 0;
    // The exit command needs the port still open, so it precedes Close.
    if (Port.IsOpen()) SerialWriteString(Port, "WEXITS");
    Port.Close();
}

} // namespace ov
