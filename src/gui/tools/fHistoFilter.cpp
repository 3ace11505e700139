/*
 * Runs the histogram stretch dialog, in which display levels and curves are tried on one document
 * and stretches applied to it step by step. SetDocument has to come before Show: it builds the
 * view and registers the dialog as the current one, and Show returns at once without a view. Input
 * goes to the view, after which the sliders are set from it and the picture redrawn. Every way of
 * closing ends in FormClose, where closedByButton_ tells whether the view still needs its Ok.
 * FinishClose then unregisters the dialog, which gives the docked histogram window its controls
 * back.
 */
#include "tools/fHistoFilter.h"

#include "app/HelpTopics.h"
#include "base/image/TAImage.h"
#include "base/options/TOVOptions.h"
#include "dialogs/IFormSelect.h"
#include "documents/IMainChild.h"
#include "documents/uAstroDoc.h"
#include "platform/Clock.h"
#include "tools/HistoViewCommands.h"
#include "ui/IMainForm.h"
#include "ui/ScreenScale.h"
#include "ui/Translate.h"
#include "ui/TranslatedText.h"
#include "vcl/Application.h"
#include "vcl/Cursors.h"
#include "vcl/FileDialogParams.h"
#include "vcl/FormFactory.h"
#include "vcl/MessageBoxes.h"
#include "vcl/QtInput.h"
#include "vcl/QtUiServices.h"
#include "vcl/Rounding.h"
#include "vcl/TCanvas.h"
#include "vcl/UiServices.h"

#include <QCursor>
#include <QResizeEvent>
#include <QWheelEvent>

#include <algorithm>

