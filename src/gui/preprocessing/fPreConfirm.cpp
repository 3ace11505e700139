/*
 * Drives the window in which a preprocessing run shows its frames and collects the user's
 * decisions. The run calls Prepare, hands over frames with SetImage and blocks in WaitForAnswer,
 * which pumps events until a button, key or close writes answer_. A frame passes from image_
 * through RenderBitmap into bitmap_, and PaintPreview draws that bitmap with the alignment marks
 * on top; rendered_ tells whether bitmap_ still matches the frame's display levels. OK turns the
 * mark into a centroid, from which the run reads offsets against the stored reference. Brightness
 * steps, contrast steps and the mark outlive a single frame, so SetImage applies them again to
 * each new one.
 */
#include "preprocessing/fPreConfirm.h"

#include "app/HelpTopics.h"
#include "base/FileNameHelpers.h"
#include "base/image/TAImage.h"
#include "base/options/MarkedStar.h"
#include "base/options/TOVOptions.h"
#include "documents/view/Dragger.h"
#include "documents/view/ImaPanel.h"
#include "platform/Clock.h"
#include "preprocessing/AskThreeButtons.h"
#include "preprocessing/PreConfirmModel.h"
#include "ui/Translate.h"
#include "vcl/Application.h"
#include "vcl/FormFactory.h"
#include "vcl/KeyCodes.h"
#include "vcl/TCanvas.h"
#include "vcl/TPaintBox.h"

#include <QCoreApplication>
#include <QEvent>
#include <QWheelEvent>

#include <algorithm>
#include <optional>

