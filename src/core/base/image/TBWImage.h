#pragma once

#include "vcl/TRect.h"

#include "base/image/TMaskRect.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>

namespace ov {

class TAImage;
class TAMask;
class TAstroDocument;
class TStarList;
struct Bilinear4;
struct TAlignMatrix;

// One plane of 32-bit float pixels, row after row with no gap: pixel (x, y)
// is element x + y * Width, row 0 first (the bottom row as displayed).
//
// Storage contract with the vector kernels and filters:
// - Data is 64-byte aligned, with at least 16 floats of the block before it.
// - After every size change the Width + Height + 1088 floats after the last
//   pixel (the tail) are 1.0.
// - The first kGuardFloats of the tail are the vector guard: a caller that
//   runs a block kernel over the whole plane fills them first (FillGuard for
//   sums, FillGuardWithLast for kernels that write or take extremes) so the
//   kernel may read whole vector blocks past the end.
//
// A plane never raises: when its storage cannot be had it becomes 0 x 0 with
// Data null, and callers test IsAllocated. Planes have no lock; threads that
// share one write disjoint rows.
class TBWImage
{
public:
    // Floats of the tail beyond Width + Height that are set to 1.0.
    static constexpr int32_t kTailFloats = 1088;
    // Floats a block holds beyond Count + Width + Height: the alignment slack,
    // the front guard and the tail.
    static constexpr int32_t kBlockExtraFloats = 1152;
    // Floats after the last pixel that FillGuard and FillGuardWithLast set.
    static constexpr int32_t kGuardFloats = 41;
    // A block keeps serving a shrinking plane for at most this many fewer pixels.
    static constexpr int32_t kShrinkKeep = 50000;

    // The block holding the pixels, owned; null when the plane has no storage.
    void* Block = nullptr;
    // The selection mask of the image the plane belongs to; not owned.
    TAMask* Mask = nullptr;
    // Overlap rows above and below the own rows of a band image, else 0.
    int32_t BandMargin = 0;
    int32_t Width = 0;
    int32_t Height = 0;
    int32_t Count = 0;
    int32_t Serial = 0;
    // Returned by checked reads outside the plane.
    float OutValue = 0.0f;
    // The first pixel.
    float* Data = nullptr;
    // 0 mono or free-standing; in a colour image 1 main (green), 2 red, 3 blue.
    uint8_t Kind = 0;
    // Interpolated reads near the border use the pixels that exist.
    bool EdgeExtend = true;
    // Result flag of the background estimate; travels with copied pixels.
    bool SymmetricNoise = false;

    // A 16 x 16 plane with the next serial number.
    TBWImage();
    ~TBWImage();
    TBWImage(const TBWImage&) = delete;
    TBWImage& operator=(const TBWImage&) = delete;

    // Frees the block: 0 x 0, Data null.
    void FreeData();
    // Sides below 1 become 1. The same size changes nothing. Otherwise the
    // block is kept when the pixel count stays or shrinks by at most
    // kShrinkKeep and the block is big enough for the new layout; then the
    // old values remain under the new row layout. A replaced block does not
    // keep the pixels. A failed allocation leaves a 0 x 0 plane.
    void SetSize(int32_t w, int32_t h);
    bool IsAllocated() const { return Block != nullptr; }
    bool SameSize(const TBWImage& other) const { return Width == other.Width && Height == other.Height; }
    // Cuts Left and Right columns and Top and Bottom rows in place, the block
    // kept; Top counts from row 0, Bottom from the last row. Nothing happens
    // when no margin is set, a margin is negative, Left + Right exceeds
    // Width div 2 or Top + Bottom exceeds Height div 2.
    void CropMargins(int32_t left, int32_t right, int32_t top, int32_t bottom);

    // (Width + Height) div 2.
    int32_t MeanSide() const;
    // Round(sqrt(Width^2 + Height^2)).
    int32_t Diagonal() const;
    int32_t MinSide() const { return Width < Height ? Width : Height; }
    double CenterX() const { return (Width - 1) / 2.0; }
    double CenterY() const { return (Height - 1) / 2.0; }
    // Big enough to be worth splitting over the parallel-for.
    bool IsLargeForThreads() const { return Width > 20 && Height > 20 && Count >= 76800; }
    // Clamps X into -MX .. Width - 1 + MX and Y into -MY .. Height - 1 + MY.
    void ClampToMargin(int32_t& x, int32_t& y, int32_t mx, int32_t my) const;
    // X and Y both lie in the ranges of ClampToMargin.
    bool InsideMargin(int32_t x, int32_t y, int32_t mx, int32_t my) const;

    // The plane's share of a three-plane job's progress.
    struct TChannelIndex
    {
        int32_t Index;
        int32_t Count;
    };
    // Kind 1 -> (0, 3), 2 -> (1, 3), 3 -> (2, 3), otherwise (0, 1).
    TChannelIndex ChannelIndex() const;

