#pragma once

#include "astrometry/TItemList.h"
#include "astrometry/TSkyProvider.h"

#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

namespace ov {

// One star of a downloaded field: position in microdegrees at the
// catalogue's epoch, magnitude in the provider's unit (DuplicateMag when
// another cached field holds the same star), proper motions in the
// provider's unit.
struct TWebStar
{
    int32_t RA = 0;
    int32_t Dec = 0;
    int32_t Mag = 0;
    float PmRA = 0.0f;
    float PmDec = 0.0f;
};

// How a provider stores what the answer's lines give.
struct TWebStarUnits
{
    // Magnitude units per magnitude (100 or 1000).
    double MagScale;
    // Proper-motion units per mas/yr.
    double MotionScale;
    // The magnitude of a hidden duplicate.
    int32_t DuplicateMag;
};

inline constexpr TWebStarUnits kUsnoBUnits{100.0, 1.0, 9900};
inline constexpr TWebStarUnits kGaiaWebUnits{1000.0, 1.0 / 3600000.0, 99000};

// The stars of one downloaded field (at most 8,999).
class TWebPlate : public TCatalogPlate
{
public:
    static constexpr int32_t kMaxStars = 8999;
    std::vector<TWebStar> Records;

    int32_t Count() const { return static_cast<int32_t>(Records.size()); }
    // Reads the data lines of an ASU text answer (RA, Dec, pmRA, pmDE,
    // magnitude); lines that do not read as five numbers are skipped. True
    // when at least one star was read.
    bool ParseAnswer(std::string_view text, const TWebStarUnits& units);
    // Hides in this (new) plate each star Other holds too (exactly the same
    // RA and Dec) by giving it DuplicateMag; nothing when the two fields lie
    // apart, judged by their middle stars.
    void MergeDuplicates(const TWebPlate& other, int32_t duplicateMag);
};

// The online catalogues (USNO-B1, Gaia DR2/DR3): a field without stars
// answers StatusText "NEED_DOWNLOAD"; the caller then fetches
// GetQueryText(centre), puts the answer with the centre it asked for into
// WebCatalogAnswer and queries again. Fields are cached (100) and reused
// for centres within half the web field size.
class TWebFieldProvider : public TSkyProvider
{
public:
    TItemList Plates;

    bool Open() override;
    bool Close() override;
    int32_t Query(double ra, double dec, double field, double magBright, double magFaint,
                  std::span<TSkyItemRef> refs, int32_t lastIndex, int32_t start, int32_t maxCount) override;

protected:
    virtual const TWebStarUnits& Units() const = 0;
    // The star of an item number; null when unknown.
    const TWebStar* StarOfItem(int32_t index) const;
    // Moves a star by Years of its proper motion (in degrees per year times
    // DegreesPerUnit): Dec clamped to the poles, RA folded once into [0, 360).
    static void MoveStar(const TWebStar& s, double years, double degreesPerUnit, TSkyItem& item);

private:
    // Files a waiting answer under the centre it was asked for; false when it
    // held no star.
    bool FileWaitingAnswer();
};

// USNO-B1 online (BandCode 1 the blue magnitude, else red); positions J2000,
// moved to ProperMotionEpoch.
class TWebUProvider : public TWebFieldProvider
{
public:
    std::string GetQueryText(double ra, double dec) override;
    bool GetItem(int32_t index, TSkyItem& item, bool full) override;

protected:
    const TWebStarUnits& Units() const override { return kUsnoBUnits; }
};

// Gaia DR2 (epoch 2015.5) or DR3 (2016.0) online; BandCode 1 RP, 2 BP, else G.
class TWebGaiaProvider : public TWebFieldProvider
{
public:
    void SetDR2(bool dr2) { dr2_ = dr2; }
    std::string GetQueryText(double ra, double dec) override;
    // Kind 6 and Mag 99 in Item first, which an unknown index leaves.
    bool GetItem(int32_t index, TSkyItem& item, bool full) override;

protected:
    const TWebStarUnits& Units() const override { return kGaiaWebUnits; }

private:
    bool dr2_ = true;
};

} // namespace ov
