/*
 * Shows an enlarged cutout of a document around a position, with a status strip holding a readout
 * and zoom buttons. The state is in Zoom: the handlers for mouse, keys, wheel and menu change its
 * fields and then call RefreshAt, which lets Zoom work out the view for the panel size, updates
 * the readout and repaints. PaintZoom only draws the finished bitmap. Unless pinned, the window
 * changes over to the document the cursor is in. Zoom factor, pointer and aperture sizes are also
 * written to LastValues, from which new windows start.
 */
#include "tools/fZoom.h"

#include "app/HelpTopics.h"
#include "app/commands/TOVMaster.h"
#include "app/commands/TOVMasterImage.h"
#include "base/options/TOVOptions.h"
#include "documents/DocumentResolution.h"
#include "documents/forms/IFormEqualize.h"
#include "documents/uAstroDoc.h"
#include "documents/view/ImaPanel.h"
#include "documents/view/fChild.h"
#include "tools/ToolWindowMaker.h"
#include "tools/fEqualize.h"
#include "tools/fPrint.h"
#include "ui/AskPrompts.h"
#include "ui/MenuHelpers.h"
#include "ui/ScreenScale.h"
#include "ui/Translate.h"
#include "ui/TranslatedText.h"
#include "vcl/Application.h"
#include "vcl/QtInput.h"
#include "vcl/QtUiServices.h"
#include "vcl/TPrinterSetupDialog.h"
#include "vcl/UiServices.h"

#include <QCursor>
#include <QEvent>
#include <QPainter>
#include <QPrinter>
#include <QWheelEvent>

