/*
 * Paints over the document's found stars, with the size, adaptive and gradient settings taken from
 * the window at each run. Binding, the first preview and the star marks come from TStarsLiveFrame,
 * while this class supplies the operation, the last-used values and the history record. Runs after
 * the first restore the image beforehand, so a smaller size does not leave traces of a larger one.
 */
#include "dialogs/RemoveStarsEngine.h"

#include "dialogs/LiveLastValues.h"
#include "documents/uAstroDoc.h"
#include "imaging/StarRemoval.h"

namespace ov {

namespace {

// There are no Preview and Realtime buttons because the base class puts Realtime down itself and
// previews on binding.
constexpr TLiveVariations kRemoveStarsVariations{.OkRefresh = TLiveVariations::RefreshNothing,
                                                 .FixedHelpTopic = TRemoveStarsEngine::kHelpTopic,
                                                 .HasPreview = false,
                                                 .HasRealtime = false};

} // namespace

const std::array<TLiveParameter, 1> TRemoveStarsEngine::kParameters{{
    {.EditMin = 30.0, .EditMax = 200.0, .Increment = 10.0, .Whole = true, .ErrValue = 100.0, .Scale = {}},
}};

TRemoveStarsEngine::TRemoveStarsEngine(const ILiveDialog* owner, ILiveFilterWindow& window)
    : TStarsLiveFrame(TLiveDialog::Remove, owner, window, kRemoveStarsVariations, kParameters)
{
}

double TRemoveStarsEngine::ShownValue(int32_t) const
{
    return LiveLastValues().RemoveStars.Size;
}

bool TRemoveStarsEngine::ShownBox(int32_t box)
{
    const TLiveLastValues::TRemoveStars& last = LiveLastValues().RemoveStars;
    switch (box) {
    case kMarkBox:
        return last.Mark;
    case kAdaptiveBox:
        return last.AdaptiveSize;
    // Any box index other than the two above is answered with the gradient setting.
    default:
        return last.Gradient;
    }
}

bool TRemoveStarsEngine::RunOperation(TAImage& dest, const TAImage& source)
{
    // Pixels no star reaches keep the image's values: a later preview
    // starts again from the undo image.
    if (previewedOnce_) Document->RestoreFromUndo();
    // Set only after the test, so the first run works on the image as it is and skips the restore.
    previewedOnce_ = true;
    RemoveStars(dest, &source, Document->Stars, EditValue(kSize), Window().BoxChecked(kAdaptiveBox),
                Window().BoxChecked(kGradientBox));
    return true;
}

void TRemoveStarsEngine::StoreLastUsed()
{
    // The values are assigned by position, so their order must follow the members of the
    // last-values struct.
    LiveLastValues().RemoveStars = {MarkStars(), EditValue(kSize), Window().BoxChecked(kAdaptiveBox),
                                    Window().BoxChecked(kGradientBox)};
}

std::vector<double> TRemoveStarsEngine::HistoryValues() const
{
    // A size of 100 with Adaptive ticked and Gradient clear gives 100, 1, 1; nine more values
    // follow if the launcher detected the stars. The sky mode is 1 or 2, never 0.
    return Record().Append({EditValue(kSize), Window().BoxChecked(kAdaptiveBox) ? 1.0 : 0.0,
                            Window().BoxChecked(kGradientBox) ? 2.0 : 1.0});
}

} // namespace ov
