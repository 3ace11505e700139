#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <string>

namespace ov {

class TPreprocSession;

// The rules that keep the preprocessing window's option pages consistent.
// The control values are those of the set-up (TPreprocSession, whose fields
// carry the controls' names); the window copies its controls into the
// set-up, asks these functions, and shows the answer.
//
//   TPreprocSession& s = PreprocSession();
//   const TPreprocEnables e = PreprocEnables(s);
//   EdRjRound.SetEnabledLook(e.EdRjRound);
//   if (CBCopyMissingBorders.hasFocus()) MissingBordersByHand(s, false);

// Which dependent controls are enabled (or, for the *WindowColour fields,
// drawn with the window colour rather than the face colour).
struct TPreprocEnables
{
    // Rejection edits follow their boxes.
    bool EdRjRound = false;
    bool EdRjFwhm = false;
    bool EdRjPla = false;
    bool EdRjPSNR = false;
    bool EdRjBackground = false;
    // The normalisation method combos by list kind (0 images, 1 darks,
    // 2 flats, 4 bias; 3 unused: the flat-darks share the darks' row).
    std::array<bool, 5> CBNormalizeMethod{};
    // The weighting edits with their "%" labels.
    bool EdWeightSN = false;
    bool EdWeightRoun = false;
    bool EdWeightFWHM = false;
    bool CBFlatDemosaic = false;
    bool CBStarStats = false;
    bool CBImDrizzle = false;
    bool CBDrizzleLowPass = false;
    // EdResizeX and EdResizeY: resizing without drizzle.
    bool EdResize = false;
    // EdBU, EdBD, EdBL, EdBR.
    bool EdBorders = false;
    bool CBFollowMode = false;
    // The bias list: a scaled-dark box on and "ADU" off.
    bool LBBiasWindowColour = false;
    bool EdDfoAduWindowColour = false;
    bool EdSaveDirWindowColour = false;
    // LBDefect, its "Method" label and CBDefectMapMode.
    bool DefectMethod = false;
    // The extra operations: LBOpera, OperaLV and their labels in the window
    // colours, CBRemoveStars, RBAfter and RBBefore enabled.
    bool ExtraOperations = false;
    // The kappa edits by list kind (0 images, 1 darks, 2 flats, 4 bias),
    // set from the combine modes when the "Options" or "Quality" page is
    // entered.
    std::array<bool, 5> EdSigma{};
};

TPreprocEnables PreprocEnables(const TPreprocSession& s);

// --- Changes by hand (the control has the focus); code changes skip them ---

// "Copy missing borders" (CutClicked false) or "Cut missing borders" (true)
// switched on by hand: the other goes off.
void MissingBordersByHand(TPreprocSession& s, bool cutClicked);
// "Manual alignment" chosen by hand: "Follow minor planet" goes off.
void ManualAlignByHand(TPreprocSession& s);
// "Auto alignment" chosen (or pressed again while chosen): the alignment
// dialog is shown; unless it closes with OK the choice goes back to None.
// False when it went back.
bool AutoAlignByHand(TPreprocSession& s);
// The sample file the RGB demosaic dialog offers for "Demosaic RGB": the
// first image, but none for an open-image entry, nor for a raw file while
// the options demosaic raw files on loading.
std::string DemosaicSampleFile(const TPreprocSession& s);
// Shows the RGB demosaic dialog with a sample file; true on OK.
using TDemosaicDialog = std::function<bool(const std::string& sampleFile)>;
// "Demosaic RGB" switched on by hand: Dialog with DemosaicSampleFile; OK
// switches "Demosaic CMY" off, Cancel "Demosaic RGB"; the colour-camera
// hint flag is cleared either way.
void DemosaicRGBByHand(TPreprocSession& s, const TDemosaicDialog& dialog);
// "Demosaic CMY" switched on by hand: the CMY demosaic dialog on the active
// image; OK switches "Demosaic RGB" off, Cancel "Demosaic CMY".
void DemosaicCMYByHand(TPreprocSession& s);
// "Remove stars" switched on: the star-finding dialog is shown; true when
// it closes with OK (otherwise the box goes off again).
bool RemoveStarsAccepted();

// --- The two "Default values" buttons ---

// Multithreading's default: on in a 64-bit build.
inline constexpr bool kMultithreadingDefault = sizeof(void*) == 8;
// The "Options" page: the lists, the alignment choice and the "Quality"
// page stay as they are.
void SetOptionsPageDefaults(TPreprocSession& s);
// The "Quality" page: weights, rejections, normalisations and kappas.
void SetQualityPageDefaults(TPreprocSession& s);

// --- The colour-camera hint ---

// Set by a run whose frames look like undemosaiced colour-sensor data;
// cleared when lists are filled, a session or list file is opened, or
// "Demosaic RGB" is chosen. Program-wide.
bool ColourCameraHint();
void SetColourCameraHint(bool on);

} // namespace ov
