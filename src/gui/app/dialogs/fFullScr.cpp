/*
 * Shows a document's image over the whole main monitor, with a thumbnail, two popup menus and
 * tools for zooming and dragging. ShowFullScreen creates the form, hands it the document and
 * centre, and runs it modally; FormShow then sizes, zooms and centres the panel and sets ready_,
 * without which the image is not painted. Keys, wheel, menus and draggers change the panel or the
 * document and mostly end in a redraw. As the document may close meanwhile, Document() is asked
 * anew for each action and may return null. Zoom and thumbnail state survive between views in two
 * static variables.
 */
#include "app/dialogs/fFullScr.h"

#include "base/options/TOVOptions.h"
#include "documents/uAstroDoc.h"
#include "tools/NavigatorPanel.h"
#include "ui/FormHelpers.h"
#include "ui/MenuHelpers.h"
#include "ui/Translate.h"
#include "ui/TranslatedText.h"
#include "vcl/Application.h"
#include "vcl/KeyCodes.h"
#include "vcl/QtInput.h"
#include "vcl/TCanvas.h"
#include "vcl/TPaintBox.h"
#include "vcl/UiServices.h"

#include <QResizeEvent>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>

namespace ov {

namespace {

constexpr uint32_t kFullScreenNoteMs = 2000;
// The view's drawing font: 16 points, bold, in a pale pink.
constexpr int32_t kFullScreenFontSize = 16;
constexpr vcl::TColor kFullScreenFontColor = 0xD8B8C0;
// The note of Shift+C sits this far above the view's bottom.
constexpr int32_t kFullScreenNoteLift = 40;
// The context-menu key opens the menu this far left of and above the centre.
constexpr int32_t kFullScreenMenuDx = 50;
constexpr int32_t kFullScreenMenuDy = 100;
constexpr int32_t kFullScreenArrowStep = 2;
constexpr vcl::TColor kFullScreenBlack = 0x000000;

} // namespace

int32_t& FullScreenZoom()
{
    // A zoom index as in the table of BuildMenus, not a percentage: 0 is 100 %. It lasts until the
    // program ends.
    static int32_t zoom = 0;
    return zoom;
}

bool& FullScreenThumbnail()
{
    static bool shown = false;
    return shown;
}

TFormFullScreen::TFormFullScreen(QWidget* parent)
    : TForm(parent), ImPanel(new TImaPanel(this)), PanThumb(new TNavigatorPanel(ImPanel))
{
    setWindowFlag(Qt::FramelessWindowHint);
    KeyPreview = true;
    ImPanel->Color = kFullScreenBlack;
    ImPanel->OnPBoxPaint = [this](vcl::TComponent*) { ImPanelPaint(); };
    RoutePBoxMouse(*ImPanel, this, &TFormFullScreen::ImPanelPBoxMouseDown,
                   &TFormFullScreen::ImPanelPBoxMouseMove, &TFormFullScreen::ImPanelPBoxMouseUp);
    // The black panel round the image: a click there closes the view.
    ImPanel->OnClick = [this](vcl::TComponent*) { Close(); };
    PanThumb->setVisible(false);
    PanThumb->setCursor(Qt::PointingHandCursor);
    PanThumb->installEventFilter(this);
    PanThumb->OnScrolled = [this](vcl::TComponent*) { Redraw(); };
    PanThumb->OnThumbMenu = [this](vcl::TComponent*, vcl::TMouseButton, vcl::TShiftState, int32_t, int32_t) {
        PopupAtCursor(PopupThumb);
    };
    TimerRedraw.SetEnabled(false);
    TimerRedraw.SetInterval(kFullScreenNoteMs);
    TimerRedraw.OnTimer = [this](vcl::TComponent*) {
        Redraw();
        // Makes the timer fire once: CopyView starts it to wipe its note after 2000 ms.
        TimerRedraw.SetEnabled(false);
    };
    BuildMenus();
}

TFormFullScreen::~TFormFullScreen() = default;

void TFormFullScreen::BuildMenus()
{
    const auto add = [](vcl::TTBPopupMenu& menu, vcl::TTBItem& item, const char* caption,
                        std::function<void()> action) {
        item.SetCaption(QString::fromUtf8(caption));
        item.OnClick = [action = std::move(action)](vcl::TComponent*) { action(); };
        menu.Items().Add(&item);
    };
    add(PopupMenu, Close1, "Close", [this] { Close(); });
    add(PopupMenu, SameZoom1, "Same zoom of image", [this] { SameZoom1.SetChecked(!SameZoom1.Checked()); });
    // The index counts steps, not factors: 3 is 400 %, but 4 is 600 % and 8 is 2000 %; negative
    // steps reduce.
    const struct
    {
        vcl::TTBItem* item;
        const char* caption;
        int32_t index;
    } zooms[] = {{&N331, "&33 %", -2},    {&N501, "&50 %", -1},   {&N1001, "&100 %", 0},
                 {&N2001, "&200 %", 1},   {&N3001, "&300 %", 2},  {&N4001, "&400 %", 3},
                 {&N6001, "&600 %", 4},   {&N8001, "&800 %", 5},  {&N12001, "1&200 %", 6},
                 {&N16001, "1&600 %", 7}, {&N20001, "2&000 %", 8}};
    for (const auto& z : zooms) {
        z.item->Tag = z.index;
        add(PopupMenu, *z.item, z.caption, [this, index = z.index] { ZoomItemClick(index); });
    }
    add(PopupThumb, Thu100, "100 %", [this] { SetThumbnailSize(100); });
    add(PopupThumb, Thu150, "150 %", [this] { SetThumbnailSize(150); });
    add(PopupThumb, Thu200, "200 %", [this] { SetThumbnailSize(200); });
    // Exactly one of the three is checked at a time, and ThumbnailSize reads the size from these
    // marks.
    Thu100.SetChecked(true);
    Thu150.SetChecked(false);
    Thu200.SetChecked(false);
    add(PopupThumb, ThuColor1, "Color ...", [this] { ThuColor1Click(); });
    add(PopupThumb, ThuMove1, "Move", [this] { ThuMove1Click(); });
    add(PopupThumb, TheClose1, "Close", [this] { PanThumb->setVisible(false); });
}

void TFormFullScreen::FormCreate()
{
    // The toolbar items are not the translation component's own controls.
    QKLang1.OnUnknownComponent = [](vcl::TComponent* component) { TranslateToolbarItem(component); };
    QKLang1.TranslateOwner();
    SameZoom1.SetChecked(GlobalOptions.Image.SameZoomFullScreen);
    // Set after TranslateOwner, so that the word is translated on its own and the dots are added
    // to it.
    ThuColor1.SetCaption(TranslatedText("Color") + QStringLiteral(" ..."));
    vcl::TFont& font = ImPanel->PBox->Canvas().Font;
    font.Size = kFullScreenFontSize;
    font.Bold = true;
    font.Color = kFullScreenFontColor;
    PrepareLook();
}

void TFormFullScreen::FormDestroy()
{
    // Saves the last zoom however it was reached, by menu, key, wheel or drag, for the next view.
    FullScreenZoom() = ImPanel->GetZoom();
    FullScreenThumbnail() = ThumbnailVisible();
}

void TFormFullScreen::SetDocument(TAstroDocument* document, int32_t centreX, int32_t centreY)
{
    watch_ = std::make_unique<TDocumentWatch>(document);
    centreX_ = centreX;
    centreY_ = centreY;
}

TAstroDocument* TFormFullScreen::Document() const
{
    // Null without a document, or once the watched one was closed; callers must check the result
    // before use and not keep it between events.
    return watch_ && watch_->Document() != nullptr && watch_->StillOpen() ? watch_->Document() : nullptr;
}

bool TFormFullScreen::eventFilter(QObject* watched, QEvent* event)
{
    // The thumbnail draws the document's bitmap: not once the document
    // closed (a script or a remote command may close it meanwhile).
    if (watched == PanThumb && event->type() == QEvent::Paint && Document() == nullptr)
        PanThumb->SetPicture(0, 0, nullptr);
    return vcl::TForm::eventFilter(watched, event);
}

void TFormFullScreen::FormShow()
{
    // Comes first because the steps below measure the form: the panel takes its rect, and the fit
    // test its width and height.
    FillMainMonitor();
    // The cover is shown without taking the focus; this view takes the keys.
    setAttribute(Qt::WA_ShowWithoutActivating, false);
    activateWindow();
    ImPanel->setGeometry(rect());
    ImPanel->UpdateColors();
    TAstroDocument* document = Document();
    if (document == nullptr) return;
    const int32_t w = document->Width(), h = document->Height();
    PanThumb->SetPicture(w, h, document->DisplayBitmap());
    // The checked item takes over the document's own zoom; otherwise the zoom of the last
    // full-screen view is used, 100 % at first.
    const int32_t zoom = SameZoom1.Checked() ? document->ZoomLevel() : FullScreenZoom();
    ImPanel->SetImageSizeAndZoom(w, h, zoom);
    if (ImPanel->FitsInsideZoomedOut(width(), height())) ImPanel->ZoomToFitSize(width(), height(), false);
    // Centred after the zoom is final, since the part of the image that fits the panel depends on
    // it.
    ImPanel->CenterOn(centreX_, centreY_, w, h, false);
    if (FullScreenThumbnail()) ShowThumbnail();
    ready_ = true;
    Redraw();
}

void TFormFullScreen::resizeEvent(QResizeEvent* event)
{
    TForm::resizeEvent(event);
    ImPanel->setGeometry(rect());
}

void TFormFullScreen::ImPanelPaint()
{
    if (!ready_) return;
    TAstroDocument* document = Document();
    if (document == nullptr || document->DisplayBitmap() == nullptr) return;
    ImPanel->PaintBitmap(*document->DisplayBitmap(), document->HalfSizeBitmap(), 0);
    DrawThumbnail();
}

void TFormFullScreen::Redraw()
{
    ImPanel->PBox->Invalidate();
    DrawThumbnail();
}

bool TFormFullScreen::ThumbnailVisible() const
{
    // isVisibleTo ignores whether the form itself is on screen. FormDestroy runs when the view has
    // already closed, where isVisible would report false for a thumbnail that was on.
    return PanThumb->isVisibleTo(ImPanel);
}

void TFormFullScreen::ShowThumbnail()
{
    // Also reached with the thumbnail already shown, where it applies a changed corner or size
    // again.
    PanThumb->SizeThumbnail(ThumbnailSize());
    PanThumb->PlaceThumbnail();
    PanThumb->setVisible(true);
    PanThumb->raise();
    DrawThumbnail();
}

void TFormFullScreen::DrawThumbnail()
{
    if (!ThumbnailVisible()) return;
    if (Document() == nullptr) PanThumb->SetPicture(0, 0, nullptr);
    PanThumb->Draw(true);
}

int32_t TFormFullScreen::ThumbnailSize() const
{
    if (Thu200.Checked()) return 200;
    if (Thu150.Checked()) return 150;
    return 100;
}

void TFormFullScreen::SetThumbnailSize(int32_t size)
{
    // The marks change first, as SizeThumbnail below gets its size from them through
    // ThumbnailSize.
    Thu100.SetChecked(size < 150);
    Thu150.SetChecked(size == 150);
    Thu200.SetChecked(size > 150);
    PanThumb->SizeThumbnail(ThumbnailSize());
    GlobalOptions.Image.ThumbSize = size;
    DrawThumbnail();
}

void TFormFullScreen::ThuColor1Click()
{
    auto color = static_cast<vcl::TColor>(GlobalOptions.Image.ThumbColor);
    if (!vcl::UiServices().ColorDialog(color)) return;
    GlobalOptions.Image.ThumbColor = static_cast<int32_t>(color);
    PanThumb->Draw(false);
}

void TFormFullScreen::ThuMove1Click()
{
    GlobalOptions.Image.ThumbTopCorner = !GlobalOptions.Image.ThumbTopCorner;
    PanThumb->PlaceThumbnail();
}

void TFormFullScreen::ZoomItemClick(int32_t index)
{
    FullScreenZoom() = index;
    ImPanel->SetZoom(index);
    Redraw();
}

void TFormFullScreen::ScrollBy(int32_t dx, int32_t dy)
{
    TAstroDocument* document = Document();
    if (document == nullptr) return;
    const double scale = ImPanel->GetScale();
    // Turns screen pixels into image pixels: a panel 1000 wide shows 500 of them at scale 2.
    const auto shown = [scale](int32_t pixels) {
        return static_cast<int32_t>(std::nearbyint(pixels / scale));
    };
    // For an image 3000 wide that leaves 2500 as the largest offset. The floor of 0 covers an
    // image smaller than the panel, where std::clamp would otherwise get an upper bound below its
    // lower one.
    const int32_t maxX = std::max(document->Width() - shown(ImPanel->PBoxWidth), 0);
    const int32_t maxY = std::max(document->Height() - shown(ImPanel->PBoxHeight), 0);
    const int32_t x = std::clamp(ImPanel->OffsetX + dx, 0, maxX);
    const int32_t y = std::clamp(ImPanel->OffsetY + dy, 0, maxY);
    ImPanel->ScrollToImagePos(x, y, false, false);
    Redraw();
}

void TFormFullScreen::TogglePalette()
{
    TAstroDocument* document = Document();
    if (document == nullptr) return;
    // Kind 1 goes back to 0; whatever else is set goes to 1.
    document->SetPalette(document->PaletteKind() == 1 ? 0 : 1, 0);
    Redraw();
}

void TFormFullScreen::CopyView()
{
    // The copy is taken before the note is drawn, so the note does not end up in the clipboard.
    CopyPaintBoxToClipboard(*ImPanel->PBox);
    vcl::TCanvas& canvas = ImPanel->PBox->Canvas();
    const QString note = QStringLiteral(" ") + TranslatedText("Copy to the clipboard") + QStringLiteral(" ");
    canvas.Brush.Style = vcl::bsSolid;
    canvas.Brush.Color = kFullScreenBlack;
    canvas.TextOut((ImPanel->PBoxWidth - canvas.TextWidth(note)) / 2,
                   ImPanel->PBoxHeight - kFullScreenNoteLift, note);
    ImPanel->PBox->update();
    TimerRedraw.SetEnabled(true);
}

void TFormFullScreen::PopupAtCursor(vcl::TTBPopupMenu& menu)
{
    const TPoint at = vcl::UiServices().CursorPos();
    menu.Popup(at.x, at.y);
}

void TFormFullScreen::FormKeyDown(int32_t& key, vcl::TShiftState shift)
{
    const bool ctrl = shift.Contains(vcl::ssCtrl);
    const bool shifted = shift.Contains(vcl::ssShift);
    TAstroDocument* document = Document();
    switch (key) {
    case vcl::VK_PRIOR:
    case vcl::VK_NEXT:
        if (document == nullptr) return;
        document->StepDisplayRange(key, shift);
        Redraw();
        return;
    case vcl::VK_LEFT:
        // A step is 2 image pixels, so it looks larger on screen the higher the zoom.
        ScrollBy(-kFullScreenArrowStep, 0);
        return;
    case vcl::VK_UP:
        ScrollBy(0, -kFullScreenArrowStep);
        return;
    case vcl::VK_RIGHT:
        ScrollBy(kFullScreenArrowStep, 0);
        return;
    case vcl::VK_DOWN:
        ScrollBy(0, kFullScreenArrowStep);
        return;
    case 'F':
        ImPanel->ZoomToFit();
        Redraw();
        return;
    case 'G':
        ImPanel->ZoomToFill();
        Redraw();
        return;
    case 'R':
        ImPanel->SetZoom(0);
        Redraw();
        return;
    case 'V':
    // F11, written as its offset from F1, as F12 is further down; with Ctrl held neither this key
    // nor V closes the view.
    case vcl::VK_F1 + 10:
        if (!ctrl) Close();
        return;
    case vcl::VK_APPS: {
        // On a 1920 x 1080 screen the centre is (960, 540) and the menu opens at (910, 440).
        const QPoint at =
            mapToGlobal(QPoint(width() / 2 - kFullScreenMenuDx, height() / 2 - kFullScreenMenuDy));
        PopupMenu.Popup(at.x(), at.y());
        return;
    }
    case vcl::VK_MULTIPLY:
        ImPanel->ZoomFitOrActual();
        Redraw();
        return;
    case vcl::VK_ADD:
    case vcl::VK_OEM_PLUS:
        ImPanel->ZoomIn(shifted);
        Redraw();
        return;
    case vcl::VK_SUBTRACT:
    case vcl::VK_OEM_MINUS:
        ImPanel->ZoomOut(shifted);
        Redraw();
        return;
    case vcl::VK_DIVIDE:
        Close();
        return;
    case vcl::VK_F1 + 11:
        // Ctrl, with or without Shift, fits the image; the plain key switches the palette; Shift
        // alone does nothing.
        if (ctrl) {
            ImPanel->ZoomToFit();
            Redraw();
        } else if (!shifted) {
            TogglePalette();
        }
        return;
    case 'A':
        if (shifted || ctrl) return;
        // The first press only shows the thumbnail; further presses flip the corner, and
        // ShowThumbnail then places it again.
        if (ThumbnailVisible()) GlobalOptions.Image.ThumbTopCorner = !GlobalOptions.Image.ThumbTopCorner;
        ShowThumbnail();
        return;
    case 'Z':
        if (shifted || ctrl) return;
        if (ThumbnailVisible())
            PanThumb->setVisible(false);
        else
            ShowThumbnail();
        return;
    case 'C':
        if (shifted && !ctrl) CopyView();
        return;
    default:
        return;
    }
}

void TFormFullScreen::FormKeyUp(int32_t& key, vcl::TShiftState)
{
    if (key == vcl::VK_ESCAPE || key == vcl::VK_SPACE) Close();
}

void TFormFullScreen::FormMouseWheel(vcl::TShiftState shift, int32_t delta)
{
    TAstroDocument* document = Document();
    // The options decide from the held keys whether the wheel zooms or steps the display range;
    // for zooming only the sign of delta counts, one step per event.
    if (!GlobalOptions.WheelZooms(shift)) {
        if (document != nullptr) document->StepDisplayRangeByWheel(delta, shift, GlobalOptions.WheelZoomMode);
    } else if (delta <= 0) {
        ImPanel->ZoomOut(false);
    } else {
        ImPanel->ZoomIn(false);
    }
    Redraw();
    // Tells ImPanelPBoxMouseUp that the wheel was turned during a middle press, so its release is
    // not taken as a click.
    wheelUsed_ = true;
}

void TFormFullScreen::wheelEvent(QWheelEvent* event)
{
    FormMouseWheel(vcl::ShiftStateOf(event->modifiers(), event->buttons()), event->angleDelta().y());
    // Accepted, so Qt does not pass the event on to a parent widget.
    event->accept();
}

void TFormFullScreen::ImPanelPBoxMouseDown(vcl::TMouseButton button, vcl::TShiftState shift, int32_t x,
                                           int32_t y)
{
    // One tool at a time: a second button pressed during a drag is ignored.
    if (dragger_) return;
    const bool middle = button == vcl::mbMiddle;
    if (middle) wheelUsed_ = false;
    // No document: the tools move this view and leave the image window alone.
    dragger_ = CreateDragger(middle ? kDraggerZoom : kDraggerPan);
    dragger_->Begin(ImPanel, nullptr, x, y, shift);
    dragger_->SetPosition(x, y, shift);
}

void TFormFullScreen::ImPanelPBoxMouseMove(vcl::TShiftState shift, int32_t x, int32_t y)
{
    if (!dragger_) return;
    dragger_->Move(x, y, shift);
    DrawThumbnail();
}

void TFormFullScreen::ImPanelPBoxMouseUp(vcl::TMouseButton button, vcl::TShiftState shift, int32_t x,
                                         int32_t y)
{
    if (!dragger_) return;
    dragger_->Finish(x, y, shift, button);
    // The tool decides when it is done; until then it stays in dragger_ and gets further moves.
    if (!dragger_->IsFinished()) return;
    // Empties dragger_ before the menu opens, so that a later press can start a new tool; the
    // local pointer frees the old one on each return.
    const std::unique_ptr<TDragger> tool = std::move(dragger_);
    const bool click = tool->IsClick();
    if (dynamic_cast<const TDraggerPan*>(tool.get()) != nullptr) {
        if (click && button == vcl::mbRight) PopupAtCursor(PopupMenu);
        return;
    }
    // Only a middle click with no wheel turn since the press goes on to toggle the thumbnail.
    if (dynamic_cast<const TDraggerZoom*>(tool.get()) == nullptr || !click || wheelUsed_) return;
    const bool shown = ThumbnailVisible();
    PanThumb->SizeThumbnail(ThumbnailSize());
    // Placed only when it is about to appear; DrawThumbnail does nothing once it is hidden.
    if (!shown) PanThumb->PlaceThumbnail();
    PanThumb->setVisible(!shown);
    DrawThumbnail();
}

void ShowFullScreen(TAstroDocument* document, int32_t centreX, int32_t centreY)
{
    TFormFullScreen* form = vcl::CreateForm<TFormFullScreen>(nullptr);
    // However the view ends, its "Same zoom" choice is kept and it is freed.
    struct TRelease
    {
        TFormFullScreen* Form;
        ~TRelease()
        {
            // Read before the delete, as the menu item is a member of the form. Zoom and thumbnail
            // state are saved by FormDestroy instead.
            GlobalOptions.Image.SameZoomFullScreen = Form->SameZoom1.Checked();
            delete Form;
        }
    } release{form};
    form->SetDocument(document, centreX, centreY);
    form->ShowModal();
}

} // namespace ov
