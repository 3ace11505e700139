/*
 * Carries out the image work of scripts on open documents: opening, saving and closing them,
 * changing or combining their pixels, solving, measuring and marking them. The steps that alter
 * pixels in place share one order: change the image, add a history entry, then call
 * FinishScriptImageChange. Align and Coregister first pick their second document through
 * AlignReference. An unusable path in the save functions or a missing partner image throws
 * EOrvetica, while work that finds no result answers false or 0.
 */
#include "script/TFImage.h"

#include "app/commands/TOVMaster.h"
#include "app/commands/TOVMasterImage.h"
#include "app/commands/TOVMasterImages.h"
#include "astrometry/IFormAstrom.h"
#include "astrometry/StarSharpness.h"
#include "atlas/IFormChartMatch.h"
#include "base/ImageProgressHook.h"
#include "base/history/THistoryList.h"
#include "base/image/TAImage.h"
#include "base/options/TOVOptions.h"
#include "dialogs/AlignEngine.h"
#include "documents/DocumentResolution.h"
#include "documents/DocumentWatch.h"
#include "documents/drawing/TImg32.h"
#include "documents/uAstroDoc.h"
#include "imagefiles/FitsFiles.h"
#include "imaging/FormulaFilter.h"
#include "script/ImageScriptSupport.h"
#include "ui/IMainForm.h"
#include "vcl/EOrvetica.h"
#include "vcl/FormFactory.h"
#include "vcl/MessageBoxes.h"
#include "vcl/Rounding.h"
#include "vcl/TRect.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <fcntl.h>
#include <filesystem>
#include <memory>
#include <random>
#include <unistd.h>

