#pragma once

#include "base/TSelRect.h"
#include "base/display/DisplayLevels.h"
#include "base/display/TAVisu.h"
#include "base/fits/TFitsStrings.h"
#include "base/history/THistoryList.h"
#include "base/image/TAMask.h"
#include "base/image/TBWImage.h"
#include "base/image/TImageStats.h"
#include "base/wcs/TWcsSolution.h"

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

namespace ov {

namespace vcl {
class TBitmap;
}
struct TAlignMatrix;
struct TColorMatrix;
struct TWhiteBalance;
class TSyncCounter;

struct TAlignMatrix;
struct TPoly2D;
struct TStarItem;
class TStarList;

// The document image: what every command, filter, reader, writer and script
// works on. A mono image is one plane, Main; a colour image has Main as its
// green plane and Red and Blue, which exist together. Every plane refers to
// the one Mask, which always has the planes' size. With the pixels travel the
// FITS header, the processing history, the display state, the world
// coordinates and the photometric calibration, and cached statistics.
//
// Size changes clamp each side into 1..kMaxSide. SetSizeRaw never raises: a
// plane it cannot allocate sets OutOfMemory, which is never cleared, so every
// later Resize of the image (and every CopyTo into it) raises "Out of memory".
//
// An image has no lock: one thread works on it at a time, apart from the
// parallel-for inside one operation.
class TAImage
{
public:
    static constexpr int32_t kMaxSide = 30000;
    // The side of the image an allocation failure leaves.
    static constexpr int32_t kFallbackSide = 16;
    // Colour weights wherever a colour image is reduced to one value.
    static constexpr double kGrayWeightMain = 0.59;
    static constexpr double kGrayWeightRed = 0.3;
    static constexpr double kGrayWeightBlue = 0.11;
    // The grey value of a colour pixel (or of per-plane figures) by those weights.
    static constexpr double GrayOf(double main, double red, double blue)
    {
        return kGrayWeightMain * main + kGrayWeightRed * red + kGrayWeightBlue * blue;
    }
    // Pixels from which three-plane jobs give the colour planes threads of
    // their own, and from which the colour rendering takes two threads.
    static constexpr int32_t kColorThreadPixels = 640000;
    static constexpr int32_t kLargeColorPixels = 2000000;

    // The selection; declared first so that the planes referring to it go
    // before it.
    TAMask Mask;
    // The rectangle whose pixels BackupValues keeps; empty (all -1) at first.
    TSelRect BackupRectangle;
    // Kept pixels of BackupRectangle: per pixel main, then red and blue for colour.
    std::vector<float> BackupValues;
    // A kept copy of the display state, made on first use.
    std::unique_ptr<TAVisu> SavedVisu;
    // From the process-wide image counter (101 on); the mask carries it too.
    int32_t Serial;
    // Bits set by the image readers; 128 loaded, 256 not loaded.
    int32_t LoadStatus = 0;
    float Minimum = 0.0f;
    float Maximum = 1.0f;
    float Background = 0.0f;
    // The mono plane, or the green plane of a colour image.
    std::unique_ptr<TBWImage> Main;
    std::unique_ptr<TBWImage> Red;
    std::unique_ptr<TBWImage> Blue;
    bool HasWcs = false;
    // PPoly0 and PPoly1 hold a valid calibration.
    bool HasPhotometry = false;
    // Pixel values are real numbers, not whole counts.
    bool FloatData = false;
    // Changes not saved; kept by the document layer.
    bool Modified = false;
    // A size change could not allocate its planes; never cleared.
    bool OutOfMemory = false;
    // A working copy made by CreateLike, freed by the operation that made it.
    bool IsTemporary = false;
    // Result of the last background estimate.
    bool SymmetricNoise = false;
    TFitsStrings Header;
    TAVisu Visu;
    THistoryList History;
    // magnitude = PPoly0 + PPoly1 * ln(flux).
    double PPoly0 = 0.0;
    double PPoly1 = 0.0;
    TWcsSolution Wcs;

    // A 16 x 16 mono image with the next image serial, levels 0..255 with the
    // linear curve, Maximum 1, the placeholder solution of a 384 x 288 image.
    // Sets the process-wide decimal separator to ".".
    TAImage();
    ~TAImage();
    TAImage(const TAImage&) = delete;
    TAImage& operator=(const TAImage&) = delete;

    // --- Size and colour ---

    // Sides clamped into 1..kMaxSide; Main and the colour planes resized or
    // created (Color) or dropped; the mask loses its values and takes the new
    // size. Never raises. When Main cannot be allocated, or a colour image's
    // colour planes cannot be resized, OutOfMemory is set and the image falls
    // back to a 16 x 16 mono image; when new colour planes cannot be made,
    // OutOfMemory is set and the image stays mono at the new size. Pixel
    // values afterwards are undefined.
    void SetSizeRaw(int32_t w, int32_t h, bool color);
    // SetSizeRaw, then raises "Out of memory" when OutOfMemory is set.
    void Resize(int32_t w, int32_t h, bool color);
    // To colour: Red and Blue copies of Main. To mono: every main pixel becomes
    // the grey value. False when the image already had the asked state, or
    // when the colour planes could not be allocated (then OutOfMemory is set
    // and the image stays mono).
    bool SetColor(bool color);
    // Colour only (false for mono): Channel 2 copies Red into Main, 3 Blue,
    // any other value keeps the green Main; then the colour planes are dropped.
    bool KeepChannel(int32_t channel);
    // Frees Red and Blue; Main becomes a mono plane.
    void DropColorPlanes();
    // Takes planes the caller made and filled as the image's own, in place of
    // the old ones, which are freed: Main alone for a mono image, or Red, Main
    // and Blue of one size. They get the image's mask, their kinds and the
    // old main plane's out-of-range value and edge rule; the mask takes their
    // size without values. So an image is sized only once its pixels exist.
    void AdoptPlanes(std::unique_ptr<TBWImage> main, std::unique_ptr<TBWImage> red,
                     std::unique_ptr<TBWImage> blue);
    // TBWImage::CropMargins on every plane; the mask is left as it is.
    void CropMargins(int32_t left, int32_t right, int32_t top, int32_t bottom);

    // --- Queries ---

    bool IsColor() const { return Red != nullptr && Blue != nullptr; }
    int32_t Width() const { return Main->Width; }
    int32_t Height() const { return Main->Height; }
    int32_t PixelCount() const { return Main->Count; }
    // Pixels times 3 for colour.
    int64_t SampleCount() const { return static_cast<int64_t>(PixelCount()) * (IsColor() ? 3 : 1); }
    bool HasSize(int32_t w, int32_t h) const { return Width() == w && Height() == h; }
    // Same sides and, with CheckColor, the same colour state.
    bool SameSize(const TAImage& other, bool checkColor) const;
    // Same sides and colour, every plane bit-identical.
    bool SameContent(const TAImage& other) const;
    // Other exists and agrees in colour, FloatData, HasWcs and HasPhotometry,
    // and, with a solution, in having SIP terms.
    bool SameFormat(const TAImage* other) const;
    int32_t MeanSide() const { return Main->MeanSide(); }
    int32_t Diagonal() const { return Main->Diagonal(); }
    double CenterX() const { return Main->CenterX(); }
    double CenterY() const { return Main->CenterY(); }
    void ClampToMargin(int32_t& x, int32_t& y, int32_t mx, int32_t my) const
    {
        Main->ClampToMargin(x, y, mx, my);
    }
    bool InsideMargin(int32_t x, int32_t y, int32_t mx, int32_t my) const
    {
        return Main->InsideMargin(x, y, mx, my);
    }
    // Red (Blue), or Main for a mono image: per-plane code treats both alike.
    TBWImage& RedPlane() const { return Red ? *Red : *Main; }
    TBWImage& BluePlane() const { return Blue ? *Blue : *Main; }
    float OutOfRangeValue() const { return Main->OutValue; }
    // OutValue of every plane.
    void SetOutOfRangeValue(float v);
    // EdgeExtend of every plane.
    void SetEdgeExtension(bool on);
    bool HasActiveMask() const { return Main->HasActiveMask(); }
    // When this mask has values: copies them into Other's mask of the same size.
    void CopyMaskTo(TAImage& other) const;
    void AddLoadStatus(int32_t bits) { LoadStatus |= bits; }
    bool PaletteIsKind1() const { return Visu.Palette.GetKind() == 1; }

