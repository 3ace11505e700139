#pragma once

#include "base/image/TAImage.h"
#include "base/image/TBWImage.h"

namespace ov {

// Per-plane procedures of the repairs that run plane after plane on the
// calling thread, without the frame's scratch plane or progress.

// Fn(plane) for the main plane and, for colour, the red and blue planes.
template <class Fn> void ForEachPlane(TAImage& image, Fn&& fn)
{
    fn(*image.Main);
    if (image.IsColor()) {
        fn(*image.Red);
        fn(*image.Blue);
    }
}

// Fn(dest plane, source plane) for the main plane and, for a colour Dest, the
// red and blue planes, each against the same plane of Source (a mono source
// serves all three). Nothing when the images differ in size. Dest may be
// Source itself.
template <class Fn> void ForEachPlanePair(TAImage& dest, const TAImage& source, Fn&& fn)
{
    if (!dest.SameSize(source, false)) return;
    fn(*dest.Main, *source.Main);
    if (dest.IsColor()) {
        fn(*dest.Red, source.RedPlane());
        fn(*dest.Blue, source.BluePlane());
    }
}

} // namespace ov
