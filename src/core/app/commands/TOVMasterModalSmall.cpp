/*
 * Small prompts and dialogs that select a point or a rectangle, find a sky position in the image,
 * start annotations from the atlas, or add a comment to the header. A method resolves the
 * document, asks the user, and passes the answer to the document, mostly after a TDocumentWatch
 * confirmed that it is still open. The coordinates text is the one state kept here between calls:
 * FindCoordinates fills it and ForgetCoordinates empties it.
 */
#include "app/commands/ModalCommandSupport.h"
#include "app/commands/TOVMasterModalCommand.h"
#include "app/commands/TOVMasterTool.h"
#include "atlas/IFormAnnoFromChart.h"
#include "base/SexagesimalTexts.h"
#include "base/TextParsers.h"
#include "base/options/TOVOptions.h"
#include "dialogs/IFormRect.h"
#include "documents/DocumentResolution.h"
#include "documents/DocumentWatch.h"
#include "documents/forms/IFormChart.h"
#include "documents/uAstroDoc.h"
#include "platform/Clock.h"
#include "ui/AskPrompts.h"
#include "ui/CommandHelpContexts.h"
#include "ui/IMainForm.h"
#include "ui/MessagePump.h"
#include "ui/Translate.h"
#include "vcl/FormFactory.h"
#include "vcl/Format.h"
#include "vcl/MessageBoxes.h"
#include "vcl/Rounding.h"

#include <string>

