#pragma once

#include "documents/forms/LiveDialogs.h"

#include <cstdint>
#include <string>

namespace ov {

class TAstroDocument;

// Opens the modeless processing dialogs with live preview. Each launcher
// prepares the document once (PrepareDocument), makes the dialog's single
// instance, binds the document and shows it; from then on the dialog owns
// the preview, OK, Cancel and its closing. A null document means the active
// one; a busy state or no document: nothing happens.
class TOVMasterLiveFilter
{
public:
    // A live dialog is open: commands that change pixels or open a
    // processing dialog refuse meanwhile.
    static bool IsBusy();

    // The document a live dialog works on: resolved, not while busy, the
    // duplicate with DuplicateOneOps, outside value and undo level set.
    TAstroDocument* PrepareDocument(TAstroDocument* document);
    // The active document and a second one for the two-image dialogs.
    bool ChooseSecondImage(const std::string& caption, TAstroDocument*& first, TAstroDocument*& second);

    void Gradient(TAstroDocument* document);
    void LarsonSekanina(TAstroDocument* document);
    void Comet(TAstroDocument* document);
    void RemoveGradient(TAstroDocument* document);
    void RemoveGradientAdaptive(TAstroDocument* document);
    void DDP(TAstroDocument* document);
    void LowPass(TAstroDocument* document, bool highPass);
    void MultiscaleLowPass(TAstroDocument* document);
    void UnsharpMask(TAstroDocument* document);
    // With the extra marks switched on and Shift held, the wavelet dialog.
    void MultiscaleHighPass(TAstroDocument* document);
    void Wavelet(TAstroDocument* document);
    void Denoise(TAstroDocument* document);
    void Decoma(TAstroDocument* document);
    void MultiscaleDenoise(TAstroDocument* document);
    void LocalHistogram(TAstroDocument* document);
    void Convolution(TAstroDocument* document);
    void Gauss(TAstroDocument* document);
    void EdgeDetection(TAstroDocument* document);
    void HotPixels(TAstroDocument* document);
    void Isophotes(TAstroDocument* document);
    void Formula(TAstroDocument* document);
    void CompressStars(TAstroDocument* document);
    void RemoveStars(TAstroDocument* document);
    void Deblooming(TAstroDocument* document);
    void Saturation(TAstroDocument* document);
    void SaturationAdaptive(TAstroDocument* document);
    void CorrectChannel(TAstroDocument* document);
    void RemoveEdge(TAstroDocument* document);
    void RemoveSpot(TAstroDocument* document);
    void PasteInto(int32_t x, int32_t y, TAstroDocument* document);
    void WeightedAverage();
    void Merge();
    // The one launcher without an undo level: the dialog keeps its own.
    void HistogramStretch(TAstroDocument* document);

private:
    // Binds Launch's document to a new dialog of Kind and shows it, with
    // pending messages handled in between when Pump.
    void Open(TLiveDialog kind, const TLiveLaunch& launch, bool pump = false);
    void Simple(TLiveDialog kind, TAstroDocument* document, bool pump = false);
    // The brightest grey pixel is clicked when the document has no point
    // and no star, so that the comet dialogs centre there.
    void DefaultCentre(TAstroDocument& document);
    void StarsDialog(TLiveDialog kind, TAstroDocument* document, bool removeOverlapping);
    void TwoImages(TLiveDialog kind, const std::string& caption);
};

} // namespace ov