namespace ov {

namespace {

constexpr int32_t kZoomHelp = 304;
constexpr int32_t kZoomPopupSlack = 4;
constexpr int32_t kZoomAppsPopupX = 150;
constexpr int32_t kZoomAppsPopupY = 50;

// A negative value means that nothing has been remembered yet; 0 counts as a remembered value and
// is kept.
int32_t ZoomLastOr(int32_t last, int32_t fallback)
{
    return last >= 0 ? last : fallback;
}

} // namespace

// The status strip is a child of the panel, and the label and buttons are children of the strip.
// Members are initialized in the order of their declaration, so the class has to declare PanZoom
// before PanStatus, and PanStatus before the other three.
TFormZoom::TFormZoom(QWidget* parent)
    : TToolWindowOf(ZoomWindows(), kZoomWindowValues, Sizes(), parent), PanZoom(new THandlePanel(this)),
      PanStatus(new QWidget(PanZoom)), LabStat(new vcl::TLabel(PanStatus)),
      ButZoomUp(new TXMButton(PanStatus)), ButZoomDown(new TXMButton(PanStatus)),
      Zoom(LastValues().Zoom, ZoomLastOr(LastValues().Pointer, zpCross),
           ZoomLastOr(LastValues().Aperture, GlobalOptions.Stars.D_APE),
           ZoomLastOr(LastValues().Gap, GlobalOptions.Stars.R_GAP),
           ZoomLastOr(LastValues().Ring, GlobalOptions.Stars.R_BKG))
{
    resize(360, 300 + PanTop->height());
    setMinimumSize(220, 160);
    PanZoom->EraseBackground = true;
    PanZoom->Color = 0x000000;
    PanZoom->OnPaint = [this](vcl::TComponent*) { PaintZoom(); };
    // The view depends on the panel size, so a resize works it out anew at the unchanged position,
    // after the status strip has been moved to the new bottom edge.
    PanZoom->OnResize = [this](vcl::TComponent*) {
        LayoutStatus();
        RefreshAt(Zoom.PosX, Zoom.PosY);
    };
    PanZoom->OnMouseDown = [this](vcl::TComponent*, vcl::TMouseButton button, vcl::TShiftState, int32_t x,
                                  int32_t y) { PanZoomMouseDown(button, x, y); };
    PanZoom->OnMouseMove = [this](vcl::TComponent*, vcl::TShiftState, int32_t x, int32_t y) {
        PanZoomMouseMove(x, y);
    };
    PanZoom->OnMouseUp = [this](vcl::TComponent*, vcl::TMouseButton button, vcl::TShiftState, int32_t x,
                                int32_t y) { PanZoomMouseUp(button, x, y); };
    PanZoom->installEventFilter(this);
    PanStatus->setAutoFillBackground(true);
    ButZoomUp->SetCaption("+");
    ButZoomUp->setToolTip(TranslatedText("Zoom In"));
    ButZoomUp->OnClick = [this](vcl::TComponent*) { ButZoomUpClick(); };
    ButZoomDown->SetCaption("-");
    ButZoomDown->setToolTip(TranslatedText("Zoom Out"));
    ButZoomDown->OnClick = [this](vcl::TComponent*) { ButZoomDownClick(); };
    BuildMenu();
}

TToolWindowSizes& TFormZoom::Sizes()
{
    static TToolWindowSizes sizes;
    return sizes;
}

// One record for all zoom windows, kept until the program ends. It is read when a window is
// constructed, so a change does not reach windows already open.
TZoomLastValues& TFormZoom::LastValues()
{
    static TZoomLastValues values;
    return values;
}

void TFormZoom::BuildMenu()
{
    // Each row gives the parent item, the item, its caption and its action; a null parent puts the
    // item on the top level. The palette numbers do not follow the menu order, so moving a row
    // must not renumber it. The two 50% items have an empty caption here because FormCreate
    // composes it from a translated part and the percentage.
    BuildPopupMenu(
        PMMenu,
        {
            {nullptr, &Pointer1, "Pointer", nullptr},
            {&Pointer1, &PointerNone, "None", [this] { PointerClick(zpNone); }},
            {&Pointer1, &PointerCross, "Cross", [this] { PointerClick(zpCross); }},
            {&Pointer1, &PointerDot, "Dot", [this] { PointerClick(zpDot); }},
            {&Pointer1, &PointerSep, "-", nullptr},
            {&Pointer1, &PointerCircle, "Circle", [this] { PointerClick(zpCircle); }},
            {&Pointer1, &PointerAnnulus, "Annulus", [this] { PointerClick(zpAnnulus); }},
            {nullptr, &Palette1, "Palette", nullptr},
            {&Palette1, &PalGray, "Gray", [this] { PaletteClick(0); }},
            {&Palette1, &PalNegative, "Negative", [this] { PaletteClick(1); }},
            {&Palette1, &PalSawTooth, "SawTooth", [this] { PaletteClick(6); }},
            {&Palette1, &PalSep, "-", nullptr},
            {&Palette1, &PalColor, "Color", [this] { PaletteClick(2); }},
            {&Palette1, &PalRainbow, "Rainbow", [this] { PaletteClick(4); }},
            {&Palette1, &PalFlame, "Flame", [this] { PaletteClick(3); }},
            {&Palette1, &PalJazz, "Jazz", [this] { PaletteClick(5); }},
            {&Palette1, &PalOpen, "Open ...", [this] { OpenPaletteClick(); }},
            {nullptr, &Visualization1, "Visualization", nullptr},
            {&Visualization1, &Image1, "Image", [this] { VisualizationClick(TZoomVisualization::Image); }},
            {&Visualization1, &MinMax1, "Min ->Max",
             [this] { VisualizationClick(TZoomVisualization::MinMax); }},
            {&Visualization1, &UserDefined1, "User defined",
             [this] { VisualizationClick(TZoomVisualization::UserDefined); }},
            {&Visualization1, &VisSep, "-", nullptr},
            {&Visualization1, &Equ1, "Equalized",
             [this] { VisualizationClick(TZoomVisualization::Equalized); }},
            {&Visualization1, &Equ501, "", [this] { VisualizationClick(TZoomVisualization::Equalized50); }},
            {&Visualization1, &EquGauss1, "Gauss equalized",
             [this] { VisualizationClick(TZoomVisualization::GaussEqualized); }},
            {&Visualization1, &EquGauss501, "",
             [this] { VisualizationClick(TZoomVisualization::GaussEqualized50); }},
            {nullptr, &Sep1, "-", nullptr},
            {nullptr, &CreateNewImage1, "Create new image", [this] { CreateNewImageClick(); }},
            {nullptr, &CopyToClipboard1, "Copy to clipboard", [this] { CopyToClipboardClick(); }},
            {nullptr, &Print1, "Print", [this] { PrintClick(); }},
            {nullptr, &Sep2, "-", nullptr},
            {nullptr, &Help1, "Help", [] { ShowHelpContext(kZoomHelp); }},
        });
    // The check marks are read from Zoom each time the menu opens, so code that changes the
    // pointer or the visualization need not update the menu.
    PMMenu.OnPopup = [this] {
        const struct
        {
            vcl::TMenuItem* item;
            int32_t kind;
        } pointers[] = {{&PointerNone, zpNone},
                        {&PointerCross, zpCross},
                        {&PointerDot, zpDot},
                        {&PointerCircle, zpCircle},
                        {&PointerAnnulus, zpAnnulus}};
        for (const auto& p : pointers)
            p.item->SetChecked(Zoom.PointerKind == p.kind);
        const struct
        {
            vcl::TMenuItem* item;
            TZoomVisualization v;
        } visualizations[] = {{&Image1, TZoomVisualization::Image},
                              {&MinMax1, TZoomVisualization::MinMax},
                              {&UserDefined1, TZoomVisualization::UserDefined},
                              {&Equ1, TZoomVisualization::Equalized},
                              {&Equ501, TZoomVisualization::Equalized50},
                              {&EquGauss1, TZoomVisualization::GaussEqualized},
                              {&EquGauss501, TZoomVisualization::GaussEqualized50}};
        for (const auto& v : visualizations)
            v.item->SetChecked(Zoom.Visualization == v.v);
    };
}

void TFormZoom::FormCreate()
{
    SetCompactFont(GlobalOptions.Misc.BigFonts);
    Equ501.SetCaption(TranslatedText("Equalized") + QStringLiteral(" 50%"));
    EquGauss501.SetCaption(TranslatedText("Gauss equalized") + QStringLiteral(" 50%"));
    StartFrame(*PanZoom);
}

void TFormZoom::SetCompactFont(bool big)
{
    QFont font = LabStat->font();
    font.setPointSize(big ? 9 : 8);
    LabStat->setFont(font);
}

// Changes of other documents are ignored. Zoom is told of the change, but RefreshAt is not called
// from here.
void TFormZoom::ImageChanged(TAstroDocument* document)
{
    if (document == Document()) Zoom.ImageChanged();
}

void TFormZoom::SetDocument(TAstroDocument* document, bool force)
{
    if (!TakeDocument(document, force)) return;
    // The palette has to be taken before the refresh, or the first picture of the new document
    // would be built without it. A null document skips this step but is still refreshed.
    if (document != nullptr) Zoom.TakePalette(*document);
    RefreshAt(Zoom.PosX, Zoom.PosY);
}

// For the document already shown, a key takes precedence over the position, and a negative x means
// that there is no position to follow. For another document the palette flag and the key are not
// used: the window moves over to it if it is not pinned and x is valid.
void TFormZoom::ZoomFollowCursor(TAstroDocument* document, int32_t x, int32_t y, bool paletteChanged,
                                 int32_t key)
{
    if (document == nullptr) return;
    if (document == Document()) {
        if (paletteChanged) Zoom.TakePalette(*document);
        if (key != 0)
            HandleKey(key, {});
        else if (x >= 0)
            RefreshAt(x, y);
        return;
    }
    if (IsPinned() || x < 0) return;
    // The position is stored first because SetDocument refreshes at Zoom.PosX and Zoom.PosY. In
    // the reverse order the new document would first appear at the old position.
    Zoom.PosX = x;
    Zoom.PosY = y;
    SetDocument(document, true);
}

void TFormZoom::ClearContent()
{
    RefreshAt(Zoom.PosX, Zoom.PosY);
}

// The common end of nearly every change in this window. Zoom.Refresh has to come first, since the
// readout and the bitmap used afterwards are taken from Zoom.
void TFormZoom::RefreshAt(int32_t x, int32_t y)
{
    Zoom.Refresh(Document(), x, y, PanZoom->width(), PanZoom->height());
    LabStat->setText(QString::fromStdString(Zoom.Readout));
    LabStat->repaint();
    PanZoom->Repaint();
}

// Gives the picture area without the status strip, black where the bitmap does not reach. PaintTop
// gets the full panel height, as in PaintZoom, so the image sits where it does on screen.
QImage TFormZoom::Picture() const
{
    QImage picture(PanZoom->width(), PanZoom->height() - kZoomStatusHeight, QImage::Format_RGB32);
    picture.fill(Qt::black);
    if (Zoom.View.Bitmap != nullptr) {
        // The painter lives in this inner block so that it has finished with the picture before
        // the picture is returned.
        QPainter painter(&picture);
        painter.drawImage(0, Zoom.PaintTop(PanZoom->height()), vcl::ImageOfBitmap(*Zoom.View.Bitmap));
    }
    return picture;
}

void TFormZoom::PaintZoom()
{
    // Without a bitmap nothing is drawn and the panel keeps its black background.
    if (Zoom.View.Bitmap == nullptr) return;
    PanZoom->Canvas().Draw(0, Zoom.PaintTop(PanZoom->height()), vcl::ImageOfBitmap(*Zoom.View.Bitmap));
}

void TFormZoom::LayoutStatus()
{
    const int32_t w = PanZoom->width();
    PanStatus->setGeometry(0, PanZoom->height() - kZoomStatusHeight, w, kZoomStatusHeight);
    // For a strip 20 high and a panel 300 wide, side is 18, the minus button starts at 281 and the
    // plus button at 262. With both shown the label is 300 - 4 - 40 = 256 wide and ends at 258, 4
    // pixels before the plus button.
    const int32_t side = kZoomStatusHeight - 2;
    ButZoomDown->setGeometry(w - side - 1, 1, side, side);
    ButZoomUp->setGeometry(w - 2 * side - 2, 1, side, side);
    const TZoomButtons shown = ZoomButtonsShown(w);
    ButZoomUp->setVisible(shown.ZoomUp);
    ButZoomDown->setVisible(shown.ZoomDown);
    // The status text ends where the zoom buttons shown begin.
    const int32_t buttons = shown.ZoomUp ? 2 * side + 4 : shown.ZoomDown ? side + 3 : 0;
    // The lower limit of 0 keeps the width from turning negative on a very narrow panel.
    LabStat->setGeometry(2, 1, std::max(w - 4 - buttons, 0), kZoomStatusHeight - 2);
}

// Sets a factor that new windows will also start with. An unchanged factor returns at once,
// without remembering or refreshing; HandleKey has to allow for this.
void TFormZoom::SetZoom(int32_t zoom)
{
    if (zoom == Zoom.Zoom) return;
    Zoom.Zoom = zoom;
    LastValues().Zoom = zoom;
    RefreshAt(Zoom.PosX, Zoom.PosY);
}

void TFormZoom::HandleKey(int32_t key, vcl::TShiftState shift)
{
    TAstroDocument* document = Document();
    // Zoom.HandleKey may change the factor itself, so the old one is saved before the call.
    const int32_t zoom = Zoom.Zoom;
    switch (Zoom.HandleKey(document, key, shift)) {
    case TZoomView::krPopup: {
        // A menu opened by key appears at a fixed point of the window, because the mouse may be
        // anywhere.
        const QPoint at = mapToGlobal(QPoint(kZoomAppsPopupX, kZoomAppsPopupY));
        PopupAt(at.x(), at.y());
        break;
    }
    case TZoomView::krRollUp:
        RollUpStep();
        break;
    case TZoomView::krCopyCut:
        vcl::UiServices().SetClipboardPicture(Zoom.CutBitmap);
        break;
    case TZoomView::krZoomed: {
        // The key's factor is remembered for new windows as the buttons' is.
        const int32_t stepped = Zoom.Zoom;
        // The old factor is put back first because SetZoom does nothing when the factor is already
        // set. If a key went from 4 to 8, Zoom.Zoom returns to 4 here and SetZoom(8) then
        // remembers the factor and refreshes.
        Zoom.Zoom = zoom;
        SetZoom(stepped);
        break;
    }
    case TZoomView::krRefresh:
        RefreshAt(Zoom.PosX, Zoom.PosY);
        break;
    default:
        break;
    }
}

// Each key that arrives here is marked as used, including those HandleKey does nothing with, and
// the base handler is not called.
void TFormZoom::FormKeyDown(int32_t& key, vcl::TShiftState shift)
{
    if (key == 0) return;
    HandleKey(key, shift);
    key = 0;
}

// The starting point, position and zoom step are saved so that each move is worked out from the
// start of the drag. Adding up small moves instead would lose the remainder of every integer
// division.
void TFormZoom::PanZoomMouseDown(vcl::TMouseButton button, int32_t x, int32_t y)
{
    dragging_ = true;
    dragButton_ = button;
    startX_ = x;
    startY_ = y;
    startPosX_ = Zoom.PosX;
    startPosY_ = Zoom.PosY;
    startStep_ = ZoomStep(Zoom.Zoom);
}

void TFormZoom::PanZoomMouseMove(int32_t x, int32_t y)
{
    if (!dragging_) return;
    if (dragButton_ == vcl::mbMiddle) {
        // Not remembered for new windows: a drag is a quick look.
        Zoom.Zoom = ZoomDragged(startStep_, y - startY_);
    } else {
        // With the left button the image follows the mouse: at zoom 8, dragging 24 pixels to the
        // right lowers PosX by 3. The right button always divides by 2, so the same drag moves 12
        // positions and crosses the image faster.
        const int32_t d = dragButton_ == vcl::mbRight ? 2 : Zoom.Zoom;
        Zoom.PosX = startPosX_ - (x - startX_) / d;
        // The sign differs from the line above because screen y grows downwards while PosY grows
        // upwards: dragging down raises PosY.
        Zoom.PosY = startPosY_ + (y - startY_) / d;
    }
    RefreshAt(Zoom.PosX, Zoom.PosY);
}

void TFormZoom::PanZoomMouseUp(vcl::TMouseButton button, int32_t x, int32_t y)
{
    dragging_ = false;
    // A right drag moves the view, so the menu opens only if the mouse ended less than 4 pixels
    // from the press in both directions. An offset of 3 still counts as a click, one of 4 does
    // not.
    if (button == vcl::mbRight && std::abs(x - startX_) < kZoomPopupSlack &&
        std::abs(y - startY_) < kZoomPopupSlack) {
        const QPoint at = QCursor::pos();
        PopupAt(at.x(), at.y());
    }
}

void TFormZoom::PopupAt(int32_t x, int32_t y)
{
    PMMenu.Popup(x, y);
}

void TFormZoom::Wheel(int32_t delta, vcl::TShiftState shift)
{
    TAstroDocument* document = Document();
    // Without a document the wheel does nothing at all, not even change the zoom factor.
    if (document == nullptr || delta == 0) return;
    if (GlobalOptions.WheelZooms(shift)) {
        SetZoom(ZoomStepped(Zoom.Zoom, delta > 0));
        return;
    }
    // In this mode Ctrl is removed before the document sees the keys, so it does not affect how
    // the display range is stepped. shift is a copy, so the caller's state stays as it was.
    if (GlobalOptions.WheelZoomMode) shift.Exclude(vcl::ssCtrl);
    document->StepDisplayRangeByWheel(delta, shift, false);
}

bool TFormZoom::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == PanZoom && event->type() == QEvent::Wheel) {
        const auto* wheel = static_cast<QWheelEvent*>(event);
        Wheel(wheel->angleDelta().y(), vcl::ShiftStateOf(wheel->modifiers(), wheel->buttons()));
        // The event ends here, so the panel does not handle the wheel a second time.
        return true;
    }
    return TToolWindowOf::eventFilter(watched, event);
}