    // Address of pixel (X, Y); no check.
    float* PixelPtr(int32_t x, int32_t y) const { return Data + (static_cast<ptrdiff_t>(y) * Width + x); }
    // Pixel (X, Y); no check.
    float GetPixelFast(int32_t x, int32_t y) const { return *PixelPtr(x, y); }
    // The pixel inside the plane, OutValue outside.
    float GetPixel(int32_t x, int32_t y) const { return Inside(x, y) ? GetPixelFast(x, y) : OutValue; }
    // X and Y clamped into the plane first; OutValue on a plane without pixels.
    float GetPixelClamped(int32_t x, int32_t y) const
    {
        if (Data == nullptr) return OutValue;
        return GetPixelFast(ClampCoord(x, Width), ClampCoord(y, Height));
    }
    // Reflection about the edge pixel, which is not repeated: -1 reads 1 and
    // Width reads Width - 2; an index that reflects below 0 reads 0. OutValue
    // on a plane without pixels.
    float GetPixelMirrored(int32_t x, int32_t y) const
    {
        if (Data == nullptr) return OutValue;
        return GetPixelFast(MirrorCoord(x, Width), MirrorCoord(y, Height));
    }

    // The coordinate GetPixelMirrored reads for I on a side of N: |I|, then
    // 2N - 2 - that from N on, then 0 when still negative. Line filters fill
    // their margins with it.
    static int32_t MirrorCoord(int32_t i, int32_t n)
    {
        int64_t m = i < 0 ? -static_cast<int64_t>(i) : i;
        if (m >= n) {
            m = 2 * static_cast<int64_t>(n) - m - 2;
            if (m < 0) m = 0;
        }
        return static_cast<int32_t>(m);
    }

    // Stores V inside the plane; nothing outside.
    void SetPixel(int32_t x, int32_t y, float v)
    {
        if (Inside(x, y)) *PixelPtr(x, y) = v;
    }
    // Stores V inside the plane when it is greater than the pixel.
    void SetPixelMax(int32_t x, int32_t y, float v)
    {
        if (!Inside(x, y)) return;
        float* p = PixelPtr(x, y);
        if (v > *p) *p = v;
    }
    // Adds V inside the plane.
    void AddToPixel(int32_t x, int32_t y, float v)
    {
        if (Inside(x, y)) *PixelPtr(x, y) += v;
    }
    // Stores V inside the plane, mixed with the pixel by the mask weight at
    // (X, Y) when UseMask: nothing changes where the weight is 0. A plane
    // without a mask, or a mask that holds no selection, takes V unmixed.
    void SetPixelMasked(int32_t x, int32_t y, float v, bool useMask);
    // Copies pixel (X, Y) from a plane of the same size; nothing outside or
    // when the sizes differ.
    void CopyPixelFrom(const TBWImage& other, int32_t x, int32_t y);

    // Copies the pixels and SymmetricNoise into a plane of the same size with
    // storage; nothing for another size, a plane without storage or itself.
    void CopyDataTo(TBWImage& target) const;
    // Gives Target this size, then CopyDataTo.
    void AssignTo(TBWImage& target) const;
    // A new plane (fields as created) of the same size with the same pixels;
    // null when its storage could not be had. A plane without storage gives
    // one without storage.
    std::unique_ptr<TBWImage> Clone() const;
    // Copies row Y into a plane of the same size; nothing otherwise.
    void CopyRowTo(TBWImage& target, int32_t y) const;
    // Fills all of Target with GetPixel(X0 + i, Y0 + j): the parts outside this
    // plane get OutValue. Nothing when Target is this plane.
    void CopyRegionTo(TBWImage& target, int32_t x0, int32_t y0) const;

    // The centroid (CX, CY) of the signal above Background near (X, Y): over
    // the pixels of the square Round(X -+ (Radius + 0.499)), Round(Y -+
    // (Radius + 0.499)) whose centre lies within Radius + 1 of (X, Y), read
    // mirrored at the edges, each weighted 1 up to distance Radius and
    // falling linearly to 0 over the next pixel; pixels below Background
    // count nothing. (X, Y) itself when there is no signal (or no pixels).
    void SignalCentroid(double x, double y, double radius, double background, double& cx, double& cy) const;

    // ---- Stars on one plane (base/stars/StarSearch.cpp, astrometry/StarSharpness.cpp) ----

    // Deletes, last first, the stars of List with at least two of the nine
    // mirrored pixels around the rounded centroid at Level; nothing for a
    // Level not above 0.
    void DeleteSaturatedStars(TStarList& list, double level) const;
    // The brightest pixel of the mirrored 5 x 5 square, starting from the
    // centre; only a strictly higher value moves it.
    TPoint PeakIn5x5(int32_t column, int32_t row) const;
    // The direction of a star's elongation: of the angles -85, -80 .. 90
    // degrees, the one whose two bilinear samples at distance
    // (FWHM / 2 + 0.5) x 1.1 on either side sum highest (the first on ties).
    double StarPositionAngle(double x, double y, double fwhm) const;
    // The mean elongation of List's stars; angles near +-90 are averaged by
    // size, their sign decided by a vote when Vote. 0 for an empty list.
    double MeanStarPositionAngle(const TStarList& list, bool vote) const;

    // ---- Pixel-level registration (astrometry/PixelRegistration.cpp) ----

