#pragma once

#include <cstdint>

namespace ov {

class TAImage;
class TAstroDocument;
class TPlateSolveQueryNew;
class TStarList;

// Plate solving near a rough position: the image's brightest stars are laid
// onto the catalogue stars of trial fields around the position, taken from
// the plate-solving star file, by the segment or the triangle finder; the
// best field above the threshold gives the image its world-coordinate
// solution. Trial fields are shared out row by row to worker threads.
//
//   TStarFieldSettings settings;
//   settings.FieldX = 0.5;              // degrees across the image
//   settings.RA = 83.8; settings.Dec = -5.4;
//   settings.SizeRA = settings.SizeDec = 4;
//   float score;
//   if (FindStarField(image, nullptr, settings, score)) ... image.Wcs holds the solution

// What a star-field search is asked.
struct TStarFieldSettings
{
    // The expected width of the image field in degrees; its height follows
    // from the image's sides.
    float FieldX = 0.25f;
    // The relative uncertainty of the field size (0.02: 2 percent); above 1
    // raises "sizeErrorRel", below 0.001 the finders raise "Find scale min".
    float SizeErrorRel = 0.02f;
    // Degrees; 180 for any rotation.
    float MaxRotation = 180.0f;
    // Height of a pixel over its width.
    float PixelRatio = 1.0f;
    // 0 not flipped, 1 flipped, 2 unknown.
    int32_t FlippedMode = 0;
    // A field turned by 180 degrees also matches when the rotation is limited.
    bool MeridianFlip = false;
    // The centre of the search region and its extent, degrees.
    float RA = 0.0f;
    float Dec = 0.0f;
    float SizeRA = 0.0f;
    float SizeDec = 0.0f;
    // A field must match more stars than MinStars - 0.5.
    float MinStars = 5.0f;
    // The calling thread reports each row to the image-progress hook, which
    // can stop the search.
    bool ShowProgress = false;
    // The document's found stars (50 by flux) instead of measured ones.
    bool UseDocumentStars = false;
};

// Searches the star field of Image (of Document when one is given) on
// TPlateSolveOptions::CPUCores threads, the calling thread included; only
// the calling thread reports progress and shows the interim result in the
// document. A field above the threshold is taken only when its fit matches
// far more of the given stars than chance would (VerifyStarField). True when
// a field was found: the image then holds its solution (HasWcs) and ScoreOut
// the best score. False with ScoreOut 0 when no field was taken or the
// search was stopped (a field already taken keeps its solution in the
// image), and at once, nothing searched, for settings no search can run
// with: FieldX below an arcminute or not a number, RA, SizeRA or SizeDec not
// finite, Dec off the sky. False with ScoreOut = MinStars - 0.5 when the
// image has fewer than Round(MinStars) stars. An exception of a worker stops
// all workers; it is raised once all have ended.
bool FindStarField(TAImage& image, TAstroDocument* document, const TStarFieldSettings& settings,
                   float& scoreOut);

// The settings of TPlateSolveOptions (size error, rotation, pixel ratio,
// flip, meridian flip) with the field of FieldX degrees and the given region
// and star threshold: what the plate-solve commands of documents and images
// search with.
TStarFieldSettings PlateSolveSettings(double fieldX, double ra, double dec, double sizeRA, double sizeDec,
                                      double minStars);

// Fills List with the catalogue stars of one trial field centred on (Ra,
// Dr) for an image of W x H pixels showing FX x FY degrees: pixel positions
// relative to the field centre (Y negated when Flipped), RA, Dec, magnitude
// and Flux 1000 - magnitude, brightest first, at most MaxStars (Round(3 FX)
// + 70 when not above 0). The catalogue field is 1.5 times the image each way.
void PlateSolveMatchField(int32_t maxStars, double ra, double dr, double fx, double fy, int32_t w, int32_t h,
                          double pixelRatio, bool flipped, TPlateSolveQueryNew& query, TStarList& list);

} // namespace ov