// Circle and annulus ask for their sizes first, and a cancelled prompt returns before anything is
// changed, so the former pointer stays. The other kinds take effect at once.
void TFormZoom::PointerClick(int32_t kind)
{
    if (kind == zpCircle) {
        TAskOneSetup ask{.Caption = Translate("Aperture") + " ?",
                         .Minimum = 3,
                         .Maximum = 99,
                         .Start = static_cast<double>(Zoom.Aperture),
                         .Remember = false};
        double aperture = 0;
        if (!AskPrompts().AskOne(ask, aperture)) return;
        Zoom.FixedBackground = 0;
        Zoom.Aperture = static_cast<int32_t>(aperture);
        LastValues().Aperture = Zoom.Aperture;
    } else if (kind == zpAnnulus) {
        TAskManySetup ask{.Caption = Translate("Aperture, Gap, Background") + "?",
                          .Fields = {{static_cast<double>(Zoom.Aperture), 3, 99, 1, true},
                                     {static_cast<double>(Zoom.Gap), 1, 20, 1, true},
                                     {static_cast<double>(Zoom.Ring), 1, 99, 1, true}},
                          .Remember = false};
        std::vector<double> values;
        // The size is checked before the three values are read by index; a shorter answer is
        // treated like a cancel.
        if (!AskPrompts().AskMany(ask, values) || values.size() < 3) return;
        Zoom.Aperture = static_cast<int32_t>(values[0]);
        Zoom.Gap = static_cast<int32_t>(values[1]);
        Zoom.Ring = static_cast<int32_t>(values[2]);
        LastValues().Aperture = Zoom.Aperture;
        LastValues().Gap = Zoom.Gap;
        LastValues().Ring = Zoom.Ring;
    }
    Zoom.PointerKind = kind;
    LastValues().Pointer = kind;
    RefreshAt(Zoom.PosX, Zoom.PosY);
}

