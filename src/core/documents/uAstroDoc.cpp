/*
 * Creates, shows, changes and closes image documents and passes their changes on to the windows
 * that show them. A document starts without a window; CreateView attaches one, and from then on
 * the closing of that window frees the document, so the raw pointers from CreateLike and Duplicate
 * are not for the caller to delete. Changed pixels go through a range computation and
 * UpdateAllViews, while a change of the display levels needs only UpdateDisplay. Most methods
 * forward to View or MainForm and do nothing, or return a neutral value, while that pointer is
 * null.
 */
#include "documents/uAstroDoc.h"

#include "base/options/TOVOptions.h"
#include "documents/DetachDocumentFromForms.h"
#include "documents/IMainChild.h"
#include "documents/forms/IFormHeader.h"
#include "ui/IMainForm.h"
#include "ui/Translate.h"
#include "vcl/EOrvetica.h"
#include "vcl/MessageBoxes.h"

#include <exception>
#include <utility>

namespace ov {

namespace {

// Callers pass this palette kind when the palette is to stay as it is.
constexpr int32_t kKeepPalette = 8;

void ShowOutOfMemoryBox()
{
    vcl::ShowErrorBox(Translate("Error"), "Out of memory");
}

// The static lives inside the function, so it is constructed at the first call, even when that
// comes from another file's static initialisation.
TMainChildFactory& MainChildFactory()
{
    static TMainChildFactory factory;
    return factory;
}

} // namespace

void SetMainChildFactory(TMainChildFactory factory)
{
    MainChildFactory() = std::move(factory);
}

IMainChild* CreateMainChild()
{
    const TMainChildFactory& factory = MainChildFactory();
    return factory ? factory() : nullptr;
}

TAstroDocUnit& AstroDocUnit()
{
    static TAstroDocUnit unit;
    return unit;
}

void ResetAstroDocUnit()
{
    // Assigns over the one shared unit, so references obtained from AstroDocUnit before stay valid
    // but see the fresh values.
    AstroDocUnit() = TAstroDocUnit{};
}

// --- Creation ---

TAstroDocument::TAstroDocument()
    : Image(std::make_unique<TAImage>()), Annotations(std::make_unique<TAnnotationList>())
{
    // The captions are shared by all documents and translated when a document finds them not yet
    // done, so a later change of language does not reach them by itself.
    TAstroDocUnit& unit = AstroDocUnit();
    if (!unit.CaptionsTranslated) {
        unit.LineCaption = Translate("Line");
        unit.RectangleCaption = Translate("Rectangle");
        unit.PointCaption = Translate("Point");
        unit.CaptionsTranslated = true;
    }
}

TAstroDocument::~TAstroDocument()
{
    // Cleared first, so that forwarding methods called during the rest of the teardown find no
    // window and do nothing.
    View = nullptr;
    MainForm = nullptr;
    ForgetToolWindows();
    UndoList.Clear();
    Annotations.reset();
    AnnotationBackup.reset();
    Stars.Clear();
    Points.Clear();
    Image.reset();
    RedoImage.reset();
}

std::unique_ptr<TAstroDocument> TAstroDocument::CreateBlank(int32_t width, int32_t height, bool color,
                                                            bool quiet)
{
    auto document = std::make_unique<TAstroDocument>();
    document->Image->SetSizeRaw(width, height, color);
    // A failed allocation shows up as a flag on the image, not as an exception. Quiet suppresses
    // the message, but the result is null either way.
    if (!document->Image->OutOfMemory) return document;
    if (!quiet) ShowOutOfMemoryBox();
    return nullptr;
}

std::unique_ptr<TAstroDocument> TAstroDocument::CreateFromImage(std::unique_ptr<TAImage> image)
{
    if (!image) return nullptr;
    auto document = std::make_unique<TAstroDocument>();
    // The document takes over the image; when its allocation had failed, both are freed on return
    // and no message is shown.
    document->SetImage(std::move(image));
    if (document->Image->OutOfMemory) return nullptr;
    return document;
}

TAstroDocument* TAstroDocument::CreateLike(int32_t width, int32_t height)
{
    // The new document has this one's colour type but the given size. Its pixels are not filled
    // from this image; Duplicate does that afterwards.
    std::unique_ptr<TAstroDocument> document = CreateBlank(width, height, IsColor(), false);
    if (!document) return nullptr;
    TAImage& image = *document->Image;
    Image->CopyInfoTo(image, true, true, true);
    Image->CopyHistoryTo(image);
    image.SetHeaderFormat32();
    document->AstrometryAllowed = AstrometryAllowed;
    document->PhotometryAllowed = PhotometryAllowed;
    document->DisplaySettings = DisplaySettings;
    document->FilePath = FilePath;
    // Until here the unique_ptr frees the document on failure. Once the view exists the window
    // governs its lifetime, so ownership is released just below.
    if (!document->CreateView(ZoomLevel(), false)) return nullptr;
    TAstroDocument* shown = document.release();
    if (View != nullptr && View->ThumbnailShown()) shown->View->ShowThumbnail();
    return shown;
}

TAstroDocument* TAstroDocument::Duplicate()
{
    TAstroDocument* copy = CreateLike(Width(), Height());
    if (copy == nullptr) return nullptr;
    // The planes have their size already; only an active mask needs storage.
    try {
        Image->CopyTo(*copy->Image);
    } catch (const std::exception&) {
        ShowOutOfMemoryBox();
        // The copy already has a window, so it must go through Close; deleting it directly would
        // leave the window with a dangling document.
        copy->Close();
        return nullptr;
    }
    CopyMarkupTo(*copy);
    // Comes after CreateLike, which gave the copy the file path of the original.
    copy->AssignDuplicateName();
    copy->SetModified(true);
    copy->Image->Mask.MarkChanged();
    // Kind 3 is not passed on; the copy then keeps the kind it was created with.
    if (Kind != 3) copy->Kind = Kind;
    // CreateLike made the window without showing it, so the copy appears here, after its pixels
    // and markup are complete.
    copy->ComputeRangeAndShow();
    return copy;
}

void TAstroDocument::CopyMarkupTo(TAstroDocument& other) const
{
    Stars.CopyTo(other.Stars);
    Points.CopyTo(other.Points);
    // Copies the list's content into the other document's own list, so each document keeps its own
    // list object.
    CopyAnnotationList(*Annotations, *other.Annotations);
    other.SelRect = SelRect;
    other.SelLine = SelLine;
    other.SetSelectionKind(SelectionKind);
}

// --- Views ---

template <class F> void TAstroDocument::WithMDIUpdate(F&& f)
{
    // Updates are suspended only while the main window is visible and its active child is
    // maximized; otherwise f runs directly.
    const bool suspend = MainForm != nullptr && MainForm->IsVisible() && MainForm->ActiveChildMaximized();
    if (!suspend) {
        f();
        return;
    }
    MainForm->BeginMDIUpdate();
    try {
        f();
    } catch (...) {
        // Each BeginMDIUpdate needs its EndMDIUpdate, so the update is ended before the exception
        // travels on.
        MainForm->EndMDIUpdate();
        throw;
    }
    MainForm->EndMDIUpdate();
}

bool TAstroDocument::CreateView(int32_t zoom, bool fit)
{
    // One document has at most one view; a second window would replace the pointer to the first.
    if (View != nullptr) throw EOrvetica("Create view failed");
    IMainChild* window = CreateMainChild();
    if (window == nullptr) return false;
    // The window must know its document before it is zoomed, because the zoom depends on the
    // image.
    window->SetDocument(this);
    try {
        if (fit)
            window->ZoomToFitClient();
        else
            window->SetZoomAndResize(zoom, false);
    } catch (const std::exception&) {
        ShowOutOfMemoryBox();
        // The window is detached before its release, so it no longer refers to the document, which
        // stays with the caller. View has not been set yet, so the document remains without a
        // window.
        window->SetDocument(nullptr);
        window->Release();
        return false;
    }
    MainForm = ApplicationMainForm();
    View = window;
    window->SetThumbSize(GlobalOptions.Image.ThumbSize);
    window->AddToTabs();
    if (MainForm != nullptr) MainForm->AddWindowMenuItem(*window);
    AssignSerial();
    return true;
}

void TAstroDocument::ShowView()
{
    if (View == nullptr) return;
    // Caption and image are brought up to date before the window appears, and its position is set
    // before Show.
    UpdateCaption();
    UpdateAllViews();
    View->CascadePosition();
    if (MainForm != nullptr) MainForm->UpdateDisplayBar();
    WithMDIUpdate([this] { View->Show(); });
}

void TAstroDocument::ComputeRangeAndShow()
{
    // The range comes first because ShowView renders the image and refreshes the statistics.
    ComputeImageRange();
    ShowView();
}

void TAstroDocument::ShowWindow()
{
    // Only makes the window visible; unlike ShowView it neither renders the image nor moves the
    // window.
    if (View == nullptr) return;
    try {
        View->Show();
    } catch (...) {
    }
}

void TAstroDocument::BringToFront()
{
    if (View == nullptr) return;
    WithMDIUpdate([this] { View->BringToFront(); });
}

void TAstroDocument::FitWindowToImage()
{
    if (View == nullptr) return;
    View->SetZoomAndResize(ZoomLevel(), true);
    UpdateAllViews();
}

void TAstroDocument::Close()
{
    // A held document is still in use by someone, so the request is only noted and ReleaseHold
    // carries it out.
    if (holds_ > 0) {
        closeWhenReleased_ = true;
        return;
    }
    // The window's closing frees this document: nothing of it is touched
    // after the window was asked to close.
    IMainChild* view = View;
    // Tool windows and forms let go of the document while it still exists. The view comes from the
    // local copy and closes last; without a view, nothing here frees the document.
    ReleaseToolWindows(false);
    DetachDocumentFromForms(*this);
    if (view != nullptr) view->Close();
}

void TAstroDocument::ReleaseHold()
{
    // The count drops inside the condition. With two holds and a pending close, the first release
    // goes from 2 to 1 and returns, the second reaches 0 and closes. The document may be gone when
    // this returns, so callers must not use it afterwards.
    if (holds_ <= 0 || --holds_ > 0 || !closeWhenReleased_) return;
    closeWhenReleased_ = false;
    Close();
}

void TAstroDocument::FocusMainWindow()
{
    if (MainForm != nullptr) MainForm->SafeSetFocus();
}

// --- Image replacement and in-place changes ---

void TAstroDocument::SetImage(std::unique_ptr<TAImage> image)
{
    Image = std::move(image);
}

void TAstroDocument::ReplaceImage(std::unique_ptr<TAImage> image, bool recomputeRange)
{
    // A null image means the pixels were changed in place: the swap is skipped, but the mask,
    // header format and views are still updated.
    bool sameSize = true;
    if (image) {
        sameSize = image->HasSize(Width(), Height());
        // The new image takes over the old serial numbers, information and history. This must
        // happen before SetImage, which destroys the old image.
        image->Serial = Image->Serial;
        image->Mask.SetSerial(Image->Serial);
        Image->CopyInfoTo(*image, true, false, true);
        Image->CopyHistoryTo(*image);
        SetImage(std::move(image));
    }
    Image->Mask.MarkChanged();
    if (recomputeRange) Image->UpdateMinMaxRounded();
    Image->SetHeaderFormat32();
    // Only a different size needs the window resized; the zoom level stays the same.
    if (!sameSize && View != nullptr) View->SetZoomAndResize(ZoomLevel(), false);
    UpdateAllViews();
}

void TAstroDocument::ImageChanged()
{
    // For pixels changed in place: the range is renewed before the views draw with it, and the
    // document then counts as modified.
    ComputeImageRangeRounded();
    UpdateAllViews();
    SetModified(true);
}

void TAstroDocument::ComputeImageRange()
{
    Image->UpdateMinMax();
    Image->UpdateBackground();
}

void TAstroDocument::ComputeImageRangeRounded()
{
    Image->UpdateMinMaxRounded();
    Image->UpdateBackground();
}

void TAstroDocument::RoundPixels()
{
    Image->RoundValues();
}

void TAstroDocument::Flip(bool horizontal, bool vertical, bool pixels, bool mask, bool wcs, bool stars)
{
    TAMask& m = Image->Mask;
    // With pixels, the image flip takes the coordinate solution and mask along as asked. Without
    // pixels, each is flipped on its own, which can bring them back in line with an image that was
    // flipped elsewhere.
    if (pixels) {
        if (horizontal) Image->FlipHorizontal(wcs, mask);
        if (vertical) Image->FlipVertical(wcs, mask);
        if (Image->HasActiveMask()) m.MarkChanged();
    } else {
        if (wcs) {
            if (horizontal) Image->FlipWcs(false);
            if (vertical) Image->FlipWcs(true);
        }
        if (mask && Image->HasActiveMask()) {
            if (horizontal) m.FlipHorizontal();
            if (vertical) m.FlipVertical();
            // The mask was flipped directly here, so its bounds must be found again before the
            // change is announced.
            m.UpdateBounds();
            m.MarkChanged();
        }
    }
    if (stars) {
        // Star positions are mirrored within the image's width and height, which a flip leaves
        // unchanged.
        Stars.Mirror(horizontal, vertical, Width(), Height());
        NotifyStarWindows(true);
    }
    SetModified(true);
}

void ImageSetOutsideValue(TAImage& image)
{
    const TImageOptions& options = GlobalOptions.Image;
    // In background mode the value is the Background already stored in the image. It is not
    // recomputed here, so it must be current when this is called.
    const bool background = options.OutSideMode == TOutsideMode::omBackground;
    image.SetOutOfRangeValue(background ? image.Background : static_cast<float>(options.OutSideValue));
}

void TAstroDocument::SetOutsideValue()
{
    ImageSetOutsideValue(*Image);
}

// --- Modified state ---

void TAstroDocument::ClearModified()
{
    SetModified(false);
    SetAnnotationsModified(false);
    // The header editor keeps a flag of its own; if it stayed set, NeedsSaving would still answer
    // true.
    if (IFormHeader* header = FindHeaderWindow()) header->SetModified(false);
}

bool TAstroDocument::NeedsSaving() const
{
    // Three separate states count: the document, its annotations and unsaved lines in an open
    // header window.
    if (IsModified() || AnnotationsModified()) return true;
    const IFormHeader* header = FindHeaderWindow();
    return header != nullptr && header->IsModified();
}

// --- Display settings ---

void TAstroDocument::SetDisplayRange(float low, float high, int32_t mode)
{
    // Low is held at or below High: a call with 500 and 300 sets 300 for both. The views are not
    // redrawn here.
    Image->SetLevels(std::min(low, high), high, mode);
}

void TAstroDocument::SetDisplayRangeCurrentMode(double a, double b, bool sigmaMode)
{
    Image->SetLevelsByPercentile(a, b, DisplayMode(), sigmaMode ? 1 : 0);
}

void TAstroDocument::DisplayFullRange()
{
    SetDisplayRange(Image->Minimum, Image->Maximum, 0);
}

void TAstroDocument::AutoDisplayRange()
{
    const TDisplayLevels levels = Image->AutoLevelsValues();
    // Takes the curve that came with the automatic levels; AutoDisplayRangeCurrentMode uses the
    // same levels but keeps the present mode.
    SetDisplayRange(levels.Black, levels.White, levels.Curve);
}

void TAstroDocument::AutoDisplayRangeCurrentMode()
{
    const TDisplayLevels levels = Image->AutoLevelsValues();
    SetDisplayRange(levels.Black, levels.White, DisplayMode());
}

void TAstroDocument::DisplayPresetRange(int32_t preset)
{
    const TDisplayLevels levels = Image->PercentileLevels(preset);
    SetDisplayRange(levels.Black, levels.White, -3);
}

void TAstroDocument::StepDisplayRange(int32_t key, vcl::TShiftState shift)
{
    // Keys other than Page Up and Page Down are ignored, so callers may pass any key on.
    if (key != vcl::VK_NEXT && key != vcl::VK_PRIOR) return;
    Image->StepLevelsOnce(key == vcl::VK_NEXT, shift.Contains(vcl::ssShift), shift.Contains(vcl::ssCtrl));
    UpdateDisplay();
}

void TAstroDocument::StepDisplayRangeByWheel(int32_t delta, vcl::TShiftState shift, bool ctrlNeedsShift)
{
    if (delta == 0) return;
    // The middle button counts as Shift. This comes before the Ctrl test, so Ctrl with the middle
    // button held survives even when ctrlNeedsShift is set.
    if (shift.Contains(vcl::ssMiddle)) shift.Include(vcl::ssShift);
    if (ctrlNeedsShift && !shift.Contains(vcl::ssShift)) shift.Exclude(vcl::ssCtrl);
    // Turning the wheel with a positive delta acts like Page Up, a negative one like Page Down;
    // the size of delta does not matter.
    StepDisplayRange(delta > 0 ? vcl::VK_PRIOR : vcl::VK_NEXT, shift);
}

void TAstroDocument::CopyDisplaySettings(const TAstroDocument& other)
{
    DisplaySettings = other.DisplaySettings;
}

void TAstroDocument::SetSymmetricDisplayFrom(const TAstroDocument& other)
{
    DisplaySettings.Low = other.DisplayLow();
    // The other document's range is stored for later, with High at least 1. The range shown runs
    // from minus half of High to High: a High of 200 shows -100 to 200, and a High of 0.2 becomes
    // 1 and shows -0.5 to 1.
    DisplaySettings.High = std::max(other.DisplayHigh(), 1.0f);
    DisplaySettings.Mode = other.DisplayMode();
    DisplaySettings.RealValued = other.IsRealValued();
    SetDisplayRange(-DisplaySettings.High / 2.0f, DisplaySettings.High, -4);
}

void TAstroDocument::ApplyStoredDisplaySettings(const TAstroDocument& other)
{
    Image->FloatData = other.DisplaySettings.RealValued;
    // A stored High of 0 means no range was kept. The other document's range is then used, cut to
    // this image's minimum and maximum: 0 to 5000 on pixels from 100 to 3000 gives 100 to 3000.
    if (DisplaySettings.High != 0.0f) {
        SetDisplayRange(DisplaySettings.Low, DisplaySettings.High, DisplaySettings.Mode);
        return;
    }
    const float low = std::max(Image->Minimum, other.DisplayLow());
    const float high = std::min(Image->Maximum, other.DisplayHigh());
    SetDisplayRange(low, high, other.DisplayMode());
}

void TAstroDocument::SetPalette(int32_t kind, int32_t param)
{
    if (kind == kKeepPalette) return;
    // A palette from a file is already in the image when LoadPalette calls this, so only the views
    // need to follow.
    if (kind != TAPalette::kFromFile) Image->SetPaletteKind(kind, param);
    // A position of -1 and key 0 tell the zoom windows that neither cursor nor key is involved,
    // just the palette.
    UpdateZoomWindowsAt(-1, -1, true, 0);
    UpdateAllViews();
    if (MainForm != nullptr) MainForm->UpdatePaletteBar();
}

bool TAstroDocument::LoadPalette(const std::string& fileName)
{
    const bool loaded = Image->LoadPaletteFile(fileName);
    if (loaded) SetPalette(TAPalette::kFromFile, 0);
    return loaded;
}

int32_t TAstroDocument::PaletteKind() const
{
    return Image->Visu.Palette.GetKind();
}

// --- Updates of the views ---

void TAstroDocument::UpdateDisplay()
{
    if (View != nullptr) View->RenderImage();
    // The pixels are unchanged, so the statistics windows are left alone, unlike in
    // UpdateAllViews.
    NotifyZoomWindows(true, false);
    if (MainForm != nullptr) MainForm->UpdateDisplayBar();
}

void TAstroDocument::UpdateAllViews()
{
    if (View != nullptr) View->RenderImage();
    NotifyZoomWindows(true, true);
    // Sent as a tracked update with no drag offset, so a statistics window acts on it only in
    // real-time mode.
    UpdateStatisticsWindows(true, 0, 0);
    if (MainForm != nullptr) MainForm->UpdateDisplayBar();
}

bool TAstroDocument::RedrawView()
{
    if (View == nullptr) return false;
    View->RedrawPanel();
    return true;
}

void TAstroDocument::RedrawThumbnail()
{
    if (View != nullptr) View->UpdateThumbnail();
}

void TAstroDocument::UpdateCaption()
{
    if (View != nullptr) View->UpdateCaption();
}

void TAstroDocument::UpdateMainMenu()
{
    if (MainForm != nullptr) MainForm->UpdateImageMenus(this);
}

void TAstroDocument::RefreshMarks()
{
    if (View != nullptr && GlobalOptions.Files.SaveMarks) View->RenderImage();
}

// --- Forwarded to the view ---

void TAstroDocument::SetHighlightRect(const TRect& rect)
{
    if (View != nullptr) View->SetHighlightRect(rect);
}

void TAstroDocument::SetSecondHighlightRect(const TRect& rect)
{
    if (View != nullptr) View->SetSecondHighlightRect(rect);
}

void TAstroDocument::ShowDocumentBitmap(TAstroDocument* other, int32_t x, int32_t y)
{
    // Null goes to the view when there is no other document or when that one has no window.
    if (View != nullptr) View->ShowOtherBitmap(other != nullptr ? other->View : nullptr, x, y);
}

void TAstroDocument::SetSelectedState(bool selected)
{
    if (View != nullptr) View->SetSelectedState(selected);
}

void TAstroDocument::SetInfoFontLarge(bool large)
{
    if (View != nullptr) View->SetInfoFontSize(large);
}

void TAstroDocument::SetWindowState(vcl::TWindowState state)
{
    if (View != nullptr) View->SetWindowState(state);
}

bool TAstroDocument::SetZoom(int32_t level)
{
    if (View == nullptr) return false;
    View->SetPanelZoom(level);
    return true;
}

void TAstroDocument::ZoomToWindow()
{
    if (View != nullptr) View->ZoomReset();
}

int32_t TAstroDocument::ZoomLevel() const
{
    // Zero without a window; CreateLike passes this on as the zoom of the new view.
    return View != nullptr ? View->ZoomLevel() : 0;
}

double TAstroDocument::ZoomFactor() const
{
    return View != nullptr ? View->ZoomFactor() : 0.0;
}

void TAstroDocument::SetZoomAndFit(int32_t level)
{
    // SetZoom returns false exactly when there is no view, so View can be used here without
    // another test.
    if (SetZoom(level)) View->FitWindowIfOption();
}

void TAstroDocument::ZoomIn()
{
    if (View == nullptr) return;
    View->ZoomIn();
    View->FitWindowIfOption();
}

void TAstroDocument::ZoomOut()
{
    if (View == nullptr) return;
    View->ZoomOut();
    View->ShrinkWindowIfOption();
}

TPoint TAstroDocument::GetViewCenter() const
{
    // Without a window the middle of the image stands in, rounded down: a width of 101 gives 50.
    if (View == nullptr) return TPoint{Width() / 2, Height() / 2};
    return View->GetViewCenter();
}

void TAstroDocument::SendKey(int32_t key, vcl::TShiftState shift)
{
    if (View != nullptr) View->FormKeyDown(key, shift);
}

void TAstroDocument::ShowModeLabel(const std::string& text)
{
    if (View != nullptr) View->ShowModeLabel(text);
}

void TAstroDocument::ShowStarMarks(bool show, bool force)
{
    if (View == nullptr) return;
    // Force sets the state again even when it is unchanged; the panel is redrawn in either case.
    if (View->StarMarksOn() != show || force) View->SetStarMarksOn(show);
    RedrawView();
}

void TAstroDocument::DrawStarMarks()
{
    if (View != nullptr) View->DrawStarMarks();
}

void TAstroDocument::ShowSkyCursor(double ra, double dec)
{
    if (View == nullptr || !UseAstrometry()) return;
    // A negative right ascension is the signal to remove the cursor. Declination cannot serve for
    // this, since negative values are valid there.
    if (ra >= 0.0)
        View->ShowSkyCursor(ra, dec);
    else
        View->ClearSkyCursor();
}

vcl::TBitmap* TAstroDocument::IconBitmap() const
{
    return View != nullptr ? View->IconBitmap() : nullptr;
}

vcl::TBitmap* TAstroDocument::DisplayBitmap() const
{
    return View != nullptr ? View->DisplayBitmap() : nullptr;
}

vcl::TBitmap* TAstroDocument::HalfSizeBitmap() const
{
    return View != nullptr ? View->HalfSizeBitmap() : nullptr;
}

void TAstroDocument::DrawMarksIntoBitmap()
{
    DrawMarksIntoOtherBitmap(*this);
}

void TAstroDocument::DrawMarksIntoOtherBitmap(TAstroDocument& other)
{
    if (View == nullptr || !GlobalOptions.Files.SaveMarks) return;
    // This document's view draws its own marks into the other document's bitmap. Nothing is drawn
    // when the option is off or the other has no bitmap.
    if (vcl::TBitmap* bitmap = other.DisplayBitmap()) View->DrawMarks(*bitmap, 100.0);
}

bool TAstroDocument::CanCorrectDistortions() const
{
    // The SIP distortion terms belong to the coordinate solution, so they count only when the
    // image has one.
    return Image->HasWcs && Image->Wcs.HasSip;
}

// --- Entries of open documents in file lists ---

bool IsDocumentEntry(std::string_view text)
{
    // The entry must stand at the very start, whereas HasDocumentEntry also finds one inside a
    // longer text.
    return text.starts_with("[ #");
}

bool HasDocumentEntry(std::string_view text)
{
    return text.find("[ #") != std::string_view::npos && text.find(" ]") != std::string_view::npos;
}

std::string DocumentEntryText(std::string_view text)
{
    const size_t start = text.find("[ #");
    if (start == std::string_view::npos) return std::string(text);
    // Skips the bracket and space but keeps the number sign, then drops the closing pair: "[ #3
    // M31 ]" becomes "#3 M31 ]" and then "#3 M31". Text without the opening mark comes back
    // unchanged.
    std::string_view inner = text.substr(start + 2);
    // The limit matters for very short text, as removing more characters than the view holds is
    // undefined.
    inner.remove_suffix(std::min<size_t>(2, inner.size()));
    return std::string(inner);
}

void SwapDocuments(TAstroDocument*& a, TAstroDocument*& b)
{
    // Exchanges the caller's two pointers; the documents themselves and their windows are not
    // touched.
    std::swap(a, b);
}

} // namespace ov
