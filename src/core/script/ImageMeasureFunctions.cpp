// The image functions that read values from the target image or tell where
// it points on the sky: pixels, statistics, time, sky coordinates, plate
// solving, star measures, and the commands that hand the image to other
// windows or draw on its window.
#include "script/ImageFamilies.h"

#include "app/commands/TOVMaster.h"
#include "app/commands/TOVMasterImages.h"
#include "app/commands/TOVMasterModalCommand.h"
#include "app/link/OrveticaLink.h"
#include "astrometry/FindStarsSettingsForm.h"
#include "astrometry/IFormPhotom.h"
#include "base/image/TAImage.h"
#include "documents/uAstroDoc.h"
#include "script/GenericSupport.h"
#include "script/ImageScriptSupport.h"
#include "script/TFImage.h"
#include "vcl/Rounding.h"

#include <cmath>

namespace ov {

namespace {

// Answers script questions about an image: pixel values, statistics, times, sky positions and star
// shapes, and starts plate solving and several tools. Scripts give and receive right ascension in
// hours, while the image works in degrees, so the coordinate functions convert on the way in and
// out. Missing data mostly shows as a neutral value: a time or distance of 0, or false. Functions
// that open a window for the user first ask RefusedHeadless and drop p.Document, since the active
// image may be another one afterwards.
constexpr double kDegreesPerRadian = 57.29577951308232;
constexpr int32_t kStarStatisticsCount = 50;
// Used by FnPlateSolve when the script gives only the three required arguments.
constexpr double kDefaultSearch = 2.0;
// The range as scripts count it; FnFocus takes 1 off before passing the method on.
constexpr int32_t kFirstFocusMethod = 1;
constexpr int32_t kLastFocusMethod = 4;

// There is no entry for green because the main plane takes that part: getpixel and getpixelg share
// the same row and function.
enum TPlaneChoice : int32_t
{
    pcMain,
    pcRed,
    pcBlue,
};

template <int32_t Plane> void FnGetPixel(TFuncParams& p)
{
    p.KeepRunning = true;
    TAstroDocument* document = p.CurrentImage();
    if (document == nullptr) return;
    const TAImage& image = *document->Image;
    const TBWImage& plane = Plane == pcRed    ? image.RedPlane()
                            : Plane == pcBlue ? image.BluePlane()
                                              : *image.Main;
    p.Result->SetNumber(plane.GetPixel(RoundClamped(p.Number(0)), RoundClamped(p.Number(1))));
}

void FnSetPixel(TFuncParams& p)
{
    p.KeepRunning = true;
    TAstroDocument* document = p.CurrentImage();
    if (document == nullptr) return;
    TAImage& image = *document->Image;
    const int32_t x = RoundClamped(p.Number(0));
    const int32_t y = RoundClamped(p.Number(1));
    const bool three = p.ArgCount == 3;
    // Three arguments write one value to all planes. Five give red, main and blue in that order,
    // so 10, 20, 30 puts 20 in the main plane, 10 in red and 30 in blue; an image without colour
    // takes only the 20. The row's signature allows no other counts, so arguments 3 and 4 are
    // present whenever they are read.
    const float main = static_cast<float>(three ? p.Number(2) : p.Number(3));
    image.Main->SetPixel(x, y, main);
    if (image.IsColor()) {
        image.Red->SetPixel(x, y, three ? main : static_cast<float>(p.Number(2)));
        image.Blue->SetPixel(x, y, three ? main : static_cast<float>(p.Number(4)));
    }
    SetBool(p, true);
}

// The index selects the case in ImageStatisticValue: 0 maximum, 1 minimum, 2 average, 3 standard
// deviation, and 4 reaches its default, the background.
template <int32_t Index> void FnStatistic(TFuncParams& p)
{
    p.ImageStatisticValue(Index);
}

double ObservationJD(const TAstroDocument& document)
{
    double jd = 0.0;
    // 0 stands for an unknown time, and MidExposureJD depends on that.
    if (!document.Image->ObservationJD(jd)) return 0.0;
    return jd;
}

double MidExposureJD(const TAstroDocument& document)
{
    const double jd = ObservationJD(document);
    // An unknown start stays exactly 0; adding half the exposure would turn it into a small number
    // that no longer reads as unknown.
    if (jd == 0.0) return 0.0;
    bool found = false;
    // The exposure is in seconds and a Julian date in days: 172.8 s gives 86.4 / 86400 = 0.001 day
    // after the start. The found flag is required by the call but not used.
    return jd + document.Image->Header.GetExposure(found) / 2.0 / 86400.0;
}

void FnJD(TFuncParams& p)
{
    if (TAstroDocument* document = p.RequireImage()) p.Result->SetNumber(ObservationJD(*document));
}

void FnMidJD(TFuncParams& p)
{
    if (TAstroDocument* document = p.RequireImage()) p.Result->SetNumber(MidExposureJD(*document));
}

void FnExposureTime(TFuncParams& p)
{
    TAstroDocument* document = p.RequireImage();
    if (document == nullptr) return;
    bool found = false;
    p.Result->SetNumber(document->Image->Header.GetExposure(found));
}

void FnAirmass(TFuncParams& p)
{
    if (TAstroDocument* document = p.RequireImage())
        p.Result->SetNumber(document->Image->GetAirmass(MidExposureJD(*document)));
}

// The sky position (RA hours, Dec degrees) of the centre (Width div 2,
// Height div 2) or of the pixel the arguments give.
void SkyOfArguments(const TFuncParams& p, const TAstroDocument& document, double& ra, double& dec)
{
    // Only a full pair of arguments replaces the centre; the rows allow none or two.
    const double x = p.ArgCount == 2 ? p.Number(0) : document.CenterX();
    const double y = p.ArgCount == 2 ? p.Number(1) : document.CenterY();
    document.Image->PixelToSkyDeg(x, y, ra, dec);
    // PixelToSkyDeg gives degrees, and scripts expect hours: 150 degrees becomes 10.
    ra /= kHoursToDegrees;
}

// Which selects what is returned: 0 the right ascension, 1 the declination, 2 both through the two
// results.
template <int32_t Which> void FnSky(TFuncParams& p)
{
    TAstroDocument* document = p.RequireImage();
    if (document == nullptr) return;
    double ra, dec;
    SkyOfArguments(p, *document, ra, dec);
    if (Which == 0) p.Result->SetNumber(ra);
    if (Which == 1) p.Result->SetNumber(dec);
    if (Which == 2) {
        p.Result->SetNumber(ra);
        p.Result2->SetNumber(dec);
    }
}

void FnXY(TFuncParams& p)
{
    TAstroDocument* document = p.RequireImage();
    if (document == nullptr) return;
    // The exact middle in pixel numbers that start at 0: a width of 100 runs from 0 to 99 and
    // gives 49.5. These values are the answer when the script passes no sky position.
    double x = (document->Width() - 1) / 2.0;
    double y = (document->Height() - 1) / 2.0;
    if (p.ArgCount == 2) document->Image->SkyToPixelDeg(p.Number(0) * kHoursToDegrees, p.Number(1), x, y);
    p.Result->SetNumber(x);
    p.Result2->SetNumber(y);
}

void FnContainsRADec(TFuncParams& p)
{
    TAstroDocument* document = p.RequireImage();
    if (document == nullptr) return;
    double x = -1.0, y = -1.0;
    // The order matters: the position is converted only when the image has astrometry, and x and y
    // are compared only after a successful conversion. The limits are pixel centres, so at width
    // 100 an x of 99 is inside and 99.2 is not.
    const bool inside = document->HasAstrometry() &&
                        document->Image->SkyToPixelDeg(p.Number(0) * kHoursToDegrees, p.Number(1), x, y) &&
                        x >= 0.0 && y >= 0.0 && x <= document->Width() - 1 && y <= document->Height() - 1;
    SetBool(p, inside);
}

void FnEstimateRADec(TFuncParams& p)
{
    TAstroDocument* document = p.RequireImage();
    if (document == nullptr) return;
    double ra = 0.0, dec = 0.0;
    // Both are reset together, so a failed lookup cannot return half a position.
    if (!document->GetTargetCoordinates(ra, dec)) ra = dec = 0.0;
    p.Result->SetNumber(ra / kHoursToDegrees);
    p.Result2->SetNumber(dec);
}

void FnDistanceFrom(TFuncParams& p)
{
    TAstroDocument* document = p.RequireImage();
    if (document == nullptr) return;
    if (!document->HasAstrometry()) {
        p.Result->SetNumber(0.0);
        return;
    }
    double ra, dec;
    document->Image->PixelToSkyDeg(document->CenterX(), document->CenterY(), ra, dec);
    const double toRad = 1.0 / kDegreesPerRadian;
    const double d1 = dec * toRad;
    const double d2 = p.Number(1) * toRad;
    // The difference may pass through 0 h without correction, because only the squared sine of its
    // half is used: 23 h against 1 h gives 330 degrees, and sin(165) equals sin(15), the same as
    // for 30 degrees.
    const double dRA = (p.Number(0) * kHoursToDegrees - ra) * toRad;
    // The haversine formula, which stays accurate for the small angles usual between an image
    // centre and its target, where an arc cosine loses digits.
    const double h = std::pow(std::sin((d2 - d1) / 2.0), 2) +
                     std::cos(d1) * std::cos(d2) * std::pow(std::sin(dRA / 2.0), 2);
    // Rounding can lift h just above 1 for opposite points, and asin would then return NaN; fmin
    // prevents it. On the equator, 1 h of difference comes out as 15 degrees.
    p.Result->SetNumber(2.0 * std::asin(std::sqrt(std::fmin(1.0, h))) * kDegreesPerRadian);
}

void FnRotation(TFuncParams& p)
{
    p.KeepRunning = true;
    if (TAstroDocument* document = p.CurrentImage()) p.Result->SetNumber(document->Image->NorthAngle());
}

template <bool Height> void FnField(TFuncParams& p)
{
    p.KeepRunning = true;
    TAstroDocument* document = p.CurrentImage();
    if (document == nullptr) return;
    const TAImage& image = *document->Image;
    // The field sizes come in radians: 0.01 becomes about 0.573 degrees.
    p.Result->SetNumber((Height ? image.FieldHeight() : image.FieldWidth()) * kDegreesPerRadian);
}

void FnPlateSolve(TFuncParams& p)
{
    TAstroDocument* document = p.RequireImage();
    if (document == nullptr) return;
    // The fourth and fifth arguments are optional, and -1 is passed for a field the script did not
    // give. The first two go to PlateSolve as written, with no conversion from hours here.
    const double search = p.ArgCount > 3 ? p.Number(3) : kDefaultSearch;
    const double field = p.ArgCount > 4 ? p.Number(4) : -1.0;
    SetBool(p,
            TFImage::PlateSolve(*document, p.Number(0), p.Number(1), TruncSafe(p.Number(2)), search, field));
}

// The values are positions in the array FnStarMeasure builds, so both must keep the same order.
enum TStarMeasure : int32_t
{
    smFwhm,
    smRoundness,
    smInclination,
    smPSNR,
};

template <int32_t Measure> void FnStarMeasure(TFuncParams& p)
{
    TAstroDocument* document = p.RequireImage();
    if (document == nullptr) return;
    // Measured anew on every call, so a script that needs a value repeatedly should keep it. The
    // second argument is true only when the angle is wanted.
    const TAImage::TStarStatistics s =
        document->Image->MeasureStarStatistics(kStarStatisticsCount, Measure == smInclination);
    const double values[] = {s.FWHM, s.Roundness, s.Angle, s.PSNR};
    p.Result->SetNumber(values[Measure]);
    // The width is returned in both results, with the same value in each; the other measures set
    // just the first.
    if (Measure == smFwhm) p.Result2->SetNumber(s.FWHM);
}

void FnFocus(TFuncParams& p)
{
    TAstroDocument* document = p.RequireImage();
    if (document == nullptr) return;
    // -1 tells Focus that the script chose no method. A given 1 to 4 becomes 0 to 3, and any other
    // number fails before the image is measured.
    int32_t method = -1;
    if (p.ArgCount == 1) {
        method = RoundClamped(p.Number(0));
        if (method < kFirstFocusMethod || method > kLastFocusMethod) {
            p.Fail("Image.Focus: Parameter must be 1..4");
            return;
        }
        method -= 1;
    }
    p.Result->SetNumber(TFImage::Focus(*document, method));
}

void FnBackgroundOfRing(TFuncParams& p)
{
    TAstroDocument* document = p.RequireImage();
    if (document == nullptr) return;
    const int32_t r = RoundClamped(p.Number(2));
    // Equal half axes make the ellipse a circle. The centre keeps its fraction; only the radius is
    // made whole.
    p.Result->SetNumber(document->Image->Main->MeanOnEllipse(p.Number(0), p.Number(1), r, r));
}

void FnFindSaveStars(TFuncParams& p)
{
    TAstroDocument* document = p.RequireImage();
    if (document == nullptr) return;
    EnsureFindStarsSettings().SetCount(TruncSafe(p.Number(0)));
    TFImage::FindSaveStars(*document);
    SetNone(p);
}

void FnPhotometry(TFuncParams& p)
{
    if (TAstroDocument* document = p.RequireImage()) SetBool(p, ShowPhotometryDialog(document, true));
}

void FnBlinkAlign(TFuncParams& p)
{
    TAstroDocument* document = p.RequireImage();
    if (document == nullptr) return;
    // Tested before the headless check, so a script with a single image gets false there too
    // instead of a refusal.
    if (OVMasterImages->Count() < 2) {
        SetBool(p, false);
        return;
    }
    if (RefusedHeadless(p, "image.blinkalign")) return;
    p.Document = nullptr;
    TOVMasterModalCommand::Blink(TBlinkWindow::FullScreen, document, nullptr, true);
    SetBool(p, true);
}

void FnTrichromy(TFuncParams& p)
{
    // The image is required first, so a script with nothing open gets that error and not the
    // headless refusal.
    if (p.RequireImage() == nullptr || RefusedHeadless(p, "image.trichromy")) return;
    p.Document = nullptr;
    SetBool(p, TOVMasterModalCommand::Trichromy(false) != 0);
}

// Works from the given coordinates and text alone, so it asks for no image and its row carries
// bcExternal in place of bcImage.
void FnDss(TFuncParams& p)
{
    TOrveticaLink link;
    link.StartDssViewer(static_cast<float>(p.Number(0)), static_cast<float>(p.Number(1)), p.TextUtf8(2));
    SetBool(p, true);
}

void FnDrawCollimation(TFuncParams& p)
{
    TAstroDocument* document = p.RequireImage();
    if (document == nullptr) return;
    TFImage::DrawCollimation(*document, p.Number(0), p.Number(1));
    SetNone(p);
}

// Bars in the signature separate the accepted argument lists, and a leading bar allows a call with
// none: "|nn" means no arguments or two. The functions rely on this when they look only at
// ArgCount, so a new list here needs a matching branch there.
const TBuiltinRow kImageMeasureRows[] = {
    {"image.getpixel|image.getpixelg", FnGetPixel<pcMain>, "nn", nullptr, bcImage, true},
    {"image.getpixelr", FnGetPixel<pcRed>, "nn", nullptr, bcImage, true},
    {"image.getpixelb", FnGetPixel<pcBlue>, "nn", nullptr, bcImage, true},
    {"image.setpixel|image.setpixelrgb", FnSetPixel, "nnn|nnnnn", nullptr, bcImage, true},
    {"image.maxvalue", FnStatistic<0>, "", nullptr, bcImage},
    {"image.minvalue", FnStatistic<1>, "", nullptr, bcImage},
    {"image.average", FnStatistic<2>, "", nullptr, bcImage},
    {"image.standarddeviation", FnStatistic<3>, "", nullptr, bcImage},
    {"image.background", FnStatistic<4>, "", nullptr, bcImage},
    {"image.jd", FnJD, "", nullptr, bcImage},
    {"image.midjd", FnMidJD, "", nullptr, bcImage},
    {"image.exposuretime", FnExposureTime, "", nullptr, bcImage},
    {"image.airmass", FnAirmass, "", nullptr, bcImage},
    {"image.ra", FnSky<0>, "|nn", nullptr, bcImage},
    {"image.dec", FnSky<1>, "|nn", nullptr, bcImage},
    {"image.radec", FnSky<2>, "|nn", nullptr, bcImage},
    {"image.xy", FnXY, "|nn", nullptr, bcImage},
    {"image.containsradec", FnContainsRADec, "nn", nullptr, bcImage},
    {"image.estimateradec", FnEstimateRADec, "", nullptr, bcImage},
    {"image.distancefrom", FnDistanceFrom, "nn", nullptr, bcImage},
    {"image.rotation", FnRotation, "", nullptr, bcImage, true},
    {"image.fieldx", FnField<false>, "", nullptr, bcImage, true},
    {"image.fieldy", FnField<true>, "", nullptr, bcImage, true},
    {"image.findcoordinates|image.platesolving|image.platesolve", FnPlateSolve, "nnn|nnnn|nnnnn", nullptr,
     bcImage},
    {"image.fwhm", FnStarMeasure<smFwhm>, "", nullptr, bcImage},
    {"image.roundness", FnStarMeasure<smRoundness>, "", nullptr, bcImage},
    {"image.inclination", FnStarMeasure<smInclination>, "", nullptr, bcImage},
    {"image.psnr", FnStarMeasure<smPSNR>, "", nullptr, bcImage},
    {"image.focus", FnFocus, "|n", nullptr, bcImage},
    {"image.backgroundofring", FnBackgroundOfRing, "nnn", nullptr, bcImage},
    {"image.findsavestars", FnFindSaveStars, "n", nullptr, bcImage},
    {"image.photometry", FnPhotometry, "", nullptr, bcImage},
    {"image.blinkalign", FnBlinkAlign, "", nullptr, bcImage | bcDialog},
    {"image.trichromy", FnTrichromy, "", nullptr, bcImage | bcDialog},
    {"image.dss", FnDss, "nns", nullptr, bcExternal},
    {"image.drawcollimation", FnDrawCollimation, "nn", nullptr, bcImage},
};

} // namespace

const TBuiltinFamily kImageMeasureFunctions{"image measures", bsFamily, kImageMeasureRows};

} // namespace ov
