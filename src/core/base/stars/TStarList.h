#pragma once

#include "base/stars/TStarItem.h"

#include <cstdint>
#include <span>
#include <vector>

namespace ov {

struct TPoly2D;
class TSegmentFinder;
class TTriangleFinder;

// The star list passed between detection, measurement, the star window,
// star files, matching and photometry. It owns its records, stored
// contiguously and moved whole; each added record takes the next serial
// number. No lock: one thread uses a list at a time.
//
//   TStarList stars;
//   stars.AddPixelStar(120, 80, 6, 1, 10, kStarNotGiven);
//   stars.SortByFlux();           // brightest first
//   stars.RemoveOverlapping();    // the brighter of two blended stars stays
//   stars.SpreadStars(20, w, h);  // the best stars of every part come first
//   stars.Truncate(20);
//
// Index arguments out of range change nothing; lookups answer null, -1 or
// false. Deleting loops walk from the last record to the first.
class TStarList
{
public:
    static constexpr int32_t kInitialCapacity = 20;

    // The serial number the next added record receives.
    int32_t NextSerial = 1;
    // The leading records batch photometry treats as its template stars.
    int32_t TemplateCount = 0;
    // The star waiting for catalogue data from the atlas; -1 when none.
    int32_t PendingIndex = -1;
    // Image pixels to catalogue pixels: x' = A x + B y + C, y' = D x + E y + F.
    double Transform[6] = {};
    // Quality of the last catalogue match, at most 1.
    double MatchQuality = 0.0;

    TStarList();

    int32_t Count() const { return static_cast<int32_t>(items_.size()); }
    // Room before the next doubling; never shrinks.
    int32_t Capacity() const { return capacity_; }
    std::span<TStarItem> Items() { return items_; }
    std::span<const TStarItem> Items() const { return items_; }
    // The record in place; null outside 0 .. Count - 1.
    TStarItem* GetItem(int32_t i);
    const TStarItem* GetItem(int32_t i) const;
    // Round(Xc), Round(Yc) when both are above 0, else X, Y; false only for
    // an index out of range.
    bool GetPeakPosition(int32_t i, int32_t& column, int32_t& row) const;

    // --- Building ---

    // Count 0 and serials from 1 again; capacity and the other fields stay.
    void Clear();
    // Destination cleared, then a copy of every record in order (renumbered
    // from 1), and TemplateCount.
    void CopyTo(TStarList& destination) const;
    // Appends copies of all records of Source.
    void AddList(const TStarList& source);
    // Appends a copy with the next serial number; returns its index.
    int32_t Add(const TStarItem& star);
    // TStarItem::Init, then Add.
    int32_t AddPixelStar(int32_t column, int32_t row, int32_t aperture, int32_t gap, int32_t ring,
                         double background);
    // A record at the rounded position with aperture, gap, ring and
    // background 0, then Xc, Yc, RA, Dec and AstroRef set (HasRADec stays false).
    int32_t AddStarRaDec(double xc, double yc, double ra, double dec);
    // A star within 2.2 pixels of the record's Xc, Yc (square test) is
    // deleted and the result is false; otherwise the record is added (true).
    bool ToggleStar(const TStarItem& star);

    // --- Deleting ---

    void Delete(int32_t i);
    // Keeps the first N when 0 <= N < Count.
    void Truncate(int32_t n);
    // Deletes the star FindNearInt finds; true when one was deleted.
    bool DeleteNear(int32_t column, int32_t row, int32_t tolerance);
    void DeleteBelowSNR(double t);
    // Deletes the stars whose X lies outside X1..X2 or Y outside Y1..Y2;
    // returns how many.
    int32_t KeepInsideRect(int32_t x1, int32_t x2, int32_t y1, int32_t y2);
    // Deletes the stars with X in X1..X2 and Y in Y1..Y2; returns how many.
    int32_t DeleteInsideRect(int32_t x1, int32_t x2, int32_t y1, int32_t y2);
    // Removes the records whose Flux is negative, keeping the order.
    void Pack();
    // Of two stars closer than the mean of their FWHM (within 6 pixels in
    // both axes) the later is removed; among the first 50,000 stars. Sort by
    // Flux first so that the brighter star stays.
    void RemoveOverlapping();
    // Deletes the last star of the quadrant that holds most of the first
    // 1000 stars; nothing under 4 stars.
    void DeleteFromCrowdedQuadrant(int32_t width, int32_t height);

    // --- Searching ---

    // The first star with |X - Column| and |Y - Row| within Tolerance; -1.
    int32_t FindNearInt(int32_t column, int32_t row, int32_t tolerance) const;
    // The same on Xc, Yc.
    int32_t FindNear(double x, double y, double tolerance) const;
    // Among the first N stars (all for N <= 0) the nearest strictly within
    // Radius, the first on ties; -1 when none.
    int32_t FindNearest(double x, double y, double radius, int32_t n) const;

