#pragma once

#include "vcl/ModalResult.h"

namespace ov {

class TAstroDocument;
class TPhotometricCalibration;

// The "Photometry" dialog as the main window and scripts reach it: one
// instance for the process, made on first use through
// vcl::TFormFactory<IFormPhotom> (without a screen a dialog-less one takes
// its place).
class IFormPhotom
{
public:
    virtual ~IFormPhotom() = default;

    virtual TPhotometricCalibration& Calibration() = 0;
    // Loads the document and fits; the controls follow.
    virtual void SetDocument(TAstroDocument* document) = 0;
    // Presses OK (when enabled) or Cancel without showing the dialog.
    virtual void PressOk() = 0;
    virtual void PressCancel() = 0;
    virtual vcl::TModalResult ShowModal() = 0;
};

// Loads Document into the dialog. With Apply the dialog is not shown: OK is
// pressed when it is enabled, else Cancel, and the answer is whether OK was
// enabled. Without Apply the dialog is shown modally and the answer is true
// (false when no dialog can be shown).
bool ShowPhotometryDialog(TAstroDocument* document, bool apply);

} // namespace ov