    // The whole-pixel offset (DX, DY) of Other against this reference plane
    // from the 13 x 13 boxes about two stars (X1, Y1) and (X2, Y2): of the
    // offsets up to a fifth of the width and height that keep both boxes
    // inside Other, the one whose difference boxes have the smallest sum of
    // standard deviations (plus a millionth of the squared offset, so the
    // nearer of equal fits wins). Always true; DX and DY stay as they were
    // when no offset keeps the boxes inside.
    bool CorrelateBoxes(const TBWImage& other, int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t& dx,
                        int32_t& dy) const;
    // Every pixel (x, y) becomes Other's bilinear value at (x + OX, y + OY).
    void ShiftBilinearFrom(const TBWImage& other, double ox, double oy);
    // The pixels of the inclusive rectangle (clamped into both planes)
    // become Other's times Factor.
    void CopyScaledRegion(const TBWImage& other, int32_t x0, int32_t y0, int32_t x1, int32_t y1,
                          double factor);
    // The strips a shift by (DX, DY) left without data take Other's pixels
    // divided by C (C = 0 counts as 1): for DX > 0 the columns from
    // Round(W - 1 - DX - 0.499999) to the last, for DX < 0 from the first to
    // Round(-DX + 0.499999); rows alike. Ranges are clamped to the plane.
    void FillShiftBorders(const TBWImage& other, double dx, double dy, double c);
    // In every row the runs of 0 at either end take Other's pixels divided
    // by C (C = 0 counts as 1).
    void FillZeroRowEnds(const TBWImage& other, double c);
    // The weighted sum of the 5 x 5 window about (X, Y), read mirrored at
    // the edges; Weights holds 5 rows of 5, the top row (Y + 2) first.
    double Weighted5x5(int32_t x, int32_t y, const float (&weights)[25]) const;

    // Sets the kGuardFloats after the last pixel to 0 (before sums).
    void FillGuard();
    // Sets them to the last pixel (before kernels that write or take extremes).
    void FillGuardWithLast();

    // Floats the current block holds; 0 without a block.
    int64_t Capacity() const { return capacity_; }

    // Same size and every element bit-identical (0.0 and -0.0 differ).
    bool SameContent(const TBWImage& q) const;
    // The mask reference is set, has this plane's size and holds values; an
    // inactive mask stands for the whole plane.
    bool HasActiveMask() const;

    // --- Sampling and interpolation (PlaneSampling.cpp) ---
    // Block sums move the block inside the plane instead of cutting it; on a
    // plane smaller than the block the edge pixels stand in for the missing
    // ones.

    // Sum of the 2 x 2 block whose first pixel is (X, Y).
    float Sum2x2(int32_t x, int32_t y) const;
    // Sum of the corners (X - 1, Y - 1) .. (X + 2, Y + 2) of a 4 x 4 block.
    float SumSparse2x2(int32_t x, int32_t y) const;
    // Sum of the N x N block whose first pixel is (X, Y); 0 for N < 1.
    float SumBlock(int32_t x, int32_t y, int32_t n) const;
    // Sum of the 3 x 3 block centred on (X, Y); no check.
    float Sum3x3(int32_t x, int32_t y) const;
    // Sum3x3 with the centre moved inside the plane first.
    float Sum3x3Clamped(int32_t x, int32_t y) const;
    // Mean of a neighbourhood about N pixels wide (N the reduction factor of
    // a reduced view): the pixel for N <= 1, the 3 x 3 mean for N <= 3, else
    // the mean of four 2 x 2 blocks, spread out for N > 9.
    float GetPixelAveraged(int32_t x, int32_t y, int32_t n) const;
    // Kernel3x3At on pixel (X, Y); mirrored reads where the kernel leaves the
    // plane. Kernel: 9 floats, rows Y - 1, Y, Y + 1, each column X - 1 .. X + 1.
    float Convolve3x3At(int32_t x, int32_t y, const float* kernel) const;
    // Bilinear value at (X, Y), pixel centres at whole coordinates; OutValue
    // beyond the border ring, and on it too unless EdgeExtend.
    float GetBilinear(float x, float y) const;
    // GetBilinear with X and Y clamped into the plane.
    float GetBilinearClamped(float x, float y) const;
    // W0 p(X, Y) + W1 p(X + 1, Y) + W2 p(X, Y + 1) + W3 p(X + 1, Y + 1);
    // outside pixels read OutValue; OutValue when no pixel of the block lies
    // in the plane's border ring or inside.
    float Interpolate2x2(int32_t x, int32_t y, const float (&w)[4]) const;
    // Advances the sampler and writes the bilinear values at its four lane
    // positions, each less one pixel in X and Y.
    void GetBilinear4(Bilinear4& sampler, float (&out)[4]) const;

    struct TTentSample
    {
        float Value;
        float Weight;
    };
    // Tent-weighted read of the pixel nearest (X, Y) for drizzle: weight
    // (0.5 - |dx|)(0.5 - |dy|), value 16 * pixel * weight. Outside (and for a
    // NaN coordinate): value 0, weight DefaultWeight.
    TTentSample GetPixelTent(float x, float y, float defaultWeight) const;
    // Adds V to the four pixels around (X, Y) with bilinear weights; the
    // parts falling outside are dropped, all of them for a NaN coordinate.
    void SplatBilinear(float x, float y, float v);
    // Mean of 16 grid points (X + SX c, Y + SY r), SX = Width div 4N and
    // SY = Height div 4N, each the mirrored 2 x 2 mean limited to Ceiling.
    float GridSampleMean(int32_t x, int32_t y, float ceiling, int32_t n) const;

    // --- Reads beyond the edge (imaging/GradientAdaptive.cpp) ---

