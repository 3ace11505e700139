/*
 * Connects the color balance controls to the engine, which decides what each change does. User
 * changes go to the engine by bar, channel or label number, and the engine answers through window
 * calls that set bars, texts and the histogram picture. The six bars are numbered in pairs,
 * contrast then brightness, for red, green and blue, and Bar and Edit must keep the same order.
 * Closing goes through FormClose, which tells the engine whether OK ended the showing.
 */
#include "dialogs/fBalance.h"

#include "app/HelpTopics.h"
#include "dialogs/KeptDialog.h"
#include "documents/uAstroDoc.h"
#include "vcl/Application.h"
#include "vcl/FormFactory.h"
#include "vcl/KeyCodes.h"
#include "vcl/QtUiServices.h"

#include <QMouseEvent>
#include <QWheelEvent>

namespace ov {

namespace {

constexpr int32_t kBalanceGroupWidth = 300;

} // namespace

void TBalanceLabel::mousePressEvent(QMouseEvent* event)
{
    // An empty OnClick is skipped, because calling an empty std::function throws.
    if (event->button() == Qt::LeftButton && OnClick) OnClick();
}

TFormBalance::TFormBalance(QWidget* parent) : TForm(parent)
{
    KeyPreview = true;
    SetCaption("Color balance");
    HelpContext = 910;
    GBContrast.SetText("Contrast");
    GBContrast.setGeometry(8, 8, kBalanceGroupWidth, 100);
    GBBrightness.SetText("Brightness");
    GBBrightness.setGeometry(8, 114, kBalanceGroupWidth, 100);
    // Tags 1 to 3 are the brightness labels and 4 to 6 the contrast ones, each in the order red,
    // green, blue; the tag is all that Engine.LabelClicked receives to tell them apart.
    const std::array<TBalanceLabel*, 6> labels{&LabBriR, &LabBriG, &LabBriB, &LabConR, &LabConG, &LabConB};
    for (int32_t i = 0; i < 6; ++i) {
        TBalanceLabel& label = *labels[static_cast<size_t>(i)];
        label.SetText(i % 3 == 0 ? " R " : i % 3 == 1 ? " G " : " B ");
        label.Tag = i + 1;
        if (i < 3) label.setCursor(Qt::PointingHandCursor);
        label.OnClick = [this, tag = i + 1] { Engine.LabelClicked(tag); };
        label.setGeometry(8, 20 + 26 * (i % 3), 24, 20);
    }
    // Even bars are contrast and odd ones brightness, and bar / 2 is both the channel and the row:
    // bar 3 is TBBriG, channel 1, with its track at 18 + 26 = 44.
    for (int32_t bar = 0; bar < TBalanceEngine::kBarCount; ++bar) {
        TMXTrack& track = Bar(bar);
        track.SetMinValue(-1000);
        track.SetMaxValue(1000);
        track.SetMarks(10);
        track.Increment = 1;
        // Set before OnChange is assigned, so the starting value does not reach the engine.
        track.SetValue(0);
        track.Tag = bar + 1;
        track.OnChange = [this, bar](vcl::TComponent*) { Engine.ChannelChanged(bar / 2, true); };
        track.setGeometry(34, 18 + 26 * (bar / 2), 200, 24);
        vcl::TEdit& edit = Edit(bar);
        // Five characters hold the longest value with its sign, such as -1000.
        edit.setMaxLength(5);
        edit.setText("+0");
        edit.Tag = bar + 1;
        // The focus state goes along so that the engine can tell typing from a text it set itself
        // through SetEditText.
        edit.OnChange = [this, bar](vcl::TComponent*) {
            Engine.EditChanged(bar, Edit(bar).text().toStdString(), Edit(bar).hasFocus());
        };
        edit.setGeometry(240, 18 + 26 * (bar / 2), 50, 22);
    }
    GBVisu.SetText("Visualization");
    GBVisu.setGeometry(316, 8, 90, 206);
    for (TMXTrack* visu : {&TBVisuMax, &TBVisuMin}) {
        visu->SetVertical(true);
        visu->SetMinValue(-900);
        visu->SetMaxValue(0);
        visu->SetMarks(6);
        visu->Increment = 2;
        visu->OnChange = [this](vcl::TComponent*) { Engine.VisualizationChanged(); };
    }
    TBVisuMax.SetFlipMarks(true);
    TBVisuMax.SetValue(-600);
    TBVisuMin.SetValue(-300);
    TBVisuMax.setGeometry(8, 20, 26, 178);
    ImageBar.setGeometry(38, 28, 14, 162);
    ImageBar.OnPaint = [this](vcl::TComponent*) { PaintGradient(); };
    TBVisuMin.setGeometry(56, 20, 26, 178);
    GBHisto.SetText("Histogram");
    GBHisto.setGeometry(414, 8, 197, 206);
    PBHisto.setGeometry(8, 20, TBalanceEngine::kHistogramWidth, TBalanceEngine::kHistogramHeight);
    PBHisto.OnPaint = [this](vcl::TComponent*) { PaintHistogramBox(); };
    PBHisto.OnMouseDown = [this](vcl::TComponent*, vcl::TMouseButton button, vcl::TShiftState, int32_t x,
                                 int32_t y) {
        if (button != vcl::mbLeft) return;
        Engine.HistogramMouseDown(x, y);
        PBHisto.setCursor(Qt::PointingHandCursor);
    };
    // Moves are passed on whether or not a button is held, so the engine has to know from
    // HistogramMouseDown and HistogramMouseUp if a drag is running.
    PBHisto.OnMouseMove = [this](vcl::TComponent*, vcl::TShiftState, int32_t x, int32_t y) {
        Engine.HistogramMouseMove(x, y);
    };
    PBHisto.OnMouseUp = [this](vcl::TComponent*, vcl::TMouseButton, vcl::TShiftState, int32_t, int32_t) {
        Engine.HistogramMouseUp();
        PBHisto.unsetCursor();
    };
    constexpr int32_t kButtonTop = 222;
    ButHe.SetText("Help");
    ButHe.SetBitmapKind(TBitmapKind::bkHelp);
    ButHe.OnClick = [this](vcl::TComponent*) { ShowHelpContext(HelpContext); };
    ButHe.setGeometry(8, kButtonTop, 80, 26);
    ButReset.SetText("Reset");
    ButReset.OnClick = [this](vcl::TComponent*) { Engine.ButResetClick(); };
    ButReset.setGeometry(96, kButtonTop, 80, 26);
    ButPrevious.SetText("Previous values");
    ButPrevious.SetVisible(false);
    ButPrevious.OnClick = [this](vcl::TComponent*) { Engine.ButPreviousClick(); };
    ButPrevious.setGeometry(184, kButtonTop, 120, 26);
    ButCompare.SetText("Compare");
    ButCompare.SetIconName("03_Compare");
    ButCompare.SetVisible(false);
    ButCompare.OnClick = [this](vcl::TComponent*) { Engine.ButCompareClick(); };
    ButCompare.setGeometry(312, kButtonTop, 100, 26);
    ButOK.SetText("OK");
    ButOK.OnClick = [this](vcl::TComponent*) {
        // While the engine reports Lost, the click is ignored and the dialog does not get mrOk.
        if (Engine.Lost()) return;
        Engine.ButOKClick();
        SetModalResult(vcl::mrOk);
    };
    ButOK.setGeometry(440, kButtonTop, 80, 26);
    ButCa.SetText("Cancel");
    ButCa.Cancel = true;
    ButCa.ModalResult = vcl::mrCancel;
    ButCa.setGeometry(528, kButtonTop, 83, 26);
    setFixedSize(619, kButtonTop + 34);
}

// The number must be 0 to 5. The order has to match Edit, since the same number picks a bar and
// its edit.
TMXTrack& TFormBalance::Bar(int32_t bar)
{
    const std::array<TMXTrack*, 6> bars{&TBMaxR, &TBBriR, &TBMaxG, &TBBriG, &TBMaxB, &TBBriB};
    return *bars[static_cast<size_t>(bar)];
}

vcl::TEdit& TFormBalance::Edit(int32_t bar)
{
    const std::array<vcl::TEdit*, 6> edits{&EdR1, &EdR2, &EdG1, &EdG2, &EdB1, &EdB2};
    return *edits[static_cast<size_t>(bar)];
}

bool TFormBalance::EditFocused()
{
    for (int32_t bar = 0; bar < TBalanceEngine::kBarCount; ++bar)
        if (Edit(bar).hasFocus()) return true;
    return false;
}

void TFormBalance::FormCreate()
{
    QKLang1.TranslateOwner();
    PrepareLook(true, true);
}

vcl::TModalResult TFormBalance::ShowFor(TAstroDocument* document)
{
    return ShowKeptDialog(*this, Engine, document, centred_);
}

void TFormBalance::FormClose(vcl::TCloseAction&)
{
    // Any result other than mrOk is reported as not accepted, including the one set by
    // EndAsCancel.
    Engine.FormClose(ModalResult() == vcl::mrOk);
}

void TFormBalance::FormKeyDown(int32_t& key, vcl::TShiftState)
{
    // Plus and minus typed into an edit are part of its number, so the zoom keys work only when no
    // edit has the focus.
    if (EditFocused()) return;
    TAstroDocument* document = Engine.Document();
    if (document == nullptr) return;
    if (key == vcl::VK_ADD || key == vcl::VK_OEM_PLUS) {
        document->ZoomIn();
        key = 0;
    } else if (key == vcl::VK_SUBTRACT || key == vcl::VK_OEM_MINUS) {
        document->ZoomOut();
        key = 0;
    }
}

void TFormBalance::wheelEvent(QWheelEvent* event)
{
    const int32_t delta = event->angleDelta().y();
    if (delta == 0) return;
    Engine.Wheel(delta, event->modifiers() & Qt::ControlModifier, event->buttons() & Qt::MiddleButton);
    event->accept();
}

void TFormBalance::SetEditText(int32_t bar, const std::string& text)
{
    Edit(bar).setText(QString::fromStdString(text));
}

// Keeps the picture and the labels, because painting happens later and again whenever the box
// needs it; Invalidate only asks for it.
void TFormBalance::PaintHistogram(const vcl::TBitmap& bitmap, const std::vector<TAxisLabel>& labels)
{
    histogram_ = vcl::ImageOfBitmap(bitmap);
    labels_ = labels;
    PBHisto.Invalidate();
}

void TFormBalance::PaintHistogramBox()
{
    vcl::TCanvas& canvas = PBHisto.Canvas();
    if (!histogram_.isNull()) canvas.Draw(0, 0, histogram_);
    canvas.Font.Name = "Arial";
    canvas.Font.Size = 7;
    canvas.Font.Color = 0xA0A0A0;
    // A clear brush leaves the histogram visible behind the text.
    canvas.Brush.Style = vcl::bsClear;
    for (const TAxisLabel& label : labels_)
        canvas.TextOut(label.X, label.Y, QString::fromStdString(label.Text));
}

void TFormBalance::PaintGradient()
{
    // Dark at the bottom (the black level) to white at the top.
    vcl::TCanvas& canvas = ImageBar.Canvas();
    const int32_t h = ImageBar.height();
    for (int32_t y = 0; y < h; ++y) {
        // For a height of 162, row 0 gives 255, row 80 gives 255 - 126 = 129 and row 161 gives 0.
        // The lower bound of 1 avoids a division by zero when the height is 1.
        const int32_t g = 255 - y * 255 / std::max(h - 1, 1);
        // Multiplying by 0x010101 copies g into all three color bytes, so 129 (0x81) becomes
        // 0x818181.
        canvas.Pen.Color = static_cast<vcl::TColor>(g * 0x010101);
        canvas.MoveTo(0, y);
        canvas.LineTo(ImageBar.width(), y);
    }
}

void InstallBalanceDialog()
{
    vcl::TFormFactory<IFormBalance>::Install(
        [] { return std::unique_ptr<IFormBalance>(vcl::CreateForm<TFormBalance>(nullptr)); });
}

} // namespace ov
