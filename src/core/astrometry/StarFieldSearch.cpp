#include "astrometry/StarFieldSearch.h"

#include "astrometry/PlateSolveFile.h"
#include "astrometry/StarFieldVerification.h"
#include "astrometry/TSegmentFinder.h"
#include "astrometry/TTriangleFinder.h"
#include "base/ImageProgressHook.h"
#include "base/NumericHelpers.h"
#include "base/ParallelFor.h"
#include "base/geometry/AngleUnits.h"
#include "base/image/TAImage.h"
#include "base/options/ProgressHooks.h"
#include "base/options/TOVOptions.h"
#include "base/stars/TStarList.h"
#include "documents/uAstroDoc.h"
#include "vcl/EOrvetica.h"
#include "vcl/Rounding.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <cmath>
#include <memory>
#include <mutex>
#include <thread>

namespace ov {

namespace {

// Rows of trial fields are tried up to this declination near a pole ...
constexpr double kPolarRowLimit = 89.99;
// ... and elsewhere up to this one, less half the field.
constexpr double kRowLimit = 89.0;
// The search starts near a pole when the centre lies beyond this.
constexpr double kPolarSearchDec = 87.0;
// Image stars taken from the document's list.
constexpr int32_t kDocumentStars = 50;
// Catalogue stars marked in the document while the search runs.
constexpr int32_t kInterimStars = 15;
// A trial field with fewer catalogue stars is not scored.
constexpr int32_t kMinFieldStars = 4;
// Below these the segment finder serves: a small rotation or a tight scale.
constexpr double kTriangleMinRotation = 20.5;
constexpr double kTriangleMinSizeError = 0.045;
// The catalogue of the whole image reaches this much beyond its corners.
constexpr double kCatalogueMargin = 1.1;
// A field narrower than an arcminute holds too few stars of the star file
// to be found, and its trial fields would be countless.
constexpr double kMinFieldX = 1.0 / 60.0;

// Settings no search can be run with: a field too narrow or not a number,
// a position off the sky, a region without bounds. The trials of such a
// search would never end.
bool ImpossibleSearch(const TStarFieldSettings& s)
{
    return !(s.FieldX >= kMinFieldX) || !std::isfinite(s.FieldX) || !std::isfinite(s.RA) ||
           !(std::fabs(s.Dec) <= 90.0f) || !std::isfinite(s.SizeRA) || !std::isfinite(s.SizeDec);
}

// The image stars of a search: 10 + clamp(Round(F + 0.1 F^2), 0, 10) for a
// field of F degrees (11 for one degree, 20 from about six).
int32_t ImageStarCount(double fieldX)
{
    return 10 + ClampInt(RoundClamped(fieldX + 0.1 * fieldX * fieldX), 0, 10);
}

// The difference of two RAs folded into 0..180, however many turns apart.
double RADifference(double a, double b)
{
    const double d = std::fmod(std::fabs(a - b), 360.0);
    return d > 180.0 ? 360.0 - d : d;
}

// RA folded into 0..360.
double NormalizeRA(double ra)
{
    ra = std::fmod(ra, 360.0);
    return ra < 0.0 ? ra + 360.0 : ra;
}

// The search job, shared by all workers.
struct TSearchJob
{
    TSearchJob(TAImage& image, TAstroDocument* document, const TStarFieldSettings& settings,
               const TStarList& imageStars, const TPlateSolveFile& file, int32_t threads)
        : Image(image), Document(document), Settings(settings), ImageStars(imageStars), File(file),
          Counter(threads)
    {
    }

    TAImage& Image;
    TAstroDocument* Document;
    const TStarFieldSettings& Settings;
    const TStarList& ImageStars;
    const TPlateSolveFile& File;
    double FieldY = 0.0;
    bool UseTriangles = false;
    std::thread::id CallingThread = std::this_thread::get_id();
    std::atomic<bool> Aborted{false};
    TSyncCounter Counter;

    // Guarded by Lock, as are the image's solution and the document.
    std::mutex Lock;
    double BestScore = 0.0;
    bool Found = false;
    bool DisplayPending = false;
    TStarList Result;
};

// What one worker owns: its finders, lists and query.
struct TWorkerState
{
    explicit TWorkerState(const TSearchJob& job)
        : Segments(std::make_unique<TSegmentFinder>()),
          Triangles(job.UseTriangles ? std::make_unique<TTriangleFinder>() : nullptr),
          Query(std::make_unique<TPlateSolveQueryNew>(job.File))
    {
    }