    // --- Thresholds for parallel work ---

    // Main is worth splitting over the parallel-for.
    bool IsLargeForThreads() const { return Main->IsLargeForThreads(); }
    // Colour, both sides above 20 and at least kColorThreadPixels pixels.
    bool IsColorForThreads() const;
    // Colour, both sides above 20 and at least kLargeColorPixels pixels.
    bool IsLargeColor() const;
    // The multithreading switch is on and IsColorForThreads: the Enabled value
    // of TSyncRGB for three-plane jobs.
    bool UseColorThreads() const;

    // --- Pixels, levels and header cards used by the copies ---

    // 0.59 main + 0.3 red + 0.11 blue for colour, the main value for mono;
    // Main's OutValue outside.
    float GetPixelGray(int32_t x, int32_t y) const;
    // The grey value at coordinates reflected into the image about its edge
    // pixels (TBWImage::GetPixelMirrored).
    float GetPixelGrayMirrored(int32_t x, int32_t y) const;
    // Black lowered to White when above it; both rounded unless FloatData;
    // then the display tables are rebuilt for them and Curve.
    void SetLevels(float black, float white, int32_t curve);
    // The format cards for 32-bit data of this size and colour.
    void SetHeaderFormat32();

    // --- Copying ---

    // Main into Other's Main; the colour planes only when both are colour.
    // Planes of another size are left as they are.
    void CopyPixelsTo(TAImage& other) const;
    // Other's history becomes a copy of this one.
    void CopyHistoryTo(TAImage& other) const;
    // FloatData, Minimum, Maximum, Background, the out-of-range value,
    // SymmetricNoise and the display state without the palette. WithHeader:
    // the header, whose format cards are rewritten for 32-bit data when the
    // images differ in size or colour. WithWcs: HasWcs, HasPhotometry, Wcs,
    // PPoly0, PPoly1. WithPalette: the palette. Nothing when Other is this.
    void CopyInfoTo(TAImage& other, bool withHeader, bool withWcs, bool withPalette) const;
    // The display state and the palette.
    void CopyDisplayTo(TAImage& other) const;
    // A full copy: size and colour (raises "Out of memory"), info with header,
    // solution and palette, history, Modified, pixels and an active mask.
    // Nothing when Other is this.
    void CopyTo(TAImage& other) const;
    // A new image of this size and colour with IsTemporary set (raises
    // "Out of memory"): FullCopy gives CopyTo; else WithPixels copies the
    // pixels and the info without header, solution and palette; else the
    // planes are fresh.
    std::unique_ptr<TAImage> CreateLike(bool withPixels, bool fullCopy) const;
    // Pixel (X, Y) into pixel (OX, OY) of Other; each position is checked only
    // as an element index of its image. A colour Other gets main, red and blue
    // (a mono source gives its value to all three); a mono Other from a colour
    // image gets the grey value.
    void CopyPixelTo(TAImage& other, int32_t x, int32_t y, int32_t ox, int32_t oy) const;

    // --- Header values: data scaling, solution, calibration, format and date ---
    // (ImageHeaderValues.cpp; the solution's updates and the sky questions in
    // ImageSolution.cpp; MultiplyAdd with the other plane operations in
    // ImagePlaneOperations.cpp)

    // Every pixel of every plane becomes pixel * A + B, as FITS readers apply
    // BSCALE and BZERO. With A = 1 only B is added; adding 0 does nothing.
    void MultiplyAdd(double a, double b);
    // HasWcs and Wcs from the header's solution (Wcs is left as it was when
    // the header has none, or one whose CD matrix is singular); PPoly0 and
    // PPoly1 from PPOLY0 and PPOLY1, HasPhotometry when both cards exist.
    // Readers call it once the header is complete.
    void ReadAstrometry();
    // The solution's cards when HasWcs, PPOLY0 and PPOLY1 when HasPhotometry,
    // each replacing cards of the same keyword. Writers call it before saving.
    void WriteAstrometry();
    // With Wcs: the world-coordinate and SIP cards removed and HasWcs cleared;
    // with Photometry: PPOLY0 and PPOLY1 removed and HasPhotometry cleared.
    void DeleteAstrometry(bool wcs, bool photometry);

    // The solution updates for geometric changes of the pixels, at the
    // image's (new) size. Each does nothing without HasWcs and clears HasWcs
    // when the updated CD matrix is no longer invertible.
    // After a left-right (Vertical false) or top-bottom mirror.
    void FlipWcs(bool vertical);
    // After the grid became x' = (x - OffsetX) ScaleX, y' = (y - OffsetY)
    // ScaleY; nothing when ScaleX * ScaleY is 0. A shift by (DX, DY) passes
    // (1, 1, -DX, -DY); a crop at (X0, Y0) passes (1, 1, X0, Y0).
    void RescaleWcs(double scaleX, double scaleY, double offsetX, double offsetY);
    // After resampling through the map from new to old pixel positions
    // [cos A, sin A, TX; -sin A, cos A, TY], Angle in radians; a quarter turn
    // passes (0, width - 1). Raises "Inverse align matrix" for a degenerate map.
    void RotateWcs(double angle, double tx, double ty);
    // The same with the sine and cosine given.
    void TransformWcs(double tx, double ty, double sinA, double cosA);

    // Sky questions through the solution; without HasWcs the results are 0
    // and the flags false.
    // RA and Dec in radians of the 0-based pixel (X, Y).
    void PixelToSky(double x, double y, double& ra, double& dec) const;
    // The same in degrees.
    void PixelToSkyDeg(double x, double y, double& ra, double& dec) const;
    // The pixel of RA and Dec in radians; the solution's success flag.
    bool SkyToPixel(double ra, double dec, double& x, double& y) const;
    // RA and Dec in degrees; X and Y rounded to multiples of 0.01.
    bool SkyToPixelDeg(double ra, double dec, double& x, double& y) const;
    // The sky position in degrees of the central pixel; without a solution
    // and with UseHeader the pointing of the header's RA and DEC cards;
    // otherwise (-1, -1) and false.
    bool CenterCoordinates(bool useHeader, double& ra, double& dec) const;
    // The angle in degrees from the image's up direction (+Y) to north at the
    // centre, positive towards -X: 0 with north up.
    double NorthAngle() const;
    // The pixel offset (DX, DY) from the centre of a step of Length
    // arcseconds along position angle Angle (degrees, north through east).
    bool SkyDirectionOffset(double angle, double length, double& dx, double& dy) const;
    // The sky width (radians) across the middle row, scaled by
    // (width + 1) / width.
    double FieldWidth() const;
    // The same along the middle column.
    double FieldHeight() const;
    // The mean of FieldWidth and FieldHeight.
    double FieldSize() const;
    // Arcseconds per pixel, the mean of both axes.
    double PixelScaleArcsec() const;

    // PPoly0 + PPoly1 ln(Flux) rounded to 0.001; 99 without a calibration or
    // for a flux below 1.
    double FluxToMagnitude(double flux) const;
    // The flux of a magnitude by the calibration (HasPhotometry is not asked),
    // within 0..1e20, rounded to a whole number unless FloatData; 0 when
    // |PPoly1| is below 1e-6.
    double MagnitudeToFlux(double mag) const;

    // The format cards with the BITPIX the cached Minimum, Maximum and
    // FloatData call for: 32 for negative or real data, else 8 up to 255, 16
    // up to 65535 and 32 above. Callers bring Minimum and Maximum up to date.
    void SetHeaderFormat();
    // The Julian date of DATE-OBS with TIME-OBS (or UT), else of the numeric
    // JD card; false (JD 0) when neither gives one.
    bool ObservationJD(double& jd) const;
    // The Julian date of the DATE-LOC card; false when it gives none.
    bool LocalObservationDate(double& jd) const;

