/*
 * Draws isophotes or selects a brightness band, and works out the levels for either. The shown
 * values start from the last-used store and return to it through StoreLastUsed, so that store also
 * carries parameters in and out of a dialog run without a document. A file-level flag, cleared
 * when an engine is constructed and set by Accept, tells AskIsophotesParameters whether the run
 * ended in OK. The level helpers only return numbers; the window has to write them into the edits.
 */
#include "dialogs/IsophEngine.h"

#include "base/image/PlaneStatistics.h"
#include "base/image/TAImage.h"
#include "dialogs/LiveLastValues.h"
#include "documents/uAstroDoc.h"
#include "imaging/IsoPhotes.h"
#include "ui/Translate.h"
#include "vcl/Format.h"

#include <cmath>
#include <utility>

namespace ov {

namespace {

constexpr TLiveVariations kIsophVariations{.ShownValues = TLiveVariations::ShownOnFormCreate,
                                           .UseMask = false,
                                           .OkRefresh = TLiveVariations::RefreshNothing,
                                           .HasCompare = false};

// An edit without limits.
constexpr TLiveParameter kIsophLevel{
    .EditMin = 0.0, .EditMax = 0.0, .Scale = TTrackScale::OneToOne(-100, 100)};

constexpr int32_t kNiceSteps = 48;

// Whether the last isophote dialog was closed by OK; read by a modal use
// after the form is gone.
bool gIsophAccepted = false;

// The callback sits in a function-local static, so it is constructed on first use, even if that
// happens during static initialisation.
TIsophParameterDialog& IsophParameterDialog()
{
    static TIsophParameterDialog dialog;
    return dialog;
}

} // namespace

const std::array<TLiveParameter, 3> TIsophEngine::kParameters{{
    kIsophLevel,
    kIsophLevel,
    {.EditMin = 1.0, .EditMax = 1e9, .ErrValue = 100.0, .Scale = TTrackScale::OneToOne(-100, 100)},
}};

double TIsophEngine::NiceValue(double v)
{
    // Small values would lose too much to rounding: 7 would become 10, an error of 43 %.
    if (std::abs(v) < 5.0 || std::abs(v) > 1e9) return v;
    double a = v;
    double b = 1.0;
    // Each pass drops one more digit and returns the last value whose successor is off by more
    // than 30 %. For 12345 the candidates are 12340, 12300, 12000 and 10000; the next is 0, an
    // error of 100 %, so 10000 is returned. Reaching 0 is also what ends the loop for round input.
    // Ties go to the even digit in the default rounding mode, so -250 gives -200.
    for (;;) {
        const double result = a * b;
        const double c = std::nearbyint(a / 10.0);
        b *= 10.0;
        if (std::abs(v - c * b) / std::abs(v) > 0.3) return result;
        a = c;
    }
}

double TIsophEngine::NiceStep(double x)
{
    if (x < 1.0) return NiceValue(x);
    // Multiplying by 2, 2.5 and 2 in turn builds 1, 2, 5, 10, 20, 50 and so on. The strict
    // comparison below keeps the smaller member on a tie: 35 lies 15 from both 20 and 50 and gives
    // 20.
    static constexpr std::array<double, 3> kFactors{2.0, 2.5, 2.0};
    double best = 1.0;
    double member = 1.0;
    for (int32_t k = 1; k < kNiceSteps; ++k) {
        member *= kFactors[static_cast<size_t>((k - 1) % 3)];
        if (std::abs(member - x) < std::abs(best - x)) best = member;
    }
    return best;
}

TIsophEngine::TIsophEngine(const ILiveDialog* owner, ILiveFilterWindow& window)
    : TLiveFilterFrame(TLiveDialog::Isoph, owner, window, kIsophVariations, kParameters),
      BaseMin(LiveLastValues().Isoph.Min), BaseMax(LiveLastValues().Isoph.Max)
{
    gIsophAccepted = false;
}

double TIsophEngine::ShownValue(int32_t index) const
{
    const TLiveLastValues::TIsoph& last = LiveLastValues().Isoph;
    switch (index) {
    case kMin:
        return last.Min;
    case kMax:
        return last.Max;
    default:
        return last.Step;
    }
}

bool TIsophEngine::ShownMono()
{
    return LiveLastValues().Isoph.Mono;
}

bool TIsophEngine::TakeFirstUse()
{
    TLiveLastValues::TIsoph& last = LiveLastValues().Isoph;
    // Without a document the flag stays set, so the first use is still pending for a later image.
    if (Document == nullptr || !last.FirstUse) return false;
    // Cleared before the range check: an image outside 0 to 255 also uses up the first use, and
    // the last-used levels stay as they are.
    last.FirstUse = false;
    const TAImage& image = *Document->Image;
    if (image.Minimum < 0.0 || image.Maximum > 255.0) return false;
    last.Min = 40.0;
    last.Max = 200.0;
    last.Step = 80.0;
    return true;
}

TIsophEngine::TLevels TIsophEngine::OffsetLevels(int32_t position) const
{
    const double step = EditValue(kStep);
    // The shift is added to the bases, not to the current edits, so successive positions of one
    // drag do not add up. With step 80, position 50 and bases 40 and 200, the minimum becomes 80
    // and, in band mode, the maximum 240.
    const double shift = step * position / 100.0;
    return {BaseMin + shift, BandMode ? BaseMax + shift : EditValue(kMax), step};
}

std::string TIsophEngine::PixelsText() const
{
    return "Pixels = " + std::to_string(BandCount);
}

std::string TIsophEngine::SumText() const
{
    return Translate("Sum") + " = " + vcl::FloatToStr(BandSum);
}

TIsophEngine::TLevels TIsophEngine::CalculatedLevels() const
{
    // Needs a bound document. The step comes from the unrounded range, aiming at about six
    // intervals: 487 to 12345 gives levels 500 and 10000, and 11858 / 6 = 1976 becomes step 2000.
    const TValueRange range = SamplePercentileRange(*Document->GetUndoImage()->Main, 0.2, 0.98);
    return {NiceValue(range.Lo), NiceValue(range.Hi),
            NiceStep((static_cast<double>(range.Hi) - range.Lo) / 6.0)};
}

bool TIsophEngine::EditPreviews(int32_t) const
{
    // The levels are written one edit at a time; a preview in between would run on a mixture of
    // old and new levels.
    return !Filling;
}

bool TIsophEngine::RunOperation(TAImage& dest, const TAImage& source)
{
    const bool mono = Window().BoxChecked(kMonoBox);
    if (BandMode) {
        int32_t count = 0;
        IsoPhotesRangeSelect(dest, source, EditValue(kMin), EditValue(kMax), mono, count, BandSum);
        BandCount = count;
        // Called only after count and sum are both stored, because the callback's labels read them
        // through PixelsText and SumText.
        if (BandShown) BandShown();
    } else {
        IsoPhotesFilter(dest, &source, EditValue(kMin), EditValue(kMax), static_cast<float>(EditValue(kStep)),
                        mono);
    }
    return true;
}

void TIsophEngine::StoreLastUsed()
{
    TLiveLastValues::TIsoph& last = LiveLastValues().Isoph;
    last.Min = EditValue(kMin);
    last.Max = EditValue(kMax);
    last.Step = EditValue(kStep);
    last.Mono = Window().BoxChecked(kMonoBox);
}

void TIsophEngine::Accept()
{
    gIsophAccepted = true;
}

std::vector<double> TIsophEngine::HistoryValues() const
{
    return {EditValue(kMin), EditValue(kMax), EditValue(kStep), Window().BoxChecked(kMonoBox) ? 1.0 : 0.0};
}

void SetIsophParameterDialog(TIsophParameterDialog dialog)
{
    IsophParameterDialog() = std::move(dialog);
}

bool AskIsophotesParameters(TIsophParams& params, bool given)
{
    if (LiveDialog(TLiveDialog::Isoph) != nullptr || !IsophParameterDialog()) return false;
    TLiveLastValues::TIsoph& last = LiveLastValues().Isoph;
    // Must precede the dialog, since ShownValue and ShownMono read the store. On cancel Params
    // keeps what the caller passed.
    if (given) {
        last.Min = params.Min;
        last.Max = params.Max;
        last.Step = params.Step;
        last.Mono = params.Mono;
    }
    gIsophAccepted = false;
    IsophParameterDialog()();
    if (!gIsophAccepted) return false;
    params = {last.Min, last.Max, last.Step, last.Mono};
    return true;
}

} // namespace ov
