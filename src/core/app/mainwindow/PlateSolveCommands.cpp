/*
 * Solves the position of the active image through a search function the caller supplies, and runs
 * the batch that matches images with the star atlas and saves them. Both paths run dialogs or pump
 * messages, during which the user can close a document or a form. A TDocumentWatch is therefore
 * set up before each such step and asked afterwards, before the document is touched again. The
 * batch opens its files in turn and passes each opened document to AstrometryFromChart, which
 * saves and closes it only when the match succeeded.
 */
#include "app/mainwindow/PlateSolveCommands.h"

#include "app/commands/TOVMaster.h"
#include "app/commands/TOVMasterImage.h"
#include "app/commands/TOVMasterTool.h"
#include "astrometry/IFormAstrom.h"
#include "astrometry/IFormFindCenter.h"
#include "astrometry/PlateSolveFile.h"
#include "astrometry/StarFieldSearch.h"
#include "astrometry/StarFiles.h"
#include "atlas/IFormChartMatch.h"
#include "base/FileNameHelpers.h"
#include "base/SexagesimalTexts.h"
#include "base/image/TAImage.h"
#include "base/options/TOVOptions.h"
#include "documents/DocumentResolution.h"
#include "documents/DocumentWatch.h"
#include "documents/uAstroDoc.h"
#include "platform/FolderListing.h"
#include "ui/IMainForm.h"
#include "ui/MessagePump.h"
#include "ui/Translate.h"
#include "vcl/FormFactory.h"
#include "vcl/Format.h"
#include "vcl/MessageBoxes.h"

