/*
 * Shows one image document in an MDI window and owns that document until the window is destroyed.
 * RenderImage draws the document, its annotations and its mask into DisplayBitmap_, and
 * ImPanelPBoxPaint copies that bitmap to the panel and lays outlines and marks over it, so a plain
 * repaint needs no new rendering. The frame class paints the caption through DrawCaption and hands
 * its button clicks to CaptionButtonClick. Activation, the last document with a mask and the click
 * guard are kept in one state shared by all image windows. Closing runs in steps: FormCloseQuery
 * asks and saves, FormClose detaches the document, and FormDestroy deletes it.
 */
#include "documents/view/fChild.h"

#include "app/commands/DocumentSaving.h"
#include "app/commands/TOVMaster.h"
#include "app/commands/TOVMasterImage.h"
#include "base/Colors.h"
#include "base/NumberTexts.h"
#include "base/NumericHelpers.h"
#include "base/options/TOVOptions.h"
#include "documents/uAstroDoc.h"
#include "documents/view/ChildGeometry.h"
#include "documents/view/ImaPanel.h"
#include "documents/view/ZoomTable.h"
#include "documents/view/fSave.h"
#include "platform/Clock.h"
#include "ui/IMainForm.h"
#include "ui/LibBitmap.h"
#include "ui/PaintImageCaption.h"
#include "ui/ScreenScale.h"
#include "ui/Translate.h"
#include "vcl/ControlColors.h"
#include "vcl/EOrvetica.h"
#include "vcl/Format.h"
#include "vcl/KeyState.h"
#include "vcl/QtColors.h"
#include "vcl/QtInput.h"
#include "vcl/Rounding.h"
#include "vcl/TextHelpers.h"
#include "vcl/UiServices.h"

#include <QAction>
#include <QContextMenuEvent>
#include <QCursor>
#include <QEvent>
#include <QKeyEvent>
#include <QKeySequence>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QStyle>
#include <QStyleOptionTitleBar>

#include <algorithm>
#include <cstdlib>
#include <exception>

