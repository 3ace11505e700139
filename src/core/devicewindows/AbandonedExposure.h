#pragma once

namespace ov {

class TACamera;

// The exposure a stopped run of a camera-driven window left running: its
// frame belongs to the window, which drops it, and no other frame does. It
// is known by its start (TACamera::ExposureStart), so a later exposure of
// the camera window or a sequence is never mistaken for it.
//
//   abandoned.Abandon(camera);          // STOP while the camera exposes
//   ...
//   if (abandoned.Owns(camera)) ...     // wait for it, then Drop(camera)
//   abandoned.Release(&camera);         // the window closes
class TAbandonedExposure
{
public:
    // Asks the camera to stop its exposure under way and remembers it.
    void Abandon(TACamera& camera);
    // The camera's exposure under way or its waiting frame is the abandoned
    // one; forgets it once the camera shows it is gone.
    bool Owns(const TACamera& camera);
    // Takes and frees the abandoned frame when it is ready.
    void Drop(TACamera& camera);
    // The window closes: a ready abandoned frame is dropped, and whatever
    // the camera does next is no longer the window's.
    void Release(TACamera* camera);

private:
    bool pending_ = false;
    // The camera had begun the exposure: start_ is its start. Else start_ is
    // the previous exposure's, and the first other start is the abandoned one.
    bool begun_ = false;
    double start_ = 0.0;
};

} // namespace ov
