/*
 * Draws the guide history of the owning window into three paint boxes and turns mouse, wheel and
 * menu input into changes of that history or of the global guide options. Each repaint takes the
 * same path: the surface is fitted to its box, the drawing function fills it and hands over its
 * labels, then surface and labels go to the canvas. Zoom and dead bands live in
 * GlobalOptions.Guide, scale and scroll offset in the history, so changing one takes a repaint to
 * show. History may be null, and the handlers that use it test for that first.
 */
#include "devicewindows/GuideStatsPage.h"

#include "app/HelpTopics.h"
#include "base/Colors.h"
#include "base/NumericHelpers.h"
#include "base/options/TOVOptions.h"
#include "devices/GuideGraphs.h"
#include "devices/GuideHistory.h"
#include "devicewindows/GuideStatistics.h"
#include "ui/TDMFile.h"
#include "vcl/TBitmap.h"
#include "vcl/UiServices.h"

#include <QActionGroup>
#include <QCursor>
#include <QImage>
#include <QWheelEvent>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

namespace ov {

namespace {

constexpr int32_t kStatsHelpContext = 1106;
constexpr int32_t kStatsGraphHeight = 90;
constexpr int32_t kStatsPanelHeight = 30;

// The labels the graphs ask for, written over the surface once it is on the
// paint box.
class TStatsGraphTexts : public IGuideGraphText
{
public:
    // The text is copied because the view may end with the drawing call, while the labels are
    // written after it.
    void TextOut(int32_t x, int32_t y, std::string_view text, uint32_t color) override
    {
        Texts.push_back({x, y, std::string(text), color});
    }

