/*
 * Removes the trails of saturated stars, over the whole image or star by star from a list.
 * RunOperation reads the boxes and the saturation from the window at each run and leaves the
 * number of stars in starCount_, which AddHistoryItem puts in its text, so a full correction has
 * to run before its item is written. HasStarsOrSays guards both OkClick and RunOperation.
 */
#include "dialogs/BloomEngine.h"

#include "base/history/THistoryList.h"
#include "dialogs/LiveLastValues.h"
#include "documents/uAstroDoc.h"
#include "imaging/Deblooming.h"
#include "ui/Translate.h"
#include "vcl/Format.h"
#include "vcl/MessageBoxes.h"

#include <algorithm>
#include <cmath>

namespace ov {

namespace {

constexpr TLiveVariations kBloomVariations{.UseMask = false,
                                           .RangeEveryPreview = false,
                                           .OkRefresh = TLiveVariations::RefreshAlways,
                                           .HasRealtime = false};

} // namespace

// The saturation edit has no limits.
const std::array<TLiveParameter, 1> TBloomEngine::kParameters{{
    {.EditMin = 0.0, .EditMax = 0.0, .Increment = 1.0, .Scale = {}},
}};

TBloomEngine::TBloomEngine(const ILiveDialog* owner, ILiveFilterWindow& window)
    : TLiveFilterFrame(TLiveDialog::Blooming, owner, window, kBloomVariations, kParameters)
{
}

double TBloomEngine::ShownValue(int32_t) const
{
    return LiveLastValues().Blooming.Saturation;
}

bool TBloomEngine::ShownBox(int32_t box)
{
    const TLiveLastValues::TBlooming& last = LiveLastValues().Blooming;
    switch (box) {
    case kFullBox:
        return last.FullCorrection;
    case kVerticalBox:
        return last.Vertical;
    default:
        return last.AutoSaturation;
    }
}

double TBloomEngine::SaturationStep(double value, bool up)
{
    // The step depends on the value before the change, and the sum is then rounded to a multiple
    // of it: 1234 going up takes step 100, and 1334 becomes 1300. Exactly 1000 still takes step 10
    // and gives 1010.
    const double step = value > 10000.0 ? 1000.0 : value > 1000.0 ? 100.0 : value > 100.0 ? 10.0 : 1.0;
    return std::nearbyint((up ? value + step : value - step) / step) * step;
}

double TBloomEngine::Saturation() const
{
    return Window().BoxChecked(kAutoBox) ? -1.0 : EditValue(kSaturation);
}

void TBloomEngine::StarsToRepair(TStarList& list) const
{
    Document->PointsOrStars().CopyTo(list);
    const int32_t listed = list.Count();
    for (const TStarItem& star : Document->Stars.Items()) {
        // Only the entries present before the loop are compared, by exact X and Y. The span is
        // taken anew on each turn because Add may move the list's storage.
        const auto head = list.Items().first(static_cast<size_t>(listed));
        if (std::none_of(head.begin(), head.end(),
                         [&](const TStarItem& s) { return s.X == star.X && s.Y == star.Y; }))
            list.Add(star);
    }
}

bool TBloomEngine::HasStarsOrSays() const
{
    // Selected points are what counts here; found stars alone do not let a full correction
    // through.
    if (!FullCorrection() || Document->PointCount() > 0) return true;
    vcl::ShowInfoBox(Translate("Deblooming"),
                     Translate("Full correction") + ": " + Translate("Please select one or more stars"));
    return false;
}

void TBloomEngine::OkClick()
{
    if (Closed()) return;
    // With no change pending the stars are not asked for, so OK can close on the result already
    // shown.
    if (Document != nullptr && Changed && !HasStarsOrSays()) return;
    ButOKClick();
}

bool TBloomEngine::RunOperation(TAImage& dest, const TAImage& source)
{
    if (!FullCorrection()) {
        DebloomFilter(dest, &source, Saturation(), true);
        return true;
    }
    if (!HasStarsOrSays()) return false;
    TStarList stars;
    StarsToRepair(stars);
    starCount_ = stars.Count();
    DebloomStars(dest, &source, stars, Saturation(), Window().BoxChecked(kVerticalBox), true);
    return true;
}

void TBloomEngine::StoreLastUsed()
{
    LiveLastValues().Blooming = {FullCorrection(), Window().BoxChecked(kVerticalBox),
                                 Window().BoxChecked(kAutoBox), EditValue(kSaturation)};
}

void TBloomEngine::AddHistoryItem(THistoryList& history, bool) const
{
    // The mask is not copied for the previews, yet the item tells whether
    // one was active.
    const bool masked = Document->Image->HasActiveMask();
    if (!FullCorrection()) {
        history.AddFilterParams(HistoryCode(), masked, std::vector<double>{Saturation()}, 0);
        return;
    }
    const double saturation = Saturation();
    const std::string direction = Translate(Window().BoxChecked(kVerticalBox) ? "Vertical" : "Horizontal");
    // The text reads like "3 Stars Vertical 50", with the words translated. An automatic
    // saturation is -1, and the number is then left out.
    history.AddEvent(HistoryCode(), masked,
                     std::to_string(starCount_) + " " + Translate("Stars") + " " + direction + " " +
                         (saturation >= 0.0 ? vcl::FloatToStr(saturation) : std::string()));
}

} // namespace ov
