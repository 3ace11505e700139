#pragma once

#include "base/image/ColorFilterPattern.h"

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace ov {

class TAImage;
class TBWImage;
class TDemosaicOptions;

// The demosaic settings of the program: one process-wide object holds what
// the demosaic dialog's controls hold between its showings, and every part of
// the program that turns raw colour frames into colour images runs the chain
// with them: the demosaic command, preprocessing (frames and their masters),
// the camera window (each downloaded frame) and the recording of demosaic
// operations. The dialog shows and edits this object; nothing here needs a
// window.
//
//   TDemosaicSettings& s = DemosaicSettings();
//   s.ApplySettings(GlobalOptions.Demosaic);
//   s.DemosaicInPlace(cameraImage);                  // raises "Memory error"
//   history.Add(86, s.GetSettings());                // the recorded values

// Items of the dialog's lists: algorithms (Demosaic.h), white-balance and
// bias modes (WhiteBalance.h), sensor layouts (Bayer, X-Trans).
inline constexpr int32_t kDemosaicAlgorithmCount = 8;
inline constexpr int32_t kWhiteBalanceModeCount = 6;
inline constexpr int32_t kBiasModeCount = 6;
inline constexpr int32_t kSensorLayoutCount = 2;
inline constexpr int32_t kLayoutXTrans = 1;
// The bounds of the dialog's number edits: saturation and hot pixels in
// percent, channel multipliers; the biases have none.
inline constexpr double kDemosaicPercentMax = 100.0;
inline constexpr double kDemosaicScaleMax = 1000.0;

// What the dialog's controls hold: the pattern button down, the list
// choices, the number edits and the check boxes, and the user's own
// multipliers and biases, remembered while another mode is chosen.
struct TDemosaicChoice
{
    int32_t Pattern = 3;
    int32_t Algorithm = 0;
    int32_t WBMode = 0;
    int32_t BiasMode = 0;
    int32_t Layout = 0;
    double Saturation = 20.0;
    double HotPixels = 0.0;
    // The preview shows the hot-pixel repair.
    bool HotPreview = true;
    // Red, green, blue.
    std::array<double, 3> Scales{1.0, 1.0, 1.0};
    std::array<double, 3> Biases{0.0, 0.0, 0.0};
    std::array<double, 3> UserScales{1.0, 1.0, 1.0};
    std::array<double, 3> UserBiases{0.0, 0.0, 0.0};
    bool PostBalance = false;
    bool PostCurves = false;
    bool PostFringes = false;
    // The algorithm chosen before the last choice.
    int32_t PreviousAlgorithm = 7;

    bool operator==(const TDemosaicChoice&) const = default;
};

// The short name of an algorithm code in the settings lists: "2x2", "1x1",
// "1x1g2", "1x1g4", "G2x2", "R2x2", "B2x2", "L2x2"; "?" for another code.
std::string_view DemosaicShortName(int32_t code);

// The value a number edit holds for X: a value that is no number (NaN,
// infinities) as 0, then X limited to Lo .. Hi when they differ.
double DemosaicEditValue(double x, double lo, double hi);

class TDemosaicSettings
{
public:
    // --- Pattern index and recorded pattern code ---

    // Index 0 -> 1, 1 -> 2, 2 -> 4, 3 (and any other) -> 3.
    static int32_t PatternCode(int32_t index);
    // Code 1 -> 0, 2 -> 1, 4 -> 2, any other -> 3.
    static int32_t PatternIndexFromCode(int32_t code);

    // --- What the controls hold ---

    const TDemosaicChoice& Choice() const { return choice_; }
    // Takes back a choice kept earlier (a cancelled dialog).
    void RestoreChoice(const TDemosaicChoice& choice) { choice_ = choice; }

    int32_t PatternIndex() const { return choice_.Pattern; }
    int32_t AlgorithmIndex() const { return choice_.Algorithm; }
    int32_t WBModeIndex() const { return choice_.WBMode; }
    int32_t BiasModeIndex() const { return choice_.BiasMode; }
    int32_t LayoutIndex() const { return choice_.Layout; }
    bool XTrans() const { return choice_.Layout == kLayoutXTrans; }
    double Saturation() const { return choice_.Saturation; }
    double HotPixels() const { return choice_.HotPixels; }
    bool HotPreview() const { return choice_.HotPreview; }
    const std::array<double, 3>& Scales() const { return choice_.Scales; }
    const std::array<double, 3>& Biases() const { return choice_.Biases; }
    bool PostBalance() const { return choice_.PostBalance; }
    bool PostCurves() const { return choice_.PostCurves; }
    bool PostFringes() const { return choice_.PostFringes; }
    bool WBUserDefined() const;
    bool BiasUserDefined() const;

    // An index outside 0..3 puts the fourth button down.
    void SetPatternIndex(int32_t index);
    // Each list refuses an index outside its items: false, nothing changed.
    bool SetAlgorithmIndex(int32_t index);
    bool SetWBModeIndex(int32_t index);
    bool SetBiasModeIndex(int32_t index);
    bool SetLayoutIndex(int32_t index);
    // As their edits hold them (DemosaicEditValue with the edits' bounds).
    void SetSaturation(double value);
    void SetHotPixels(double value);
    void SetScale(int32_t channel, double value);
    void SetBias(int32_t channel, double value);
    void SetHotPreview(bool on) { choice_.HotPreview = on; }
    void SetPostBalance(bool on) { choice_.PostBalance = on; }
    void SetPostCurves(bool on) { choice_.PostCurves = on; }
    void SetPostFringes(bool on) { choice_.PostFringes = on; }

    // --- The user's choices, as the dialog's handlers make them ---

    // A new algorithm; true when the half-size preview changes with it (the
    // new or the previous one is a single-channel code 4..7: among 0..3 all
    // preview as binning). False for an index outside the list.
    bool ChooseAlgorithm(int32_t index);
    // A new white-balance (bias) mode; "User defined" puts the remembered
    // user values into the edits unless one of them is being edited.
    void ChooseWBMode(int32_t mode, bool editing);
    void ChooseBiasMode(int32_t mode, bool editing);
    // The user typed into the multiplier (bias) edits: a mode other than
    // "User defined" turns into it, and the edits' values are remembered.
    void TypedScales();
    void TypedBiases();

    // --- Options and setup files ---

    // Shows Options: the pattern button; the user multipliers and biases,
    // remembered and shown only when the record's mode is "User defined";
    // the previous algorithm 7; the check boxes, saturation and hot pixels;
    // then the algorithm, white-balance, bias and layout lists in this order,
    // stopping at the first index a list refuses.
    void ApplySettings(const TDemosaicOptions& options);
    // Into Options every field but TrOffX and TrOffY: multipliers only in
    // "User defined" (else 1), biases likewise (else 0).
    void StoreOptions(TDemosaicOptions& options) const;
    // The setup file's lines: a fresh record with StoreOptions, as the
    // options file writes it (its X-Trans offsets 0).
    std::vector<std::string> SetupFileLines() const;
    // Writes the setup file through a temporary file; false when it could
    // not be written (an old file then stays as it was).
    bool SaveSetupFile(const std::string& path) const;
    // Reads a setup file into a fresh record (keys it does not know and bad
    // values skipped, missing ones left at their defaults) and applies it;
    // false, nothing changed, when the file cannot be read or is no setup
    // file (no demosaic section with a key of it, or beyond a megabyte).
    bool OpenSetupFile(const std::string& path);

    // --- What others read ---

    // The recorded values of a demosaic operation: pattern code, algorithm +
    // 1, saturation, hot pixels, white-balance mode + 1, bias mode + 1,
    // X-Trans (0 or 1).
    std::array<double, 7> GetSettings() const;
    // "P3  2x2  20  0": pattern code, short algorithm name, saturation and
    // hot pixels as whole numbers, then " XT" in X-Trans mode.
    std::string SettingsText() const;
    // The zoom of a new document's window: the preview's saved zoom, one
    // step smaller for the full-size algorithms 1..3; a zoom of -1 becomes 0
    // for a document narrower than 2000 pixels, else -2.
    int32_t ResultZoom(int32_t documentWidth) const;

    // --- The chain ---

    // TAImage::Demosaic of Frame into Output with the pattern, algorithm and
    // layout.
    void RunDemosaic(TAImage& output, const TBWImage& frame) const;
    // The demosaic; the division by Flat (when given, norm its mean); the
    // white balance with the modes (both "None" for algorithms 4..7) from
    // the edits' multipliers and biases; with Stretch the display levels
    // from the main plane's percentiles and the stored steps; the adaptive
    // saturation; with WriteBack (algorithms 0..3) the multipliers and
    // biases used go into the edits whose mode is not "User defined".
    void RunAll(TAImage& output, const TBWImage& frame, bool stretch, bool writeBack, TAImage* flat);
    // The hot-pixel repair the chain applies to a frame: for a threshold
    // above 0 on a Bayer frame Dest (sized like Frame; "Out of memory" when
    // it cannot be) receives the repaired frame and the result is true;
    // otherwise Dest is left alone and the result false.
    bool RepairHotPixels(TBWImage& dest, const TBWImage& frame) const;
    // The camera window's frames: the image's main plane (repaired) becomes
    // the demosaiced image with 32-bit saving, stretched; fringes reduced
    // when asked; binned results with twice the pixel size and the world
    // coordinates on the binned grid. Raises "Memory error" when the frame
    // plane cannot be made.
    void DemosaicInPlace(TAImage& image);

    // --- The frame shown: cell levels, X-Trans phase and pattern scores ---

    // Forgets them (the scores 0.25 each).
    void ResetFrameInfo();
    // From Plane: the cell levels, the X-Trans phase (the options neither
    // used nor changed) and the pattern scores.
    void AnalyseFrame(const TBWImage& plane);
    bool HasCellLevels() const { return cellLevels_[0] >= 0; }
    bool XTransPhaseFound() const { return offX_ >= 0 && offY_ >= 0; }
    int32_t XTransOffX() const { return offX_; }
    int32_t XTransOffY() const { return offY_; }
    // The grey of the Bayer grid's cell (Column, Row), rows top-down: cell
    // level Column - 2 Row + 6 (the lower row shows the even frame rows), 160
    // without levels.
    int32_t CellGrey(int32_t column, int32_t row) const;
    // The grey of the X-Trans grid's cell: 100 + the weight of its colour
    // (green 28, red 0, blue 52 in the phase found); 160 without a phase.
    int32_t XTransGrey(int32_t column, int32_t row) const;
    const TPatternScores& Scores() const { return scores_; }
    // "25%".
    std::string ScoreText(int32_t index) const;
    // The score is the best and leads the next by more than 0.02.
    bool ScoreStandsOut(int32_t index) const;

    // --- The preview's view ---

    // Display steps added to the preview's automatic levels.
    int32_t BrightnessSteps = 0;
    int32_t ContrastSteps = 0;
    // The zoom of the preview when the dialog last closed.
    int32_t SavedZoom = 0;

private:
    void SetLevelsForPreview(TAImage& output) const;

    TDemosaicChoice choice_;
    int32_t cellLevels_[8] = {-1, -1, -1, -1, -1, -1, -1, -1};
    int32_t offX_ = -1;
    int32_t offY_ = -1;
    TPatternScores scores_{0.25f, 0.25f, 0.25f, 0.25f};
};

// The program's one set of demosaic settings.
TDemosaicSettings& DemosaicSettings();

} // namespace ov
