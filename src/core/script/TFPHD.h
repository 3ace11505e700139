#pragma once

#include <cstdint>
#include <string>

namespace ov {

class TPHD2;

// The seam between the "phd." script functions and the guiding-program
// client: each method makes sure the camera control window exists, sends one
// request and tells whether its reply came. Nothing raises; an unreachable
// program gives false ("Error" for the state).
class TFPHD
{
public:
    static bool Pause();
    static bool Resume();
    static bool Stop();
    static bool ConnectDevices();
    static bool DisconnectDevices();
    static std::string Status();
    // Settle values of 0 or less (and an amount of 0 or less) take the
    // guiding options'; the client clamps them.
    static bool Guide(bool recalibrate, double pixels, double time, double timeout);
    static bool Dither(double amount, double pixels, double time, double timeout);
    static bool SetExposure(int32_t milliseconds);

    // The client the methods use: the camera control window's (the
    // windowless one has its own); null without that window, when the
    // calls fail and the status is "Error".
    static TPHD2* Client();
};

} // namespace ov