namespace ov {

namespace {

constexpr int32_t kPreConfirmHelpContext = 705;
// Also the unit of the window's height: collapsed it is one such height (112), with the preview
// six (672), the image panel taking the other five.
constexpr int32_t kConfirmTopHeight = 112;
constexpr int32_t kConfirmTopWidth = 470;
constexpr int32_t kConfirmGroupWidth = 132;
constexpr vcl::TColor kConfirmMarkColor = 0x0080F0; // RGB (0xF0, 0x80, 0x00)
constexpr vcl::TColor kSkipCrossColor = 0x2030F0;   // RGB (0xF0, 0x30, 0x20)
constexpr vcl::TColor kMarkedStarColor = 0x0000FF;  // red
constexpr int32_t kConfirmNameLength = 32;
constexpr uint32_t kSkipPauseMs = 100;

// Reads the bytes as UTF-8, which is what QString::fromStdString expects.
QString ConfirmText(const std::string& text)
{
    return QString::fromStdString(text);
}

// A line of Width pixels across its direction, as thick pens draw it.
void ConfirmThickLine(vcl::TCanvas& canvas, int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t width)
{
    // Width 4 gives k = -2..1 and width 3 gives k = -1..1, so the strokes number exactly Width.
    // They are shifted sideways only, which thickens the diagonals of the skip cross but would not
    // thicken a horizontal line.
    for (int32_t k = -width / 2; k < width - width / 2; ++k) {
        canvas.MoveTo(x1 + k, y1);
        canvas.LineTo(x2 + k, y2);
    }
}

} // namespace

TFormPreConfirm::TFormPreConfirm(QWidget* parent) : TForm(parent), ImPanel(new TImaPanel(this))
{
    KeyPreview = true;
    HelpContext = kPreConfirmHelpContext;
    // Set before the window is first shown, because Qt hides a visible widget when its window
    // flags change.
    setWindowFlag(Qt::WindowStaysOnTopHint, true);
    SetCaption("Preprocessing");

    LabFileNameCap.SetText("File name");
    LabDxDyCap.SetText("Auto alignment");
    LabOptCap.SetText("Status");
    ButOK.SetText("OK");
    ButSkip.SetText("Skip");
    ButStop.SetText("Stop");
    ButPrev.SetText(">>");
    ButPrev.SetHint("Preview");
    // The gauge counts in thousandths, the scale ConfirmGauge and CombineProgressGauge must
    // deliver.
    GaPre.SetMaxValue(1000);
    GBPreview.setTitle("Preview");
    ButZoomIn.SetText("+");
    ButZoomOut.SetText("-");
    ButLum1.SetText("L+");
    ButLum1.SetHint("Lum +");
    ButLum2.SetText("L-");
    ButLum2.SetHint("Lum -");
    ButLumAuto.SetText("A");
    ButLumAuto.SetHint("Lum auto");
    ButLeft.SetText("<");
    ButRight.SetText(">");
    ButUp.SetText("^");
    ButDown.SetText("v");
    ButC1.SetText("C+");
    ButC2.SetText("C-");
    ButHelp.SetText("?");
    LayoutControls();

    ButOK.OnClick = [this](vcl::TComponent*) { ButOKClick(); };
    ButSkip.OnClick = [this](vcl::TComponent*) { ButSkipClick(); };
    ButStop.OnClick = [this](vcl::TComponent*) { ButStopClick(); };
    ButPrev.OnClick = [this](vcl::TComponent*) { ButPrevClick(); };
    ButZoomIn.OnClick = [this](vcl::TComponent*) { ImPanel->ZoomIn(false); };
    ButZoomOut.OnClick = [this](vcl::TComponent*) { ImPanel->ZoomOut(false); };
    // "Lum +" widens the contrast as Page Down does, "Lum -" as Page Up.
    ButLum1.OnClick = [this](vcl::TComponent*) { StepDisplay(0, 1); };
    ButLum2.OnClick = [this](vcl::TComponent*) { StepDisplay(0, -1); };
    ButLumAuto.OnClick = [this](vcl::TComponent*) { ButLumAutoClick(); };
    ButLeft.OnClick = [this](vcl::TComponent*) { MoveMark(-1, 0); };
    ButRight.OnClick = [this](vcl::TComponent*) { MoveMark(1, 0); };
    // Up raises the mark's y and Down lowers it; the arrow keys in FormKeyDown use the same signs,
    // so change both together.
    ButUp.OnClick = [this](vcl::TComponent*) { MoveMark(0, 1); };
    ButDown.OnClick = [this](vcl::TComponent*) { MoveMark(0, -1); };
    ButC1.OnClick = [this](vcl::TComponent*) { ButC1Click(); };
    ButC2.OnClick = [this](vcl::TComponent*) { ButC2Click(); };
    ButHelp.OnClick = [this](vcl::TComponent*) { ShowHelpContext(HelpContext); };
    // The panel calls back for its painting, so a repaint request only needs to invalidate the
    // paint box; PaintPreview does the drawing.
    ImPanel->OnPBoxPaint = [this](vcl::TComponent*) { PaintPreview(); };
    RoutePBoxMouse(*ImPanel, this, &TFormPreConfirm::PBoxMouseDown, &TFormPreConfirm::PBoxMouseMove,
                   &TFormPreConfirm::PBoxMouseUp);
}

TFormPreConfirm::~TFormPreConfirm() = default;

// Gives the controls fixed pixel positions. ShowPreview later derives both window sizes from
// PanelTop and GBPreview as placed here, so moving either one changes the collapsed and expanded
// sizes too.
void TFormPreConfirm::LayoutControls()
{
    PanelTop.setGeometry(0, 0, kConfirmTopWidth, kConfirmTopHeight);
    const std::pair<vcl::TLabel*, vcl::TLabel*> rows[] = {
        {&LabFileNameCap, &LabFileName}, {&LabDxDyCap, &LabDxDy}, {&LabOptCap, &LabOpt}};
    int32_t top = 8;
    // The three rows start at 8, 30 and 52 and the last ends at 70, which leaves the gauge at 80
    // clear of them.
    for (const auto& [caption, value] : rows) {
        caption->setGeometry(8, top, 110, 18);
        value->setGeometry(122, top, 250, 18);
        top += 22;
    }
    ButOK.setGeometry(380, 6, 84, 24);
    ButSkip.setGeometry(380, 34, 84, 24);
    ButStop.setGeometry(380, 62, 84, 24);
    GaPre.setGeometry(8, 80, 330, 18);
    ButPrev.setGeometry(344, 78, 30, 22);
    GBPreview.setGeometry(kConfirmTopWidth + 4, 0, kConfirmGroupWidth, 300);
    const std::pair<TXMButton*, TRect> buttons[] = {
        {&ButZoomIn, {8, 22, 38, 46}},  {&ButZoomOut, {46, 22, 76, 46}}, {&ButHelp, {90, 22, 120, 46}},
        {&ButLum1, {8, 54, 38, 78}},    {&ButLum2, {46, 54, 76, 78}},    {&ButLumAuto, {90, 54, 120, 78}},
        {&ButUp, {46, 92, 76, 116}},    {&ButLeft, {8, 118, 38, 142}},   {&ButRight, {84, 118, 114, 142}},
        {&ButDown, {46, 144, 76, 168}}, {&ButC1, {8, 180, 56, 204}},     {&ButC2, {64, 180, 112, 204}},
    };
    // The table holds corners while setGeometry takes a size: {8, 22, 38, 46} becomes a button of
    // 30 by 24 at (8, 22).
    for (const auto& [button, r] : buttons)
        button->setGeometry(r.Left, r.Top, r.Right - r.Left, r.Bottom - r.Top);
    LabMa.setGeometry(8, 210, kConfirmGroupWidth - 12, 18);
    ImPanel->setGeometry(0, kConfirmTopHeight, kConfirmTopWidth, 5 * kConfirmTopHeight);
    resize(kConfirmTopWidth, kConfirmTopHeight);
}

void TFormPreConfirm::FormCreate()
{
    // Translation comes before the colons are added, so the texts looked up are the plain
    // captions. Running this twice on the same labels would add a second colon.
    QKLang1.TranslateOwner();
    for (vcl::TLabel* label : {&LabFileNameCap, &LabDxDyCap, &LabOptCap})
        label->SetText(label->Text() + ":");
    LabMa.SetText(ConfirmText(CentroidSizeText(centroidSize_)));
    ShowAlignControls(false);
    PrepareLook(true, true);
}

// Returns the window to its state before a run. The mark, the centroid size and the "Lum auto"
// switch are not touched, so the user's choices carry over to the next run.
void TFormPreConfirm::Reset()
{
    image_ = nullptr;
    bitmap_.SetSize(16, 16);
    // The next frame's size is new to the blank bitmap.
    bitmapWidth_ = -1;
    bitmapHeight_ = -1;
    rendered_ = false;
    reference_ = {};
    answer_ = kConfirmWaiting;
    brightness_ = contrast_ = 0;
    framesShown_ = 0;
    // Collapses the window, unless it is maximised, before Prepare places and shows it.
    ShowPreview(false);
    ButOK.SetEnabled(true);
    ButSkip.SetEnabled(true);
    GaPre.SetProgress(0);
    ImPanel->UpdateColors();
}

// Also decides whether PaintPreview draws the mark and the marked star, not just whether the
// buttons are visible.
void TFormPreConfirm::ShowAlignControls(bool shown)
{
    alignShown_ = shown;
    for (QWidget* control :
         std::initializer_list<QWidget*>{&ButLeft, &ButRight, &ButUp, &ButDown, &ButC1, &ButC2, &LabMa})
        control->setVisible(shown);
}

void TFormPreConfirm::ClearTexts()
{
    SetCaption(Translate("Preprocessing"));
    for (vcl::TLabel* label : {&LabFileName, &LabDxDy, &LabOpt})
        label->SetText(QString());
}

void TFormPreConfirm::PlaceFirstTime()
{
    // Once placed, the window stays wherever the user moves it. The flag is set before the main
    // window is looked up, so a first call without a main window uses up the one attempt.
    if (placed_) return;
    placed_ = true;
    const QWidget* main = vcl::ApplicationMainWindow();
    if (main == nullptr) return;
    const QRect frame = main->frameGeometry();
    // Centred across the main window, and a tenth of its height plus 100 pixels down. With a main
    // frame at (100, 50) of 1000 by 800 and this window 472 wide, the result is (364, 230).
    PlaceAt(frame.left() + (frame.width() - width()) / 2, frame.top() + frame.height() / 10 + 100);
}

// Starts a run's use of the window. Reset comes first because it sets the collapsed width that
// PlaceFirstTime centres with, and because it enables both answer buttons, which the last step
// then narrows down.
void TFormPreConfirm::Prepare(bool manualAlign, bool answersEnabled)
{
    Reset();
    ShowAlignControls(manualAlign);
    PlaceFirstTime();
    ClearTexts();
    Show();
    if (answersEnabled) {
        FocusOK();
        // Treats the first frame as the reference: OK is available, Skip is not.
        EnableAnswers(true);
    } else {
        DisableAnswers();
    }
}

// Hides the base class's caption setter so that the run can pass a std::string; the base is named
// explicitly to avoid calling this method again.
void TFormPreConfirm::SetCaption(const std::string& caption)
{
    vcl::TForm::SetCaption(ConfirmText(caption));
}

void TFormPreConfirm::EnableAnswers(bool isReference)
{
    ButOK.SetEnabled(true);
    ButSkip.SetEnabled(!isReference);
}

void TFormPreConfirm::DisableAnswers()
{
    ButOK.SetEnabled(false);
    ButSkip.SetEnabled(false);
}

void TFormPreConfirm::FocusOK()
{
    ButOK.setFocus();
}

void TFormPreConfirm::SetStepText(const std::string& text)
{
    LabOpt.SetText(ConfirmText(text + "..."));
    // Here and in the other status methods, repaint draws at once, while update would wait for the
    // event loop, which does not turn while the run is calculating.
    LabOpt.repaint();
}

void TFormPreConfirm::ShowFileName(const std::string& name)
{
    LabFileName.SetText(ConfirmText(ShortenMiddle(name, kConfirmNameLength)));
    LabFileName.repaint();
}

void TFormPreConfirm::ShowMessage(const std::string& text)
{
    LabOpt.SetText(ConfirmText(text));
    LabOpt.repaint();
}

void TFormPreConfirm::SetProgress(int32_t index, int32_t count, bool stored)
{
    GaPre.SetProgress(ConfirmGauge(index, count, stored));
    // Reads the value back from the gauge, so the taskbar shows the same progress as the window.
    ConfirmTaskbarProgress(GaPre.Progress());
}

void TFormPreConfirm::CombineProgress(int32_t perMille)
{
    GaPre.SetProgress(CombineProgressGauge(perMille));
    ConfirmTaskbarProgress(GaPre.Progress());
}

// Fills the three text rows only; the picture comes separately through SetImage. The unnamed
// parameter is the planet rank, which this window does not show.
void TFormPreConfirm::ShowImage(const std::string& name, double dx, double dy, double darkFactor,
                                double flatDarkFactor, int32_t, bool rejected)
{
    ShowFileName(name);
    LabDxDy.SetText(ConfirmText(ConfirmAlignText(dx, dy)));
    LabDxDy.repaint();
    LabOpt.SetText(ConfirmText(ConfirmStatusText(dx, darkFactor, flatDarkFactor, rejected)));
    LabOpt.repaint();
}

// Takes over a new frame for display. Only the pointer is kept, so the frame must stay alive until
// ClearImage, Reset or the next SetImage. Its display levels are changed in place despite the
// const reference.
void TFormPreConfirm::SetImage(const TAImage& image, bool expand)
{
    // The run hands its own frame; its display levels are this window's.
    image_ = const_cast<TAImage*>(&image);
    rendered_ = false;
    // Automatic levels come first and the user's accumulated steps second, because the steps
    // adjust whatever levels the frame then has; in the other order AutoLevels would work on
    // levels already stepped.
    if (ButLumAuto.Down()) image_->AutoLevels();
    image_->StepBrightnessContrast(brightness_, contrast_);
    // The mark carries over from the previous frame, which may have been larger, so it is fitted
    // to this one.
    mark_ = KeepMarkOnFrame(mark_, image_->Width(), image_->Height());
    ++framesShown_;
    // A new size must reach the panel even while the preview is collapsed. The panel's current
    // zoom is passed back in, so the user's zoom setting survives the change.
    if (image_->Width() != bitmapWidth_ || image_->Height() != bitmapHeight_) {
        bitmapWidth_ = image_->Width();
        bitmapHeight_ = image_->Height();
        RenderBitmap();
        ImPanel->SetImageSizeAndZoom(bitmapWidth_, bitmapHeight_, ImPanel->GetZoom());
    } else if (PreviewShown()) {
        // The run may take the frame back before the next repaint.
        RenderBitmap();
    }
    if (expand)
        ShowPreview(true);
    else
        RepaintPreview();
}

// Copies the frame at its present display levels into bitmap_. Without a frame it leaves both the
// old bitmap and rendered_ as they are, so the last picture can still be painted after ClearImage.
void TFormPreConfirm::RenderBitmap()
{
    if (image_ == nullptr) return;
    bitmap_.SetSize(image_->Width(), image_->Height());
    image_->DrawBitmap32(bitmap_);
    rendered_ = true;
}

// Blocks the run in a local event loop until there is an answer. Passing false for allowSkip marks
// the frame as the reference and disables Skip.
int32_t TFormPreConfirm::WaitForAnswer(bool allowSkip)
{
    EnableAnswers(!allowSkip);
    FocusOK();
    // Drops any answer given before the wait began, so only a reaction to this frame counts.
    answer_ = kConfirmWaiting;
    waiting_ = true;
    while (answer_ == kConfirmWaiting) {
        // A window that is hidden without an answer could never receive one, so it counts as Stop;
        // for the same reason the window must be visible before this is called. The check runs
        // again after each batch of events.
        if (!isVisible())
            answer_ = kConfirmStop;
        else
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    }
    return answer_;
}

void TFormPreConfirm::CloseIfVisible()
{
    if (isVisible()) Close();
}

int32_t TFormPreConfirm::AskThreeButtons(const std::string& caption, const std::string& message)
{
    // The ov:: prefix is needed: the plain name would find this method instead of the free
    // function.
    return ov::AskThreeButtons(caption, message, std::string(), std::string(), std::string());
}

void TFormPreConfirm::ButOKClick()
{
    if (image_ == nullptr) return;
    const TBWImage::TCentroid c = ConfirmedCentroid(*image_, mark_, centroidSize_);
    confirmed_ = {c.X, c.Y};
    answer_ = kConfirmAccept;
}

void TFormPreConfirm::ButSkipClick()
{
    // Escape calls this method directly, bypassing the button, so the disabled state for a
    // reference frame has to be enforced here.
    if (!ButSkip.Enabled()) return;
    // Set before events are processed below, so that a Stop arriving during that step replaces the
    // skip and is not overwritten by it.
    answer_ = kConfirmSkip;
    if (!rendered_) RenderBitmap();
    // Dims bitmap_ in place while rendered_ stays true; the frame's own pixels are not involved,
    // and the next SetImage marks the bitmap as out of date.
    DimSkippedBitmap(bitmap_);
    if (PreviewShown()) {
        ImPanel->PaintBitmap(bitmap_, nullptr, 0);
        vcl::TCanvas& canvas = ImPanel->PBox->Canvas();
        canvas.Pen.Color = kSkipCrossColor;
        const int32_t w = ImPanel->PBoxWidth, h = ImPanel->PBoxHeight;
        ConfirmThickLine(canvas, 0, 0, w, h, 4);
        ConfirmThickLine(canvas, w, 0, 0, h, 4);
        ImPanel->PBox->update();
        // Lets the crossed-out picture reach the screen before the sleep below blocks the thread.
        QCoreApplication::processEvents();
    }
    // The frame stays crossed out for a moment before the next one.
    platform::Clock().SleepMs(kSkipPauseMs);
}

void TFormPreConfirm::ButStopClick()
{
    answer_ = kConfirmStop;
}

// Closing the window counts as Stop. The forgotten bitmap size makes the next SetImage set up the
// panel afresh, whatever the frame's size.
void TFormPreConfirm::FormClose(vcl::TCloseAction&)
{
    answer_ = kConfirmStop;
    bitmapWidth_ = bitmapHeight_ = -1;
}

// Derived from the height rather than from a flag: collapsed the window is 112 high, expanded 672,
// and the limit is 117. A window that the user enlarges by hand or maximises therefore counts as
// showing the preview.
bool TFormPreConfirm::PreviewShown() const
{
    return height() > PanelTop.height() + 5;
}

void TFormPreConfirm::ShowPreview(bool shown)
{
    // A maximised window keeps its size and its panel.
    if (isMaximized()) return;
    if (shown)
        resize(GBPreview.geometry().right() + 1 + 8, 6 * PanelTop.height());
    else
        resize(GBPreview.x() - 2, PanelTop.height());
    // Computed after the resize so that height() is the new one. The max keeps the panel from
    // getting a negative height.
    ImPanel->setGeometry(0, PanelTop.height(), GBPreview.x() - 2, std::max(0, height() - PanelTop.height()));
    ImPanel->setVisible(shown);
    RepaintPreview();
}

void TFormPreConfirm::ButPrevClick()
{
    ShowPreview(!PreviewShown());
}

void TFormPreConfirm::RepaintPreview()
{
    if (PreviewShown()) ImPanel->PBox->Invalidate();
}

void TFormPreConfirm::PaintPreview()
{
    // After Stop nothing is drawn until Reset or WaitForAnswer clears the answer.
    if (!PreviewShown() || answer_ == kConfirmStop) return;
    if (!rendered_) RenderBitmap();
    ImPanel->PaintBitmap(bitmap_, nullptr, 0);
    // DrawMarkedStar reads the frame's size, so the null check is required: the bitmap can still
    // be on show after the run has taken its frame back.
    if (alignShown_ && image_ != nullptr) {
        DrawMark();
        DrawMarkedStar();
    }
}

// Draws a cross at the star marked elsewhere in the program, when MarkedStarCross yields one for
// this frame; the count of frames shown is part of that decision.
void TFormPreConfirm::DrawMarkedStar()
{
    const std::optional<TMarkedStarCross> cross =
        MarkedStarCross(MarkedStar(), framesShown_, image_->Width(), image_->Height(), ImPanel->GetZoom(),
                        ImPanel->ZoomPercent());
    if (!cross) return;
    vcl::TCanvas& canvas = ImPanel->PBox->Canvas();
    canvas.Pen.Color = kMarkedStarColor;
    const TPoint p = ImPanel->ImageToScreenF(static_cast<float>(cross->X), static_cast<float>(cross->Y));
    const int32_t h = cross->HalfSize;
    canvas.MoveTo(p.x - h, p.y);
    canvas.LineTo(p.x + h + 1, p.y);
    canvas.MoveTo(p.x, p.y - h);
    canvas.LineTo(p.x, p.y + h + 1);
}

// Draws the user's mark at its screen position: a plain cross with a white centre for size 1,
// otherwise an octagon as large as the centroid area at the current scale.
void TFormPreConfirm::DrawMark()
{
    vcl::TCanvas& canvas = ImPanel->PBox->Canvas();
    canvas.Pen.Color = kConfirmMarkColor;
    const TPoint p = ImPanel->ImageToScreen(mark_.x, mark_.y);
    if (centroidSize_ <= 1) {
        canvas.MoveTo(p.x - 8, p.y);
        canvas.LineTo(p.x + 10, p.y);
        canvas.MoveTo(p.x, p.y - 8);
        canvas.LineTo(p.x, p.y + 10);
        canvas.SetPixel(p.x, p.y, 0xFFFFFF);
        return;
    }
    const int32_t d = MarkRadius(centroidSize_, ImPanel->GetScale());
    const int32_t c = MarkCornerCut(d);
    // Nine points for eight corners; the last repeats the first to close the outline. With d = 10
    // and c = 3 the top edge runs from -7 to 7 around the centre.
    canvas.Polyline({{p.x - d + c, p.y - d},
                     {p.x + d - c, p.y - d},
                     {p.x + d, p.y - d + c},
                     {p.x + d, p.y + d - c},
                     {p.x + d - c, p.y + d},
                     {p.x - d + c, p.y + d},
                     {p.x - d, p.y + d - c},
                     {p.x - d, p.y - d + c},
                     {p.x - d + c, p.y - d}});
    // The four arms start on the outline and point outwards, leaving the star inside uncovered.
    // With d = 10 they reach from 10 to 24 pixels off the centre.
    const int32_t far = 2 * d + 4;
    canvas.MoveTo(p.x + d, p.y);
    canvas.LineTo(p.x + far, p.y);
    canvas.MoveTo(p.x - d, p.y);
    canvas.LineTo(p.x - far, p.y);
    canvas.MoveTo(p.x, p.y - d);
    canvas.LineTo(p.x, p.y - far);
    canvas.MoveTo(p.x, p.y + d);
    canvas.LineTo(p.x, p.y + far);
}

// Adds to the totals even without a frame, since SetImage applies them to the next one. The
// current frame gets only the increment because it already carries the earlier steps: with
// contrast at 2, one more step sends 1 to this frame and 3 to the next.
void TFormPreConfirm::StepDisplay(int32_t brightness, int32_t contrast)
{
    brightness_ += brightness;
    contrast_ += contrast;
    if (image_ == nullptr) return;
    image_->StepBrightnessContrast(brightness, contrast);
    rendered_ = false;
    RepaintPreview();
}

// Toggles automatic levels. Switching on discards the manual steps and levels the current frame at
// once; switching off leaves the frame as it looks and only stops SetImage from levelling new
// ones.
void TFormPreConfirm::ButLumAutoClick()
{
    ButLumAuto.SetDown(!ButLumAuto.Down());
    if (!ButLumAuto.Down()) return;
    brightness_ = contrast_ = 0;
    if (image_ == nullptr) return;
    image_->AutoLevels();
    rendered_ = false;
    RepaintPreview();
}

void TFormPreConfirm::StepCentroid(int32_t direction)
{
    centroidSize_ = StepCentroidSize(centroidSize_, direction);
    LabMa.SetText(ConfirmText(CentroidSizeText(centroidSize_)));
    RepaintPreview();
}

// Moves in image pixels, so one step covers more of the screen at a higher zoom.
void TFormPreConfirm::MoveMark(int32_t dx, int32_t dy)
{
    mark_.x += dx;
    mark_.y += dy;
    RepaintPreview();
}

void TFormPreConfirm::FormKeyDown(int32_t& key, vcl::TShiftState shift)
{
    // Without a frame, keys are left alone and go on to the focused control.
    if (image_ == nullptr) return;
    const int32_t pressed = key;
    // Zero marks the key as used, so that Enter or an arrow does not also act on the focused
    // button. The default branch puts the code back for keys not handled here.
    key = 0;
    switch (pressed) {
    case vcl::VK_RETURN:
        ButOKClick();
        break;
    case vcl::VK_ESCAPE:
        ButSkipClick();
        break;
    case vcl::VK_PRIOR:
    case vcl::VK_NEXT: {
        // Page Up steps down and Page Down steps up, on contrast, or on brightness with Shift.
        const int32_t step = pressed == vcl::VK_PRIOR ? -1 : 1;
        if (shift.Contains(vcl::ssShift))
            StepDisplay(step, 0);
        else
            StepDisplay(0, step);
        break;
    }
    case vcl::VK_LEFT:
        MoveMark(-1, 0);
        break;
    case vcl::VK_RIGHT:
        MoveMark(1, 0);
        break;
    case vcl::VK_UP:
        MoveMark(0, 1);
        break;
    case vcl::VK_DOWN:
        MoveMark(0, -1);
        break;
    case 'F':
        ImPanel->ZoomToFit();
        break;
    case 'R':
    case vcl::VK_NUMPAD0:
        ImPanel->SetZoom(0);
        break;
    case vcl::VK_MULTIPLY:
        StepCentroid(1);
        break;
    case vcl::VK_DIVIDE:
        StepCentroid(-1);
        break;
    case vcl::VK_ADD:
    case vcl::VK_OEM_PLUS:
        ImPanel->ZoomIn(false);
        break;
    case vcl::VK_SUBTRACT:
    case vcl::VK_OEM_MINUS:
        ImPanel->ZoomOut(false);
        break;
    default:
        key = pressed;
        break;
    }
}

void TFormPreConfirm::PBoxMouseDown(vcl::TMouseButton button, vcl::TShiftState, int32_t x, int32_t y)
{
    if (button == vcl::mbLeft) {
        // The coordinates arrive as image pixels, the same system DrawMark converts to the screen,
        // so they can be stored directly.
        mark_ = {x, y};
        RepaintPreview();
        return;
    }
    DragController().BeginDrag(button, ImPanel, x, y);
}

void TFormPreConfirm::PBoxMouseMove(vcl::TShiftState, int32_t x, int32_t y)
{
    DragController().DragMove(x, y);
}

void TFormPreConfirm::PBoxMouseUp(vcl::TMouseButton button, vcl::TShiftState, int32_t x, int32_t y)
{
    // The left button only sets the mark and never begins a drag, so there is none to end.
    if (button == vcl::mbLeft) return;
    DragController().EndDrag(button, x, y, true);
    DragController().Cancel();
}

void TFormPreConfirm::wheelEvent(QWheelEvent* event)
{
    // Accepted even when nothing follows, so that Qt does not pass the wheel on to a parent. A
    // vertical delta of zero comes from horizontal scrolling.
    event->accept();
    if (image_ == nullptr || event->angleDelta().y() == 0) return;
    const bool forward = event->angleDelta().y() > 0;
    if (GlobalOptions.WheelZoomMode) {
        if (forward)
            ImPanel->ZoomIn(false);
        else
            ImPanel->ZoomOut(false);
        return;
    }
    // As Page Up (forward) and Page Down (back); the middle button counts as Shift.
    const int32_t step = forward ? -1 : 1;
    if (event->modifiers().testFlag(Qt::ShiftModifier) || event->buttons().testFlag(Qt::MiddleButton))
        StepDisplay(step, 0);
    else
        StepDisplay(0, step);
}

void TFormPreConfirm::changeEvent(QEvent* event)
{
    TForm::changeEvent(event);
    // Minimising the run's window puts the whole program away instead.
    if (event->type() != QEvent::WindowStateChange || !isMinimized()) return;
    if (QWidget* main = vcl::ApplicationMainWindow()) {
        // Clearing the flag triggers another state change, but by then the window is no longer
        // minimised and the check above ends that call. Without a main window this one simply
        // stays minimised.
        setWindowState(windowState() & ~Qt::WindowMinimized);
        main->showMinimized();
    }
}

void InstallFormPreConfirm()
{
    // The window is created when the lambda is called, and the caller owns it through the
    // interface pointer.
    vcl::TFormFactory<IFormPreConfirm>::Install(
        [] { return std::unique_ptr<IFormPreConfirm>(vcl::CreateForm<TFormPreConfirm>(nullptr)); });
}

} // namespace ov
