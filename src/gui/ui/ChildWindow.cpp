/*
 * Gives a frameless Qt tool window its own caption bar, border, edge resizing and roll-up. Most
 * TChildWindow methods here turn widget geometry into plain numbers, let the TChildWindowState
 * base decide, and apply the answer to the widgets. Setup has to run first: it sizes the caption
 * bitmap that hit testing and painting measure against, and it installs the event filter. From
 * then on the filter turns the form's resize, paint, mouse and move events into calls on its
 * owner. The free functions at the end draw from their arguments alone.
 */
#include "ui/ChildWindow.h"

#include "base/Colors.h"
#include "base/options/TOVOptions.h"
#include "ui/CaptionGlyphs.h"
#include "ui/PaintImageCaption.h"
#include "vcl/QtUiServices.h"
#include "vcl/TCanvas.h"
#include "vcl/TCustomControl.h"
#include "vcl/TTimer.h"

#include <QCursor>
#include <QEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QWindow>

#include <algorithm>

namespace ov {

namespace {

// The caption strip: four cells of 30 pixels.
constexpr int32_t kStripWidth = 120;
// The margins of the caption panel and the content inside the window.
constexpr int32_t kSideMargin = 6;
constexpr int32_t kTopMargin = 3;
// Glyph weights of the caption bar: active and inactive.
constexpr int32_t kBarActiveWeight = 256;
constexpr int32_t kBarInactiveWeight = 140;
// The user's move has ended when no move followed for this long.
constexpr uint32_t kMoveSettleMs = 250;

// A hit that is no edge or corner gives an empty set, which StartSystemSizeMove reports as not
// handled.
Qt::Edges EdgesOfHit(int32_t hit)
{
    switch (hit) {
    case HTLEFT:
        return Qt::LeftEdge;
    case HTRIGHT:
        return Qt::RightEdge;
    case HTTOP:
        return Qt::TopEdge;
    case HTBOTTOM:
        return Qt::BottomEdge;
    case HTTOPLEFT:
        return Qt::TopEdge | Qt::LeftEdge;
    case HTTOPRIGHT:
        return Qt::TopEdge | Qt::RightEdge;
    case HTBOTTOMLEFT:
        return Qt::BottomEdge | Qt::LeftEdge;
    case HTBOTTOMRIGHT:
        return Qt::BottomEdge | Qt::RightEdge;
    default:
        return {};
    }
}

// Opposite corners share a cursor because they resize along the same diagonal.
Qt::CursorShape CursorOfHit(int32_t hit)
{
    switch (hit) {
    case HTLEFT:
    case HTRIGHT:
        return Qt::SizeHorCursor;
    case HTTOP:
    case HTBOTTOM:
        return Qt::SizeVerCursor;
    case HTTOPLEFT:
    case HTBOTTOMRIGHT:
        return Qt::SizeFDiagCursor;
    case HTTOPRIGHT:
    case HTBOTTOMLEFT:
        return Qt::SizeBDiagCursor;
    default:
        return Qt::ArrowCursor;
    }
}

// QRect::right() and bottom() name the last pixel inside, while TRect ends one past it. A frame at
// left 100 and 50 wide has right() 149 and gives Right 150, so Right - Left is the width again.
TRect ScreenRectOf(const QWidget& form)
{
    const QRect frame = form.frameGeometry();
    return {frame.left(), frame.top(), frame.right() + 1, frame.bottom() + 1};
}

} // namespace

// Watches the tool window for what its frameless frame must do itself:
// keep the caption and the content laid out, resize from the edges, paint
// the frame, and follow the main window's offset as the user moves it.
class TChildWindowFrameFilter : public QObject
{
public:
    TChildWindowFrameFilter(TChildWindow& owner, QWidget& form, vcl::TCustomControl& panel, QWidget& client)
        : owner_(owner), form_(&form), panel_(&panel), client_(&client)
    {
        settle_.SetEnabled(false);
        settle_.SetInterval(kMoveSettleMs);
        // The timer repeats by itself, so the handler turns it off first and Moved runs once per
        // settled move.
        settle_.OnTimer = [this](vcl::TComponent*) {
            settle_.SetEnabled(false);
            if (form_) owner_.Moved(*form_);
        };
        form.installEventFilter(this);
    }

