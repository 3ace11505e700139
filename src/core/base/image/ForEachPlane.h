#pragma once

#include "base/image/TAImage.h"
#include "base/image/TBWImage.h"

namespace ov {

// Plane after plane on the calling thread, for the whole-image operations
// and the repairs that need neither the frame's scratch plane nor progress.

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
// serves all three). Dest may be Source itself.
template <class Fn> void ForEachPlanePair(TAImage& dest, const TAImage& source, Fn&& fn)
{
    fn(*dest.Main, *source.Main);
    if (dest.IsColor()) {
        fn(*dest.Red, source.RedPlane());
        fn(*dest.Blue, source.BluePlane());
    }
}

} // namespace ov
