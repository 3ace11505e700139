// The image commands that repair or register an image against another:
// coregistration, the scaled dark frame, and trail and star removal.

#include "app/commands/CommandPath.h"
#include "app/commands/TOVMaster.h"
#include "app/commands/TOVMasterImage.h"
#include "app/commands/TOVMasterImages.h"
#include "app/commands/TOVMasterLiveFilter.h"
#include "base/geometry/TPoly2D.h"
#include "base/options/TOVOptions.h"
#include "documents/DocumentResolution.h"
#include "documents/forms/IFormFindStars.h"
#include "documents/uAstroDoc.h"
#include "imaging/DarkScale.h"
#include "imaging/StarRemoval.h"
#include "imaging/TrailRemoval.h"
#include "ui/AskPrompts.h"
#include "ui/CommandHelpContexts.h"
#include "ui/IMainForm.h"
#include "ui/Translate.h"
#include "vcl/Cursors.h"
#include "vcl/Format.h"
#include "vcl/MessageBoxes.h"

#include <array>
#include <vector>

namespace ov {

namespace {

// Events and filter codes are separate sets of numbers. Coregister records event 5 in the history
// and uses code 104 only to find the help page of its prompt.
constexpr uint8_t kEventCoregister = 5;
constexpr uint8_t kEventRemoveLine = 17;
constexpr uint8_t kCodeScaledDark = 72;
constexpr uint8_t kCodeRemoveStars = 76;
constexpr uint8_t kCodeCoregister = 104;
constexpr int32_t kHintMs = 4000;
// Star size 100 %, adaptive radius, constant sky: what a replay of the
// history item runs again.
constexpr std::array<double, 3> kRemoveStarsValues{100.0, 1.0, 1.0};

// The first Count positions of Document's points (or stars).
bool PointPositions(const TAstroDocument& document, int32_t count, std::array<double, 3>& x,
                    std::array<double, 3>& y)
{
    // Clearing first leaves unused places at 0, which Coregister relies on when there are only two
    // pairs. The count must not exceed 3, the length of the arrays.
    x = {};
    y = {};
    for (int32_t i = 0; i < count; ++i)
        if (!document.GetPointPosition(i, x[static_cast<size_t>(i)], y[static_cast<size_t>(i)])) return false;
    return true;
}

// The matched star triangles of both images: the order of the transform
// found, 0 when none (whatever went wrong on the way).
int32_t MatchTriangles(const TAImage& image, const TAImage& reference, int32_t stars, bool distortions,
                       TPoly2D& px, TPoly2D& py)
{
    const vcl::THourglass hourglass;
    try {
        return image.FindAlignTriangles(reference, stars, distortions, px, py);
    } catch (...) {
        // A search that throws counts as one that found nothing, so Coregister answers both with
        // the same request to select references by hand.
        return 0;
    }
}

} // namespace

TAstroDocument* TOVMasterImage::Coregister(TAstroDocument* document)
{
    if (!ResolveDocument(document) || TOVMasterLiveFilter::IsBusy()) return nullptr;
    const std::string caption = Translate("Coregister");
    TAstroDocument* reference = OVMasterImages->ChooseImage(document, caption, "", 0);
    if (reference == nullptr) return nullptr;
    const int32_t own = document->PointCount();
    const int32_t theirs = reference->PointCount();
    // One image without points is enough for the star search, even if the other has some.
    // Otherwise both need the same number, 2 or 3: with 3 and 0 the stars are matched, while 3 and
    // 2, or 1 and 1, end in the box below.
    const bool automatic = own == 0 || theirs == 0;
    const bool manual = own == theirs && (own == 2 || own == 3);
    int32_t order = 0;
    TPoly2D px;
    TPoly2D py;
    if (automatic) {
        TAskTwoSetup ask;
        ask.Caption = Translate("Stars") + "  /  " + Translate("Optical distortions") + " ?";
        ask.Minimum1 = 10;
        ask.Maximum1 = 100;
        ask.Start1 = 40;
        ask.Step1 = 5;
        ask.Minimum2 = 0;
        ask.Maximum2 = 1;
        ask.CheckBox = true;
        ask.CheckBoxCaption = Translate("Optical distortions");
        ask.HelpContext = OperationHelpContext(kCodeCoregister);
        double stars = 0;
        double distortions = 0;
        if (!AskPrompts().AskTwo(ask, stars, distortions)) return nullptr;
        order = MatchTriangles(*document->Image, *reference->Image, static_cast<int32_t>(stars),
                               distortions >= 0.5, px, py);
    }
    // Up to here nothing has been changed or created, so giving up needs no undo.
    if ((automatic && order == 0) || (!automatic && !manual)) {
        vcl::ShowInfoBox(caption, Translate("Please select 3 references manually on both images"));
        return nullptr;
    }
    // The source may not cover the whole frame of the reference, so its value for outside pixels
    // is set before it is resampled.
    document->SetOutsideValue();
    // The result takes the size of the reference, since its pixels are laid on that image's grid.
    // The source keeps its own pixels.
    TAstroDocument* result = document->CreateLike(reference->Width(), reference->Height());
    if (result == nullptr) return nullptr;
    TAImage& image = *result->Image;
    {
        const vcl::THourglass hourglass;
        if (automatic) {
            image.CoregisterByOrder(*document->Image, order, px, py);
        } else {
            // Two pairs leave the third at 0: the map is then a similarity.
            std::array<double, 3> x, y, sx, sy;
            // Points are paired by their index, so the user has to select them in the same order
            // on both images. The first pair of arrays holds the reference's positions, the second
            // the source's.
            PointPositions(*reference, own, x, y);
            PointPositions(*document, own, sx, sy);
            // When the points give no usable map, the result is filled with 0 and is still shown
            // as a new document.
            if (!image.CoregisterFromPoints(*document->Image, x[0], x[1], x[2], y[0], y[1], y[2], sx[0],
                                            sx[1], sx[2], sy[0], sy[1], sy[2]))
                image.Fill(0.0f);
        }
    }
    // Both calibrations go, because the pixels no longer lie where the source's own calibration
    // was measured.
    image.DeleteAstrometry(true, true);
    result->History().AddEvent(kEventCoregister, false, reference->GetFileName());
    PresentNewDocument(result);
    return result;
}

// This command does its steps by hand instead of through RunInPlaceCommand: undo level,
// subtraction, notice of the change, history, menus. With the DuplicateTwoOps option the result is
// in a new document, and the caller learns only that it succeeded.
bool TOVMasterImage::ScaledDarkFrame(TAstroDocument* document, TAstroDocument* dark)
{
    if (TOVMasterLiveFilter::IsBusy() || !ResolveDocument(document)) return false;
    const std::string caption = Translate("Scaled dark frame");
    if (dark == nullptr) dark = OVMasterImages->ChooseImage(document, caption, "", 1);
    if (dark == nullptr) return false;
    // The scale is measured over matching pixels only: a dark of another
    // size would be measured as 1 and subtract nothing.
    if (!document->HasSize(dark->Width(), dark->Height())) {
        const std::string text = Translate("Images are not the same size");
        if (IMainForm* main = ApplicationMainForm())
            main->ShowStatusMessage(Translate("Warning") + ": " + text, 2, true, kHintMs);
        vcl::ShowWarningBox(caption, text);
        return false;
    }
    dark->SetOutsideValue();
    // The copy is made after the choice and the size check, so a refused dark leaves no stray
    // duplicate. From here on document means the copy, and undo and history belong to it.
    if (GlobalOptions.Image.DuplicateTwoOps) {
        document = document->Duplicate();
        if (document == nullptr) return false;
    }
    const vcl::THourglass hourglass;
    // The undo level has to exist before the first pixel changes: if the subtraction throws
    // halfway, the image is restored from it and the level is given up before the error goes on to
    // the caller.
    document->PrepareUndo();
    double scale = 1.0;
    try {
        AutoDarkSubtract(*document->Image, *dark->Image, true, scale);
    } catch (...) {
        document->RestoreUndoAndFree();
        throw;
    }
    IMainForm* main = ApplicationMainForm();
    if (main != nullptr)
        main->ShowStatusMessage(Translate("Optimal coefficient") + ": " + vcl::FloatToStr(scale), 2, true,
                                kHintMs);
    document->ImageChanged();
    // The history keeps the name of the dark frame but not the scale found, which is shown only in
    // the status message.
    document->History().AddFilterText(kCodeScaledDark, document->Image->HasActiveMask(), dark->GetFileName());
    document->NotifyHistoryWindows();
    if (main != nullptr) main->UpdateUndoMenus(document);
    return true;
}

bool TOVMasterImage::RemoveLine(TAstroDocument* document)
{
    TPoint a;
    TPoint b;
    TInPlaceCommand command;
    command.Prepare = [&a, &b](TAstroDocument& doc) {
        // The two ends are copied into a and b because Apply clears the points once the trail is
        // gone, while the history text still needs their coordinates.
        if (doc.GetTwoPoints(a, b)) return true;
        vcl::ShowInfoBox(Translate("Remove line"), Translate("Please select two points."));
        return false;
    };
    command.Apply = [&a, &b](TAstroDocument& doc) {
        RemoveTrailFilter(*doc.Image, a.x, a.y, b.x, b.y);
        doc.ClearPoints();
    };
    command.AddHistory = [&a, &b](TAstroDocument& doc) {
        doc.History().AddEvent(kEventRemoveLine, doc.Image->HasActiveMask(),
                               vcl::Format("%d %d %d %d", {a.x, a.y, b.x, b.y}));
    };
    return RunInPlaceCommand(document, command) != nullptr;
}

bool TOVMasterImage::RemoveStars(TAstroDocument* document)
{
    bool foundHere = false;
    TInPlaceCommand command;
    command.ReadsOutside = true;
    command.Prepare = [&foundHere](TAstroDocument& doc) {
        if (doc.Stars.Count() > 0) return true;
        // Stars already in the document are used as they are. A search runs only when there are
        // none, and foundHere remembers it; if it finds nothing, the command ends with the image
        // unchanged.
        foundHere = doc.FindStars(true, false) && doc.Stars.Count() > 0;
        return foundHere;
    };
    command.Apply = [](TAstroDocument& doc) {
        // The removal is handed the undo image beside the current one, so the undo level has to
        // exist before Apply runs.
        ov::RemoveStars(*doc.Image, doc.GetUndoImage(), doc.Stars, kRemoveStarsValues[0], true, false);
    };
    command.AddHistory = [&foundHere](TAstroDocument& doc) {
        std::vector<double> values(kRemoveStarsValues.begin(), kRemoveStarsValues.end());
        // A search made here adds its nine limits, giving 12 values instead of 3, so the history
        // also tells which stars were meant. Its stars are then cleared, while those the user
        // already had stay. This has to follow Apply, which still needs the list.
        if (foundHere) {
            const IFormFindStars* dialog = EnsureFormFindStars();
            const TFindStarsSettings limits = dialog != nullptr ? dialog->Settings() : TFindStarsSettings{};
            values.insert(values.end(),
                          {static_cast<double>(limits.Count), limits.SnMin, limits.SnMax, limits.PsnrMin,
                           limits.PsnrMax, limits.FluxMin, limits.FluxMax, limits.FwhmMin, limits.FwhmMax});
            doc.ClearFoundStars();
        }
        doc.History().AddFilterParams(kCodeRemoveStars, doc.Image->HasActiveMask(), values,
                                      static_cast<int32_t>(values.size()) - 1);
    };
    return RunInPlaceCommand(document, command) != nullptr;
}

} // namespace ov