    // The pixel inside the plane. Outside, the background continues its
    // slope past the edge instead of folding back: 2 r - m, with m the
    // mirrored pixel (GetPixelMirrored) and r the mirrored pixel 4 rows
    // (columns) inside the edge it crossed, taken at the other coordinate
    // drawn in towards the plane (c' = |c| div 4 + 4 from c <= 3 down,
    // n - (c - n + 5) div 4 - 5 from c > n - 5 up); past a corner the mean of
    // both.
    float GetPixelExtrapolated(int32_t x, int32_t y) const;

    // --- Band images (BandImages.cpp) ---
    // A band image holds the rows of band N of a plane and BandMargin overlap
    // rows above and below (see TBWStripe).

    // Height - 2 BandMargin: the band's own rows.
    int32_t BandInnerHeight() const { return Height - 2 * BandMargin; }
    // Fills Band, row by row, with the plane rows of band N and its overlap,
    // reflected at the plane's first and last rows. Nothing when Band has
    // another width or either has no storage.
    void FillBand(TBWImage& band, int32_t n) const;
    // Writes the own rows of band image Band back to the rows of band N.
    void StoreBand(const TBWImage& band, int32_t n);
    // StoreBand with each value o + (b - o) T, o from Other at the same place
    // (T = 1 the band, T = 0 Other). Nothing when Other has another size.
    void StoreBandMixed(const TBWImage& band, int32_t n, const TBWImage& other, float t);

    // --- Arithmetic ---
    // Constant operations run over all Count pixels; their shortcuts are part
    // of the behaviour. Operations with a second plane work element by element
    // and do nothing when the sizes differ, unless stated. Terms with double
    // constants are computed in double and stored as float. Large planes are
    // split over the parallel-for.

    void Fill(float v);
    // p + V; nothing when V is 0.
    void AddConstant(double v);
    // (p + V) modulo 65536, 0 <= r < 65536 (16-bit counters that wrap);
    // nothing when V is 0.
    void AddConstantWrap16(double v);
    // p * K; nothing when K is 1.
    void MultiplyConstant(double k);
    // p * A + B; A = 1 is AddConstant(B).
    void MultiplyAdd(double a, double b);
    // (p - A) * B + C; B = 1 is AddConstant(C - A), A = 0 and C = 0 is
    // MultiplyConstant(B).
    void ScaleOffset(double a, double b, double c);
    // 0 where p < 1, else K * ln p.
    void LogScale(double k);
    // Lo below Lo, Hi above Hi; with crossed bounds Hi wins above Hi.
    void ClampValues(float lo, float hi);
    // V where p < T.
    void ReplaceBelow(float t, float v);
    // V where p > T.
    void ReplaceAbove(float t, float v);
    // M - p with M the largest pixel; nothing unless M > 0.
    void InvertFromMax();
    // |p|: the sign bit of every element cleared.
    void ClearSignBits();

    // p + q; a plane of another size is added over the common area.
    void AddImage(const TBWImage& q);
    // p + q over the rows below both heights and the columns below both
    // widths, each plane with its own row length.
    void AddOverlap(const TBWImage& q);
    // p - q.
    void SubtractImage(const TBWImage& q);
    // p + q + r; both of this size.
    void AddTwoImages(const TBWImage& q, const TBWImage& r);
    // p - q, negative results 0.
    void SubtractClipZero(const TBWImage& q);
    // p * q / Norm limited to -1e25 .. 1e25. Norm 0 means Q's mean; when that
    // is 0 too, nothing.
    void MultiplyImage(TBWImage& q, double norm);
    // p * Norm / f where the flat's f > 1e-6, other pixels unchanged. Norm 0
    // means the flat's mean.
    void DivideImage(TBWImage& flat, double norm);
    // min(p, q).
    void MinImage(const TBWImage& q);
    // max(p, q).
    void MaxImage(const TBWImage& q);
    // |p - q|.
    void AbsDifference(const TBWImage& q);
    // p * A + q * B; A = 1 and B = 0 nothing, A = 1 and B = 1 AddImage(Q).
    void MixImage(const TBWImage& q, double a, double b);
    // This plane written from Q: (q - B) * A + C.
    void ScaleOffsetFrom(const TBWImage& q, double a, double b, double c);
    // Q's values mapped from [Min, Max] onto 0..1 through the transfer curve
    // (RowStretchRange); Q's guard is set to its last pixel first.
    void StretchRangeFrom(TBWImage& q, double min, double max);
    // Q's 0..1 values mapped back onto [A, B] (RowUnstretchRange); this
    // plane's guard is set to its last pixel first.
    void UnstretchRangeFrom(const TBWImage& q, double a, double b);

    // --- Flips, shifts and line repair (in place) ---

    // Mirrors every row left-right.
    void FlipHorizontal();
    // Swaps row i with row Height - 1 - i.
    void FlipVertical();
    // Swaps rows 2i and 2i + 1 (interlaced video fields); with an odd height
    // the last row stays.
    void SwapRowPairs();
    // The content moves by (DX, DY): new(x, y) = old GetPixel(x - DX, y - DY),
    // uncovered pixels get OutValue.
    void ShiftInteger(int32_t dx, int32_t dy);
    // The content moves by (DX, DY), bilinear for fractional shifts; Whole
    // rounds both first, and shifts within 1e-6 of whole numbers go to
    // ShiftInteger. Nothing when both are below 1e-6 or either is not finite.
    void Shift(double dx, double dy, bool whole);
    // Shifts closer than this to no shift, or to whole pixels, are taken as such.
    static constexpr double kShiftTolerance = 1e-6;
    // D's fraction lies within kShiftTolerance of a whole number.
    static bool IsWholeShift(double d);
    // V as a cell and a fraction in (0, 1]: V = Cell + Fraction, a whole V
    // giving the cell below with fraction 1. Cells far outside any plane are
    // clamped; they read nothing either way.
    static void SplitCell(double v, int64_t& cell, double& fraction);
    // Row Y becomes the mean of rows Y - 1 and Y + 1 (GetPixel: OutValue
    // beyond the edge); nothing for a row outside the plane.
    void InterpolateRow(int32_t y);
    // The same for column X.
    void InterpolateColumn(int32_t x);

