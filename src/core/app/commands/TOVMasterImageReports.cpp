// The image commands that measure without changing anything: profiles, the
// growth curve, the first point's place and the Minor Planet Center report
// lines.

#include "app/commands/TOVMasterImage.h"
#include "app/commands/TOVMasterLiveFilter.h"
#include "app/commands/TOVMasterModalCommand.h"
#include "astrometry/IFormMPC80.h"
#include "astrometry/IFormMPCAdes.h"
#include "astrometry/IFormText.h"
#include "astrometry/StarStatistics.h"
#include "base/SexagesimalTexts.h"
#include "base/image/TBWImage.h"
#include "base/options/TOVOptions.h"
#include "dialogs/IFormRect.h"
#include "documents/DocumentResolution.h"
#include "documents/DocumentWatch.h"
#include "documents/uAstroDoc.h"
#include "tools/IFormGrowCurve.h"
#include "tools/IFormProfile.h"
#include "ui/AskPrompts.h"
#include "ui/CommandHelpContexts.h"
#include "ui/PreconditionBoxes.h"
#include "ui/Translate.h"
#include "vcl/FormFactory.h"
#include "vcl/JulianDates.h"
#include "vcl/KeyState.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace ov {

namespace {

constexpr int32_t kStarTolerance = 3;
// Stands in for the magnitude in the 80-column line when the dialog's magnitude is left unchecked.
constexpr double kReportNoMagnitude = 99.0;
// TDateTime counts in days, so an exposure in seconds is divided by this.
constexpr double kReportSecondsPerDay = 86400.0;

// Row (Column) asked, starting at the first point's; false when cancelled.
bool AskProfileLine(const TAstroDocument& document, bool row, int32_t& value)
{
    int32_t x = 0;
    int32_t y = 0;
    // x and y are used further down only when this holds; without a point the dialog starts at 0.
    const bool hasPoint = document.GetPointPixel(0, x, y);
    TAskOneSetup ask;
    ask.Caption = Translate(row ? "Y Coordinate" : "X Coordinate") + " ?";
    ask.Minimum = 0;
    // The limit is the last valid index, not the size: an image 1000 rows high takes rows 0 to
    // 999.
    ask.Maximum = (row ? document.Height() : document.Width()) - 1;
    ask.Start = hasPoint ? (row ? y : x) : 0;
    ask.Remember = !hasPoint;
    double answer = 0;
    if (!AskPrompts().AskOne(ask, answer)) return false;
    // The answer comes back as a double, and the cast cuts off any fraction.
    value = static_cast<int32_t>(answer);
    return true;
}

// Returns null when no window could be made. The window is only captioned here: the caller fills
// it and then shows it with ShowPlaced.
IFormProfile* NewCaptionedProfile(const std::string& title, const TAstroDocument& document)
{
    IFormProfile* form = NewProfileWindow();
    if (form != nullptr) form->SetCaption(Translate(title) + " " + document.GetDisplayName());
    return form;
}

// The line a free profile starts from in its dialog: the line selection,
// the two points, else the line last drawn.
TRect ProfileStartLine(const TAstroDocument& document)
{
    // A line selection wins over the two points, and both win over the stored line. The TRect
    // carries two end points rather than an ordered rectangle, so Left may well be greater than
    // Right.
    if (document.HasLineSelection()) {
        const TSelRect line = document.GetLineSelection();
        return {line.X1, line.Y1, line.X2, line.Y2};
    }
    TPoint a;
    TPoint b;
    if (document.GetTwoPoints(a, b)) return {a.x, a.y, b.x, b.y};
    const std::array<TPoint, 2>& last = GlobalOptions.LastLine;
    return {last[0].x, last[0].y, last[1].x, last[1].y};
}

// The report window, opened when it does not exist; null when it cannot be.
IFormText* ReportWindow()
{
    // The command hands back no window, so MpcReportText is asked again afterwards and its answer,
    // possibly null, is what the caller gets.
    if (MpcReportText() == nullptr) TOVMasterModalCommand::MPCReportWindow();
    return MpcReportText();
}

// The star the report is for: the Stars window's selection, or the first
// found star within a few pixels of (X, Y); -1 when none.
int32_t ReportStarIndex(const TAstroDocument& document, int32_t x, int32_t y, bool fromStars)
{
    // Whichever way the index was found, it passes the same range check, so the callers test only
    // for a negative value before they fetch the star.
    const int32_t index =
        fromStars ? document.SelectedStarIndex() : document.Stars.FindNearInt(x, y, kStarTolerance);
    return index >= 0 && index < document.Stars.Count() ? index : -1;
}

// The middle of the exposure (TDateTime): the observation time plus half
// the exposure.
double MidExposure(const TAstroDocument& document)
{
    double jd = 0;
    // Without an observation time the result is 0, which the dialogs then receive as their date.
    if (!document.GetObservationTime(jd)) return 0;
    bool found = false;
    const double exposure = document.Image->Header.GetExposure(found);
    // Half the exposure is added as a fraction of a day: 120 s gives 120 / 2 / 86400, about
    // 0.00069. A header without an exposure adds nothing, and the observation time itself is used.
    return JulianToDateTime(jd) + (found ? exposure / 2.0 / kReportSecondsPerDay : 0.0);
}

// Rounds to hundredths, as in 14.237 to 1423.7 to 1424 to 14.24.
double RoundedMagnitude(double magnitude)
{
    return std::nearbyint(magnitude * 100.0) / 100.0;
}

// The dialog's measurement of Star: position, aperture radius in arcseconds,
// magnitude and astrometric rms.
void FillAdes(IFormMPCAdes& form, const TAstroDocument& document, const TStarItem& star)
{
    const TAImage& image = *document.Image;
    TAdesAstrometry astrometry;
    astrometry.Ra = star.RA;
    astrometry.Dec = star.Dec;
    // Aperture is a diameter in pixels, hence the half: 10 pixels at 1.5 arcseconds per pixel give
    // a radius of 7.5 arcseconds.
    astrometry.ApertureRadius = star.Aperture * 0.5 * image.PixelScaleArcsec();
    astrometry.SNR = star.SN;
    astrometry.PSNR = star.PSNR;
    astrometry.MagError = star.EMag;
    // RA and Dec are copied even when the star has none, so this flag is what tells the dialog
    // whether they mean anything.
    astrometry.HasCoordinates = star.HasRADec;
    form.SetAstrometry(astrometry);
    form.SetMagnitude(star.HasMag, star.Mag);
    // Two independent errors are added in quadrature: the reference value interpolated at the
    // star's centre and the star's own position uncertainty. Parts of 0.3 and 0.4 give 0.5.
    form.SetAstrometricRms(
        std::hypot(document.Stars.InterpolateRefValue(star.Xc, star.Yc), image.PositionUncertainty(star)));
}

} // namespace