namespace ov {

namespace {

// The window's minimum frame.
constexpr int32_t kMinFrameWidth = 170;
constexpr int32_t kMinFrameHeight = 140;
// Where ImPanel's background starts before ApplyWindowBrightness.
constexpr vcl::TColor kPanelStartColor = 0xC8C8C8;
// The frame colour of a window chosen for a two-image operation.
constexpr vcl::TColor kSelectedFrameColor = 0x70FFFF;
// The guard that ignores the click which activated a window.
constexpr int32_t kGuardOff = -99999;

// Process-wide state of the image windows. GUI thread only.
struct TChildUnit
{
    // A QPointer turns null by itself when the window object is destroyed, so LastActiveChild
    // never returns a dangling window.
    QPointer<TMainChild> LastActive;
    // This is a plain pointer, so FormClose and FormDestroy must both clear it before the document
    // is deleted.
    TAstroDocument* LastMaskDocument = nullptr;
    // Screen position of the pointer when another window became active; kGuardOff in GuardX alone
    // means no guard is set, whatever GuardY and GuardTick hold.
    int32_t GuardX = kGuardOff;
    int32_t GuardY = 0;
    uint32_t GuardTick = 0;
};

TChildUnit& Unit()
{
    static TChildUnit unit;
    return unit;
}

TSelRect NoHighlight()
{
    // All four fields at -1 stand for "no highlight"; RenderImage returns both highlights to this
    // value.
    return {-1, -1, -1, -1};
}

std::string ZoomPercentText(int32_t percent)
{
    return std::to_string(percent);
}

// The frame of an image window: the window system's sub-window with the
// window's own caption bar painted over its title bar, and that caption's
// three buttons.
class TChildCaptionFrame : public QMdiSubWindow
{
public:
    TChildCaptionFrame()
    {
        // Without tracking, Qt sends move events only while a button is held, and the caption
        // buttons could not light up under the pointer.
        setMouseTracking(true);
        TakeCloseKeys();
    }

protected:
    void paintEvent(QPaintEvent* event) override
    {
        QMdiSubWindow::paintEvent(event);
        TMainChild* child = Child();
        // A maximised window shows no frame of its own, and a widget that is not a TMainChild has
        // no caption to draw.
        if (child == nullptr || isMaximized()) return;
        const TCaptionFrame frame = Frame();
        // Without room between the two side borders, or without a title bar height, there is
        // nothing to draw the caption in.
        if (frame.WindowWidth <= 2 * frame.FrameWidth || frame.CaptionHeight <= 0) return;
        // The whole frame is painted, the window's content left out.
        QImage image(size(), QImage::Format_RGB32);
        vcl::TCanvas canvas(image);
        child->DrawCaption(canvas, frame, height(), hotButton_);
        QPainter painter(this);
        QRegion frameRegion(rect());
        // The content's rectangle is cut from the clip because the image covers the full frame
        // size and would otherwise be painted over the picture.
        if (widget() != nullptr && widget()->isVisible()) frameRegion -= widget()->geometry();
        painter.setClipRegion(frameRegion);
        painter.drawImage(0, 0, image);
    }
    void mousePressEvent(QMouseEvent* event) override
    {
        // Cleared on every press, so a flag left from an earlier rename cannot swallow the context
        // menu of a later click.
        renamePressed_ = false;
        const QPoint p = event->position().toPoint();
        const int32_t button = CaptionButtonAt(Frame(), p.x(), p.y());
        if (event->button() == Qt::LeftButton && button != 0 && !isMaximized()) {
            // The press only remembers the button; the action waits for the release, so the user
            // can still slide off the button and change their mind.
            pressed_ = button;
            event->accept();
            return;
        }
        if (event->button() == Qt::RightButton && !isMaximized() && CaptionTextAt(Frame(), p.x(), p.y())) {
            event->accept();
            // Set before Rename runs, so the flag already stands if the context menu event arrives
            // while Rename is still at work.
            renamePressed_ = true;
            if (TMainChild* child = Child();
                child != nullptr && child->Document != nullptr && OVMasterImage != nullptr)
                OVMasterImage->Rename(child->Document);
            return;
        }
        QMdiSubWindow::mousePressEvent(event);
    }
    // The right press that renames is the whole of that click: the window
    // system's caption menu, which the same press asks for, stays away.
    void contextMenuEvent(QContextMenuEvent* event) override
    {
        const bool renamed = renamePressed_;
        renamePressed_ = false;
        // Only a menu asked for by the mouse is dropped; one opened from the keyboard still goes
        // to the base class.
        if (renamed && event->reason() == QContextMenuEvent::Mouse) {
            event->accept();
            return;
        }
        QMdiSubWindow::contextMenuEvent(event);
    }
    void mouseReleaseEvent(QMouseEvent* event) override
    {
        const QPoint p = event->position().toPoint();
        const int32_t pressed = pressed_;
        // Cleared before the click is carried out, because the click may close this window.
        pressed_ = 0;
        if (event->button() == Qt::LeftButton && pressed != 0) {
            // The release is kept from the base class even when it falls off the button, since the
            // base class never saw the matching press.
            event->accept();
            if (CaptionButtonAt(Frame(), p.x(), p.y()) == pressed)
                if (TMainChild* child = Child()) child->CaptionButtonClick(pressed);
            return;
        }
        QMdiSubWindow::mouseReleaseEvent(event);
    }
    void mouseMoveEvent(QMouseEvent* event) override
    {
        const QPoint p = event->position().toPoint();
        // Button 0 means the pointer is on none of them, which puts out a button lit before.
        SetHotButton(CaptionButtonAt(Frame(), p.x(), p.y()));
        QMdiSubWindow::mouseMoveEvent(event);
    }
    void leaveEvent(QEvent* event) override
    {
        SetHotButton(0);
        QMdiSubWindow::leaveEvent(event);
    }

private:
    // The frame's Close answers its keys while the focus is in the image
    // window. An image window closes with Ctrl+F4, as MDI windows do, on
    // every desktop: Linux desktops give the frame only Ctrl+W, which
    // Image › Resize holds (a key with two shortcuts runs neither). Ctrl+F4
    // comes first, so the Close item of the window menu shows it; the
    // desktop's own keys stay where no main-menu item holds them.
    void TakeCloseKeys()
    {
        const QList<QKeySequence> desktopKeys = QKeySequence::keyBindings(QKeySequence::Close);
        for (QAction* action : actions()) {
            // The Close action is recognised by its shortcuts being exactly the desktop's close
            // keys. The empty check matters: on a desktop without close keys, every action without
            // a shortcut would match. If the desktop keys are Ctrl+W and Ctrl+F4 and the main menu
            // holds Ctrl+W, the action ends up with Ctrl+F4 alone.
            if (action->shortcuts().isEmpty() || action->shortcuts() != desktopKeys) continue;
            QList<QKeySequence> keys{QKeySequence(Qt::CTRL | Qt::Key_F4)};
            for (const QKeySequence& key : desktopKeys)
                if (!keys.contains(key) && !HoldsMainMenuShortcut(key)) keys.append(key);
            action->setShortcuts(keys);
        }
    }
    // Null while the frame has no content or holds another kind of widget, so callers must test
    // the result.
    TMainChild* Child() const { return dynamic_cast<TMainChild*>(widget()); }
    // Measured anew from the current style on each call, so painting and hit testing work from the
    // same numbers after a style or size change.
    TCaptionFrame Frame() const
    {
        QStyleOptionTitleBar option;
        option.initFrom(this);
        TCaptionFrame frame;
        frame.WindowWidth = width();
        frame.FrameWidth = style()->pixelMetric(QStyle::PM_MdiSubWindowFrameWidth, nullptr, this);
        frame.FrameHeight = 0;
        frame.CaptionHeight = style()->pixelMetric(QStyle::PM_TitleBarHeight, &option, this);
        return frame;
    }
    void SetHotButton(int32_t button)
    {
        // Mouse moves arrive constantly, so the frame is repainted only when the lit button really
        // changes.
        if (button == hotButton_) return;
        hotButton_ = button;
        update();
    }