    // --- Raw samples ---
    // A reader copies a file's samples to the start of Data (the storage holds
    // at least 4 bytes per pixel) and converts them in place. Samples are in
    // the machine's order unless BigEndian says they need swapping.

    // Fills the plane row by row from Width * Height 16-bit samples at
    // Source; with Align4 each row starts at the next address that is a
    // multiple of 4 (bitmap rows).
    void LoadFromInt16(const void* source, bool isSigned, bool align4);
    // Fills the plane from Count 32-bit samples at Source.
    void LoadFromInt32(const void* source, bool isSigned);
    // Count signed 32-bit samples at the start of the storage become floats.
    void ConvertInt32(bool bigEndian);
    void ConvertUInt32(bool bigEndian);
    // Count signed 16-bit samples packed at the start of the storage become
    // floats, last element first so that no sample is covered before it is read.
    void ConvertInt16(bool bigEndian);
    void ConvertUInt16(bool bigEndian);
    // Count bytes packed at the start, last element first.
    void ConvertUInt8();
    // Reverses the bytes of every 32-bit element (big-endian float samples).
    void SwapBytesInPlace();

    // --- Mask-limited work and mask blending ---
    // A filter computes its result only on the rows the mask touches, widened
    // by its kernel radius, then blends it with an unfiltered copy by the mask
    // weight (value * (1 / 65535) in float). An inactive mask stands for the
    // whole plane.
    //
    //   const auto before = plane.Clone();
    //   const TBWImage::TRowRange rows = plane.MaskRowRange();
    //   FilterRows(plane, rows.First - radius, rows.Last + radius);  // clamped by the filter
    //   plane.MaskBlendRows(*before, radius, false);

    struct TRowRange
    {
        int32_t First;
        int32_t Last;
    };
    // Element indices; 64 bits because an empty selection reports a first row
    // far beyond the plane.
    struct TElementRange
    {
        int64_t First;
        int64_t Last;
    };

    void SetMask(TAMask* mask) { Mask = mask; }
    // The mask when active, else null.
    TAMask* ActiveMask() const;
    // Active: the mask's bounding rectangle, brought up to date first;
    // inactive: the whole plane. An empty selection has Top beyond Bottom.
    TMaskRect MaskBounds() const;
    // The rows of MaskBounds: Top and Bottom.
    TRowRange MaskRowRange() const;
    // Those rows as whole-row element indices: Top * Width to
    // Bottom * Width + Width - 1; inactive 0 to Count - 1.
    TElementRange MaskPixelRange() const;
    // This plane holds a filter's result. Over MaskPixelRange widened by
    // MarginRows rows (clamped into the plane): result * m + unfiltered *
    // (1 - m); a margin of at least Height rows covers the whole plane, even
    // for an empty selection. CopyOutside copies the elements outside from
    // Unfiltered. Nothing unless the mask is active and Unfiltered has this
    // size.
    void MaskBlendRows(const TBWImage& unfiltered, int32_t marginRows, bool copyOutside);
    // MaskBlendRows with a margin of kMaskBlendAllRows: every pixel.
    void MaskBlend(const TBWImage& unfiltered);
    static constexpr int32_t kMaskBlendAllRows = 30000;

    // --- Paste and blend (PasteAndMerge.cpp) ---

    // Writes every pixel of this plane, which has Background's size (else
    // nothing happens): Background outside the rectangle Src covers with its
    // first pixel at (Ox, Oy); inside, g = Src + Offset combined with the
    // background value b by Mode (PasteAndMerge.h: g, g + b, b - g, the
    // smaller, the larger; another mode replaces), then mixed with b by the
    // weight of Mask (Src's size, or null) at the Src pixel, then by Opacity
    // when it is below 1. This plane may be Background itself.
    void PasteWithMode(const TBWImage& background, const TBWImage& src, const TAMask* mask, int32_t ox,
                       int32_t oy, double opacity, double offset, int32_t mode);
    // This = A F + B (1 - F) over the smaller width and height of A and B
    // (and of this plane).
    void BlendPlanes(const TBWImage& a, const TBWImage& b, double f);
    // The mean over all pixels of s = p + C1 (AddFirst) or p C1, then s + C2
    // (AddSecond) or s C2; 1 when that mean is 0 (or the plane is empty).
    double SumAfterOp(bool addFirst, bool addSecond, double c1, double c2) const;

    // --- Pyramid levels and masked value operations (imaging/TMultiScaleImage.cpp,
    // imaging/MaskedValueOperations.cpp) ---

