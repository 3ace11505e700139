/*
 * Shows one sky object in a dialog: its name line, a grid of values and an altitude graph whose
 * day can be stepped. ExecuteAtlasInfo sets Item, ItemIndex and Chart, then FormShow loads them
 * into Info, which holds the date from there on. The grid asks Info for its texts at each paint,
 * while the graph is drawn beforehand into Graph and merely copied to the screen. A change that
 * affects the graph therefore needs DrawAltitudeGraph first and a repaint of PBox after it.
 */
#include "atlas/fAtlasInfo.h"

#include "app/HelpTopics.h"
#include "astrometry/TSkyProvider.h"
#include "atlas/IFormOptions.h"
#include "atlas/TAChart.h"
#include "atlas/TQtAtlasCanvas.h"
#include "base/Colors.h"
#include "base/TimeUTC.h"
#include "base/options/TOVOptions.h"
#include "ui/ScreenScale.h"
#include "ui/Translate.h"
#include "vcl/ControlColors.h"
#include "vcl/EOrvetica.h"
#include "vcl/FormRegistry.h"
#include "vcl/KeyCodes.h"
#include "vcl/KeyState.h"
#include "vcl/Rounding.h"
#include "vcl/TCanvas.h"
#include "vcl/UiServices.h"

#include <QEvent>
#include <QMouseEvent>

#include <memory>

