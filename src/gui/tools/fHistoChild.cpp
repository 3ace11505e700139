/*
 * Draws the followed document's histogram in a docked window and turns slider, button, menu, mouse
 * and wheel input into changes of its shown interval and display. SetDocument makes a
 * THistoStretchView for a new document; the handlers pass input to that view, and the sliders and
 * picture are then brought up to date from it. view_ may be null, in which case range_ and the
 * last levels stand in for it. The level, type and curve buttons ask ControlsAct first. LayoutBody
 * has to size the bitmap before DrawHistogram can paint, and the view's bin count follows from the
 * same width.
 */
#include "tools/fHistoChild.h"

#include "app/HelpTopics.h"
#include "app/commands/TOVMaster.h"
#include "app/commands/TOVMasterImage.h"
#include "base/Colors.h"
#include "base/image/TAImage.h"
#include "documents/DocumentResolution.h"
#include "documents/uAstroDoc.h"
#include "documents/view/ImaPanel.h"
#include "tools/HistoViewCommands.h"
#include "tools/ToolWindowMaker.h"
#include "ui/AskPrompts.h"
#include "ui/ScreenScale.h"
#include "ui/Translate.h"
#include "ui/TranslatedText.h"
#include "vcl/Application.h"
#include "vcl/QtColors.h"
#include "vcl/QtInput.h"
#include "vcl/TCanvas.h"

#include <QCursor>
#include <QEvent>
#include <QWheelEvent>

