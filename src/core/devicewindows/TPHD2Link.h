#pragma once

#include "devices/TPHD2.h"
#include "devicewindows/IPHD2.h"

#include <cstdint>
#include <string>

namespace ov {

// The camera window's guiding-program client as the command layer reaches
// it: result code 1 when the program answered the request, 0 otherwise.
// Guiding starts without a new calibration, as the target runner asks.
class TPHD2Link final : public IPHD2
{
public:
    explicit TPHD2Link(TPHD2& client) : client_(client) {}

    int32_t Guide(double settlePixels, double settleTime, double timeOut) override
    {
        return client_.Guide(false, settlePixels, settleTime, timeOut) ? 1 : 0;
    }
    std::string GetAppState() override { return client_.GetAppState(); }
    int32_t StopCapture() override { return client_.StopCapture() ? 1 : 0; }

private:
    TPHD2& client_;
};

} // namespace ov