namespace ov {

namespace {

// The design's paint box of the graph.
constexpr int32_t kInfoGraphWidth = 398;
constexpr int32_t kInfoGraphHeight = 82;
// The selected row once the grid has been clicked.
constexpr TColor kInfoSelectedRowShade = 0xE1E;
// A name line longer than this gets the smaller font beside "Show always".
constexpr size_t kInfoLongNameLine = 30;

QString AtlasInfoText(const char* text)
{
    return QString::fromStdString(Translate(text));
}

void SetInfoFontSize(QWidget& widget, int32_t points)
{
    QFont font = widget.font();
    font.setPointSize(points);
    widget.setFont(font);
}

} // namespace

TAtlasInfoGrid::TAtlasInfoGrid(TFormAtlasInfo& form, QWidget* parent) : TCustomControl(parent), form_(form) {}

// Each cell is preceded by a grid line, and the rectangle leaves the lines out. With lines of 1
// and rows of 20, row 2 has its top at 1 + 2 * 21 = 43 and its bottom at 63.
TRect TAtlasInfoGrid::CellRect(int32_t col, int32_t row) const
{
    int32_t left = GridLineWidth;
    for (int32_t c = 0; c < col; ++c)
        left += ColWidths[static_cast<size_t>(c)] + GridLineWidth;
    const int32_t top = GridLineWidth + row * (RowHeight + GridLineWidth);
    return {left, top, left + ColWidths[static_cast<size_t>(col)], top + RowHeight};
}

void TAtlasInfoGrid::Paint()
{
    vcl::TCanvas& canvas = Canvas();
    // The whole control is filled first; the gaps the cells leave uncovered then show as the grid
    // lines.
    canvas.Brush.Color = vcl::clBtnFace;
    canvas.FillRect({0, 0, width(), height()});
    // Fetched once per paint and handed to each cell, so the texts are not built again for every
    // one.
    const TObjectInfo::TGridTexts cells = form_.GridTexts();
    for (int32_t row = 0; row < TObjectInfo::kRows; ++row)
        for (int32_t col = 0; col < 3; ++col)
            form_.DGDrawCell(canvas, col, row, CellRect(col, row), cells);
}

void TAtlasInfoGrid::MouseDown(vcl::TMouseButton, vcl::TShiftState, int32_t, int32_t y)
{
    // The reverse of CellRect for rows: with lines of 1 and rows of 20, y = 43 gives 42 / 21 = 2,
    // and the line just below a row counts as that row. The clamp keeps a click under the last row
    // on the last row. The column plays no part.
    Row = std::clamp((y - GridLineWidth) / (RowHeight + GridLineWidth), 0, TObjectInfo::kRows - 1);
    form_.DGMouseDown();
    Invalidate();
}

// Outlives the dialog, so the UT choice FormClose stores here is what the next FormShow starts
// with.
bool& TFormAtlasInfo::InfoShowsUT()
{
    static bool showsUT = false;
    return showsUT;
}

TFormAtlasInfo::TFormAtlasInfo(QWidget* parent) : TForm(parent)
{
    setFixedSize(415, 334);
    KeyPreview = true;
    EdName.setGeometry(8, 8, 399, 26);
    EdName.setReadOnly(true);
    CBAlwaysVisible.SetText(AtlasInfoText("Show always"));
    CBAlwaysVisible.setGeometry(300, 38, 107, 22);
    CBAlwaysVisible.SetVisible(false);
    ButObs.SetText(AtlasInfoText("Please set observatory location"));
    ButObs.setGeometry(8, 38, 280, 22);
    ButObs.setFlat(true);
    DG.setGeometry(9, 65, 397, 116);
    ShapeDG.setFrameShape(QFrame::Box);
    PBox.setGeometry(8, 186, kInfoGraphWidth, kInfoGraphHeight);
    // With tracking on, moves arrive without a button held down; the filter below hands them to
    // eventFilter.
    PBox.setMouseTracking(true);
    PBox.installEventFilter(this);
    GBDate.SetText(AtlasInfoText("Date and time"));
    GBDate.setGeometry(8, 272, 300, 56);
    LabelUT.setGeometry(8, 18, 160, 16);
    LabelLT.setGeometry(8, 34, 160, 16);
    const std::pair<TBiButton*, vcl::TLabel*> steps[] = {
        {&ButTime1, &LabDay1}, {&ButTime7, &LabDay7}, {&ButTime30, &LabDay30}};
    const int32_t days[] = {1, 7, 30};
    for (size_t i = 0; i < 3; ++i) {
        auto [button, label] = steps[i];
        // The Tag carries the step in days, which lets one handler serve the three buttons.
        button->Tag = days[i];
        button->setGeometry(176 + 40 * static_cast<int32_t>(i), 18, 36, 18);
        button->OnButtonClick = [this](vcl::TComponent* sender) { ButTime1ButtonClick(sender); };
        label->SetText(QString::number(days[i]));
        label->setGeometry(176 + 40 * static_cast<int32_t>(i), 36, 36, 14);
        label->setAlignment(Qt::AlignHCenter);
    }
    CBUT.SetText(AtlasInfoText("UT"));
    CBUT.setGeometry(316, 278, 90, 22);
    ButOk.SetText("OK");
    ButOk.setGeometry(316, 304, 44, 24);
    ButOk.ModalResult = vcl::mrOk;
    ButOk.SetDefault(true);
    ButHelp.SetText(AtlasInfoText("Help"));
    ButHelp.setGeometry(364, 304, 44, 24);

    CBAlwaysVisible.OnClick = [this](vcl::TComponent*) { CBAlwaysVisibleClick(); };
    CBUT.OnClick = [this](vcl::TComponent*) { CBUTClick(); };
    ButObs.OnClick = [this](vcl::TComponent*) { ButObsClick(); };
    ButHelp.OnClick = [this](vcl::TComponent*) { ButHelpClick(); };
    PBox.OnPaint = [this](vcl::TComponent*) { PBoxPaint(); };
}

void TFormAtlasInfo::FormCreate()
{
    vcl::TCanvas& canvas = DG.Canvas();
    canvas.Font.Name = "Segoe UI";
    canvas.Font.Size = 9;
    // Measured with the font set just above on the grid's own canvas, so a change of font also
    // changes the row height.
    DG.RowHeight = canvas.TextHeight("Ap") + ScaleByDpi(6);
    const int32_t w = DG.width();
    DG.ColWidths[0] = RoundClamped(w * 0.4);
    DG.ColWidths[1] = RoundClamped(w * 0.3);
    // The last column takes what the other two and the two lines between columns leave, so
    // rounding does not add up. For a width of 397 and lines of 1: 159, 119 and 397 - 159 - 119 -
    // 2 = 117.
    DG.ColWidths[2] = w - DG.ColWidths[0] - DG.ColWidths[1] - 2 * DG.GridLineWidth;
    Graph.SetSize(PBox.width(), PBox.height());
    // Gives the surface a plain background in case the first drawing fails and leaves it as it is.
    Graph.Fill(TObjectInfo::kGraphDay);
    ItemIndex = -1;
    MouseX = 0;
    ButObs.SetText("* " + ButObs.Text());
    ButObs.SetVisible(GlobalOptions.Observatory.IsDefaultSite());
    for (vcl::TLabel* label : {&LabDay1, &LabDay7, &LabDay30})
        SetInfoFontSize(*label, 8);
    SetInfoFontSize(LabelUT, 9);
    SetInfoFontSize(LabelLT, 9);
}

void TFormAtlasInfo::FormShow()
{
    if (Item == nullptr) return;
    // Without a chart the date already held by Info is used again.
    Info.Show(*Item, ItemIndex, Chart != nullptr ? Chart->GetDate() : Info.JD, LocalUTCOffset());
    const bool markable = Info.MarkVisible();
    CBAlwaysVisible.SetVisible(markable);
    if (markable) CBAlwaysVisible.SetChecked(Item->Marked);
    // Kind indexes the table of names, so a value outside it leaves the title as it was.
    if (Item->Kind >= 0 && Item->Kind < kSkyKindCount)
        setWindowTitle(QString::fromStdString(SkyItemKindNames[static_cast<size_t>(Item->Kind)]));
    const std::string line = Info.NameLine(Item->Name);
    EdName.SetText(QString::fromStdString(line));
    // A markable object with a line of 31 gets 10 points, one of 30 keeps 11. The size is in
    // bytes, so a non-ASCII letter counts more than once.
    SetInfoFontSize(EdName, markable && line.size() > kInfoLongNameLine ? 10 : 11);
    if (markable) {
        const int32_t textWidth = CBAlwaysVisible.fontMetrics().horizontalAdvance(CBAlwaysVisible.Text());
        // Room for the check mark, the text and some padding; the box is then set 8 pixels from
        // the right edge. In a form 415 wide at normal scale, a text of 70 gives 13 + 70 + 12 = 95
        // and a left edge of 312.
        const int32_t boxWidth = ScaleByDpi(13) + textWidth + 12;
        CBAlwaysVisible.setGeometry(width() - boxWidth - 8, CBAlwaysVisible.y(), boxWidth,
                                    CBAlwaysVisible.height());
    }
    for (vcl::TLabel* label : {&LabDay1, &LabDay7, &LabDay30})
        vcl::SetControlFontColor(*label, TextFaceBlend60());
    UpdateTimeLabels();
    DrawAltitudeGraph();
    CBUT.SetChecked(InfoShowsUT());
    // Called directly so that the label colours match the box just set.
    CBUTClick();
    ShapeDG.setGeometry(DG.x() - 1, DG.y() - 1, DG.width() + 2, DG.height() + 2);
}

void TFormAtlasInfo::FormClose(vcl::TCloseAction&)
{
    InfoShowsUT() = CBUT.Checked();
}

void TFormAtlasInfo::FormKeyDown(int32_t& key, vcl::TShiftState)
{
    // Shift or Ctrl turns a step of one day into a week.
    const int32_t step = vcl::ShiftPressed() || vcl::CtrlPressed() ? 7 : 1;
    if (key == vcl::VK_ADD || key == vcl::VK_OEM_PLUS || key == '+') {
        ShiftDays(step);
    } else if (key == vcl::VK_SUBTRACT || key == vcl::VK_OEM_MINUS || key == '-') {
        ShiftDays(-step);
    } else if (key == 'C') {
        // No modifier is tested, so C alone copies as well as Ctrl+C. The row passed is the grid's
        // current one, even if it has not been clicked and is not shaded.
        vcl::UiServices().SetClipboardText(Info.CopyText(DG.Row));
    }
}

void TFormAtlasInfo::FormKeyPress(char16_t& key)
{
    if (key == 27) Close();
}

// Only observes the graph's mouse events: they still go on to the base class, whose result is
// returned.
bool TFormAtlasInfo::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == &PBox) {
        if (event->type() == QEvent::MouseMove)
            PBoxMouseMove(static_cast<QMouseEvent*>(event)->position().toPoint().x());
        else if (event->type() == QEvent::Leave)
            PBoxMouseLeave();
    }
    return TForm::eventFilter(watched, event);
}