    // This (coarse) plane from Fine: every pixel the mean of the 2 x 2 block
    // (2x, 2y) .. (2x + 1, 2y + 1) of Fine, read with clamped coordinates, so
    // an odd last column or row is averaged with itself.
    void HalveMean(const TBWImage& fine);
    // This (fine) plane follows Coarse: every 2 x 2 block at (2x, 2y), its
    // negative values taken as 0, is scaled by |C(x, y)| / (|block mean| +
    // 1e-6), so its mean becomes the magnitude of the coarse value and its
    // proportions stay. Reads clamped; writes outside this plane skipped.
    void RescaleBlocks(const TBWImage& coarse);
    // Over Mask's bounding rectangle (brought up to date first), with w the
    // mask weight (MaskWeight): p = (p + A) B w + p (1 - w), in double. Nothing
    // unless Mask has values and this plane's size.
    void ScaleOffsetInMask(TAMask& mask, double a, double b);
    // Over the same rectangle, every pixel above T (below T with Below; strict)
    // becomes R mixed with it by its mask weight; weight 0 keeps the pixel.
    void ReplaceInMask(TAMask& mask, float t, float r, bool below);

    // --- Geometry: rotation, resize samplers, drizzle and line binning
    // (imaging/RotoTranScale.cpp, imaging/ResizeSamplers.cpp, imaging/Drizzle.cpp,
    // imaging/LineBinning.cpp) ---
    // Positions are source coordinates with pixel centres at whole numbers.

    // This plane from Source (another plane) turned by AngleDeg about
    // (CX, CY) of Source: that point lands on (CX, CY) of this plane when both
    // have the same size, else on this plane's centre. Bilinear, with
    // Source's own edge rule.
    void RotateAbout(TBWImage& source, double cx, double cy, double angleDeg);

    // Samplers of the resize. The mean of 5 x 5 pixels about (X, Y) weighted
    // by exp(-1.5 d^2), reads mirrored at the edges.
    float GaussSample5x5(float x, float y) const;
    // The cubic spline through 4 x 4 pixels (CubicInterpolate), clamped reads.
    float BicubicSample(float x, float y) const;
    // The mean of GetBilinearClamped at (X, Y) and at the corners (and, for
    // E > 0.5, the edge midpoints) of the square of half-side E about it.
    float Average9At(float x, float y, float e) const;
    // The mean of GetBilinearClamped on the 5 x 5 grid of step E about (X, Y).
    float Average5x5At(float x, float y, float e) const;
    // The Lanczos window about (X, Y) (LanczosFillTable's Table for A), wider
    // by Scale for a reduction (Scale > 1); values above ClampValue read as
    // ClampValue; reads mirrored at the edges.
    float LanczosSample(float x, float y, float scale, int32_t a, float clampValue,
                        const int16_t* table) const;

    // This plane (twice Source's size) gets 4 * Source(x div 2, y div 2) at
    // even (x, y) and 0 elsewhere; UpsampleSparse reads every pixel checked,
    // UpsampleSparseFast takes it when the sizes are not exactly 2:1.
    void UpsampleSparse(const TBWImage& source);
    void UpsampleSparseFast(const TBWImage& source);
    // Each pixel times the factor of its place in the 2 x 2 cell, index
    // (y mod 2) * 2 + (x mod 2): m / A[k] with m the mean of A, and m / 10
    // standing in for an A[k] <= 0. Nothing when m <= 0.
    void BalanceQuadrants(const float (&a)[4]);
    // Every row (Direction 0) or column (1) becomes 0 but for the band S..E
    // (inclusive), which takes the band's mean or median (out-of-range reads
    // for positions outside the plane). Stores go through SetPixelMasked.
    void BinLines(int32_t s, int32_t e, int32_t direction, bool median);

    // --- Mosaics (imaging/Mosaic.cpp) ---

    // Row 0, columns Start .. End (those inside the plane): MapRangeClamped(
    // Start, End, i, From, To), linear from From at Start to To at End; a
    // single column (Start = End) gets From.
    void FillRamp(int32_t start, int32_t end, double from, double to);
    // Tile onto this canvas plane with its pixel (0, 0) at (X0, Y0), clipped
    // at the canvas; nothing when the canvas is narrower or lower than the
    // tile or X0 (Y0) lies beyond it. Without Blend the pixels are copied;
    // with it v = tile x Gain + Offset is mixed in by w = Horizontal's row 0
    // at the tile column times Vertical's at the tile row: u (1 - w) + v w,
    // an empty canvas pixel (exactly 0) taking v fully.
    void MosaicPlace(const TBWImage& tile, const TBWImage& horizontal, const TBWImage& vertical, int32_t x0,
                     int32_t y0, double gain, double offset, bool blend);
    // Fill 0, Plane1 placed at (X1, Y1) unblended, Plane2 at (X2, Y2) blended.
    void MosaicTwo(const TBWImage& plane1, const TBWImage& plane2, const TBWImage& horizontal,
                   const TBWImage& vertical, int32_t x1, int32_t y1, int32_t x2, int32_t y2, double gain,
                   double offset);

    // --- Colour channels and demosaicing (imaging/ColorBalance.cpp,
    // Demosaic.cpp, XTransDemosaic.cpp, Trichromy.cpp) ---

