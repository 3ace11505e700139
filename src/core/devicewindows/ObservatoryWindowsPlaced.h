#pragma once

namespace ov {

// Whether each observatory window the camera window makes was placed once at
// the camera window's position.
struct TObservatoryWindowsPlaced
{
    bool Rotator = false;
    bool Switch1 = false;
    bool Switch2 = false;
    bool Dome = false;
    bool Cover = false;
    bool Weather = false;
    bool Safety = false;
};

TObservatoryWindowsPlaced& ObservatoryWindowsPlaced();

} // namespace ov