    // --- Statistics ---

    // The background of Main; for colour 0.59 main + 0.3 red + 0.11 blue of
    // the planes' estimates. SymmetricNoise becomes Main's flag (colour: all
    // three planes'). Rounded to a whole number unless FloatData.
    float EstimateBackground();
    // Background = EstimateBackground.
    void UpdateBackground();
    // Minimum and Maximum over all planes (TBWImage::GetMinMax with the vector
    // kernel when UseSSE); unusable pixels become 0 on the way.
    void UpdateMinMax();
    // UpdateMinMax for FloatData; otherwise the same with the pixels rounded
    // to whole numbers in place.
    void UpdateMinMaxRounded();
    // Main's sum and standard deviation; for colour the grey combinations of
    // the three planes' figures.
    TBWImage::TSumStdDev SumAndStdDev();
    // Ten times the median magnitude of 1111 evenly spaced (grey) pixels,
    // each rounded unless FloatData: a display range for data around zero.
    float SampleAbsLevel() const;
    // The sky around (X, Y): the mean of the middle third of the grey values
    // in the 31 x 31 box without its central 7 x 7 box, mirrored at the edges.
    float LocalBackground(int32_t x, int32_t y) const;

    // The record of the statistics window (TImageStats.cpp). Sums in double,
    // extremes by strict comparison from 1e25 and -1e25.
    // Whole Main plane; returns Sigma.
    double StatsMono(TImageStats& out) const;
    // Whole colour image by luminance, MinAll and MaxAll over the channels.
    double StatsRGB(TImageStats& out) const;
    // Mono statistics of the rectangle between the corners (in any order,
    // clamped into the image) or, with an active mask, of the selected
    // pixels of the mask's bounds instead. Count is at least 1; returns Sigma.
    double RegionStats(int32_t x0, int32_t y0, int32_t x1, int32_t y1, TImageStats& out);
    // The same by luminance, MinAll and MaxAll over the channels.
    void RegionStatsColor(int32_t x0, int32_t y0, int32_t x1, int32_t y1, TImageStats& out);

    // The brightest grey pixel (LocalMeasures.cpp); ties go to the first in
    // row order and the outputs stay as they were when nothing beats -1e35.
    void FindMaxPixel(int32_t& x, int32_t& y) const;
    // The first pixel of the brightest 2 x 2 block (GetBilinearGray at the
    // block's centre).
    void FindMax2x2(int32_t& x, int32_t& y) const;

    // Sky marks (SkyMarks.cpp); without a solution the angles are 0.
    // The directions of north and east (radians, counter-clockwise from +x
    // with rows counted downwards from the centre), snapped to right angles
    // within 4 degrees.
    void NorthEastAngles(double& north, double& east) const;
    // The direction from the centre towards the Sun at JD (radians, from +x
    // towards +y).
    double AngleOfSkyDirection(double jd) const;
    // The box (XMin0..XMax0, YMin0..YMax0) widened to hold this image's
    // border as seen in Other's pixel grid.
    void MapCorners(const TAImage& other, double xMin0, double xMax0, double yMin0, double yMax0,
                    double& xMin, double& xMax, double& yMin, double& yMax) const;

    // --- Display levels (TAImageDisplay.cpp) ---
    // The display state Visu maps pixel values onto display bytes: 0 at or
    // below the black level, 255 at or above the white level, the curve's
    // table in between. Levels of integer data are whole numbers.

    float BlackLevel() const { return Visu.Black; }
    float WhiteLevel() const { return Visu.White; }
    int32_t CurveKind() const { return Visu.CurveKind; }
    // One value, the tables not rebuilt.
    void SetBlackLevel(float v) { Visu.Black = v; }
    void SetWhiteLevel(float v) { Visu.White = v; }
    void SetCurveKind(int32_t kind) { Visu.CurveKind = kind; }
    // The custom curve's 24-digit text when Force is set or the curve kind is
    // the custom one (1002); else Text.
    std::string CurveText(bool force, const std::string& text) const;
    // Levels from the percentiles Lo and Hi (0..100) of Main; with Mode not 0
    // from the median plus Lo and Hi times the spread. In Mode 0 a Lo of 0 or
    // less takes Minimum and a Hi of 100 or more Maximum. Rounded unless
    // FloatData; the tables rebuilt for Curve.
    void SetLevelsByPercentile(double lo, double hi, int32_t curve, int32_t mode);
    // Automatic levels and a curve suggestion from all planes.
    TDisplayLevels AutoLevelsValues() const;
    // AutoLevelsValues, then SetLevels.
    void AutoLevels();
    // Quick levels of Main (Curve 0), widened more when Kind is not 0.
    TDisplayLevels PercentileLevels(int32_t kind) const;
    // SetLevels on Other with these levels and this curve.
    void CopyLevelsTo(TAImage& other) const;
    // Levels -A .. +A, A = SampleAbsLevel, linear: for data centred on zero.
    void SetSymmetricLevels();
    // StepLevelsOnce |N| times, downward when N >= 0.
    void StepLevels(int32_t n, bool moveBlack, bool fine);
    // Moves one level a step so that the range grows or shrinks by a
    // 25th (Fine: 100th) when the black level moves, a 5th (20th) when the
    // white one does; Down moves it down. On a narrow range the level moves
    // at least 1.1 for integer data (so it survives rounding), for FloatData a
    // thousandth of the quartile distance (1e-6 .. 1). Keeps the curve.
    void StepLevelsOnce(bool down, bool moveBlack, bool fine);
    // Contrast steps move the white level by a quarter of the range, inward
    // when positive; brightness steps move the black level by a 20th of it,
    // down when positive. A range narrower than 20 only widens by 1 (black
    // down for positive Brightness, white up for negative Contrast).
    void StepBrightnessContrast(int32_t brightness, int32_t contrast);
    // Keeps a copy of the display state with its palette in SavedVisu.
    void SaveDisplay();
    // The kept copy back, when there is one.
    void RestoreDisplay();
    // A built-in palette (TAPalette::SetKind).
    void SetPaletteKind(int32_t kind, int32_t bands);
    // A palette file (TAPalette::LoadFromFile).
    bool LoadPaletteFile(const std::string& fileName);

    // --- Display values of single pixels (TAImageDisplay.cpp) ---

    // -1 outside; else the display byte of the main pixel with the scale S.
    int32_t DisplayByteAt(int32_t x, int32_t y, float s) const;
    // The 32-bit colour 0x00RRGGBB shown for a pixel, with Smooth of the
    // grid mean of each plane (GridSampleMean up to the white level) instead
    // of the pixel: mono through the palette, colour as red, main and blue
    // bytes, inverted for palette kind 1. S = 4095 / (white - black), 0 when
    // white does not exceed black by more than 1e-12.
    uint32_t DisplayColorAt(int32_t x, int32_t y, bool smooth) const;
    // The same unsmoothed, with the levels, tables and palette of Visu.
    uint32_t DisplayColorWithLevels(int32_t x, int32_t y, const TAVisu& visu) const;
    // The display level 0..255 of V: the float table read between entries.
    float DisplayLevelOf(float v) const;
    // "FP " for FloatData, then "min : max     B = background     V = black :
    // white" (without "V = " when Short), numbers by FloatToTextSI, then the
    // curve: " Lin", " Log" (arcs), " Exp" (powers), " Equ", " Gau", " Crv".
    std::string InfoLine(bool shortForm) const;
    // "min : max   Bkg background".
    std::string MinMaxText() const;

    // --- Rendering (TAImageRender.cpp) ---