namespace ov {

namespace {

// Radians to arcminutes, as the dialog's field shows it.
constexpr double kArcminPerRadian = 57.29577951308232 * 60.0;

// The search as the dialog asks it: the field and the tolerance divided in
// double precision, every real then passed as a single.
TStarFieldSettings FindCenterSettings(const IFormFindCenter& dialog)
{
    // One snapshot of the dialog's fields is taken and converted; the centre coordinates are not
    // part of it and are read from the dialog itself.
    const TFindCenterValues v = dialog.Values();
    TStarFieldSettings settings;
    // The dialog holds the field in arcminutes and the search takes degrees: 90 becomes 1.5. The
    // tolerance below goes from percent to a fraction, so 5 becomes 0.05.
    settings.FieldX = static_cast<float>(v.FieldX / 60.0);
    settings.SizeErrorRel = static_cast<float>(v.ErrorPerc / 100.0);
    settings.MaxRotation = static_cast<float>(v.MaxRot);
    settings.PixelRatio = static_cast<float>(v.PixelRatio);
    settings.FlippedMode = v.FlippedMode;
    settings.MeridianFlip = v.Meridian;
    settings.RA = static_cast<float>(dialog.CentreRA);
    settings.Dec = static_cast<float>(dialog.CentreDec);
    settings.SizeRA = static_cast<float>(v.SizeRA);
    settings.SizeDec = static_cast<float>(v.SizeDe);
    settings.MinStars = static_cast<float>(v.MinStars);
    settings.ShowProgress = true;
    settings.UseDocumentStars = v.ManualStars;
    return settings;
}

// The status line that tells a solve succeeded, and for how long.
constexpr int32_t kSolvedStatusPanel = 2;
constexpr int32_t kSolvedStatusMs = 30000;

} // namespace

std::string PlateSolvedText(const TAImage& image)
{
    double ra = 0.0;
    double dec = 0.0;
    image.CenterCoordinates(false, ra, dec);
    return Translate("Plate solved") + ":  " + RADecToText(ra, dec) + "   " +
           vcl::Format("%.3f\"/pixel", {image.PixelScaleArcsec()}) + "   " + Translate("Rotation") +
           vcl::Format(" %.1f°", {image.NorthAngle()});
}

// False covers a cancelled dialog, a document closed meanwhile and too few stars as well as a
// failed search; success is reported only after the views and menus have been refreshed.
bool PlateSolveActiveDocument(bool immediate, const TStarFieldSearch& search)
{
    const std::string caption = Translate("Plate solve");
    // Only a warning: there is no return here, and the search still gets its chance.
    if (platform::FindFolderFile(GlobalOptions.ProgramFolder, kPlateSolveFileName).empty())
        vcl::ShowWarningBox(caption, "The file \"PlateSolve9.dat\" is not installed.");
    TAstroDocument* document = ActiveDocument();
    if (document == nullptr) return false;
    IFormFindCenter* dialog = vcl::TFormFactory<IFormFindCenter>::Ensure();
    if (dialog == nullptr) return false;
    if (immediate) {
        // The dialog is not shown in this mode, but it still carries the settings: the image's own
        // coordinates become its centre, and the remaining values are the ones it already holds.
        double ra = 0.0;
        double dec = 0.0;
        if (!document->GetTargetCoordinates(ra, dec)) {
            vcl::ShowWarningBox(caption, Translate("Image does not have approximate coordinates."));
            return false;
        }
        dialog->SetCentre(ra, dec);
    } else {
        // The watch has to exist before the modal loop starts, because the document can be closed
        // while the dialog is up and the pointer would then dangle.
        const TDocumentWatch watch(document);
        if (dialog->ShowModal() != vcl::mrOk || !watch.StillOpen()) return false;
    }
    const TStarFieldSettings settings = FindCenterSettings(*dialog);
    // This applies only when the user's own star selection is to be used: four stars are refused,
    // five are enough.
    if (settings.UseDocumentStars && document->Stars.Count() < 5) {
        vcl::ShowInfoBox(caption, Translate("Please select 5 or more stars."));
        return false;
    }
    // The search pumps messages while it reports progress.
    const TDocumentWatch watch(document);
    float score = 0.0f;
    const bool found = search(*document->Image, document, settings, score);
    // This check comes before the result is looked at, since both outcomes lead to code that
    // assumes the document is still there. A solve whose document was closed therefore counts as
    // failed, without a message.
    if (!watch.StillOpen()) return false;
    if (!found) {
        vcl::ShowWarningBox(caption, Translate("Cannot find coordinates for this image.") + "\r\r(" +
                                         Translate("Parameters") + ": " + dialog->ParametersText() + ").");
        return false;
    }
    // Keeps the solved field width in the dialog, converted from radians to arcminutes: 0.01
    // radians is stored as about 34.4.
    dialog->LastField = document->Image->FieldWidth() * kArcminPerRadian;
    document->RedrawView();
    document->NotifyChartWindow();
    document->NotifyHistoryWindows();
    // With no main form the solve still succeeds; only the menu refresh and the status line are
    // left out.
    if (IMainForm* main = ApplicationMainForm()) {
        main->UpdateImageMenus(document);
        main->ShowStatusMessage(PlateSolvedText(*document->Image), kSolvedStatusPanel, true, kSolvedStatusMs);
    }
    return true;
}

void BatchSaveStars(const TChooseFiles& chooseFiles)
{
    // The atlas is required before any file is chosen, so the user does not pick a list that could
    // not be processed.
    IFormChart* chart = FormChart();
    if (chart == nullptr) {
        vcl::ShowWarningBox("Star Atlas", "Please setup the Star Atlas before using this command.");
        return;
    }
    chart->Show();
    const std::optional<std::vector<std::string>> files = chooseFiles(GlobalOptions.ImageFileFilter(false));
    if (!files) return;
    // Lets the pending window messages be handled before the long loop begins.
    PumpMessages();
    for (size_t i = 0; i < files->size(); ++i) {
        // Asked again for each file, because the steps of the previous one pump messages and the
        // object may have gone in the meantime.
        if (OVMasterImage == nullptr) return;
        TAstroDocument* document = OVMasterImage->OpenFile((*files)[i], 0, false);
        // The result is deliberately not used: a file that fails to match or save stays open and
        // the loop goes on to the next.
        if (document != nullptr) AstrometryFromChart(document, i == 0);
    }
}

// The order matters: match, recheck, astrometry, star file, FITS save, close. Each failure returns
// early and leaves the document open, if the user has not closed it.
bool AstrometryFromChart(TAstroDocument* document, bool first)
{
    IFormChartMatch* chart = FormChartMatch();
    if (chart == nullptr) return false;
    const TDocumentWatch watch(document);
    chart->ButAutoClick(first);
    if (!watch.StillOpen()) return false;
    TOVMasterTool::ShowStars();
    PumpMessages();
    // The form is fetched afresh because the earlier pointer may be stale after the messages were
    // pumped. The match counts only if the form now holds this very document.
    chart = FormChartMatch();
    if (chart == nullptr || !watch.StillOpen() || chart->GetDocument() != document) return false;

    IFormAstrom* astrometry = vcl::TFormFactory<IFormAstrom>::Ensure();
    if (astrometry == nullptr) return false;
    astrometry->SetDocument(document);
    // The star file takes the image's path with a new extension, so "m31.fit" gets "m31.sta" in
    // the same folder.
    SaveStarFile(*document, ChangeFileExt(document->FilePath, ".sta"));
    // A picture or raw original keeps its bytes: the FITS goes beside it.
    const std::string fitsName =
        document->CanSaveInPlace() ? document->FilePath : ChangeFileExt(document->FilePath, ".fit");
    // Closing after a failed save would lose the new astrometry, so the document is left open.
    if (OVMasterImage == nullptr ||
        OVMasterImage->SaveFits(fitsName, false, document) == TOVMasterImage::kSaveFailed)
        return false;
    // Closing comes last; the document must not be used after this call.
    document->Close();
    return true;
}

} // namespace ov
