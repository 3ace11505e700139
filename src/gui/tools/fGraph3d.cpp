/*
 * Shows a document's image as a 3D view that can be turned, moved and zoomed with mouse and keys,
 * and saved, copied or printed. Input changes Model, Redraw has it rendered into Model.View, and
 * Paint3D merely copies that finished bitmap to the panel, so a change not followed by Redraw
 * stays invisible. There are two renderers, a mesh one and a classic one that draws polygons
 * through the canvas class here; key O switches between them. The renderer and antialias choices
 * are static and so common to the windows of this class. The palette follows the image until one
 * is chosen in the menu.
 */
#include "tools/fGraph3d.h"

#include "app/HelpTopics.h"
#include "app/commands/TOVMaster.h"
#include "app/commands/TOVMasterImage.h"
#include "base/image/TAImage.h"
#include "base/options/TOVOptions.h"
#include "documents/uAstroDoc.h"
#include "documents/view/ImaPanel.h"
#include "documents/view/fChild.h"
#include "imagefiles/ImageWriters.h"
#include "tools/ToolWindowMaker.h"
#include "tools/fPrint.h"
#include "ui/AskPrompts.h"
#include "ui/MenuHelpers.h"
#include "ui/Translate.h"
#include "ui/TranslatedText.h"
#include "vcl/Application.h"
#include "vcl/FileDialogParams.h"
#include "vcl/MessageBoxes.h"
#include "vcl/QtInput.h"
#include "vcl/QtUiServices.h"
#include "vcl/TPrinterSetupDialog.h"
#include "vcl/UiServices.h"

#include <QCoreApplication>
#include <QCursor>
#include <QEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPrinter>
#include <QWheelEvent>

#include <algorithm>

