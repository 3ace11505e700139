// The atlas's hit test: the drawn object under a paint-box pixel. It runs on
// every mouse move over up to 70,000 references, so the box test on the
// integer positions comes first and the providers are asked for one or two
// items only.

#include "atlas/TAtlasEngine.h"

#include "atlas/StarDesignations.h"
#include "base/geometry/PositionalAstronomy.h"
#include "base/options/TOVOptions.h"

#include <cmath>
#include <cstdlib>

namespace ov {

namespace {

constexpr int32_t kHitBox = 8;
constexpr float kNoHit = 99.0f;
// Of two entries at the same distance the later one, drawn on top, wins.
constexpr double kLaterEntryBonus = 0.000001;
constexpr float kStarReach = 3.2f;
// Deep-sky objects and variable stars are found farther out but yield to a
// star near the pointer.
constexpr float kLargeObjectReach = 9.0f;
constexpr float kLargeObjectPenalty = 2.0f;
// A star name closer than this (degrees, 20") belongs to the star found.
constexpr double kNameJoinDeg = 1.0 / 180.0;

} // namespace

bool TAtlasEngine::ObjectAt(int32_t x, int32_t y, TSkyItem& item) const
{
    const TAtlasOptions& options = GlobalOptions.Atlas;
    const TSkyProvider* deepSky = Providers[kSlotDeepSky].get();
    const TSkyProvider* variables = Providers[kSlotVariableStars].get();
    const TSkyProvider* minorPlanets = Providers[kSlotMinorPlanets].get();
    const TSkyProvider* names = Providers[kSlotStarNames].get();
    float best = kNoHit;
    float bestName = kNoHit;
    int32_t bestIndex = -1;
    int32_t nameIndex = -1;
    const auto count = static_cast<int32_t>(Refs.size());
    for (int32_t i = 0; i < count; ++i) {
        const TSkyItemRef& ref = Refs[static_cast<size_t>(i)];
        if (ref.Provider == nullptr) break;
        // Entries not projected (-9999) fall out here too.
        const int32_t dx = std::abs(ref.X - x);
        const int32_t dy = std::abs(ref.Y - y);
        if (dx > kHitBox || dy > kHitBox) continue;
        auto d = static_cast<float>(std::sqrt(static_cast<double>(dx * dx + dy * dy)) - i * kLaterEntryBonus);
        if (ref.Provider == deepSky || ref.Provider == variables) {
            if (!(ref.Provider == deepSky ? options.ShowAllDeepsky : options.ShowVST)) continue;
            if (d > kLargeObjectReach) continue;
            d += kLargeObjectPenalty;
        } else if (d > kStarReach) {
            continue;
        }
        if (d > best) continue;
        if (ref.Provider == minorPlanets && !options.ShowAllMinorPlanets) continue;
        if (ref.Provider == names) {
            if (d < bestName) {
                bestName = d;
                nameIndex = i;
            }
        } else {
            best = d;
            bestIndex = i;
        }
    }
    if (bestIndex < 0) return false;

    const TSkyItemRef& found = Refs[static_cast<size_t>(bestIndex)];
    // A provider that cannot give its item (a catalogue gone or a record
    // that no longer reads) leaves nothing to show.
    if (!found.Provider->GetItem(found.Index, item, true)) return false;
    item.RefIndex = bestIndex;
    if (nameIndex >= 0) {
        const TSkyItemRef& nameRef = Refs[static_cast<size_t>(nameIndex)];
        TSkyItem name;
        if (nameRef.Provider->GetItem(nameRef.Index, name, true) &&
            AngularDistanceDeg(item.RA, name.RA, item.Dec, name.Dec) < kNameJoinDeg)
            item.Name += StarDesignationAt(nameRef.Index);
    }
    return true;
}

} // namespace ov
