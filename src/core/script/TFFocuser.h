#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace ov {

// Connects focuser 1 with the protocol of its options, quietly (no box of
// the driver's own): the camera window opened first, the focus and focuser
// windows refreshed after. A connected focuser answers true at once, whatever
// its protocol. Scripts and the connect-all dialog call it.
bool ConnectFocuser();

// The seam between the focuser functions of scripts and focuser 1's facade:
// class methods without state. Each does nothing, or answers 0, without a
// connected focuser.
class TFFocuser
{
public:
    // The options' protocol set to ASCOM (2) or the simulator (0) first.
    static bool ConnectAscom();
    static bool ConnectSimulator();
    // With the camera window only; the displays refreshed as after a
    // connection.
    static void Disconnect();
    // Opens the camera window and the focuser window; whether focuser 1 is
    // connected.
    static bool ShowWindow();
    // A no-move value: an autofocus code.
    static bool FocusString(int32_t position);
    // The position value of a text (ParseFocusPosition).
    static int32_t Goto(const std::string& text);
    static void GotoAbsolute(int32_t position);
    static void GotoRelative(int32_t steps);
    static bool IsMoving();
    // None when the focuser did not answer (or there is none).
    static std::optional<int32_t> Position();
    static double Temperature();
    static std::string Name();
    // Always true; the focuser windows are told to redraw the buttons.
    static bool SoftwareCompensation(bool on);
    // Whether the focuser offers hardware compensation (then switched).
    static bool AscomCompensation(bool on);
};

// Focuser 2, for the connect-all dialog only.
class TFFocuser2
{
public:
    static bool Connect();
    static bool ShowWindow();
};

} // namespace ov
