/*
 * Shows the statistics of one document's image as a scrolling list of label and value lines.
 * Figures and text are kept apart: Compute fills Stats, BuildText turns Stats into Lines, and
 * PaintStats draws Lines from TopLine down, using the sizes Layout measured. The highlight, the
 * hidden fields and the font step live outside the window, so a handler that changes one of them
 * ends with RebuildStatisticsWindows, which makes each open window rebuild and repaint without
 * computing again. Real-time mode belongs to the single window and decides whether a tracking
 * update recomputes the figures.
 */
#include "tools/fStats.h"

#include "app/HelpTopics.h"
#include "base/options/TOVOptions.h"
#include "documents/uAstroDoc.h"
#include "documents/view/ImaPanel.h"
#include "tools/ToolWindowMaker.h"
#include "ui/Translate.h"
#include "ui/TranslatedText.h"
#include "vcl/Application.h"
#include "vcl/KeyCodes.h"
#include "vcl/UiServices.h"

#include <QCursor>
#include <QEvent>
#include <QWheelEvent>

#include <algorithm>
#include <utility>

namespace ov {

namespace {

constexpr int32_t kStatsHelp = 310;

// A set bit means that the field is hidden, so 0 shows all four groups of the Fields menu.
int32_t HiddenStatisticFields()
{
    return GlobalOptions.Image.StatisticFields;
}

} // namespace

TFormStats::TFormStats(QWidget* parent)
    : TToolWindowOf(StatisticsWindows(), kStatisticsWindowValues, Sizes(), parent),
      PanStats(new THandlePanel(this))
{
    resize(288, 240);
    setMinimumSize(250, 88);
    PanStats->OnPaint = [this](vcl::TComponent*) { PaintStats(); };
    PanStats->OnMouseDown = [this](vcl::TComponent*, vcl::TMouseButton button, vcl::TShiftState shift,
                                   int32_t, int32_t y) {
        if (button == vcl::mbRight) PanStatsRightPress(y);
        if (button == vcl::mbLeft && shift.Contains(vcl::ssDouble)) PanStatsDblClick(y);
    };
    // The menu opens on release because the press has by then picked the line under the mouse and
    // enabled or disabled Copy for it.
    PanStats->OnMouseUp = [this](vcl::TComponent*, vcl::TMouseButton button, vcl::TShiftState, int32_t,
                                 int32_t) {
        if (button != vcl::mbRight) return;
        PrepareMenu();
        const QPoint at = QCursor::pos();
        PMMenu.Popup(at.x(), at.y());
    };
    PanStats->installEventFilter(this);

    const struct
    {
        vcl::TMenuItem* item;
        QString caption;
        std::function<void()> action;
    } menu[] = {
        {&Copy, TranslatedText("Copy"), [this] { CopyClick(); }},
        {&CopyAll, TranslatedText("Copy all"), [this] { CopyAllClick(); }},
        {&Sep1, QStringLiteral("-"), nullptr},
        {&FontP1, TranslatedText("Font") + QStringLiteral(" +"), [this] { FontStep(1); }},
        {&FontM1, TranslatedText("Font") + QStringLiteral(" -"), [this] { FontStep(-1); }},
        {&Fields, TranslatedText("Fields"), nullptr},
        {&Sep2, QStringLiteral("-"), nullptr},
        {&RealTimeItem, TranslatedText("Real-time"), [this] { RealTimeClick(); }},
        {&Sep3, QStringLiteral("-"), nullptr},
        {&MenuHelp, TranslatedText("Help"), [] { ShowHelpContext(kStatsHelp); }},
    };
    // Table order is menu order. A row without an action gets no OnClick: the separators, and
    // Fields, which only holds the submenu filled below. The action is copied into the handler
    // because the table is gone once the constructor ends.
    for (const auto& m : menu) {
        m.item->SetCaption(m.caption);
        if (m.action) m.item->OnClick = [action = m.action](vcl::TComponent*) { action(); };
        PMMenu.Items().Add(m.item);
    }
    const struct
    {
        vcl::TMenuItem* item;
        const char* caption;
        int32_t bit;
    } fields[] = {{&FieldPath, "Path", sfPath},
                  {&FieldPixels, "Pixels", sfPixels},
                  {&FieldRange, "Range", sfRange},
                  {&FieldAverage, "Average", sfAverage}};
    for (const auto& f : fields) {
        f.item->SetCaption(TranslatedText(f.caption));
        // PrepareMenu reads the bit back from Tag to set the check mark, so Tag and the bit
        // captured by the click handler have to agree.
        f.item->Tag = f.bit;
        f.item->OnClick = [this, bit = f.bit](vcl::TComponent*) { FieldClick(bit); };
        Fields.Add(f.item);
    }
}

TToolWindowSizes& TFormStats::Sizes()
{
    static TToolWindowSizes sizes;
    return sizes;
}

void TFormStats::FormCreate()
{
    // The list's line height comes from its font from the start: a window
    // system may draw the list before the window first shows, and that
    // drawing is kept while the size stays.
    Layout();
    StartFrame(*PanStats);
}

void TFormStats::FormShow()
{
    Layout();
    // The list shows whole, Sum included, the first time the window shows:
    // its design height was drawn for a smaller font.
    if (std::exchange(firstShow_, false) && !Lines.empty()) {
        // The extra 4 is the row spacing PaintStats uses, and the two must stay equal. With 12
        // lines of height 16 the list needs 12 * 20 = 240 pixels; a panel 200 high makes the
        // window grow by 40. A panel that is already tall enough is left alone.
        const int32_t missing = static_cast<int32_t>(Lines.size()) * (LineHeight + 4) - PanStats->height();
        if (missing > 0) {
            resize(width(), height() + missing);
            // The sizes record is one static object for the class, so the new height is stored for
            // the other statistics windows too.
            Sizes().DesignHeight = height();
            Layout();
        }
    }
    TStatisticsShared& shared = StatisticsShared();
    if (shared.FirstShow) {
        // The flag is shared by the windows and is cleared before the document is examined, so a
        // first show without astrometry uses it up as well.
        shared.FirstShow = false;
        const TAstroDocument* document = Document();
        if (document != nullptr && document->HasAstrometry() && (HiddenStatisticFields() & sfAverage) == 0) {
            const int32_t growth = FirstShowGrowth(HiddenStatisticFields(), LineHeight);
            if (growth > 0) {
                resize(width(), height() + growth);
                Sizes().DesignHeight = height();
            }
        }
    }
    TToolWindowForm::FormShow();
}

// When TakeDocument refuses the change, figures and text stay as they are. A null document skips
// the computing but still rebuilds the lines, so the text of the former document does not stay on
// screen.
void TFormStats::SetDocument(TAstroDocument* document)
{
    if (!TakeDocument(document, false)) return;
    if (document != nullptr) Compute(0, 0);
    BuildText();
    PanStats->Repaint();
}

// A tracking call concerns one document and recomputes only in real time. A call without tracking
// passes whatever its document argument is and rebuilds from the stored Stats; this is how changed
// options reach the window.
void TFormStats::UpdateAt(TAstroDocument* document, bool tracking, int32_t dx, int32_t dy)
{
    if (tracking && document != Document()) return;
    if (tracking && RealTime && Document() != nullptr) Compute(dx, dy);
    BuildText();
    // The font step may have changed since the last call, so the line height is measured again
    // before the repaint.
    Layout();
    PanStats->Repaint();
}

// Saving or renaming changes no pixels, so the text is rebuilt from the stored figures without
// Compute.
void TFormStats::Refresh(TAstroDocument* document)
{
    TToolWindowOf::Refresh(document);
    if (document == nullptr || document != Document()) return;
    BuildText();
    PanStats->Repaint();
}

void TFormStats::ClearContent()
{
    Lines.clear();
    PanStats->Repaint();
}

// Changes Stats only. The list keeps its old text until BuildText runs, so callers have to follow
// up with it.
void TFormStats::Compute(int32_t dx, int32_t dy)
{
    if (Document() != nullptr) ComputeStatistics(*Document(), dx, dy, Stats);
}

void TFormStats::BuildText()
{
    Lines = BuildStatisticsLines(Document(), Stats, HiddenStatisticFields());
    // Hiding fields can shorten the list below the scroll position. With TopLine 11 and 8 lines
    // left, it becomes 7; with no lines it becomes 0.
    TopLine = std::min(TopLine, std::max(static_cast<int32_t>(Lines.size()) - 1, 0));
}

void TFormStats::Layout()
{
    const vcl::TFont font = ToolListFont(GlobalOptions.Misc.StatisticsFontDelta);
    LineHeight = ToolTextHeight(font);
    // The string is measured and never drawn. Its width is the least distance of the values from
    // the left edge, which PaintStats enlarges for longer labels.
    ValueColumn = ToolTextWidth(font, QStringLiteral("Std deviption 5678"));
}

void TFormStats::ScrollBy(int32_t step)
{
    const int32_t top = ScrolledOffset(TopLine, step, static_cast<int32_t>(Lines.size()));
    if (top == TopLine) return;
    TopLine = top;
    PanStats->Repaint();
}

void TFormStats::PanStatsDblClick(int32_t y)
{
    if (Document() == nullptr) return;
    const int32_t line = StatisticsLineAt(y, TopLine, LineHeight, static_cast<int32_t>(Lines.size()));
    const std::string key =
        line >= 0 ? StatisticsHighlightKey(Lines[static_cast<size_t>(line)]) : std::string();
    // The reference makes the assignment below change the shared label itself, which is why all
    // statistics windows are rebuilt afterwards and not just this one.
    std::string& highlight = StatisticsShared().HighlightLabel;
    highlight = ToggledHighlight(highlight, key);
    RebuildStatisticsWindows();
}

void TFormStats::PanStatsRightPress(int32_t y)
{
    pickedLine_ = StatisticsLineAt(y, TopLine, LineHeight, static_cast<int32_t>(Lines.size()));
    Copy.SetEnabled(pickedLine_ >= 0);
}

void TFormStats::PrepareMenu()
{
    const int32_t hidden = HiddenStatisticFields();
    for (vcl::TMenuItem* item : {&FieldPath, &FieldPixels, &FieldRange, &FieldAverage})
        item->SetChecked((hidden & item->Tag) == 0);
    RealTimeItem.SetChecked(RealTime);
}

void TFormStats::CopyClick()
{
    // The list may have been rebuilt and become shorter between the right press and the menu
    // click, so the picked index is checked against the present size.
    if (pickedLine_ < 0 || pickedLine_ >= static_cast<int32_t>(Lines.size())) return;
    vcl::UiServices().SetClipboardText(StatisticsValuePart(Lines[static_cast<size_t>(pickedLine_)]));
}

void TFormStats::CopyAllClick()
{
    // Takes the whole lines, label and value, including those scrolled out of view. Each line ends
    // in CR LF, the last one too.
    std::string text;
    for (const std::string& line : Lines)
        text += line + "\r\n";
    vcl::UiServices().SetClipboardText(text);
}

void TFormStats::FontStep(int32_t step)
{
    int32_t& delta = GlobalOptions.Misc.StatisticsFontDelta;
    delta = StatisticsFontStep(delta, step);
    RebuildStatisticsWindows();
}

void TFormStats::FieldClick(int32_t bit)
{
    // XOR flips just this bit: a shown field becomes hidden, a hidden one is shown again, and the
    // other fields keep their state.
    GlobalOptions.Image.StatisticFields ^= bit;
    RebuildStatisticsWindows();
}

// Switching real time on computes nothing by itself; the figures change with the next tracking
// update of the document. The repaint is needed because the background and grid colours depend on
// the mode.
void TFormStats::RealTimeClick()
{
    StatisticsWindows().RealTimeSeen = true;
    RealTime = !RealTime;
    RealTimeItem.SetChecked(RealTime);
    PanStats->Repaint();
}

void TFormStats::FormKeyDown(int32_t& key, vcl::TShiftState shift)
{
    if (key == vcl::VK_DOWN || key == vcl::VK_UP) {
        ScrollBy(key == vcl::VK_DOWN ? 1 : -1);
        return;
    }
    // Inside this branch the base handler is not called, even for a Ctrl key that has no meaning
    // here. Ctrl together with Alt does go on to the base handler.
    if (shift.Contains(vcl::ssCtrl) && !shift.Contains(vcl::ssAlt)) {
        if (key == '0' || key == vcl::VK_NUMPAD0) {
            // The reset is written as a step up from -1 so that it passes through FontStep, which
            // also rebuilds the windows.
            GlobalOptions.Misc.StatisticsFontDelta = -1;
            FontStep(1);
            key = 0;
        } else if (key == vcl::VK_ADD || key == vcl::VK_OEM_PLUS) {
            FontStep(1);
            key = 0;
        } else if (key == vcl::VK_SUBTRACT || key == vcl::VK_OEM_MINUS) {
            FontStep(-1);
            key = 0;
        }
        return;
    }
    TToolWindowForm::FormKeyDown(key, shift);
}

bool TFormStats::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == PanStats && event->type() == QEvent::Wheel) {
        // One wheel event moves the list by one line, whatever the size of its delta; a negative
        // delta moves towards the end.
        ScrollBy(static_cast<QWheelEvent*>(event)->angleDelta().y() < 0 ? 1 : -1);
        return true;
    }
    return TToolWindowOf::eventFilter(watched, event);
}