void TOVMasterImage::XProfile(int32_t row, TAstroDocument* document)
{
    if (!ResolveDocument(document)) return;
    // Only kAskValue opens the dialog, which also limits the row to the image. A row given
    // outright goes on unchanged, so the caller answers for its range.
    if (row == kAskValue && !AskProfileLine(*document, true, row)) return;
    IFormProfile* form = NewCaptionedProfile("X Profile", *document);
    if (form == nullptr) return;
    // The profile is put into the window before the window is shown.
    form->ShowXProfile(document, row);
    form->ShowPlaced();
}

// Works as XProfile does, with a column in place of the row and the image width as the dialog's
// limit.
void TOVMasterImage::YProfile(int32_t column, TAstroDocument* document)
{
    if (!ResolveDocument(document)) return;
    if (column == kAskValue && !AskProfileLine(*document, false, column)) return;
    IFormProfile* form = NewCaptionedProfile("Y Profile", *document);
    if (form == nullptr) return;
    form->ShowYProfile(document, column);
    form->ShowPlaced();
}

// With ask the line comes from a modal dialog, otherwise from the document's line selection. Both
// ways then share the length test, the selection and the window.
void TOVMasterImage::FreeProfile(bool ask, TAstroDocument* document)
{
    if (!ResolveDocument(document)) return;
    TRect line;
    if (ask) {
        IFormRect* form = vcl::TFormFactory<IFormRect>::Ensure();
        if (form == nullptr) return;
        // The document may close while the dialog is up, so the watch is set before it opens and
        // tested before the document is used again.
        const TDocumentWatch watch(document);
        form->SetupProfileMode(document, ProfileStartLine(*document));
        const vcl::TModalResult answer = form->ShowModal();
        // The values are read before Release gives the form up, and Release comes before the
        // answer is tested so that a cancelled dialog is released too.
        line = form->Values();
        vcl::TFormFactory<IFormRect>::Release();
        if (answer != vcl::mrOk || !watch.StillOpen()) return;
    } else {
        const TSelRect selected = document->GetLineSelection();
        line = {selected.X1, selected.Y1, selected.X2, selected.Y2};
    }
    // A line with both ends on one pixel has nothing to plot. Both coordinates must agree for
    // that: (10, 20) to (10, 50) is a vertical line and goes on.
    if (line.Left == line.Right && line.Top == line.Bottom) return;
    // A line typed into the dialog becomes the document's selection as well, so the image marks
    // what the window plots.
    document->SelectLine({line.Left, line.Top}, {line.Right, line.Bottom});
    IFormProfile* form = NewCaptionedProfile("Profile", *document);
    if (form == nullptr) return;
    form->ShowLineProfile(document, line.Left, line.Top, line.Right, line.Bottom);
    form->ShowPlaced();
}