namespace ov {

namespace {

constexpr int32_t kView3dHelp = 306;
constexpr int32_t kView3dPopupSlack = 4;
constexpr int32_t kView3dAppsPopupX = 150;
constexpr int32_t kView3dAppsPopupY = 50;

// The classic renderer's polygons on a plain image: exact colours, no
// antialiasing, as the recolouring reads them back.
class TView3dQtCanvas : public IView3dCanvas
{
public:
    void Start(int32_t w, int32_t h) override
    {
        // The image must be allocated before the painter begins on it and must not be replaced
        // until Finish ends the painting. This format stores one 32-bit word per pixel, which
        // Finish relies on.
        image_ = QImage(w, h, QImage::Format_RGB32);
        image_.fill(Qt::black);
        painter_.begin(&image_);
        painter_.setRenderHint(QPainter::Antialiasing, false);
    }
    void Polygon(const std::array<TPoint, 4>& corners, uint32_t fillRgb, uint32_t penRgb) override
    {
        QPoint points[4];
        for (int32_t i = 0; i < 4; ++i)
            points[i] = QPoint(corners[i].x, corners[i].y);
        // Both colours are taken as opaque. Later polygons cover earlier ones, so the caller's
        // drawing order decides what is in front.
        painter_.setBrush(QColor::fromRgb(fillRgb));
        painter_.setPen(QColor::fromRgb(penRgb));
        painter_.drawPolygon(points, 4);
    }
    void Finish(vcl::TBitmap& view) override
    {
        // Painting has to be ended before the pixels are read below.
        painter_.end();
        // Bounded by both heights, and below by both widths, so a view of another size than the
        // one given to Start is filled only where the two overlap.
        for (int32_t y = 0; y < view.Height() && y < image_.height(); ++y) {
            const auto* src = reinterpret_cast<const uint32_t*>(image_.constScanLine(y));
            // The image counts rows from the top and the view from the bottom: in a view 200 high,
            // y = 0 goes to row 199.
            uint32_t* dst = view.Pixels32FromBottom(view.Height() - 1 - y);
            for (int32_t x = 0; x < view.Width() && x < image_.width(); ++x)
                dst[x] = src[x] & 0xFFFFFFu;
        }
    }

private:
    // Declared before the painter so that it is destroyed after it; a painter still active must
    // not outlive its image.
    QImage image_;
    QPainter painter_;
};

} // namespace

// The child widgets are owned through their Qt parents, so they are not deleted by hand. Pan3D has
// to exist before the status strip that is placed on it.
TForm3d::TForm3d(QWidget* parent)
    : TToolWindowOf(View3dWindows(), kView3dWindowValues, Sizes(), parent), Pan3D(new THandlePanel(this)),
      PanStatus(new QWidget(Pan3D)), LabStat(new vcl::TLabel(PanStatus)),
      UpDownLeft(new TXMButton(PanStatus)), UpDownRight(new TXMButton(PanStatus))
{
    vcl::TForm::SetCaption("ThreeD");
    resize(319, 369);
    setMinimumSize(220, 160);
    // Paint3D covers the whole picture area itself, so erasing first would only add flicker.
    Pan3D->EraseBackground = false;
    Pan3D->OnPaint = [this](vcl::TComponent*) { Paint3D(); };
    // The view size is derived from the panel's size, so a resize needs a new rendering and not
    // just a repaint.
    Pan3D->OnResize = [this](vcl::TComponent*) {
        LayoutStatus();
        Redraw();
    };
    // Screen positions are used throughout in place of the handler's own coordinates: press_ is
    // stored that way and the popup menu is opened that way.
    Pan3D->OnMouseDown = [this](vcl::TComponent*, vcl::TMouseButton button, vcl::TShiftState, int32_t,
                                int32_t) { Pan3DMouseDown(button, QCursor::pos()); };
    Pan3D->OnMouseMove = [this](vcl::TComponent*, vcl::TShiftState, int32_t, int32_t) {
        Pan3DMouseMove(QCursor::pos());
    };
    Pan3D->OnMouseUp = [this](vcl::TComponent*, vcl::TMouseButton button, vcl::TShiftState, int32_t,
                              int32_t) { Pan3DMouseUp(button, QCursor::pos()); };
    // Wheel events on the panel reach this form through eventFilter.
    Pan3D->installEventFilter(this);
    PanStatus->setAutoFillBackground(true);
    UpDownLeft->SetCaption("<");
    // The arrow buttons take the path of the arrow keys, so a click and a key press without shift
    // keys do the same.
    UpDownLeft->OnClick = [this](vcl::TComponent*) { HandleKey(vcl::VK_LEFT, {}); };
    UpDownRight->SetCaption(">");
    UpDownRight->OnClick = [this](vcl::TComponent*) { HandleKey(vcl::VK_RIGHT, {}); };
    BuildMenu();
}

TToolWindowSizes& TForm3d::Sizes()
{
    static TToolWindowSizes sizes;
    return sizes;
}

bool& TForm3d::View3dAntialias()
{
    // Shared by the windows of this class; another open window takes on a change at its next
    // rendering.
    static bool antialias = true;
    return antialias;
}

bool& TForm3d::View3dUseMesh()
{
    static bool useMesh = true;
    return useMesh;
}

void TForm3d::BuildMenu()
{
    // The first column names the parent item, null for the top level. The row that creates
    // Palette1 stands before the rows that hang under it.
    BuildPopupMenu(Pop3d,
                   {
                       {nullptr, &Angle1, "Angle", [this] { AngleClick(); }},
                       {nullptr, &Step1, "Step", [this] { StepClick(); }},
                       {nullptr, &Palette1, "Palette", nullptr},
                       {&Palette1, &PalGray, "Gray", [this] { PaletteClick(TAPalette::kGray); }},
                       {&Palette1, &PalNegative, "Negative", [this] { PaletteClick(TAPalette::kNegative); }},
                       {&Palette1, &PalSep, "-", nullptr},
                       {&Palette1, &PalColor, "Color", [this] { PaletteClick(TAPalette::kColor); }},
                       {&Palette1, &PalRainbow, "Rainbow", [this] { PaletteClick(TAPalette::kRainbow); }},
                       {&Palette1, &PalFlame, "Flame", [this] { PaletteClick(TAPalette::kFlame); }},
                       {&Palette1, &PalJazz, "Jazz", [this] { PaletteClick(TAPalette::kJazz); }},
                       {&Palette1, &PalOpen, "Open ...", [this] { OpenPaletteClick(); }},
                       {nullptr, &Sep1, "-", nullptr},
                       {nullptr, &SaveToDisk1, "Save to disk", [this] { SaveToDiskClick(); }},
                       {nullptr, &SaveSequence1, "Save sequence", [this] { SaveSequenceClick(); }},
                       {nullptr, &CopyToClipboard1, "Copy to clipboard", [this] { CopyToClipboardClick(); }},
                       {nullptr, &Print1, "Print", [this] { PrintClick(); }},
                       {nullptr, &Sep2, "-", nullptr},
                       {nullptr, &Help1, "Help", [] { ShowHelpContext(kView3dHelp); }},
                   });
}

void TForm3d::FormCreate()
{
    SetCompactFont(GlobalOptions.Misc.BigFonts);
    Redraw();
    StartFrame(*Pan3D);
}

void TForm3d::SetCompactFont(bool big)
{
    QFont font = LabStat->font();
    font.setPointSize(big ? 9 : 8);
    LabStat->setFont(font);
    // LayoutStatus reuses the label's current Y, so this shift by one pixel survives later
    // resizing.
    LabStat->move(LabStat->x(), big ? 1 : 2);
}

TView3dSize TForm3d::ViewSize() const
{
    return View3dSize(Pan3D->width(), Pan3D->height());
}

void TForm3d::FollowImagePalette()
{
    const TAstroDocument* document = Document();
    // Copies the image's palette into the model unless the user has chosen one for this window.
    if (document && !Model.OwnPalette) document->Image->Visu.Palette.AssignTo(Model.Palette);
}

void TForm3d::SetDocument(TAstroDocument* document, bool force)
{
    // A refused document leaves the picture untouched. For an accepted one the palette comes
    // first, as the rendering in Redraw uses it.
    if (!TakeDocument(document, force)) return;
    FollowImagePalette();
    Redraw();
}

void TForm3d::View3dFollowCursor(TAstroDocument* document, int32_t x, int32_t y, bool paletteChanged,
                                 int32_t key)
{
    if (document == nullptr) return;
    if (document != Document()) {
        // A pinned window stays with its document, and a negative x means there is no position to
        // follow.
        if (IsPinned() || x < 0) return;
        // The position is set before the document is taken, so the first picture of the new
        // document is already drawn there.
        Model.PosX = x;
        Model.PosY = y;
        SetDocument(document, true);
        return;
    }
    if (paletteChanged) FollowImagePalette();
    // A key takes precedence: when a call brings both a key and a position, only the key is
    // handled, as if Ctrl were held.
    if (key != 0)
        HandleKey(key, {vcl::ssCtrl});
    else if (x >= 0)
        SetPosition(x, y);
}

void TForm3d::Redraw()
{
    // Rendering comes first because the panel's repaint only shows what is in Model.View.
    Render();
    LabStat->setText(QString::fromStdString(Model.StatusText(Translate("Angle"))));
    // Repaints at once, without waiting for the event loop, so the text keeps up with a drag.
    LabStat->repaint();
    Pan3D->Repaint();
}

void TForm3d::Render()
{
    const TAstroDocument* document = Document();
    const TView3dSize size = ViewSize();
    // Without a document the model still renders, and is given a null image.
    const TAImage* image = document ? document->Image.get() : nullptr;
    if (View3dUseMesh()) {
        Model.Render(image, size.W, size.H, View3dAntialias());
    } else {
        TView3dQtCanvas canvas;
        Model.RenderClassic(image, size.W, size.H, canvas);
    }
}

void TForm3d::SetPosition(double x, double y)
{
    const TAstroDocument* document = Document();
    Model.SetPosition(document ? document->Image.get() : nullptr, x, y);
    Redraw();
}

QImage TForm3d::Picture() const
{
    return vcl::ImageOfBitmap(Model.View);
}

void TForm3d::Paint3D()
{
    vcl::TCanvas& canvas = Pan3D->Canvas();
    const int32_t w = Model.View.Width(), h = Model.View.Height();
    // The picture is centred in the area above the status strip, not in the whole panel.
    const int32_t areaH = Pan3D->height() - kView3dStatusHeight;
    const int32_t left = (Pan3D->width() - w) / 2, top = (areaH - h) / 2;
    canvas.Brush.Color = 0x000000;
    canvas.Brush.Style = vcl::bsSolid;
    // Black bars fill what the picture leaves free. In a panel 400 wide a view of 300 gives left =
    // 50, with bars from 0 to 50 and from 350 to 400. A view wider than the panel makes left
    // negative, and the limit to 0 turns that bar into an empty one.
    canvas.FillRect({0, 0, std::max(left, 0), areaH});
    canvas.FillRect({left + w, 0, Pan3D->width(), areaH});
    canvas.FillRect({0, 0, Pan3D->width(), std::max(top, 0)});
    canvas.FillRect({0, top + h, Pan3D->width(), areaH});
    canvas.Draw(left, top, Picture());
}

void TForm3d::LayoutStatus()
{
    const int32_t w = Pan3D->width();
    PanStatus->setGeometry(0, Pan3D->height() - kView3dStatusHeight, w, kView3dStatusHeight);
    const int32_t side = kView3dStatusHeight - 2;
    // The label gets the width left beside the two square buttons, and 0 when the panel is too
    // narrow, since the difference would then be negative.
    LabStat->setGeometry(2, LabStat->y(), std::max(w - 2 * side - 8, 0), kView3dStatusHeight - 2);
    UpDownRight->setGeometry(w - side - 1, 1, side, side);
    UpDownLeft->setGeometry(w - 2 * side - 2, 1, side, side);
}

void TForm3d::HandleKey(int32_t key, vcl::TShiftState shift)
{
    // Handled before the model sees the key, because the choice of renderer belongs to the form;
    // it works without a document too.
    if (key == 'O') {
        View3dUseMesh() = !View3dUseMesh();
        Redraw();
        return;
    }
    TAstroDocument* document = Document();
    const TView3dSize size = ViewSize();
    // The model interprets the key and changes its own state; the result tells the form which
    // window work remains.
    switch (Model.KeyDown(document ? document->Image.get() : nullptr, key, shift, size.W, size.H)) {
    case TView3dModel::krPopup: {
        // A menu opened by key appears at a fixed offset inside the window, wherever the mouse is.
        const QPoint at = mapToGlobal(QPoint(kView3dAppsPopupX, kView3dAppsPopupY));
        Pop3d.Popup(at.x(), at.y());
        break;
    }
    case TView3dModel::krRollUp:
        RollUpStep();
        break;
    case TView3dModel::krToggleAntialias:
        View3dAntialias() = !View3dAntialias();
        Redraw();
        break;
    case TView3dModel::krRedraw:
    case TView3dModel::krMoved:
        Redraw();
        break;
    case TView3dModel::krDisplayRange:
        // The change goes to the document and not to the model, so no Redraw is made here.
        if (document) document->StepDisplayRange(key, shift);
        break;
    case TView3dModel::krNone:
        break;
    }
}

void TForm3d::FormKeyDown(int32_t& key, vcl::TShiftState shift)
{
    // Zero marks a key that has already been dealt with. Any other key is used up below, even one
    // the model has no action for.
    if (key == 0) return;
    HandleKey(key, shift);
    key = 0;
}

void TForm3d::Pan3DMouseDown(vcl::TMouseButton button, QPoint screen)
{
    // A second button pressed during a drag is ignored, so the drag keeps its kind and its
    // starting values.
    if (drag_ != TDrag::None) return;
    // Stored before the document check because Pan3DMouseUp needs it for the popup menu even with
    // no document.
    press_ = screen;
    if (!Document()) return;
    // Drags are computed from these starting values and the whole distance moved, so rounding does
    // not add up from one mouse move to the next.
    angleAtPress_ = Model.Angle;
    zoomAtPress_ = Model.Zoom;
    posXAtPress_ = Model.PosX;
    posYAtPress_ = Model.PosY;
    drag_ = button == vcl::mbLeft ? TDrag::Rotate : button == vcl::mbRight ? TDrag::Pan : TDrag::Zoom;
}

void TForm3d::Pan3DMouseMove(QPoint screen)
{
    const TAstroDocument* document = Document();
    if (drag_ == TDrag::None || !document) return;
    // Movement to the left or upwards counts as positive: pressed at x = 500 and now at 480 gives
    // dx = 20.
    const int32_t dx = press_.x() - screen.x(), dy = press_.y() - screen.y();
    switch (drag_) {
    case TDrag::Rotate:
        Model.RotateDrag(angleAtPress_, dx);
        break;
    case TDrag::Pan:
        Model.PanDrag(document->Image.get(), posXAtPress_, posYAtPress_, dx, dy);
        break;
    case TDrag::Zoom:
        Model.ZoomDrag(zoomAtPress_, dy);
        break;
    case TDrag::None:
        return;
    }
    Redraw();
}

void TForm3d::Pan3DMouseUp(vcl::TMouseButton button, QPoint screen)
{
    // Read before the drag is reset, as the popup test below still needs it.
    const bool panning = drag_ == TDrag::Pan;
    drag_ = TDrag::None;
    // A right click that hardly moved opens the menu; a real pan does not. Pressed at (100, 100),
    // a release at (103, 98) opens it and one at (104, 100) does not. Without a document no drag
    // begins, so that case is let through separately.
    if (button == vcl::mbRight && (panning || !Document()) &&
        std::abs(screen.x() - press_.x()) < kView3dPopupSlack &&
        std::abs(screen.y() - press_.y()) < kView3dPopupSlack)
        Pop3d.Popup(screen.x(), screen.y());
}

void TForm3d::Wheel(int32_t delta, vcl::TShiftState shift)
{
    TAstroDocument* document = Document();
    if (document == nullptr) return;
    // The wheel acts on the document, zooming its view or stepping its display range; the 3D zoom
    // is made by dragging.
    if (GlobalOptions.WheelZooms(shift)) {
        if (delta > 0)
            document->ZoomIn();
        else
            document->ZoomOut();
        return;
    }
    document->StepDisplayRangeByWheel(delta, shift, false);
}

bool TForm3d::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == Pan3D && event->type() == QEvent::Wheel) {
        const auto* wheel = static_cast<QWheelEvent*>(event);
        Wheel(wheel->angleDelta().y(), vcl::ShiftStateOf(wheel->modifiers(), wheel->buttons()));
        // Returning true ends the event here, so the panel does not handle the wheel a second
        // time.
        return true;
    }
    return TToolWindowOf::eventFilter(watched, event);
}

