/*
 * Flattens a spot given by a rectangle or by the mask, and lets the repair be repeated with
 * another opacity. The first RunOperation stores the place in rect_ or spotMask_, because it also
 * removes the selection or mask it came from. Later runs use the stored place and start from the
 * undo image, so opacities do not add up. PreviewClick and OkClick refuse to go on while there is
 * no place to repair.
 */
#include "dialogs/RemoveSpotEngine.h"

#include "base/history/THistoryList.h"
#include "base/image/TAMask.h"
#include "dialogs/IOVMasterMask.h"
#include "dialogs/LiveLastValues.h"
#include "documents/uAstroDoc.h"
#include "imaging/SpotRepair.h"
#include "ui/CommandSlot.h"
#include "vcl/UiServices.h"

#include <cmath>

namespace ov {

namespace {

constexpr TLiveVariations kRemoveSpotVariations{.FixedHelpTopic = TRemoveSpotEngine::kHelpTopic,
                                                .HasRealtime = false};

} // namespace

const std::array<TLiveParameter, 1> TRemoveSpotEngine::kParameters{{
    {.EditMin = 10.0, .EditMax = 100.0, .Increment = 5.0, .Scale = {}},
}};

TRemoveSpotEngine::TRemoveSpotEngine(const ILiveDialog* owner, ILiveFilterWindow& window)
    : TLiveFilterFrame(TLiveDialog::RemoveSpot, owner, window, kRemoveSpotVariations, kParameters)
{
}

// Defined here because the header only declares TAMask, and unique_ptr needs the complete type to
// delete it.
TRemoveSpotEngine::~TRemoveSpotEngine() = default;

double TRemoveSpotEngine::ShownValue(int32_t) const
{
    return LiveLastValues().RemoveSpot.Opacity;
}

bool TRemoveSpotEngine::HasPlace() const
{
    // After the first preview the selection or mask is gone, so the remembered place has to count
    // too.
    return Document->HasRectSelection() || Document->Image->HasActiveMask() || rectKept_ ||
           spotMask_ != nullptr;
}

void TRemoveSpotEngine::PreviewClick()
{
    if (Document == nullptr || Closed()) return;
    if (!HasPlace()) {
        vcl::UiServices().Beep();
        return;
    }
    ButPreviewClick();
}

void TRemoveSpotEngine::OkClick()
{
    if (Document == nullptr || Closed()) return;
    if (!Previewed && !Document->HasRectSelection() && !Document->Image->HasActiveMask()) {
        vcl::UiServices().Beep();
        return;
    }
    ButOKClick();
}

bool TRemoveSpotEngine::RunOperation(TAImage& dest, const TAImage&)
{
    TAstroDocument& document = *Document;
    // Reading from the undo image makes each preview independent: 50 followed by 80 gives a repair
    // at 80, not one on top of the other.
    TAImage& undo = *document.GetUndoImage();
    const double opacity = EditValue(kOpacity);
    // Once a rectangle is kept this branch is taken for the rest of the dialog, and a rectangle
    // drawn later is not read.
    if (document.HasRectSelection() || rectKept_) {
        if (!rectKept_) {
            rect_ = document.SelRect;
            rectKept_ = true;
        }
        RemoveSpotFilter(dest, undo, opacity, rect_.X1, rect_.Y1, rect_.X2, rect_.Y2);
    } else {
        // The spot mask must be built before the document's mask is cleared below; the null test
        // keeps later previews from building it from a mask that is gone.
        if (spotMask_ == nullptr) {
            spotMask_ = SpotMaskFromMask(document.Image->Mask, radius_);
            // The undo image keeps the mask for the next previews and for
            // Cancel.
            CommandSlot<IOVMasterMask>()->Clear(false, &document);
        }
        SoftenSpotMaskFilter(dest, undo, opacity, spotMask_.get(), radius_);
    }
    document.SetSelectionKind(0);
    return true;
}

void TRemoveSpotEngine::StoreLastUsed()
{
    LiveLastValues().RemoveSpot.Opacity = EditValue(kOpacity);
}

void TRemoveSpotEngine::AddHistoryItem(THistoryList& history, bool masked) const
{
    const double opacity = EditValue(kOpacity);
    // The opacity is rounded to a whole number for the text, with halves going to the even one by
    // default: 72.5 is recorded as "72%". At 100 the text stays empty.
    history.AddEvent(HistoryCode(), masked,
                     opacity < 100.0 ? std::to_string(static_cast<int32_t>(std::nearbyint(opacity))) + "%"
                                     : std::string());
}

} // namespace ov
