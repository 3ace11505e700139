/*
 * Works out when the image was taken and where parts of it lie on the sky. Times come from the
 * image and are shifted by the offset in the options. The coordinate functions map chosen pixel
 * positions through the image's sky solution; without one they return false and leave the arrays
 * untouched.
 */
#include "documents/uAstroDoc.h"

#include "base/PlaneGeometry.h"
#include "base/options/TOVOptions.h"

namespace ov {

namespace {

// The file options' offset of the header's times, in days.
double TimeOffsetDays()
{
    // The option is in hours: an offset of 6 gives 0.25 days.
    return GlobalOptions.Files.FITSTimeOffset / 24.0;
}

constexpr int32_t kOutlineStepsPerSide = 16;

// RA and Dec in radians of the pixel (X, Y) turned by Angle about the image
// centre (not turned for an angle of 0).
void TurnedPixelToSky(const TAImage& image, double x, double y, double angle, double& ra, double& dec)
{
    if (angle != 0.0) RotatePointAbout(x, y, image.Width() / 2.0, image.Height() / 2.0, angle);
    image.PixelToSky(x, y, ra, dec);
}

} // namespace

bool TAstroDocument::GetObservationTime(double& jd) const
{
    jd = 0.0;
    const bool found = Image->ObservationJD(jd);
    // The offset is added even when no time was found, so jd means something only if the result is
    // true. ObservationDate returns 0 in that case.
    jd += TimeOffsetDays();
    return found;
}

double TAstroDocument::ObservationDate() const
{
    double jd = 0.0;
    return GetObservationTime(jd) ? jd : 0.0;
}

double TAstroDocument::LocalObservationDate() const
{
    double jd = 0.0;
    if (!Image->LocalObservationDate(jd)) return 0.0;
    return jd + TimeOffsetDays();
}

bool TAstroDocument::GetCornerSkyCoords(std::array<double, 8>& coords, double angle) const
{
    if (!Image->HasWcs) return false;
    const double w = Image->Width() - 1.0;
    const double h = Image->Height() - 1.0;
    // Centres of the corner pixels in order round the image, stored as RA and Dec pairs.
    const double corners[4][2] = {{0.0, 0.0}, {w, 0.0}, {w, h}, {0.0, h}};
    for (size_t i = 0; i < 4; ++i)
        TurnedPixelToSky(*Image, corners[i][0], corners[i][1], angle, coords[2 * i], coords[2 * i + 1]);
    return true;
}

bool TAstroDocument::GetTopMarkerSkyCoords(std::array<double, 6>& coords) const
{
    if (!Image->HasWcs) return false;
    const double w = Image->Width();
    const double h = Image->Height();
    // A triangle standing on the edge at y = h. For 1000 x 800 pixels it is (370, 800), (500,
    // 930), (630, 800).
    const double points[3][2] = {{0.37 * w, h}, {0.5 * w, h + 0.13 * w}, {0.63 * w, h}};
    for (size_t i = 0; i < 3; ++i)
        Image->PixelToSky(points[i][0], points[i][1], coords[2 * i], coords[2 * i + 1]);
    return true;
}

bool TAstroDocument::GetFieldOutline(std::array<double, kFieldOutlinePoints>& ra,
                                     std::array<double, kFieldOutlinePoints>& dec, double angle) const
{
    if (!Image->HasWcs) return false;
    const double w = Image->Width();
    const double h = Image->Height();
    const double n = kOutlineStepsPerSide;
    size_t k = 0;
    // Walks round the outer pixel edges, hence the - 0.5. A side starts at its corner and leaves
    // its end to the next side, so no corner is repeated. With a width of 1600, j = 1 on side 0
    // gives x = 99.5.
    for (int32_t side = 0; side < 4; ++side)
        for (int32_t j = 0; j < kOutlineStepsPerSide; ++j, ++k) {
            double x = 0.0;
            double y = 0.0;
            switch (side) {
            case 0:
                x = w * j / n - 0.5, y = -0.5;
                break;
            case 1:
                x = w - 0.5, y = h * j / n - 0.5;
                break;
            case 2:
                x = w * (n - j) / n - 0.5, y = h - 0.5;
                break;
            default:
                x = -0.5, y = h * (n - j) / n - 0.5;
                break;
            }
            TurnedPixelToSky(*Image, x, y, angle, ra[k], dec[k]);
        }
    // Closes the outline: k is 64 here, so the arrays need at least 65 entries.
    ra[k] = ra[0];
    dec[k] = dec[0];
    return true;
}

} // namespace ov
