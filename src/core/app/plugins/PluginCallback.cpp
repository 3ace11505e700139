/*
 * Carries out the commands an image plug-in sends to the program. PluginCallback cuts the command
 * to one byte and stops every exception; Dispatch finds the row of kPluginCommands, turns P1 into
 * a window and its document where the row asks for one, and calls the row's function with a
 * TPluginCall. Arguments and results cross as 64-bit integers, so plug-in memory is reached
 * through Get, Put, TextIn and TextOut. Between calls it keeps the zoom of the next new window,
 * the texts last handed out and the replaceable star-field search, none of them under a lock.
 */
#include "app/plugins/PluginCallback.h"

#include "app/HelpTopics.h"
#include "app/commands/TOVMaster.h"
#include "app/commands/TOVMasterImage.h"
#include "app/commands/TOVMasterImages.h"
#include "app/commands/TOVMasterModalCommand.h"
#include "app/commands/TOVMasterTool.h"
#include "app/plugins/IPluginDialogs.h"
#include "app/plugins/ImagePluginAbi.h"
#include "app/plugins/PluginWindows.h"
#include "astrometry/StarFieldSearch.h"
#include "atlas/DeltaT.h"
#include "atlas/MoonTheory.h"
#include "base/display/TAVisu.h"
#include "base/image/TAImage.h"
#include "base/options/TOVOptions.h"
#include "dialogs/IFormSelect.h"
#include "dialogs/MacroSlots.h"
#include "dialogs/TIPFilter.h"
#include "documents/DocumentResolution.h"
#include "documents/IMainChild.h"
#include "documents/forms/IFormChart.h"
#include "documents/uAstroDoc.h"
#include "platform/TextFileUTF8.h"
#include "ui/IMainForm.h"
#include "vcl/FormFactory.h"
#include "vcl/MessageBoxes.h"
#include "vcl/Rounding.h"
#include "vcl/Utf8.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <exception>
#include <string>

