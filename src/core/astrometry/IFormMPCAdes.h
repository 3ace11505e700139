#pragma once

#include "vcl/ModalResult.h"

#include <cstdint>
#include <string>

namespace ov {

// What the ADES dialog is filled with for one measurement.
struct TAdesAstrometry
{
    // Degrees.
    double Ra = 0;
    double Dec = 0;
    // The measuring aperture's radius, arcseconds.
    double ApertureRadius = 0;
    double SNR = 0;
    // Peak signal-to-noise, dB.
    double PSNR = 0;
    // The photometric error, magnitudes.
    double MagError = 0;
    bool HasCoordinates = false;
};

// The ADES report dialog ("MPC ADES") as the report command reaches it (made
// once through vcl::TFormFactory<IFormMPCAdes>, owner the application).
class IFormMPCAdes
{
public:
    virtual ~IFormMPCAdes() = default;

    virtual void SetAstrometry(const TAdesAstrometry& astrometry) = 0;
    // Without a magnitude the photometry box is unticked.
    virtual void SetMagnitude(bool hasMagnitude, double magnitude) = 0;
    // Mid-exposure (TDateTime).
    virtual void SetObservationTime(double date) = 0;
    // Arcseconds.
    virtual void SetAstrometricRms(double rms) = 0;
    virtual vcl::TModalResult ShowModal() = 0;

    // The dialog shows its aperture rows: one line per aperture is wanted.
    virtual bool Expanded() const = 0;
    // The aperture edits (pixels); the command orders the two bounds and
    // takes a step below 1 as 1.
    virtual int32_t ApertureMinimum() const = 0;
    virtual int32_t ApertureMaximum() const = 0;
    virtual int32_t ApertureStep() const = 0;

    // The observation line and its column header from the current values;
    // Code is the observatory code.
    virtual std::string BuildObservationLine(const std::string& code) const = 0;
    virtual std::string BuildHeaderLine() const = 0;
};

} // namespace ov
