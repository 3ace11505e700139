/*
 * Moves a star's values into an edit dialog and back, remembering which of them the user changed.
 * Fill comes first, then Shown with the values on display, then the change handlers, and WriteBack
 * last. WriteBack stores coordinates and magnitude only when their change flag is set, the other
 * values in any case.
 */
#include "astrometry/EditStarValues.h"

#include "base/TextParsers.h"
#include "base/stars/TStarItem.h"
#include "vcl/Rounding.h"

#include <array>
#include <cmath>

namespace ov {

namespace {

constexpr double kNoColorIndex = 99.0;

} // namespace

TEditStarValues TEditStarState::Fill(const TStarItem& star)
{
    TEditStarValues v;
    v.X = RoundToDecade(star.Xc, -2);
    v.Y = RoundToDecade(star.Yc, -2);
    v.Flux = RoundToDecade(star.Flux, -3);
    v.Mag = star.HasMag ? star.Mag : 0.0;
    v.RA = star.HasRADec ? star.RA : 0.0;
    v.Dec = star.HasRADec ? star.Dec : 0.0;
    v.RefP = star.PhotoRef;
    v.RefA = star.AstroRef;
    // A magnitude of zero counts as not set unless the star is a photometric reference.
    MagUnset = v.Mag == 0.0 && !v.RefP;
    v.BV = RoundToDecade(star.BV, -3);
    v.HasBV = star.HasColorIndex();
    v.Name = star.GetName();
    return v;
}

void TEditStarState::Shown(const TEditStarValues& values)
{
    CoordsChanged = false;
    PhotoChanged = false;
    // The handlers compare with these values, so an event that merely repeats what is shown marks
    // nothing. Once set, a flag stays set even if the old value is typed again.
    ShownRA = values.RA;
    ShownDec = values.Dec;
    ShownMag = values.Mag;
}

void TEditStarState::RAChanged(double ra)
{
    if (ra != ShownRA) CoordsChanged = true;
}

void TEditStarState::DecChanged(double dec)
{
    if (dec != ShownDec) CoordsChanged = true;
}

bool TEditStarState::MagChanged(double mag)
{
    if (mag != ShownMag) PhotoChanged = true;
    // True is returned once, on the first call after Fill found no magnitude.
    if (!MagUnset) return false;
    MagUnset = false;
    return true;
}

void TEditStarState::WriteBack(const TEditStarValues& values, TStarItem& star) const
{
    // Fill shows zeros for a star without coordinates; the flag keeps them from being stored as a
    // real position.
    if (CoordsChanged) {
        star.HasRADec = true;
        star.AstroRef = values.RefA;
        star.RA = values.RA;
        star.Dec = values.Dec;
    }
    if (PhotoChanged) {
        star.HasMag = true;
        star.PhotoRef = values.RefP;
        star.Mag = values.Mag;
    }
    star.Flux = values.Flux;
    star.Xc = static_cast<float>(values.X);
    star.Yc = static_cast<float>(values.Y);
    star.BV = static_cast<float>(values.HasBV ? values.BV : kNoColorIndex);
    star.SetName(values.Name);
}

double EditStarRAFromText(std::string_view text)
{
    std::array<double, 3> hms{};
    ParseNumbers(text, hms, false, false);
    // Hours become degrees: "12 30 0" gives 12.5 * 15 = 187.5. Parts not given stay zero.
    return RoundToDecade((hms[0] + hms[1] / 60.0 + hms[2] / 3600.0) * 15.0, -6);
}

double EditStarDecFromText(std::string_view text)
{
    std::array<double, 3> dms{};
    ParseNumbers(text, dms, true, false);
    // The parts are added without the sign, which is put back at the end. For -0 degrees 30
    // minutes the sum is 0.5 and the result -0.5; signbit sees the minus of a negative zero, which
    // a comparison with 0 would miss.
    const double dec = RoundToDecade(std::fabs(dms[0]) + dms[1] / 60.0 + dms[2] / 3600.0, -6);
    return std::signbit(dms[0]) ? -dec : dec;
}

} // namespace ov
