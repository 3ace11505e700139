/*
 * Turns the hue and scales the saturation, optionally protecting the sky background between two
 * brightness edges. Bind derives the base edges and the spread from the image, and BackgroundRange
 * shifts them for a bar position without changing the base. Only an edge typed by the user
 * replaces a base value. RunOperation reads the edges from the edits, so the window must write the
 * shifted pair there before it calls RangeMoved.
 */
#include "dialogs/SaturationEngine.h"

#include "base/image/PlaneStatistics.h"
#include "base/image/TAImage.h"
#include "documents/uAstroDoc.h"
#include "imaging/HueSaturation.h"

#include <cmath>

namespace ov {

namespace {

TSaturationLastValues& SaturationUnitValues()
{
    static TSaturationLastValues values;
    return values;
}

// An edge of the background range: any value, no limits.
constexpr TLiveParameter kBackgroundEdge{.EditMin = 0.0, .EditMax = 0.0, .Precision = 7, .Scale = {}};

} // namespace

TSaturationLastValues& SaturationLastValues()
{
    return SaturationUnitValues();
}

void ResetSaturationLastValues()
{
    SaturationUnitValues() = TSaturationLastValues();
}

const std::array<TLiveParameter, 4> TSaturationEngine::kParameters{{
    {.EditMin = -100.0,
     .EditMax = 100.0,
     .Increment = 2.0,
     .Precision = 7,
     .Scale = TTrackScale::OneToOne(-100, 100),
     .Marks = 20,
     .Guard = TTrackGuard::Focus},
    {.EditMin = -180.0,
     .EditMax = 180.0,
     .Scale = TTrackScale::OneToOne(-200, 200),
     .Marks = 20,
     .Guard = TTrackGuard::Focus},
    kBackgroundEdge,
    kBackgroundEdge,
}};

TSaturationEngine::TSaturationEngine(const ILiveDialog* owner, ILiveFilterWindow& window,
                                     IColourLiveControls& controls)
    : TColourLiveEngine(TLiveDialog::Saturation, owner, window, controls, kParameters)
{
}

double TSaturationEngine::ShownValue(int32_t index) const
{
    switch (index) {
    case kSaturation:
        return SaturationLastValues().Saturation;
    case kHue:
        return SaturationLastValues().Hue;
    // The edges come from the bound image rather than the last-used values, and are 0 until Bind
    // has run with a document.
    case kBackgroundMin:
        return baseLow_;
    default:
        return baseHigh_;
    }
}

void TSaturationEngine::Bind(TAstroDocument* document)
{
    // The base class must bind first, since Whole looks at Document to decide about rounding.
    TColourLiveEngine::Bind(document);
    if (document == nullptr) return;
    const TValueRange p = SamplePercentileRange(*document->Image->Main, 0.1, 0.6);
    spread_ = static_cast<double>(p.Hi) - p.Lo;
    // With percentiles of 100 and 160 the spread is 60, the low edge (100 + 320) / 3 = 140 and the
    // high edge 140 + 90 = 230.
    baseLow_ = Whole((p.Lo + 2.0 * p.Hi) / 3.0);
    baseHigh_ = Whole(baseLow_ + 1.5 * spread_);
}

double TSaturationEngine::Whole(double x) const
{
    // Edges are rounded only for a document whose pixels are not real-valued; without a document
    // the value passes unchanged.
    return Document != nullptr && !Document->IsRealValued() ? std::nearbyint(x) : x;
}

std::pair<double, double> TSaturationEngine::BackgroundRange(int32_t position) const
{
    // Position 50 with a spread of 60 moves both edges up by 30, so 140 and 230 become 170 and
    // 260. The shift starts from the base each time, so repeated moves do not add up.
    const double offset = position * spread_ / 100.0;
    return {Whole(baseLow_ + offset), Whole(baseHigh_ + offset)};
}

void TSaturationEngine::EdgeChanged(int32_t index, bool focused)
{
    // Edges written by the program must not become the base, or the bar's shift would be counted
    // again at the next move.
    if (!focused) return;
    (index == kBackgroundMin ? baseLow_ : baseHigh_) = EditValue(index);
    ParameterChanged(index);
}

void TSaturationEngine::RangeMoved()
{
    // One call stands for both edges, as EditPreviews treats them alike.
    ParameterChanged(kBackgroundMin);
}

bool TSaturationEngine::StartPreviews() const
{
    return EditValue(kSaturation) != 0.0 || EditValue(kHue) != 0.0;
}

bool TSaturationEngine::EditPreviews(int32_t index) const
{
    // Without protection the edges have no effect on the result, so changing them needs no
    // preview.
    return index == kSaturation || index == kHue || Protecting();
}

bool TSaturationEngine::RunOperation(TAImage& dest, const TAImage& source)
{
    // Degrees become fractions of a full turn, so 90 is passed as 0.25 and -180 as -0.5;
    // saturation goes from percent to a fraction.
    HueSaturateFilter(dest, source, static_cast<float>(EditValue(kHue) / 360.0),
                      static_cast<float>(EditValue(kSaturation) / 100.0),
                      static_cast<float>(EditValue(kBackgroundMin)),
                      static_cast<float>(EditValue(kBackgroundMax)), Protecting());
    return true;
}

void TSaturationEngine::StoreLastUsed()
{
    TSaturationLastValues& last = SaturationLastValues();
    last.Saturation = EditValue(kSaturation);
    last.Hue = EditValue(kHue);
    // The edges are left out because Bind computes them afresh for the next image.
    last.ProtectBackground = Protecting();
}

std::vector<double> TSaturationEngine::HistoryValues() const
{
    // The item has two values without protection and five with it, hue coming first although
    // saturation is the first parameter.
    if (!Protecting()) return {EditValue(kHue), EditValue(kSaturation)};
    return {EditValue(kHue), EditValue(kSaturation), EditValue(kBackgroundMin), EditValue(kBackgroundMax),
            1.0};
}

} // namespace ov