void TForm3d::AngleClick()
{
    TAskOneSetup ask;
    ask.Caption = Translate("Angle") + " ? ";
    ask.Label = "\xC2\xB0";
    ask.Minimum = -360;
    ask.Maximum = 360;
    ask.RealAllowed = true;
    double angle = 0;
    if (!AskPrompts().AskOne(ask, angle)) return;
    // The prompt takes degrees and the model holds radians: 90 becomes about 1.5708.
    Model.Angle = angle * std::numbers::pi / 180;
    Redraw();
}

void TForm3d::StepClick()
{
    TAskTwoSetup ask;
    ask.Caption = Translate("Small and large step ?");
    ask.Minimum1 = ask.Minimum2 = 0.2;
    ask.Maximum1 = ask.Maximum2 = 180;
    // The prompt starts from the current steps, and cancelling leaves both unchanged.
    ask.Start1 = Model.SmallStep;
    ask.Start2 = Model.BigStep;
    double small = 0, big = 0;
    if (!AskPrompts().AskTwo(ask, small, big)) return;
    Model.SmallStep = small;
    Model.BigStep = big;
}

void TForm3d::PaletteClick(int32_t kind)
{
    Model.Palette.SetKind(kind, 0);
    // From now on FollowImagePalette leaves this palette alone, also when another document is
    // taken.
    Model.OwnPalette = true;
    Redraw();
}

