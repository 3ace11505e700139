// The atlas's status-bar texts: a sky position, the field of the chart, the
// position under the pointer and the object under it.

#include "atlas/TAtlasEngine.h"

#include "base/SexagesimalTexts.h"
#include "base/SliderScales.h"
#include "base/geometry/AngleUnits.h"
#include "base/options/TOVOptions.h"
#include "ui/Translate.h"
#include "vcl/Format.h"
#include "vcl/Rounding.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace ov {

namespace {

// Wide fields on wide charts show a smaller ratio than the paint box's.
constexpr double kWideFieldFrom = 30.0;
// From this field on the ratio is fully reduced; between the two limits it moves gradually from
// the box's own ratio to the reduced one.
constexpr double kWideFieldTo = 100.0;
constexpr double kWideRatioPower = 0.6785;
// Keeps the band index within 0 to 7, so that it fits the eight entries of each suffix table
// whatever Info1 holds.
constexpr int32_t kBandMask = 7;

using TStatusBandSuffixes = std::array<const char*, 8>;
// These three tables are appended straight to "Mag", as in "MagV", before the value.
constexpr TStatusBandSuffixes kApassSuffixes = {"V", "B", "SG", "SR", "SI", "SU", "SZ", "!"};
constexpr TStatusBandSuffixes kUcac4Suffixes = {"", "A", "V", "B", "Sg", "Sr", "Si", "!"};
constexpr TStatusBandSuffixes kUcac5Suffixes = {"", "G", "R", "J", "H", "K", "!", "!"};
// These follow the magnitude's value instead, which is why they bring their own leading space.
constexpr TStatusBandSuffixes kGaiaSuffixes = {" G", " R", " B", " ", " ", " ", " ", " "};

} // namespace

std::string TAtlasEngine::RaDecText(double ra, double dec) const
{
    std::string text = " " + Translate("RA DEC") + "  =  ";
    if (GlobalOptions.Atlas.FormatHMS)
        text += RAToText(ra) + " " + DecToText(dec);
    else
        text += vcl::Format("%-10.6f %-10.6f", {ra, dec});
    return text;
}

std::string TAtlasEngine::FieldSizeText() const
{
    const double w = Chart->TrueFieldWidth();
    // The divisor is at least 1, so a layout without height does not divide by zero.
    double r = static_cast<double>(Layout.BoxWidth) / std::max(1, Layout.BoxHeight);
    // Only boxes wider than high are adjusted. A ratio of 1.6 holds up to a field of 30 and has
    // sunk to about 1.38 at 100.
    if (r > 1.0) r = MapRangeClamped(kWideFieldFrom, kWideFieldTo, w, r, std::pow(r, kWideRatioPower));
    // Degrees are used as soon as one side reaches 1: a field of 0.8 at ratio 1.5 reads 1.2° x
    // 0.8°, while 0.5 at the same ratio reads 45' x 30'.
    if (w * r >= 1.0 || w >= 1.0) return vcl::Format("%-3.1f° x %-3.1f°", {w * r, w});
    return vcl::Format("%-1.0f' x %-1.0f'", {w * r * 60.0, w * 60.0});
}

std::string TAtlasEngine::PositionInfoText(int32_t x, int32_t y) const
{
    double ra = 0.0;
    double dec = 0.0;
    // Only when both coordinates are negative is the centre meant; with a single negative one the
    // point is still converted from the screen.
    if (x < 0 && y < 0)
        Chart->GetCentre(ra, dec);
    else
        ScreenToRaDec(x, y, ra, dec);
    return PositionInfoTextAt(ra, dec);
}

std::string TAtlasEngine::PositionInfoTextAt(double ra, double dec) const
{
    std::string text = RaDecText(ra, dec) + vcl::Format("  %s  =  %s", {Translate("Field"), FieldSizeText()});
    if (Chart->Mirror) text += "  " + Translate("Flipped");
    // The sign is turned round for display and radians become whole degrees: a stored rotation of
    // pi/6 reads -30°.
    if (Chart->Rotated)
        text += "  " + Translate("Angle") + "  =  " +
                std::to_string(RoundClamped(-Chart->Rotation * kDegPerRad)) + "°";
    return text;
}

std::string TAtlasEngine::ObjectInfoText(const TSkyItem& item) const
{
    const int32_t catalog = item.Catalog;
    // Computed for every catalogue but used only where Info1 carries a band; for GSC the whole of
    // Info1 is printed as a number.
    const auto band = static_cast<size_t>(item.Info1 & kBandMask);
    std::string text = RaDecText(item.RA, item.Dec);
    // AuxA is the uncertainty shown behind the position, AuxB further down the one behind the
    // magnitude.
    if (catalog == kSkySourceGSC || catalog == kSkySourceApass)
        text += " ± " + vcl::Format("%3.1f", {static_cast<double>(item.AuxA)});
    text += "   Mag";
    if (catalog == kSkySourceApass)
        text += kApassSuffixes[band];
    else if (catalog == kSkySourceUcac4)
        text += kUcac4Suffixes[band];
    else if (catalog == kSkySourceUcac5)
        text += kUcac5Suffixes[band];
    // Five significant digits, so 12.3456 is shown as 12.346.
    text += vcl::Format(" = %.5g", {static_cast<double>(item.Mag)});
    if (catalog == kSkySourceGSC) {
        text += " ± " + vcl::Format("%4.2f", {static_cast<double>(item.AuxB)});
        text += vcl::Format("  [%d,%d%s]", {item.Info1, item.Info2, item.Info3 == 1 ? ",D" : ""});
    } else if (catalog == kSkySourceApass || catalog == kSkySourceUcac4) {
        text += " ± " + vcl::Format("%5.3f", {static_cast<double>(item.AuxB)});
    } else if (catalog == kSkySourceUsnoA || catalog == kSkySourceUsnoBOnline) {
        // Here Info1 is a plain switch and not a table index: 1 gives B, any other value R.
        text += item.Info1 == 1 ? " B" : " R";
    } else if (catalog == kSkySourceGaiaOnline || catalog == kSkySourceGrappa3) {
        text += kGaiaSuffixes[band];
    }
    // A BV of 99 marks a missing colour index. The comparison can be exact, because a float holds
    // 99 without rounding.
    if (SkySourceHasColourIndex(catalog) && item.BV != 99.0f)
        text += "   BV = " + vcl::Format("%4.2f", {static_cast<double>(item.BV)});
    // A kind outside the name table gives an empty text instead of reading past its ends.
    const std::string kind =
        item.Kind >= 0 && item.Kind < kSkyKindCount ? SkyItemKindNames[static_cast<size_t>(item.Kind)] : "";
    return text + "   " + kind + " " + item.Name;
}

} // namespace ov