namespace ov {

namespace {

constexpr int32_t kMarkCross = 0;
// Leaves the mark on view for a quarter of a second before the point is selected.
constexpr uint32_t kMarkPauseMs = 250;
constexpr int32_t kStatusPanel = 1;
constexpr int32_t kOutsideHoldMs = 4000;
// Adds 5 percent to the image height: a field height of 2.0 zooms the atlas to 2.1.
constexpr double kChartMargin = 1.05;

// The sky position text the coordinates prompt last accepted in this run;
// empty before the first.
std::string& LastCoordinates()
{
    // Built on the first call and shared by all documents.
    static std::string text;
    return text;
}

} // namespace

void TOVMasterModalCommand::SelectPointByXY(TAstroDocument* document)
{
    if (!ResolveDocument(document)) return;
    TAskTwoSetup ask{.Caption = Translate("X , Y ?"), .HelpContext = kSelectPointHelpContext};
    ask.Maximum1 = document->Width() - 1;
    ask.Maximum2 = document->Height() - 1;
    int32_t x = 0;
    int32_t y = 0;
    if (AskPixel(ask, x, y)) document->SelectPointAt(x, y);
}

// Turns a typed RA/DEC text into a pixel through the image's WCS, marks it and selects it. A
// position outside the image is only reported in the status panel.
void TOVMasterModalCommand::FindCoordinates(TAstroDocument* document)
{
    if (!ResolveDocument(document)) return;
    TAImage& image = *document->Image;
    if (!image.HasWcs) {
        vcl::ShowInfoBox(Translate("Coordinates"), Translate("Cannot find coordinates for this image."));
        return;
    }
    // The centre is stored before the prompt opens, so it remains the start text for the next call
    // even after a cancel.
    if (LastCoordinates().empty()) {
        double ra = 0;
        double dec = 0;
        image.CenterCoordinates(false, ra, dec);
        LastCoordinates() = RADecToText(ra, dec);
    }
    TAskStringSetup ask{.Caption = Translate("Coordinates") + " RA/DEC ?", .Start = LastCoordinates()};
    ask.Remember = false;
    ask.CoordinateCheck = true;
    std::string text;
    const TDocumentWatch watch(document);
    if (!AskPrompts().AskString(ask, text) || !watch.StillOpen()) return;
    // Stored before parsing, so a text that cannot be read is offered again for correction.
    LastCoordinates() = text;
    double ra = 0;
    double dec = 0;
    if (!ParseRADecText(text, ra, dec, true)) {
        vcl::Beep();
        return;
    }
    double px = 0;
    double py = 0;
    image.SkyToPixelDeg(ra, dec, px, py);
    const int32_t x = RoundClamped(px);
    const int32_t y = RoundClamped(py);
    // Tested after rounding: in an image 1000 wide, 999.6 becomes 1000 and lies outside, as the
    // last column is 999.
    if (x < 0 || y < 0 || x >= image.Width() || y >= image.Height()) {
        if (IMainForm* main = ApplicationMainForm())
            main->ShowStatusMessage(vcl::Format(Translate("Point") + ": %d, %d ?", {x, y}), kStatusPanel,
                                    true, kOutsideHoldMs);
        return;
    }
    document->DrawMarkAt(x, y, kMarkCross);
    platform::SleepMs(kMarkPauseMs);
    PumpMessages();
    if (watch.StillOpen()) document->SelectPointAt(x, y);
}

// Makes the next FindCoordinates start from the centre of its image again.
void TOVMasterModalCommand::ForgetCoordinates()
{
    LastCoordinates().clear();
}

// Lets the user edit a rectangle and selects it in the document. A cancel leaves the present
// selection as it is.
void TOVMasterModalCommand::SelectRectDialog(TAstroDocument* document)
{
    if (!ResolveDocument(document)) return;
    IFormRect* form = vcl::TFormFactory<IFormRect>::Ensure();
    if (form == nullptr) return;
    // Made for one use: released also when the dialog raised.
    struct TReleaseRect
    {
        ~TReleaseRect() { vcl::TFormFactory<IFormRect>::Release(); }
    } release;
    // The options keep the rectangle with Y1 as its Bottom.
    const TRect& last = GlobalOptions.LastRect;
    // Top and Bottom change places here: a stored Top of 80 and Bottom of 20 start the dialog with
    // Top 20 and Bottom 80.
    TRect start{last.Left, last.Bottom, last.Right, last.Top};
    // A selection in the document takes precedence over the rectangle from the options.
    if (document->HasRectSelection()) {
        const TSelRect& selection = document->SelRect;
        start = {selection.X1, selection.Y1, selection.X2, selection.Y2};
    }
    form->SetupRectangleMode(document, start);
    const TDocumentWatch watch(document);
    if (form->ShowModal() != vcl::mrOk || !watch.StillOpen()) return;
    const TRect chosen = form->Values();
    // SelectRect takes both x values first and then both y values, not the order of TRect.
    document->SelectRect(chosen.Left, chosen.Right, chosen.Top, chosen.Bottom);
}

// Needs a calibrated image and visible annotations. The atlas is brought up first, so that it is
// zoomed to the image before the annotation form runs.
void TOVMasterModalCommand::AnnotationsFromChart(TAstroDocument* document)
{
    if (!ResolveDocument(document)) return;
    if (!document->Image->HasWcs) {
        vcl::ShowInfoBox(Translate("Annotations"), Translate("The image is not calibrated"));
        return;
    }
    if (!GlobalOptions.AnnotationsVisible) {
        vcl::Beep();
        return;
    }
    const TDocumentWatch watch(document);
    // A negative RA leaves the choice of the centre to ShowOnChart.
    TOVMasterTool::ShowOnChart(-1, -1);
    // Looked up again: a restored atlas is not returned, and the pump may
    // have closed it.
    if (!watch.StillOpen()) return;
    if (IFormChart* chart = FormChart()) chart->ZoomOutTo(document->Image->FieldHeight() * kChartMargin);
    if (IFormAnnoFromChart* form = vcl::TFormFactory<IFormAnnoFromChart>::Ensure()) form->Execute(document);
}

// True only when a comment was added; false without a document, after a cancel, or when the
// document closed during the prompt.
bool TOVMasterModalCommand::EditComment(TAstroDocument* document)
{
    if (!ResolveDocument(document)) return false;
    TAskStringSetup ask{.Caption = Translate("Comment") + " ?"};
    std::string text;
    const TDocumentWatch watch(document);
    if (!AskPrompts().AskString(ask, text) || !watch.StillOpen()) return false;
    document->Image->Header.AddComment(text);
    return true;
}

} // namespace ov
