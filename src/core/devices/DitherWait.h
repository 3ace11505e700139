#pragma once

namespace ov {

class TPHD2;

// The wait of the sequence runner after a dither: until its end, or, with the
// guide option DitherModePHD, until the guiding program reports that it has
// settled. A plain value owned by the camera window.
struct TDitherWait
{
    double End = 0.0;
    bool Active = false;
    // The lost-guider note was written for this wait.
    bool LostNoted = false;

    // Active, End := now + Ms.
    void Start(double ms);
    void Cancel() { Active = false; }
    // True when the end has come or (PHD mode) the guider has settled; a
    // failed settle ends the wait too, with "Settle failed: " and the
    // guider's error in the night log, and a wait ended because the guider is
    // gone says so once. A true result clears Active. Phd may be null (no
    // client: nothing to wait for in PHD mode).
    bool Done(TPHD2* phd);
};

} // namespace ov