    std::unique_ptr<TSegmentFinder> Segments;
    std::unique_ptr<TTriangleFinder> Triangles;
    std::unique_ptr<TPlateSolveQueryNew> Query;
    TStarList Field;
    TStarList Matched;
};

// How far a projected image star may lie from a catalogue star and still
// land on it, pixels.
float FinderTolerance(int32_t w, int32_t h)
{
    return static_cast<float>((w + h) / 1200.0 + 1.0);
}

// What a finder is prepared and searched with for one trial field.
struct TFinderLimits
{
    float ScaleMin;
    float ScaleMax;
    // Segments and triangle sides from 0.4 of the image's shorter side ...
    float MinLength;
    // ... up to the extent of the image stars at the largest scale.
    float MaxLengthB;
    float Tolerance;
};

// Loads the image stars about the image centre as set A and the field's
// catalogue stars as set B.
TFinderLimits LoadFinder(TPatternFinder& finder, const TStarList& imageStars, const TStarList& field,
                         int32_t w, int32_t h, int32_t n, double sizeErrorRel)
{
    for (int32_t i = 0; i < imageStars.Count(); ++i) {
        const TStarItem& s = *imageStars.GetItem(i);
        finder.AddStarA(static_cast<float>(s.Xc - w / 2.0), static_cast<float>(s.Yc - h / 2.0), i);
    }
    for (int32_t i = 0; i < field.Count(); ++i)
        finder.AddStarB(field.GetItem(i)->Xc, field.GetItem(i)->Yc, i);
    const double scaleMax = std::min(sizeErrorRel + 1.0, 5.0);
    return {static_cast<float>(std::max(1.0 - sizeErrorRel, 0.2)), static_cast<float>(scaleMax),
            static_cast<float>(0.4 * std::min(w, h)),
            static_cast<float>(imageStars.Extent(n) * scaleMax + 9.9), FinderTolerance(w, h)};
}

// The image stars of the finder's pairs with the RA and Dec of their
// catalogue stars; pairs of the stars a finder adds to small sets are left out.
void MatchedPairs(const TPatternFinder& finder, const TStarList& imageStars, const TStarList& field,
                  TStarList& matched)
{
    matched.Clear();
    for (int32_t i = 0; i < finder.Pairs.Count; ++i) {
        const TStarItem* a = imageStars.GetItem(finder.Pairs.A[i]);
        const TStarItem* b = field.GetItem(finder.Pairs.B[i]);
        if (a != nullptr && b != nullptr) matched.AddStarRaDec(a->Xc, a->Yc, b->RA, b->Dec);
    }
}

// The catalogue stars of the best field, brightest first, as measured stars
// of the document where they fall inside the image (GUI thread, in the lock).
void ShowInterimResult(TSearchJob& job)
{
    TAstroDocument& document = *job.Document;
    job.Result.SortByFlux();
    document.ClearFoundStars();
    int32_t shown = 0;
    for (const TStarItem& s : job.Result.Items()) {
        if (shown >= kInterimStars) break;
        double x, y;
        job.Image.SkyToPixelDeg(s.RA, s.Dec, x, y);
        if (x < 0.0 || y < 0.0 || x >= job.Image.Width() || y >= job.Image.Height()) continue;
        document.AddStarAt(RoundClamped(x), RoundClamped(y));
        ++shown;
    }
    document.RedrawView();
    job.DisplayPending = false;
}

// The catalogue stars about (RA, Dec) out to the corners of an image of FX x
// FY degrees, with some margin for the size error, as deep as the file gives
// a field of a quarter of the image: the given stars reach deeper than the
// stars of a trial field, which is 1.5 times the image each way and thus
// shallower. A fit of the pairs of a trial field's stars alone leaves the
// corners of a wide image seconds of arc off where the given stars' own
// catalogue stars would put them.
void ImageCatalogue(double ra, double dec, double fx, double fy, TPlateSolveQueryNew& query, TStarList& list)
{
    list.Clear();
    query.Len = 0;
    const double radius = std::hypot(fx, fy) / 2.0 * kCatalogueMargin;
    const double magLimit = PlateSolveLimitMagnitude(fx / 2.0, fy / 2.0);
    const double edge = std::min(std::fabs(dec) + radius, 90.0);
    std::array<TRARange, 2> ranges;
    const int32_t rangeCount = PlateSolveRaRanges(NormalizeRA(ra), 2.0 * radius, std::cos(edge * kRadPerDeg),
                                                  std::fabs(dec) + radius >= 90.0, ranges);
    const double decMin = dec - radius, decMax = dec + radius;
    const int32_t lastBand = PlateSolveDecZone(decMax);
    for (int32_t band = PlateSolveDecZone(decMin); band <= lastBand; ++band)
        for (int32_t r = 0; r < rangeCount; ++r)
            query.ScanZone(band, ranges[r].From, ranges[r].To, decMin, decMax, magLimit);
    for (int32_t i = 0; i < query.Len; ++i) {
        double a, d, m;
        query.GetStar(i, a, d, m);
        TStarItem& star = *list.GetItem(list.AddStarRaDec(0.0, 0.0, a, d));
        star.Mag = m;
        star.HasMag = true;
        star.Flux = 1000.0 - m;
    }
}

// One scored trial field: a better one becomes the image's solution once its
// fit shows it is no chance alignment.
void TakeField(TSearchJob& job, TWorkerState& state, const TPatternFinder& finder, double score,
               bool isCaller)
{
    std::lock_guard lock(job.Lock);
    if (score > job.BestScore) {
        MatchedPairs(finder, job.ImageStars, state.Field, state.Matched);
        TFieldCheck check;
        check.Width = job.Image.Width();
        check.Height = job.Image.Height();
        check.MinStars = RoundClamped(job.Settings.MinStars);
        check.Tolerance = FinderTolerance(check.Width, check.Height);
        TFieldVerdict verdict = VerifyStarField(state.Matched, job.ImageStars, state.Field, check);
        if (verdict.Pairs > 0) {
            // The trial field's stars cover the image only as far as the
            // trial lay over it: the pairs are made again against the stars
            // about the image's centre as solved, over its whole diagonal.
            // A field whose given stars the trial field left uncovered may
            // prove itself only so.
            double ra, dec;
            verdict.Plate.PixelToSky(check.Width / 2.0, check.Height / 2.0, ra, dec);
            TStarList around;
            ImageCatalogue(ra, dec, job.Settings.FieldX, job.FieldY, *state.Query, around);
            const TFieldVerdict whole = VerifyStarField(state.Matched, job.ImageStars, around, check);
            if (whole.Accepted) verdict = whole;
        }
        if (verdict.Accepted && job.Image.Wcs.SetFromAffine(verdict.Plate)) {
            job.Image.HasWcs = true;
            job.Found = true;
            job.BestScore = score;
            job.DisplayPending = true;
            state.Field.CopyTo(job.Result);
        }
    }
    if (job.DisplayPending && isCaller && job.Document != nullptr) ShowInterimResult(job);
}

double ScoreField(const TSearchJob& job, TWorkerState& state, const TPatternFinder*& finder)
{
    const TStarFieldSettings& s = job.Settings;
    const int32_t w = job.Image.Width(), h = job.Image.Height();
    const int32_t n = job.ImageStars.Count();
    if (job.UseTriangles) {
        finder = state.Triangles.get();
        return job.ImageStars.TriangleScore(*state.Triangles, state.Field, w, h, n, s.MaxRotation,
                                            s.SizeErrorRel, s.FlippedMode == 2, s.MeridianFlip);
    }
    finder = state.Segments.get();
    return job.ImageStars.SegmentScore(*state.Segments, state.Field, w, h, n, s.MaxRotation, s.SizeErrorRel,
                                       s.MeridianFlip);
}

// The trial fields of one row, alternately east and west of the centre.
void SearchRow(TSearchJob& job, TWorkerState& state, int32_t row, double dr, bool isCaller)
{
    const TStarFieldSettings& s = job.Settings;
    const double step = s.FieldX / 2.0 / std::cos(dr * kRadPerDeg);
    const double rowStep = job.FieldY / 2.0;
    const int32_t rows = RoundClamped(s.SizeDec / rowStep);
    // Near a pole one step can be almost the whole circle: the trials then
    // never meet on the far side, so a row is bounded by the trials that
    // cover its RA range.
    const int32_t maxTrials = 2 * TruncSafe(std::ceil(std::min<double>(s.SizeRA, 360.0) / (2.0 * step))) + 1;
    double previous = -0.05;
    for (int32_t v = 1; v <= maxTrials; ++v) {
        if (s.ShowProgress && isCaller && !ImageProgress(rows, row - 1, 0, 1)) job.Aborted = true;
        if (job.Aborted) return;
        const double offset = step * (v / 2);
        const double ra = v % 2 == 1 ? s.RA + offset : s.RA - offset;
        const double c = RADifference(ra, s.RA);
        if (c > s.SizeRA / 2.0 || c < previous) return;
        previous = c - 0.05 * step;
        PlateSolveMatchField(-1, NormalizeRA(ra), dr, s.FieldX, job.FieldY, job.Image.Width(),
                             job.Image.Height(), s.PixelRatio, s.FlippedMode != 0, *state.Query, state.Field);
        if (state.Field.Count() < kMinFieldStars) continue;
        const TPatternFinder* finder = nullptr;
        const double score = ScoreField(job, state, finder);
        TakeField(job, state, *finder, score, isCaller);
    }
}

void Worker(TSearchJob& job)
{
    try {
        const TStarFieldSettings& s = job.Settings;
        const bool isCaller = std::this_thread::get_id() == job.CallingThread;
        TWorkerState state(job);
        const double rowStep = job.FieldY / 2.0;
        const double limit =
            std::fabs(s.Dec) > kPolarSearchDec ? job.FieldY / 2.0 + kPolarRowLimit : kRowLimit;
        for (int32_t row = job.Counter.NextIndex(); !job.Aborted; row = job.Counter.NextIndex()) {
            const double shift = rowStep * (row / 2);
            const double dr = row % 2 == 0 ? s.Dec - shift : s.Dec + shift;
            if (std::fabs(dr - s.Dec) > s.SizeDec / 2.0) return;
            // Half a turn away both rows of a step lie beyond the poles, and
            // so do all later ones.
            if (shift > 180.0 + job.FieldY) return;
            if (dr > limit - job.FieldY / 2.0 || dr < -limit + job.FieldY / 2.0) continue;
            SearchRow(job, state, row, dr, isCaller);
        }
    } catch (...) {
        // The other workers stop at their next trial; the parallel call
        // raises the first exception once all have ended.
        job.Aborted = true;
        throw;
    }
}

// The image stars of the search, brightest first.
std::unique_ptr<TStarList> SearchStars(const TAImage& image, TAstroDocument* document,
                                       const TStarFieldSettings& settings)
{
    if (settings.UseDocumentStars && document != nullptr) {
        auto stars = std::make_unique<TStarList>();
        document->Stars.CopyTo(*stars);
        stars->SortByFlux();
        stars->Truncate(kDocumentStars);
        return stars;
    }
    return image.FindMeasuredStars(ImageStarCount(settings.FieldX), false);
}

} // namespace

bool FindStarField(TAImage& image, TAstroDocument* document, const TStarFieldSettings& settings,
                   float& scoreOut)
{
    const TPlateSolveFile& file = SharedPlateSolveFile();
    if (settings.SizeErrorRel > 1.0f) throw EOrvetica("sizeErrorRel");
    if (ImpossibleSearch(settings)) {
        scoreOut = 0.0f;
        return false;
    }
    scoreOut = settings.MinStars - 0.5f;

    const std::unique_ptr<TStarList> stars = SearchStars(image, document, settings);
    GlobalOptions.Debug.LastStarsPlateSolve = stars->Count();
    if (stars->Count() < RoundClamped(settings.MinStars)) return false;

    const int32_t threads = std::max(GlobalOptions.PlateSolve.CPUCores, 1);
    TSearchJob job(image, document, settings, *stars, file, threads);
    job.FieldY = settings.FieldX * static_cast<double>(image.Height()) / image.Width();
    job.BestScore = settings.MinStars - 0.5;
    job.UseTriangles =
        !(settings.MaxRotation < kTriangleMinRotation || settings.SizeErrorRel < kTriangleMinSizeError) ||
        settings.FlippedMode == 2;
    // Row 0 is not used: the rows are numbered from 1.
    job.Counter.NextIndex();
    TSyncCounter::ParCall(job.Counter, [&job] { Worker(job); });

    if (settings.ShowProgress) ProgressHookClear();
    scoreOut = 0.0f;
    if (!job.Found || job.Aborted) return false;
    scoreOut = static_cast<float>(job.BestScore);
    if (document != nullptr) {
        document->SetAstrometryAllowed(true);
        document->ClearFoundStars();
        document->RedrawView();
    }
    return true;
}

void PlateSolveMatchField(int32_t maxStars, double ra, double dr, double fx, double fy, int32_t w, int32_t h,
                          double pixelRatio, bool flipped, TPlateSolveQueryNew& query, TStarList& list)
{
    list.Clear();
    if (maxStars <= 0) maxStars = RoundClamped(fx * 3.0) + 70;
    const double sx = w / fx;
    const double sy = h / fy * pixelRatio;
    fx *= 1.5;
    fy *= 1.5;
    query.Query(RoundClamped(maxStars * 1.8), ra, dr, fx, fy);
    const double sinD = std::sin(dr * kRadPerDeg), cosD = std::cos(dr * kRadPerDeg);
    for (int32_t i = 0; i < query.Len && list.Count() < maxStars; ++i) {
        double a, d, m;
        query.GetStar(i, a, d, m);
        const double da = (a - ra) * kRadPerDeg;
        const double sd = std::sin(d * kRadPerDeg), cd = std::cos(d * kRadPerDeg);
        const double xi = -cd * std::sin(da) * kDegPerRad;
        const double eta = (sd * cosD - cd * std::cos(da) * sinD) * kDegPerRad;
        if (std::fabs(xi) > fx / 2.0 || std::fabs(eta) > fy / 2.0) continue;
        const double x = xi * sx;
        const double y = flipped ? -eta * sy : eta * sy;
        TStarItem& star = *list.GetItem(list.AddStarRaDec(x, y, a, d));
        star.HasRADec = true;
        star.Mag = m;
        star.HasMag = true;
        star.Flux = 1000.0 - m;
    }
}

double TStarList::SegmentScore(TSegmentFinder& finder, const TStarList& field, int32_t w, int32_t h,
                               int32_t n, double maxRotation, double sizeErrorRel, bool allowFlip) const
{
    finder.Clear();
    const TFinderLimits l = LoadFinder(finder, *this, field, w, h, n, sizeErrorRel);
    finder.Prepare(n, l.MinLength, std::max(3 * n, 25), l.MinLength, l.MaxLengthB,
                   static_cast<float>(maxRotation), l.Tolerance);
    finder.Find(l.ScaleMin, l.ScaleMax, allowFlip);
    return finder.Score;
}

double TStarList::TriangleScore(TTriangleFinder& finder, TStarList& field, int32_t w, int32_t h, int32_t n,
                                double maxRotation, double sizeErrorRel, bool mirror, bool allowFlip) const
{
    field.SortByFlux();
    finder.Clear();
    finder.Mirror = mirror;
    const TFinderLimits l = LoadFinder(finder, *this, field, w, h, n, sizeErrorRel);
    finder.Prepare(n, l.MinLength, std::max(3 * n, 25), l.MinLength, l.MaxLengthB,
                   static_cast<float>(maxRotation), l.Tolerance);
    finder.Find(l.ScaleMin, l.ScaleMax, static_cast<float>(maxRotation), l.Tolerance, allowFlip, false, true);
    return finder.Score;
}

TStarFieldSettings PlateSolveSettings(double fieldX, double ra, double dec, double sizeRA, double sizeDec,
                                      double minStars)
{
    const TPlateSolveOptions& options = GlobalOptions.PlateSolve;
    TStarFieldSettings settings;
    settings.FieldX = static_cast<float>(fieldX);
    settings.SizeErrorRel = static_cast<float>(options.ErrorPercX / 100.0);
    settings.MaxRotation = static_cast<float>(options.ErrorRot);
    settings.PixelRatio = static_cast<float>(options.PixelRatio);
    settings.FlippedMode = options.FlippedMode;
    settings.MeridianFlip = options.MeridianFlip;
    settings.RA = static_cast<float>(ra);
    settings.Dec = static_cast<float>(dec);
    settings.SizeRA = static_cast<float>(sizeRA);
    settings.SizeDec = static_cast<float>(sizeDec);
    settings.MinStars = static_cast<float>(minStars);
    return settings;
}

bool TAImage::PlateSolve(double ra, double dec, double sizeRA, double sizeDec, double minStars)
{
    float score;
    return FindStarField(
        *this, nullptr,
        PlateSolveSettings(GlobalOptions.PlateSolve.FieldX / 60.0, ra, dec, sizeRA, sizeDec, minStars),
        score);
}

} // namespace ov