void TOVMasterImage::GrowthCurve(int32_t maximumAperture, TAstroDocument* document)
{
    if (!ResolveDocument(document) || TOVMasterLiveFilter::IsBusy()) return;
    const std::string caption = Translate("Growth curve");
    // The curves are computed from the stars already in the document's list, so an empty list ends
    // with a message before any aperture is asked for.
    if (document->Stars.Count() == 0) {
        NeedStars(caption);
        return;
    }
    if (maximumAperture == kAskValue) {
        TAskOneSetup ask;
        ask.Caption = Translate("Maximum aperture") + " ?";
        // The limits of 5 and 99 hold for the dialog alone; an aperture passed by the caller is
        // used as it is.
        ask.Minimum = 5;
        ask.Maximum = 99;
        ask.Start = 15;
        ask.HelpContext = kGrowthCurveHelpContext;
        double answer = 0;
        if (!AskPrompts().AskOne(ask, answer)) return;
        maximumAperture = static_cast<int32_t>(answer);
    }
    IFormGrowCurve* form = NewGrowCurveWindow();
    if (form == nullptr) return;
    form->SetCaption(caption + " " + document->GetDisplayName());
    const TStarOptions& options = GlobalOptions.Stars;
    form->SetCurves(StarGrowthCurves(*document->Image, document->Stars, maximumAperture, options.R_GAP,
                                     options.R_BKG, GlobalOptions.NoiseVariance(), options.SNGain));
    form->ShowPlaced();
}

bool TOVMasterImage::SelectedPointFraction(double& fx, double& fy, TAstroDocument* document)
{
    // Both results are cleared first, so a caller that gets false finds zeros and not old values.
    fx = 0;
    fy = 0;
    int32_t x = 0;
    int32_t y = 0;
    if (!ResolveDocument(document) || !document->GetPointPixel(0, x, y)) return false;
    // The half moves from the pixel's corner to its centre. In an image 100 pixels wide, column 0
    // gives 0.005 and column 99 gives 0.995.
    fx = (x + 0.5) / document->Width();
    fy = (y + 0.5) / document->Height();
    return true;
}

void TOVMasterImage::MPCReport(TAstroDocument* document, int32_t x, int32_t y, bool fromStars)
{
    bool ades = GlobalOptions.Observatory.FormatADES;
    // Shift swaps the format for this one report. Only the local copy changes, so the stored
    // option keeps its value.
    if (GlobalOptions.ExtraMarksOn() && vcl::ShiftPressed()) ades = !ades;
    if (ades)
        MPCReportADES(document, x, y, fromStars);
    else
        MPCReport80(document, x, y, fromStars);
}