    // Renders the image into Bitmap through the display state: row y of the
    // image into Bitmap.RowFromBottom(y). Nothing unless Bitmap is 32-bit and
    // of the image's size. Large images take the vector kernels when UseSSE;
    // large colour images two threads when the multithreading switch is on.
    void DrawBitmap32(vcl::TBitmap& bitmap) const;
    // Colour with levels and a table per channel (colour balance previews):
    // Tables holds three 4096-byte tables, green, red, blue. Nothing unless
    // Dest is 32-bit of the image's size and Tables holds all three. A mono
    // image renders its one plane in all three channels.
    void RenderColorRows(vcl::TBitmap& dest, std::span<const uint8_t> tables, float blackR, float whiteR,
                         float blackG, float whiteG, float blackB, float whiteB) const;
    // Takes the pixels of a bitmap of the image's size: image row y from
    // Bitmap.RowFromBottom(y), red, green and blue by SetPixelRGB (mono gets
    // green). An 8-bit bitmap is first converted to 24-bit when Convert is
    // set, else nothing is taken. Returns the rows taken (0 or the height).
    int32_t LoadFromBitmap(vcl::TBitmap& bitmap, bool convert);
    // Checked stores: G into Main, R into Red and B into Blue when they exist.
    void SetPixelRGB(int32_t x, int32_t y, float r, float g, float b);

    // --- Interleaved pixels, thumbnails and icons (imagefiles/InterleavedPixels.cpp,
    // imagefiles/Thumbnails.cpp) ---
    // Pixel data handed in are image row 0 first; the callers pass bottom-up
    // data or turn rows themselves. The buffers must hold Width() * Height()
    // pixels of the given size (with the row padding said below).

    // 24 or 32 bits per pixel (other values do nothing): bytes blue, green,
    // red (and alpha). Blue goes to BluePlane, red to RedPlane, then green to
    // Main, so a mono image ends with the green byte. A 24-bit row is padded
    // to a multiple of 4 bytes. With 32 bits and UseAlpha the mask gets
    // values (raises "Out of memory" when it cannot) of 257 * alpha.
    void FromRGBA8(const uint8_t* pixels, int32_t bitsPerPixel, bool useAlpha);
    // Colour images only, 48 or 64 bits per pixel: 16-bit words red, green,
    // blue (and alpha, which goes unchanged into the mask with UseAlpha). A
    // 48-bit row is padded to a multiple of 4 bytes.
    void FromRGBA16(const uint16_t* pixels, int32_t bitsPerPixel, bool useAlpha);
    // Colour images only, 96 or 128 bits per pixel: floats red, green, blue
    // (a fourth is skipped), copied bit for bit; no row padding.
    void FromRGB32(const float* pixels, int32_t bitsPerPixel);
    // Shrinks the 32-bit Bitmap (nothing for another format or an empty one)
    // to the image's aspect ratio, then draws the image reduced into it through
    // the display state: each bitmap pixel shows the block mean of the image
    // pixel it falls on (TBWImage::GetPixelAveraged).
    void DrawThumbnail(vcl::TBitmap& bitmap) const;
    // The 16 x 16 icon of the image window: a grid of display colours centred
    // on the image, brightened, with a raised border around the part that
    // covers the image and the background colour 0x8C9C8C around it. Nothing
    // unless Bitmap is 32-bit and 16 x 16, nor for images whose larger side is
    // at most 32 pixels.
    void DrawIcon16(vcl::TBitmap& bitmap) const;

    // --- Observatory keywords of imported pictures (imagefiles/ImportKeys.cpp) ---

    // With option AddObsKeysOnImport: ORIGIN, OBSERVER, SITELONG and SITELAT
    // from the observatory options; with AddInsKeysOnImport: TELESCOP,
    // DIAMETER, FOCALLEN and INSTRUME. An existing card is replaced unless
    // option DontOverwriteKeys is set.
    void AddObservatoryKeys();
    // With Observatory: ORIGIN, OBSERVER, SITELONG and SITELAT; with
    // Instrument: TELESCOP, DIAMETER, FOCALLEN and INSTRUME; from the
    // observatory options, replacing cards unless DontOverwriteKeys.
    void AddSiteKeys(bool observatory, bool instrument);

    // --- Plane selection (PlaneSelection.cpp) ---

    // Null when Source is given; otherwise a new plane of this image's size:
    // the scratch plane of SelectPlane. Raises "Out of memory" when its
    // storage cannot be had.
    std::unique_ptr<TBWImage> NewPlane(const TAImage* source) const;

    // --- Paste, blend and merge (PasteAndMerge.cpp) ---
    // The plane forms (PasteAndMerge.h, TBWImage) on Main and, for colour, on
    // Red and Blue with the partners' RedPlane and BluePlane.

    // PastePlaneRegion from Src, Before being this image as it was.
    void PasteRegion(const TAImage& before, const TAImage& src, int32_t ox, int32_t oy, int32_t x0,
                     int32_t y0, int32_t x1, int32_t y1);
    // TBWImage::PasteWithMode through Src's mask when it is active.
    void PasteWithMode(const TAImage& background, const TAImage& src, int32_t ox, int32_t oy, double opacity,
                       double offset, int32_t mode);
    // A F + B (1 - F); nothing unless this image has A's size and colour.
    // With UseMask the result is then mixed with A by this image's mask.
    void BlendImages(const TAImage& a, const TAImage& b, double f, bool useMask);
    // The merge of A and B by Op (kMerge...); each (kind, value) step turns
    // into a constant to add (kinds add and subtract, the latter with
    // -value) or to multiply by (kinds multiply and divide, the latter with
    // InverseOrOne(value)). Nothing unless this image has A's size and
    // colour; with UseMask the result is then mixed with A by the mask.
    void MergeFilter(const TAImage& a, const TAImage& b, int32_t op, int32_t kindA1, int32_t kindA2,
                     int32_t kindB1, int32_t kindB2, double valA1, double valA2, double valB1, double valB2,
                     bool useMask);

    // --- Pyramid levels and masked value operations (imaging/TMultiScaleImage.cpp,
    // imaging/MaskedValueOperations.cpp) ---
    // The plane operations on Main and, for colour, on Red and Blue, Fine's or
    // Coarse's RedPlane and BluePlane going with them.

    void HalveMean(const TAImage& fine);
    void RescaleBlocks(const TAImage& coarse);
    // With this image's mask, its rectangle brought up to date first.
    void ScaleOffsetInMask(double a, double b);
    void ReplaceInMask(float t, float r, bool below);

    // --- Geometry: rotation, shift, binning, quarter turns, crop, resize and
    // drizzle (imaging/RotoTranScale.cpp, ImageShift.cpp, Binning.cpp,
    // Rotate90.cpp, ImageCrop.cpp, Resize.cpp, Drizzle.cpp) ---
    // This image is the destination. Destination pixel (x, y) is computed
    // from a source position; pixels brought in from outside the source take
    // its out-of-range value. A source image, when given, is another image;
    // without one the image is resampled from a copy of itself. The WithWcs
    // flags keep the world-coordinate solution on the sky with the pixels.