namespace ov {

namespace {

constexpr uint8_t kHistoryFlipHorizontal = 31;
constexpr uint8_t kHistoryFlipVertical = 32;
constexpr uint8_t kHistoryFormula = 58;
constexpr uint8_t kHistoryAlign = 69;
constexpr uint8_t kHistoryMerge = 89;
constexpr uint8_t kHistoryCoregister = 104;
constexpr double kLargestSearch = 14.9;
constexpr double kLargestField = 5400.0;

bool FileExists(const std::string& file)
{
    // The error_code form makes a path that cannot be examined answer false instead of throwing; a
    // folder gives false too.
    std::error_code error;
    return std::filesystem::is_regular_file(file, error);
}

// Pixel = pixel * A + other * B on one plane, where both planes have pixels.
void MixPlane(TBWImage& plane, const TBWImage& other, float a, float b)
{
    // With planes of 100 x 80 and 90 x 100 pixels the shared 90 x 80 are mixed; the rest of the
    // first plane keeps its values and is not scaled by A.
    const int32_t w = std::min(plane.Width, other.Width);
    const int32_t h = std::min(plane.Height, other.Height);
    for (int32_t y = 0; y < h; ++y)
        for (int32_t x = 0; x < w; ++x)
            plane.SetPixel(x, y, plane.GetPixelFast(x, y) * a + other.GetPixelFast(x, y) * b);
}

} // namespace

bool TFImage::Open(const std::string& file, int32_t frame, int32_t plane)
{
    if (!FileExists(file)) {
        vcl::ShowErrorBox("Open", file + "\rFile not found.");
        return false;
    }
    // The plane travels in this global, not in the arguments of OpenFile, so it has to be set
    // before that call.
    PendingFitsImageIndex = plane;
    return OVMasterImage->OpenFile(file, frame, false) != nullptr;
}

// Finds out whether a file could be written without touching it: an existing file must allow
// writing, and its folder must let a temporary file be made, which is removed at once.
bool TFImage::TestFileCreate(const std::string& file)
{
    const std::filesystem::path path(file);
    if (path.filename().empty()) return false;
    if (FileExists(file) && ::access(file.c_str(), W_OK) != 0) return false;
    // A bare name has no parent path: m31.fit is probed in the current folder as
    // ./.m31.fit.XXXXXX. mkstemp puts the real name into the probe string itself, and the removal
    // relies on that.
    const std::filesystem::path folder = path.has_parent_path() ? path.parent_path() : ".";
    std::string probe = (folder / ("." + path.filename().string() + ".XXXXXX")).string();
    const int fd = ::mkstemp(probe.data());
    if (fd < 0) return false;
    ::close(fd);
    ::unlink(probe.c_str());
    return true;
}

bool TFImage::Save(TAstroDocument& document, const std::string& file, int32_t choice)
{
    if (!TestFileCreate(file)) throw EOrvetica("Cannot save image. Check path and filename");
    // Choice 1 compresses and 2 does not; with other values the option decides.
    const bool compress = choice == 1 ? true : choice == 2 ? false : GlobalOptions.Files.FitsCompress;
    return OVMasterImage->SaveFits(file, compress, &document) != TOVMasterImage::kSaveFailed;
}

bool TFImage::SaveView(TAstroDocument& document, const std::string& file, bool view16)
{
    if (!TestFileCreate(file)) throw EOrvetica("Cannot save image. Check path and filename");
    return OVMasterImage->SavePicture(file, view16, &document) != TOVMasterImage::kSaveFailed;
}

void TFImage::Close(TAstroDocument& document)
{
    // The modified mark goes first, so Close meets a document without unsaved changes.
    document.ClearModified();
    document.Close();
}

bool TFImage::CloseNewest(bool exceptActive)
{
    TAstroDocument* active = ActiveDocument();
    TAstroDocument* candidate = OVMasterImages->NewestOtherDocument(exceptActive ? active : nullptr);
    if (candidate == nullptr) return false;
    // Compared before the closing, after which the candidate must not be used.
    const bool wasActive = candidate == active;
    Close(*candidate);
    if (exceptActive) {
        GlobalOptions.CascadeIndex = 0;
        if (!wasActive)
            if (IMainForm* main = ApplicationMainForm()) main->EndMDIUpdate();
    }
    return true;
}

bool TFImage::CloseAllForShutdown()
{
    if (OVMasterImages != nullptr) OVMasterImages->CloseAll(true);
    return true;
}

void TFImage::Flip(TAstroDocument& document, bool horizontal)
{
    // Exactly one of the first two arguments is true, so one call flips along one axis.
    document.Flip(horizontal, !horizontal, true, true, true, true);
    TAImage& image = *document.Image;
    image.Mask.MarkChanged();
    image.History.AddFilter(horizontal ? kHistoryFlipHorizontal : kHistoryFlipVertical,
                            image.HasActiveMask());
    FinishScriptImageChange(document);
}

bool TFImage::Formula(TAstroDocument& document, const std::string& formula, const std::string* other)
{
    TAImage& image = *document.Image;
    const TAImage* undo = document.CanUndo() ? document.GetUndoImage() : nullptr;
    const TAImage* source = undo != nullptr && image.SameContent(*undo) ? undo : nullptr;
    // A name that matches no document leaves this null and the formula runs without a second
    // image; Mix requires its document instead.
    const TAstroDocument* second = other != nullptr ? FindDocumentByName(*other) : nullptr;
    std::string error;
    {
        // The formula works without a wait window and is never cancelled;
        // the hook in force before comes back however the formula ends.
        const TScopedImageProgressHook silent([](int32_t, int32_t, int32_t, int32_t) { return true; });
        error = FormulaFilter(image, source, second != nullptr ? second->Image.get() : nullptr, formula);
    }
    // The history gets successful formulas only, but the finishing step below runs after a failed
    // one too.
    if (error.empty()) image.History.AddFilterText(kHistoryFormula, image.HasActiveMask(), formula);
    FinishScriptImageChange(document);
    return error.empty();
}

void TFImage::Mix(TAstroDocument& document, const std::string& otherName, double a, double b)
{
    TAstroDocument& other = RequireDocumentByName(otherName);
    TAImage& image = *document.Image;
    const TAImage& second = *other.Image;
    const float fa = static_cast<float>(a);
    const float fb = static_cast<float>(b);
    // With a and b both 0.5, pixels of 100 and 300 become 200. A colour image has its red and blue
    // planes mixed in the same way.
    MixPlane(*image.Main, *second.Main, fa, fb);
    if (image.IsColor()) {
        MixPlane(image.RedPlane(), second.RedPlane(), fa, fb);
        MixPlane(image.BluePlane(), second.BluePlane(), fa, fb);
    }
    const std::array<double, 2> values{a, b};
    // The last argument is the index of the last value: 1 for these two, 8 for the nine of Align.
    image.History.AddFilterTextParams(kHistoryMerge, image.HasActiveMask(), other.GetFileName(), values, 1);
    FinishScriptImageChange(document);
}

TAstroDocument& TFImage::AlignReference(TAstroDocument& document, const std::string& name)
{
    if (!name.empty()) return RequireDocumentByName(name);
    // Without a name another open document is taken, which needs at least two of them.
    TAstroDocument* other =
        OVMasterImages->Count() >= 2 ? OVMasterImages->OtherDocument(&document, nullptr) : nullptr;
    if (other == nullptr) throw EOrvetica("Cannot find the other image: " + name);
    return *other;
}

bool TFImage::Align(TAstroDocument& document, const std::string& name)
{
    TAstroDocument& reference = AlignReference(document, name);
    TAlignEngine& engine = GlobalAlign();
    engine.SetReferenceDoc(&reference);
    engine.SetTargetDoc(&document);
    TAImage& image = *document.Image;
    bool found = false;
    // FreeReference has to run on each way out, so an exception frees the reference before it
    // travels on. The image is changed only once both the reference and the alignment were found.
    try {
        found = engine.PrepareReference(-1, *reference.Image, false) && engine.ComputeAlignment(image);
        if (found) engine.ApplyAlignment(image, nullptr, 0.0f, 0.0f, false);
    } catch (...) {
        engine.FreeReference();
        throw;
    }
    engine.FreeReference();
    if (!found) return false;
    // The parameters are read after FreeReference, so that call must leave them in place.
    const std::array<double, 9> values = engine.GetParameters();
    image.History.AddFilterTextParams(kHistoryAlign, image.HasActiveMask(), reference.GetFileName(), values,
                                      static_cast<int32_t>(values.size()) - 1);
    FinishScriptImageChange(document);
    return true;
}

// Fits the document onto the reference by matched stars and resamples it into a new image. Order 0
// stands for no match, and up to that test the document has not been replaced or resized.
bool TFImage::Coregister(TAstroDocument& document, const std::string& name, int32_t stars, bool flag)
{
    TAstroDocument& reference = AlignReference(document, name);
    TPoly2D px;
    TPoly2D py;
    int32_t order = 0;
    try {
        order = document.Image->FindAlignTriangles(*reference.Image, stars, flag, px, py);
    } catch (const std::exception&) {
        // Too few stars or no match at all: the script learns it from false.
        order = 0;
    }
    if (order == 0) return false;
    document.SetOutsideValue();
    auto result = std::make_unique<TAImage>();
    // The result takes the size of the reference but the colour kind of the document, whose old
    // image is still needed as the source of the resampling.
    result->Resize(reference.Width(), reference.Height(), document.IsColor());
    document.Image->CopyInfoTo(*result, false, false, true);
    result->CoregisterByOrder(*document.Image, order, px, py);
    document.ReplaceImage(std::move(result), true);
    const std::array<double, 2> values{static_cast<double>(stars), flag ? 1.0 : 0.0};
    // Fetched after ReplaceImage, so the history entry goes to the new image and not to the
    // replaced one.
    TAImage& image = *document.Image;
    image.History.AddFilterTextParams(kHistoryCoregister, image.HasActiveMask(), reference.GetFileName(),
                                      values, 1);
    document.NotifyHistoryWindows();
    return true;
}

bool TFImage::PlateSolve(TAstroDocument& document, double raHours, double dec, int32_t stars, double search,
                         double field)
{
    // A search of 20 is cut to 14.9, one of 10 stays. A field above 5400 is passed as -1, while
    // 5400 itself is kept.
    const double zone = std::min(search, kLargestSearch);
    const double width = field > kLargestField ? -1.0 : field;
    if (!document.PlateSolve(raHours * kHoursToDegrees, dec, zone, zone, stars, width)) return false;
    document.UpdateAllViews();
    document.NotifyChartWindow();
    document.UpdateMainMenu();
    return true;
}

double TFImage::Focus(TAstroDocument& document, int32_t method)
{
    // Methods 0 to 3 are taken as given; others, such as -1 or 7, fall back to the option. A
    // failed measurement answers 0.
    if (method < 0 || method > 3) method = GlobalOptions.Autofocus.MethodIndex;
    double score = 0.0;
    if (!MeanStarQuality(*document.Image, nullptr, method, score)) return 0.0;
    return score;
}

// Draws rings on the display bitmap and leaves the image's own pixels alone. The display is
// brought up to date before the drawing, and the view is redrawn after it to show the rings.
void TFImage::DrawCollimation(TAstroDocument& document, double e, double angle)
{
    document.UpdateDisplay();
    vcl::TBitmap* bitmap = document.DisplayBitmap();
    if (bitmap == nullptr) return;
    const int32_t cx = document.CenterX();
    const int32_t cy = document.CenterY();
    TImg32 surface(true);
    surface.AttachBitmap(*bitmap);
    const int32_t m = std::min(cx, cy);
    constexpr uint32_t kRingColour = (80u << 16) | (192u << 8) | 80u;
    // Degrees become radians with the sign turned: an angle of 90 gives about -1.571.
    const double rotation = -angle * M_PI / 180.0;
    // Six ellipses one pixel apart: with a centre of 400, 300 the radii run from 294 to 299.
    for (int32_t r = m - 6; r < m; ++r)
        surface.DrawEllipseDots(cx, cy, r, e, rotation, kRingColour, 1.0f, false);
    document.RedrawView();
}

void TFImage::FindSaveStars(TAstroDocument& document)
{
    IFormChartMatch* chart = FormChartMatch();
    if (chart == nullptr) return;
    // The click may close the chart window or the document, so the watch has to exist before it.
    // Afterwards the window is fetched again and must still belong to this document, or the
    // astrometry window is left alone.
    const TDocumentWatch watch(&document);
    chart->ButAutoClick(false);
    chart = FormChartMatch();
    if (chart == nullptr || !watch.StillOpen() || chart->GetDocument() != &document) return;
    if (IFormAstrom* astrometry = vcl::TFormFactory<IFormAstrom>::Ensure())
        astrometry->SetDocument(&document);
}

bool TFImage::AddStar(TAstroDocument& document, double raHours, double dec)
{
    if (!document.HasAstrometry()) return false;
    double fx = 0.0;
    double fy = 0.0;
    document.Image->SkyToPixelDeg(raHours * kHoursToDegrees, dec, fx, fy);
    // The radius grows with the image: a width of 4000 gives 5, 640 gives 0 and is raised to 1,
    // 16000 gives 20 and is cut to 15.
    const int32_t radius = std::clamp(document.Width() / 800, 1, 15);
    TPoint found{0, 0};
    if (!document.DetectStarAt(RoundClamped(fx), RoundClamped(fy), radius, found)) return false;
    // The star goes to the place where it was detected, not to the one computed from the sky
    // position.
    document.AddStarAt(found.x, found.y);
    document.RedrawView();
    return true;
}

// The first marked point wins over a selection. Otherwise the middle of the selected rectangle is
// taken in whole pixels, so edges 10 and 21 give 15; with neither, both values are -1.
void TFImage::GetPoint(const TAstroDocument& document, int32_t& x, int32_t& y)
{
    x = -1;
    y = -1;
    if (document.PointCount() > 0) {
        document.GetPointPixel(0, x, y);
        return;
    }
    if (document.HasRectSelection()) {
        x = (document.SelRect.X1 + document.SelRect.X2) / 2;
        y = (document.SelRect.Y1 + document.SelRect.Y2) / 2;
    }
}

} // namespace ov
