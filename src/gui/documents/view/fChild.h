#pragma once

#include "base/TSelRect.h"
#include "documents/IMainChild.h"
#include "documents/view/ChildGeometry.h"
#include "documents/view/ChildKeys.h"
#include "documents/view/uDragger.h"
#include "documents/view/uMaskProcess.h"
#include "ui/QKDialogs.h"
#include "ui/TQKLang.h"
#include "vcl/TBitmap.h"
#include "vcl/TLabel.h"
#include "vcl/TMDIChildForm.h"
#include "vcl/TMenus.h"
#include "vcl/TPaintBox.h"
#include "vcl/TTimer.h"

#include <QImage>
#include <QPointer>
#include <QWidget>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class QKeyEvent;
class QMdiArea;

namespace ov {

namespace vcl {
class TCanvas;
}
class TImaPanel;
class THandlePanel;
class TMainChild;
struct TStarItem;
struct TAnnotation;
class TAPalette;
class TImg32;

// The MDI image window of one document. It owns the document and frees it
// when it is destroyed; it renders the image once per change into its display
// bitmap through the display stretch, blits that bitmap at the zoom through
// its viewport (ImPanel) and paints the overlays over it; it sizes and
// places itself, keeps its caption, the information line of the bottom strip
// and the status texts of the main window, and asks "Save changes to disk ?"
// before it closes a document with unsaved changes.
//
// Made hidden by the document (TAstroDocument::CreateView through the
// factory InstallMainChildFactory installs), shown by ShowView. The mouse,
// keys, overlays, thumbnail, tab strip, mask outline and context menu are
// separate parts of the window; their members here are where they hook in.
class TMainChild : public vcl::TMDIChildForm, public IMainChild
{
public:
    explicit TMainChild(QMdiArea& area);

    // --- Controls ---

    TImaPanel* ImPanel;
    QWidget* BotPanel;
    vcl::TLabel* LabStat;
    vcl::TPaintBox* PBoxTabs;
    THandlePanel* PanThumb;
    THandlePanel* PanViews;
    vcl::TPopupMenu PopupChild{this};
    vcl::TPopupMenu PopupTabs{this};
    vcl::TPopupMenu PopupThumb{this};
    vcl::TTimer TimerScroll{this};
    vcl::TTimer TimerMask{this};
    vcl::TTimer TimerDeleteCrossHair{this};
    TQKLang QKLang1{this};
    // The palette file dialog with its colour ramp; shared so that a window
    // closed while the dialog runs leaves the dialog whole until it returns.
    std::shared_ptr<TOpenPaletteDialog> PalDlg = std::make_shared<TOpenPaletteDialog>();

    // --- Fields ---

    // The last image pixel under the mouse, clamped into the image.
    int32_t HoverX = 0;
    int32_t HoverY = 0;
    // The caption's button strip, made at the first caption paint.
    std::unique_ptr<vcl::TBitmap> CaptionStrip;
    // Tick of the last activation that repainted a temporary mark.
    uint32_t ActivationTick = 0;
    int32_t ZoomFollowX = 0;
    int32_t ZoomFollowY = 0;
    // A rectangle and a line drawn instead of the document's selections
    // until the next rendering; all -1 when not set.
    TSelRect HighlightRect;
    TSelRect HighlightLine;
    std::string ModeLabelText;
    vcl::TWindowState LastWindowState = vcl::TWindowState::wsNormal;
    bool JustCreated = false;
    bool CaptionActive = false;
    bool BorderPressed = false;
    bool BorderDragging = false;
    bool SelectionClearedOnPress = false;
    bool MaskOutlineShown = false;
    bool BrushCursorOn = false;
    bool BrushOutlineDrawn = false;
    // The document, owned.
    TAstroDocument* Document = nullptr;
    // Panel position of the atlas cursor; SkyCursorX 0 while none is drawn.
    int32_t SkyCursorX = 0;
    int32_t SkyCursorY = 0;
    // The image rendered at 1:1 (64 x 4 until the first sizing).
    vcl::TBitmap DisplayBitmap_{64, 4, vcl::TPixelFormat::pf32bit};
    // The display bitmap averaged 2 x 2; only with the test switches.
    std::unique_ptr<vcl::TBitmap> HalfBitmap;
    vcl::TBitmap IconBitmap_{16, 16, vcl::TPixelFormat::pf32bit};
    bool MarkShown_ = false;
    // Set by close and destroy, never cleared: late notifications stop.
    bool Closing = false;
    bool StarMarksOn_ = false;
    // The drag tool of the gesture under way; null between gestures.
    std::unique_ptr<TDragger> Dragger;
    // Where a press on the grey border was (panel pixels).
    int32_t BorderPressX = 0;
    int32_t BorderPressY = 0;
    // A wheel turn since the middle press: its click does not toggle the
    // thumbnail.
    bool ThumbToggleBlocked = false;
    // Where the brush outline was drawn.
    int32_t BrushX = 0;
    int32_t BrushY = 0;
    // The paint box's cursor (a screen cursor number).
    int32_t CursorId = 0;
    // With the zoom windows locked: moves since the pointer came in, and
    // the locked position.
    int32_t LockMoves = 0;
    int32_t LockX = 0;
    int32_t LockY = 0;
    bool ZoomLocked = false;
    // Length of the pixel text the sky position was placed after.
    int32_t StatusLength = 0;
    bool ValueIsFractional = false;
    // The information line waits for the next move.
    bool InfoLineStale = false;

