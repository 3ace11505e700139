/*
 * Edits the annotation list of one document and then refreshes what shows it. Each command
 * resolves its document first and does nothing if that fails. FromStars turns the result of a star
 * search into circles, while keeping the list's modified flag meaningful for the user's own work.
 */
#include "app/commands/TOVMasterAnnotation.h"

#include "app/commands/TOVMaster.h"
#include "app/commands/TOVMasterImages.h"
#include "base/options/TOVOptions.h"
#include "base/stars/TStarList.h"
#include "documents/DocumentResolution.h"
#include "documents/uAstroDoc.h"
#include "ui/IMainForm.h"
#include "vcl/Rounding.h"

namespace ov {

namespace {

constexpr int32_t kSaturationStars = 100;
constexpr int32_t kSaturationMarkRadius = 21;
constexpr int32_t kSaturatedMarkWidth = 4;
constexpr int32_t kNearSaturatedMarkWidth = 3;

void UpdateImageMenusOf(TAstroDocument* document)
{
    if (IMainForm* main = ApplicationMainForm()) main->UpdateImageMenus(document);
}

} // namespace

void TOVMasterAnnotation::DeleteAll(TAstroDocument* document)
{
    if (!ResolveDocument(document)) return;
    document->Annotations->Clear();
    document->UpdateAllViews();
    document->NotifyAnnotationWindow();
    UpdateImageMenusOf(document);
}

void TOVMasterAnnotation::CopyFrom(TAstroDocument* document, TAstroDocument* target)
{
    // An empty source is refused before the user is bothered with choosing a target.
    if (!ResolveDocument(document) || document->Annotations->IsEmpty()) return;
    if (target == nullptr && OVMasterImages != nullptr)
        target = OVMasterImages->ChooseImage(document, "Annotations", "", 1);
    // Still null when nothing was chosen; merging a list into itself is ruled out as well.
    if (target == nullptr || target == document) return;
    MergeAnnotationList(*document->Annotations, *target->Annotations);
    target->UpdateAllViews();
}

void TOVMasterAnnotation::FromStars(TAstroDocument* document)
{
    if (!ResolveDocument(document)) return;
    const auto stars =
        document->Image->FindStarsAbovePeak(kSaturationStars, GlobalOptions.CameraImage.ShowSaturateV1);
    TAnnotationList& list = *document->Annotations;
    if (list.IsEmpty() && stars->Count() == 0) return;
    // A circle of the user's lost here must still be asked about at close.
    bool keepModified = list.Modified;
    // Must run before DeleteKind, which removes the very circles examined here.
    for (const auto& item : list.Items)
        if (item->Kind == akCircle && !IsSaturationMark(*item)) keepModified = true;
    list.DeleteKind(akCircle);
    for (const TStarItem& star : stars->Items()) {
        // With ShowSaturateV1 at 50000 and ShowSaturateV2 at 60000, a star of 55000 gets the
        // near-saturated mark of width 3, one of exactly 60000 the saturated mark of width 4.
        const bool saturated = star.Flux >= GlobalOptions.CameraImage.ShowSaturateV2;
        list.AddCircleMark(RoundClamped(star.Xc), RoundClamped(star.Yc), kSaturationMarkRadius,
                           saturated ? kSaturatedMarkColor : kNearSaturatedMarkColor,
                           saturated ? kSaturatedMarkWidth : kNearSaturatedMarkWidth);
    }
    document->UpdateAllViews();
    document->NotifyAnnotationWindow();
    // Written last, so that it overrides whatever the changes above did to the flag.
    list.Modified = keepModified;
    UpdateImageMenusOf(document);
}

} // namespace ov