namespace ov {

namespace {

constexpr int32_t kHistoFilterHelp = 532;
constexpr int32_t kHistoFilterMenuHelp = 302;
// A press this soon after the equalisation menu closed is the click that
// closed it.
constexpr uint64_t kEquMenuReopenMs = 400;

// Where the dialog was last, for the next opening (-1: centred at first).
struct THistoFilterPlacement
{
    int32_t Left = -1, Top = -1, Width = -1, Height = -1;
};

// Kept outside the dialog because the dialog is freed on closing. FinishClose writes it; the
// constructor and Show read it.
THistoFilterPlacement& LastPlacement()
{
    static THistoFilterPlacement placement;
    return placement;
}

// Returns the pointer by reference so that SetDocument can set it and the closing code clear it;
// Current() hands out only its value.
TFormHistoFilter*& CurrentHistoFilter()
{
    static TFormHistoFilter* current = nullptr;
    return current;
}

} // namespace

TFormHistoFilter* TFormHistoFilter::Current()
{
    return CurrentHistoFilter();
}

TFormHistoFilter::TFormHistoFilter(QWidget* parent) : vcl::TForm(parent)
{
    SetCaption(TranslatedText("Histogram stretch"));
    HelpContext = kHistoFilterHelp;
    // Lets FormKeyDown see Escape before the control that has the focus.
    KeyPreview = true;
    setWindowFlag(Qt::WindowStaysOnTopHint);
    // The bottom bar's controls, "NEW RANGE" and its edit last, fit the
    // narrowest width.
    setMinimumSize(ScaleByDpi(450), ScaleByDpi(220));
    resize(ScaleByDpi(450), ScaleByDpi(270));
    marker_ = MakeCurveMarker();

    for (TMXTrack* track : {&TBMax, &TBMin}) {
        track->SetMinValue(0);
        track->SetMaxValue(THistoStretchView::kSliderMax);
        track->Increment = 50;
    }
    TBMin.OnChange = [this](vcl::TComponent*) { TBMinChange(); };
    TBMax.OnChange = [this](vcl::TComponent*) { TBMaxChange(); };
    ButBit.OnButtonClick = [this](vcl::TComponent*) { ButBitClick(); };
    ButExp.OnButtonClick = [this](vcl::TComponent*) { ButExpClick(); };
    ButCurvePoints.OnButtonClick = [this](vcl::TComponent*) { ButCurvePointsClick(); };
    ButCurvePoints.setVisible(false);
    LabEqu.setText(QStringLiteral("EQU"));
    LabCurves.setText(QStringLiteral("CRV"));
    ButCurve.OnClick = [this](vcl::TComponent*) { ButCurveClick(); };
    ButGau.OnClick = [this](vcl::TComponent*) {
        // Unsigned milliseconds since the menu closed: closed at 10000, a press at 10300 is
        // dropped and one at 10500 opens the menu again.
        if (platform::TickCount64() - menuClosedTick_ < kEquMenuReopenMs) return;
        const QPoint corner = ButGau.mapToGlobal(QPoint(0, ButGau.height()));
        PMEqu.Popup(corner.x(), corner.y());
        // Taken after Popup returns, so the time counts from the end of the menu and not from its
        // opening.
        menuClosedTick_ = platform::TickCount64();
    };
    LabVal.setText(QStringLiteral("ADU = 0"));
    LabCount.setText(QStringLiteral("CNT = 0"));
    LabVal.OnClick = [this](vcl::TComponent*) { LabValClick(); };
    LabCount.OnClick = [this](vcl::TComponent*) { LabValClick(); };
    LabRange.setText(QStringLiteral("NEW RANGE"));
    EdRange.MinValue = 1;
    // Stays below the largest 32-bit signed integer, 2147483647.
    EdRange.MaxValue = 2000000000;
    EdRange.AlwaysInteger = true;
    EdRange.OnIncDecClick = [this](vcl::TComponent*) { EdRangeIncDec(); };
    ButApply.SetCaption(TranslatedText("Apply and continue"));
    ButApply.OnClick = [this](vcl::TComponent*) { ButApplyClick(); };
    ButOK.SetCaption(TranslatedText("OK"));
    // There is nothing to accept until a stretch has been applied; ButApplyClick enables the
    // button.
    ButOK.setEnabled(false);
    ButOK.OnClick = [this](vcl::TComponent*) { ButOKClick(); };
    ButCa.SetCaption(TranslatedText("Cancel"));
    ButCa.OnClick = [this](vcl::TComponent*) { ButCaClick(); };
    ButHe.SetCaption(TranslatedText("Help"));
    ButHe.OnClick = [this](vcl::TComponent*) { ButHeClick(); };

    const struct
    {
        vcl::TMenuItem* item;
        const char* caption;
        std::function<void()> action;
    } menu[] = {
        {&OpenTrf, "Open transfer function", [this] { OpenTransferFunction(); }},
        {&SaveTrf, "Save transfer function", [this] { SaveTransferFunctionClick(); }},
        {&CopyTrf, "Copy transfer function", [this] { CopyTransferFunction(); }},
        {&SaveText, "Save as text", [this] { SaveAsText(); }},
        {&CopyClip, "Copy to clipboard", [this] { CopyToClipboard(); }},
        {&MenuHelp, "Help", [] { ShowHelpContext(kHistoFilterMenuHelp); }},
    };
    for (const auto& m : menu) {
        m.item->SetCaption(TranslatedText(m.caption));
        m.item->OnClick = [action = m.action](vcl::TComponent*) { action(); };
        PMMenu.Items().Add(m.item);
    }
    FillEqualisationMenu(PMEqu, {&Equalized, &Equalized50, &GaussEqualized, &GaussEqualized50},
                         [this](int32_t type) { ChooseEqualisation(type); });

    PnHist.setMouseTracking(true);
    PnHist.OnMouseDown = [this](vcl::TComponent*, vcl::TMouseButton button, vcl::TShiftState, int32_t x,
                                int32_t y) { PnHistMouseDown(button, x, y); };
    PnHist.OnMouseMove = [this](vcl::TComponent*, vcl::TShiftState, int32_t x, int32_t y) {
        PnHistMouseMove(x, y);
    };
    PnHist.OnMouseUp = [this](vcl::TComponent*, vcl::TMouseButton button, vcl::TShiftState, int32_t,
                              int32_t) { PnHistMouseUp(button); };
    // Qt sends the request with a position inside the panel, hence the mapping to the screen. The
    // panel's own mouse handlers ignore the right button.
    PnHist.setContextMenuPolicy(Qt::CustomContextMenu);
    QObject::connect(&PnHist, &QWidget::customContextMenuRequested, &PnHist, [this](const QPoint& at) {
        const QPoint global = PnHist.mapToGlobal(at);
        PMMenu.Popup(global.x(), global.y());
    });

    const THistoFilterPlacement& last = LastPlacement();
    // The starting -1 fails both tests, which leaves the default size and lets Show centre the
    // dialog. A negative stored Left is treated the same way, so only a position at 0 or beyond is
    // restored.
    if (last.Width > 200) resize(last.Width, last.Height);
    if (last.Left >= 0) move(last.Left, last.Top);
    QKLang1.TranslateOwner();
}

// Clears the two registrations only if they still name this dialog, as another may have registered
// since. FinishClose does the same; this covers a dialog destroyed without being closed.
TFormHistoFilter::~TFormHistoFilter()
{
    if (CurrentHistoFilter() == this) CurrentHistoFilter() = nullptr;
    if (LiveDialog(TLiveDialog::HistoFilter) == this) LiveDialog(TLiveDialog::HistoFilter) = nullptr;
}

// A null document leaves the dialog without a view and unregistered. The view works on the
// caller's document itself, so that document has to outlive it; DocumentClosed closes the dialog
// in time.
void TFormHistoFilter::SetDocument(const TLiveLaunch& launch)
{
    if (launch.Document == nullptr) return;
    view_ = std::make_unique<THistoStretchView>(*launch.Document);
    view_->Redraw = [this] { DrawHistogram(); };
    CurrentHistoFilter() = this;
    LiveDialog(TLiveDialog::HistoFilter) = this;
    // The view class remembers the last new range, so the value carries over from one dialog to
    // the next.
    EdRange.SetValue(THistoStretchView::LastNewRange());
}

void TFormHistoFilter::Show()
{
    if (!view_) return;
    // Comes before the labels and the display mode are read, so they show the state after opening.
    view_->Open();
    LabBit.setText(QString::fromStdString(view_->BitLabel()));
    const bool userCurve = view_->Document.DisplayMode() == kUserCurveKind;
    ButCurvePoints.setVisible(userCurve);
    ButCurve.setVisible(!userCurve);
    // Centres over the main window only when no placement is stored; otherwise the constructor has
    // already moved the dialog.
    if (LastPlacement().Left < 0)
        if (QWidget* main = vcl::ApplicationMainWindow())
            move(main->geometry().center() - QPoint(width() / 2, height() / 2));
    vcl::TForm::Show();
    // Layout comes before the count because it sets the number of bins. It counts by itself only
    // when the bitmap's size changes, so the histogram is computed once more here in any case.
    Layout();
    SyncSliders();
    view_->ComputeHistogram();
    DrawHistogram();
}

// Brings the sliders and picture up to date without counting the pixels again. While Updating is
// set the dialog is the source of the change and refreshes itself afterwards.
void TFormHistoFilter::Refresh()
{
    if (!view_ || view_->Updating) return;
    SyncSliders();
    DrawHistogram();
}

// Goes through Close like the title bar does, so FormClose still gives the view its Ok. Other
// documents' closings are ignored.
void TFormHistoFilter::DocumentClosed(TAstroDocument* document)
{
    if (view_ && document == &view_->Document) Close();
}

// Gives the bottom bar a fixed height and the histogram the rest, up to a limit. Unscaled, a
// dialog of 450 by 270 leaves a top part of 200: the panel runs from 22 for 154 pixels, and the
// lower slider sits at 178.
void TFormHistoFilter::Layout()
{
    const int32_t bottomHeight = ScaleByDpi(70);
    const int32_t w = std::min(width(), ScaleByDpi(1960));
    const int32_t top = std::min(height() - bottomHeight, ScaleByDpi(1080));
    TBMax.setGeometry(ScaleByDpi(8), 0, w - ScaleByDpi(16), ScaleByDpi(20));
    PnHist.setGeometry(ScaleByDpi(10), ScaleByDpi(22), w - ScaleByDpi(21), top - ScaleByDpi(46));
    TBMin.setGeometry(ScaleByDpi(8), top - ScaleByDpi(22), w - ScaleByDpi(16), ScaleByDpi(20));
    BottomPanel.setGeometry(0, top, width(), bottomHeight);
    const int32_t h = ScaleByDpi(20);
    int32_t x = ScaleByDpi(8);
    const auto place = [&](QWidget& widget, int32_t width) {
        widget.setGeometry(x, ScaleByDpi(6), width, h);
        x += width + ScaleByDpi(4);
    };
    place(LabBit, ScaleByDpi(46));
    place(ButBit, ScaleByDpi(30));
    place(LabExp, ScaleByDpi(30));
    place(ButExp, ScaleByDpi(30));
    place(LabEqu, ScaleByDpi(28));
    place(ButGau, ScaleByDpi(22));
    place(LabCurves, ScaleByDpi(28));
    // Takes the same spot as ButCurve, which is placed next; x moves on only once because just one
    // of them is shown.
    ButCurvePoints.setGeometry(x, ScaleByDpi(6), ScaleByDpi(30), h);
    place(ButCurve, ScaleByDpi(30));
    place(LabRange, ScaleByDpi(80));
    place(EdRange, ScaleByDpi(72));
    // Unscaled, x has reached 444 here, so the read-out appears from a dialog width of 545 and is
    // hidden at the narrowest, 450.
    const bool room = x + ScaleByDpi(100) < width();
    LabVal.setVisible(room);
    LabCount.setVisible(room);
    LabVal.setGeometry(x, ScaleByDpi(2), ScaleByDpi(110), ScaleByDpi(14));
    LabCount.setGeometry(x, ScaleByDpi(16), ScaleByDpi(110), ScaleByDpi(14));
    x = ScaleByDpi(8);
    const int32_t y2 = ScaleByDpi(36);
    ButApply.setGeometry(x, y2, ScaleByDpi(130), ScaleByDpi(26));
    ButOK.setGeometry(x + ScaleByDpi(136), y2, ScaleByDpi(80), ScaleByDpi(26));
    ButCa.setGeometry(x + ScaleByDpi(222), y2, ScaleByDpi(80), ScaleByDpi(26));
    ButHe.setGeometry(x + ScaleByDpi(308), y2, ScaleByDpi(80), ScaleByDpi(26));
    ButHe.setVisible(x + ScaleByDpi(388) < width());
    const QSize panel = PnHist.size();
    if (PnHist.Bitmap.size() != panel && panel.width() > 0 && panel.height() > 0) {
        PnHist.Bitmap = QImage(panel, QImage::Format_RGB32);
        if (view_) {
            // Two fewer bins than the panel has columns, so a panel 429 wide gets 427. MarkValue
            // reckons with the same width less 2 and has to stay in step.
            view_->SetBins(panel.width() - 2);
            view_->ComputeHistogram();
        }
    }
}

// Layout may have replaced the bitmap with one whose pixels are undefined, so the drawing must
// follow it.
void TFormHistoFilter::resizeEvent(QResizeEvent* event)
{
    vcl::TForm::resizeEvent(event);
    Layout();
    DrawHistogram();
}

void TFormHistoFilter::SyncSliders()
{
    if (!view_) return;
    int32_t minPos = 0, maxPos = 0;
    view_->SliderPositions(minPos, maxPos);
    // Marks the two SetValue calls as the program's own, so that the change handlers do not pass
    // them to the view as user input.
    slidersSettable_ = false;
    TBMax.SetValue(maxPos);
    TBMin.SetValue(minPos);
    slidersSettable_ = true;
}

void TFormHistoFilter::DrawHistogram()
{
    // Painting afresh wipes the inverted dots. Were the column still remembered, the next
    // UnmarkColumn would draw dots on the new picture instead of removing them.
    markedColumn_ = -1;
    if (!view_) return;
    QImage& bitmap = PnHist.Bitmap;
    const int32_t w = bitmap.width(), h = bitmap.height();
    if (w < 4 || h < 4) return;
    const TAImage& image = *view_->Document.Image;
    vcl::TCanvas canvas(bitmap);
    DrawHistogramBackground(canvas, w, h, true);
    DrawHistogramAxis(canvas, w, h, view_->Range, view_->Low);
    DrawHistogramBars(canvas, view_->MainCounts, view_->RedCounts, view_->BlueCounts, image.PixelCount(),
                      view_->Bins, w, h, image.IsColor(), false);
    UpdateLabels();
    // Fills markers_ with the curve points' positions, which the mouse handlers compare with the
    // pointer until the next drawing.
    DrawTransferCurve(canvas, image, marker_, w, h, view_->Range, view_->Low, false, markers_);
    PnHist.Repaint();
    if (image.CurveKind() != kUserCurveKind) {
        ButCurvePoints.setVisible(false);
        ButCurve.setVisible(true);
    }
}

void TFormHistoFilter::UpdateLabels()
{
    LabExp.setText(QString::fromStdString(view_->TypeLabel()));
    LabBit.setText(QString::fromStdString(view_->BitLabel()));
}

void TFormHistoFilter::TBMinChange()
{
    // A change counts only when it comes from the focused slider of a visible dialog, not from
    // SyncSliders.
    if (!view_ || !isVisible() || !slidersSettable_ || !TBMin.hasFocus()) return;
    int32_t minPos = TBMin.Value(), maxPos = TBMax.Value();
    // Both positions may come back corrected; only the other slider is set, so the one in the
    // user's hand does not jump.
    view_->SlidersChanged(false, minPos, maxPos);
    slidersSettable_ = false;
    TBMax.SetValue(maxPos);
    slidersSettable_ = true;
}

void TFormHistoFilter::TBMaxChange()
{
    if (!view_ || !isVisible() || !slidersSettable_ || !TBMax.hasFocus()) return;
    int32_t minPos = TBMin.Value(), maxPos = TBMax.Value();
    view_->SlidersChanged(true, minPos, maxPos);
    slidersSettable_ = false;
    TBMin.SetValue(minPos);
    slidersSettable_ = true;
}

// Show does not open the dialog without a view, so the button handlers use view_ without a test.
void TFormHistoFilter::ButBitClick()
{
    view_->BitSpin(ButBit.UpPressed());
    SyncSliders();
}

void TFormHistoFilter::ButCurvePointsClick()
{
    if (ButCurvePoints.UpPressed())
        view_->AddCurvePoint();
    else
        view_->RemoveCurvePoint();
}

void TFormHistoFilter::ChooseEqualisation(int32_t type)
{
    // Choosing an item closes the menu too, so the time is noted here as well, before ChooseType
    // does its work.
    menuClosedTick_ = platform::TickCount64();
    view_->ChooseType(type);
}

void TFormHistoFilter::EdRangeIncDec()
{
    EdRange.SetValue(THistoStretchView::StepNewRange(EdRange.Value(), EdRange.StepIsUp()));
}

// Applies the stretch with the typed new range and leaves the dialog open for a further step. The
// hourglass lasts until the method returns.
void TFormHistoFilter::ButApplyClick()
{
    const vcl::THourglass hourglass;
    view_->Apply(EdRange.Value());
    SyncSliders();
    ButOK.setEnabled(true);
}

void TFormHistoFilter::ButOKClick()
{
    view_->Ok();
    // Set before Close, or FormClose would give the view a second Ok.
    closedByButton_ = true;
    Close();
}

void TFormHistoFilter::ButCaClick()
{
    view_->Cancel();
    // Set before Close; otherwise FormClose would follow the Cancel with an Ok.
    closedByButton_ = true;
    Close();
}

void TFormHistoFilter::ButHeClick()
{
    ShowHelpContext(kHistoFilterHelp);
}

void TFormHistoFilter::LabValClick()
{
    if (!AskLabelValue(*view_)) return;
    LabVal.setText(QString::fromStdString(view_->ValueLabel()));
    LabCount.setText(QString::fromStdString(view_->CountLabel()));
}

void TFormHistoFilter::OpenTransferFunction()
{
    if (!OpenTransferFunctionInto(view_->Document)) return;
    // UpdateAllViews can reach this dialog's Refresh, which returns while the flag is set. The
    // dialog then refreshes once, after the other views have been told.
    view_->Updating = true;
    view_->Document.UpdateAllViews();
    view_->Updating = false;
    SyncSliders();
    DrawHistogram();
}

void TFormHistoFilter::SaveTransferFunctionClick()
{
    SaveTransferFunctionOf(view_->Document);
}

void TFormHistoFilter::CopyTransferFunction()
{
    if (!CopyTransferFunctionInto(view_->Document)) return;
    view_->Updating = true;
    view_->Document.UpdateAllViews();
    view_->Updating = false;
    SyncSliders();
    DrawHistogram();
}

void TFormHistoFilter::SaveAsText()
{
    SaveHistogramTextOf(view_->Document);
}

void TFormHistoFilter::CopyToClipboard()
{
    // Passes the bitmap as it stands, so the dots of a marked column go with the picture.
    CopyHistogramPicture(PnHist.Bitmap);
}

void TFormHistoFilter::PnHistMouseDown(vcl::TMouseButton button, int32_t x, int32_t y)
{
    if (button != vcl::mbLeft || !view_) return;
    if (view_->Press(x, y, markers_.X, markers_.Y)) PnHist.setCursor(Qt::OpenHandCursor);
}

void TFormHistoFilter::PnHistMouseMove(int32_t x, int32_t y)
{
    if (!view_) return;
    if (view_->Dragging()) {
        view_->Drag(x, y, PnHist.width(), PnHist.height());
        LabBit.setText(QString::fromStdString(view_->BitLabel()));
        return;
    }
    if (!view_->Hover(x, PnHist.width())) return;
    LabVal.setText(QString::fromStdString(view_->ValueLabel()));
    LabCount.setText(QString::fromStdString(view_->CountLabel()));
    bool nearMarker = false;
    // Under 4 pixels on both axes counts as near: for a marker at column 100 that is 97 to 103.
    // The loop takes its length from X and relies on Y having as many entries.
    if (view_->Document.DisplayMode() == kUserCurveKind)
        for (size_t k = 0; k < markers_.X.size(); ++k)
            nearMarker = nearMarker || (std::abs(markers_.X[k] - x) < 4 && std::abs(markers_.Y[k] - y) < 4);
    PnHist.setCursor(nearMarker ? Qt::OpenHandCursor : Qt::ArrowCursor);
    // The labels now show the value under the pointer, so the mark of the earlier value is taken
    // away.
    UnmarkColumn();
}

void TFormHistoFilter::PnHistMouseUp(vcl::TMouseButton button)
{
    if (button != vcl::mbLeft || !view_) return;
    view_->Release();
    PnHist.setCursor(Qt::ArrowCursor);
}

// Marks the column where a value falls and shows its count. With a bitmap 402 wide n is 400; for
// Low 100 and Range 1000 the value 350 gives 250 / 1000 * 400, column 100. A value outside the
// shown interval changes nothing, not even the earlier mark.
void TFormHistoFilter::MarkValue(double v)
{
    if (!view_) return;
    const int32_t n = std::max(PnHist.Bitmap.width() - 2, 2);
    const double a = (v - view_->Low) / view_->Range * n;
    // Written as a negated test so that NaN, which fails both comparisons, is turned away too; 0 /
    // 0 from an empty range would give it.
    if (!(a >= 0 && a <= n)) return;
    // Needed first even for the same column, since toggling that one again would remove its dots
    // instead of marking it.
    UnmarkColumn();
    ToggleColumn(RoundClamped(a));
    view_->ShowMarkedValue(v);
    LabVal.setText(QString::fromStdString(view_->ValueLabel()));
    LabCount.setText(QString::fromStdString(view_->CountLabel()));
}

void TFormHistoFilter::UnmarkColumn()
{
    if (markedColumn_ < 0) return;
    const int32_t column = markedColumn_;
    ToggleColumn(column);
    // ToggleColumn has already done this for a column inside the bitmap, but it returns early for
    // one outside; either way no mark is remembered afterwards.
    markedColumn_ = -1;
}

void TFormHistoFilter::ToggleColumn(int32_t column)
{
    QImage& bitmap = PnHist.Bitmap;
    // Keeps the write below within the scan line.
    if (column < 0 || column >= bitmap.width()) return;
    // Every second pixel from the bottom over half the height, inverted: the
    // same again takes the dots away.
    for (int32_t y = bitmap.height() - 1; y >= bitmap.height() / 2; y -= 2) {
        QRgb* line = reinterpret_cast<QRgb*>(bitmap.scanLine(y));
        // Flips the low seven bits of red, green and blue and leaves the top byte alone: 00
        // becomes 7F and FF becomes 80, and a second pass restores both. The cast relies on the
        // 32-bit format Layout gives the bitmap.
        line[column] ^= 0x007F7F7Fu;
    }
    markedColumn_ = markedColumn_ == column ? -1 : column;
    PnHist.Repaint();
}

void TFormHistoFilter::Wheel(int32_t delta, vcl::TShiftState shift)
{
    // With the focus in EdRange the wheel is not meant for the histogram, so the view is left
    // alone.
    if (!view_ || EdRange.hasFocus()) return;
    view_->Wheel(delta, shift);
    SyncSliders();
    DrawHistogram();
}

void TFormHistoFilter::wheelEvent(QWheelEvent* event)
{
    Wheel(event->angleDelta().y(), vcl::ShiftStateOf(event->modifiers(), event->buttons()));
    // Accepted even when Wheel did nothing, so the turn does not travel on to the parent window.
    event->accept();
}

void TFormHistoFilter::FormKeyDown(int32_t& key, vcl::TShiftState)
{
    if (key != vcl::VK_ESCAPE) return;
    // Marks the key as used up, so nothing handles Escape again after the Cancel.
    key = 0;
    ButCaClick();
}

void TFormHistoFilter::FormClose(vcl::TCloseAction& action)
{
    // The title bar or the document: an applied stretch stays in the pixels
    // with its undo level, and goes into the history as OK puts it.
    if (view_ && !closedByButton_) view_->Ok();
    FinishClose();
    // The form is freed after closing, so whatever must outlast it has to be saved by FinishClose
    // beforehand.
    action = vcl::caFree;
}

// Unregisters the dialog, enables the main menu bar again and stores the placement. Once Current()
// is null, ControlsAct in the docked histogram window can be true again.
void TFormHistoFilter::FinishClose()
{
    if (CurrentHistoFilter() == this) CurrentHistoFilter() = nullptr;
    if (LiveDialog(TLiveDialog::HistoFilter) == this) LiveDialog(TLiveDialog::HistoFilter) = nullptr;
    if (IMainForm* main = ApplicationMainForm()) main->SetMenuBarEnabled(true);
    THistoFilterPlacement& last = LastPlacement();
    last.Left = x();
    last.Top = y();
    last.Width = width();
    last.Height = height();
}

} // namespace ov