    // Every plane: pixel (x, y) = bilinear Source at (TX + C x + S y,
    // TY - S x + C y) (S, C: sine and cosine times the scale), with the
    // source's edge rule switched to Edge for the run. The image may be of
    // another size than Source. Raises "Out of memory" when the copy of its
    // own plane cannot be had.
    void RotoTranScale(const TAImage* source, float tx, float ty, float s, float c, bool withWcs, bool edge);
    // Applies M (inverted first with Invert; raises "Inverse align matrix")
    // as its nearest similarity: when it moves no corner by 0.1 pixel
    // through rotation and scale, the image itself is shifted by (-TX, -TY)
    // and Source is not read; otherwise RotoTranScale from Source.
    void ApplyAlignMatrix(const TAImage* source, const TAlignMatrix& m, bool invert);
    // Source turned by AngleDeg about its point (CX, CY), which lands on the
    // same point of this image (same size) or on its centre; (-1, -1) stands
    // for this image's centre. An active source mask is turned along.
    void RotateAbout(const TAImage* source, double cx, double cy, double angleDeg, bool withWcs);
    // RotateAbout about Source's centre (this image's without a source).
    void RotateAboutCenter(const TAImage* source, double angleDeg, bool withWcs);
    // This image, a copy of Source, becomes Source shifted by (DX, DY):
    // pixel (x, y) shows Source at (x - DX, y - DY). Whole-pixel shifts (or
    // Whole, or no Source) are made in place (ShiftSelf); others resample
    // Source bilinearly (ShiftFast2BW).
    void ShiftInto(const TAImage* source, double dx, double dy, bool whole, bool withWcs);
    // This image, sized by BinnedSize, from Source binned by Factor (2..8, or
    // 1 for a 2/3 reduction), as the mean or the sum of the binned pixels;
    // the mask, the display and the solution follow. Nothing for another
    // factor.
    void BinInto(const TAImage& source, int32_t factor, bool mean);
    // The display levels times d^2 (d = Factor, 1.5 for Factor 1): the look
    // of a sum binning. Nothing for a factor outside 1..8.
    void ScaleLevelsForBinning(int32_t factor);
    // This image (Source's sides exchanged) from Source turned by a quarter:
    // with Direction pixel (W - 1 - y, x) gets Source (x, y), else (y, H - 1 -
    // x), W and H this image's. The mask follows. Nothing for another size.
    void Rotate90Into(const TAImage& source, bool direction, bool withWcs);
    // Image replaced by a new image without the margins (Top: the side of row
    // 0); a negative margin adds out-of-range pixels on its side. Image stays
    // when no margin is positive. Header, solution, history and mask go
    // along. Raises "Out of memory", Image unchanged, when the new image
    // cannot be had.
    static void CropNew(std::unique_ptr<TAImage>& image, int32_t left, int32_t top, int32_t right,
                        int32_t bottom);
    // This image (already of the new size and Source's colour state) from
    // Source resampled with Method: 0 bilinear, 1 Gauss, 2 bicubic, 3 nearest,
    // 4 Lanczos of order A (2..6), ClampMax limiting the values read to
    // Source's white level; Gamma 1..3 resamples in the range of ResizeRange
    // stretched by the transfer curve. Grids meet at pixel 0: pixel (x, y)
    // reads Source at (x rx, y ry), rx = source width / width. False when the
    // user cancelled. Raises "Out of memory" when the gamma plane cannot be had.
    bool ResizeInto(const TAImage& source, int32_t method, int32_t a, bool clampMax, int32_t gamma);
    // The value range of a gamma mode: 1 0..255, 2 0..65535, otherwise the
    // display levels.
    void ResizeRange(int32_t gamma, double& lo, double& hi) const;
    // Drops Source onto this finer grid (DrizzleNewBW) with shift (DX, DY)
    // and rotation (S, C); the main plane adds its drop weights to Weights
    // (this image's size, or null).
    void Drizzle(const TAImage& source, TBWImage* weights, float dx, float dy, float s, float c,
                 bool outside);
    // Each Source pixel four times onto the even places of this (twice as
    // large) image, then the whole shifted by (2 DX, 2 DY).
    void Upsample2x(const TAImage& source, double dx, double dy);
    // TBWImage::BalanceQuadrants of every plane.
    void BalanceQuadrants(const float (&a)[4]);

    // --- Distortion, polar maps, coregistration and mosaics
    // (imaging/Distortion.cpp, Coregistration.cpp, Mosaic.cpp) ---
    // This image is the destination, of the size the caller chose; Source,
    // when given, another image (without one, a copy of this image's planes).

    // Every plane through the polynomial pair (DistorFilterBW) moved by
    // (DX, DY) (TPoly2D::ShiftConstant of copies); a solution no longer fits
    // the pixels, so with WithWcs HasWcs is cleared.
    void DistorFilter(const TAImage* source, const TPoly2D& px, const TPoly2D& py, double dx, double dy,
                      bool withWcs, bool edge);
    // Main copied from Source's; Red and Blue (of a colour image) through
    // their own pairs from Source's RedPlane and BluePlane, edge rule on. The
    // solution is left alone.
    void DistorFilterColor(const TAImage& source, const TPoly2D& redX, const TPoly2D& redY,
                           const TPoly2D& blueX, const TPoly2D& blueY);
    // With a solution: every plane resampled from Source (a copy of this
    // image without one) without the solution's SIP distortion, onto the
    // solution with SIP cleared and a square CD matrix (CorrectDistortionBW).
    // Without one, Source is copied in whole (CopyTo). Either way the
    // solution ends without SIP terms and with a square CD matrix.
    void CorrectDistortion(const TAImage* source);
    // The polar view of Source about (CX, CY) (RectToPolBW), every plane;
    // this image takes Source's colour state and keeps its size.
    void RectToPol(const TAImage& source, double cx, double cy);
    // Back to a rectangular view (PolToRectBW), every plane; likewise.
    void PolToRect(const TAImage& source);

    // Source laid onto this image's grid by X = XX x + XY y + X0,
    // Y = YX x + YY y + Y0 (CoregisterBW), Main and, for colour, Red and Blue
    // from Source's RedPlane and BluePlane (a mono source serves all three).
    // True.
    bool CoregisterAffine(const TAImage& source, float xx, float xy, float yx, float yy, float x0, float y0);
    // The affine map through three point pairs (x, y) here and (X, Y) in
    // Source (SolveAffineFrom3Points); with the third pairs all exactly 0,
    // two pairs give a similarity (PerpendicularPoint). False, nothing
    // changed, when the points give no map.
    bool CoregisterFromPoints(const TAImage& source, double x1, double x2, double x3, double y1, double y2,
                              double y3, double sx1, double sx2, double sx3, double sy1, double sy2,
                              double sy3);
    // DistorFilter from Source through the pair, offset 0, WCS flag and edge
    // rule on. True.
    bool CoregisterPolynomial(const TAImage& source, const TPoly2D& px, const TPoly2D& py);
    // Order below 2: CoregisterAffine with the pair's linear coefficients as
    // they stand (TPoly2D::GetLinear); otherwise CoregisterPolynomial.
    void CoregisterByOrder(const TAImage& source, int32_t order, const TPoly2D& px, const TPoly2D& py);

    // The canvas that holds this (reference) image and Other's border mapped
    // through both solutions (MapCorners): Width and Height from the nearest
    // pixels of both ends, both included; the offsets place this image's
    // pixel (0, 0) on the canvas.
    void MosaicExtent(const TAImage& other, int32_t& width, int32_t& height, int32_t& xOffset,
                      int32_t& yOffset) const;

    // --- Mask-limited work and mask blending ---

    // TBWImage::MaskBlendRows of Main against Unfiltered's Main and, for
    // colour, of Red and Blue against Unfiltered's RedPlane and BluePlane (a
    // mono Unfiltered serves all three).
    void MaskBlendRows(const TAImage& unfiltered, int32_t marginRows, bool copyOutside);
    // The same with TBWImage::MaskBlend: every pixel.
    void MaskBlend(const TAImage& unfiltered);
    // When M has this image's size and values: every Main pixel becomes the
    // mask value (0..65535).
    void MaskToPlane(const TAMask& m);
    // When Source has this size (colour not compared) and this mask has
    // values: every mask value becomes round(clamp(Source's Main * scale, 0,
    // 65535)) with scale 1 when Source's maximum exceeds 255, else 257 (so
    // 8-bit data fill the 16-bit range). The mask's bounds are recomputed on
    // next use.
    void PlaneToMask(const TAImage& source);

    // --- Operations on every plane, pixel reads, geometry, searches and the
    // kept rectangle ---
    // (ImagePlaneOperations.cpp, ImagePixelReads.cpp, ImageGeometry.cpp,
    // ImagePeakSearch.cpp, ImageRectBackup.cpp)

    // The plane operation on Main and, for colour, on Red and Blue. Between
    // two images, this Main goes with Q's Main, this Red and Blue with Q's
    // RedPlane and BluePlane (so a mono Q serves all three planes); planes of
    // another size are left as the plane operation leaves them.

