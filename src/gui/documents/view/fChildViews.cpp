/*
 * Serves the smaller parts round the image in its window: the tab strip, the thumbnail, the mode
 * label and the moving mask outline. WireViews connects them to their handlers. Thumbnail changes
 * end in DrawThumbnail: UpdateThumbnail renews the reduced picture first, while RedrawThumbnail
 * lets it stop if the view frame has not moved. Dragger and the panel's scroll position are shared
 * with the image itself, and the tab strip takes its entries from a TabCache shared between
 * windows. For the mask, TraceMaskEdges starts the timer, and its ticks advance the phase and draw
 * the outline again.
 */
#include "documents/view/fChild.h"

#include "app/commands/TOVMaster.h"
#include "app/commands/TOVMasterImage.h"
#include "base/Colors.h"
#include "base/NumericHelpers.h"
#include "base/options/TOVOptions.h"
#include "documents/drawing/LibBitmapCanvas.h"
#include "documents/drawing/TPolyDrawer.h"
#include "documents/uAstroDoc.h"
#include "documents/view/ImaPanel.h"
#include "documents/view/TTabCache.h"
#include "documents/view/ThumbnailGeometry.h"
#include "ui/FormHelpers.h"
#include "ui/IMainForm.h"
#include "ui/PaintImageCaption.h"
#include "ui/ScreenScale.h"
#include "ui/Translate.h"
#include "vcl/QtUiServices.h"
#include "vcl/Rounding.h"
#include "vcl/TCanvas.h"
#include "vcl/UiServices.h"

#include <QPainter>