void TForm3d::OpenPaletteClick()
{
    TAstroDocument* document = Document();
    if (document == nullptr) return;
    auto* child = dynamic_cast<TMainChild*>(document->View);
    // The view may be absent or of another type, which makes the cast null. A palette that was not
    // loaded leaves OwnPalette as it was.
    if (child == nullptr || !child->LoadPaletteFile(Model.Palette)) return;
    Model.OwnPalette = true;
    Redraw();
}

void TForm3d::SaveToDiskClick()
{
    vcl::TFileDialogParams params;
    params.Filter = "Windows Bitmap  *.bmp|*.bmp";
    params.DefaultExt = "bmp";
    params.OverwritePrompt = true;
    if (!vcl::UiServices().SaveFileDialog(params)) return;
    // Writes the rendered bitmap, so the file has the view's size and carries no status strip.
    if (!SaveBitmap(Model.View, params.FileName, true)) vcl::ShowWriteErrorBox();
}

void TForm3d::SaveSequenceClick()
{
    vcl::TFileDialogParams params;
    params.Filter = "Windows Bitmaps (sequence)  *.bmp|*.bmp";
    params.DefaultExt = "bmp";
    if (!vcl::UiServices().SaveFileDialog(params)) return;
    // Lets the closed dialog disappear from the screen before the long run blocks the event loop.
    QCoreApplication::processEvents();
    vcl::UiServices().SetCursor(vcl::TCursorKind::Wait);
    // The model drives the run and calls back to render and to write a picture. Render is used in
    // place of Redraw, so the screen is not updated for these pictures.
    const bool done = Model.SaveSequence(
        params.FileName, [this] { Render(); },
        [this](const std::string& name) { return SaveBitmap(Model.View, name, true); });
    vcl::UiServices().SetCursor(vcl::TCursorKind::Default);
    if (!done) vcl::ShowWriteErrorBox();
    // View still holds what the run rendered last, so it is rendered anew from the model's present
    // state and shown.
    Redraw();
}