// Info must move first, since the labels, the graph and the grid all read the date from it. Chart
// is not touched, so stepping here leaves the atlas at its own date.
void TFormAtlasInfo::ShiftDays(int32_t days)
{
    Info.ShiftDays(days);
    UpdateTimeLabels();
    DrawAltitudeGraph();
    PBox.Repaint();
    DG.Invalidate();
}

void TFormAtlasInfo::UpdateTimeLabels()
{
    LabelUT.SetText(QString::fromStdString(Info.UTLabel()));
    LabelLT.SetText(QString::fromStdString(Info.LTLabel()));
}

void TFormAtlasInfo::DrawAltitudeGraph()
{
    QImage image = SurfaceImage(Graph);
    if (image.isNull()) return;
    vcl::TCanvas canvas(image);
    canvas.Font.Bold = true;
    // The text canvas and Graph are both passed on, as the drawing uses the surface and a canvas
    // over its image together.
    TQtAtlasCanvas atlasCanvas(canvas, false);
    try {
        Info.DrawAltitudeGraph(Graph, atlasCanvas, MouseX, CBUT.Checked());
    } catch (const EOrvetica&) {
        // Without the planetary series the Sun cannot be placed: the graph
        // keeps what it shows, the grid still answers.
    }
}

void TFormAtlasInfo::CBAlwaysVisibleClick()
{
    // Writes straight into the caller's item, so the mark stays however the dialog is closed. The
    // visibility tests keep a click raised during set-up from changing it.
    if (Item != nullptr && isVisible() && CBAlwaysVisible.isVisible())
        Item->Marked = CBAlwaysVisible.Checked();
}

