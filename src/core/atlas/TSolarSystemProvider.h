#pragma once

#include "astrometry/TSkyProvider.h"

namespace ov {

class TSolarSystem;

// The solar system as a catalogue of the atlas: the cached bodies of a
// TSolarSystem (GlobalSolarSystem unless another is given), which the atlas
// computes for its date before it queries. Pluto is left out when it is
// fainter than two magnitudes above the query's limit, unless marked.
class TSolarSystemProvider : public TSkyProvider
{
public:
    TSolarSystemProvider();
    explicit TSolarSystemProvider(TSolarSystem& bodies) : bodies_(bodies) {}

    // Loads the planetary series; false only when this call failed to read it.
    bool Open() override;
    bool Close() override;
    // Every body, Pluto down to the Moon; the field is not tested.
    int32_t Query(double ra, double dec, double field, double magBright, double magFaint,
                  std::span<TSkyItemRef> refs, int32_t lastIndex, int32_t start, int32_t maxCount) override;
    bool GetItem(int32_t index, TSkyItem& item, bool full) override;
    // Only Pluto keeps a mark; the other bodies are always marked.
    void SetItemFlag(int32_t index, bool flag) override;

private:
    TSolarSystem& bodies_;
    bool plutoMarked_ = false;
};

} // namespace ov