void TForm3d::CopyToClipboardClick()
{
    // The program's own clipboard is emptied first, before the picture goes to the system
    // clipboard.
    if (OVMasterImage != nullptr) OVMasterImage->EmptyClipboard();
    vcl::UiServices().SetClipboardPicture(Model.View);
}

void TForm3d::PrintClick()
{
    const TAstroDocument* document = Document();
    if (document == nullptr) return;
    TFormPrint& print = *FormPrint();
    // The page is made from Picture and not from a document, so the form's document is cleared
    // before it opens.
    print.LastDocument = nullptr;
    print.EdTit.SetText(QString::fromStdString("3D " + document->FilePath));
    if (print.ShowModal() != vcl::mrOk) return;
    print.PrintPage(vcl::Printer(), Picture());
}

void InstallView3dWindow()
{
    // Registers two functions, one that makes the window at the main window's position and one
    // that shows it. The cast to a reference throws if the window given is not a TForm3d.
    ToolWindowMaker<IForm3d>() = {[]() -> IForm3d* {
                                      auto* form = vcl::CreateForm<TForm3d>(vcl::ApplicationMainWindow());
                                      if (const QWidget* main = vcl::ApplicationMainWindow())
                                          form->move(main->pos());
                                      return form;
                                  },
                                  [](IForm3d& w) { dynamic_cast<TForm3d&>(w).ShowToolWindow(); }};
}

} // namespace ov