    // --- Mouse ---

    void ImPanelPBoxMouseDown(vcl::TMouseButton button, vcl::TShiftState shift, int32_t x, int32_t y);
    void ImPanelPBoxMouseMove(vcl::TShiftState shift, int32_t x, int32_t y);
    void ImPanelPBoxMouseUp(vcl::TMouseButton button, vcl::TShiftState shift, int32_t x, int32_t y);
    // The grey border round the image, in panel pixels.
    void ImPanelMouseDown(vcl::TMouseButton button, vcl::TShiftState shift, int32_t x, int32_t y);
    void ImPanelMouseMove(vcl::TShiftState shift, int32_t x, int32_t y);
    void ImPanelMouseUp(vcl::TMouseButton button, vcl::TShiftState shift, int32_t x, int32_t y);
    void FormMouseLeave();
    // The XOR outline of the brush at image pixel (X, Y).
    void BrushOutline(int32_t x, int32_t y);
    // A left click measured a star or picked a point.
    void StarClick(int32_t x, int32_t y, vcl::TShiftState shift);

    // --- Keys ---

    TChildKeyState KeyState() const;
    // A left press in the 150 ms after this window opened a menu is the
    // press that closed the menu.
    void StartPopupTick();
    bool WithinPopupGuard() const;
    void RunKeyAction(TChildKeyAction action, const TChildKeyPlan& plan);
    void MaskClickAction();
    void NudgeRect(int32_t dx, int32_t dy);
    void ScrollByKey(TChildKeyAction action, vcl::TShiftState shift);
    void CentreAnnotationOnStar();
    void TimerDeleteCrossHairTimer();
    // The rectangle whose centre cross the cross timer erases.
    TSelRect CrossRect;

    // --- Thumbnail, tabs and views label ---

    void SizeThumbnail();
    void PlaceThumbnail();
    void SetThumbnailSize(int32_t n);
    int32_t ThumbnailSize() const;
    void RedrawThumbnail();
    void DrawThumbnail(bool skipUnchanged);
    void PanThumbMouseDown(vcl::TMouseButton button, vcl::TShiftState shift, int32_t x, int32_t y);
    void PanThumbMouseMove(vcl::TShiftState shift, int32_t x, int32_t y);
    void PanThumbMouseUp(vcl::TMouseButton button, vcl::TShiftState shift, int32_t x, int32_t y);
    void PBoxTabsMouseDown(int32_t x);
    void PaintViews();
    void PanViewsMouseMove(int32_t x);
    void PanViewsMouseUp();
    // The reduced copy of the display bitmap for images above 1200 pixels.
    std::unique_ptr<vcl::TBitmap> ThumbBitmap;
    bool ThumbDragging = false;
    vcl::TMenuItem Thumb100{this};
    vcl::TMenuItem Thumb150{this};
    vcl::TMenuItem Thumb200{this};
    vcl::TMenuItem ThumbColor1{this};
    vcl::TMenuItem ThumbMove1{this};
    vcl::TMenuItem ThumbClose1{this};
    vcl::TMenuItem TabCascade1{this};
    vcl::TMenuItem TabTileH1{this};
    vcl::TMenuItem TabTileV1{this};
    vcl::TMenuItem TabMinimize1{this};
    vcl::TMenuItem TabRename1{this};
    vcl::TMenuItem TabClose1{this};
    std::unique_ptr<vcl::TBitmap> ViewsBitmap;
    int32_t ViewsHover = 0;
    // The value a test-switch right press on the information line picked,
    // written on every repaint; -1 none.
    int64_t DiagnosticValue = -1;
    bool ViewsPressed = false;