    // Every plane V; Minimum, Maximum and Background become V too.
    void Fill(float v);
    void AddConstant(double v);
    // A to Main, B to Red, C to Blue.
    void AddConstantRGB(double a, double b, double c);
    void AddConstantWrap16(double v);
    void MultiplyConstant(double k);
    void ScaleOffset(double a, double b, double c);
    void LogScale(double k);
    void ClampValues(float lo, float hi);
    void ReplaceAbove(float t, float v);
    void ReplaceBelow(float t, float v);
    // Each plane from its own maximum.
    void InvertFromMax();
    // Bad-line repair from the neighbouring rows (columns).
    void InterpolateRow(int32_t y);
    void InterpolateColumn(int32_t x);
    void SwapRowPairs();
    // Nothing for FloatData.
    void RoundValues();
    // The planes' signatures combined by exclusive or.
    uint32_t ContentSignature() const;
    void MixImage(const TAImage& q, double a, double b);
    void AddImage(const TAImage& q);
    void SubtractImage(const TAImage& q);
    void SubtractClipZero(const TAImage& q);
    void AbsDifference(const TAImage& q);
    void MaxImage(const TAImage& q);
    void MinImage(const TAImage& q);
    // One norm per plane; 0 takes the flat plane's mean.
    void DivideImage(TAImage& flat, double normMain, double normRed, double normBlue);
    // One norm per plane; 0 takes Q's plane mean.
    void MultiplyImage(TAImage& q, double normMain, double normRed, double normBlue);

    // Red, green (main) and blue values of one pixel.
    struct TRgb
    {
        float R;
        float G;
        float B;
    };

    // Main's pixel; its OutValue outside.
    float GetPixel(int32_t x, int32_t y) const { return Main->GetPixel(x, y); }
    // The grey value inside, Default outside.
    float GetPixelGrayOr(int32_t x, int32_t y, float defaultValue) const;
    // The planes' bilinear values (TBWImage::GetBilinear) combined as a grey value.
    float GetBilinearGray(float x, float y) const;
    // The 3 x 3 sum around (X, Y), for colour the grey combination of the
    // planes' sums; 0 unless the whole block lies in the image.
    float Sum3x3Gray(int32_t x, int32_t y) const;
    // G the main value, R and B from the colour planes or the main value for
    // mono; (0, 0, 0) outside.
    TRgb GetRGB(int32_t x, int32_t y) const;
    // The mosaic's bilinear read: (0, 0, 0) unless the cell i = nearest(X +
    // 0.5), j = nearest(Y + 0.5) has 0 < i < width and 0 < j < height; G from
    // Main, R and B from the colour planes (0 for mono).
    TRgb GetBilinearRGB(double x, double y) const;
    // V into every plane; nothing outside.
    void SetPixelAll(int32_t x, int32_t y, float v);

    // Mirror every plane left-right (top-bottom). WithMask and an active
    // mask: the mask follows and its bounds are recomputed. WithWcs: the
    // solution follows.
    void FlipHorizontal(bool withWcs, bool withMask);
    void FlipVertical(bool withWcs, bool withMask);
    // TBWImage::Shift of every plane; with a solution and WithWcs the
    // solution follows the shift the pixels made (whole pixels with Whole).
    // The mask stays where it is.
    void Shift(double dx, double dy, bool whole, bool withWcs);
    // Shift by (+0.5, +0.5) or (-0.5, -0.5); the solution stays.
    void ShiftHalfPixel(bool positive);
    // Target (which keeps its size, the size of the region, and takes this
    // image's colour state, raising "Out of memory" when it cannot) gets the
    // region whose first pixel is (X0, Y0); outside this image OutValue. An
    // active mask: the target's mask gets the same region and its bounds.
    // With a solution and WithWcs: the solution and calibration (and what
    // CopyInfoTo copies without header and palette), moved to the region.
    void CopyRegionTo(TAImage& target, int32_t x0, int32_t y0, bool withWcs) const;

    // Searches over rows i and columns j from -R to R, each in increasing
    // order; a later position wins only when strictly greater, so of equal
    // values the first met (lower row, then lower column) stays. The
    // circular area holds the offsets with j^2 + i^2 <= R (R + 1). Positions
    // outside the image are left out.

    // The position of the largest grey value near (X, Y), starting from
    // (X, Y) itself; the whole square unless Circular.
    TPoint FindPeakNear(int32_t x, int32_t y, int32_t r, bool circular) const;
    // The same over the circular area with Sum3x3Gray as the value.
    TPoint FindPeakNearSmoothed(int32_t x, int32_t y, int32_t r) const;
    // The centre of the grey values above Level in the circular area,
    // weighted by their excess; (X, Y) when none is above.
    TBWImage::TCentroid CentroidNear(int32_t x, int32_t y, int32_t r, float level) const;

    // Local undo for tools that paint or repair a small area:
    //
    //   image.BackupRect(x1, y1, x2, y2, brush);  // before the edit
    //   ... edit ...
    //   image.RestoreRect();                      // undo; again: redo
    //   image.ClearRectBackup();                  // when the tool closes
    //
    // Keeps the pixels (main, then red and blue for colour) of the rectangle
    // with each pair ordered and widened by Margin on every side; the
    // widened rectangle goes to BackupRectangle unclipped, but only its
    // pixels inside the image are kept.
    void BackupRect(int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t margin);
    // Exchanges the kept pixels with those now in the image. Nothing when
    // nothing is kept, or when the image changed its colour state since.
    void RestoreRect();
    // Drops the kept pixels; BackupRectangle becomes empty.
    void ClearRectBackup();

    // --- FITS files (imagefiles/FitsWriter.cpp) ---

    // The save code the pixels call for: 33 (BITPIX -32) for FloatData, else
    // by the planes' ranges (TBWImage::SampleRangeKind, OR-ed over the planes
    // of a colour image): 8, 16, 17 (16-bit samples holding unsigned values,
    // BZERO 32768), 32 (or 17 when signed and unsigned 16-bit ranges meet
    // without a negative value), 33 for anything wider. Unusable pixels
    // become 0 on the way, as GetMinMax makes them.
    int32_t FitsBitpixCode();
    // Writes the image as a FITS file; Compress writes it tile-compressed
    // (CompressedFits.h). The header's structural cards are rewritten in
    // place first (SetImageFormat, SetBZero) and stay so; the other cards
    // are written as the caller left them, up to the first END. The file
    // replaces FileName only once written completely; false on failure.
    bool SaveToFits(const std::string& fileName, bool compress);

    // --- Stars (base/stars/StarMeasurement.cpp, StarSearch.cpp,
    // astrometry/StarStatistics.cpp, StarSharpness.cpp) ---
    // Positions are (column, row) with pixel centres at whole numbers; values
    // are grey values. Nothing here changes the image; several threads may
    // measure different records on one image at once.

    // Widths at half height above Level along the row and the column through
    // the pixel; 0.5 and 0.5 on the outermost pixel ring.
    void StarWidthsHV(int32_t column, int32_t row, double level, double& horizontal, double& vertical) const;
    // The pixel is the brightest of its 7 x 7 square, stands K local noise
    // units above the local sky with a neighbour above that in both axes,
    // and both half-height widths lie within MinWidth..MaxWidth at an axis
    // ratio within 1:4.
    bool IsStarPeak(int32_t column, int32_t row, double minWidth, double maxWidth, double k) const;
    // Moves the position towards the star centre along the longer diagonal
    // arm, at most 3 passes; stays inside the image.
    TPoint RecentrePeak(int32_t column, int32_t row, double background, double noise) const;
    // Centroid of the 3 x 3 (5 x 5 from aperture 5) mirrored square above its
    // own mean; the position itself when flat.
    TBWImage::TCentroid WindowCentroid(int32_t column, int32_t row, int32_t aperture) const;
    // Centroid of the values above Threshold within Radius, weighted by their
    // excess; Signal is the summed excess.
    TBWImage::TCentroid CircleCentroid(int32_t column, int32_t row, double radius, double threshold,
                                       double& signal) const;
    // Sum over the disc of Radius (at least 1) with fractional edge pixels,
    // Background standing in for pixels outside; Area is pi r^2 within the
    // two sampled areas.
    void ApertureSum(double x, double y, double radius, double background, double& area, double& sum) const;
    // Sum - Background x Area within Area .. 1e12, per pixel when asked.
    double ApertureSignal(double x, double y, double radius, double background, bool perPixel) const;
    // Measures Star in place from its X, Y, Aperture, Gap and Ring (and its
    // Background when not measured here): centroid, background, flux, S/N,
    // PSNR, FWHM, roundness, RA/Dec and magnitude. Raises "Calcstar -
    // Undefined background value" when asked to keep a background never
    // measured.
    void CalcStar(TStarItem& star, bool measureBackground, bool iterative, bool recentre, bool growAperture,
                  double noiseVariance, double gain) const;