void TFormStats::PaintStats()
{
    vcl::TCanvas& canvas = PanStats->Canvas();
    const vcl::TColor back = StatisticsBackColor(RealTime);
    const vcl::TColor grid = StatisticsGridColor(RealTime);
    const vcl::TColor highlight = StatisticsHighlightColor();
    const std::string& key = StatisticsShared().HighlightLabel;
    canvas.Font = ToolListFont(GlobalOptions.Misc.StatisticsFontDelta);
    canvas.Font.Color = vcl::clWindowText;
    canvas.Pen.Color = grid;
    // Two pixels stand above the text and the grid line takes the last pixel row. With a line
    // height of 16 the pitch is 20: the first text starts at 2, its grid line is at 19 and the
    // next row begins at 20.
    const int32_t pitch = LineHeight + 4;
    const int32_t width = PanStats->width();
    // The values stand clear of the longest label, whatever the font.
    int32_t valueX = ValueColumn;
    const int32_t gap = canvas.TextWidth(QStringLiteral("  "));
    // All lines are measured, not just the visible ones, so the value column stays in place while
    // the list scrolls. Lines without " =" do not widen it.
    for (const std::string& line : Lines)
        if (line.find(" =") != std::string::npos)
            valueX =
                std::max(valueX, canvas.TextWidth(QString::fromStdString(StatisticsLabelPart(line))) + gap);
    // The loop runs to the bottom of the panel and not to the last line, so the empty rows below
    // the text also get background and grid.
    for (int32_t top = 0, r = 0; top < PanStats->height(); top += pitch, ++r) {
        const int32_t index = TopLine + r;
        const bool hasLine = index < static_cast<int32_t>(Lines.size());
        const std::string* line = hasLine ? &Lines[static_cast<size_t>(index)] : nullptr;
        canvas.Brush.Style = vcl::bsSolid;
        canvas.Brush.Color = line != nullptr && line->rfind(key, 0) == 0 ? highlight : back;
        canvas.FillRect({0, top, width, top + pitch - 1});
        if (line != nullptr) {
            canvas.Brush.Style = vcl::bsClear;
            canvas.TextOut(0, top + 2, QString::fromStdString(StatisticsLabelPart(*line)));
            canvas.TextOut(valueX, top + 2, QString::fromStdString(StatisticsValuePart(*line)));
        }
        canvas.MoveTo(0, top + pitch - 1);
        canvas.LineTo(width, top + pitch - 1);
    }
}

void RebuildStatisticsWindows()
{
    // Passing no tracking lets each window through the document check in UpdateAt, and nothing is
    // recomputed.
    StatisticsWindows().ForEach([](IFormStats& w) { w.UpdateAt(nullptr, false, 0, 0); });
}

void InstallStatisticsWindow()
{
    // Registers two functions: one creates the form at the main window's position, if there is a
    // main window, and the other shows it. The reference cast throws if the interface belongs to
    // another class, so maker and show function have to be changed together.
    ToolWindowMaker<IFormStats>() = {[]() -> IFormStats* {
                                         auto* form =
                                             vcl::CreateForm<TFormStats>(vcl::ApplicationMainWindow());
                                         if (const QWidget* main = vcl::ApplicationMainWindow())
                                             form->move(main->pos());
                                         return form;
                                     },
                                     [](IFormStats& w) { dynamic_cast<TFormStats&>(w).ShowToolWindow(); }};
}

} // namespace ov
