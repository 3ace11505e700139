#pragma once

#include "base/stars/TStarList.h"

#include <cstdint>
#include <string>
#include <vector>

namespace ov {

class TAstroDocument;

// How the last fit with rejection ended.
enum class TPhotometryFit : int32_t
{
    NotRun = 0,     // the list holds no photometric reference
    Restored = 1,   // the colour range left fewer than 2 references: nothing fitted
    NoSolution = 2, // the fit failed: the image is uncalibrated
    Solved = 3,
};

// The photometric calibration of one document: magnitude = PPoly0 + PPoly1
// ln(flux) fitted to the document's photometric references with outliers
// rejected one at a time. The "Photometry" dialog owns one and mirrors its
// fields in its controls; scripts run it without a dialog.
//
//   TPhotometricCalibration calibration;
//   calibration.SetDocument(&document);  // loads and fits
//   if (calibration.OkEnabled) calibration.Ok(); else calibration.Cancel();
class TPhotometricCalibration
{
public:
    // The residual limit from the options; instrumental zero point 24.
    TPhotometricCalibration();

    // --- What the user sets (the dialog's controls) ---
    // The largest accepted residual (magnitudes).
    double MaxResidual = 0.8;
    // The slope is fixed at -2.5 / ln 10 and only the zero point is fitted.
    bool Linear = false;
    // The colour range applies (its panel shows).
    bool ColorRangeShown = false;
    double BVMin = -5.0;
    double BVMax = 5.0;
    // Z of the instrumental calibration; kept for the rest of the run.
    double InstrumentalZeroPoint = 24.0;
    // The converter: a flux in ADU and its magnitude.
    double ConverterFlux = 1.0;
    double ConverterMag = 1.0;

    // --- What the dialog shows ---
    std::string TotalLabel;
    std::string ReferenceLabel;
    // The references' residuals, largest first, "0.00", three to a line.
    std::vector<std::string> ResidualLines;
    // Z and s of Mag = Z + s log10(ADU); 0 and 0 while uncalibrated.
    double ShownZeroPoint = 0.0;
    double ShownScale = 0.0;
    bool CoefficientsEditable = false;
    bool OkEnabled = false;
    bool ResidualLimitEnabled = false;
    // Enough references for rejection in the current mode.
    bool ResidualLimitActive = false;

    // Loads Document (not owned): keeps a backup of its star list and its
    // calibration, fills the labels and fits.
    void SetDocument(TAstroDocument* document);
    TAstroDocument* Document() const { return document_; }

    // The fit with rejection, each time from the backup list. A failed fit
    // shows "Error: no solutions".
    TPhotometryFit Solve();

    // The references a mode needs before one of them may be rejected.
    int32_t MinimumReferences() const { return Linear ? 3 : 4; }
    int32_t ReferencesAtLoad() const { return referencesAtLoad_; }

    // Coefficients typed by the user (calibrated image only): Z sets PPoly0,
    // s sets PPoly1 = s / ln 10; the other stars follow.
    void SetZeroPoint(double z);
    void SetScale(double s);
    // The fixed calibration Z = InstrumentalZeroPoint, slope -2.5.
    void ApplyInstrumental();
    // ".ppo" files. Loading shows "Incompatible file format" for a file that
    // cannot be read, saving "Cannot write file to disk"; false then.
    bool LoadCoefficients(const std::string& path);
    bool SaveCoefficients(const std::string& path);

    // The converter from the flux (the magnitude follows) or from the
    // magnitude (the flux follows); nothing on an uncalibrated image.
    void ConvertFlux();
    void ConvertMagnitude();

    // OK: the document is modified and the residual limit stored; then the
    // closing. Cancel: the closing, with the star list, the calibrated flag
    // and the coefficients as they were at load.
    void Ok();
    void Cancel();

private:
    void Close(bool ok);
    bool Calibrated() const;
    int32_t References() const;
    void MagnitudesOfOthers();
    void Refresh();
    void UpdateConverter();
    void FillResiduals();

    TAstroDocument* document_ = nullptr;
    TStarList backup_;
    bool calibratedAtLoad_ = false;
    double poly0AtLoad_ = 0.0;
    double poly1AtLoad_ = 0.0;
    int32_t referencesAtLoad_ = 0;
    bool instrumentalUsed_ = false;
};

} // namespace ov
