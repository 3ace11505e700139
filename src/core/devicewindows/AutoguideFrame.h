#pragma once

#include <cstdint>
#include <string>

namespace ov {

class TAImage;
class TGuideFFOptions;
class TGuideOptions;
class TStarList;

// The arithmetic of the full-frame autoguider that needs no window and no
// device: what a frame goes through between the camera and the star list,
// how a star list becomes guide errors, and the texts and figures the window
// shows. The engine (TAutoguideEngine) strings them together.

// How a guide frame is prepared, taken from the options and the window.
struct TGuideFrameSettings
{
    bool MirrorX = false;     // the frame is mirrored left-right
    bool MirrorY = false;     // and top-bottom
    bool SoftBinning = false; // "Software 2 x 2"
    // The dark frame is used (not while darks are being taken).
    bool UseDark = true;
    int32_t DarkMethod = 0; // 0 scaled, 1 constant, 2 defect map, 3 disabled
    bool HotPixels = false;
    double HotPixelsValue = 50.0;
    double Stretch = 2.5;
    double PSNRMin = 36.0;
};

// The display levels of a frame.
struct TGuideLevels
{
    double Black = 0.0;
    double White = 3.0;
};

// Mirrors, bins, subtracts the dark (when it has the frame's size; the
// background lost on the way is added back), filters hot pixels and returns
// the display levels. Frame may be replaced by its binned copy.
TGuideLevels PrepareGuideFrame(TAImage& frame, const TAImage* dark, const TGuideFrameSettings& settings);

// The display levels of a frame: from its 3 % and 95 % percentiles, the
// white level stretched by Stretch; 0 and 3 for a frame without light.
TGuideLevels GuideDisplayLevels(TAImage& frame, double stretch);

// The stars of a prepared frame with a PSNR of at least PSNRMin - 3.
void DetectGuideStars(const TAImage& frame, double psnrMin, TStarList& stars);

// One comparison of a frame's stars with the reference.
struct TGuideShift
{
    double Dx = 0.0; // current minus reference, image pixels
    double Dy = 0.0;
    double Score = 0.0;
    bool Lost = true; // score below 0.5: no pulse will be sent
    double RA = 0.0;  // the shift along the calibrated axes
    double Dec = 0.0;
};

// Both lists cut to PSNRMin, matched within MaxShift, and the shift turned
// by the calibration angle (degrees): RA = dx cos a + dy sin a, Dec = -dx sin
// a + dy cos a.
TGuideShift MeasureGuideShift(const TStarList& current, const TStarList& reference, double psnrMin,
                              double maxShift, double angleDeg);

// The exposure after a reference frame of PSNR P; true when it counts as a
// change (also when the limits give back the old value).
bool AdjustGuideExposure(const TGuideFFOptions& options, double psnr, double& exposure);

// "Dark frame:  " followed by the dark's use, and the hot-pixel line when
// that filter is on (an empty text otherwise).
void GuideDarkLines(bool darkFits, const TGuideFFOptions& options, std::string& darkLine,
                    std::string& hotLine);

// The name of saved frame Counter: Folder (a delimiter added when missing),
// Prefix and the five-digit counter, ".fit".
std::string GuideFrameFileName(const std::string& folder, const std::string& prefix, int32_t counter);
// "yymmdd_hhnnss_" of a local date-time (days since 1899-12-30).
std::string GuideFramePrefix(double localDateTime);

// Where the error point lies on the Size x Size target: the dead band fills
// its middle half.
void GuideTargetPoint(const TGuideOptions& options, double ra, double dec, int32_t size, int32_t& x,
                      int32_t& y);

// The remaining whole seconds of a settle wait, with a leading blank, below
// 99.5 s; empty once it is reached and from 99.5 s up.
std::string SettleCountdown(double now, double deadline);

// A slit offset total: "%3.1f", "+" in front of 0 and above.
std::string SlitOffsetText(double v);

} // namespace ov