    // --- Flags ---

    // Some star has BV below 10.
    bool HasColorIndices() const;
    bool HasCoordinates() const;
    int32_t CountAstrometricRefs() const;
    int32_t CountPhotometricRefs() const;
    // The first star that is no reference of either kind; -1.
    int32_t FirstNonReference() const;
    void SelectOnly(int32_t i);
    // Highlighted for that star only; true when some star was highlighted
    // before.
    bool HighlightOnly(int32_t i);

    // --- Sorting: descending, quicksort with the middle pivot (not stable) ---

    void SortByFlux();
    void SortByFWHM();
    void SortByRoundness();
    void SortByPSNR();

    // --- Spread selection: the strongest stars of every part of the image
    // first. The surplus stars of each cell get their Flux lowered (and keep
    // it), then the list is sorted by Flux. ---

    // 0..3: (x >= width/2) + 2 (y >= height/2).
    static int32_t ImageQuadrant(double x, double y, int32_t width, int32_t height);
    // 0..8 and 0..15 over a 3 x 3 and a 4 x 4 grid.
    static int32_t ImageNinth(double x, double y, int32_t width, int32_t height);
    static int32_t ImageSixteenth(double x, double y, int32_t width, int32_t height);
    // From 8 stars: beyond the first max(K, 4) of a quadrant Flux x 0.0001.
    void SpreadOverQuadrants(int32_t k, int32_t width, int32_t height);
    // Above 11 stars: beyond max(K, 2) of a ninth, x 0.01 per further star.
    void SpreadOverNinths(int32_t k, int32_t width, int32_t height);
    // From 20 stars, as the ninths over sixteenths.
    void SpreadOverSixteenths(int32_t k, int32_t width, int32_t height);
    // Chooses the cells and K for a caller that keeps N stars.
    void SpreadStars(int32_t n, int32_t width, int32_t height);

    // --- Geometry ---

    // Xc -> width - 1 - Xc and X -> width - X - 1 (vertically the same with
    // the height).
    void Mirror(bool horizontal, bool vertical, int32_t width, int32_t height);
    // Adds the offset to Xc and Yc only.
    void Shift(double dx, double dy);
    // Extremes of Xc and Yc over the first N stars; false when none counts.
    bool GetBounds(int32_t n, double& minX, double& maxX, double& minY, double& maxY) const;
    // The diagonal of the box of the first N stars; 0 under two stars.
    double Extent(int32_t n) const;
    // Shifts the list so that every star keeps Margin pixels from the edges;
    // a list too wide for that is centred in that axis.
    void ShiftInsideImage(int32_t width, int32_t height, int32_t margin);

    // --- Statistics ---

    // Mean SN of the first N stars; 0 for none.
    double MeanSNR(int32_t n) const;
    // Means of FWHM, Roundness, SN and PSNR; all 0 for an empty list.
    void AverageShape(double& fwhm, double& roundness, double& sn, double& psnr) const;

    // --- Matching with a catalogue or another list (StarListMatching.cpp) ---
    // This list holds image stars; a catalogue list holds catalogue stars
    // projected onto the image (Xc, Yc) with RA, Dec, Mag, BV and Name,
    // sorted by brightness (Flux).

    // Identifies the stars with the catalogue by an affine transform from
    // triples of the brightest stars of both; the shape limits are 0.48..2.1
    // when Wide, else 0.75..1.333. On success Transform and MatchQuality hold
    // the transform from this list to the catalogue, the matched stars get
    // the data of Full (CopyCatalogDataByTransform), and the result is true.
    // Fewer than 5 stars: false, the stars untouched; otherwise AstroRef and
    // PhotoRef are cleared first.
    bool MatchCatalogByTriples(const TStarList& catalogue, const TStarList& full, double tolerance,
                               bool wide);
    // Each star mapped through x' = A x + B y + C, y' = D x + E y + F takes
    // RA, Dec, Mag, BV and Name of the nearest catalogue star within
    // Tolerance, with HasRADec, HasMag, AstroRef and PhotoRef set.
    void CopyCatalogDataByTransform(const TStarList& catalogue, double a, double b, double c, double d,
                                    double e, double f, double tolerance);
    // The star nearest to (RA, Dec) by the flat-sky distance (degrees),
    // strictly within Radius, among those within 0.001 degree in Dec; the
    // first on ties; -1 when none.
    int32_t FindNearestRaDec(double ra, double dec, double radius) const;
    // Each star takes the data of the catalogue star FindNearestRaDec finds
    // for its RA and Dec; true when one did.
    bool CopyCatalogDataByRaDec(const TStarList& catalogue, double radius);
    // The smallest distance of (X, Y) from a star's Xc, Yc; 1e12 when empty.
    double MinDistanceTo(double x, double y) const;
    // The shift (Dx, Dy) that lays Other's stars onto this list's: of the
    // shifts from a star of Other to a star of this list up to MaxDistance
    // long, the one under which most of Other's stars come within a pixel of
    // a star of this list, then the one of the brighter pair (SN) and the
    // shorter shift. Score counts those stars plus (SN + SN - 2 d + 50) /
    // 1000; 0, with the shift (0, 0), when no shift brings a star onto
    // another. IndexThis and IndexOther name the pair that defines it (the
    // last stars when none).
    void FindBestShift(const TStarList& other, double maxDistance, double& dx, double& dy, double& score,
                       int32_t& indexThis, int32_t& indexOther) const;
    // The median EPos of the astrometric references; 1 under two of them.
    double MedianRefValue() const;
    // The EPos of the astrometric references interpolated at (X, Y) by
    // inverse squared distance; 0 without references.
    double InterpolateRefValue(double x, double y) const;