void TFormZoom::PaletteClick(int32_t kind)
{
    int32_t bands = 0;
    // Only kind 6 needs a number of cycles; the other kinds pass 0 bands. Cancelling the question
    // keeps the present palette.
    if (kind == 6) {
        TAskOneSetup ask{.Caption = Translate("Cycles") + " ?",
                         .Minimum = 2,
                         .Maximum = 50,
                         .Start = 4,
                         .Remember = false};
        double cycles = 0;
        if (!AskPrompts().AskOne(ask, cycles)) return;
        bands = static_cast<int32_t>(cycles);
    }
    Zoom.Cut.SetPaletteKind(kind, bands);
    Zoom.OwnPalette = true;
    RefreshAt(Zoom.PosX, Zoom.PosY);
}

void TFormZoom::OpenPaletteClick()
{
    TAstroDocument* document = Document();
    if (document == nullptr) return;
    auto* child = dynamic_cast<TMainChild*>(document->View);
    // The file is loaded through the document's own window, but into the palette of this zoom
    // window. OwnPalette is set only after a successful load, so a cancel leaves the former state.
    if (child == nullptr || !child->LoadPaletteFile(Zoom.Cut.Visu.Palette)) return;
    Zoom.OwnPalette = true;
    RefreshAt(Zoom.PosX, Zoom.PosY);
}

