/*
 * Fits the relation between pixels and sky to a document's reference stars, rejecting the worst
 * one at a time, and offers the result for display, conversion and saving. SetDocument must come
 * first: it keeps a copy of the stars and the solution, on which each Solve starts again and to
 * which Close returns when cancelled. Solve writes straight into the document's image and stars,
 * and on success Finish brings labels, residuals, coefficients and windows up to date. Between
 * SetDocument and Close the document is marked as bound to the calibration.
 */
#include "astrometry/TAstrometricCalibration.h"

#include "astrometry/AstrometryFile.h"
#include "astrometry/ResidualLines.h"
#include "base/geometry/AngleUnits.h"
#include "base/geometry/PlateFits.h"
#include "base/geometry/TPointPairList.h"
#include "base/image/TAImage.h"
#include "base/options/TOVOptions.h"
#include "documents/uAstroDoc.h"
#include "ui/Translate.h"
#include "vcl/MessageBoxes.h"
#include "vcl/Rounding.h"

#include <cmath>
#include <memory>

namespace ov {

namespace {

// Rejection stops before the references fall below this many.
constexpr int32_t kMinRejectingRefs = 5;
// One round of the automatic limit per this many references (and one more).
constexpr int32_t kRefsPerAutoRound = 20;

std::string AstromCountLabel(const char* word, int32_t n)
{
    return Translate(word) + " :   " + std::to_string(n);
}

} // namespace

// The result is in arcseconds. The cosine shrinks the right ascension part towards the poles: at
// declination 60 a difference of 0.0002 degrees counts 0.36 instead of 0.72.
double AstrometricResidual(double ra, double dec, double computedRA, double computedDec)
{
    // A field across RA 0 has catalogue and computed positions on either
    // side of 360 degrees.
    const double dra = std::remainder(ra - computedRA, 360.0) * 3600.0 * std::cos(dec * kRadPerDeg);
    const double ddec = (dec - computedDec) * 3600.0;
    return std::sqrt(dra * dra + ddec * ddec);
}

TAstrometricCalibration::TAstrometricCalibration() : OCLimit(GlobalOptions.PlateSolve.OCAstro) {}

bool TAstrometricCalibration::Calibrated() const
{
    return Document != nullptr && Document->Image->HasWcs;
}

int32_t TAstrometricCalibration::References() const
{
    return Document != nullptr ? Document->Stars.CountAstrometricRefs() : 0;
}

void TAstrometricCalibration::SetDocument(TAstroDocument* document)
{
    Document = document;
    Active = false;
    if (Document == nullptr) return;
    const TAImage& image = *Document->Image;
    // These copies must be taken before Solve below, which overwrites both the stars and the
    // solution.
    SavedStars = Document->Stars;
    SavedWcs = image.Wcs;
    SavedWcsValid = image.HasWcs;
    Document->AstrometryBound = true;
    TotalLabel = AstromCountLabel("Total stars", Document->Stars.Count());
    InitialRefs = References();
    ReferenceLabel = AstromCountLabel("Reference stars", InitialRefs);
    UpdateControls();
    ResidualLines.clear();
    FillCoefficients();
    ConvX = ConvY = ConvRA = ConvDec = 0.0;
    // Has to be set before Solve, because Finish ends in ConvertPixelToSky, which does nothing
    // while Active is false.
    Active = true;
    Solve();
}

TAstrometryFit TAstrometricCalibration::Solve()
{
    // Without a document References gives 0, so this test also guards the pointer used below.
    if (References() <= 2) return TAstrometryFit::NotRun;
    ResidualLines.clear();
    CoefficientLines.clear();
    TStarList& stars = Document->Stars;
    // Starting from the saved stars brings back references rejected by an earlier run, so a wider
    // limit can accept them again.
    stars = SavedStars;
    // Counted after the stars are restored: 45 references give 45 / 20 + 1 = 3 rounds in which the
    // limit may be set anew.
    int32_t autoRounds = References() / kRefsPerAutoRound + 1;
    TAImage& image = *Document->Image;
    const double cx = CenterX * (image.Width() - 1);
    const double cy = CenterY * (image.Height() - 1);

    // Each further pass has one reference fewer, and too few of them end the loop, so it cannot
    // run forever.
    for (;;) {
        TPlateConstants plate;
        if (!FitPlateConstants(cx, cy, stars, plate) || !image.Wcs.SetFromAffine(plate)) {
            // On this path Finish is not reached. The coefficient lines were cleared above, so
            // CanSave is false until a solution fills them again.
            image.HasWcs = false;
            vcl::ShowErrorBox(Translate("Error"), Translate("Error: no solutions"));
            return TAstrometryFit::NoSolution;
        }
        image.HasWcs = true;
        if (Distortions) FitDistortions();

        TStarItem* worst = nullptr;
        double largest = 0.0;
        for (TStarItem& star : stars.Items()) {
            double ra = 0.0;
            double dec = 0.0;
            image.Wcs.PixelToSkyDeg(star.Xc, star.Yc, ra, dec);
            if (star.AstroRef) {
                const double residual = RoundToDecade(AstrometricResidual(star.RA, star.Dec, ra, dec), -2);
                star.EPos = static_cast<float>(residual);
                if (worst == nullptr || residual > largest) {
                    worst = &star;
                    largest = residual;
                }
            } else {
                // Stars that are no references receive their position from the fit; the residual
                // of -1 marks that there is nothing to compare it with.
                star.RA = RoundToDecade(ra, -6);
                star.Dec = RoundToDecade(dec, -6);
                star.HasRADec = true;
                star.EPos = -1.0f;
            }
        }
        if (autoRounds > 0 && AutoLimit) {
            // The limit follows the residuals of this very pass: a median of 0.32 gives 2 * 0.32 +
            // 0.05 = 0.69, rounded to 0.7. When the rounds are used up, the last limit stays for
            // the remaining passes.
            --autoRounds;
            OCLimit = RoundToDecade(2.0 * stars.MedianRefValue() + 0.05, -1);
        }
        // A residual that is no number is never the one to reject.
        if (worst == nullptr || !(largest > OCLimit) || References() < kMinRejectingRefs) {
            Finish();
            return TAstrometryFit::Solved;
        }
        // Without the flag the star no longer enters the fit, and the next pass gives it a
        // computed position. With five references one may still go, so four can remain.
        worst->AstroRef = false;
    }
}

void TAstrometricCalibration::FitDistortions()
{
    TWcsSolution& wcs = Document->Image->Wcs;
    // 1000 pairs are held inside the list: too many for the stack.
    auto pairs = std::make_unique<TPointPairList>();
    for (const TStarItem& star : Document->Stars.Items()) {
        if (!star.AstroRef) continue;
        double px = 0.0;
        double py = 0.0;
        wcs.SkyToPixelDeg(star.RA, star.Dec, px, py);
        // Each pair holds the measured offset from the reference pixel and the shift from there to
        // where the solution puts the catalogue position. The polynomials are fitted to that
        // shift.
        pairs->Add(star.Xc - wcs.CRPIX1, star.Yc - wcs.CRPIX2, px - star.Xc, py - star.Yc);
    }
    TSipCoefficients a{};
    TSipCoefficients b{};
    // A failed fit leaves the solution as it was, without new distortion terms, and Solve carries
    // on with it.
    if (!pairs->FitPolynomialClean(false, a, b)) return;
    wcs.A.FromCoefficients(false, a);
    wcs.B.FromCoefficients(false, b);
    wcs.HasSip = true;
}

void TAstrometricCalibration::Finish()
{
    ShowReferenceCount();
    Document->RedrawView();
    Document->NotifyStarWindows(true);
    UpdateControls();
    FillResiduals();
    FillCoefficients();
    // A conversion point of 0, 0 counts as not chosen yet and becomes the centre; any other point
    // survives a new solution.
    if (ConvX == 0.0 && ConvY == 0.0) {
        ConvX = Document->CenterX();
        ConvY = Document->CenterY();
    }
    Document->NotifyChartWindow();
    ConvertPixelToSky();
}

void TAstrometricCalibration::ShowReferenceCount()
{
    const int32_t n = References();
    ReferenceLabel = AstromCountLabel("Reference stars", n);
    // The starting count is added only after a change, such as "12 / 15" when three of 15 were
    // rejected.
    if (n != InitialRefs) ReferenceLabel += " / " + std::to_string(InitialRefs);
}

void TAstrometricCalibration::UpdateControls()
{
    const int32_t n = References();
    // With the automatic limit on, Solve sets OCLimit itself, so the field is locked.
    OCEnabled = n >= 3 && !AutoLimit;
    OkEnabled = n > 2;
    AutoEnabled = n > 3;
    SipEnabled = n > 6;
}

void TAstrometricCalibration::FillResiduals()
{
    std::vector<float> residuals;
    for (const TStarItem& star : Document->Stars.Items())
        if (star.AstroRef) residuals.push_back(star.EPos);
    ResidualLines = ov::ResidualLines(std::move(residuals));
}

void TAstrometricCalibration::FillCoefficients()
{
    CoefficientLines.clear();
    if (Calibrated()) CoefficientLines = AstrometryFileLines(Document->Image->Wcs);
}

void TAstrometricCalibration::ConvertPixelToSky()
{
    if (!Active || !Calibrated()) return;
    double ra = 0.0;
    double dec = 0.0;
    Document->Image->PixelToSkyDeg(ConvX, ConvY, ra, dec);
    // A position that cannot be computed leaves the previous values in place.
    if (!std::isfinite(ra) || !std::isfinite(dec)) return;
    ConvRA = RoundToDecade(ra, -6);
    ConvDec = RoundToDecade(dec, -6);
}

void TAstrometricCalibration::ConvertSkyToPixel()
{
    if (!Active || !Calibrated()) return;
    double x = 0.0;
    double y = 0.0;
    Document->Image->SkyToPixelDeg(ConvRA, ConvDec, x, y);
    if (!std::isfinite(x) || !std::isfinite(y)) return;
    ConvX = x;
    ConvY = y;
}

bool TAstrometricCalibration::PrepareShow()
{
    // With three or more references there is nothing to prepare here. With fewer, Solve returns
    // before Finish, so an existing solution gets its conversion point at this place.
    if (References() >= 3) return false;
    if (Calibrated() && ConvX == 0.0 && ConvY == 0.0) {
        ConvX = Document->CenterX();
        ConvY = Document->CenterY();
        ConvertPixelToSky();
    }
    return true;
}

bool TAstrometricCalibration::LoadCoefficients(const std::string& path)
{
    if (Document == nullptr) return false;
    // Reading into a local solution first means a bad file leaves the image's own untouched.
    TWcsSolution wcs;
    if (!LoadAstrometryFile(path, wcs)) {
        vcl::ShowErrorBox(Translate("Error"), Translate("Incompatible file format") + "\r" + path);
        return false;
    }
    TAImage& image = *Document->Image;
    image.Wcs = wcs;
    image.HasWcs = true;
    Document->SetAstrometryAllowed(true);
    UpdateControls();
    // Must follow UpdateControls, which turns OK off with fewer than three references; a loaded
    // solution needs none.
    OkEnabled = true;
    FillCoefficients();
    Document->RedrawView();
    return true;
}

bool TAstrometricCalibration::CanSave() const
{
    return CoefficientLines.size() > 7;
}

bool TAstrometricCalibration::SaveCoefficients(const std::string& path)
{
    if (!CanSave()) return false;
    if (SaveAstrometryFile(path, CoefficientLines)) return true;
    vcl::ShowWriteErrorBox();
    return false;
}

void TAstrometricCalibration::Close(bool ok)
{
    Active = false;
    if (Document == nullptr) return;
    Document->AstrometryBound = false;
    if (ok) {
        Document->SetModified(true);
        // Accepting also keeps the limit, with which the next calibration object starts.
        GlobalOptions.PlateSolve.OCAstro = OCLimit;
    } else {
        TAImage& image = *Document->Image;
        Document->Stars = SavedStars;
        image.Wcs = SavedWcs;
        image.HasWcs = SavedWcsValid;
        Document->NotifyStarWindows(true);
        Document->NotifyChartWindow();
    }
    Document->RedrawView();
    // Cleared last, since the steps above need it; a second Close then stops at the null test.
    Document = nullptr;
}

} // namespace ov
