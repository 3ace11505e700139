#pragma once

#include "vcl/ModalResult.h"

#include <cstdint>
#include <string>

namespace ov {

// What the plate-solve dialog's controls hold.
struct TFindCenterValues
{
    double FieldX = 15.0;     // EdFieldX, arcminutes across the image
    double ErrorPerc = 2.0;   // EdErrorPerc, tolerance of the field, percent
    double MaxRot = 180.0;    // EdMaxRot, degrees
    double PixelRatio = 1.0;  // EdPixelRatio
    int32_t FlippedMode = 0;  // CBFlippedMode: 0 not flipped, 1 flipped, 2 unknown
    bool Meridian = false;    // CBMeridian
    double SizeRA = 3.0;      // EdSizeRA, degrees searched
    double SizeDe = 3.0;      // EdSizeDe
    double MinStars = 5.0;    // EdMinStars
    int32_t Cores = 2;        // EdCores, threads of the search
    bool ManualStars = false; // CBManualStars: the document's own stars
};

// The plate-solve dialog as the plate-solve command reaches it: one
// instance, made on first use (vcl::TFormFactory<IFormFindCenter>) and kept,
// so it keeps its settings between uses.
class IFormFindCenter
{
public:
    virtual ~IFormFindCenter() = default;

    virtual TFindCenterValues Values() const = 0;
    // One line: field, tolerance, rotation, search size, "Flipped" when
    // chosen, the approximate coordinates.
    virtual std::string ParametersText() const = 0;
    // Prepares the dialog as showing it does, without showing it, and sets
    // the approximate coordinates (degrees).
    virtual void SetCentre(double ra, double dec) = 0;
    virtual vcl::TModalResult ShowModal() = 0;

    // The resolved search centre, degrees.
    double CentreRA = 0.0;
    double CentreDec = 0.0;
    // The field width of the last solve, arcminutes.
    double LastField = 0.0;
};

} // namespace ov
