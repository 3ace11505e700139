/*
 * Keeps the option controls of the set-up consistent: one function derives which dependent
 * controls are enabled, the others change the set-up after a click or put a page's defaults back.
 * The session holds the state, apart from one program-wide hint flag. The functions for clicked
 * boxes expect the box's new value to be in the session already. PreprocEnables returns a
 * snapshot, so it has to be asked again after a change.
 */
#include "preprocessing/PreprocOptionRules.h"

#include "base/options/TOVOptions.h"
#include "dialogs/IFormAlign.h"
#include "dialogs/IFormCMYSynth.h"
#include "documents/DocumentResolution.h"
#include "documents/forms/IFormFindStars.h"
#include "documents/uAstroDoc.h"
#include "preprocessing/TPreprocSession.h"
#include "vcl/FormFactory.h"

#include <atomic>

namespace ov {

namespace {

// Atomic, so that it can be set and read from different threads without a lock.
std::atomic<bool> colourCameraHint{false};

bool UsesSigma(int32_t masterMode)
{
    return masterMode == kMasterSigma;
}

} // namespace

TPreprocEnables PreprocEnables(const TPreprocSession& s)
{
    TPreprocEnables e;
    e.EdRjRound = s.CBRjRound;
    e.EdRjFwhm = s.CBRjFwhm;
    e.EdRjPla = s.CBRjPla;
    e.EdRjPSNR = s.CBRjPSNR;
    e.EdRjBackground = s.CBRjBackground;
    // The flat-dark slot is left out and keeps its initial false.
    for (const int32_t kind : {kListImages, kListDark, kListFlat, kListBias})
        e.CBNormalizeMethod[kind] = s.CBNormalize[kind];
    e.EdWeightSN = s.CBWeightSN;
    e.EdWeightRoun = s.CBWeightRoun;
    e.EdWeightFWHM = s.CBWeightFWHM;
    e.CBFlatDemosaic = s.CBDemosaicRGB;
    e.CBStarStats = s.CBReport;
    e.CBImDrizzle = s.CBImResize;
    // With resizing on, the drizzle box picks one of two: on enables the low-pass box, off the
    // size edits. With resizing off both are disabled.
    e.CBDrizzleLowPass = s.CBImResize && s.CBImDrizzle;
    e.EdResize = s.CBImResize && !s.CBImDrizzle;
    e.EdBorders = s.CBImCutBorders;
    e.CBFollowMode = s.CBMinorPn;
    e.LBBiasWindowColour = (s.CBDfoIm || s.CBDfoFl) && !s.CBDfoAdu;
    e.EdDfoAduWindowColour = s.CBDfoAdu;
    e.EdSaveDirWindowColour = s.CBSave;
    e.DefectMethod = s.CBDmapIm || s.CBDmapFl;
    e.ExtraOperations = s.CBOpera;
    e.EdSigma[kListImages] = s.ImagesMode == kImagesSigma || s.ImagesMode == kImagesSigmaSum;
    e.EdSigma[kListFlat] = UsesSigma(s.MasterMode[kListFlat]);
    // Darks and flat-darks share one kappa edit, so either master in sigma mode enables it.
    e.EdSigma[kListDark] = UsesSigma(s.MasterMode[kListDark]) || UsesSigma(s.MasterMode[kListFDark]);
    e.EdSigma[kListBias] = UsesSigma(s.MasterMode[kListBias]);
    return e;
}

void MissingBordersByHand(TPreprocSession& s, bool cutClicked)
{
    if (cutClicked) {
        // Only switching a box on clears the other; switching it off changes nothing, so both may
        // be off.
        if (s.CBCutMissingBorders) s.CBCopyMissingBorders = false;
    } else if (s.CBCopyMissingBorders) {
        s.CBCutMissingBorders = false;
    }
}

void ManualAlignByHand(TPreprocSession& s)
{
    s.AlignMode = kAlignManual;
    s.CBMinorPn = false;
}

bool AutoAlignByHand(TPreprocSession& s)
{
    s.AlignMode = kAlignAuto;
    IFormAlign* dialog = vcl::TFormFactory<IFormAlign>::Ensure();
    if (dialog != nullptr) {
        dialog->ForgetDocuments();
        if (dialog->ShowModal() == vcl::mrOk) return true;
    }
    // Reached on any result but OK and also when there is no dialog. The earlier alignment mode is
    // not restored.
    s.AlignMode = kAlignNone;
    return false;
}

std::string DemosaicSampleFile(const TPreprocSession& s)
{
    if (s.Lists[kListImages].empty()) return {};
    const std::string& first = s.Lists[kListImages].front();
    if (IsDocumentEntry(first)) return {};
    if (GlobalOptions.Dslr.DCColorSynthesis && s.FirstImageIsRaw()) return {};
    return first;
}

void DemosaicRGBByHand(TPreprocSession& s, const TDemosaicDialog& dialog)
{
    // An empty dialog function counts as Cancel. The dialog is still called when the sample name
    // is empty.
    if (dialog && dialog(DemosaicSampleFile(s)))
        s.CBDemosaicCMY = false;
    else
        s.CBDemosaicRGB = false;
    SetColourCameraHint(false);
}

void DemosaicCMYByHand(TPreprocSession& s)
{
    IFormCMYSynth* dialog = vcl::TFormFactory<IFormCMYSynth>::Ensure();
    // A null dialog counts as Cancel, so the box just switched on goes off again.
    if (dialog != nullptr && dialog->Execute(ActiveDocument()) == vcl::mrOk)
        s.CBDemosaicRGB = false;
    else
        s.CBDemosaicCMY = false;
}

bool RemoveStarsAccepted()
{
    // Nothing in the set-up changes here; the caller has to act on the answer.
    IFormFindStars* dialog = EnsureFormFindStars();
    return dialog != nullptr && dialog->ShowModal() == vcl::mrOk;
}

void SetOptionsPageDefaults(TPreprocSession& s)
{
    s.CBShowMasters = false;
    s.CBAsk = false;
    s.CBSave = false;
    s.CBKeep = false;
    s.CBResult16bit = false;
    s.CBResultFloat = false;
    s.CBCopyMissingBorders = false;
    s.CBCutMissingBorders = false;
    s.CBDemosaicRGB = false;
    s.CBDemosaicCMY = false;
    s.CBFlatDemosaic = false;
    s.CBReport = false;
    s.CBStarStats = false;
    s.CBOpera = false;
    s.CBMinorPn = false;
    s.CBImCutBorders = false;
    s.CBRemoveNegative = true;
    s.CBFractional = true;
    s.CBMT = kMultithreadingDefault;
}

void SetQualityPageDefaults(TPreprocSession& s)
{
    // The numbers are reset along with their switches, so a box ticked later starts from these
    // values.
    s.EdWeightSN = 100.0;
    s.EdWeightRoun = 25.0;
    s.EdWeightFWHM = 25.0;
    s.CBWeightSN = false;
    s.CBWeightRoun = false;
    s.CBWeightFWHM = false;
    s.CBRjRound = false;
    s.CBRjFwhm = false;
    s.CBRjPSNR = false;
    s.CBRjPla = false;
    s.CBRjBackground = false;
    s.EdRjRound = 0.8;
    s.EdRjFwhm = 6.5;
    s.EdRjPSNR = 40.0;
    s.EdRjPla = 80.0;
    s.EdRjBackground = 2000.0;
    // Only these four kinds are reset; the flat-dark slot keeps what it holds.
    for (const int32_t kind : {kListImages, kListDark, kListFlat, kListBias}) {
        s.CBNormalize[kind] = false;
        s.CBNormalizeMethod[kind] = 2;
        s.EdSigma[kind] = 4.0;
    }
}

bool ColourCameraHint()
{
    return colourCameraHint.load();
}

void SetColourCameraHint(bool on)
{
    colourCameraHint.store(on);
}

} // namespace ov