void TFormZoom::VisualizationClick(TZoomVisualization visualization)
{
    if (visualization == TZoomVisualization::UserDefined) {
        // The range dialog works on Zoom.Cut and gets this function to redraw the zoom picture
        // while it is open.
        const auto redraw = [this] { RefreshAt(Zoom.PosX, Zoom.PosY); };
        // Any result other than OK leaves the visualization as it was. The limits are fetched from
        // the form only after OK and before the refresh below, which needs them.
        if (AskVisualizationRange(Document(), false, Zoom.Cut, redraw, true) != vcl::mrOk) return;
        if (auto* form = dynamic_cast<TFormEqualize*>(vcl::TFormFactory<IFormEqualize>::Ensure()))
            form->GetValues(Zoom.UserLow, Zoom.UserHigh, Zoom.UserMode, Zoom.UserKind);
    }
    Zoom.Visualization = visualization;
    RefreshAt(Zoom.PosX, Zoom.PosY);
}

void TFormZoom::CreateNewImageClick()
{
    // With no document of its own the window falls back on the active one.
    TAstroDocument* document = Document() != nullptr ? Document() : ActiveDocument();
    if (document == nullptr || OVMasterImage == nullptr) return;
    // The corners are inclusive, hence the -1: a cutout starting at 100 and 50 wide ends at 149.
    OVMasterImage->CropToRect(Zoom.CutLeft, Zoom.CutBottom, Zoom.CutLeft + Zoom.CutWidth - 1,
                              Zoom.CutBottom + Zoom.CutHeight - 1, document, true);
}