void TOVMasterImage::MPCReport80(TAstroDocument* document, int32_t x, int32_t y, bool fromStars)
{
    if (!ResolveDocument(document)) return;
    const TDocumentWatch watch(document);
    // The document is tested again because opening the report window is itself a command during
    // which the document may close.
    if (ReportWindow() == nullptr || !watch.StillOpen()) return;
    const int32_t index = ReportStarIndex(*document, x, y, fromStars);
    if (index < 0) return;
    // This refers into the document's own list, so it is read only until the dialog opens. After
    // ShowModal the values come from the form, which is why neither the star nor the document is
    // needed again.
    const TStarItem& star = *document->Stars.GetItem(index);
    IFormMPC80* form = vcl::TFormFactory<IFormMPC80>::Ensure();
    if (form == nullptr) return;
    // A star without sky coordinates starts the dialog at zero for both.
    form->SetRaDec(star.HasRADec ? star.RA : 0.0, star.HasRADec ? star.Dec : 0.0);
    form->SetDate(MidExposure(*document));
    form->SetMagnitude(star.HasMag, star.HasMag ? RoundedMagnitude(star.Mag) : 0.0);
    form->SetDocument(document, document->Image->Header.HasKey("NCOMBINE"));
    if (form->ShowModal() != vcl::mrOk) return;
    // The report window may have been closed meanwhile.
    IFormText* report = MpcReportText();
    // Without a report window there is nowhere to put the line, and the dialog's values are
    // dropped.
    if (report == nullptr) return;
    const double magnitude = form->MagnitudeChecked() ? form->Magnitude() : kReportNoMagnitude;
    const TCalendarDate date = DateTimeToCalendar(form->Date());
    report->AppendLine(MPCObservationLine(form->ObjectName(), form->NoteCode(), form->Band(), date.Year,
                                          date.Month, date.Day, form->Ra(), form->Dec(), magnitude,
                                          report->GetObservatoryCode()));
}

void TOVMasterImage::MPCReportADES(TAstroDocument* document, int32_t x, int32_t y, bool fromStars)
{
    if (!ResolveDocument(document)) return;
    const TDocumentWatch watch(document);
    if (ReportWindow() == nullptr || !watch.StillOpen()) return;
    const int32_t index = ReportStarIndex(*document, x, y, fromStars);
    if (index < 0) return;
    // A copy, not a reference: it fills the dialog, starts each measurement below and finally puts
    // the listed star back.
    const TStarItem kept = *document->Stars.GetItem(index);
    IFormMPCAdes* form = vcl::TFormFactory<IFormMPCAdes>::Ensure();
    if (form == nullptr) return;
    FillAdes(*form, *document, kept);
    form->SetObservationTime(MidExposure(*document));
    // Unlike the 80-column report, this one may still measure the image after the dialog, so the
    // document must be open as well.
    if (form->ShowModal() != vcl::mrOk || !watch.StillOpen()) return;
    IFormText* report = MpcReportText();
    if (report == nullptr) return;
    const std::string code = report->GetObservatoryCode();
    // The plain case adds one line from the values the dialog holds, with no new measurement.
    if (!form->Expanded()) {
        report->AddReportLine(form->BuildObservationLine(code), form->BuildHeaderLine());
        return;
    }
    // The two limits may be entered in either order. Limits 10 and 4 with step 2 measure apertures
    // 4, 6, 8 and 10; with step 4 they measure 4 and 8.
    const int32_t first = std::min(form->ApertureMinimum(), form->ApertureMaximum());
    const int32_t last = std::max(form->ApertureMinimum(), form->ApertureMaximum());
    // A step below 1 would never reach the last aperture.
    const int32_t step = std::max(1, form->ApertureStep());
    const TStarOptions& options = GlobalOptions.Stars;
    TStarItem& star = *document->Stars.GetItem(index);
    for (int32_t aperture = first; aperture <= last; aperture += step) {
        // Each round starts from the kept star, so that no aperture builds on the result of the
        // one before.
        star = kept;
        // The field is a single byte, and the clamp keeps a larger number from wrapping round to a
        // small aperture.
        star.Aperture = static_cast<uint8_t>(std::clamp(aperture, 0, 255));
        document->Image->CalcStar(star, true, options.IterativeBkg, true, false,
                                  GlobalOptions.NoiseVariance(), options.SNGain);
        // The form also writes the text of the lines, so it must take the new measurement before
        // BuildObservationLine is called.
        FillAdes(*form, *document, star);
        report->AddReportLine(form->BuildObservationLine(code), form->BuildHeaderLine());
    }
    // The report measures: the star list stays as the user left it.
    star = kept;
}

} // namespace ov
