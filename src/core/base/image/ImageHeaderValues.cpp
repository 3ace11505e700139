/*
 * Moves calibration values between an image and its header, and uses them. ReadAstrometry fills
 * the solution and the two photometric coefficients, which the flux and magnitude conversions then
 * apply. The remaining methods choose the header's pixel format and read observation dates.
 */
#include "base/NumericHelpers.h"
#include "base/TextParsers.h"
#include "base/image/TAImage.h"
#include "vcl/Rounding.h"

#include <cmath>
#include <string>

namespace ov {

namespace {

constexpr double kNoMagnitude = 99.0;
constexpr double kMaxFlux = 1e20;
// Below this slope the calibration cannot be inverted.
constexpr double kMinSlope = 1e-6;

} // namespace

void TAImage::ReadAstrometry()
{
    // Read into a copy: a refused header leaves a half-filled record, and a
    // singular CD matrix must not linger in the image's solution.
    TWcsSolution read = Wcs;
    HasWcs = read.ReadFromHeader(Header);
    if (HasWcs) Wcs = read;
    bool found0 = false;
    bool found1 = false;
    PPoly0 = Header.GetFloat("PPOLY0", found0);
    PPoly1 = Header.GetFloat("PPOLY1", found1);
    // One coefficient alone is no calibration.
    HasPhotometry = found0 && found1;
}

void TAImage::WriteAstrometry()
{
    if (HasWcs) Wcs.WriteToHeader(Header);
    if (HasPhotometry) {
        Header.SetFloat("PPOLY0", PPoly0, true);
        Header.SetFloat("PPOLY1", PPoly1, true);
    }
}

void TAImage::DeleteAstrometry(bool wcs, bool photometry)
{
    if (wcs) {
        Header.DeleteWcsKeys();
        HasWcs = false;
    }
    if (photometry) {
        Header.DeletePhotometryPoly();
        HasPhotometry = false;
    }
}

double TAImage::FluxToMagnitude(double flux) const
{
    if (!HasPhotometry || flux < 1.0) return kNoMagnitude;
    return RoundToDecade(PPoly0 + PPoly1 * std::log(flux), -3);
}

// The inverse of FluxToMagnitude: magnitude 15 with the same coefficients gives back about 10000.
// It tests the slope, not HasPhotometry.
double TAImage::MagnitudeToFlux(double mag) const
{
    if (std::fabs(PPoly1) < kMinSlope) return 0.0;
    // The clamp comes before the rounding, so an exponential that overflows ends as 1e20.
    double flux = ClampReal(std::exp((mag - PPoly0) / PPoly1), 0.0, kMaxFlux);
    if (!FloatData) RoundFloatInPlace(flux);
    return flux;
}

void TAImage::SetHeaderFormat()
{
    // Relies on Minimum and Maximum being up to date. Integer data from 0 to 300 gets 16 bits; one
    // negative value or float data keeps 32.
    int32_t bitpix = 32;
    if (Minimum >= 0.0f && !FloatData) {
        if (Maximum <= 255.0f)
            bitpix = 8;
        else if (Maximum <= 65535.0f)
            bitpix = 16;
    }
    Header.SetImageFormat(Width(), Height(), bitpix, IsColor());
}

bool TAImage::ObservationJD(double& jd) const
{
    std::string date;
    std::string time;
    Header.GetDateTimeText(date, time);
    // A date and time that parse take precedence over the JD keyword.
    if (ParseDateTimeToJulian(date, time, jd)) return true;
    bool found = false;
    jd = Header.GetFloat("JD", found);
    return found;
}

bool TAImage::LocalObservationDate(double& jd) const
{
    bool found = false;
    const std::string date = Header.GetString("DATE-LOC", found);
    // The parser decides, not found: a keyword that is present but unreadable also ends in false
    // with jd at 0.
    if (ParseDateTimeToJulian(date, "", jd)) return true;
    jd = 0.0;
    return false;
}

} // namespace ov