    struct TText
    {
        int32_t X, Y;
        std::string Text;
        uint32_t Color; // $00RRGGBB
    };
    std::vector<TText> Texts;
};

// Surface onto Box at (0, 0), then the labels.
void ShowStatsSurface(vcl::TPaintBox& box, const TImg32& surface, const TStatsGraphTexts& texts)
{
    vcl::TCanvas& canvas = box.Canvas();
    if (surface.Bitmap == nullptr || surface.Width <= 0 || surface.Height <= 0) return;
    // The image wraps the surface's memory without copying it, so the surface has to stay
    // unchanged until Draw is done.
    const QImage image(surface.Bitmap->ScanLine(0), surface.Width, surface.Height,
                       surface.Bitmap->BytesPerRow(), QImage::Format_RGB32);
    canvas.Draw(0, 0, image);
    // A clear brush leaves the graph visible behind the letters instead of a filled box.
    canvas.Brush.Style = vcl::bsClear;
    for (const TStatsGraphTexts::TText& text : texts.Texts) {
        // Labels carry red in the high byte and the canvas font wants it in the low one: 0xFF0000
        // becomes 0x0000FF.
        canvas.Font.Color = SwapRB(static_cast<TColor>(text.Color));
        canvas.TextOut(text.X, text.Y, QString::fromStdString(text.Text));
    }
}

// The surface at the paint box's size.
void FitStatsSurface(TImg32& surface, const vcl::TPaintBox& box)
{
    // A collapsed box still gives a surface of at least 1 x 1.
    const int32_t w = std::max(box.width(), 1);
    const int32_t h = std::max(box.height(), 1);
    // Resized only when the box has changed, so ordinary repaints keep the surface they have.
    if (surface.Width != w || surface.Height != h) surface.SetSize(w, h);
}

} // namespace

TGuideStatsPage::TGuideStatsPage(QWidget* parent) : QWidget(parent)
{
    const std::pair<vcl::TButton*, const char*> bands[] = {
        {&ButRAPlus, "RA +"}, {&ButRAMinus, "RA -"}, {&ButDEPlus, "DE +"}, {&ButDEMinus, "DE -"}};
    // Buttons 56 wide at a pitch of 60 start at 4, 64, 124 and 184.
    int32_t left = 4;
    for (const auto& [button, caption] : bands) {
        button->SetText(caption);
        button->setGeometry(left, 2, 56, kStatsPanelHeight - 6);
        left += 60;
    }
    PanDeadBand.hide();
    ButRAPlus.OnClick = [this](vcl::TComponent*) { DeadBandClick(true, 1); };
    ButRAMinus.OnClick = [this](vcl::TComponent*) { DeadBandClick(true, -1); };
    ButDEPlus.OnClick = [this](vcl::TComponent*) { DeadBandClick(false, 1); };
    ButDEMinus.OnClick = [this](vcl::TComponent*) { DeadBandClick(false, -1); };

    // An action group is exclusive by default, so ticking one zoom entry unticks the others.
    auto* zooms = new QActionGroup(&StatsMenu);
    for (int32_t z = 1; z <= 3; ++z) {
        QAction* item = StatsMenu.addAction(QString("Zoom %1X").arg(z), [this, z] { ZoomClick(z); });
        item->setCheckable(true);
        zooms->addAction(item);
        MenuZoom[static_cast<size_t>(z - 1)] = item;
    }
    // Ticked as the options say when the window opens: 1 and 3 are theirs,
    // anything else shows as 2.
    const int32_t zoom = GlobalOptions.Guide.GraphZoom;
    MenuZoom[zoom == 1 ? 0 : zoom == 3 ? 2 : 1]->setChecked(true);
    StatsMenu.addSeparator();
    MenuCopy = StatsMenu.addAction("&Copy data to Clipboard", [this] { CopyDataClick(); });
    MenuSave = StatsMenu.addAction("&Save data", [this] { SaveDataClick(); });
    MenuClear = StatsMenu.addAction("&Clear data", [this] { ClearDataClick(); });
    StatsMenu.addSeparator();
    MenuDeadBand = StatsMenu.addAction("Don't guide zone ...", [this] { DeadBandMenuClick(); });
    MenuDeadBand->setCheckable(true);
    MenuHelp = StatsMenu.addAction("Help", [] { ShowHelpContext(kStatsHelpContext); });

    PBGraphRA.OnPaint = [this](vcl::TComponent*) { PaintGraph(PBGraphRA, graphRA_, true); };
    PBGraphDE.OnPaint = [this](vcl::TComponent*) { PaintGraph(PBGraphDE, graphDE_, false); };
    PBErrors.OnPaint = [this](vcl::TComponent*) { PaintErrors(); };
    // Both graphs share one drag state and one scroll offset, so dragging either moves both. The y
    // position is ignored because the time axis is horizontal.
    for (vcl::TPaintBox* box : {&PBGraphRA, &PBGraphDE}) {
        box->OnMouseDown = [this](vcl::TComponent*, vcl::TMouseButton button, vcl::TShiftState, int32_t x,
                                  int32_t) { GraphMouseDown(button, x); };
        box->OnMouseMove = [this](vcl::TComponent*, vcl::TShiftState, int32_t x, int32_t) {
            GraphMouseMove(x);
        };
        box->OnMouseUp = [this](vcl::TComponent*, vcl::TMouseButton button, vcl::TShiftState, int32_t,
                                int32_t) { GraphMouseUp(button); };
    }
    PBErrors.OnMouseUp = [this](vcl::TComponent*, vcl::TMouseButton button, vcl::TShiftState, int32_t,
                                int32_t) {
        if (button == vcl::mbRight) PopupMenu();
    };
    // Places the children once without waiting for a resize event.
    Layout();
}

TGuideStatsPage::~TGuideStatsPage() = default;

// Stacks the boxes from the top: RA from 4 to 94, Dec from 98 to 188, the error drawing from 192.
// At a page height of 400 the error drawing gets 204 pixels, or 174 while the dead-band panel
// takes its 30.
void TGuideStatsPage::Layout()
{
    const int32_t w = std::max(width() - 8, 1);
    PBGraphRA.setGeometry(4, 4, w, kStatsGraphHeight);
    PBGraphDE.setGeometry(4, 8 + kStatsGraphHeight, w, kStatsGraphHeight);
    const int32_t top = 12 + 2 * kStatsGraphHeight;
    // isHidden tells what was asked of the panel itself; isVisible would also be false while the
    // page is not on screen.
    const int32_t panel = PanDeadBand.isHidden() ? 0 : kStatsPanelHeight;
    PBErrors.setGeometry(4, top, w, std::max(height() - top - 4 - panel, 1));
    PanDeadBand.setGeometry(4, height() - kStatsPanelHeight, w, kStatsPanelHeight);
}

void TGuideStatsPage::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    Layout();
}

// One event is one step whatever its size, so a delta of 120 and one of 360 act alike. A purely
// horizontal turn changes nothing.
void TGuideStatsPage::wheelEvent(QWheelEvent* event)
{
    const int32_t delta = event->angleDelta().y();
    if (delta != 0) StepScale(delta > 0 ? 1 : -1);
    event->accept();
}

void TGuideStatsPage::Redraw()
{
    PBErrors.Repaint();
    RedrawGraphs();
}

// Enough for zooming and dragging; a change of scale or dead band goes through Redraw.
void TGuideStatsPage::RedrawGraphs()
{
    PBGraphRA.Repaint();
    PBGraphDE.Repaint();
}