void TFormZoom::CopyToClipboardClick()
{
    if (OVMasterImage != nullptr) OVMasterImage->EmptyClipboard();
    // This copies the picture as displayed, whereas the copy key in HandleKey takes
    // Zoom.CutBitmap.
    if (Zoom.View.Bitmap != nullptr) vcl::UiServices().SetClipboardPicture(*Zoom.View.Bitmap);
}

void TFormZoom::PrintClick()
{
    const TAstroDocument* document = Document();
    if (document == nullptr) return;
    TFormPrint& print = *FormPrint();
    print.LastDocument = nullptr;
    // Names the cutout by its two inclusive corners: left 100, bottom 40, width 50 and height 30
    // give "Zoom [100,40][149,69] " followed by the file path.
    const std::string title = "Zoom [" + std::to_string(Zoom.CutLeft) + "," + std::to_string(Zoom.CutBottom) +
                              "][" + std::to_string(Zoom.CutLeft + Zoom.CutWidth - 1) + "," +
                              std::to_string(Zoom.CutBottom + Zoom.CutHeight - 1) + "] " + document->FilePath;
    print.EdTit.SetText(QString::fromStdString(title));
    if (print.ShowModal() != vcl::mrOk) return;
    // Prints the cutout bitmap and not the enlarged view, and only after the dialog was closed
    // with OK.
    print.PrintPage(vcl::Printer(), vcl::ImageOfBitmap(Zoom.CutBitmap));
}

void InstallZoomWindow()
{
    // Registers how a zoom window is created and how it is shown. A new form starts at the main
    // window's position if there is one. The show function accepts only a TFormZoom; the reference
    // cast throws for any other class behind the interface.
    ToolWindowMaker<IFormZoom>() = {[]() -> IFormZoom* {
                                        auto* form = vcl::CreateForm<TFormZoom>(vcl::ApplicationMainWindow());
                                        if (const QWidget* main = vcl::ApplicationMainWindow())
                                            form->move(main->pos());
                                        return form;
                                    },
                                    [](IFormZoom& w) { dynamic_cast<TFormZoom&>(w).ShowToolWindow(); }};
}

} // namespace ov