    // --- Context menu ---

    vcl::TMenuItem MPCReportAdd1{this};
    vcl::TMenuItem EditStar1{this};
    vcl::TMenuItem SepStar1{this};
    vcl::TMenuItem Editpixels1{this};
    vcl::TMenuItem LockZoomAnd3d1{this};
    vcl::TMenuItem Staratlas1{this};
    vcl::TMenuItem Aladin1{this};
    vcl::TMenuItem Simbad1{this};
    vcl::TMenuItem Centertelescope1{this};
    vcl::TMenuItem Palette1{this};
    vcl::TMenuItem V1{this};
    vcl::TMenuItem Viewmode1{this};
    vcl::TMenuItem LastPal1{this};
    vcl::TMenuItem AstromAllow1{this};
    vcl::TMenuItem PhotomAllow1{this};
    vcl::TMenuItem SepCalib1{this};
    vcl::TMenuItem ShowCursorAtlas1{this};
    vcl::TMenuItem Copy1{this};
    vcl::TMenuItem Paste1{this};
    vcl::TMenuItem Help1{this};
    std::vector<std::unique_ptr<vcl::TMenuItem>> PopupItems;
    // Sets the items' states as the menu is about to open.
    void PopupChildPopup();
    void BuildPopupMenus();
    void WireViews();
    void Simbad1Click();
    void Centertelescope1Click();
    void OpenPalClick();
    // A palette file into Palette, the document's own one previewed live
    // meanwhile; true when one was loaded.
    bool LoadPaletteFile(TAPalette& palette);
    void LabStatDblClick();
    void LabStatMouseDown(vcl::TMouseButton button, vcl::TShiftState shift);
    void DrawDiagnosticValue();

    // --- Mask outline ---

    void TraceMaskEdges();
    void TimerMaskTimer();
    std::unique_ptr<TEdgePoints> EdgePoints;
    std::unique_ptr<TEdgeTracer> EdgeTracer;

    // --- Operations ---

    // The caption with the zoom percent, and the percent in the status bar.
    void ShowZoomStatus();
    void UpdateInfoLine();
    void FitWindowToImage();
    void ScrollTo(int32_t x, int32_t y, bool edgeOnly);
    // The caption text: the display name with the zoom percent.
    std::string CaptionText(bool zoomStatus) const;
    // Paints the caption bar and the frame of the window (Frame, WindowHeight
    // high) on Canvas, in the window's pixels, with button HotButton (1..3,
    // 0 none) lit.
    void DrawCaption(vcl::TCanvas& canvas, const TCaptionFrame& frame, int32_t windowHeight,
                     int32_t hotButton);
    // A left click on caption button 1 (minimise or restore), 2 (maximise)
    // or 3 (close).
    void CaptionButtonClick(int32_t button);