void TFormAtlasInfo::DGMouseDown()
{
    GridClicked = true;
}

TObjectInfo::TGridTexts TFormAtlasInfo::GridTexts()
{
    static const std::array<std::string, 8> kNoLabels{};
    // The chart must hold at least eight labels, as first(8) requires; without a chart eight empty
    // ones stand in.
    if (Chart != nullptr) return Info.Cells(CBUT.Checked(), std::span(Chart->Labels).first(8));
    return Info.Cells(CBUT.Checked(), kNoLabels);
}

void TFormAtlasInfo::DGDrawCell(vcl::TCanvas& canvas, int32_t col, int32_t row, const TRect& rect,
                                const TObjectInfo::TGridTexts& cells)
{
    TColor back = vcl::SysColor(vcl::clWindow);
    // Shading waits for the first click, although Row has a value before that. From a white
    // window, 0xFFFFFF less 0xE1E is 0xFFF1E1, a pale blue in TColor's blue-green-red order.
    if (GridClicked && row == DG.Row) back = ColorSub(back, kInfoSelectedRowShade);
    canvas.Brush.Color = back;
    canvas.FillRect(rect);
    canvas.Font.Color = vcl::clWindowText;
    // A clear brush keeps the text from painting its own background over the cell; the solid style
    // is put back below for the next fill.
    canvas.Brush.Style = vcl::bsClear;
    canvas.TextOut(rect.Left + 5, rect.Top + 2,
                   QString::fromStdString(cells[static_cast<size_t>(row)][static_cast<size_t>(col)]));
    canvas.Brush.Style = vcl::bsSolid;
}

void TFormAtlasInfo::ButTime1ButtonClick(vcl::TComponent* sender)
{
    auto* button = dynamic_cast<TBiButton*>(sender);
    if (button == nullptr) return;
    // The upper half goes forward and the other back, so the button with Tag 7 gives +7 or -7.
    ShiftDays(button->UpPressed() ? button->Tag : -button->Tag);
}

// Also serves FormShow and ButObsClick as a general refresh. The time label in use gets the full
// text colour and the other is faded.
void TFormAtlasInfo::CBUTClick()
{
    DrawAltitudeGraph();
    PBox.Repaint();
    DG.Invalidate();
    const bool ut = CBUT.Checked();
    vcl::SetControlFontColor(ut ? LabelUT : LabelLT, vcl::clWindowText);
    vcl::SetControlFontColor(ut ? LabelLT : LabelUT, TextFaceBlend60());
}

void TFormAtlasInfo::PBoxMouseMove(int32_t x)
{
    MouseX = x;
    DrawAltitudeGraph();
    PBox.Repaint();
}

void TFormAtlasInfo::PBoxMouseLeave()
{
    // Zero is the value FormCreate starts with, so leaving the box returns the graph to its state
    // before any pointer position.
    MouseX = 0;
    DrawAltitudeGraph();
    PBox.Repaint();
}

void TFormAtlasInfo::PBoxPaint()
{
    const QImage image = SurfaceImage(Graph);
    if (!image.isNull()) PBox.Canvas().Draw(0, 0, image);
}

void TFormAtlasInfo::ButObsClick()
{
    if (IFormOptions* options = vcl::FindForm<IFormOptions>()) options->ShowObservatoryPage();
    // Tested again after the options page, so the reminder goes once a site is set; CBUTClick then
    // redraws the graph and the grid.
    ButObs.SetVisible(GlobalOptions.Observatory.IsDefaultSite());
    CBUTClick();
}

void TFormAtlasInfo::ButHelpClick()
{
    ShowHelpContext(kHelpContext);
}

// Item and chart are borrowed and must outlive the call, and the item's mark may be changed by it.
// The form is destroyed on return.
vcl::TModalResult ExecuteAtlasInfo(TSkyItem& item, int32_t itemIndex, TAChart& chart)
{
    std::unique_ptr<TFormAtlasInfo> form(vcl::CreateForm<TFormAtlasInfo>());
    // Set after creation, because FormCreate resets ItemIndex to -1, and before ShowModal, because
    // FormShow reads all three.
    form->Item = &item;
    form->ItemIndex = itemIndex;
    form->Chart = &chart;
    return form->ShowModal();
}

} // namespace ov