namespace ov {

namespace {

constexpr int32_t kHistoChildHelp = 302;
// Unscaled pixels: LayoutBody passes both limits through ScaleByDpi before LayoutHistoChild sees
// them.
constexpr int32_t kHistoChildMaxWidth = 1960;
constexpr int32_t kHistoChildMaxHeight = 1080;
// The weight of the text colour in the dim labels' blend with the face.
constexpr int32_t kHistoChildDimLabelWeight = 188;

} // namespace

// Members are initialised in the header's declaration order, so PanBody and PnBottom must stay
// declared ahead of the widgets that take them as parent. Qt deletes the children with their
// parents, which is why nothing here is deleted by hand. No document is followed yet, so view_ is
// null while the handlers are being connected.
TFormHistoChild::TFormHistoChild(QWidget* parent)
    : TToolWindowOf(HistogramWindows(), kHistogramWindowValues, Sizes(), parent), PanBody(new QWidget(this)),
      PnHist(new THistogramPanel(PanBody)), TBMax(new TMXTrack(PanBody)), TBMin(new TMXTrack(PanBody)),
      PnBottom(new QWidget(PanBody)), LabBit(new vcl::TLabel(PnBottom)), ButBit(new TBiButton(PnBottom)),
      LabExp(new vcl::TLabel(PnBottom)), ButExp(new TBiButton(PnBottom)), LabEqu(new vcl::TLabel(PnBottom)),
      ButGau(new TXMButton(PnBottom)), LabLum(new vcl::TLabel(PnBottom)), ButLum(new TBiButton(PnBottom)),
      LabCntr(new vcl::TLabel(PnBottom)), ButCntr(new TBiButton(PnBottom)),
      LabCurves(new vcl::TLabel(PnBottom)), ButCurve(new TXMButton(PnBottom)),
      ButCurvePoints(new TBiButton(PnBottom)), ShapeStats(new QFrame(PnBottom)),
      LabVal(new THistoValueLabel(PnBottom)), LabCount(new THistoValueLabel(PnBottom)),
      ButSplitRGB(new TXMButton(PnBottom))
{
    // PanTop's height is added on top, so the space left for the histogram does not depend on how
    // tall PanTop is.
    resize(420, 263 + PanTop->height());
    setMinimumSize(265, 112 + PanTop->height());
    marker_ = MakeCurveMarker();
    Split = LastSplit();
    // Both sliders run over the same scale, 0 to kSliderMax, which lets SyncSliders set them
    // straight from the view's SliderPositions.
    for (TMXTrack* track : {TBMax, TBMin}) {
        track->SetMinValue(0);
        track->SetMaxValue(THistoStretchView::kSliderMax);
        track->Increment = 50;
    }
    TBMin->OnChange = [this](vcl::TComponent*) { TBMinChange(); };
    TBMax->OnChange = [this](vcl::TComponent*) { TBMaxChange(); };
    ButBit->OnButtonClick = [this](vcl::TComponent*) { ButBitClick(); };
    ButExp->OnButtonClick = [this](vcl::TComponent*) { ButExpClick(); };
    // One callback serves both halves of the button; UpPressed tells inside the callback which
    // half it was.
    ButLum->OnButtonClick = [this](vcl::TComponent*) { ButLumDownClick(ButLum->UpPressed()); };
    ButCntr->OnButtonClick = [this](vcl::TComponent*) { ButCntDownClick(ButCntr->UpPressed()); };
    ButCurvePoints->OnButtonClick = [this](vcl::TComponent*) { ButCurvePointsClick(); };
    // Shares its place with ButCurve. TakeDocumentView shows one of the two, according to whether
    // the document has a user curve.
    ButCurvePoints->setVisible(false);
    ButCurve->OnClick = [this](vcl::TComponent*) { ButCurveClick(); };
    ButGau->OnClick = [this](vcl::TComponent*) {
        const QPoint corner = ButGau->mapToGlobal(QPoint(0, ButGau->height()));
        PMEqu.Popup(corner.x(), corner.y());
    };
    ButSplitRGB->setToolTip(TranslatedText("Split RGB"));
    ButSplitRGB->SetCaption("RGB");
    ButSplitRGB->OnClick = [this](vcl::TComponent*) { ButSplitRGBClick(); };
    LabVal->OnClick = [this](vcl::TComponent*) { LabValClick(); };
    LabCount->OnClick = [this](vcl::TComponent*) { LabValClick(); };
    LabBit->setText(QStringLiteral("8 BIT"));
    LabEqu->setText(QStringLiteral("EQU"));
    LabLum->setText(QStringLiteral("LUM"));
    LabCntr->setText(QStringLiteral("CNT"));
    LabCurves->setText(QStringLiteral("CRV"));
    LabVal->setText(QStringLiteral("ADU = 0"));
    LabCount->setText(QStringLiteral("CNT = 0"));
    ShapeStats->setFrameShape(QFrame::Box);
    // The casts give the braced list a single element type; it could not be deduced from a mix of
    // label classes.
    for (vcl::TLabel* label : {LabBit, LabExp, LabEqu, LabLum, LabCntr, LabCurves,
                               static_cast<vcl::TLabel*>(LabVal), static_cast<vcl::TLabel*>(LabCount)}) {
        QFont font = label->font();
        font.setPointSize(8);
        label->setFont(font);
    }

    // The two save actions dereference Document() without a test. They rely on PMMenuPopup, which
    // disables their items when no document is followed.
    const struct
    {
        vcl::TMenuItem* item;
        const char* caption;
        std::function<void()> action;
    } menu[] = {
        {&OpenTrf, "Open transfer function", [this] { OpenTransferFunction(); }},
        {&SaveTrf, "Save transfer function", [this] { SaveTransferFunctionOf(*Document()); }},
        {&CopyTrf, "Copy transfer function", [this] { CopyTransferFunction(); }},
        {&SplitRGB1, "Split RGB", [this] { ButSplitRGBClick(); }},
        {&SaveText, "Save as text", [this] { SaveHistogramTextOf(*Document()); }},
        {&CopyClip, "Copy to clipboard",
         [this] {
             // Without OVMasterImage the picture is still copied; only this step ahead of the copy
             // is left out.
             if (OVMasterImage != nullptr) OVMasterImage->EmptyClipboard();
             CopyHistogramPicture(PnHist->Bitmap);
         }},
        {&HistoStretch1, "Histogram stretch", [this] { HistoStretchClick(); }},
        {&MenuHelp, "Help", [] { ShowHelpContext(kHistoChildHelp); }},
    };
    for (const auto& m : menu) {
        m.item->SetCaption(TranslatedText(m.caption));
        // The action is copied into the handler because the menu array is local and gone once the
        // constructor returns.
        m.item->OnClick = [action = m.action](vcl::TComponent*) { action(); };
        PMMenu.Items().Add(m.item);
    }
    PMMenu.OnPopup = [this] { PMMenuPopup(); };
    FillEqualisationMenu(PMEqu, {&Equalized, &Equalized50, &GaussEqualized, &GaussEqualized50},
                         [this](int32_t type) { ChooseEqualisation(type); });

    // Without tracking, Qt reports moves only while a button is held, and the value and count
    // labels would not follow the bare pointer.
    PnHist->setMouseTracking(true);
    PnHist->OnMouseDown = [this](vcl::TComponent*, vcl::TMouseButton button, vcl::TShiftState, int32_t x,
                                 int32_t y) { PnHistMouseDown(button, x, y); };
    PnHist->OnMouseMove = [this](vcl::TComponent*, vcl::TShiftState, int32_t x, int32_t y) {
        PnHistMouseMove(x, y);
    };
    PnHist->OnMouseUp = [this](vcl::TComponent*, vcl::TMouseButton button, vcl::TShiftState, int32_t x,
                               int32_t y) { PnHistMouseUp(button, x, y); };
    // Lets eventFilter see PanBody's resizes and the wheel over either widget without subclassing
    // them.
    PanBody->installEventFilter(this);
    PnHist->installEventFilter(this);
}

TFormHistoChild::~TFormHistoChild() = default;

// Static because the constructor hands it to the base class before any member of this class
// exists. All windows of this class share the one record.
TToolWindowSizes& TFormHistoChild::Sizes()
{
    static TToolWindowSizes sizes;
    return sizes;
}

// Lasts for the run of the program: ButSplitRGBClick writes it and the constructor reads it.
// Windows already open keep their own Split.
bool& TFormHistoChild::LastSplit()
{
    static bool split = false;
    return split;
}

// LayoutBody comes last, as it measures PanBody and PanTop after StartFrame has dealt with the
// frame.
void TFormHistoChild::FormCreate()
{
    ApplyLabelColours();
    StartFrame(*PanBody);
    LayoutBody();
}

// Reads the system colours afresh at each call, so calling it again is all a change of theme
// needs. LabVal and LabCount are left out and keep the full text colour.
void TFormHistoChild::ApplyLabelColours()
{
    const TColor dim = ColorBlend(vcl::SysColor(vcl::clWindowText), vcl::SysColor(vcl::clBtnFace),
                                  kHistoChildDimLabelWeight);
    for (vcl::TLabel* label : {LabBit, LabLum, LabCntr, LabExp, LabEqu, LabCurves}) {
        QPalette palette = label->palette();
        palette.setColor(QPalette::WindowText, vcl::ToQColor(dim));
        label->setPalette(palette);
    }
}

void TFormHistoChild::changeEvent(QEvent* event)
{
    // Setting a label's palette raises this event on the label, not on this window, so the call
    // does not come back here.
    if (event->type() == QEvent::PaletteChange) ApplyLabelColours();
    TToolWindowOf::changeEvent(event);
}

// With no document this and the two methods below return what DocumentClosed saved. Until a
// followed document has been closed that is the header's starting values: 0 to 65535 with type 0.
float TFormHistoChild::DisplayLow() const
{
    return Document() != nullptr ? Document()->DisplayLow() : lastLow_;
}

float TFormHistoChild::DisplayHigh() const
{
    return Document() != nullptr ? Document()->DisplayHigh() : lastHigh_;
}

int32_t TFormHistoChild::DisplayType() const
{
    return Document() != nullptr ? Document()->DisplayMode() : lastType_;
}

// The view's interval goes first because range_ is written only when a view is made or cleared and
// by HistoStretchClick. While a view exists, range_ may lag behind it.
THistoChildView TFormHistoChild::ViewRange() const
{
    return view_ ? THistoChildView{view_->Range, view_->Low} : range_;
}

// Current() is one pointer for the whole program, so an open stretch dialog stops these controls
// even when it works on another document than the one followed here.
bool TFormHistoChild::ControlsAct() const
{
    return view_ != nullptr && TFormHistoFilter::Current() == nullptr;
}

void TFormHistoChild::SetDocument(TAstroDocument* document, bool force, bool histogram)
{
    // Notifications sent while the view is changing the display can lead back here.
    // NormalizeDocument sets the flag for that reason and lets its caller do the refresh once at
    // the end.
    if (view_ && view_->Updating) return;
    // Has to be read before TakeDocument, which can change what Document() returns.
    const bool changed = document != Document();
    if (!TakeDocument(document, force)) return;
    // A refresh for the same document keeps its view, and with it the shown interval and a drag
    // under way. A new view is made only for another document or when there is none.
    if (document != nullptr && (changed || !view_)) TakeDocumentView(*document);
    // The RGB button and the read-out depend on the document and on whether its image is in
    // colour, so the bottom bar is placed again.
    if (document != nullptr) LayoutBottom();
    // Counting the pixels is left out when the caller passes false; the sliders and the picture
    // are refreshed either way.
    if (view_ && histogram) view_->ComputeHistogram();
    SyncSliders();
    DrawHistogram();
    PanTop->Repaint();
}

void TFormHistoChild::TakeDocumentView(TAstroDocument& document)
{
    // Must come before view_ is replaced: ViewRange still reads the interval of the earlier view
    // here, or range_ if there is none. The new interval is worked out from that one, the pin
    // state and the document's levels.
    range_ = HistoChildReRange(ViewRange(), IsPinned(), document.DisplayLow(), document.DisplayHigh(),
                               document.IsRealValued(), document.Image->Maximum);
    view_ = std::make_unique<THistoStretchView>(document);
    view_->ToolWindow = true;
    // Capturing this is sound because the window owns the view through view_, so the callback
    // cannot outlive it.
    view_->Redraw = [this] { DrawHistogram(); };
    view_->Range = range_.Range;
    view_->Low = range_.Low;
    const int32_t type = document.DisplayMode();
    // Types from 1000 up are not kept: 999 would be stored as 999, 1000 as 0.
    view_->SavedKind = type >= 1000 ? 0 : type;
    // The number of bins depends on the panel's width. LayoutBody sets it again whenever that size
    // changes, and it has to be set before the histogram is counted.
    view_->SetBins(HistoChildBins(PnHist->width()));
    LabBit->setText(QString::fromStdString(view_->BitLabel()));
    const bool userCurve = type == kUserCurveKind;
    ButCurvePoints->setVisible(userCurve);
    ButCurve->setVisible(!userCurve);
    // The fresh view has no drag under way, so a hand cursor left by the earlier one is taken
    // back.
    PnHist->setCursor(Qt::ArrowCursor);
}

// The levels and type are copied before the base class lets go of the document, since afterwards
// there is nothing to read them from. The closing of a document that is not followed is ignored.
void TFormHistoChild::DocumentClosed(TAstroDocument* document)
{
    if (document == nullptr || document != Document()) return;
    lastLow_ = document->DisplayLow();
    lastHigh_ = document->DisplayHigh();
    lastType_ = document->DisplayMode();
    TToolWindowOf::DocumentClosed(document);
}

void TFormHistoChild::ClearContent()
{
    // Saved before the reset, so the empty window goes on showing the same axis and
    // TakeDocumentView can start from this interval for the next document.
    if (view_) range_ = {view_->Range, view_->Low};
    view_.reset();
    DrawHistogram();
}

void TFormHistoChild::SyncSliders()
{
    if (!view_) return;
    int32_t minPos = 0, maxPos = 0;
    view_->SliderPositions(minPos, maxPos);
    // SetValue can fire OnChange. Without the flag the change handlers would send the whole-number
    // positions back to the view and coarsen levels that nobody touched.
    slidersSettable_ = false;
    TBMax->SetValue(maxPos);
    TBMin->SetValue(minPos);
    slidersSettable_ = true;
}

// Paints into the panel's bitmap and then has the panel repaint. The background and axis come from
// ViewRange and are drawn without a view too; bars, curve and labels need one.
void TFormHistoChild::DrawHistogram()
{
    QImage& bitmap = PnHist->Bitmap;
    const int32_t w = bitmap.width(), h = bitmap.height();
    // Also covers a bitmap that has not been allocated yet, whose width and height are 0.
    if (w < 4 || h < 4) return;
    vcl::TCanvas canvas(bitmap);
    DrawHistogramBackground(canvas, w, h, false);
    const THistoChildView range = ViewRange();
    DrawHistogramAxis(canvas, w, h, range.Range, range.Low);
    if (view_) {
        const TAImage& image = *view_->Document.Image;
        const bool colour = image.IsColor();
        const bool split = colour && Split;
        DrawHistogramBars(canvas, view_->MainCounts, view_->RedCounts, view_->BlueCounts, image.PixelCount(),
                          view_->Bins, w, h, colour, split);
        if (split) DrawTransferCurveStrips(canvas, image, w, h, range.Range, range.Low);
        const bool userCurve = image.CurveKind() == kUserCurveKind;
        // The strips take the place of the single curve in split mode, except that a user curve is
        // drawn as well. This call fills markers_, the points PnHistMouseDown offers to the view
        // for grabbing, so skipping it for a user curve would leave nothing current to grab.
        if (!split || userCurve)
            DrawTransferCurve(canvas, image, marker_, w, h, range.Range, range.Low, split, markers_);
        LabExp->setText(QString::fromStdString(view_->TypeLabel()));
        LabBit->setText(QString::fromStdString(view_->BitLabel()));
        // The curve kind may have been changed elsewhere, so each redraw puts ButCurve back once
        // the user curve is gone.
        if (!userCurve) {
            ButCurvePoints->setVisible(false);
            ButCurve->setVisible(true);
        }
    }
    PnHist->Repaint();
}

void TFormHistoChild::LayoutBody()
{
    const int32_t slider = ScaleByDpi(20);
    const int32_t left = ScaleByDpi(8);
    const int32_t bottom = ScaleByDpi(26);
    const THistoChildLayout layout =
        LayoutHistoChild(PanBody->width(), PanBody->height(), PanTop->height(), slider, bottom, left,
                         ScaleByDpi(kHistoChildMaxWidth), ScaleByDpi(kHistoChildMaxHeight));
    TBMax->setGeometry(left, 0, layout.Width, slider);
    PnHist->setGeometry(left, layout.PanelTop, layout.Width, layout.PanelHeight);
    TBMin->setGeometry(left, layout.MinSliderTop, layout.Width, slider);
    PnBottom->setVisible(layout.BottomShown);
    PnBottom->setGeometry(0, layout.BottomTop, PanBody->width(), bottom);
    const QSize panel = PnHist->size();
    // A new bitmap is made only for a new, non-empty size. Its pixels are undefined until the
    // DrawHistogram at the end paints them, and the bins follow the width, so the counts have to
    // be taken again first.
    if (PnHist->Bitmap.size() != panel && panel.width() > 0 && panel.height() > 0) {
        PnHist->Bitmap = QImage(panel, QImage::Format_RGB32);
        if (view_) {
            view_->SetBins(HistoChildBins(panel.width()));
            view_->ComputeHistogram();
        }
    }
    LayoutBottom();
    DrawHistogram();
}

// Places the controls from left to right and the RGB button and read-out from the right edge, then
// hides what would overlap. In unscaled pixels LabBit starts at 8, ButBit at 51 and LabExp at 84:
// each width plus a gap of 3.
void TFormHistoChild::LayoutBottom()
{
    const int32_t h = ScaleByDpi(20);
    const int32_t top = ScaleByDpi(3);
    int32_t x = ScaleByDpi(8);
    const auto place = [&](QWidget& widget, int32_t width) {
        widget.setGeometry(x, top, width, h);
        x += width + ScaleByDpi(3);
    };
    place(*LabBit, ScaleByDpi(40));
    place(*ButBit, ScaleByDpi(30));
    place(*LabExp, ScaleByDpi(30));
    place(*ButExp, ScaleByDpi(30));
    place(*LabEqu, ScaleByDpi(26));
    place(*ButGau, ScaleByDpi(20));
    place(*LabLum, ScaleByDpi(26));
    place(*ButLum, ScaleByDpi(30));
    place(*LabCntr, ScaleByDpi(26));
    place(*ButCntr, ScaleByDpi(30));
    place(*LabCurves, ScaleByDpi(26));
    // Set without advancing x, so that ButCurve lands on the same spot. Only one of the two is
    // shown at a time.
    ButCurvePoints->setGeometry(x, top, ScaleByDpi(30), h);
    place(*ButCurve, ScaleByDpi(30));
    const int32_t curveRight = ButCurve->geometry().right();
    const int32_t right = PnBottom->width() - ScaleByDpi(4);
    ButSplitRGB->setGeometry(right - ScaleByDpi(34), top, ScaleByDpi(34), h);
    const int32_t statsLeft = ButSplitRGB->x() - ScaleByDpi(114);
    ShapeStats->setGeometry(statsLeft, ScaleByDpi(1), ScaleByDpi(110), ScaleByDpi(24));
    LabVal->setGeometry(statsLeft + 2, ScaleByDpi(1), ScaleByDpi(106), ScaleByDpi(12));
    LabCount->setGeometry(statsLeft + 2, ScaleByDpi(13), ScaleByDpi(106), ScaleByDpi(12));
    const TAstroDocument* document = Document();
    const bool colour = document != nullptr && document->Image->IsColor();
    // Unscaled, ButCurve ends at 384 and the RGB button starts 38 left of the panel's right edge.
    // It therefore appears from a panel width of 425, and the read-out, starting 152 from the
    // edge, from 537.
    ButSplitRGB->setVisible(document != nullptr && colour && ButSplitRGB->x() > curveRight + 2);
    // The menu item depends on colour alone, so splitting can still be reached when the window is
    // too narrow for the button.
    SplitRGB1.SetVisible(colour);
    const bool stats = document != nullptr && statsLeft > curveRight;
    for (QWidget* w :
         {static_cast<QWidget*>(ShapeStats), static_cast<QWidget*>(LabVal), static_cast<QWidget*>(LabCount)})
        w->setVisible(stats);
    ButSplitRGB->SetDown(Split);
}

void TFormHistoChild::DisplayChanged()
{
    SyncSliders();
    DrawHistogram();
}

// Uses view_ untested: callers must have passed ControlsAct. The transfer type is handed back
// unchanged, so only the two levels move.
void TFormHistoChild::SetLevels(double low, double high)
{
    view_->SetDisplay(static_cast<float>(low), static_cast<float>(high), view_->Document.DisplayMode());
    DisplayChanged();
}

void TFormHistoChild::TBMinChange()
{
    // Only a slider that has the focus counts as moved by the user; positions set by SyncSliders
    // are kept out by the flag.
    if (!ControlsAct() || !slidersSettable_ || !TBMin->hasFocus()) return;
    int32_t minPos = TBMin->Value(), maxPos = TBMax->Value();
    // The view may correct both positions. Only the other slider is set from the result; the one
    // being moved is left where the user has it.
    view_->SlidersChanged(false, minPos, maxPos);
    slidersSettable_ = false;
    TBMax->SetValue(maxPos);
    slidersSettable_ = true;
}

void TFormHistoChild::TBMaxChange()
{
    if (!ControlsAct() || !slidersSettable_ || !TBMax->hasFocus()) return;
    int32_t minPos = TBMin->Value(), maxPos = TBMax->Value();
    view_->SlidersChanged(true, minPos, maxPos);
    slidersSettable_ = false;
    TBMin->SetValue(minPos);
    slidersSettable_ = true;
}

void TFormHistoChild::ButBitClick()
{
    // Asks only for a view, not ControlsAct, so this button goes on working while the stretch
    // dialog is open.
    if (!view_) return;
    view_->BitSpin(ButBit->UpPressed());
    SyncSliders();
}

void TFormHistoChild::ButExpClick()
{
    if (ControlsAct()) view_->ExpSpin(ButExp->UpPressed());
}

void TFormHistoChild::ButCurveClick()
{
    if (ControlsAct()) view_->ChooseType(kUserCurveKind);
}

void TFormHistoChild::ButCurvePointsClick()
{
    if (!ControlsAct()) return;
    if (ButCurvePoints->UpPressed())
        view_->AddCurvePoint();
    else
        view_->RemoveCurvePoint();
}

// The menu opens whether or not the controls act; the test is made here, when a type is chosen.
void TFormHistoChild::ChooseEqualisation(int32_t type)
{
    if (ControlsAct()) view_->ChooseType(type);
}

void TFormHistoChild::ButLumDownClick(bool up)
{
    if (!ControlsAct()) return;
    const TAstroDocument& document = view_->Document;
    // The shift is worked out from the shown range as well as the levels, while the contrast step
    // below needs the levels alone. Both return a new pair and leave the document to SetLevels.
    const THistoChildLevels levels =
        HistoChildLumShift(document.DisplayLow(), document.DisplayHigh(), view_->Range, up);
    SetLevels(levels.Low, levels.High);
}

void TFormHistoChild::ButCntDownClick(bool up)
{
    if (!ControlsAct()) return;
    const TAstroDocument& document = view_->Document;
    const THistoChildLevels levels = HistoChildContrast(document.DisplayLow(), document.DisplayHigh(), up);
    SetLevels(levels.Low, levels.High);
}

// Serves the button and the menu item alike, so the new state is put on both, whichever was
// clicked.
void TFormHistoChild::ButSplitRGBClick()
{
    Split = !Split;
    LastSplit() = Split;
    ButSplitRGB->SetDown(Split);
    SplitRGB1.SetChecked(Split);
    DrawHistogram();
}

void TFormHistoChild::HistoStretchClick()
{
    TAstroDocument* document = Document();
    if (document == nullptr) return;
    // The typed value starts at the present upper level, and decimals are allowed only for
    // real-valued images.
    TAskOneSetup ask{.Caption = Translate("Normalization") + " ?",
                     .Minimum = 0,
                     .Maximum = 1e21,
                     .Start = document->DisplayHigh(),
                     .Step = 1,
                     .RealAllowed = document->IsRealValued(),
                     .Remember = true};
    double v = 0;
    if (!AskPrompts().AskOne(ask, v)) return;
    const THistoChildView view = NormalizedHistoChildView(v);
    // The interval is set before the pixels change, so the ComputeHistogram further down counts
    // over the new one. range_ takes it too, for the case without a view.
    if (view_) {
        view_->Range = view.Range;
        view_->Low = view.Low;
    }
    range_ = view;
    NormalizeDocument(v, *document);
    // The pixel values are new and the notifications were held back meanwhile, so the counts have
    // to be taken here.
    if (view_) view_->ComputeHistogram();
    DisplayChanged();
}

void TFormHistoChild::NormalizeDocument(double v, TAstroDocument& document)
{
    if (OVMasterImage == nullptr) return;
    // The window refreshes itself afterwards; the notifications meanwhile
    // must not recompute it.
    if (view_) view_->Updating = true;
    OVMasterImage->Normalize(v, &document);
    if (view_) view_->Updating = false;
}

void TFormHistoChild::OpenTransferFunction()
{
    if (!ControlsAct() || !OpenTransferFunctionInto(view_->Document)) return;
    // The levels and type just loaded already stand in the document. Passing them through
    // SetDisplay lets the view handle them like any other change of the display.
    view_->SetDisplay(view_->Document.DisplayLow(), view_->Document.DisplayHigh(),
                      view_->Document.DisplayMode());
    DisplayChanged();
}

void TFormHistoChild::CopyTransferFunction()
{
    if (!ControlsAct() || !CopyTransferFunctionInto(view_->Document)) return;
    view_->SetDisplay(view_->Document.DisplayLow(), view_->Document.DisplayHigh(),
                      view_->Document.DisplayMode());
    DisplayChanged();
}

// Keeps the rule the menu's actions rest on: items that need a document are disabled without one.
// Copying a transfer function also needs a second image window.
void TFormHistoChild::PMMenuPopup()
{
    const bool document = Document() != nullptr;
    for (vcl::TMenuItem* item : {&CopyClip, &SaveText, &SaveTrf, &OpenTrf, &HistoStretch1})
        item->SetEnabled(document);
    CopyTrf.SetEnabled(document && CountImageWindows() > 1);
    SplitRGB1.SetChecked(Split);
}

void TFormHistoChild::LabValClick()
{
    if (!view_ || !AskLabelValue(*view_)) return;
    LabVal->setText(QString::fromStdString(view_->ValueLabel()));
    LabCount->setText(QString::fromStdString(view_->CountLabel()));
}

void TFormHistoChild::PnHistMouseDown(vcl::TMouseButton button, int32_t x, int32_t y)
{
    // Remembers only the latest press: right down, left down, right up opens no menu, because the
    // left press cleared the flag.
    rightPressed_ = button == vcl::mbRight;
    if (button != vcl::mbLeft || !view_) return;
    if (view_->Press(x, y, markers_.X, markers_.Y)) PnHist->setCursor(Qt::OpenHandCursor);
}

void TFormHistoChild::PnHistMouseMove(int32_t x, int32_t y)
{
    if (!view_) return;
    if (view_->Dragging()) {
        // Curve-point drags change the display: not while the dialog owns it.
        if (view_->DragMode() >= 10 && !ControlsAct()) return;
        view_->Drag(x, y, PnHist->width(), PnHist->height());
        LabBit->setText(QString::fromStdString(view_->BitLabel()));
        return;
    }
    // False means there is nothing new to show, and the labels keep their text.
    if (!view_->Hover(x, PnHist->width())) return;
    LabVal->setText(QString::fromStdString(view_->ValueLabel()));
    LabCount->setText(QString::fromStdString(view_->CountLabel()));
}

void TFormHistoChild::PnHistMouseUp(vcl::TMouseButton button, int32_t, int32_t)
{
    if (button == vcl::mbRight) {
        if (rightPressed_) {
            // The popup wants screen coordinates; the position passed in belongs to the panel, so
            // the cursor is asked instead.
            const QPoint at = QCursor::pos();
            PMMenu.Popup(at.x(), at.y());
        }
        rightPressed_ = false;
        return;
    }
    if (button != vcl::mbLeft || !view_) return;
    view_->Release();
    PnHist->setCursor(Qt::ArrowCursor);
}

void TFormHistoChild::Wheel(int32_t delta, vcl::TShiftState shift)
{
    if (!view_) return;
    view_->Wheel(delta, shift);
    // Tested a second time in case view_ was reset while the call ran, as ClearContent does.
    if (view_) DisplayChanged();
}

bool TFormHistoChild::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == PanBody && event->type() == QEvent::Resize) {
        // bodySize_ starts as an invalid size, so the first resize counts as real. An event that
        // repeats the size still lays the body out but is spared the extra count.
        const bool real = PanBody->size() != bodySize_;
        bodySize_ = PanBody->size();
        LayoutBody();
        if (real && view_) {
            view_->ComputeHistogram();
            DrawHistogram();
        }
    }
    if (event->type() == QEvent::Wheel && (watched == PnHist || watched == PanBody)) {
        const auto* wheel = static_cast<QWheelEvent*>(event);
        Wheel(wheel->angleDelta().y(), vcl::ShiftStateOf(wheel->modifiers(), wheel->buttons()));
        // Ends the event here. A wheel turn passed on from PnHist to its parent PanBody would meet
        // this filter again and be applied twice.
        return true;
    }
    return TToolWindowOf::eventFilter(watched, event);
}

// Registers two functions, one that creates the window and one that shows it, so that callers need
// only the IFormHistoChild interface. Must run before the maker is used.
void InstallHistogramWindow()
{
    ToolWindowMaker<IFormHistoChild>() = {
        []() -> IFormHistoChild* {
            auto* form = vcl::CreateForm<TFormHistoChild>(vcl::ApplicationMainWindow());
            // There may be no main window; the form is then created without a parent and left
            // where it is.
            if (const QWidget* main = vcl::ApplicationMainWindow()) form->move(main->pos());
            return form;
        },
        [](IFormHistoChild& w) { dynamic_cast<TFormHistoChild&>(w).ShowToolWindow(); }};
}

} // namespace ov
