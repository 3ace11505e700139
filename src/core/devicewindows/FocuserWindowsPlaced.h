#pragma once

namespace ov {

// Whether each focuser window the camera window makes (focuser 1 and 2) was
// placed once at the camera window's position.
struct TFocuserWindowsPlaced
{
    bool Focuser1 = false;
    bool Focuser2 = false;
};

TFocuserWindowsPlaced& FocuserWindowsPlaced();

} // namespace ov
