/*
 * Filters all planes of an image with one driver, either straight from a second image or, in
 * place, from a work copy of each plane.
 */
#include "imaging/RepairDrivers.h"

#include "base/image/TAImage.h"
#include "vcl/EOrvetica.h"

#include <algorithm>
#include <cmath>
#include <memory>

namespace ov {

float RepairStrengthFactor(float s)
{
    const float t = std::clamp(s, 0.0f, 100.0f) / 100.0f;
    const double inner = 8.0 / (8.0 * std::pow(static_cast<double>(t), 0.25) + 1.0) - t + 1.0 / 9.0;
    return static_cast<float>(static_cast<float>(inner) * 3.5);
}

void RepairPlanes(TAImage& dest, const TAImage& source, float s, TRepairDriver driver)
{
    const bool distinct = &dest != &source;
    // Written as a negation so that a NaN strength also ends here instead of reaching the driver.
    if (!(s > 0.0f)) {
        if (distinct) source.CopyPixelsTo(dest);
        return;
    }
    const bool branchFree = UseFourLanes(dest);
    if (distinct) {
        driver(*dest.Main, *source.Main, s, branchFree);
        if (dest.IsColor() && source.IsColor()) {
            driver(*dest.Red, *source.Red, s, branchFree);
            driver(*dest.Blue, *source.Blue, s, branchFree);
        }
        return;
    }
    // In place, the driver needs unrepaired neighbours, so it reads this copy while overwriting
    // the plane. The check comes before the first write, and the same copy is refilled for red and
    // blue.
    const std::unique_ptr<TBWImage> work = dest.Main->Clone();
    if (!work || (dest.Main->IsAllocated() && !work->IsAllocated())) throw EOrvetica("Out of memory");
    driver(*dest.Main, *work, s, branchFree);
    if (!dest.IsColor()) return;
    dest.Red->CopyDataTo(*work);
    driver(*dest.Red, *work, s, branchFree);
    dest.Blue->CopyDataTo(*work);
    driver(*dest.Blue, *work, s, branchFree);
}

} // namespace ov