    // This plane from Source: contrast C turns it about Source's background
    // (slope 1 at 0), brightness B moves it by (B + 3 B^3) / 4 x Noise; then
    // the mask blend against Source.
    void BalanceChannel(TBWImage& source, double noise, double brightness, double contrast);
    // A new blank document for demosaicing this frame by algorithm Code
    // (TAImage::SetDemosaicSize); null, without a message, when it cannot be had.
    std::unique_ptr<TAstroDocument> NewDemosaicDocument(int32_t code) const;
    // An X-Trans red (blue) working plane of the frame's size: every pixel
    // the missing-sample marker -0.001, then the frame's red (blue) samples
    // at their places of the cell whose origin is (OX, OY).
    void XTransRedInit(const TBWImage& frame, int32_t ox, int32_t oy);
    void XTransBlueInit(const TBWImage& frame, int32_t ox, int32_t oy);
    // The border pixels, first rows then columns, each become minus the mean
    // of the samples (sign bit clear) of the clipped 5 x 5 window around it,
    // or 0 without any; then every value its magnitude (ClearSignBits).
    void XTransFillBorder();
    // This (half-size) plane: every pixel the mean of its 2 x 2 block of Full,
    // read with clamped coordinates.
    void HalfSizeBayerChannel(const TBWImage& full);
    // This plane from Source's main plane registered by Matrix (Trichromy.h),
    // reads outside giving Source's sky background: copied (its region at
    // (0, 0) for another size) for an identity matrix, else RotateAndShiftBW
    // (raises "Inverse align matrix"). 0 without Source.
    void AlignChannelFrom(TAImage* source, const TAlignMatrix& matrix);

    // --- Defect maps (imaging/DefectMap.cpp) ---

    // How likely the plane holds a raw Bayer mosaic, 0 .. 1: the median, over
    // 4999 2 x 2 cells drawn with a fixed seed, of the ratio of the cell's two
    // diagonal differences (1 from a median ratio of 1.2 on, 0 up to 1.1).
    float BayerLikelihood() const;

    // Decides whether a block request of Floats floats may go to the system.
    using TAllocationGate = bool (*)(int64_t floats);
    // Test hook: while a gate is set, every block request it refuses fails as
    // a refused system request would. Null removes the gate.
    static void SetAllocationGate(TAllocationGate gate);

    // ---- Statistics: sums, extremes, background and noise, samples,
    // histograms, centroids and the colour-filter score ----
    //
    // Whole-plane passes split the plane into fixed runs of pixels, so their
    // results do not depend on the number of threads. Pseudo-random samples
    // start from a seed fixed by the plane's size on every call: the same
    // pixels always give the same numbers.

    struct TMinMax
    {
        float Min;
        float Max;
    };
    struct TSumStdDev
    {
        double Sum;
        double StdDev;
    };
    struct TBackgroundNoise
    {
        double Background;
        // The spread of sums of 2 x 2 pixels.
        double Noise;
    };
    struct TPercentiles
    {
        float A;
        float B;
        float C;
    };
    struct TCentroid
    {
        double X;
        double Y;
    };

    // Sum of all pixels in double; 0 for an empty plane.
    double Sum();
    // Sum / Count; 0 for an empty plane.
    double Mean();
    // The sum and the population standard deviation; (0, 0) for an empty plane.
    TSumStdDev SumAndStdDev();
    // Extremes over the plane; unusable values (infinities, NaN, |v| >= 2^63)
    // are set to 0 on the way. (1e25, -1e25) for an empty plane.
    TMinMax GetMinMax(bool vector);
    // As GetMinMax, rounding every pixel up to 2^23 in magnitude to a whole
    // number in place; the extremes are rounded unless beyond 1e9.
    TMinMax GetMinMaxRounded(bool vector);
    // How wide an integer the plane's values need (imagefiles/FitsWriter.cpp),
    // from GetMinMax with the vector switch: Kind 1 for 0..255, else 2 for
    // -32768..32767, else 4 for 0..65535, else 8 for the int32 range, else
    // 16; Negative when the minimum is below 0.
    struct TSampleRange
    {
        int32_t Kind;
        bool Negative;
    };
    TSampleRange SampleRangeKind();
    // The largest pixel when the data are not negative; 0 when no pixel is
    // positive.
    float MaxValue() const;
    // Every pixel below 2^23 in magnitude rounded to a whole number.
    void RoundValues();
    // A cheap fingerprint of the rounded pixels that changes with the content;
    // 0 without storage.
    uint32_t ContentSignature() const;

    // The sky level: a mode estimate near the median of 2 x 2 means at up to
    // 10000 places. Sets SymmetricNoise when the data straddle zero evenly.
    float EstimateBackground();
    // The background (per pixel) and the noise (of 2 x 2 sums) from the
    // middle of up to 19999 sorted 2 x 2 sums; the noise is at least 1e-9.
    TBackgroundNoise BackgroundAndNoise();

    // Up to Dest.size() pixels taken evenly over the plane with a small random
    // offset, sorted ascending when Sort; returns how many were stored.
    int32_t SampleValues(std::span<float> dest, bool sort) const;
    // The values at fractions A, B and C (0 <= f < 1) of the distinct values
    // among about 5000 sampled pixels; all 0 below two samples.
    TPercentiles SamplePercentiles(double a, double b, double c) const;
    // True when the largest of 5000 sampled pixels is positive and X reaches it.
    bool ReachesSampledMax(float x) const;

