/*
 * Moves a document's data into and out of the FITS header of its image, and draws its annotations
 * over the picture. Before a save, AddSaveKeywords writes the optional keywords and the
 * annotations, while WriteHistoryToHeader replaces the history cards. After loading, the two Load
 * methods fill the annotation list and the history from the same header. The Modified flag of the
 * annotations links both directions, as it decides whether an empty list is written.
 */
#include "documents/uAstroDoc.h"

#include "base/history/HistoryCodes.h"

#include "base/display/TCurvePoints.h"
#include "base/fits/HistoryCards.h"
#include "base/options/TOVOptions.h"
#include "documents/forms/IFormAnnotate.h"
#include "vcl/TBitmap.h"
#include "vcl/TextHelpers.h"

namespace ov {

namespace {

constexpr std::string_view kCreator = "Orvetica 9.0";

} // namespace

void TAstroDocument::AddSaveKeywords()
{
    const TFileOptions& files = GlobalOptions.Files;
    TFitsStrings& header = Image->Header;
    Image->AddSiteKeys(files.AddObsKeysOnSave, files.AddInsKeysOnSave);
    if (files.AddPolyKeys) Image->WriteAstrometry();
    if (files.AddVisuKeys) {
        // The curve kind travels with the black and white levels; the curve's points are added
        // only for a custom curve.
        header.SetDisplayLevels(Image->BlackLevel(), Image->WhiteLevel(),
                                static_cast<float>(Image->CurveKind()));
        // A card of an earlier custom curve stays when another kind is
        // saved: switching back to the custom curve finds it again.
        if (Image->CurveKind() == TAVisu::kCurveCustom)
            header.SetString("AVISUCRV", CurveToText(Image->Visu.Curve), true);
    } else {
        // With the option off, levels already in the header are removed, so the saved file does
        // not carry outdated ones.
        header.DeleteDisplayLevels();
    }
    if (files.RowOrderFITS) header.SetString("ROWORDER", "BOTTOM-UP", true);
    if (files.AddCreatorKey) header.SetString("CREATOR", kCreator, false);
    if (!Annotations->IsEmpty()) {
        const std::vector<std::string> lines = AnnotationListToStrings(*Annotations);
        header.StoreAnnotations(&lines);
    } else if (Annotations->Modified) {
        header.StoreAnnotations(nullptr);
    }
}

void TAstroDocument::LoadAnnotationsFromHeader()
{
    std::vector<std::string> lines;
    FitsLoadAnnotations(Image->Header.Lines(), lines);
    // The cards fill the last piece of a text with blanks.
    for (std::string& line : lines)
        line = std::string(TrimRightText(line));
    // Reading the cards is not an edit, so the flag gets back the value it had before, whatever
    // loading does to it.
    const bool modified = Annotations->Modified;
    Annotations->LoadFromStrings(lines);
    Annotations->Modified = modified;
}

void TAstroDocument::LoadHistoryFromHeader()
{
    // A header without history items leaves the document's present history in place instead of
    // emptying it.
    if (!Image->Header.HasHistoryItems()) return;
    std::vector<std::string> lines;
    Image->Header.ExtractHistoryItems(lines);
    History().LoadFromStrings(lines);
}

void TAstroDocument::DeleteHeaderHistory()
{
    Image->Header.DeleteHistoryItems();
}

void TAstroDocument::WriteHistoryToHeader(const std::vector<std::string>* lines)
{
    // Declared outside the block because lines may point to it until the end of the method.
    std::vector<std::string> own;
    if (lines == nullptr) {
        // With no lines given and no history of its own, the document leaves the header's items
        // untouched. A given but empty list differs: the items are deleted and none stored.
        if (History().Count() == 0) return;
        History().SaveToStrings(own);
        lines = &own;
    }
    // The old items go first, so that the new list replaces them instead of joining them.
    Image->Header.DeleteHistoryItems();
    Image->Header.StoreHistoryItems(*lines);
}

void TAstroDocument::DeselectAnnotations()
{
    // Without a visible editor or a selection nothing changes, which also spares the redraw and
    // the notification.
    if (!IsAnnotationEditorVisible() || SelectedAnnotationCount(*Annotations) == 0) return;
    DeselectAllAnnotations(*Annotations);
    ClearSavedSelection(*Annotations);
    UpdateDisplay();
    NotifyAnnotationWindow();
}

void TAstroDocument::GetAnnParams(TAnnParams& params) const
{
    params.UT = ObservationDate();
    params.LT = LocalObservationDate();
    // A borrowed pointer: the document keeps owning the image, so the parameters must not outlive
    // it.
    params.Image = Image.get();
    params.FileName = GetFileName();
}

void TAstroDocument::DrawAnnotations(vcl::TBitmap& bitmap) const
{
    if (Annotations->IsEmpty()) return;
    TAnnParams params;
    GetAnnParams(params);
    DrawAnnotationList(*Annotations, bitmap, params);
}

void TAstroDocument::RenderToBitmap(vcl::TBitmap& bitmap) const
{
    // A bitmap that already has the right format and size is reused; otherwise a new one replaces
    // the caller's.
    if (bitmap.PixelFormat() != vcl::TPixelFormat::pf32bit || bitmap.Width() != Width() ||
        bitmap.Height() != Height())
        bitmap = vcl::TBitmap(Width(), Height(), vcl::TPixelFormat::pf32bit);
    // The image has to come first, since the annotations are drawn on top of it.
    Image->DrawBitmap32(bitmap);
    DrawAnnotations(bitmap);
}

void TAstroDocument::AddPluginHistoryStep()
{
    // The history windows are told only when UpdateLastText returns true.
    if (History().UpdateLastText(kHistoryKindPlugin, "")) NotifyHistoryWindows();
}

} // namespace ov