    // --- Alignment of two lists (StarListAlignment.cpp) ---
    // This list is set A, Other set B; the transform maps A onto B.

    // The segment finder over the first N (at most 35) stars of both, their
    // positions taken from the origin of OriginMode (0: (0, 0); 1: (W div 2,
    // H div 2); 2: ((W - 1) / 2, (H - 1) / 2)), with a scale within
    // ScalePercent and a turn within MaxRotation degrees. True, with the
    // refined transform X' = E x + H y + TX, Y' = -H x + E y + TY about the
    // origin, when the score exceeds 3.5 (count - 0.5 for lists of 1 to 3
    // stars each).
    bool MatchSegments(const TStarList& other, int32_t w, int32_t h, int32_t n, float maxRotation,
                       int32_t originMode, int32_t scalePercent, float& tx, float& ty, float& e,
                       float& hOut) const;
    // The triangle finder over the first N (at most 100; 35 for triangles)
    // stars of both at their positions; W or H <= 0 takes the sizes from the
    // lists' extents. A score above 4.5 is returned with P and Q (new x, new
    // y) set: order 0 the refined similarity in pixel units, 1..3 a fit of
    // the matched pairs in P's normalised units of order 1 for a score below
    // 7.5, at most 2 below 11.5, else Order. Otherwise 0, P and Q untouched.
    double MatchTriangles(const TStarList& other, int32_t w, int32_t h, int32_t n, float maxRotation,
                          int32_t scalePercent, int32_t order, TPoly2D& p, TPoly2D& q) const;
    // Identifies the stars with a catalogue list by the segment finder (any
    // rotation, a scale within 1.5, a turned field allowed) and copies the
    // catalogue data within MaxDistance pixels; false under 5 stars in
    // either list or without a match. AstroRef and PhotoRef are cleared
    // first (with 5 stars or more).
    bool MatchToCatalog(const TStarList& catalogue, double maxDistance);

    // --- Scores of a star-field search (StarFieldSearch.cpp) ---
    // This list holds the image stars of an image of W x H pixels, Field the
    // catalogue stars of one trial field in pixels about its centre. The
    // finder is loaded with this list's stars about the image centre and
    // Field's, searches scales within SizeErrorRel and turns within
    // MaxRotation over the first N image stars, and its score is returned
    // (its pairs then name this list's and Field's stars).

    double SegmentScore(TSegmentFinder& finder, const TStarList& field, int32_t w, int32_t h, int32_t n,
                        double maxRotation, double sizeErrorRel, bool allowFlip) const;
    // The same by triangles; Field is sorted by Flux first. Mirror matches a
    // mirrored field too.
    double TriangleScore(TTriangleFinder& finder, TStarList& field, int32_t w, int32_t h, int32_t n,
                         double maxRotation, double sizeErrorRel, bool mirror, bool allowFlip) const;

    // Checks deleting and packing; raises "Test list 1" .. "Test list 4".
    static void SelfTest();

private:
    // AstroRef and PhotoRef of every star off, before a catalogue match.
    void ClearReferenceFlags();

    std::vector<TStarItem> items_;
    int32_t capacity_ = kInitialCapacity;

    template <typename Key> void SortDescending(Key key);
    // The stars of each cell, in list order, from the (Keep + 1)-th on, get
    // Flux multiplied by a factor that is itself multiplied by Step for every
    // further star (Compound), or by Step once (not Compound).
    template <typename Cell> void LowerSurplus(int32_t keep, double step, bool compound, Cell cell);
};

} // namespace ov