    // Counts up to Samples evenly spaced pixels into the first N bins, which
    // span Lo .. Hi; pixels outside are clamped into the end bins when
    // ClampOutside, else left out. Returns the number counted; 0 (and nothing
    // touched) when N <= 1, N > Bins.size() or Hi <= Lo.
    int32_t SampledHistogram(std::span<uint32_t> bins, int32_t n, int32_t samples, double lo, double hi,
                             bool clampOutside) const;
    // Counts every pixel into the first N bins spanning Lo .. Hi, values
    // outside into the end bins. Integer data over a range with fewer whole
    // numbers than bins fill the bins no whole number reaches from their
    // neighbours (unless FloatMode). Nothing unless Bins holds N + 2 counters;
    // the first N are cleared and nothing is counted when N < 2 or a bound is
    // not finite. Crossed bounds count every pixel into bin 0.
    void Histogram(std::span<uint32_t> bins, int32_t n, float lo, float hi, bool floatMode, bool vector);

    // Centre of the pixel values above Threshold, weighted by their excess;
    // the plane centre when no pixel reaches it.
    TCentroid Centroid(double threshold) const;
    // The same inside the inclusive rectangle (rows Top .. Bottom), clamped
    // into the plane; the rectangle's centre when no pixel reaches Threshold.
    TCentroid CentroidInRect(const TRect& rect, double threshold) const;

    // 0..1: above 0.5 the pixels (x, y) and (x + 1, y + 1) of the 2 x 2 cells
    // at even positions are mostly the brighter pair, below 0.5 the other
    // pair; 0.5 when undecided or too small. BrightOnly looks at 20000 cells
    // and only at those of at least average brightness, else at 5000.
    float BayerLevelScore(bool brightOnly) const;

    // ---- Local measures and diffraction spikes (LocalMeasures.cpp,
    // DiffractionSpikes.cpp) ----
    // Brightest pixels: the first in row order wins ties, and the outputs are
    // left as they were when nothing beats the start value.

    // The largest pixel.
    void FindMaxPixel(int32_t& x, int32_t& y) const;
    // The brightest pixel of the 2 x 2 block with the largest sum (the block
    // at the origin on a plane narrower or lower than 2, read with OutValue).
    void FindMax2x2(int32_t& x, int32_t& y) const;
    // N values of row Y from column X0 into Out, rows and columns reflected
    // at the edges (GetPixelMirrored).
    void ReadRowMirrored(int32_t x0, int32_t y, int32_t n, float* out) const;
    // The robust mean (RobustMeanTercile) of the bilinear values on the
    // ellipse with radii Rx, Ry about (Cx, Cy), leaving out values below 1e-6
    // and so everything outside the plane. OutValue is 0 meanwhile.
    float MeanOnEllipse(double cx, double cy, int32_t rx, int32_t ry);
    // Sum of GetBilinear at (X +- 0.5, Y +- 0.5).
    float Sum2x2At(float x, float y) const;
    // Min(Last + 1, round(4 pi R)) samples of Sum2x2At around the circle of
    // radius R about (Cx, Cy), from angle 0 upwards; returns their number.
    int32_t SampleCircle(double cx, double cy, double r, float* values, int32_t last) const;
    // The six brightest directions on the circle of radius R, each refined by
    // SignalCentroid, into Xs[0..5] and Ys[0..5].
    void FindSixSpikes(double cx, double cy, double r, double* xs, double* ys);
    // The focus figure 0..1 of a Bahtinov mask pattern around the plane's
    // star (1 in focus, 0 when six spikes in two groups of three are not
    // found) and the six spike points in Xs, Ys, which are also marked into
    // the plane (3000 for the first down to 500 for the last).
    double AnalyzeDiffractionSpikes(double frac, double* xs, double* ys);

    // ---- Data bounds (DataBounds.cpp) ----

    // The first column below Limit of row Row whose bits are not all zero
    // (-0.0 counts as data); -1 when none.
    int32_t FirstNonZero(int32_t row, int32_t limit) const;
    // The last column above Width - Limit - 1 with data; -1 when none.
    int32_t LastNonZero(int32_t row, int32_t limit) const;
    // The largest rectangle whose edge rows start and end with data within
    // the outer 0.3 of the smaller side: Out = (left, last row, right, first
    // row) in Left, Top, Right, Bottom. False (and the whole plane) when no
    // rectangle beats the starting area.
    bool FindDataBounds(TRect& out) const;

private:
    bool Inside(int32_t x, int32_t y) const
    {
        return static_cast<uint32_t>(x) < static_cast<uint32_t>(Width) &&
               static_cast<uint32_t>(y) < static_cast<uint32_t>(Height);
    }
    static int32_t ClampCoord(int32_t i, int32_t n)
    {
        if (i >= n) return n - 1;
        return i < 0 ? 0 : i;
    }
    static int32_t NextSerial();
    bool Allocate(int64_t floats);
    void FillTail(int64_t from, int64_t to);

    int64_t capacity_ = 0;
};

// Reflects index I into 0 .. N - 1 about the end elements: -I below 0,
// 2N - 2 - I from N on, then clamped.
inline int32_t MirrorIndex(int32_t i, int32_t n)
{
    const int64_t hi = static_cast<int64_t>(n) - 1;
    int64_t m = i;
    if (m < 0)
        m = -m;
    else if (m > hi)
        m = 2 * hi - m;
    if (m > hi) return static_cast<int32_t>(hi);
    if (m < 0) return 0;
    return static_cast<int32_t>(m);
}

} // namespace ov
