#pragma once

#include "astrometry/TSkyProvider.h"

namespace ov {

class TMinorPlanets;

// The asteroids and comets as a catalogue of the atlas: the positions a
// TMinorPlanets (GlobalMinorPlanets unless another is given) stored in its
// entries at the last CalculateAll, which the atlas runs after every change
// of date. Minor planets reach TAtlasOptions.MinorPlanetExtraMag fainter than
// the query's limit; marked ones are always listed.
class TMinorPlanetsProvider : public TSkyProvider
{
public:
    TMinorPlanetsProvider();
    explicit TMinorPlanetsProvider(TMinorPlanets& planets) : planets_(planets) {}

    bool Open() override;
    bool Close() override;
    int32_t Query(double ra, double dec, double field, double magBright, double magFaint,
                  std::span<TSkyItemRef> refs, int32_t lastIndex, int32_t start, int32_t maxCount) override;
    // The item's index is the entry's; its name follows
    // TAtlasOptions.MinorPlanetName and MPCPackedFormat.
    bool GetItem(int32_t index, TSkyItem& item, bool full) override;
    void SetItemFlag(int32_t index, bool flag) override;

private:
    TMinorPlanets& planets_;
};

} // namespace ov
