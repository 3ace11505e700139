/*
 * Smooths colour without touching green detail: red and blue are turned into differences from
 * green, median-filtered, and turned back by adding green. The differences go through a work
 * plane, and the filtered result lands directly in the image's red or blue plane. Green therefore
 * has to stay unchanged until both differences are taken, and it is added back only at the end.
 */
#include "imaging/ChrominanceFilter.h"

#include "base/image/TAImage.h"
#include "base/image/TBWImage.h"
#include "base/options/ProgressHooks.h"
#include "imaging/MedianAdaptiveFilter.h"
#include "imaging/MedianFilter.h"
#include "platform/Processor.h"
#include "vcl/EOrvetica.h"

#include <memory>

namespace ov {

namespace {

// Work = Plane - Green.
void Difference(const TBWImage& plane, const TBWImage& green, TBWImage& work)
{
    plane.CopyDataTo(work);
    work.SubtractImage(green);
}

// Plane = Plane + Green, sums below 0 as 0.
void AddGreen(TBWImage& plane, const TBWImage& green)
{
    plane.AddImage(green);
    // A median taken from the neighbours can be lower than minus this pixel's green: -30 on a
    // green of 20 gives -10, stored as 0.
    plane.ReplaceBelow(0.0f, 0.0f);
}

} // namespace

bool ChrominanceMedianFilter(TAImage& image, const TAImage* source, int32_t n)
{
    if (!image.IsColor()) return false;
    if (source == &image) source = nullptr;
    if (source != nullptr && !source->SameSize(image, true)) return false;
    const bool masked = image.HasActiveMask();
    // The adaptive variant works in place, so it is taken only when there is neither a separate
    // source nor a mask to blend through.
    if (source == nullptr && !masked && n == 3) {
        ChrominanceAdaptiveFilter(image, nullptr);
        return true;
    }
    TBWImage work;
    work.SetSize(image.Width(), image.Height());
    if (!work.IsAllocated()) return false;
    // In place with a mask the unfiltered pixels must survive for the blend.
    std::unique_ptr<TAImage> copy;
    const TAImage* from = source;
    if (from == nullptr) {
        if (masked) {
            copy = image.CreateLike(true, false);
            from = copy.get();
        } else {
            from = &image;
        }
    }
    Difference(*from->Red, *from->Main, work);
    if (!MedianFilterBW(*image.Red, work, n, false, true)) {
        ProgressHookClear();
        return false;
    }
    Difference(*from->Blue, *from->Main, work);
    const bool done = MedianFilterBW(*image.Blue, work, n, false, true);
    ProgressHookClear();
    // The differences were taken against the source's green, so that same green must be in the
    // image before it is added back.
    if (from != &image) from->Main->CopyDataTo(*image.Main);
    AddGreen(*image.Red, *image.Main);
    AddGreen(*image.Blue, *image.Main);
    if (from != &image) image.MaskBlend(*from);
    return done;
}

void ChrominanceAdaptiveFilter(TAImage& image, TBWImage* work)
{
    if (!image.IsColor()) return;
    std::unique_ptr<TBWImage> own;
    if (work == nullptr) {
        own = std::make_unique<TBWImage>();
        own->SetSize(image.Width(), image.Height());
        if (!own->IsAllocated()) throw EOrvetica("Out of memory");
        work = own.get();
    }
    // A work plane passed in by the caller must match the image, since it holds one difference for
    // each pixel.
    if (!work->SameSize(*image.Main)) return;
    const bool vector = platform::UseSSE();
    Difference(*image.Red, *image.Main, *work);
    MedianAdaptiveFilterBW(*image.Red, *work, 100.0f, vector);
    Difference(*image.Blue, *image.Main, *work);
    MedianAdaptiveFilterBW(*image.Blue, *work, 100.0f, vector);
    AddGreen(*image.Red, *image.Main);
    AddGreen(*image.Blue, *image.Main);
}

} // namespace ov
