#pragma once

#include "vcl/ModalResult.h"

#include <cstdint>
#include <functional>
#include <memory>

namespace ov {

// The values of the Find stars dialog's number edits: how many stars to keep
// and the limits a found star must meet.
struct TFindStarsSettings
{
    int32_t Count = 20;   // EdN
    double FwhmMin = 0.0; // EdFwhm1, EdFwhm2
    double FwhmMax = 0.0;
    double SnMin = 0.0; // EdSn1, EdSn2
    double SnMax = 0.0;
    double FluxMin = 0.0; // EdAdu1, EdAdu2; an upper limit of 0 or less is none
    double FluxMax = 0.0;
    double PsnrMin = 0.0; // EdPsnr1, EdPsnr2
    double PsnrMax = 0.0;
    int32_t Aperture = 0; // EdDiameter1, the aperture diameter
    int32_t Gap = 0;      // EdRadius2
    int32_t Ring = 0;     // EdRadius3
};

// The modal Find stars dialog ("Find stars") as the document reaches it.
// The dialog is made once, through the factory the GUI installs, and kept
// for the rest of the run.
class IFormFindStars
{
public:
    virtual ~IFormFindStars() = default;

    virtual TFindStarsSettings Settings() const = 0;
    // The user chose to keep the stars found before (the button that
    // ShowCurrentButton shows).
    virtual bool KeepCurrentStars() const = 0;
    // Shows or hides the button that keeps the current Count stars.
    virtual void ShowCurrentButton(bool show, int32_t count) = 0;
    // The star count (EdN) of later searches; scripts set it before a search
    // without the dialog.
    virtual void SetCount(int32_t count) = 0;
    virtual vcl::TModalResult ShowModal() = 0;
};

using TFormFindStarsFactory = std::function<std::unique_ptr<IFormFindStars>()>;

// Installs the factory that makes the dialog (none: no dialog can be made).
void SetFormFindStarsFactory(TFormFindStarsFactory factory);
// The dialog, null until it is made.
IFormFindStars* FormFindStars();
// The dialog, made on the first call; null when no factory is installed or
// it makes none.
IFormFindStars* EnsureFormFindStars();
// Frees the dialog (program end; tests start afresh).
void ReleaseFormFindStars();

} // namespace ov
