#pragma once

#include "base/stars/TStarList.h"
#include "base/wcs/TWcsSolution.h"

#include <cstdint>
#include <string>
#include <vector>

namespace ov {

class TAstroDocument;

// How the last solve ended.
enum class TAstrometryFit : int32_t
{
    NotRun = 0,     // two references or fewer: nothing fitted
    NoSolution = 1, // the linear fit failed: the image is uncalibrated
    Solved = 2,
};

// The astrometric solution of one document from the catalogue positions of
// its astrometric reference stars: the linear plate solution, optionally
// SIP distortion polynomials, the worst reference rejected until every
// residual is within the limit, computed coordinates for every other star.
// The "Astrometry" window owns one and mirrors its fields in its controls;
// the batch star saving runs it without showing the window.
//
//   TAstrometricCalibration astrometry;
//   astrometry.SetDocument(&document);  // loads and solves
//   astrometry.Close(true);             // or false: everything as it was
class TAstrometricCalibration
{
public:
    // The residual limit from the options.
    TAstrometricCalibration();

    // --- What the user sets (the window's controls) ---
    // The largest accepted residual, arcseconds (EdOC).
    double OCLimit = 1.25;
    // The limit follows the median residual in the first rounds (CBAutoOC).
    bool AutoLimit = false;
    // SIP polynomials are fitted (CBSIP).
    bool Distortions = false;
    // The starting tangent point as fractions of the width and the height
    // (EdCX, EdCY).
    double CenterX = 0.5;
    double CenterY = 0.5;
    // The converter: a pixel (EdX, EdY) and its sky position in degrees
    // (EdRA, EdDE).
    double ConvX = 0.0;
    double ConvY = 0.0;
    double ConvRA = 0.0;
    double ConvDec = 0.0;

    // --- What the window shows ---
    std::string TotalLabel;
    std::string ReferenceLabel;
    // The references' residuals, largest first, "0.00", three to a line.
    std::vector<std::string> ResidualLines;
    // The lines of the ".apo" file of the solution; none while uncalibrated.
    std::vector<std::string> CoefficientLines;
    bool OCEnabled = false;
    bool OkEnabled = false;
    bool AutoEnabled = false;
    bool SipEnabled = false;

    // --- The state of the window ---
    // The document being solved (not owned); its found-star list is solved.
    TAstroDocument* Document = nullptr;
    // The list, the solution and its valid flag at loading: every solve
    // starts from SavedStars, closing without OK restores all three.
    TStarList SavedStars;
    TWcsSolution SavedWcs;
    bool SavedWcsValid = false;
    int32_t InitialRefs = 0;
    // From loading until closing.
    bool Active = false;

    // Loads Document: keeps the copies, marks it as being solved, fills the
    // labels, the controls' states and the coefficients, zeroes the
    // converter and solves.
    void SetDocument(TAstroDocument* document);

    // The fit with rejection, each time from SavedStars. A failed fit shows
    // "Error: no solutions" and marks the calibration invalid.
    TAstrometryFit Solve();

    // The enabled states from the reference count.
    void UpdateControls();
    // The image has a valid solution (the converter's edits show it).
    bool Calibrated() const;
    int32_t References() const;

    // The converter, each only while Active and calibrated: the sky position
    // of (ConvX, ConvY) rounded to 0.000001 degree, or the pixel of (ConvRA,
    // ConvDec) rounded to 0.01.
    void ConvertPixelToSky();
    void ConvertSkyToPixel();

    // What showing does: with fewer than 3 references, a calibrated image
    // and the converter at 0, 0 the converter moves to the image centre.
    // True when the references are that few.
    bool PrepareShow();

    // ".apo" files. Loading shows "Incompatible file format" for a file that
    // cannot be read and changes nothing; saving writes the coefficient
    // lines, only when there are more than 7, and shows "Cannot write file
    // to disk" when that fails; false then.
    bool LoadCoefficients(const std::string& path);
    bool CanSave() const;
    bool SaveCoefficients(const std::string& path);

    // The window closes: with OK the document is modified and the limit
    // stored in the options; otherwise the star list and the solution are
    // restored and the atlas is told. The view is redrawn either way.
    void Close(bool ok);

private:
    void FitDistortions();
    void Finish();
    void FillResiduals();
    void FillCoefficients();
    void ShowReferenceCount();
};

// The residual in arcseconds between a catalogue position and a computed
// one (degrees), the difference in RA taken the short way round the sky.
double AstrometricResidual(double ra, double dec, double computedRA, double computedDec);

} // namespace ov
