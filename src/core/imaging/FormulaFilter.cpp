/*
 * Runs user-written formulas over image planes and masks, several rows at a time on worker
 * threads. A formula text is split into one formula per colour plane, compiled once, and copied
 * into each worker, which evaluates its rows in short runs of lanes. Errors travel as short texts:
 * an empty string means no error was recorded, otherwise it names a syntax error, a failed
 * evaluation or a cancel. The workers share one outcome object that holds the first error and
 * makes the others stop. Compilation must come before the copies are made, and the formulas must
 * read pixels that the run itself does not overwrite.
 */
#include "imaging/FormulaFilter.h"

#include "base/image/TAImage.h"
#include "base/image/TAMask.h"
#include "base/image/TBWImage.h"
#include "imaging/OperationFrame.h"
#include "imaging/TMathCompiler.h"
#include "vcl/Rounding.h"
#include "vcl/TextHelpers.h"

#include <algorithm>
#include <atomic>
#include <memory>

namespace ov {

namespace {

constexpr const char* kSyntax = "Syntax";
constexpr const char* kMath = "Math";
constexpr const char* kStop = "Stop";

// The result of a run shared by its workers: the first error wins, and every
// worker stops at its next row once there is one.
class TRunOutcome
{
public:
    // Keeps the pointer and not a copy, so Text must outlive the run; the callers here pass the
    // constants above. The exchange succeeds while the pointer is still null, so a later error
    // cannot replace the first.
    void Fail(const char* text)
    {
        const char* none = nullptr;
        first_.compare_exchange_strong(none, text, std::memory_order_acq_rel);
    }
    bool Failed() const { return first_.load(std::memory_order_acquire) != nullptr; }
    // Empty when no worker has failed, which callers take as success.
    std::string Text() const
    {
        const char* t = first_.load(std::memory_order_acquire);
        return t != nullptr ? t : "";
    }

private:
    std::atomic<const char*> first_{nullptr};
};

// Ends a worker's row loop once the run has an outcome.
struct TStopWorker
{
};

// Stands in for a missing plane or mask, so a formula that names one reads 0 and needs no special
// case.
const float kZeroLanes[kMathLanes] = {};

// One buffer per per-pixel variable, for values that cannot be read in place.
struct TLaneBuffers
{
    float V[kMathLanes], Vr[kMathLanes], Vg[kMathLanes], Vb[kMathLanes], M[kMathLanes];
    float V2[kMathLanes], Vr2[kMathLanes], Vg2[kMathLanes], Vb2[kMathLanes];
};

// The planes the per-pixel variables read (null: 0) on a target of Width x
// Height.
struct TPlaneSources
{
    // Size of the target. A plane of the same size can be read in place, since x and y then
    // address the same pixel in both.
    int32_t Width;
    int32_t Height;
    const TBWImage* V;
    const TBWImage* Vr;
    const TBWImage* Vg;
    const TBWImage* Vb;
    const TBWImage* V2;
    const TBWImage* Vr2;
    const TBWImage* Vg2;
    const TBWImage* Vb2;

    // N values of row Y from column X: in place when the plane has the
    // target's size, else read with its out-of-range value into Buffer.
    const float* Read(const TBWImage* plane, int32_t x, int32_t y, int32_t n, float* buffer) const
    {
        if (plane == nullptr) return kZeroLanes;
        if (plane->Width == Width && plane->Height == Height && plane->Data != nullptr)
            return plane->PixelPtr(x, y);
        // A plane of another size may end before column x + n - 1, so its values are fetched one
        // at a time.
        for (int32_t i = 0; i < n; ++i)
            buffer[i] = plane->GetPixel(x + i, y);
        return buffer;
    }