namespace ov {

namespace {

// Command 22 and 23 answer 0 for a position this far off the image.
constexpr double kMaxPixelOffset = 131072.0;

// The one stored zoom behind NewWindowZoom and SetNewWindowZoom; 0 is the start value and what
// NewImage puts back after using it.
int32_t& NewWindowZoomValue()
{
    static int32_t zoom = 0;
    return zoom;
}

// The texts handed out; each stays valid until its slot is filled again.
struct TPluginTextSlots
{
    std::string Header;
    std::string Names;
    std::string FileName;
};

// Each kind of text has its own slot, so asking for the header does not invalidate a file name the
// plug-in still holds.
TPluginTextSlots& TextSlots()
{
    static TPluginTextSlots slots;
    return slots;
}

// The slot has to own the text before the address is taken, since the command's local string is
// gone once it returns.
int64_t TextOut(std::string& slot, std::string text)
{
    slot = std::move(text);
    return reinterpret_cast<int64_t>(slot.c_str());
}

// A text a plug-in passed in: NUL-terminated 8-bit, read as UTF-8 with bytes
// that are not taken as Latin-1.
std::string TextIn(int64_t address)
{
    if (address == 0) return {};
    return Utf8FromUtf8OrLatin1(reinterpret_cast<const char*>(address));
}

// The type at the call decides how many bytes are written and has to match the plug-in's variable:
// Put<int32_t> writes 4, Put<int64_t> 8. The copy works for unaligned addresses too, and address 0
// skips the value.
template <class T> void Put(int64_t address, T value)
{
    if (address != 0) std::memcpy(reinterpret_cast<void*>(address), &value, sizeof value);
}

// Address 0 gives a zeroed T; for PlateSolve that is a request that leaves everything to the
// options and the lower limits.
template <class T> T Get(int64_t address)
{
    T value{};
    if (address != 0) std::memcpy(&value, reinterpret_cast<const void*>(address), sizeof value);
    return value;
}

// Drops whatever is in the upper half and keeps the sign of the lower: 0xFFFFFFFF becomes -1,
// 0x100000005 becomes 5.
int32_t Low32(int64_t value)
{
    return static_cast<int32_t>(static_cast<uint32_t>(value & 0xFFFFFFFF));
}

// Null becomes 0, so a lookup that found no document turns into the failure answer without a check
// at the caller.
int64_t WindowOf(TAstroDocument* document)
{
    return document == nullptr ? 0 : PluginWindowValue(document->View);
}

// What one command is given: the window rule already applied.
struct TPluginCall
{
    // Window and Document stay null for commands that take no window; P1 is then an ordinary
    // argument.
    IMainChild* Window = nullptr;
    TAstroDocument* Document = nullptr;
    int64_t P1 = 0;
    int64_t P2 = 0;
    int64_t P3 = 0;
};

// The plane of a colour image that P3 names: 2 red, 3 blue, else main.
const TBWImage& PlaneOf(const TAImage& image, int64_t plane)
{
    if (image.IsColor() && plane == AC_PLANE_RED) return *image.Red;
    if (image.IsColor() && plane == AC_PLANE_BLUE) return *image.Blue;
    return *image.Main;
}

// What is stored at P2 is the address of the plane's own samples, not of a copy, so the plug-in
// writes straight into the image. This command redraws nothing; command 2 does. Like the other
// commands that hand out samples it answers 2, not 1.
int64_t PixelAddress(const TPluginCall& c)
{
    Put<int64_t>(c.P2, reinterpret_cast<int64_t>(PlaneOf(*c.Document->Image, c.P3).Data));
    return 2;
}

int64_t ImageSize(const TPluginCall& c)
{
    Put<int32_t>(c.P2, c.Document->Width());
    Put<int32_t>(c.P3, c.Document->Height());
    return 1;
}

// Both optional calculations come before UpdateAllViews, so that the redraw can use their results;
// with P2 and P3 at 0 it only redraws.
int64_t Refresh(const TPluginCall& c)
{
    if (c.P3 != 0) c.Document->AutoDisplayRange();
    if (c.P2 != 0) c.Document->ComputeImageRange();
    c.Document->UpdateAllViews();
    return 1;
}

// With P2 at 0 the modified mark is dropped before Close, while the document is still there;
// neither pointer may be used afterwards.
int64_t CloseWindow(const TPluginCall& c)
{
    if (c.P2 == 0) c.Document->ClearModified();
    c.Window->Close();
    return 1;
}

// 16-bit samples a plug-in stored at the start of the main plane become
// floats in place; the last goes first, so no sample is overwritten before
// it was read.
int64_t ExpandSamples(const TPluginCall& c)
{
    if (c.P2 != AC_FORMAT_UINT16) return 1;
    TBWImage& plane = *c.Document->Image->Main;
    auto* bytes = reinterpret_cast<unsigned char*>(plane.Data);
    // With four samples, i = 3 reads bytes 6 and 7 and writes bytes 12 to 15, down to i = 0, which
    // reads bytes 0 and 1. Going upwards, the float of sample 0 would cover sample 1. The index is
    // signed so that the loop can end below 0 and an empty plane is skipped.
    for (int64_t i = static_cast<int64_t>(plane.Count) - 1; i >= 0; --i) {
        uint16_t sample;
        // Copied as bytes because the storage is typed as float; reading it through a uint16_t
        // pointer would break the aliasing rule.
        std::memcpy(&sample, bytes + 2 * i, sizeof sample);
        plane.Data[i] = static_cast<float>(sample);
    }
    return 1;
}

// Exceptions are caught here, so the plug-in gets 0 without the error box of PluginCallback. The
// astrometry is read after the last line is in, as it needs the whole new header, and the views
// are redrawn only if the image then has a WCS.
int64_t ReplaceHeader(const TPluginCall& c)
{
    try {
        TAImage& image = *c.Document->Image;
        image.Header.Clear();
        for (std::string& line : platform::SplitLines(TextIn(c.P2)))
            image.Header.Add(std::move(line));
        image.ReadAstrometry();
        if (image.HasWcs) c.Document->UpdateAllViews();
        return 1;
    } catch (...) {
        return 0;
    }
}

// CR LF stands between the lines, not after the last. A header without lines gives the address of
// an empty text, not 0.
int64_t HeaderText(const TPluginCall& c)
{
    std::string text;
    const std::vector<std::string>& lines = c.Document->Image->Header.Lines();
    for (size_t i = 0; i < lines.size(); ++i)
        text += (i > 0 ? "\r\n" : "") + lines[i];
    return TextOut(TextSlots().Header, std::move(text));
}

// The undo state is prepared first, so the menus updated next can reflect it. Without a main form
// only the menu update is left out.
int64_t PushUndo(const TPluginCall& c)
{
    c.Document->PrepareUndo();
    if (IMainForm* main = ApplicationMainForm()) main->UpdateUndoMenus(c.Document);
    c.Document->AddPluginHistoryStep();
    return 1;
}

// The limits arrive as whole numbers; the present display mode is passed back in, so only the
// range changes.
int64_t SetLevels(const TPluginCall& c)
{
    c.Document->SetDisplayRange(static_cast<float>(c.P2), static_cast<float>(c.P3),
                                c.Document->DisplayMode());
    return 1;
}

int64_t SetStretchMode(const TPluginCall& c)
{
    // A plug-in may ask any kind: the stretch reads the kinds it has no
    // table of by its modulo rule.
    c.Document->SetDisplayRange(c.Document->DisplayLow(), c.Document->DisplayHigh(), Low32(c.P2));
    return 1;
}

// A rectangle wins over points; without one, the first point stands in for the corner. With
// neither, the answer is 0 and the plug-in's variables stay as they were.
int64_t FirstCorner(const TPluginCall& c)
{
    TAstroDocument& d = *c.Document;
    int32_t x = 0;
    int32_t y = 0;
    if (d.HasRectSelection()) {
        x = d.SelRect.X1;
        y = d.SelRect.Y1;
    } else if (!d.GetPointPixel(0, x, y)) {
        return 0;
    }
    Put<int32_t>(c.P2, x);
    Put<int32_t>(c.P3, y);
    return 1;
}

// Without a rectangle the two variables are input as well as output. The one at P2 must hold
// AC_POINT_QUERY; the one at P3 holds a point index from 0, or AC_POINT_QUERY to ask for the
// number of points. With three points the count query stores 3 at P2, and index 2 stores the last
// point's pixel at P2 and P3.
int64_t SecondCornerOrPoint(const TPluginCall& c)
{
    TAstroDocument& d = *c.Document;
    if (d.HasRectSelection()) {
        Put<int32_t>(c.P2, d.SelRect.X2);
        Put<int32_t>(c.P3, d.SelRect.Y2);
        return 1;
    }
    if (Get<int32_t>(c.P2) != AC_POINT_QUERY) return 0;
    const int32_t index = Get<int32_t>(c.P3);
    if (index == AC_POINT_QUERY) {
        Put<int32_t>(c.P2, d.PointCount());
        return 1;
    }
    int32_t x = 0;
    int32_t y = 0;
    if (index < 0 || index >= d.PointCount() || !d.GetPointPixel(index, x, y)) return 0;
    Put<int32_t>(c.P2, x);
    Put<int32_t>(c.P3, y);
    return 1;
}

// Doubles as a setter: AC_ZOOM_KEY in P2 stores P3 as the zoom of the next new window. The handle
// is answered either way.
int64_t WindowHandle(const TPluginCall& c)
{
    if (c.P2 == AC_ZOOM_KEY) SetNewWindowZoom(Low32(c.P3));
    return PluginWindowHandle(c.Window);
}

int64_t NewImage(const TPluginCall& c)
{
    const int32_t width = Low32(c.P1);
    const int32_t height = Low32(c.P2);
    const int32_t zoom = NewWindowZoom();
    // The zoom counts for one request only. It is reset before the checks, so a refused size uses
    // it up as well.
    SetNewWindowZoom(0);
    if (OVMasterImage == nullptr || !OVMasterImage->CheckNewSize(width, height)) return 0;
    std::unique_ptr<TAstroDocument> blank = TAstroDocument::CreateBlank(width, height, c.P3 != 0, true);
    if (!blank || !blank->CreateView(zoom, false)) return 0;
    // Up to here the unique_ptr owns the document, so a failed or throwing step destroys it.
    // Ownership is given up only once the view exists.
    TAstroDocument* document = blank.release();
    TAImage& image = *document->Image;
    image.SetHeaderFormat32();
    image.Fill(0.0f);
    document->SetDisplayRange(0.0f, 65535.0f, TAVisu::kCurveLinear);
    document->AssignDefaultName(0);
    document->SetModified(true);
    // Comes last, when the header, samples, display range and name are all set.
    document->ComputeRangeAndShow();
    return WindowOf(document);
}

// An exception ends as a plain 0 here, without the error box PluginCallback would show.
int64_t OpenFile(const TPluginCall& c)
{
    try {
        if (OVMasterImage == nullptr) return 0;
        return reinterpret_cast<int64_t>(OVMasterImage->OpenFile(TextIn(c.P1), 0, false));
    } catch (...) {
        return 0;
    }
}

int64_t ChooseWindow(const TPluginCall& c)
{
    TAstroDocument* active = ActiveDocument();
    const int32_t mode = Low32(c.P1);
    if (active == nullptr || OVMasterImages == nullptr || mode == AC_WINDOW_NONE) return 0;
    // With a single image window there is nothing to choose, so the form is not opened. Modes
    // other than AC_WINDOW_NONE and AC_WINDOW_NAMES then answer the active window, even
    // AC_WINDOW_BY_NAME with a name that does not match.
    if (mode != AC_WINDOW_NAMES && CountImageWindows() == 1) return WindowOf(active);
    switch (mode) {
    case AC_WINDOW_ACTIVE:
        return WindowOf(active);
    case AC_WINDOW_CHOOSE: {
        IFormSelect* form = vcl::TFormFactory<IFormSelect>::Ensure();
        if (form == nullptr || form->Execute(active, "", true) != vcl::mrOk) return 0;
        return WindowOf(form->Chosen());
    }
    case AC_WINDOW_BY_NAME:
        return WindowOf(OVMasterImages->FindByDisplayName(TextIn(c.P2)));
    case AC_WINDOW_NAMES:
        return TextOut(TextSlots().Names, OVMasterImages->DisplayNameList());
    default:
        return 0;
    }
}

// P3 decides what the text replaces: 0 the file path, anything else the file name.
int64_t Rename(const TPluginCall& c)
{
    if (c.P3 == 0)
        c.Document->SetFilePath(TextIn(c.P2));
    else
        c.Document->SetFileName(TextIn(c.P2));
    return 1;
}

// Only a P2 of exactly 1 asks for the path. Path and name share one slot, so the second request
// replaces the text of the first.
int64_t FileName(const TPluginCall& c)
{
    return TextOut(TextSlots().FileName, c.P2 == 1 ? c.Document->FilePath : c.Document->GetFileName());
}

// Commands 20 and 21: a pixel in hundredths to RA or Dec in 1/100,000 degree.
int64_t PixelToSkyAxis(const TPluginCall& c, bool declination)
{
    const TAImage& image = *c.Document->Image;
    if (!image.HasWcs) return 0;
    double ra = 0.0;
    double dec = 0.0;
    image.PixelToSkyDeg(static_cast<double>(c.P2) / 100.0, static_cast<double>(c.P3) / 100.0, ra, dec);
    // 83.82208 degrees is answered as 8382208. SkyToPixelAxis counts in millionths, so a plug-in
    // has to multiply this by 10 before passing it back.
    return RoundClamped((declination ? dec : ra) * 100000.0);
}

// Commands 22 and 23: RA and Dec in 1/1,000,000 degree to a pixel in
// hundredths; an axis far off the image answers 0.
int64_t SkyToPixelAxis(const TPluginCall& c, bool vertical)
{
    const TAImage& image = *c.Document->Image;
    if (!image.HasWcs) return 0;
    double x = 0.0;
    double y = 0.0;
    image.SkyToPixelDeg(static_cast<double>(c.P2) / 1e6, static_cast<double>(c.P3) / 1e6, x, y);
    const double v = vertical ? y : x;
    // Only the requested axis is tested: for x = 500 and y = 200000, command 22 answers 50000 and
    // command 23 answers 0. Values that are not finite are dropped before the rounding.
    if (!std::isfinite(v) || std::fabs(v) > kMaxPixelOffset) return 0;
    return RoundClamped(v * 100.0);
}

int64_t SetModified(const TPluginCall& c)
{
    c.Document->SetModified(c.P2 != 0);
    return 1;
}

// The window in P1 has to be live but is not used further: the active document is blinked with
// another one, which takes at least two image windows.
int64_t BlinkTwo(const TPluginCall&)
{
    TAstroDocument* active = ActiveDocument();
    if (active == nullptr || OVMasterImages == nullptr || CountImageWindows() < 2) return 0;
    TAstroDocument* other = OVMasterImages->OtherDocument(active, nullptr);
    if (other == nullptr) return 0;
    TOVMasterModalCommand::Blink(TBlinkWindow::FullScreen, active, other, false);
    return 1;
}

// P2 is a set of bits, so both directions can be asked for at once. The mask is marked changed
// before the views are updated, so that the redraw finds the mark.
int64_t Mirror(const TPluginCall& c)
{
    TAstroDocument& d = *c.Document;
    d.Flip((c.P2 & AC_FLIP_LEFT_RIGHT) != 0, (c.P2 & AC_FLIP_TOP_BOTTOM) != 0, true, true, true, false);
    d.Image->Mask.MarkChanged();
    d.UpdateAllViews();
    d.AddPluginHistoryStep();
    return 1;
}

int64_t ResizeImage(const TPluginCall& c)
{
    c.Document->AddPluginHistoryStep();
    TIPFilter filter(73);
    filter.SetParam(1, static_cast<double>(c.P2));
    filter.SetParam(2, static_cast<double>(c.P3));
    filter.ApplyGeometry(*c.Document);
    return 1;
}

// What the request leaves open comes from the plate-solve options; the
// image's stars are detected afresh.
int64_t PlateSolve(const TPluginCall& c)
{
    pi_platesolve_request r = Get<pi_platesolve_request>(c.P2);
    const TPlateSolveOptions& options = GlobalOptions.PlateSolve;
    // Written as a negated comparison so that NaN counts as not given, too. The field and both
    // tolerances are replaced together: a request without a field loses its own tolerances.
    if (!(r.field_arcmin > 0.000001f)) {
        r.field_arcmin = static_cast<float>(options.FieldX);
        r.size_tolerance_percent = static_cast<float>(options.ErrorPercX);
        r.rotation_tolerance_degrees = static_cast<float>(options.ErrorRot);
    }
    // Only the first extent is tested; if it is missing, both become 2 degrees.
    if (!(r.extent1_degrees > 0.000001f)) r.extent1_degrees = r.extent2_degrees = 2.0f;
    if (!(r.min_stars >= 4.0f)) r.min_stars = 4.0f;
    // The lower limits come after the options are taken over and so bind them too: 0.5 percent
    // there becomes 1.
    if (!(r.size_tolerance_percent >= 1.0f)) r.size_tolerance_percent = 1.0f;

    TStarFieldSettings settings;
    // The request counts in arc minutes and percent, the search in degrees and fractions: 90
    // becomes 1.5 here, and a tolerance of 10 becomes 0.1.
    settings.FieldX = r.field_arcmin / 60.0f;
    settings.SizeErrorRel = r.size_tolerance_percent / 100.0f;
    settings.MaxRotation = r.rotation_tolerance_degrees;
    settings.PixelRatio = static_cast<float>(options.PixelRatio);
    settings.FlippedMode = options.FlippedMode;
    settings.MeridianFlip = options.MeridianFlip;
    settings.RA = r.ra_degrees;
    settings.Dec = r.dec_degrees;
    settings.SizeRA = r.extent1_degrees;
    settings.SizeDec = r.extent2_degrees;
    settings.MinStars = r.min_stars;
    settings.ShowProgress = false;
    settings.UseDocumentStars = false;
    float score = 0.0f;
    // Runs whatever search is installed. The score is not passed on, and the view is redrawn only
    // after a success.
    if (!PluginStarFieldSearch()(*c.Document->Image, c.Document, settings, score)) return 0;
    c.Document->RedrawView();
    return 1;
}

// The request is copied in, filled and copied back whole. r.jd is the input; the position goes
// into the first entry of ra and dec, and the other entries come back as 0 instead of their old
// contents.
int64_t MoonRequest(const TPluginCall& c)
{
    if (c.P1 == 0) return 0;
    pi_moon_request r = Get<pi_moon_request>(c.P1);
    std::fill(std::begin(r.ra), std::end(r.ra), 0.0);
    std::fill(std::begin(r.dec), std::end(r.dec), 0.0);
    MoonRaDecForObserver(r.jd, DeltaT(r.jd), r.ra[0], r.dec[0]);
    Put(c.P1, r);
    return 1;
}

// Selection kind and earlier points are reset first, so the click starts from an empty point list.
int64_t ClickPoint(const TPluginCall& c)
{
    c.Document->SetSelectionKind(0);
    c.Document->ClearPoints();
    c.Document->ClickAt(Low32(c.P2), Low32(c.P3));
    return 1;
}

// SelectRect takes left and right first, then top and bottom. A P2 of 0 passes a rectangle of
// zeros.
int64_t SelectRectangle(const TPluginCall& c)
{
    const pi_rect r = Get<pi_rect>(c.P2);
    c.Document->SelectRect(r.left, r.right, r.top, r.bottom);
    return 1;
}

// Answers 1 also when no chart is open or P1 is negative, and then does nothing.
int64_t RecentreChart(const TPluginCall& c)
{
    if (IFormChart* chart = FormChart(); chart != nullptr && c.P1 >= 0) chart->Recentre();
    return 1;
}

// A P3 other than 0 lets the call through without an open chart; otherwise the position is
// dropped. P1 and P2 count in millionths: 83822080 is passed on as 83.82208.
int64_t ShowChart(const TPluginCall& c)
{
    if (FormChart() != nullptr || c.P3 != 0)
        TOVMasterTool::ShowOnChart(static_cast<double>(c.P1) / 1e6, static_cast<double>(c.P2) / 1e6);
    return 1;
}

// P1 names a text file, whose lines are passed on with CR LF after each, the last included. A file
// that cannot be loaded answers 0.
int64_t Preprocess(const TPluginCall& c)
{
    const std::optional<std::vector<std::string>> lines = platform::LoadStringListUTF8(TextIn(c.P1));
    if (!lines || OVMasterTool == nullptr) return 0;
    std::string text;
    for (const std::string& line : *lines)
        text += line + "\r\n";
    return OVMasterTool->RunPreprocessing(false, text);
}

// Document can be null here, because Dispatch lets command 39 through without a window; the answer
// is 1 all the same.
int64_t PlayMacroSlot(const TPluginCall& c)
{
    if (c.Document != nullptr) PlayMacro(c.Document, Low32(c.P2));
    return 1;
}

int64_t RunDialog(const TPluginCall& c)
{
    IPluginDialogs* dialogs = PluginDialogs();
    return dialogs == nullptr ? 0 : dialogs->ShowDialog(TextIn(c.P1), TextIn(c.P2), Low32(c.P3));
}

// The error box appears for a failed lookup and also when there are no dialogs at all. The answer
// is the address GetParam filled in.
int64_t DialogParam(const TPluginCall& c)
{
    IPluginDialogs* dialogs = PluginDialogs();
    int64_t address = 0;
    if (dialogs == nullptr || !dialogs->GetParam(TextIn(c.P1), Low32(c.P2), address)) {
        vcl::ShowErrorBox("Error", "PLUGIN ERROR: Unknown dialog name in ac_getdialogparam");
        return 0;
    }
    return address;
}

// Answers 0 in each case, so the result does not tell whether the parameter was reached.
int64_t EnableDialogParam(const TPluginCall& c)
{
    if (IPluginDialogs* dialogs = PluginDialogs()) dialogs->EnableParam(TextIn(c.P1), Low32(c.P2), c.P3 != 0);
    return 0;
}

// With nothing to undo, 0 is stored at P2 as well, so the plug-in does not go on with an address
// left there earlier. P3 picks the plane as in PixelAddress.
int64_t UndoPixelAddress(const TPluginCall& c)
{
    if (!c.Document->CanUndo()) {
        Put<int64_t>(c.P2, 0);
        return 0;
    }
    Put<int64_t>(c.P2, reinterpret_cast<int64_t>(PlaneOf(*c.Document->GetUndoImage(), c.P3).Data));
    return 2;
}

// Follows UndoPixelAddress: 2 with the address of the mask data, or 0 with 0 stored at P2 when no
// mask is active.
int64_t MaskAddress(const TPluginCall& c)
{
    TAImage& image = *c.Document->Image;
    if (!image.HasActiveMask()) {
        Put<int64_t>(c.P2, 0);
        return 0;
    }
    Put<int64_t>(c.P2, reinterpret_cast<int64_t>(image.Mask.Data()));
    return 2;
}

// Reached for the bytes 45 to 255. After the box it answers 1, not 0.
int64_t Unknown(const TPluginCall&)
{
    vcl::ShowErrorBox("Error", "PLUGIN ERROR: Unknown command");
    return 1;
}

// Fills the rows of commands 4 and 37, so that the rows after them keep their numbers. Command 4
// still answers 0 without a live window.
int64_t Nothing(const TPluginCall&)
{
    return 1;
}

using TPluginCommand = int64_t (*)(const TPluginCall&);

// The table is indexed by command number, so a row's place is part of the plug-in interface: new
// rows go at the end, and existing ones must not move.
struct TPluginCommandEntry
{
    // P1 is an image window; without a live one the command answers 0.
    bool NeedsWindow;
    // Where NeedsWindow is set, Run can use Window and Document without a null check, because
    // Dispatch has already returned if they are missing.
    TPluginCommand Run;
};

// Commands 0..44 by number.
constexpr std::array<TPluginCommandEntry, 45> kPluginCommands{{
    {true, PixelAddress},                                                        // 0
    {true, ImageSize},                                                           // 1
    {true, Refresh},                                                             // 2
    {true, CloseWindow},                                                         // 3
    {true, Nothing},                                                             // 4
    {true, ExpandSamples},                                                       // 5
    {true, ReplaceHeader},                                                       // 6
    {true, HeaderText},                                                          // 7
    {true, PushUndo},                                                            // 8
    {true, SetLevels},                                                           // 9
    {true, SetStretchMode},                                                      // 10
    {true, FirstCorner},                                                         // 11
    {true, SecondCornerOrPoint},                                                 // 12
    {true, WindowHandle},                                                        // 13
    {false, NewImage},                                                           // 14
    {false, OpenFile},                                                           // 15
    {false, ChooseWindow},                                                       // 16
    {false, [](const TPluginCall&) -> int64_t { return PI_INTERFACE_VERSION; }}, // 17
    {true, Rename},                                                              // 18
    {true, FileName},                                                            // 19
    {true, [](const TPluginCall& c) { return PixelToSkyAxis(c, false); }},       // 20
    {true, [](const TPluginCall& c) { return PixelToSkyAxis(c, true); }},        // 21
    {true, [](const TPluginCall& c) { return SkyToPixelAxis(c, false); }},       // 22
    {true, [](const TPluginCall& c) { return SkyToPixelAxis(c, true); }},        // 23
    {true, SetModified},                                                         // 24
    {true, BlinkTwo},                                                            // 25
    {true, Mirror},                                                              // 26
    {true, ResizeImage},                                                         // 27
    {true, PlateSolve},                                                          // 28
    {false, MoonRequest},                                                        // 29
    {true, ClickPoint},                                                          // 30
    {true, SelectRectangle},                                                     // 31
    {false,
     [](const TPluginCall& c) -> int64_t {
         // Sets the same stored zoom as command 13, but needs no window.
         SetNewWindowZoom(Low32(c.P1));
         return 1;
     }}, // 32
    {false,
     [](const TPluginCall& c) -> int64_t {
         GlobalOptions.PluginValue = Low32(c.P1);
         return 1;
     }},                    // 33
    {false, RecentreChart}, // 34
    {false, ShowChart},     // 35
    {false,
     [](const TPluginCall& c) -> int64_t {
         ShowHelpContext(Low32(c.P1));
         return 1;
     }},                        // 36
    {false, Nothing},           // 37
    {false, Preprocess},        // 38
    {false, PlayMacroSlot},     // 39
    {false, RunDialog},         // 40
    {false, DialogParam},       // 41
    {true, UndoPixelAddress},   // 42
    {false, EnableDialogParam}, // 43
    {true, MaskAddress},        // 44
}};

int64_t Dispatch(uint8_t command, int64_t p1, int64_t p2, int64_t p3)
{
    if (command >= kPluginCommands.size()) return Unknown({});
    const TPluginCommandEntry& entry = kPluginCommands[command];
    TPluginCall call{nullptr, nullptr, p1, p2, p3};
    // Command 39 takes its window as the others do but does nothing without
    // one instead of answering 0.
    if (entry.NeedsWindow || command == 39) {
        call.Window = PluginWindowOf(p1);
        // A window without a document counts as no window.
        call.Document = call.Window == nullptr ? nullptr : call.Window->GetDocument();
        if (call.Document == nullptr && entry.NeedsWindow) return 0;
    }
    return entry.Run(call);
}

} // namespace

int64_t PluginCallback(int64_t command, int64_t p1, int64_t p2, int64_t p3)
{
    // Nothing may unwind into the plug-in's code: a failing command shows the
    // ordinary box and answers 0.
    try {
        // The cut to a byte wraps: 257 runs command 1, and -1 becomes 255, which has no row.
        return Dispatch(static_cast<uint8_t>(command & 0xFF), p1, p2, p3);
    } catch (const std::exception& e) {
        vcl::ShowErrorBox("ERROR", e.what());
    } catch (...) {
        vcl::ShowErrorBox("ERROR", "Plug-in command failed");
    }
    return 0;
}

int32_t NewWindowZoom()
{
    return NewWindowZoomValue();
}

// A value out of range is not pulled to the nearest limit: 8 gives 0, not 7.
void SetNewWindowZoom(int32_t zoom)
{
    NewWindowZoomValue() = zoom >= -8 && zoom <= 7 ? zoom : 0;
}

// Returns a reference, so assigning to it replaces the search for later uses of command 28 until
// ResetPluginCallback.
TPluginStarFieldSearch& PluginStarFieldSearch()
{
    static TPluginStarFieldSearch search = FindStarField;
    return search;
}

// Text addresses handed out earlier must not be used after this.
void ResetPluginCallback()
{
    NewWindowZoomValue() = 0;
    TextSlots() = {};
    PluginStarFieldSearch() = FindStarField;
}

} // namespace ov