    // New lists that the caller owns, sorted by Flux. N stars spread over
    // the image, with the given ADU maximum and FWHM range (kStarNotGiven:
    // the defaults); SkipTop leaves out the first 22 % of the rows.
    std::unique_ptr<TStarList> FindStars(int32_t n, double aduMax, double fwhmMin, double fwhmMax,
                                         bool skipTop) const;
    std::unique_ptr<TStarList> FindStarsDefault(int32_t n, bool skipTop) const;
    // CentreOnly keeps the middle half of both axes; Spread spreads them.
    std::unique_ptr<TStarList> FindStarsInCentre(int32_t n, bool centreOnly, bool spread) const;
    // Measured twice by CalcStar (variance 0, gain 3.5); S/N at least 1.5.
    std::unique_ptr<TStarList> FindMeasuredStars(int32_t n, bool growAperture) const;
    // With the star options' apertures, gain and noise; S/N within the limits.
    std::unique_ptr<TStarList> FindStarsWithOptions(int32_t n, double fwhmMin, double fwhmMax, double snMin,
                                                    double snMax, double aduMax, double roundnessLimit) const;
    // Flux is the peak value; stars whose peak is not above Level are left out.
    std::unique_ptr<TStarList> FindStarsAbovePeak(int32_t n, double level) const;
    // The rounded centroid of the brightest star away from the edges and,
    // for the first, without two pixels at Saturation; (-1, -1) when none.
    TPoint FindBrightestUnsaturatedStar(double snFactor, double saturation) const;
    // Without a star, the pixel that stands out most from its surroundings,
    // or the image centre.
    TPoint FindBrightestStar(double snFactor) const;
    // Stars of a PSNR of at least 25 (SN and PSNR both hold it) into List
    // (cleared first); true when there are any.
    bool FindStarsByPSNR(TStarList& list) const;

    struct TStarStatistics
    {
        double FWHM = 0.0;
        double PSNR = 0.0;
        double Roundness = 0.0;
        double Angle = 0.0;
        // The stars measured; 0 when the figures are not usable.
        int32_t Count = 0;
    };
    // Figures of star K (below 1: the middle one) of FindMeasuredStars(50)
    // after sorting by each; with the mean position angle when asked.
    TStarStatistics MeasureStarStatistics(int32_t k, bool withAngle) const;
    // The AIRMASS card, else from the centre's altitude at JD at the
    // observatory; 0 when unknown.
    double GetAirmass(double jd) const;
    // Plate solving of this image alone (no document) with the field and the
    // tolerances of TPlateSolveOptions (FindStarField, StarFieldSearch.cpp):
    // the region of SizeRA x SizeDec degrees about RA, Dec; true when a field
    // above MinStars - 0.5 was found and the solution set.
    bool PlateSolve(double ra, double dec, double sizeRA, double sizeDec, double minStars);
    // Arcseconds: the pixel scale times 0.23 at PSNR 35 falling to 0.04 at 60.
    double PositionUncertainty(const TStarItem& star) const;

    // --- Alignment by stars (astrometry/ImageStarAlignment.cpp) ---
    // This image is the reference: the results carry Other's positions onto
    // this image's. The stars are each image's 30 default stars
    // (FindStarsDefault) unless stated.

    // The centroid (CX, CY) of the star near (X, Y): the brightest 3 x 3 sum
    // within Radius, with Check only when it passes the star test (1.2 noise
    // units, half-height widths up to 20 pixels), then the centroid above the
    // local sky within MeanSide div 2000 + 2 pixels of it.
    bool MeasureStarNear(int32_t x, int32_t y, int32_t radius, bool check, double& cx, double& cy) const;
    // The star near (X, Y) measured here, then its offset in Other
    // (StarOffsetNear).
    bool StarOffsetFrom(const TAImage& other, int32_t x, int32_t y, int32_t radius, bool check, double& dx,
                        double& dy) const;
    // Other's light centroid minus this image's (each over the main plane
    // above its background) by CentroidShiftCheck.
    bool ShiftByCentroid(TAImage& other, double& dx, double& dy);
    // The shift of Other against this image: the segment match of the stars
    // within 5 degrees and 2 %, about the centre; with fewer than 4 stars here
    // the light centroids. 0, 0 and false when neither works.
    bool FindShiftByStars(TAImage& other, float& dx, float& dy);
    // The same within MaxRotation degrees, about ((W - 1) / 2, (H - 1) / 2),
    // with the turn in radians (0 from the centroids).
    bool FindShiftRotationByStars(TAImage& other, float maxRotation, float& dx, float& dy, float& angle);
    // The similarity from Other's pixels to this image's (any rotation, a
    // scale within ScalePercent), else the identity. With fewer than 4 stars
    // here: AllowCentroid translates by the centroids, otherwise the identity
    // counts as found.
    bool FindAlignMatrix(TAImage& other, int32_t scalePercent, bool allowCentroid, TAlignMatrix& m);
    // The similarities that lay the red and the blue plane's N stars onto the
    // green plane's (within 5 degrees and 2 %); identity for a plane that
    // fails; true when either matched.
    bool AlignChannelsBySegments(int32_t n, TAlignMatrix& red, TAlignMatrix& blue) const;
    // Polynomials (order 3 when Cubic, else 1) from the green plane's N stars
    // to the red (P1, Q1) and the blue plane's (P2, Q2); true when either
    // matched.
    bool AlignChannelsByPolynomial(int32_t n, bool cubic, TPoly2D& p1, TPoly2D& q1, TPoly2D& p2,
                                   TPoly2D& q2) const;
    // MatchTrianglesRetry of Other onto this image, order 3 when Cubic, else
    // 1: 2 when matched, else 0.
    int32_t FindAlignTriangles(const TAImage& other, int32_t n, bool cubic, TPoly2D& p, TPoly2D& q) const;
    // Every pixel becomes pixel x A + Other's pixel laid onto it x B, in
    // every plane; Other is laid on by the segment match of the stars
    // (within 25 degrees and 2 %), and pixels it does not cover keep their
    // values. Without a match the plain mix of the pixels at the same place
    // (MixImage), and the result is false.
    bool AddAligned(const TAImage& other, double a, double b);

    // --- Pixel-level registration (astrometry/PixelRegistration.cpp) ---

    // TBWImage::FillShiftBorders of the main plane and, when both images are
    // in colour, of the red and blue planes; nothing without Other or for a
    // shift beyond half the width or height.
    void FillShiftBorders(const TAImage* other, double dx, double dy, double c);
    // TBWImage::FillZeroRowEnds of the same planes; nothing without Other.
    void FillZeroRowEnds(const TAImage* other, double c);
    // How strongly the rows and columns through (X, Y) change from one row
    // to the next, against the squared mean level along them: a sharpness
    // measure of the main plane for a cross of lines.
    float CrossGradientEnergy(int32_t x, int32_t y) const;