// Runs inside the paint event of the box. The label list is local, so labels of an earlier paint
// cannot pile up.
void TGuideStatsPage::PaintGraph(vcl::TPaintBox& box, TImg32& surface, bool ra)
{
    if (History == nullptr) return;
    FitStatsSurface(surface, box);
    const TGuideOptions& guide = GlobalOptions.Guide;
    TStatsGraphTexts texts;
    DrawGuideScale(*History, surface, ra ? guide.DontGuideRAMin : guide.DontGuideDEMin, ra, guide.GraphZoom,
                   &texts);
    ShowStatsSurface(box, surface, texts);
}

void TGuideStatsPage::PaintErrors()
{
    if (History == nullptr) return;
    FitStatsSurface(StarsBitmap, PBErrors);
    const TGuideOptions& guide = GlobalOptions.Guide;
    TStatsGraphTexts texts;
    // Takes both dead bands at once and, unlike the time graphs, no zoom.
    DrawGuideErrors(*History, StarsBitmap, guide.DontGuideRAMin, guide.DontGuideDEMin, &texts);
    ShowStatsSurface(PBErrors, StarsBitmap, texts);
}

// The popup call returns at once, so ticks and enabled states have to be set before it.
void TGuideStatsPage::PopupMenu()
{
    const bool zoomable = !ZoomNeedsEntries || (History != nullptr && History->Count > 0);
    for (QAction* item : MenuZoom)
        item->setEnabled(zoomable);
    MenuDeadBand->setChecked(!PanDeadBand.isHidden());
    StatsMenu.popup(QCursor::pos());
}

void TGuideStatsPage::ZoomClick(int32_t zoom)
{
    GlobalOptions.Guide.GraphZoom = zoom;
    // The clamp guards the array index: zoom 1 to 3 ticks entry 0 to 2.
    MenuZoom[static_cast<size_t>(std::clamp(zoom, 1, 3) - 1)]->setChecked(true);
    RedrawGraphs();
}

void TGuideStatsPage::CopyDataClick()
{
    if (History == nullptr) return;
    vcl::UiServices().SetClipboardText(GuideLogClipboardText(*History));
    if (OnCopied) OnCopied();
}

void TGuideStatsPage::SaveDataClick()
{
    TDMFile* files = DMFile();
    if (History == nullptr || files == nullptr) return;
    // A false result from the dialog ends here, with nothing written.
    if (!files->ExecuteSave("GuideLog.txt", "txt", "Text files  *.txt|*.txt", "")) return;
    SaveGuideLog(*History, files->SaveFileName());
}

// The history is left alone here; clearing and redrawing are up to the owner's callback.
void TGuideStatsPage::ClearDataClick()
{
    if (OnClear) OnClear();
}

void TGuideStatsPage::DeadBandMenuClick()
{
    PanDeadBand.setVisible(PanDeadBand.isHidden());
    // Qt has already toggled the tick on the click, so it is set again from the panel's real
    // state. Layout comes after the visibility change because it reads it.
    MenuDeadBand->setChecked(!PanDeadBand.isHidden());
    Layout();
    Redraw();
}

void TGuideStatsPage::DeadBandClick(bool ra, int32_t direction)
{
    TGuideOptions& guide = GlobalOptions.Guide;
    // A reference into the global options, so the step changes the setting itself. A band stepped
    // below 0.05 ends at 0.05, one above 3.0 at 3.0.
    double& band = ra ? guide.DontGuideRAMin : guide.DontGuideDEMin;
    band = StepDeadBand(band, direction);
    // Both bands are kept within the limits, the other one too.
    guide.DontGuideRAMin = ClampReal(guide.DontGuideRAMin, 0.05, 3.0);
    guide.DontGuideDEMin = ClampReal(guide.DontGuideDEMin, 0.05, 3.0);
    Redraw();
    if (OnDeadBandChanged) OnDeadBandChanged();
}

void TGuideStatsPage::StepScale(int32_t steps)
{
    if (History == nullptr || steps == 0) return;
    History->Scale = StepGraphScale(History->Scale, steps);
    Redraw();
}

void TGuideStatsPage::GraphMouseDown(vcl::TMouseButton button, int32_t x)
{
    if (button == vcl::mbRight) {
        PopupMenu();
        return;
    }
    if (button != vcl::mbLeft || History == nullptr) return;
    dragging_ = true;
    pressX_ = x;
    // The offset at the press is kept so that each move is worked out from the start of the drag,
    // without adding up rounding errors.
    pressOffset_ = History->ScrollBack;
}

void TGuideStatsPage::GraphMouseMove(int32_t x)
{
    if (!dragging_ || History == nullptr) return;
    History->ScrollBack = DraggedGraphOffset(pressX_, x, GlobalOptions.Guide.GraphZoom, pressOffset_);
    RedrawGraphs();
}

void TGuideStatsPage::GraphMouseUp(vcl::TMouseButton button)
{
    // Releasing another button during a drag does not end it.
    if (button == vcl::mbLeft) dragging_ = false;
}

} // namespace ov
