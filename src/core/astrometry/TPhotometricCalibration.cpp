/*
 * Fits a document's flux-to-magnitude relation to its photometric reference stars, or takes the
 * coefficients from the user, a file or an instrumental default, and gives the other stars
 * computed magnitudes. SetDocument keeps a backup of the stars and coefficients and runs Solve,
 * which starts from that backup and drops the worst reference until the residuals fit the limit.
 * Manual changes write the image's coefficients first, then recompute magnitudes, then refresh the
 * shown values. Results go straight into the document, so Close either leaves them there or puts
 * the backup back, and then lets go of the document.
 */
#include "astrometry/TPhotometricCalibration.h"

#include "astrometry/PhotometryFile.h"
#include "astrometry/ResidualLines.h"
#include "base/geometry/MagnitudeFits.h"
#include "base/image/TAImage.h"
#include "base/options/TOVOptions.h"
#include "documents/uAstroDoc.h"
#include "ui/Translate.h"
#include "vcl/MessageBoxes.h"
#include "vcl/Rounding.h"

#include <cmath>
#include <numbers>
#include <utility>

namespace ov {

namespace {

// Colour indices within this of the range's ends still count as inside.
constexpr double kColorRangeTolerance = 0.00001;

double StandardSlope()
{
    // About -1.0857: the image's slope applies to the natural logarithm of the flux, and
    // multiplied by ln 10 it becomes the familiar -2.5 per decade.
    return -2.5 / std::numbers::ln10;
}

std::string CountLabel(const char* word, int32_t n)
{
    return Translate(word) + " :   " + std::to_string(n);
}

} // namespace

TPhotometricCalibration::TPhotometricCalibration() : MaxResidual(GlobalOptions.PlateSolve.OCPhoto) {}

bool TPhotometricCalibration::Calibrated() const
{
    return document_ != nullptr && document_->Image->HasPhotometry;
}

int32_t TPhotometricCalibration::References() const
{
    return document_ != nullptr ? document_->Stars.CountPhotometricRefs() : 0;
}

void TPhotometricCalibration::SetDocument(TAstroDocument* document)
{
    document_ = document;
    if (document_ == nullptr) return;
    TAImage& image = *document_->Image;
    // The copies have to be taken before Solve, which overwrites magnitudes, reference flags and
    // coefficients in the document.
    document_->Stars.CopyTo(backup_);
    document_->PhotometryBound = true;
    instrumentalUsed_ = false;
    calibratedAtLoad_ = image.HasPhotometry;
    poly0AtLoad_ = image.PPoly0;
    poly1AtLoad_ = image.PPoly1;

    TotalLabel = CountLabel("Total stars", document_->Stars.Count());
    referencesAtLoad_ = References();
    ReferenceLabel = CountLabel("Reference stars", referencesAtLoad_);
    OkEnabled = ResidualLimitEnabled = referencesAtLoad_ >= 1;
    CoefficientsEditable = image.HasPhotometry;
    ShownZeroPoint = image.HasPhotometry ? image.PPoly0 : 0.0;
    ShownScale = image.HasPhotometry ? image.PPoly1 * std::numbers::ln10 : 0.0;
    ResidualLines.clear();
    // Both values at 1 mark a converter not yet used; UpdateConverter then fills in the flux
    // remembered in the options.
    ConverterFlux = 1.0;
    ConverterMag = 1.0;
    // Read before Solve, which chooses between the zero-point fit and the scale fit by it.
    Linear = GlobalOptions.Misc.LinearPhotometry;

    Solve();
    ResidualLimitActive = referencesAtLoad_ >= MinimumReferences();
}

TPhotometryFit TPhotometricCalibration::Solve()
{
    if (References() < 1) return TPhotometryFit::NotRun;
    TAImage& image = *document_->Image;
    TStarList& stars = document_->Stars;
    ShownZeroPoint = 0.0;
    ShownScale = 0.0;
    CoefficientsEditable = false;
    ResidualLines.clear();
    // Starting from the backup brings back references rejected by an earlier solve, so a looser
    // limit or wider colour range can use them again.
    backup_.CopyTo(stars);

    if (ColorRangeShown) {
        const double low = BVMin - kColorRangeTolerance;
        const double high = BVMax + kColorRangeTolerance;
        for (TStarItem& star : stars.Items())
            if (star.BV < low || star.BV > high) star.PhotoRef = false;
        // With fewer than two references inside the colour range nothing is fitted: the star list
        // goes back to its backup, and the image's coefficients stay as they were.
        if (References() < 2) {
            backup_.CopyTo(stars);
            return TPhotometryFit::Restored;
        }
    }

    // Every round refits with the references left and either returns or removes one of them, so
    // the loop ends.
    for (;;) {
        double p0 = 0.0;
        double p1 = 0.0;
        const bool fitted = Linear ? FitMagnitudeZeroPoint(stars, p0, p1) : FitMagnitudeScale(stars, p0, p1);
        image.PPoly0 = p0;
        image.PPoly1 = p1;
        if (!fitted) {
            image.HasPhotometry = false;
            vcl::ShowInfoBox(Translate("Photometry"), Translate("Error: no solutions"));
            return TPhotometryFit::NoSolution;
        }
        image.HasPhotometry = true;

        TStarItem* worst = nullptr;
        for (TStarItem& star : stars.Items()) {
            const double computed = image.FluxToMagnitude(star.Flux);
            if (!star.PhotoRef) {
                // This includes references rejected in earlier rounds, whose catalogue magnitude
                // is replaced by the computed one. The error of -1 marks a magnitude that has no
                // residual.
                star.Mag = computed;
                star.EMag = -1.0f;
                star.HasMag = true;
                continue;
            }
            // References the fits skip (never measured) have no residual and
            // are never rejected.
            if (!(star.Flux > 0.0)) continue;
            // The residual is rounded to two decimals before it meets the limit: 0.1234 is stored
            // and compared as 0.12.
            star.EMag = static_cast<float>(RoundToDecade(std::fabs(star.Mag - computed), -2));
            // On equal residuals the star earlier in the list is chosen.
            if (star.EMag > MaxResidual && (worst == nullptr || star.EMag > worst->EMag)) worst = &star;
        }
        const int32_t remaining = References();
        // Too few references also end the loop, so a solved calibration can still hold a residual
        // above the limit. The count is taken before the rejection: at exactly the minimum one
        // more star can go, and the next round stops.
        if (worst == nullptr || remaining < MinimumReferences()) {
            ReferenceLabel = CountLabel("Reference stars", remaining);
            // After two of ten references are rejected the label ends in "8 / 10".
            if (remaining != referencesAtLoad_) ReferenceLabel += " / " + std::to_string(referencesAtLoad_);
            Refresh();
            CoefficientsEditable = true;
            FillResiduals();
            return TPhotometryFit::Solved;
        }
        // Only one goes per round, because a bad star pulls the fit and inflates the residuals of
        // good ones, which may pass after the refit.
        worst->PhotoRef = false;
    }
}

void TPhotometricCalibration::FillResiduals()
{
    std::vector<float> residuals;
    // Uses the same flux condition as Solve; without it, references that were never measured would
    // contribute an EMag that is no residual of this fit.
    for (const TStarItem& star : document_->Stars.Items())
        if (star.PhotoRef && star.Flux > 0.0) residuals.push_back(star.EMag);
    ResidualLines = ov::ResidualLines(std::move(residuals));
}

void TPhotometricCalibration::Refresh()
{
    if (document_ == nullptr) return;
    const TAImage& image = *document_->Image;
    ResidualLimitEnabled = References() >= 1;
    // Enabled whatever the reference count, since coefficients set by hand or loaded from a file
    // can be accepted without references.
    OkEnabled = true;
    ShownZeroPoint = image.PPoly0;
    ShownScale = image.PPoly1 * std::numbers::ln10;
    document_->RedrawView();
    document_->NotifyStarWindows(true);
    // Comes after the coefficients are in place, so the converter's magnitude agrees with the
    // values now shown.
    UpdateConverter();
}

void TPhotometricCalibration::UpdateConverter()
{
    if (ConverterFlux == 1.0 && ConverterMag == 1.0) ConverterFlux = GlobalOptions.Misc.ADUTestPhotometry;
    ConvertFlux();
}

void TPhotometricCalibration::ConvertFlux()
{
    if (Calibrated()) ConverterMag = document_->Image->FluxToMagnitude(ConverterFlux);
}

void TPhotometricCalibration::ConvertMagnitude()
{
    if (Calibrated()) ConverterFlux = document_->Image->MagnitudeToFlux(ConverterMag);
}

void TPhotometricCalibration::MagnitudesOfOthers()
{
    if (!Calibrated()) return;
    const TAImage& image = *document_->Image;
    for (TStarItem& star : document_->Stars.Items()) {
        // References keep their catalogue magnitudes, which a later fit needs as input.
        if (star.PhotoRef) continue;
        star.Mag = image.FluxToMagnitude(star.Flux);
        star.EMag = -1.0f;
        star.HasMag = true;
    }
}

void TPhotometricCalibration::SetZeroPoint(double z)
{
    if (!Calibrated()) return;
    document_->Image->PPoly0 = z;
    MagnitudesOfOthers();
    Refresh();
}

void TPhotometricCalibration::SetScale(double s)
{
    if (!Calibrated()) return;
    // Reverses the conversion used for display: an entered -2.5 is stored as about -1.0857.
    document_->Image->PPoly1 = s / std::numbers::ln10;
    MagnitudesOfOthers();
    Refresh();
}

void TPhotometricCalibration::ApplyInstrumental()
{
    if (document_ == nullptr) return;
    TAImage& image = *document_->Image;
    // Needs neither a fit nor references, so it also gives an uncalibrated image a usable scale.
    // The flag must be set before MagnitudesOfOthers, which does nothing on an uncalibrated image.
    image.HasPhotometry = true;
    image.PPoly0 = InstrumentalZeroPoint;
    image.PPoly1 = StandardSlope();
    document_->SetPhotometryAllowed(true);
    MagnitudesOfOthers();
    Refresh();
    CoefficientsEditable = true;
    // Tells Close to keep the zero point then shown, including later edits, as the next
    // instrumental default.
    instrumentalUsed_ = true;
}

bool TPhotometricCalibration::LoadCoefficients(const std::string& path)
{
    if (document_ == nullptr) return false;
    double p0 = 0.0;
    double p1 = 0.0;
    // Loading into local variables leaves the image's coefficients and the stars untouched when
    // the file cannot be read.
    const bool loaded = LoadPhotometryFile(path, p0, p1);
    if (loaded) {
        TAImage& image = *document_->Image;
        image.PPoly0 = p0;
        image.PPoly1 = p1;
        image.HasPhotometry = true;
        document_->SetPhotometryAllowed(true);
        MagnitudesOfOthers();
        Refresh();
    } else {
        vcl::ShowErrorBox(Translate("Error"), Translate("Incompatible file format") + "\r" + path);
    }
    CoefficientsEditable = true;
    return loaded;
}

bool TPhotometricCalibration::SaveCoefficients(const std::string& path)
{
    if (document_ == nullptr) return false;
    const TAImage& image = *document_->Image;
    if (SavePhotometryFile(path, image.PPoly0, image.PPoly1)) return true;
    vcl::ShowWriteErrorBox();
    return false;
}

void TPhotometricCalibration::Ok()
{
    // Must precede Close, which clears the document pointer. The residual limit is stored only on
    // this path; Cancel leaves the option alone.
    if (document_ != nullptr) document_->SetModified(true);
    GlobalOptions.PlateSolve.OCPhoto = MaxResidual;
    Close(true);
}

void TPhotometricCalibration::Cancel()
{
    Close(false);
}

void TPhotometricCalibration::Close(bool ok)
{
    // The choice of fit is remembered after a cancel as well, and even without a document.
    GlobalOptions.Misc.LinearPhotometry = Linear;
    if (instrumentalUsed_) InstrumentalZeroPoint = ShownZeroPoint;
    if (document_ == nullptr) return;
    document_->PhotometryBound = false;
    TAImage& image = *document_->Image;
    // Tested before the restore below, so the converter's flux is kept if the image is calibrated
    // at this moment, even when cancelling makes it uncalibrated again.
    if (image.HasPhotometry) GlobalOptions.Misc.ADUTestPhotometry = ConverterFlux;
    if (!ok) {
        backup_.CopyTo(document_->Stars);
        image.HasPhotometry = calibratedAtLoad_;
        image.PPoly0 = poly0AtLoad_;
        image.PPoly1 = poly1AtLoad_;
    }
    document_->RedrawView();
    // The document is not used after this; a second Close returns early and cannot restore the old
    // stars over later work.
    document_ = nullptr;
}

} // namespace ov