    // Mean of the four bilinear grey values at (X +- 0.25, Y +- 0.25).
    float SuperSample(double x, double y) const;
    // Half-height widths above Level at a sub-pixel position: along the row
    // and the column, or with Eight the mean of the middle two of four axes
    // in both. 0.5 and 0.5 within a pixel of the border.
    void StarWidthsSubPixel(double x, double y, double level, bool eight, double& width1,
                            double& width2) const;
    // Twice the signal-weighted mean distance from (X, Y) within Radius; 20
    // when there is no signal.
    double StarMeanDiameter(double x, double y, double background, double radius) const;
    // Sharpness from 0 (poor) to 1: by width, by mean radius, by light
    // concentration. Raw leaves out the noise correction.
    double StarQualityByWidth(double x, double y, double background, bool raw) const;
    double StarQualityByRadius(double x, double y, double background, bool raw) const;
    double StarQualityByConcentration(double x, double y, double background, bool wide, bool lowNoise) const;
    // Kind 0 by width, 1 by radius, 2 by wide concentration, 3 by
    // concentration; Flag is Raw (0, 1) or LowNoise (2, 3). 0 for other kinds.
    double StarQuality(double x, double y, double background, int32_t kind, bool flag) const;

    // --- PNG files (imagefiles/PngImageFiles.cpp) ---

    // Writes the image as a PNG file with its header in the "FITS_HEADER"
    // text chunk (structural cards for the PNG's depth), grey or RGB:
    // - whole numbers (FloatData not set) within 0..255 as 8 bits and within
    //   0..65535 as 16 bits, exactly;
    // - any other data as 16 bits scaled from the display levels, the black
    //   level 0 and the white level 65535 (the image's minimum and maximum
    //   when the levels are equal), clamped; display-level cards of the
    //   header then say 0 and 65535.
    // Compressed fast with option FastSavePNG. The file replaces FileName
    // only once written completely; false on failure (libdeflate missing,
    // memory, the disk).
    bool SaveToPNG(const std::string& fileName);

    // --- Colour: white balance, channel balance, demosaicing and trichromy
    // (imaging/WhiteBalance.cpp, ColorBalance.cpp, Demosaic.cpp,
    // BayerDemosaic.cpp, XTransDemosaic.cpp, Trichromy.cpp) ---
    // Colour operations leave a mono image as it is unless said otherwise.

    // Estimates the balance of Reference (this image without one) by the
    // modes of WhiteBalance.h, applies it to this image's planes from
    // Reference's and leaves the values used in Wb (the user-defined modes
    // read theirs from it).
    void WhiteBalance(TAImage* reference, int32_t wbMode, int32_t biasMode, TWhiteBalance& wb);
    // Adds to each plane the difference between a target sky background and
    // its own: Reference 1 red's, 2 blue's, a negative one the brightest of
    // the three, any other green's.
    void EqualizeBackground(int32_t reference);
    // The noise of Main for mono; for colour the largest of the planes'
    // noises and 1.5 times the spread of their backgrounds.
    double ChannelNoiseLevel();
    // The flagged planes (red and blue only between colour images) from the
    // same planes of Source by TBWImage::BalanceChannel, with Source's
    // ChannelNoiseLevel.
    void BalanceChannels(TAImage& source, bool red, bool green, bool blue, double brightness,
                         double contrast);
    // Red, then green, then blue, each with its own brightness and contrast.
    void BalanceAllChannels(TAImage& source, double brightnessR, double brightnessG, double brightnessB,
                            double contrastR, double contrastG, double contrastB);

    // The output size of a demosaic of a FrameWidth x FrameHeight frame by
    // algorithm Code (Demosaic.h): half the sides (integer division) when
    // binned, colour unless a single-channel code. Raises "Out of memory".
    void SetDemosaicSize(int32_t frameWidth, int32_t frameHeight, int32_t code);
    // Demosaics Frame (only read) into this image, sized by SetDemosaicSize:
    // X-Trans by DemosaicXTrans; codes 1..3 by GRGBSynth1x1 when this image
    // has the frame's size, else as code 0; the others by Demosaic2x2.
    void Demosaic(const TBWImage& frame, int32_t pattern, int32_t code, bool xtrans);
    // The half-size codes, on the calling thread: each output pixel from its
    // 2 x 2 cell of the frame; nothing unless the frame is at least twice
    // this image's size. The single-channel codes tint the red and blue
    // planes of a colour output (green 0.7 G each, red R / 0.7, blue B / 0.7).
    void Demosaic2x2(const TBWImage& frame, int32_t pattern, int32_t code);
    // The row workers of GRGBSynth1x1: rows from Counter until they pass the
    // height.
    void DemosaicBilinearRows(const TBWImage& frame, int32_t pattern, TSyncCounter& counter);
    void DemosaicGradientRows(const TBWImage& frame, int32_t pattern, int32_t code, TSyncCounter& counter);
    // X-Trans: the phase from the frame (FindXTransOffsets, stored into the
    // options) or the options, ox moved by 3 for an odd Pattern (red and blue
    // exchanged). At the frame's size full resolution; otherwise half size by
    // Code from a full-size working plane (raises "Out of memory"), or every
    // plane 0 when the frame is wider than twice this image plus 2.
    void DemosaicXTrans(const TBWImage& frame, int32_t pattern, int32_t code);

    // This colour image from three mono exposures (Trichromy.h): Green's main
    // plane copied (0 without one; raises "Trichromy green channel wrong
    // size", nothing changed, for another size), Red and Blue registered by
    // TBWImage::AlignChannelFrom; then CMY to RGB, or the colour matrix
    // (a diagonal one as three scalings).
    void Trichromy(TAImage* red, const TAImage* green, TAImage* blue, const TColorMatrix& colors,
                   const TAlignMatrix& redMatrix, const TAlignMatrix& blueMatrix, bool cmy);
    // Main copied from Source's, red and blue resampled by RotateAndShiftBW
    // (raises "Inverse align matrix"); colour images of one size only.
    void AlignChannels(const TAImage& source, const TAlignMatrix& redMatrix, const TAlignMatrix& blueMatrix);
    // Cyan, magenta and yellow exposures in the red, green and blue planes
    // become red = max(0, g + b - r), green = max(0, b + r - g), blue =
    // max(0, r + g - b): twice the red, green and blue signal.
    void CmyPlanesToRgb();
    // Colour from a complementary-colour frame (CmySynthesis.h): this image,
    // colour and of the frame's size, filled with 0 by the caller. The
    // "1x1" synthesis from each pixel and its right and lower neighbours,
    // anti-alias strength K (0 .. 1), filter phase offsets A (columns) and B
    // (rows).
    void DemosaicCmy1x1(const TBWImage& frame, double k, int32_t a, int32_t b, bool deinterlace, bool lowPass,
                        bool highPass);
    // The four-colour 2 x 2 synthesis ("2x2"); with Fields from the mean of
    // each row pair of the frame, line-doubled ("1x1 filtered").
    void DemosaicCmy(const TBWImage& frame, double k, int32_t a, int32_t b, bool lowPass, bool highPass,
                     bool deinterlace, bool fields);
    // Every pixel takes the frame's brightness f (the mean of the pixel and
    // its right neighbour, sharpened with HighPass) and keeps its colour
    // ratios: (R, G, B) f / Y with Y its luminance, grey f where Y < 1.
    void LumCombineSimple(const TBWImage& frame, bool highPass);
    // (R, G, B) = Colors x (R, G, B) per pixel.
    void ApplyColorMatrix(const TColorMatrix& colors);
    // Clamps Dest into the range of this and the other two source images
    // (null ones left out): from the smallest minimum (0 when positive) to
    // the largest maximum raised to the next 2^n - 1 above it.
    void ClampToChannelRange(TAImage* second, TAImage* third, TAImage& dest);

private:
    static int32_t NextSerial();
    std::unique_ptr<TBWImage> NewColorPlane(uint8_t kind);
    // Red and Blue made at Main's size; on failure OutOfMemory and mono again.
    bool AddColorPlanes();
    // OutOfMemory, mono, Main and the mask 16 x 16.
    void FallBackToSmallMono();
    void ResizeMask(int32_t w, int32_t h);
    // The grey value of element I of a colour image.
    float GrayAt(int64_t i) const;

    // The part of BackupRectangle inside the image whose pixels BackupValues
    // holds, and the planes kept per pixel; empty when nothing is kept.
    TSelRect keptArea_{-1, -1, -1, -1};
    int32_t keptPlanes_ = 0;
};

} // namespace ov