    // The result may point into B, so it holds until the next call with the same buffers; each
    // worker therefore owns a set. M is passed through as it is.
    TMathLanes LanesAt(int32_t x, int32_t y, int32_t n, TLaneBuffers& b, const float* m) const
    {
        return TMathLanes{Read(V, x, y, n, b.V),
                          Read(Vr, x, y, n, b.Vr),
                          Read(Vg, x, y, n, b.Vg),
                          Read(Vb, x, y, n, b.Vb),
                          m,
                          Read(V2, x, y, n, b.V2),
                          Read(Vr2, x, y, n, b.Vr2),
                          Read(Vg2, x, y, n, b.Vg2),
                          Read(Vb2, x, y, n, b.Vb2)};
    }
};

// Evaluates columns Left .. Right of row Y in runs of lanes: Store(x, n,
// results) after each run. False at the first run that fails.
template <class LanesFn, class StoreFn>
bool EvaluateRow(TMathCompiler& machine, int32_t y, int32_t left, int32_t right, LanesFn&& lanesAt,
                 StoreFn&& store)
{
    machine.Y = y;
    for (int32_t x = left; x <= right; x += kMathLanes) {
        // The last run is cut to the columns left: were kMathLanes 8, columns 0 to 9 would run as
        // 8 and then 2. Store must write n values and no more.
        const int32_t n = std::min(kMathLanes, right - x + 1);
        // Runs already stored to the left in this row stay written when a later one fails.
        if (!machine.RunLanes(x, n, lanesAt(x, n))) return false;
        store(x, n, machine.LaneResults());
    }
    return true;
}

std::string_view TrimLeftText(std::string_view text)
{
    size_t i = 0;
    // The cast keeps bytes above 127 from turning negative where char is signed, which would count
    // them as blanks.
    while (i < text.size() && static_cast<unsigned char>(text[i]) <= 32)
        ++i;
    return text.substr(i);
}

// A blank part becomes the formula "v", which leaves its plane as the source has it.
std::string OrPlain(std::string_view formula)
{
    return TextIsBlank(formula) ? std::string("v") : std::string(formula);
}

} // namespace

TFormulaStats FormulaStatsOf(const TAImage& image)
{
    return TFormulaStats{image.Minimum, image.Maximum, image.Background, image.BlackLevel(),
                         image.WhiteLevel()};
}

std::string FormulaFilterBW(TBWImage& dest, const TBWImage& source, const TAImage& sourceImage,
                            const TFormulaStats& stats, const TBWImage* second, const TAImage* secondImage,
                            const TFormulaStats& stats2, std::string_view formula)
{
    // The identity formula needs no evaluation, so it is answered by a copy before the size check
    // and before any compiling.
    if (TrimText(formula) == "v") {
        source.CopyDataTo(dest);
        return {};
    }
    // Planes of different sizes are left alone and no error text is given.
    if (!dest.SameSize(source)) return {};

    TRunOutcome outcome;
    TMathCompiler prototype;
    if (!prototype.Compile(formula)) {
        outcome.Fail(kSyntax);
    } else {
        prototype.Plane = &source;
        prototype.DimX = dest.Width;
        prototype.DimY = dest.Height;
        prototype.Stats = stats;
        prototype.Stats2 = stats2;
        // On a colour image vr, vg and vb read the three planes, with green held in Main. On a
        // grey one all three read the plane being processed.
        const bool color = sourceImage.IsColor();
        const bool color2 = secondImage != nullptr && secondImage->IsColor();
        const TPlaneSources from{dest.Width,
                                 dest.Height,
                                 &source,
                                 color ? sourceImage.Red.get() : &source,
                                 color ? sourceImage.Main.get() : &source,
                                 color ? sourceImage.Blue.get() : &source,
                                 second,
                                 second != nullptr && color2 ? secondImage->Red.get() : second,
                                 second != nullptr && color2 ? secondImage->Main.get() : second,
                                 second != nullptr && color2 ? secondImage->Blue.get() : second};
        const TMaskRect bounds = dest.MaskBounds();
        // The workers report rows themselves, so that a cancel becomes the
        // run's outcome and stops the others too.
        const TRowProgress report(dest, true);
        // RowWorkerLoop gets the silent reporter so that a row is not reported twice.
        const TRowProgress silent(dest, false);
        TSyncCounter counter(std::max(ThreadCount(), 1));
        TSyncCounter::ParCall(counter, [&] {
            // Running a formula changes the machine (its row and its lane results), so workers
            // cannot share one.
            TMathCompiler machine = prototype;
            TLaneBuffers buffers;
            report.Start();
            try {
                RowWorkerLoop(bounds, counter, silent, [&](int32_t y, int32_t left, int32_t right) {
                    // Throwing is the way out of the row loop from inside its callback. The catch
                    // below keeps the exception within this worker.
                    if (outcome.Failed()) throw TStopWorker{};
                    const bool ok = EvaluateRow(
                        machine, y, left, right,
                        [&](int32_t x, int32_t n) { return from.LanesAt(x, y, n, buffers, kZeroLanes); },
                        [&](int32_t x, int32_t n, const double* r) {
                            float* d = dest.PixelPtr(x, y);
                            for (int32_t i = 0; i < n; ++i)
                                d[i] = static_cast<float>(r[i]);
                        });
                    if (!ok) {
                        outcome.Fail(kMath);
                        throw TStopWorker{};
                    }
                    // Asked after the row has been written; false means the run is to stop, and
                    // the other workers see that at their next row.
                    if (!report.RowDone(y)) {
                        outcome.Fail(kStop);
                        throw TStopWorker{};
                    }
                });
            } catch (const TStopWorker&) {
            }
        });
    }
    // Reached after an error too, since a failure ends the workers but does not return early.
    dest.MaskBlendRows(source, 0, true);
    return outcome.Text();
}

// "v*2: vr;note" gives red "v*2", green "vr" and blue "v", as the missing third part is blank.
// Text without a colon goes to all three planes unchanged, even when blank. Colons after the
// second stay in the blue part.
TFormulaTexts SplitFormulaText(std::string_view text)
{
    const size_t semicolon = text.find(';');
    // A semicolon in first place cuts nothing, as the formula would otherwise be empty.
    if (semicolon != std::string_view::npos && semicolon > 0) text = text.substr(0, semicolon);
    const size_t colon = text.find(':');
    if (colon == std::string_view::npos)
        return TFormulaTexts{std::string(text), std::string(text), std::string(text)};
    const std::string_view rest = text.substr(colon + 1);
    const size_t colon2 = rest.find(':');
    std::string_view green = rest;
    std::string_view blue;
    if (colon2 != std::string_view::npos) {
        green = rest.substr(0, colon2);
        blue = rest.substr(colon2 + 1);
    }
    return TFormulaTexts{OrPlain(text.substr(0, colon)), OrPlain(TrimLeftText(green)),
                         OrPlain(TrimLeftText(blue))};
}

std::string FormulaFilter(TAImage& image, const TAImage* source, const TAImage* second, std::string_view text)
{
    // Without a source the run reads a copy of the whole image, so that the
    // red and blue formulas see vg (and vb's formula vr) as they were before
    // the run, not the new values of the planes done first.
    const TRunSource from(image, source);
    const TAImage& s = from.Image();
    const TFormulaStats stats = FormulaStatsOf(s);
    // With no second image its minimum, maximum and background are 0, but the black and white
    // levels come from the source.
    const TFormulaStats stats2 = second != nullptr
                                     ? FormulaStatsOf(*second)
                                     : TFormulaStats{0.0f, 0.0f, 0.0f, s.BlackLevel(), s.WhiteLevel()};
    const TFormulaTexts texts = SplitFormulaText(text);
    std::string result;
    RunPlanesInTurn(image, &s, [&](TBWImage& dest, const TBWImage& plane) {
        // Planes are told apart by address. One that is neither Red nor Blue takes the green
        // formula, which is also the case for a grey image without those planes.
        const bool red = &dest == image.Red.get();
        const bool blue = &dest == image.Blue.get();
        const std::string& formula = red ? texts.Red : blue ? texts.Blue : texts.Green;
        const TBWImage* secondPlane = nullptr;
        if (second != nullptr)
            secondPlane = red ? &second->RedPlane() : blue ? &second->BluePlane() : second->Main.get();
        // Result is overwritten by each plane, so an error must end the sequence to survive; the
        // callback returns false for that.
        result = FormulaFilterBW(dest, plane, s, stats, secondPlane, second, stats2, formula);
        return result.empty();
    });
    return result;
}

// Evaluates one formula over all pixels of the target, with image values and the input mask as its
// variables, and stores the result as 16-bit weights.
std::string MaskFormulaFilter(TAMask& target, const TAMask& input, const TAImage& image,
                              std::string_view formula)
{
    TMathCompiler prototype;
    // Compiled before Target is allocated, so a faulty formula leaves it untouched.
    if (!prototype.Compile(formula)) return kSyntax;
    if (!target.IsAllocated()) target.Allocate();
    // The workers write Target's rows while m(x, y) may read any row of the
    // input: a formula on the mask itself reads a copy.
    std::unique_ptr<TAMask> inputCopy;
    const TAMask* in = &input;
    if (&input == &target) {
        inputCopy = std::make_unique<TAMask>();
        input.AssignTo(*inputCopy);
        in = inputCopy.get();
    }
    const int32_t width = target.Width();
    const int32_t height = target.Height();
    prototype.Plane = image.Main.get();
    prototype.Mask = in->IsAllocated() ? in : nullptr;
    prototype.DimX = width;
    prototype.DimY = height;
    prototype.Stats = FormulaStatsOf(image);
    const bool color = image.IsColor();
    const TBWImage* main = image.Main.get();
    // A mask run has no second image, so the last four planes are null and read as 0.
    const TPlaneSources from{width,   height,
                             main,    color ? image.Red.get() : main,
                             main,    color ? image.Blue.get() : main,
                             nullptr, nullptr,
                             nullptr, nullptr};

    TRunOutcome outcome;
    TSyncCounter counter(std::max(ThreadCount(), 1));
    TSyncCounter::ParCall(counter, [&] {
        TMathCompiler machine = prototype;
        TLaneBuffers buffers;
        // Workers draw row numbers from the shared counter until they pass the last row or one of
        // them fails.
        for (int32_t y = counter.NextIndex(); y < height && !outcome.Failed(); y = counter.NextIndex()) {
            const bool ok = EvaluateRow(
                machine, y, 0, width - 1,
                [&](int32_t x, int32_t n) {
                    for (int32_t i = 0; i < n; ++i)
                        buffers.M[i] = MaskWeight(in->GetValue(x + i, y));
                    return from.LanesAt(x, y, n, buffers, buffers.M);
                },
                [&](int32_t x, int32_t n, const double* r) {
                    uint16_t* d = target.PixelPtr(x, y);
                    for (int32_t i = 0; i < n; ++i) {
                        // A result of 1 is full weight. 1.2 gives 78642 and is held to 65535;
                        // without the limit the 16-bit cast would wrap it to 13106. Negative
                        // results become 0.
                        double w = r[i] * 65535.0;
                        if (w > 65535.0) w = 65535.0;
                        if (w < 0.0) w = 0.0;
                        d[i] = static_cast<uint16_t>(RoundClamped(w));
                    }
                });
            if (!ok) outcome.Fail(kMath);
        }
    });
    // The rows were written straight through pixel pointers, so bounds worked out earlier no
    // longer describe the mask. This holds after a failed run too, as some rows may have changed.
    target.BoundsValid = false;
    return outcome.Text();
}

} // namespace ov
