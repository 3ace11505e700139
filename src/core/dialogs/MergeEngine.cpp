/*
 * Merges a second document's image into the prepared one and passes the merge settings to and from
 * recorded operations. While the dialog is open the settings live in the window's lists and edits,
 * and RunOperation, StoreLastUsed and HistoryValues read them there. GetMergeParameters and
 * SetMergeParameters work on the last-used record instead. Lists and record count from 0, history
 * and recorded values from 1.
 */
#include "dialogs/MergeEngine.h"

#include "base/image/PasteAndMerge.h"
#include "base/image/TAImage.h"
#include "dialogs/LiveLastValues.h"
#include "documents/uAstroDoc.h"
#include "vcl/Rounding.h"

#include <algorithm>
#include <utility>

namespace ov {

namespace {

// Equal limits: the edits take any value.
constexpr TLiveParameter MergeStepValue(double increment)
{
    return {.EditMin = 0.0, .EditMax = 0.0, .Increment = increment, .Scale = TTrackScale::OneToOne(0, 0)};
}

TLiveVariations MergeVariations()
{
    TLiveVariations v;
    // Realtime going down previews a first result only.
    v.RealtimeStart = TLiveVariations::RealtimeWhenNotPreviewed;
    // The mask is the first image's own and blends the result; it is never
    // copied into the undo image.
    v.UseMask = false;
    // Closed before any preview, the launcher's level stays in the list.
    v.DropUnpreviewedLevel = false;
    v.FocusMainOnClose = false;
    return v;
}

TMergeParameterDialog& MergeParameterDialog()
{
    static TMergeParameterDialog dialog;
    return dialog;
}

// Carries the OK of a run without documents from Accept back to AskMergeParameters.
bool& MergeAccepted()
{
    static bool accepted = false;
    return accepted;
}

} // namespace

const std::array<TLiveParameter, 4> TMergeEngine::kParameters{{
    MergeStepValue(1.0),
    MergeStepValue(0.01),
    MergeStepValue(1.0),
    MergeStepValue(0.01),
}};

TMergeEngine::TMergeEngine(const ILiveDialog* owner, ILiveFilterWindow& window)
    : TTwoImageEngine(TLiveDialog::Merge, owner, window, MergeVariations(), kParameters)
{
}

double TMergeEngine::ShownValue(int32_t index) const
{
    return LiveLastValues().Merge.Factors[static_cast<size_t>(std::clamp(index, 0, 3))];
}

void TMergeEngine::ListChanged(bool visible)
{
    OtherChanged();
    if (visible) PreviewIfRealtime();
}

int32_t TMergeEngine::Op(int32_t step) const
{
    // An index below 0 counts as "+", one above 3 as "/".
    return std::clamp(Window().ListIndex(step), 0, 3);
}

int32_t TMergeEngine::Operation() const
{
    return std::clamp(Window().ListIndex(kOperationList), 0, kOperationCount - 1);
}

bool TMergeEngine::RunOperation(TAImage& dest, const TAImage& source)
{
    // With no second document dest stays untouched and the run still returns true.
    if (SecondDocument == nullptr) return true;
    // The operation code is 61 plus the list index, so the last entry, index 7, gives 68.
    dest.MergeFilter(source, *SecondDocument->Image, kFirstOperation + Operation(), Op(0), Op(1), Op(2),
                     Op(3), EditValue(0), EditValue(1), EditValue(2), EditValue(3), Masked());
    return true;
}

void TMergeEngine::StoreLastUsed()
{
    TLiveLastValues::TMerge& last = LiveLastValues().Merge;
    for (int32_t i = 0; i < 4; ++i) {
        last.Ops[static_cast<size_t>(i)] = Op(i);
        last.Factors[static_cast<size_t>(i)] = EditValue(i);
    }
    last.Mode = Operation();
}

void TMergeEngine::OkWithoutDocument()
{
    AcceptParameters();
}

void TMergeEngine::Accept()
{
    // A merge on a real document must not count as an answer to AskMergeParameters.
    if (Document == nullptr) MergeAccepted() = true;
}

std::vector<double> TMergeEngine::HistoryValues() const
{
    std::vector<double> values;
    for (int32_t i = 0; i < 4; ++i) {
        values.push_back(Op(i) + 1);
        values.push_back(EditValue(i));
    }
    values.push_back(Operation() + 1);
    return values;
}

TMergeParameters GetMergeParameters()
{
    const TLiveLastValues::TMerge& last = LiveLastValues().Merge;
    TMergeParameters values{};
    for (size_t i = 0; i < 4; ++i) {
        // Step i fills places 2i and 2i + 1: the third step (i = 2) puts its operator at 4 and its
        // value at 5.
        values[2 * i] = last.Ops[i] + 1;
        values[2 * i + 1] = last.Factors[i];
    }
    values[8] = last.Mode + 1;
    return values;
}

void SetMergeParameters(const TMergeParameters& values)
{
    TLiveLastValues::TMerge& last = LiveLastValues().Merge;
    for (size_t i = 0; i < 4; ++i) {
        // An operator of 9.0 is limited to 4 and kept as 3, which is "/". The factor beside it is
        // taken without limits.
        last.Ops[i] = RoundClamped(std::clamp(values[2 * i], 1.0, 4.0)) - 1;
        last.Factors[i] = values[2 * i + 1];
    }
    last.Mode = RoundClamped(std::clamp(values[8], 1.0, 8.0)) - 1;
}

void SetMergeParameterDialog(TMergeParameterDialog dialog)
{
    MergeParameterDialog() = std::move(dialog);
}

bool AskMergeParameters()
{
    if (LiveDialog(TLiveDialog::Merge) != nullptr || !MergeParameterDialog()) return false;
    // Cleared before the dialog runs, or a cancel would return the OK of an earlier call.
    MergeAccepted() = false;
    MergeParameterDialog()();
    return MergeAccepted();
}

} // namespace ov