    // 0 is no button; 1 to 3 are the numbers CaptionButtonClick acts on. The same holds for
    // pressed_.
    int32_t hotButton_ = 0;
    int32_t pressed_ = 0;
    bool renamePressed_ = false;
};

} // namespace

TMainChild* LastActiveChild()
{
    return Unit().LastActive.data();
}

TAstroDocument* LastMaskDocument()
{
    return Unit().LastMaskDocument;
}

// Tells whether a click is the one that activated the window, without using up the guard. The
// click must lie within 5 pixels of the guard on each axis and come less than 700 ticks after it.
// With the guard at (400, 300), a click at (405, 296) after 650 ticks counts, and one at (406,
// 300) does not.
bool IsActivationClick(int32_t screenX, int32_t screenY)
{
    const TChildUnit& unit = Unit();
    if (unit.GuardX == kGuardOff) return false;
    return std::abs(screenX - unit.GuardX) <= 5 && std::abs(screenY - unit.GuardY) <= 5 &&
           platform::Clock().TickCount() - unit.GuardTick < 700;
}

// Like IsActivationClick, but a click near the guard switches it off, so a second click in the
// same place is an ordinary one. That happens even when the click comes too late and the answer is
// false. A click further away leaves the guard standing.
bool TakeActivationClick(int32_t screenX, int32_t screenY)
{
    TChildUnit& unit = Unit();
    if (unit.GuardX == kGuardOff) return false;
    if (std::abs(screenX - unit.GuardX) > 5 || std::abs(screenY - unit.GuardY) > 5) return false;
    unit.GuardX = kGuardOff;
    return platform::Clock().TickCount() - unit.GuardTick < 700;
}

TMainChild::TMainChild(QMdiArea& area)
    : TMDIChildForm(area, new TChildCaptionFrame), ImPanel(new TImaPanel(this)), BotPanel(new QWidget(this)),
      LabStat(new vcl::TLabel(BotPanel)), PBoxTabs(new vcl::TPaintBox(BotPanel)),
      PanThumb(new THandlePanel(ImPanel)), PanViews(new THandlePanel(ImPanel))
{
    // The limit belongs to the frame, set on the next line; the content itself may shrink to
    // nothing.
    setMinimumSize(0, 0);
    SetMinFrameSize(kMinFrameWidth, kMinFrameHeight);
    ImPanel->Color = kPanelStartColor;
    ImPanel->OnPBoxPaint = [this](vcl::TComponent*) { ImPanelPBoxPaint(); };
    PBoxTabs->OnPaint = [this](vcl::TComponent*) { PaintTabs(); };
    // The status line is refreshed from mouse moves over the strip, which arrive without a pressed
    // button only with tracking on, and reach this window through the event filters below.
    BotPanel->setMouseTracking(true);
    LabStat->setMouseTracking(true);
    BotPanel->installEventFilter(this);
    LabStat->installEventFilter(this);
    PBoxTabs->setVisible(false);
    // The timers get their intervals here but stay off until something needs them.
    TimerScroll.SetInterval(50);
    TimerScroll.SetEnabled(false);
    TimerMask.SetInterval(300);
    TimerMask.SetEnabled(false);
    TimerDeleteCrossHair.SetInterval(1000);
    TimerDeleteCrossHair.SetEnabled(false);
    resize(kMinFrameWidth, kMinFrameHeight);
    WireMouse();
    WireViews();
    BuildPopupMenus();
}

// --- Creation ---

uint64_t TMainChild::NativeHandle() const
{
    // Made native only when a plug-in first asks for it.
    return static_cast<uint64_t>(winId());
}

void TMainChild::FormCreate()
{
    QKLang1.TranslateOwner();
    PrepareLook();
    KeyPreview = true;
    // The window takes the keyboard when it is activated or clicked (its
    // panels take none): its keys (zoom, scroll, Esc) reach FormKeyDown.
    setFocusPolicy(Qt::StrongFocus);
    SetThumbnailSize(GlobalOptions.Image.ThumbSize);
    CaptionActive = true;
    StarMarksOn_ = true;
    // The face follows the colour schemes, so the information line's texts,
    // drawn in the scheme's text colour, stand on the scheme's face.
    vcl::SetControlColor(*this, vcl::clBtnFace);
    setAutoFillBackground(true);
    PanThumb->setVisible(false);
    PanViews->setVisible(false);
    // A negative value asks for the brightness from the options.
    ApplyWindowBrightness(-1);
    HighlightRect = NoHighlight();
    HighlightLine = NoHighlight();
    SetInfoFontSize(!GlobalOptions.HasCalibri || GlobalOptions.Misc.BigFonts);
    // Naming the new window as last active before its first FormActivate keeps the click guard off
    // for it. FormActivate would then skip the notices to the other windows, so JustCreated makes
    // it send them once.
    Unit().LastActive = this;
    JustCreated = true;
    // Must be read before LayOut, which picks the height of the bottom strip from it.
    LastWindowState = WindowState();
    LayOut();
}

void TMainChild::SetDocument(TAstroDocument* document)
{
    // The window owns the document from here on: FormDestroy deletes it.
    Document = document;
}

void TMainChild::ApplyWindowBrightness(int32_t percent)
{
    // The percentage becomes a weight in 256ths for blending the face colour with black: 25 gives
    // 64 and 100 gives 256. A dark skin forces 0 whatever the caller asked for.
    if (percent < 0) percent = RoundClamped(GlobalOptions.Misc.WindowBrightness);
    if (IsDarkSkin()) percent = 0;
    const vcl::TColor face = vcl::SysColor(vcl::clBtnFace);
    ImPanel->Color = ColorBlend(face, 0x000000, RoundClamped(percent * 2.56));
    ImPanel->UpdateColors();
}

void TMainChild::SetInfoFontSize(bool large)
{
    // Starts from the window's font and not from the label's own, so repeated calls do not make
    // the text smaller each time. A 9 point window font gives an 8 point line, or 9 when large.
    QFont font = this->font();
    if (!large) font.setPointSizeF(std::max(1.0, font.pointSizeF() - 1.0));
    LabStat->setFont(font);
    LabStat->setGeometry(LabStat->x(), LabStat->y(), LabStat->width(), BotPanel->height() - LabStat->y());
}

// --- Activation ---

void TMainChild::FormActivate()
{
    // A press begun before the window lost the focus may never see its release, so drag state from
    // then is dropped.
    BorderPressed = false;
    BorderDragging = false;
    SelectionClearedOnPress = false;
    CaptionActive = true;
    SubWindow().update();
    UpdateStatusLine();
    // The repaint covers the mark and ImPanelPBoxPaint clears the flag.
    if (MarkShown_) {
        RedrawPanel();
        ActivationTick = platform::Clock().TickCount();
    }
    if (!Closing && Document != nullptr) {
        Document->NotifyAnnotationWindow();
        Document->NotifyChartWindow();
        // These notices are needed only when the shown document changes, not when the focus comes
        // back to the same window from elsewhere. The test must stay ahead of the code below that
        // makes this window the last active one.
        if (LastActiveChild() != this || JustCreated) {
            Document->NotifyHistoryWindows();
            Document->NotifyHeaderWindows(false);
            Document->NotifyStarWindows(false);
            Document->NotifyZoomWindows(false, true);
            Document->NotifyStatisticsWindows();
        }
    }
    JustCreated = false;
    TChildUnit& unit = Unit();
    // Coming back to the same window cancels the guard. Coming from another one sets it at the
    // pointer, so IsActivationClick and TakeActivationClick can recognise the click that did it.
    if (unit.LastActive == this) {
        unit.GuardX = kGuardOff;
    } else {
        unit.LastActive = this;
        const TPoint pointer = vcl::UiServices().CursorPos();
        unit.GuardX = pointer.x;
        unit.GuardY = pointer.y;
        unit.GuardTick = platform::Clock().TickCount();
    }
    GlobalOptions.BlinkPartner = nullptr;
}

void TMainChild::FormDeactivate()
{
    CaptionActive = false;
    SubWindow().update();
    // A window without an active mask leaves the entry alone, so the last document that had one
    // stays known until it is closed.
    if (Document != nullptr && Document->Image->HasActiveMask()) Unit().LastMaskDocument = Document;
}

// --- Sizing and zoom ---

void TMainChild::CascadePosition()
{
    if (WindowState() == vcl::TWindowState::wsMaximized) return;
    int32_t mdiWidth = 0;
    int32_t mdiHeight = 0;
    if (IMainForm* main = ApplicationMainForm()) main->GetMDIClientSize(mdiWidth, mdiHeight);
    // The counter is fitted to the frame and the MDI area before use, and the following value is
    // stored, so the next window gets the next step of the cascade.
    const int32_t counter = CascadeCounterInside(GlobalOptions.CascadeIndex, SubWindow().width(),
                                                 SubWindow().height(), mdiWidth, mdiHeight);
    const int32_t a = CascadeOffset(counter);
    SetFramePos(a, a);
    GlobalOptions.CascadeIndex = NextCascadeCounter(counter);
}

int32_t TMainChild::BotPanelHeight() const
{
    return BotPanel->height();
}

void TMainChild::SetZoomAndResize(int32_t zoom, bool apply)
{
    // The bitmaps take their size from the document, so SetDocument has to come first.
    if (Document == nullptr) throw EOrvetica("ADocument is null");
    const int32_t w = Document->Width();
    const int32_t h = Document->Height();
    DisplayBitmap_.SetSize(w, h);
    // The half-size copy exists only with the extra marks on and both sides at least 16 pixels.
    // Its size is rounded down: a 101 pixel wide image gives 50. In all other cases it is dropped,
    // and its null pointer tells RenderImage and the paint code to do without.
    if (GlobalOptions.ExtraMarksOn() && w >= 16 && h >= 16) {
        if (!HalfBitmap) HalfBitmap = std::make_unique<vcl::TBitmap>(1, 1, vcl::TPixelFormat::pf32bit);
        HalfBitmap->SetSize(w / 2, h / 2);
    } else {
        HalfBitmap.reset();
    }
    if (apply)
        ImPanel->SetImageSizeAndZoom(w, h, zoom);
    else
        ImPanel->SetImageSize(w, h, zoom);
    int32_t mdiWidth = 0;
    int32_t mdiHeight = 0;
    if (IMainForm* main = ApplicationMainForm()) main->GetMDIClientSize(mdiWidth, mdiHeight);
    // A maximised window takes its size from the MDI area, so only the panel is laid out again.
    if (WindowState() == vcl::TWindowState::wsMaximized) {
        ImPanel->UpdateLayout();
        return;
    }
    const TClientSize room = ClientRoom(mdiWidth, mdiHeight, GlobalOptions.CascadeIndex);
    // The zoom is read back from the panel after it was set, so the window size matches the zoom
    // the panel really holds.
    const double factor = ZoomIndexToScale(ImPanel->ZoomIndex) / static_cast<double>(kZoomUnit);
    const TClientSize size =
        WantedClientSize(w, h, factor, BotPanelHeight(), room, MinFrameWidth(), MinFrameHeight());
    SetClientSize(size.Width, size.Height);
}

void TMainChild::ZoomToFitClient()
{
    if (Document == nullptr) throw EOrvetica("ADocument is null");
    int32_t mdiWidth = 0;
    int32_t mdiHeight = 0;
    if (IMainForm* main = ApplicationMainForm()) main->GetMDIClientSize(mdiWidth, mdiHeight);
    // The room is measured for cascade step 0 and not for the current step, so the chosen zoom
    // does not depend on how many windows were opened before.
    const TClientSize room = ClientRoom(mdiWidth, mdiHeight, 0);
    const int32_t zoom = FitZoomOutIndex(Document->Width(), Document->Height(), room.Width, room.Height, 8,
                                         BotPanelHeight() + 8);
    SetZoomAndResize(zoom, false);
}

void TMainChild::FitWindowToImage()
{
    if (WindowState() == vcl::TWindowState::wsMaximized || Document == nullptr) return;
    int32_t mdiWidth = 0;
    int32_t mdiHeight = 0;
    if (IMainForm* main = ApplicationMainForm()) main->GetMDIClientSize(mdiWidth, mdiHeight);
    // The window may not reach past the MDI area from where it stands. With a 600 pixel wide area
    // and the frame at x = 100, the limit is 470. A 1000 pixel wide image at factor 0.5 asks for
    // 508 and gets 470. The lower bounds of 50 and 70 hold when the frame stands near or beyond
    // the edge.
    const int32_t w = std::max(mdiWidth - (SubWindow().x() + 30), 50);
    const int32_t h = std::max(mdiHeight - (SubWindow().y() + 50), 70);
    const double factor = ZoomFactor();
    SetClientSize(std::min(RoundClamped(Document->Width() * factor) + 8, w),
                  std::min(RoundClamped(Document->Height() * factor) + BotPanelHeight() + 8, h));
}

void TMainChild::FitWindowIfOption()
{
    if (GlobalOptions.Image.ZoomFitToImage && WindowState() == vcl::TWindowState::wsNormal)
        FitWindowToImage();
}

void TMainChild::ShrinkWindowIfOption()
{
    // Acts only at or below zoom index 0 and when the window is larger than the picture in both
    // directions, so the fit can only make it smaller.
    if (!GlobalOptions.Image.ZoomFitToImage || ZoomLevel() > 0 || Document == nullptr) return;
    const double factor = ZoomFactor();
    if (ClientWidth() > Document->Width() * factor + 8 &&
        ClientHeight() > Document->Height() * factor + BotPanelHeight() + 8 &&
        WindowState() == vcl::TWindowState::wsNormal)
        FitWindowToImage();
}

int32_t TMainChild::ZoomLevel() const
{
    return ImPanel->GetZoom();
}

double TMainChild::ZoomFactor() const
{
    return ImPanel->GetScale();
}

void TMainChild::SetPanelZoom(int32_t index)
{
    // Clamped before the comparison, so a request past the end of the zoom table does nothing when
    // the panel already stands at that end.
    index = ClampZoomIndex(index);
    if (index == ZoomLevel()) return;
    ImPanel->SetZoom(index);
    ShowZoomStatus();
}

void TMainChild::ZoomIn()
{
    if (ImPanel->ZoomIn(vcl::ShiftPressed())) ShowZoomStatus();
}

void TMainChild::ZoomOut()
{
    if (ImPanel->ZoomOut(vcl::ShiftPressed())) ShowZoomStatus();
}

bool TMainChild::FormMouseWheel(vcl::TShiftState shift, int32_t wheelDelta)
{
    // False reports the wheel step as not handled.
    if (wheelDelta == 0 || Document == nullptr) return false;
    ThumbToggleBlocked = true;
    // The options decide from the held keys whether the wheel zooms; otherwise it moves the
    // document's display range.
    if (GlobalOptions.WheelZooms(shift)) {
        if (wheelDelta > 0)
            ZoomIn();
        else
            ZoomOut();
    } else {
        Document->StepDisplayRangeByWheel(wheelDelta, shift, false);
    }
    return true;
}

void TMainChild::ZoomReset()
{
    ImPanel->ZoomToFit();
    ShowZoomStatus();
}

TPoint TMainChild::GetViewCenter() const
{
    return ImPanel->GetViewCenter();
}

TPoint TMainChild::ScrollOffset() const
{
    return {ImPanel->OffsetX, ImPanel->OffsetY};
}

void TMainChild::ScrollToImagePos(int32_t x, int32_t y)
{
    ImPanel->ScrollToImagePos(x, y, false, true);
}

void TMainChild::SetOffsetBias(int32_t x, int32_t y)
{
    ImPanel->SetOffsetBias(x, y);
}

void TMainChild::ScrollTo(int32_t x, int32_t y, bool edgeOnly)
{
    if (Document != nullptr) ImPanel->CenterOn(x, y, Document->Width(), Document->Height(), edgeOnly);
}

// --- Rendering and painting ---

void TMainChild::RenderImage()
{
    if (Document == nullptr) return;
    TAImage& image = *Document->Image;
    // A command that turns or resizes the image in place leaves the bitmaps
    // at the old size, and an image is drawn only into a bitmap of its own
    // size: the window takes the new size before the picture is drawn.
    if (DisplayBitmap_.Width() != image.Width() || DisplayBitmap_.Height() != image.Height())
        SetZoomAndResize(ZoomLevel(), false);
    // The order counts: annotations go over the image and the mask over both, and the half-size
    // copy is made last so that it holds them too.
    image.DrawBitmap32(DisplayBitmap_);
    if (GlobalOptions.AnnotationsVisible) DrawAnnotations();
    if (image.Mask.IsAllocated() && GlobalOptions.MaskLayerView != 0)
        image.Mask.DrawOverBitmap(DisplayBitmap_, GlobalOptions.MaskLayerView == 2);
    if (HalfBitmap) HalveBitmap32(*HalfBitmap, DisplayBitmap_);
    // Highlights belong to the picture before this one, so they go before the panel is repainted.
    HighlightRect = NoHighlight();
    HighlightLine = NoHighlight();
    // Has to be cleared before the repaint, because ImPanelPBoxPaint leaves out the marks while a
    // JPEG preview is shown.
    Document->JpegPreviewShown = false;
    RedrawPanel();
    UpdateInfoLine();
    image.DrawIcon16(IconBitmap_);
    UpdateThumbnail();
}

void TMainChild::RedrawPanel()
{
    ImPanel->PBox->Repaint();
}

void TMainChild::ImPanelPBoxPaint()
{
    // The bitmap goes first because it covers what was on the panel; everything drawn directly on
    // the panel has to follow it, or it would vanish.
    ClearSkyCursor();
    ImPanel->PaintBitmap(DisplayBitmap_, HalfBitmap.get(), 0);
    MarkShown_ = false;
    // A rectangle selection takes the place of the mask outline, so the flag must fall before
    // DrawMaskOutline.
    if (Document != nullptr && Document->HasRectSelection()) MaskOutlineShown = false;
    DrawMaskOutline(true);
    DrawSelectionOverlay();
    DrawStarMarks();
    if (Document != nullptr && !Document->JpegPreviewShown) DrawMarksOnPanel();
    if (BrushCursorOn && BrushOutlineDrawn) DrawBrushOutline();
    DrawDiagnosticValue();
    if (ThumbnailShown()) UpdateThumbnail();
    // The picture just painted has already covered whatever the timer was to remove.
    if (TimerDeleteCrossHair.Enabled()) TimerDeleteCrossHair.SetEnabled(false);
}

void TMainChild::DrawDiagnosticValue()
{
    // A negative value means there is nothing to show. The number appears as six hexadecimal
    // digits: 255 becomes 0000FF.
    if (!GlobalOptions.TestSwitch1 || DiagnosticValue < 0) return;
    vcl::TCanvas& canvas = ImPanel->PBox->Canvas();
    canvas.Font.Size = 11;
    canvas.TextOut(10, 10, QStringLiteral("%1").arg(DiagnosticValue, 6, 16, QChar('0')).toUpper());
}

void TMainChild::ShowOtherBitmap(IMainChild* window, int32_t x, int32_t y)
{
    // Draws another window's picture on this panel without touching this window's own bitmap, so
    // the next repaint brings the own picture back. Passing this window itself does the same and
    // restores the information line.
    if (window == nullptr) return;
    if (window == this) {
        UpdateInfoLine();
    } else {
        auto* other = dynamic_cast<TMainChild*>(window);
        if (other != nullptr) LabStat->SetText(other->windowTitle());
        LabStat->repaint();
        // LabStat is hidden while the window is maximised, so the status panel is refreshed in its
        // place.
        if (WindowState() == vcl::TWindowState::wsMaximized)
            if (IMainForm* main = ApplicationMainForm()) main->ShowStatusMessage("", 1, false, 4000);
    }
    vcl::TBitmap* bitmap = window->DisplayBitmap();
    if (bitmap != nullptr) ImPanel->BlitBitmap(*bitmap, x, y, ImPanel->ZoomIndex < 0, 0);
}

void TMainChild::SetHighlightRect(const TRect& rect)
{
    SelRectFromRect(HighlightRect, rect);
    RedrawPanel();
}

void TMainChild::SetSecondHighlightRect(const TRect& rect)
{
    SelRectFromRect(HighlightLine, rect);
    RedrawPanel();
}

// --- Captions ---

std::string TMainChild::CaptionText(bool zoomStatus) const
{
    const std::string name = Document != nullptr ? Document->GetDisplayName() : std::string();
    const int32_t index = ZoomLevel();
    // The zoom is added only away from index 0, as in "name  [50%]".
    if (index == 0) return name;
    int32_t percent = ImPanel->GetZoomPercent();
    // Away from index 0 a percentage that comes out as 100 is shown as 99 in the zoom display, so
    // it is not mistaken for the unzoomed view.
    if (zoomStatus && percent == 100) percent = 99;
    return name + "  [" + ZoomPercentText(percent) + "%]";
}

void TMainChild::UpdateCaption()
{
    const std::string caption = CaptionText(false);
    setWindowTitle(QString::fromStdString(caption));
    if (IMainForm* main = ApplicationMainForm()) main->UpdateWindowMenuItem(*this, caption);
    UpdateInfoLine();
    // The tab widths depend on the captions, so they are reset before the tabs are painted again.
    ResetTabWidths();
    if (WindowState() == vcl::TWindowState::wsMaximized) PBoxTabs->Repaint();
}

void TMainChild::ShowZoomStatus()
{
    // Zooming a window that is not on screen yet must not announce itself in the title and the
    // status line.
    if (!SubWindow().isVisible()) return;
    setWindowTitle(QString::fromStdString(CaptionText(true)));
    if (IMainForm* main = ApplicationMainForm())
        main->ShowStatusMessage(Translate("Zoom") + " " + ZoomPercentText(ImPanel->GetZoomPercent()) + "%", 2,
                                false, 4000);
}

void TMainChild::SetSelectedState(bool selected)
{
    if (selected) {
        const std::string name = Document != nullptr ? Document->GetDisplayName() : std::string();
        setWindowTitle(QString::fromStdString("<< " + Translate("Selected") + " >>  " + name));
        ImPanel->SetFrameColor(kSelectedFrameColor);
    } else {
        setWindowTitle(QString::fromStdString(CaptionText(false)));
        // With the panel's own colour the frame no longer stands out.
        ImPanel->SetFrameColor(ImPanel->Color);
    }
    UpdateInfoLine();
}

void TMainChild::DrawCaption(vcl::TCanvas& canvas, const TCaptionFrame& frame, int32_t windowHeight,
                             int32_t hotButton)
{
    // Made at the first paint and kept for the following ones; FormDestroy releases it.
    if (!CaptionStrip) CaptionStrip = std::make_unique<vcl::TBitmap>();
    PaintImageCaption(canvas, frame, windowHeight, *CaptionStrip, windowTitle(), 0, hotButton,
                      WindowState() == vcl::TWindowState::wsMinimized, CaptionActive, false);
}

void TMainChild::CaptionButtonClick(int32_t button)
{
    if (IMainForm* main = ApplicationMainForm()) main->SafeSetFocus();
    switch (button) {
    case 1:
        // Button 1 works both ways: it minimises a window and restores a minimised one.
        SetWindowState(WindowState() == vcl::TWindowState::wsMinimized ? vcl::TWindowState::wsNormal
                                                                       : vcl::TWindowState::wsMinimized);
        return;
    case 2:
        SetWindowState(vcl::TWindowState::wsMaximized);
        return;
    case 3:
        // Closing may lead to the destruction of this window, so nothing here touches a member
        // afterwards.
        Close();
        return;
    default:
        return;
    }
}

// --- Status texts ---

void TMainChild::UpdateInfoLine()
{
    if (Document == nullptr || Closing) return;
    // The tabs share the strip with this text while the window is maximised, so real-valued images
    // then use the short form.
    const bool shortForm = Document->IsRealValued() && PBoxTabs->isVisible();
    LabStat->SetText(QString::fromStdString(Document->Image->InfoLine(shortForm)));
    LabStat->repaint();
    if (WindowState() == vcl::TWindowState::wsMaximized)
        if (IMainForm* main = ApplicationMainForm()) main->ShowStatusMessage("", 1, false, 4000);
}

void TMainChild::UpdateStatusLine()
{
    if (Document == nullptr) return;
    std::string main = vcl::Format("%d x %d    RAM = %d Mb",
                                   {Document->Width(), Document->Height(), Document->MemoryMB(false)});
    // The field size comes in radians and is turned into arcminutes. If either side exceeds 600
    // arcminutes (10 degrees), both are given in degrees. A side of 0.2 rad is 687.5 arcminutes
    // and appears as 11.5°, while 0.01 rad appears as 34.4'.
    if (Document->UseAstrometry()) {
        constexpr double kArcminutes = 57.29577951308232 * 60.0;
        const double fieldWidth = Document->Image->FieldWidth() * kArcminutes;
        const double fieldHeight = Document->Image->FieldHeight() * kArcminutes;
        if (fieldWidth > 600.0 || fieldHeight > 600.0)
            main += "    " + Translate("Field") +
                    vcl::Format(" = %3.1f\u00b0 x %3.1f\u00b0", {fieldWidth / 60.0, fieldHeight / 60.0});
        else
            main +=
                "    " + Translate("Field") + vcl::Format(" = %3.1f' x %3.1f'", {fieldWidth, fieldHeight});
    }
    const int32_t percent = ImPanel->GetZoomPercent();
    if (percent != 100) main += "    " + Translate("Zoom") + vcl::Format(" = %d%%", {percent});
    IMainForm* form = ApplicationMainForm();
    if (form == nullptr) return;
    std::string first = Document->SelectionText();
    // A selection text holds the first panel. Without one, and with too little room in the second
    // panel, the main text moves to the first and the second is emptied.
    if (first.empty() && form->StatusPanelTooNarrow()) {
        first = main;
        main.clear();
    }
    form->ShowStatusMessage(first, 1, false, 4000);
    form->ShowStatusMessage(main, 2, false, 4000);
}

void TMainChild::BotPanelMouseMove()
{
    UpdateStatusLine();
    if (IMainForm* main = ApplicationMainForm()) main->UpdateClipboardMenus();
}

// --- Resizing ---

void TMainChild::FormResize()
{
    const vcl::TWindowState state = WindowState();
    // Resizes within the same state skip the switch and only lay the window out again. A minimised
    // window counts as not maximised here.
    if (state != LastWindowState) {
        if (state == vcl::TWindowState::wsMaximized) {
            BotPanel->setFixedHeight(ScaleByDpi(25));
            PBoxTabs->setVisible(true);
            LabStat->setVisible(false);
        } else {
            BotPanel->setFixedHeight(ScaleByDpi(16));
            PBoxTabs->setVisible(false);
            LabStat->setVisible(true);
        }
        // Comes after the visibility switch, because the choice of the short text looks at whether
        // the tabs are visible.
        UpdateInfoLine();
        // While maximised the status text stood in for the hidden
        // information line; restored, it is the status text again.
        if (LastWindowState == vcl::TWindowState::wsMaximized)
            if (IMainForm* main = ApplicationMainForm()) main->ShowStatusMessage("", 1, false, 4000);
        // Set only after the test above has used the old state, but before LayOut, which reads the
        // new one.
        LastWindowState = state;
    }
    LayOut();
}

void TMainChild::LayOut()
{
    // A minimum height of 0 means the strip was never given its fixed height, as on the first call
    // from FormCreate; a mismatch means the fixed height is not in effect.
    if (BotPanel->height() != BotPanel->minimumHeight() || BotPanel->minimumHeight() == 0)
        BotPanel->setFixedHeight(ScaleByDpi(LastWindowState == vcl::TWindowState::wsMaximized ? 25 : 16));
    const int32_t bottom = BotPanel->height();
    // The strip sits at the bottom and the image panel gets the rest. The lower bound of 0 keeps
    // the sizes from turning negative when the window is lower than the strip.
    BotPanel->setGeometry(0, std::max(height() - bottom, 0), width(), bottom);
    ImPanel->setGeometry(0, 0, width(), std::max(height() - bottom, 0));
    PBoxTabs->setGeometry(0, 0, BotPanel->width(), bottom);
    BotPanelResize();
    if (PanViews->isVisible())
        PanViews->move(ClampInt((ImPanel->width() - PanViews->width()) / 2, 0, 9999), 0);
}

void TMainChild::BotPanelResize()
{
    // The label keeps 5 pixels free, is at most 1000 wide and is cut down to a multiple of 4: a
    // strip of 638 gives 633 and then 632.
    const int32_t width = std::clamp(BotPanel->width() - 5, 0, 1000) / 4 * 4;
    LabStat->setGeometry(LabStat->x(), 0, width, BotPanel->height() - LabStat->y());
}

bool TMainChild::eventFilter(QObject* watched, QEvent* event)
{
    // The main menu's shortcuts win; the window takes every other key before
    // the window system's own shortcuts.
    if ((watched == ImPanel || watched == ImPanel->PBox) && event->type() == QEvent::ShortcutOverride &&
        !HoldsMainMenuShortcut(*static_cast<QKeyEvent*>(event))) {
        // Accepting a ShortcutOverride makes Qt deliver the key as an ordinary key press instead
        // of running a shortcut.
        event->accept();
        return true;
    }
    // These handlers only look on: the event still goes to the base class, whose answer decides
    // whether it travels further.
    if (watched == LabStat && event->type() == QEvent::MouseButtonDblClick) LabStatDblClick();
    if (watched == LabStat && event->type() == QEvent::MouseButtonPress) {
        const auto* mouse = static_cast<QMouseEvent*>(event);
        vcl::TMouseButton button = vcl::mbLeft;
        // False for a mouse button that has no counterpart here; such a press is not passed on.
        if (vcl::MouseButtonOf(mouse->button(), button))
            LabStatMouseDown(button, vcl::ShiftStateOf(mouse->modifiers(), mouse->buttons()));
    }
    if ((watched == BotPanel || watched == LabStat) && event->type() == QEvent::MouseMove)
        BotPanelMouseMove();
    return TMDIChildForm::eventFilter(watched, event);
}

// --- Closing ---

void TMainChild::FormCloseQuery(bool& canClose)
{
    canClose = true;
    if (Document == nullptr) return;
    // An operation still works on the image: the document closes when it
    // returns.
    if (Document->IsHeld()) {
        Document->Close();
        // The window must stay until the operation has finished with the image.
        canClose = false;
        return;
    }
    if (!Document->NeedsSaving()) return;
    Document->BringToFront();
    // Without the program's question (made at start) one is made for this
    // answer and goes with it.
    std::unique_ptr<TFormSave> madeHere;
    TFormSave* dialog = FormSave();
    if (dialog == nullptr) {
        madeHere.reset(vcl::CreateForm<TFormSave>());
        dialog = madeHere.get();
    }
    dialog->SetCaption(QString::fromStdString(Document->GetDisplayName()));
    // The plain save choice is offered only for a document that can be written back in place.
    dialog->ButSave.SetEnabled(Document->CanSaveInPlace());
    const vcl::TModalResult answer = dialog->ShowModal();
    // Three outcomes: cancel keeps the window open, OK goes on to save, and any other answer
    // closes the window without saving, since canClose is still true.
    if (answer == vcl::mrCancel) {
        canClose = false;
        return;
    }
    if (answer != vcl::mrOk) return;
    // The work is kept unless it was saved: a failed write or a cancelled
    // save dialog leaves the window open.
    Document->BringToFront();
    IDocumentSaving* saving = DocumentSaving();
    // Starts as failed, so without a saving service the window stays open and the work is kept.
    TSaveResult result = TSaveResult::Failed;
    if (saving != nullptr)
        result = dialog->SaveInPlace ? saving->SaveDocument(*Document) : saving->SaveAsDialog(*Document);
    canClose = result == TSaveResult::Saved;
}

void TMainChild::FormClose(vcl::TCloseAction& action)
{
    // Set first, so that FormActivate and UpdateInfoLine leave the document alone from now on.
    Closing = true;
    if (Document != nullptr) {
        // Cut before Close, so the document no longer reaches this window through View. The
        // document object itself lives on until FormDestroy.
        Document->View = nullptr;
        Document->Close();
        if (Unit().LastMaskDocument == Document) Unit().LastMaskDocument = nullptr;
    }
    RemoveFromTabs();
    action = vcl::caFree;
}

void TMainChild::FormDestroy()
{
    Closing = true;
    ForgetMouseState();
    RemoveFromTabs();
    ForceDotDecimal();
    if (IMainForm* main = ApplicationMainForm()) main->RemoveWindowMenuItem(*this);
    // Repeated from FormClose for a window destroyed without it, and done while Document still
    // holds the pointer to compare.
    if (Unit().LastMaskDocument == Document) Unit().LastMaskDocument = nullptr;
    TAstroDocument* document = Document;
    // Cleared before the delete, so code that runs in this window meanwhile finds no document
    // instead of a half-destroyed one. View is reset only if it still points here.
    Document = nullptr;
    if (document != nullptr && document->View == this) document->View = nullptr;
    delete document;
    HalfBitmap.reset();
    CaptionStrip.reset();
}

// --- Parts of the window that hook in here ---

void TMainChild::DrawAnnotations()
{
    // Document is not tested here; RenderImage, which calls this, returns early without one. The
    // annotations go into the bitmap and so become part of the picture.
    Document->DrawAnnotations(DisplayBitmap_);
}
// --- Factory ---

void InstallMainChildFactory(QMdiArea& area)
{
    QPointer<QMdiArea> guarded(&area);
    // The factory may outlive the MDI area, so it holds a guarded pointer and returns null once
    // the area is gone. A standard exception while the window is built also ends as null, so
    // callers have to test the result.
    SetMainChildFactory([guarded]() -> IMainChild* {
        if (!guarded) return nullptr;
        try {
            return vcl::CreateForm<TMainChild>(*guarded);
        } catch (const std::exception&) {
            return nullptr;
        }
    });
}

} // namespace ov