namespace ov {

namespace {

// The frame drawn last on any thumbnail: an unchanged one is not redrawn.
TRect& LastThumbFrame()
{
    // All sides at -1 stand for nothing drawn yet. UpdateThumbnail puts this value back so that
    // the next comparison fails.
    static TRect frame{-1, -1, -1, -1};
    return frame;
}

bool SameRect(const TRect& a, const TRect& b)
{
    return a.Left == b.Left && a.Top == b.Top && a.Right == b.Right && a.Bottom == b.Bottom;
}

void RunMainItem(std::string_view name)
{
    if (IMainForm* main = ApplicationMainForm()) main->RunMenuItem(name);
}

} // namespace

// Connects events and fills both menus; to be called once, since a second call would add the menu
// items again.
void TMainChild::WireViews()
{
    ImPanel->installEventFilter(this);
    ImPanel->PBox->installEventFilter(this);
    TimerMask.OnTimer = [this](vcl::TComponent*) { TimerMaskTimer(); };
    TimerDeleteCrossHair.OnTimer = [this](vcl::TComponent*) { TimerDeleteCrossHairTimer(); };
    PBoxTabs->OnMouseDown = [this](vcl::TComponent*, vcl::TMouseButton button, vcl::TShiftState, int32_t x,
                                   int32_t) {
        if (button == vcl::mbLeft) PBoxTabsMouseDown(x);
    };
    PBoxTabs->OnMouseUp = [this](vcl::TComponent*, vcl::TMouseButton button, vcl::TShiftState, int32_t x,
                                 int32_t y) {
        // The left button acts on press, the right one on release. Popup takes screen coordinates,
        // hence mapToGlobal.
        if (button != vcl::mbRight) return;
        const QPoint at = PBoxTabs->mapToGlobal(QPoint(x, y));
        PopupTabs.Popup(at.x(), at.y());
    };
    PanThumb->OnPaint = [this](vcl::TComponent*) { DrawThumbnail(false); };
    PanThumb->OnMouseDown = [this](vcl::TComponent*, vcl::TMouseButton button, vcl::TShiftState shift,
                                   int32_t x, int32_t y) { PanThumbMouseDown(button, shift, x, y); };
    PanThumb->OnMouseMove = [this](vcl::TComponent*, vcl::TShiftState shift, int32_t x, int32_t y) {
        PanThumbMouseMove(shift, x, y);
    };
    PanThumb->OnMouseUp = [this](vcl::TComponent*, vcl::TMouseButton button, vcl::TShiftState shift,
                                 int32_t x, int32_t y) { PanThumbMouseUp(button, shift, x, y); };
    PanViews->OnPaint = [this](vcl::TComponent*) { PaintViews(); };
    PanViews->OnMouseMove = [this](vcl::TComponent*, vcl::TShiftState, int32_t x, int32_t) {
        PanViewsMouseMove(x);
    };
    PanViews->OnMouseLeave = [this](vcl::TComponent*) {
        // ViewsHover is 0 when the pointer is off the label, 1 over its text and 2 over its right
        // end.
        if (ViewsHover == 0) return;
        ViewsHover = 0;
        ViewsPressed = false;
        PanViews->Repaint();
    };
    PanViews->OnMouseDown = [this](vcl::TComponent*, vcl::TMouseButton button, vcl::TShiftState, int32_t,
                                   int32_t) {
        if (button == vcl::mbLeft) ViewsPressed = true;
    };
    PanViews->OnMouseUp = [this](vcl::TComponent*, vcl::TMouseButton, vcl::TShiftState, int32_t, int32_t) {
        PanViewsMouseUp();
    };

    const auto item = [](vcl::TMenu& menu, vcl::TMenuItem& it, const std::string& caption,
                         vcl::TNotifyEvent click) {
        it.SetCaption(QString::fromStdString(caption));
        it.OnClick = std::move(click);
        menu.Items().Add(&it);
    };
    item(PopupThumb, Thumb100, "100 %", [this](vcl::TComponent*) { SetThumbnailSize(100); });
    item(PopupThumb, Thumb150, "150 %", [this](vcl::TComponent*) { SetThumbnailSize(150); });
    item(PopupThumb, Thumb200, "200 %", [this](vcl::TComponent*) { SetThumbnailSize(200); });
    item(PopupThumb, ThumbColor1, Translate("Color") + " ...", [this](vcl::TComponent*) {
        vcl::TColor color = static_cast<vcl::TColor>(GlobalOptions.Image.ThumbColor);
        if (!vcl::UiServices().ColorDialog(color)) return;
        GlobalOptions.Image.ThumbColor = static_cast<int32_t>(color);
        UpdateThumbnail();
    });
    item(PopupThumb, ThumbMove1, Translate("Move"), [this](vcl::TComponent*) {
        GlobalOptions.Image.ThumbTopCorner = !GlobalOptions.Image.ThumbTopCorner;
        PlaceThumbnail();
    });
    // Only hides the panel. ThumbnailShown then returns false, and UpdateThumbnail and
    // RedrawThumbnail do nothing until ShowThumbnail.
    item(PopupThumb, ThumbClose1, Translate("Close"),
         [this](vcl::TComponent*) { PanThumb->setVisible(false); });
    item(PopupTabs, TabCascade1, Translate("Cascade"),
         [](vcl::TComponent*) { RunMainItem("WindowCascade1"); });
    item(PopupTabs, TabTileH1, Translate("Tile horizontal"),
         [](vcl::TComponent*) { RunMainItem("WindowTileHorizontal1"); });
    item(PopupTabs, TabTileV1, Translate("Tile vertical"),
         [](vcl::TComponent*) { RunMainItem("WindowTileVertical1"); });
    item(PopupTabs, TabMinimize1, Translate("Minimize All"),
         [](vcl::TComponent*) { RunMainItem("WindowMinimize1"); });
    item(PopupTabs, TabRename1, Translate("Rename"), [this](vcl::TComponent*) {
        if (OVMasterImage != nullptr && Document != nullptr) OVMasterImage->Rename(Document);
    });
    item(PopupTabs, TabClose1, Translate("Close"), [this](vcl::TComponent*) { Close(); });
}

// --- Tabs ---

void TMainChild::AddToTabs()
{
    TabCache().Add(this);
}

void TMainChild::RemoveFromTabs()
{
    TabCache().Remove(this);
}

void TMainChild::ResetTabWidths()
{
    TabCache().ResetWidths();
}

// Walks the slots from left to right with x as the running edge. Captions and widths are measured
// once and kept in the slot; an empty caption means it has to be measured.
void TMainChild::PaintTabs()
{
    vcl::TCanvas& canvas = PBoxTabs->Canvas();
    const int32_t stripW = PBoxTabs->width();
    const int32_t stripH = PBoxTabs->height();
    const vcl::TColor face = vcl::SysColor(vcl::clBtnFace);
    canvas.Brush.Style = vcl::bsSolid;
    canvas.Brush.Color = face;
    canvas.FillRect(TRect{0, 0, stripW, stripH});
    canvas.Font.Color = vcl::clBtnText;
    const int32_t th = canvas.TextHeight("dq");
    const int32_t pad = ScaleByDpi(20);
    int32_t x = 0;
    TTabCache& tabs = TabCache();
    for (int32_t i = 0; i < tabs.Capacity(); ++i) {
        TTabValue& slot = *tabs.Item(i);
        // Used slots lie together at the front, so the first empty one ends the list. A child
        // without a document is only passed over and takes up no width.
        if (slot.Child == nullptr) break;
        TAstroDocument* document = slot.Child->GetDocument();
        if (document == nullptr) continue;
        if (slot.Caption.empty()) {
            slot.Caption = TabCaption(document->GetFileName());
            // The padding is split between both sides: with pad at 20 and a text of 60 pixels the
            // tab is 80 wide and the text starts 10 in.
            slot.Width = pad + canvas.TextWidth(QString::fromStdString(slot.Caption));
        }
        const bool active = slot.Child == this;
        canvas.Pen.Color = ColorSub(face, 0x383838);
        canvas.MoveTo(x, 0);
        canvas.LineTo(x, stripH);
        canvas.MoveTo(x + slot.Width, 0);
        canvas.LineTo(x + slot.Width, stripH);
        int32_t top = 0;
        // An inactive tab keeps a dark line along its top, so its fill starts at 1; the active one
        // is filled from 0.
        if (!active) {
            canvas.Pen.Color = ColorSub(face, 0x181818);
            canvas.MoveTo(x + 1, 0);
            canvas.LineTo(x + slot.Width, 0);
            top = 1;
        }
        canvas.Brush.Color = active ? ActiveTabFill(face) : InactiveTabFill(face);
        canvas.FillRect(TRect{x + 1, top, x + slot.Width, stripH});
        canvas.TextOut(x + pad / 2, (stripH - th) / 2, QString::fromStdString(slot.Caption));
        x += slot.Width;
        if (x > stripW) break;
    }
}

void TMainChild::PBoxTabsMouseDown(int32_t x)
{
    IMainChild* other = TabCache().ChildAtX(x);
    if (other != nullptr && other != this && other->GetDocument() != nullptr)
        other->GetDocument()->BringToFront();
}

// --- Thumbnail ---

int32_t TMainChild::ThumbnailSize() const
{
    if (Thumb200.Checked()) return 200;
    if (Thumb150.Checked()) return 150;
    return 100;
}

void TMainChild::SetThumbnailSize(int32_t n)
{
    // Exactly one tick results whatever n is: 120 ticks 100 %, 180 ticks 200 %. The ticks must be
    // set before SizeThumbnail, which reads them through ThumbnailSize.
    Thumb100.SetChecked(n < 150);
    Thumb150.SetChecked(n == 150);
    Thumb200.SetChecked(n > 150);
    SizeThumbnail();
    GlobalOptions.Image.ThumbSize = n;
}

void TMainChild::SizeThumbnail()
{
    if (Document == nullptr) return;
    const TThumbExtent t = ThumbnailExtent(ThumbnailSize(), Document->Width(), Document->Height());
    // Returns without placing if the size fits already, so a caller that needs a new position
    // calls PlaceThumbnail itself.
    if (t.Width == PanThumb->width() && t.Height == PanThumb->height()) return;
    PanThumb->resize(t.Width, t.Height);
    PlaceThumbnail();
}

void TMainChild::PlaceThumbnail()
{
    if (GlobalOptions.Image.ThumbTopCorner) {
        PanThumb->move(0, 0);
        return;
    }
    // At the bottom the thumbnail sits above a visible scroll bar: panel 600, bar 17 and thumbnail
    // 100 high give y = 483.
    const int32_t bar = ImPanel->HBarState.Visible ? ImPanel->HBarState.Height : 0;
    PanThumb->move(0, ImPanel->height() - bar - PanThumb->height());
}

bool TMainChild::ThumbnailShown() const
{
    return PanThumb->isVisible();
}

void TMainChild::ShowThumbnail()
{
    SizeThumbnail();
    PlaceThumbnail();
    // Made visible before UpdateThumbnail, which returns at once while the panel is hidden.
    PanThumb->setVisible(true);
    PanThumb->raise();
    UpdateThumbnail();
}

void TMainChild::UpdateThumbnail()
{
    if (!ThumbnailShown() || Document == nullptr) return;
    SizeThumbnail();
    const TThumbExtent reduced = ReducedThumbExtent(DisplayBitmap_.Width(), DisplayBitmap_.Height());
    // Without a reduced width no smaller copy is kept, and DrawThumbnail uses DisplayBitmap_
    // itself. Otherwise the copy spares it from scaling the full picture at each redraw.
    if (reduced.Width > 0) {
        if (!ThumbBitmap) ThumbBitmap = std::make_unique<vcl::TBitmap>(1, 1, vcl::TPixelFormat::pf32bit);
        ThumbBitmap->SetSize(reduced.Width, reduced.Height);
        StretchNearest32(DisplayBitmap_, *ThumbBitmap);
    } else {
        ThumbBitmap.reset();
    }
    LastThumbFrame() = TRect{-1, -1, -1, -1};
    DrawThumbnail(false);
}

void TMainChild::RedrawThumbnail()
{
    if (ThumbnailShown()) DrawThumbnail(true);
}

// Finds the frame of the visible part by converting the paint box's lower left and upper right
// corners to image coordinates. With skipUnchanged, an equal frame ends the work there, so a new
// picture needs skipUnchanged false or a reset LastThumbFrame.
void TMainChild::DrawThumbnail(bool skipUnchanged)
{
    if (Document == nullptr) return;
    const TThumbExtent t{PanThumb->width(), PanThumb->height()};
    const TPoint bottomLeft = ImPanel->ScreenToImage(0, ImPanel->PBoxHeight - 1);
    const TPoint topRight = ImPanel->ScreenToImage(ImPanel->PBoxWidth - 1, 0);
    const TRect frame = ThumbnailFrame(t, Document->Width(), Document->Height(), bottomLeft.x, bottomLeft.y,
                                       topRight.x, topRight.y);
    if (skipUnchanged && SameRect(frame, LastThumbFrame())) return;
    LastThumbFrame() = frame;
    vcl::TCanvas& canvas = PanThumb->Canvas();
    canvas.Brush.Style = vcl::bsClear;
    canvas.Pen.Color = 0x707070;
    canvas.Rectangle(0, 0, t.Width, t.Height);
    const vcl::TBitmap& picture = ThumbBitmap ? *ThumbBitmap : DisplayBitmap_;
    {
        // The block ends the painter before the canvas is used again, because Qt allows one active
        // painter on an image at a time. The picture is inset by one pixel to leave the border
        // drawn above.
        QPainter painter(&canvas.Image());
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        painter.drawImage(QRect(1, 1, t.Width - 2, t.Height - 2), vcl::ImageOfBitmap(picture));
    }
    // Without a scroll bar the whole image is in view and a frame would say nothing.
    if (ImPanel->HBarState.Visible || ImPanel->VBarState.Visible) {
        canvas.Pen.Color = static_cast<vcl::TColor>(GlobalOptions.Image.ThumbColor);
        CanvasFrameLines(canvas, frame.Left, frame.Top, frame.Right, frame.Bottom);
    }
    PanThumb->update();
}

void TMainChild::PanThumbMouseDown(vcl::TMouseButton button, vcl::TShiftState shift, int32_t x, int32_t y)
{
    if (Document == nullptr) return;
    // The middle button zooms the view as it does on the image; a click
    // toggles the thumbnail.
    if (button == vcl::mbMiddle && !Dragger) {
        ThumbToggleBlocked = false;
        Dragger = CreateDragger(kDraggerZoom);
        Dragger->Begin(ImPanel, Document, x, y, shift);
        Dragger->SetPosition(x, y, shift);
        return;
    }
    if (button != vcl::mbLeft || WithinPopupGuard()) return;
    ThumbDragging = true;
    // A press already moves the view, as if the pointer had been dragged there.
    PanThumbMouseMove(shift, x, y);
}

void TMainChild::PanThumbMouseMove(vcl::TShiftState shift, int32_t x, int32_t y)
{
    if (Document == nullptr) return;
    if (Dragger) {
        Dragger->Move(x, y, shift);
        RedrawThumbnail();
        return;
    }
    if (!ThumbDragging) return;
    const TThumbExtent t{PanThumb->width(), PanThumb->height()};
    const TPoint p = ThumbnailImagePoint(t, Document->Width(), Document->Height(), x, y);
    const TPoint s =
        ThumbnailScrollTarget(p, ImPanel->PBoxWidth, ImPanel->PBoxHeight, ImPanel->GetZoomPercent());
    ImPanel->ScrollToImagePos(s.x, s.y, false, true);
    RedrawThumbnail();
}

void TMainChild::PanThumbMouseUp(vcl::TMouseButton button, vcl::TShiftState shift, int32_t x, int32_t y)
{
    if (button == vcl::mbRight) {
        const QPoint at = PanThumb->mapToGlobal(QPoint(x, y));
        PopupThumb.Popup(at.x(), at.y());
        StartPopupTick();
        return;
    }
    ThumbDragging = false;
    if (!Dragger) return;
    Dragger->Finish(x, y, shift, button);
    // An unfinished dragger stays in place and goes on receiving moves.
    if (!Dragger->IsFinished()) return;
    // Asked before the reset, which destroys the dragger.
    const bool click = Dragger->IsClick();
    Dragger.reset();
    if (!click) return;
    if (ThumbnailShown())
        PanThumb->setVisible(false);
    else
        ShowThumbnail();
}

// --- Views label ---

void TMainChild::ShowModeLabel(const std::string& text)
{
    QFont font = PanViews->font();
    if (GlobalOptions.HasSegoeUI) {
        font.setFamily("Segoe UI");
        font.setPointSize(9);
    } else {
        font.setFamily("Tahoma");
        font.setPointSize(8);
    }
    PanViews->setFont(font);
    const QFontMetrics metrics(font);
    const int32_t b = std::max(PanViews->height(), metrics.height() + 4);
    // A hidden label starts afresh. On a visible one the text is appended with a plus sign, unless
    // the label already contains it: A, then B gives A + B, and another B changes nothing.
    if (!PanViews->isVisible()) {
        ModeLabelText = text;
        const int32_t width = metrics.horizontalAdvance(QString::fromStdString(text)) + 5 * b;
        PanViews->setGeometry((ImPanel->width() - width) / 2, 0, width, b);
        PanViews->setVisible(true);
        PanViews->raise();
    } else if (ModeLabelText.find(text) == std::string::npos) {
        const std::string added = " + " + text;
        ModeLabelText += added;
        int32_t width = PanViews->width() + metrics.horizontalAdvance(QString::fromStdString(added));
        // The first text gets 5 * b of spare width. The first two additions each give up one b of
        // it, leaving 3 * b, and later ones keep that, as long as the texts have no plus sign of
        // their own.
        if (std::count(ModeLabelText.begin(), ModeLabelText.end(), '+') <= 2) width -= b;
        // Centred, but not left of 0 if the label has grown wider than the panel.
        PanViews->setGeometry(ClampInt((ImPanel->width() - width) / 2, 0, 9999), 0, width, b);
    }
    PanViews->Repaint();
}

void TMainChild::HideModeLabel()
{
    ModeLabelText.clear();
    PanViews->setVisible(false);
}

void TMainChild::PaintViews()
{
    const int32_t h = PanViews->height();
    if (!ViewsBitmap) ViewsBitmap = std::make_unique<vcl::TBitmap>(h + 4, h, vcl::TPixelFormat::pf32bit);
    PanViews->Canvas().Font.Color = DarkSubColor(0x404040, 0x505050);
    PaintImageTitleStrip(PanViews->Canvas(), PanViews->width(), h, 4, *ViewsBitmap,
                         QString::fromStdString(ModeLabelText), true, ViewsHover == 2, true);
}

void TMainChild::PanViewsMouseMove(int32_t x)
{
    // The right end is as wide as the label is high, plus 4: at 300 by 20, x up to 275 is part 1
    // and from 276 part 2.
    const int32_t part = x < PanViews->width() - PanViews->height() - 4 ? 1 : 2;
    if (part == ViewsHover) return;
    ViewsHover = part;
    // A press counts only for the part it began on; crossing over to the other cancels it.
    ViewsPressed = false;
    PanViews->Repaint();
}

void TMainChild::PanViewsMouseUp()
{
    if (!ViewsPressed || Document == nullptr) return;
    ViewsPressed = false;
    if (ViewsHover == 2)
        Document->ReleaseToolWindows(true);
    else if (ViewsHover == 1)
        Document->FocusToolWindow();
}

// --- Mask outline ---

void TMainChild::TraceMaskEdges()
{
    TAImage& image = *Document->Image;
    // Switches the timer both on and off, so a mask that is no longer active ends the animation.
    TimerMask.SetEnabled(image.HasActiveMask());
    if (!image.HasActiveMask()) return;
    if (!EdgePoints) EdgePoints = std::make_unique<TEdgePoints>();
    EdgePoints->Collect(image.Mask);
    if (!EdgeTracer) EdgeTracer = std::make_unique<TEdgeTracer>();
}

void TMainChild::DrawMaskOutline(bool showHint)
{
    if (Document == nullptr || !Document->Image->Mask.IsAllocated()) return;
    MaskOutlineShown = true;
    vcl::TCanvas& canvas = ImPanel->PBox->Canvas();
    if (GlobalOptions.ShowSelection) {
        // The timer comes through here as well, so the edges are collected again only if
        // TakeRedraw asks for it; other calls draw the points at hand with the current phase.
        if (Document->Image->Mask.TakeRedraw()) TraceMaskEdges();
        if (!EdgePoints || !EdgeTracer) return;
        const double factor = ZoomFactor();
        EdgeTracer->Scale = factor;
        int32_t dx = 0;
        int32_t dy = 0;
        // During a mask move the outline is shifted by the drag's offset, without collecting the
        // edges again.
        if (const auto* move = dynamic_cast<const TDraggerMaskMove*>(Dragger.get())) {
            dx = move->Dx();
            dy = move->Dy();
        }
        const int32_t ox = RoundClamped((dx - ImPanel->OffsetX) * factor);
        // The height enters with a plus and dy with a minus, so a positive dy moves the outline
        // up. Height 1000, OffsetY 200, dy 0 and factor 0.5 give 399.
        const int32_t oy = RoundClamped((Document->Height() - dy - ImPanel->OffsetY) * factor) - 1;
        TCanvasPolyTarget target(canvas);
        TPolyDrawer batch(target);
        canvas.Pen.Color = 0xFFFFFF;
        EdgeTracer->Pass = 0;
        EdgeTracer->Draw(*EdgePoints, batch, ox, oy, ImPanel->PBoxWidth);
        canvas.Pen.Color = 0x000000;
        EdgeTracer->Pass = 1;
        EdgeTracer->Draw(*EdgePoints, batch, ox, oy, ImPanel->PBoxWidth);
        return;
    }
    // The hint appears only with ShowSelection off, MaskLayerView at 0 and showHint set. The timer
    // passes false and so never writes it.
    if (GlobalOptions.MaskLayerView != 0 || !showHint) return;
    canvas.Font.Name = QString::fromStdString(GlobalOptions.Image.MarkerFontName);
    canvas.Font.Size = std::max(GlobalOptions.Image.MarkerFontSize, 10);
    canvas.Font.Color = 0x90A0FF;
    canvas.Brush.Style = vcl::bsClear;
    CanvasTextOutHalo(canvas, ImPanel->PBoxWidth / 2 - ScaleByDpi(50), 10,
                      QString::fromStdString(Translate("Mask not visible")), true);
}

void TMainChild::TimerMaskTimer()
{
    // Only a visible window that was the last active one animates. Others return with their timer
    // still running, so the outline moves again once they become active.
    if (Document == nullptr || Document->View != this || !isVisible() || LastActiveChild() != this) return;
    if (dynamic_cast<const TDraggerMaskMove*>(Dragger.get()) != nullptr) return;
    // Without a mask or a tracer nothing can move, so the timer stops; TraceMaskEdges starts it
    // again.
    if (!Document->Image->Mask.IsAllocated() || !EdgeTracer) {
        TimerMask.SetEnabled(false);
        return;
    }
    ++EdgeTracer->Phase;
    DrawMaskOutline(false);
    ImPanel->PBox->update();
}

} // namespace ov