    // Needs the panel's final height, as the content starts right below it. With a 200 x 300 form
    // and a panel 24 high, both are 188 wide and the content runs from 27 for 267 pixels, to 294.
    // The 9 is the top margin of 3 plus 6 left free at the bottom. While rolled up only the panel
    // is placed.
    void LayOut()
    {
        if (!form_ || !panel_) return;
        const int32_t width = form_->width() - 2 * kSideMargin;
        panel_->setGeometry(kSideMargin, kTopMargin, width, panel_->height());
        if (client_ && !owner_.Collapsed) {
            const int32_t top = panel_->height() + kTopMargin;
            client_->setGeometry(kSideMargin, top, width, form_->height() - panel_->height() - 9);
        }
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // Past this test form_ is not null, so the cases below can dereference it.
        if (watched != form_) return false;
        switch (event->type()) {
        case QEvent::Resize:
            LayOut();
            return false;
        case QEvent::Paint:
            owner_.PaintFrame(*form_);
            // Swallows the event, so the form's own paint handler does not draw over the frame.
            return true;
        case QEvent::MouseButtonPress: {
            auto* mouse = static_cast<QMouseEvent*>(event);
            if (mouse->button() != Qt::LeftButton) return false;
            const int32_t hit = owner_.NCHitTest(*form_, HTCLIENT, mouse->globalPosition().toPoint());
            // The press is consumed only when a system resize really started; otherwise the form
            // still gets it.
            return hit != HTCLIENT && TChildWindow::StartSystemSizeMove(*form_, hit);
        }
        case QEvent::MouseMove: {
            auto* mouse = static_cast<QMouseEvent*>(event);
            // Moves without a button arrive only because Setup turns on mouse tracking. During a
            // drag the cursor stays as it was.
            if (mouse->buttons() == Qt::NoButton)
                form_->setCursor(
                    CursorOfHit(owner_.NCHitTest(*form_, HTCLIENT, mouse->globalPosition().toPoint())));
            return false;
        }
        case QEvent::Move:
            // Only the user's own moves of the active window count.
            if (owner_.Active) {
                const QPoint before = QPoint(owner_.OffsetX, owner_.OffsetY);
                owner_.FollowMain(*form_);
                // The settle timer starts only if FollowMain changed the offset, so a move that
                // leaves it alone never leads to Moved.
                if (QPoint(owner_.OffsetX, owner_.OffsetY) != before) settle_.SetEnabled(true);
            }
            return false;
        default:
            return false;
        }
    }

private:
    TChildWindow& owner_;
    // These pointers clear themselves when Qt deletes the widgets, which LayOut and the timer
    // check before use.
    QPointer<QWidget> form_;
    QPointer<vcl::TCustomControl> panel_;
    QPointer<QWidget> client_;
    vcl::TTimer settle_;
};

TChildWindow::TChildWindow() = default;
// Defined here because destroying filter_ needs the complete TChildWindowFrameFilter.
TChildWindow::~TChildWindow() = default;

// Call once per form, before it is shown: changing window flags hides a visible widget, and each
// call makes the caption panel 3 pixels taller.
void TChildWindow::Setup(QWidget& form, vcl::TCustomControl& captionPanel, QWidget& client, int32_t slot,
                         int32_t dx, int32_t offsetY)
{
    form.setWindowFlags(Qt::Tool | Qt::FramelessWindowHint);
    form.setMouseTracking(true);
    // Comes before the layout and the bitmap below, since both take the panel's new height.
    captionPanel.resize(form.width() - 2 * kSideMargin, captionPanel.height() + 3);
    ClientControl = &client;
    filter_ = std::make_unique<TChildWindowFrameFilter>(*this, form, captionPanel, client);
    filter_->LayOut();
    CaptionBitmap = vcl::TBitmap(kStripWidth, captionPanel.height(), vcl::TPixelFormat::pf32bit);
    Pinned = true;
    Collapsed = false;
    SetOffsetFromSlot(form.width(), slot, dx, offsetY);
}

void TChildWindow::PlaceFromMain(QWidget& form)
{
    // Buttons count from 1, so 0 clears any highlight or press left from the last showing.
    HotButton = 0;
    PressedButton = 0;
    const TPoint position = PositionFromMain();
    form.move(position.x, position.y);
    // A window shown while rolled up keeps the size it expands to: its
    // rolled-up size taken here, it would come back at its minimum size,
    // which the next windows of its kind then take.
    if (Collapsed) return;
    SavedWidth = form.width();
    SavedHeight = form.height();
}

void TChildWindow::ApplyOffset(QWidget& form)
{
    const TPoint position = PositionFromMain();
    form.move(position.x, position.y);
}

void TChildWindow::StoreOffset(QWidget& form)
{
    TChildWindowState::StoreOffset({form.x(), form.y()});
}

// The base may adjust bounds in place; only what differs from the current frame is applied. A
// width of zero or less is ignored, and the height is never changed.
void TChildWindow::Moved(QWidget& form)
{
    TRect bounds = ScreenRectOf(form);
    TChildWindowState::Moved(bounds, true);
    const QRect frame = form.frameGeometry();
    if (bounds.Left != frame.left() || bounds.Top != frame.top()) form.move(bounds.Left, bounds.Top);
    const int32_t width = bounds.Right - bounds.Left;
    if (width > 0 && width != frame.width()) form.resize(width, form.height());
}

void TChildWindow::FollowMain(QWidget& form)
{
    TChildWindowState::FollowMain({form.x(), form.y()});
}

void TChildWindow::Activate(QWidget& form, vcl::TCustomControl& captionPanel)
{
    Active = true;
    form.update();
    PaintCaption(captionPanel, false);
}

void TChildWindow::Deactivate(QWidget& form, vcl::TCustomControl& captionPanel)
{
    Active = false;
    form.update();
    PaintCaption(captionPanel, false);
}

void TChildWindow::ToggleCollapse(QWidget& form, vcl::TCustomControl& captionPanel, QWidget& client)
{
    // Collapsed already holds the new state after this call.
    const TFormSize size = TChildWindowState::ToggleCollapse(
        {form.width(), form.height(), form.minimumWidth(), form.minimumHeight()}, captionPanel.y(),
        captionPanel.height());
    if (Collapsed) client.hide();
    // The minimum goes first because Qt will not resize a widget below it, and the old one could
    // stop the form from rolling up.
    form.setMinimumSize(size.MinWidth, size.MinHeight);
    form.resize(size.Width, size.Height);
    if (!Collapsed) {
        client.show();
        // LayOut skipped the content while rolled up, so it is placed again here even if the
        // resize sent no event.
        if (filter_) filter_->LayOut();
    }
}

int32_t TChildWindow::NCHitTest(const QWidget& form, int32_t current, QPoint global) const
{
    return TChildWindowState::NCHitTest(current, global.x(), global.y(), ScreenRectOf(form));
}

// Returns true only if the window system took over the drag. A form without a native window yet
// has no handle and gives false.
bool TChildWindow::StartSystemSizeMove(QWidget& form, int32_t hit)
{
    QWindow* window = form.windowHandle();
    if (window == nullptr) return false;
    if (hit == HTCAPTION) return window->startSystemMove();
    const Qt::Edges edges = EdgesOfHit(hit);
    return edges != Qt::Edges{} && window->startSystemResize(edges);
}

// The strip sits flush right: in a panel 300 wide it starts at 180, with cells at 180, 210, 240
// and 270.
int32_t TChildWindow::StripStart(const vcl::TCustomControl& captionPanel) const
{
    return captionPanel.width() - CaptionBitmap.Width();
}

void TChildWindow::CaptionMouseDown(QWidget& form, vcl::TCustomControl& captionPanel,
                                    vcl::TMouseButton button, int32_t x)
{
    if (TChildWindowState::CaptionMouseDown(button, x, StripStart(captionPanel), CellWidth()))
        StartSystemSizeMove(form, HTCAPTION);
}

void TChildWindow::CaptionMouseMove(vcl::TCustomControl& captionPanel, int32_t x)
{
    if (TChildWindowState::CaptionMouseMove(x, StripStart(captionPanel), CellWidth()))
        PaintCaption(captionPanel, true);
}

int32_t TChildWindow::CaptionMouseUp(vcl::TCustomControl& captionPanel, vcl::TMouseButton button, int32_t x)
{
    const int32_t result =
        TChildWindowState::CaptionMouseUp(button, x, StripStart(captionPanel), CellWidth());
    // The lock is the button whose glyph changes with Pinned; the caller acts on the returned
    // code.
    if (result == crLock) PaintCaption(captionPanel, true);
    return result;
}

void TChildWindow::CaptionMouseLeave(vcl::TCustomControl& captionPanel)
{
    if (TChildWindowState::CaptionMouseLeave()) PaintCaption(captionPanel, true);
}

// Leaves width and height untouched when the base declines to save.
void TChildWindow::SaveSize(const QWidget& form, int32_t& width, int32_t& height) const
{
    if (!TChildWindowState::SaveSize(form.width(), form.height())) return;
    width = form.width();
    height = form.height();
}

void TChildWindow::RestoreSize(QWidget& form, int32_t width, int32_t height) const
{
    if (RestoreSizeApplies(width, height)) form.resize(width, height);
}

void TChildWindow::SetCaptionFont(QWidget& captionPanel)
{
    captionPanel.setFont(GlobalOptions.HasSegoeUI ? QFont(QStringLiteral("Segoe UI"), 9)
                                                  : QFont(QStringLiteral("Tahoma"), 8));
}

void TChildWindow::PaintCaption(vcl::TCustomControl& captionPanel, bool buttonsOnly)
{
    vcl::TCanvas& canvas = captionPanel.Canvas();
    // A canvas of another size cannot take a partial paint, so the panel is asked to repaint and
    // nothing is drawn here.
    if (canvas.Image().size() != captionPanel.size()) {
        captionPanel.Repaint();
        return;
    }
    // Set before painting, because the title is measured and shortened with this font.
    canvas.Font.Name = captionPanel.font().family();
    canvas.Font.Size = captionPanel.font().pointSize();
    PaintCaptionBar(canvas, CaptionBitmap,
                    TitleGlyph(Pinned ? TTitleGlyph::LockClosed : TTitleGlyph::LockOpen), HotButton,
                    captionPanel.width(), captionPanel.height(), Active, buttonsOnly,
                    QString::fromStdString(CaptionText));
    captionPanel.update();
}

// Only for use during the form's paint event, since Qt allows a painter on a widget only then.
void TChildWindow::PaintFrame(QWidget& form) const
{
    QImage image(form.size(), QImage::Format_RGB32);
    vcl::TCanvas canvas(image);
    PaintChildFrame(canvas, form.width(), form.height(), Active);
    QPainter(&form).drawImage(0, 0, image);
}

void PaintCaptionBar(vcl::TCanvas& canvas, vcl::TBitmap& captionBitmap, const vcl::TBitmap& lockGlyph,
                     int32_t hotButton, int32_t width, int32_t height, bool active, bool buttonsOnly,
                     const QString& text)
{
    const TColor back = CaptionBackColor(active);
    const int32_t stripLeft = width - captionBitmap.Width();
    if (!buttonsOnly) {
        canvas.Brush.Style = vcl::bsSolid;
        canvas.Brush.Color = back;
        canvas.FillRect({0, 0, width, height});
        canvas.Font.Color = active ? vcl::SysColor(vcl::clWindowText) : TextFaceBlend(140);
        // With a width of 300 the strip starts at 180, so the title gets 176 pixels from x 4 and
        // ends before the buttons.
        const QString shown = ShortenTextMiddle(text, canvas, stripLeft - 4, 6);
        // A clear brush keeps the text from drawing its own background box; solid is restored for
        // later drawing.
        canvas.Brush.Style = vcl::bsClear;
        canvas.TextOut(4, (height - canvas.TextHeight(shown)) / 2, shown);
        canvas.Brush.Style = vcl::bsSolid;
    }
    const int32_t cell = captionBitmap.Width() / 4;
    const int32_t weight = active ? kBarActiveWeight : kBarInactiveWeight;
    // TColor keeps red in the low byte and the 32-bit bitmap keeps blue there, so 0x00F0C8A0
    // becomes 0x00A0C8F0.
    const uint32_t pixelBack = SwapRB(back);
    const vcl::TBitmap* glyphs[] = {&lockGlyph, &TitleGlyph(TTitleGlyph::Minimize),
                                    &TitleGlyph(TTitleGlyph::Maximize), &TitleGlyph(TTitleGlyph::Close)};
    // All four cells are redrawn even for a single hover change. Cell i belongs to button i + 1,
    // so a hotButton of 0 highlights none.
    for (int32_t i = 0; i < 4; ++i)
        DrawCaptionGlyphs(captionBitmap, *glyphs[i], i * cell, cell, pixelBack, weight, hotButton == i + 1);
    canvas.Draw(stripLeft, 0, vcl::ImageOfBitmap(captionBitmap));
}

// Fills the whole area, not just the outline, so the margins around the caption and content show
// the caption's back colour.
void PaintChildFrame(vcl::TCanvas& canvas, int32_t width, int32_t height, bool active)
{
    const TColor back = CaptionBackColor(active);
    canvas.Brush.Style = vcl::bsSolid;
    canvas.Brush.Color = back;
    canvas.Pen.Style = vcl::psSolid;
    canvas.Pen.Mode = vcl::pmCopy;
    canvas.Pen.Color = CaptionFrameColor(back, active);
    canvas.Rectangle(0, 0, width, height);
}

} // namespace ov
