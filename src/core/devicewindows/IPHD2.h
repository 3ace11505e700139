#pragma once

#include <cstdint>
#include <string>

namespace ov {

// The guiding-program client as the camera window holds it: the calls the
// guiding entry points of the command layer make. Each waits for the
// program's answer through the client's own mechanism.
class IPHD2
{
public:
    virtual ~IPHD2() = default;

    // Starts guiding and waits until it settles within SettlePixels for
    // SettleTime seconds, or TimeOut seconds pass; the client's result code.
    virtual int32_t Guide(double settlePixels, double settleTime, double timeOut) = 0;
    // The program's state text ("Guiding", "Stopped", ...); "Error" when it
    // cannot be read.
    virtual std::string GetAppState() = 0;
    // Stops looping and guiding; the client's result code.
    virtual int32_t StopCapture() = 0;
};

} // namespace ov