    // IMainChild
    void SetDocument(TAstroDocument* document) override;
    TAstroDocument* GetDocument() const override { return Document; }
    bool IsClosing() const override { return Closing; }
    uint64_t NativeHandle() const override;
    void SetZoomAndResize(int32_t zoom, bool apply) override;
    void ZoomToFitClient() override;
    void Release() override { TMDIChildForm::Release(); }
    void Close() override { TMDIChildForm::Close(); }
    void SetThumbSize(int32_t size) override { ThumbSize = size; }
    void AddToTabs() override;
    void CascadePosition() override;
    void Show() override { TMDIChildForm::Show(); }
    void BringToFront() override { TMDIChildForm::BringToFront(); }
    void SetWindowState(vcl::TWindowState state) override { TMDIChildForm::SetWindowState(state); }
    void UpdateCaption() override;
    void SetSelectedState(bool selected) override;
    void SetInfoFontSize(bool large) override;
    void UpdateStatusLine() override;
    void ShowCursorInfo(int32_t x, int32_t y, bool starFound, int32_t tolerance) override;
    void ShowModeLabel(const std::string& text) override;
    void HideModeLabel() override;
    void RenderImage() override;
    void RedrawPanel() override;
    void UpdateThumbnail() override;
    bool ThumbnailShown() const override;
    void ShowThumbnail() override;
    void SetHighlightRect(const TRect& rect) override;
    void SetSecondHighlightRect(const TRect& rect) override;
    void ShowOtherBitmap(IMainChild* window, int32_t x, int32_t y) override;
    bool StarMarksOn() const override { return StarMarksOn_; }
    void SetStarMarksOn(bool on) override { StarMarksOn_ = on; }
    void DrawStarMarks() override;
    bool MarkShown() const override { return MarkShown_; }
    void SetMarkShown(bool shown) override { MarkShown_ = shown; }
    void DrawMark(int32_t x, int32_t y, bool centred, bool edgeOnly) override;
    void ShowSkyCursor(double ra, double dec) override;
    void ClearSkyCursor() override;
    void DrawMarks(vcl::TBitmap& bitmap, double zoomPercent) override;
    vcl::TBitmap* IconBitmap() override { return &IconBitmap_; }
    vcl::TBitmap* DisplayBitmap() override { return &DisplayBitmap_; }
    vcl::TBitmap* HalfSizeBitmap() override { return HalfBitmap.get(); }
    int32_t ZoomLevel() const override;
    double ZoomFactor() const override;
    void SetPanelZoom(int32_t index) override;
    void ZoomIn() override;
    void ZoomOut() override;
    void ZoomReset() override;
    void FitWindowIfOption() override;
    void ShrinkWindowIfOption() override;
    TPoint GetViewCenter() const override;
    TPoint ScrollOffset() const override;
    void ScrollToImagePos(int32_t x, int32_t y) override;
    void SetOffsetBias(int32_t x, int32_t y) override;
    void ApplyWindowBrightness(int32_t percent) override;
    void FormKeyDown(int32_t& key, vcl::TShiftState shift) override;
    bool FormMouseWheel(vcl::TShiftState shift, int32_t wheelDelta) override;

protected:
    void FormCreate() override;
    void FormActivate() override;
    void FormDeactivate() override;
    void FormResize() override;
    void FormCloseQuery(bool& canClose) override;
    void FormClose(vcl::TCloseAction& action) override;
    void FormDestroy() override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    // The steps of the render and paint pipeline that the overlays, the
    // annotations, the mask outline and the tab strip of the window supply;
    // each draws nothing until its part is in.
    void DrawAnnotations();

public:
    void DrawMaskOutline(bool showHint);

private:
    void DrawSelectionOverlay();
    void DrawMarksOnPanel();
    void DrawBrushOutline();
    void DrawPixelGrid();
    // The compass, scale bar and grid on Canvas (W x H, at the zoom); with
    // Surface, the same bitmap's surface, they are the saved marks.
    void DrawMarksOn(vcl::TCanvas& canvas, TImg32* surface, int32_t width, int32_t height,
                     double zoomPercent);
    void DrawStarMark(vcl::TCanvas& canvas, const TStarItem& star, bool negative);
    // The brush outline mode of the mask brush.
    void BeginCrossHair();
    void EndCrossHair();
    void TimerScrollTimer();
    void WireMouse();
    void ForgetMouseState();
    void ResetTabWidths();
    void PaintTabs();
    void RemoveFromTabs();

    void ImPanelPBoxPaint();
    void BotPanelResize();
    void BotPanelMouseMove();
    // ImPanel above the bottom strip.
    void LayOut();
    int32_t BotPanelHeight() const;
    // Side of the thumbnail (100, 150 or 200 pixels).
    int32_t ThumbSize = 150;

    // While the palette dialog runs: the palette it loads into, whether that
    // is the document's own one (previewed live in the window), and the
    // palette of the selected file shown in the dialog's ramp.
    void PalDlgSelectionChange();
    void PaintPaletteRamp();
    TAPalette* PalTarget = nullptr;
    bool PaletteOnOwn = false;
    std::unique_ptr<TAPalette> PalPreview;
};

// The image window that was activated last; null when there is none.
TMainChild* LastActiveChild();
// The last document with a mask whose window was deactivated; null when
// none (or when that window closed).
TAstroDocument* LastMaskDocument();

// A left press at the screen point (X, Y) in an image is the click that
// activated its window: within 5 pixels of where the pointer was then and
// less than 700 ms later. Such a press does nothing more.
bool IsActivationClick(int32_t screenX, int32_t screenY);
// A left press at (X, Y) near where the activation guard was set switches
// it off; true when it is also the activating click itself.
bool TakeActivationClick(int32_t screenX, int32_t screenY);
// A main-menu item holds the key of Event as its shortcut: the menu takes
// it before the image window.
bool HoldsMainMenuShortcut(const QKeyEvent& event);
bool HoldsMainMenuShortcut(const QKeySequence& key);

// Documents make their windows in Area from now on.
void InstallMainChildFactory(QMdiArea& area);

} // namespace ov
