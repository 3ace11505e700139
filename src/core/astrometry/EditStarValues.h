#pragma once

#include <string>
#include <string_view>

namespace ov {

struct TStarItem;

// What the "Edit star" dialog's controls hold for one star record.
struct TEditStarValues
{
    double X = 0.0; // EdX, EdY: the centroid
    double Y = 0.0;
    double Flux = 0.0; // EdVal
    double Mag = 0.0;  // EdMag
    double RA = 0.0;   // EdRA, EdDec: degrees
    double Dec = 0.0;
    double BV = 0.0;    // EdBV
    bool HasBV = false; // CBBV
    bool RefA = false;  // CBRefA: astrometric reference
    bool RefP = false;  // CBRefP: photometric reference
    std::string Name;   // EdName
};

// The dialog's state between showing and OK: which groups of values the
// user changed, and whether the star began without a magnitude.
//
//   TEditStarState state;
//   TEditStarValues v = state.Fill(star);   // into the controls
//   state.Shown(v);                          // as the dialog shows them
//   ... the change handlers call RAChanged, MagChanged, ...
//   state.WriteBack(v, star);                // on OK
class TEditStarState
{
public:
    double ShownRA = 0.0;
    double ShownDec = 0.0;
    double ShownMag = 0.0;
    bool CoordsChanged = false;
    bool PhotoChanged = false;
    // The star had no magnitude and was no photometric reference.
    bool MagUnset = false;

    // The controls' values from the record: the centroid to 0.01, the flux
    // and B-V to 0.001, the magnitude and the position only when the record
    // has them (else 0); sets MagUnset.
    TEditStarValues Fill(const TStarItem& star);
    // Takes the shown position and magnitude and clears both change marks.
    void Shown(const TEditStarValues& values);

    void RAChanged(double ra);
    void DecChanged(double dec);
    // True when the photometric reference mark is to be checked now: the
    // first magnitude given to a star without one.
    bool MagChanged(double mag);
    void RefAClicked() { CoordsChanged = true; }
    void RefPClicked() { PhotoChanged = true; }

    // OK: the position and astrometric mark only when changed, the magnitude
    // and photometric mark only when changed, always the centroid, flux,
    // B-V (99 without "B-V") and name (at most 31 characters, those above
    // 255 as "?").
    void WriteBack(const TEditStarValues& values, TStarItem& star) const;
};

// Degrees from up to three numbers h, m, s: (h + m / 60 + s / 3600) x 15,
// rounded to 0.000001.
double EditStarRAFromText(std::string_view text);
// Degrees from up to three numbers d, m, s: |d| + m / 60 + s / 3600 rounded
// to 0.000001, negative when d is (a "-0" degree included).
double EditStarDecFromText(std::string_view text);

} // namespace ov
