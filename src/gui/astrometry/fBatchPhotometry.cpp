/*
 * Shows the results of a batch photometry run as two text tables and two graphs, for flux and for
 * magnitude. SetBatch hands over the data, and ShowFluxTable must then be called to fill the first
 * table. The graph buttons turn a star list text into curves, which PlotCurve draws and also keeps
 * in curves_, one list for each graph. Point clicks and interpolation work from these kept curves,
 * so they must stay in step with the chart's data series. Menu commands find their editor or chart
 * from the current tab, which makes the tab order part of the logic.
 */
#include "astrometry/fBatchPhotometry.h"

#include "app/HelpTopics.h"
#include "base/Colors.h"
#include "base/LineCodings.h"
#include "base/options/TOVOptions.h"
#include "platform/TextFileUTF8.h"
#include "ui/Look.h"
#include "ui/ScreenFonts.h"
#include "ui/Translate.h"
#include "vcl/Format.h"
#include "vcl/JulianDates.h"
#include "vcl/MessageBoxes.h"
#include "vcl/QtInput.h"
#include "vcl/TBitmap.h"
#include "vcl/UiServices.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLocale>
#include <QVBoxLayout>

#include <array>
#include <cmath>

namespace ov {

namespace {

constexpr int32_t kBatchHelpTopic = 732;
constexpr std::array<vcl::TColor, 8> kSlotColors = {0x0000C0, 0xC00000, 0x008000, 0x0080C0,
                                                    0x800080, 0x808000, 0x404040, 0x4080FF};
constexpr vcl::TColor kDarkSlotShade = 0x303030;

QString BatchText(const char* text)
{
    return QString::fromStdString(Translate(text));
}

// The eight colours repeat, so slot 9 gets the colour of slot 1. The slot must not be negative, as
// it becomes an array index. On a dark skin a fixed shade is added to lift the colour off the
// background.
vcl::TColor SlotColor(int32_t slot)
{
    const vcl::TColor color = kSlotColors[static_cast<size_t>(slot % 8)];
    return IsDarkSkin() ? ColorAdd(color, kDarkSlotShade) : color;
}

// Keeps the keys a star list text may hold: digits, controls, blank, "#"
// and, for ratios, "/".
class TStarTextFilter : public QObject
{
public:
    TStarTextFilter(QObject* parent, bool ratios) : QObject(parent), ratios_(ratios) {}

protected:
    // Returning true swallows the key before the edit sees it.
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() != QEvent::KeyPress) return QObject::eventFilter(watched, event);
        const QString text = static_cast<QKeyEvent*>(event)->text();
        // Keys that produce no text, such as the arrows, pass, so moving in the edit still works.
        if (text.isEmpty()) return false;
        const QChar c = text.at(0);
        // Codes below 32 cover Backspace, Enter and Ctrl combinations, for example Ctrl+C with
        // code 3.
        const bool allowed = c.isDigit() || c.unicode() < 32 || c == ' ' || c == '#' || (ratios_ && c == '/');
        return !allowed;
    }

private:
    bool ratios_;
};

} // namespace

TFormBatchPhotometry::TFormBatchPhotometry(QWidget* parent) : TForm(parent)
{
    setWindowFlag(Qt::Window);
    setModal(false);
    setWindowTitle(BatchText("Batch photometry"));
    resize(900, 560);
    auto* layout = new QHBoxLayout(this);
    layout->addWidget(&LeftPanel);
    layout->addWidget(&PCMain, 1);
    LeftPanel.setFixedWidth(220);
    auto* left = new QVBoxLayout(&LeftPanel);
    left->addWidget(&GroupOptions);
    left->addWidget(&GroupFlux);
    left->addWidget(&GroupMag, 1);

    GroupOptions.setTitle(BatchText("Options"));
    auto* options = new QVBoxLayout(&GroupOptions);
    // DateAxis casts the chosen index to the enumeration, so the order of these names must match
    // it. UT at index 2 is also what enables the date format edit.
    for (const char* item : {"JD", "MJD", "UT", "None"})
        CBDate.AddItem(QString::fromUtf8(item));
    CBDate.SetItemIndex(0);
    EdFormat.SetText("yy/mm/dd hh:nn:ss");
    EdFormat.setEnabled(false);
    CBCheckStar.SetText(BatchText("Star #2 is Check star"));
    ButHelp.SetText(BatchText("Help"));
    for (QWidget* w : std::initializer_list<QWidget*>{&CBDate, &EdFormat, &CBCheckStar, &ButHelp})
        options->addWidget(w);

    GroupFlux.setTitle(BatchText("Flux"));
    auto* flux = new QHBoxLayout(&GroupFlux);
    EdFlux.SetText("#1");
    EdFlux.setToolTip(BatchText("Stars"));
    // The flux list accepts "/" for ratios of stars, while the filter for the magnitude list
    // refuses it. The form is the filter's parent and deletes it.
    EdFlux.installEventFilter(new TStarTextFilter(this, true));
    ButFlux.SetText(BatchText("Graph"));
    flux->addWidget(&EdFlux);
    flux->addWidget(&ButFlux);

    GroupMag.setTitle(BatchText("Magnitude"));
    auto* mag = new QVBoxLayout(&GroupMag);
    EdMag.SetText("#1");
    EdMag.setToolTip(BatchText("Stars"));
    // The magnitude list and its graph button stay disabled until ButCalcClick has filled the
    // magnitude table.
    EdMag.setEnabled(false);
    EdMag.installEventFilter(new TStarTextFilter(this, false));
    EdMagOff.MinValue = -100;
    EdMagOff.MaxValue = 100;
    EdMagOff.Increment = 0.01;
    EdMagOff.SetDecimals(3);
    EdMagOff.SetValue(0);
    EdMagOff.setToolTip(BatchText("Offset"));
    // The option holds the format with its line breaks encoded. ButCalcClick encodes the edited
    // text again when it stores it.
    MemoFormat.setPlainText(QString::fromStdString(DecodeLineBreaks(GlobalOptions.Filters.PhotometryFormat)));
    ButCalc.SetText(BatchText("Calculate"));
    ButMag.SetText(BatchText("Graph"));
    ButMag.setEnabled(false);
    for (QWidget* w : std::initializer_list<QWidget*>{&EdMag, &EdMagOff, &MemoFormat, &ButCalc, &ButMag})
        mag->addWidget(w);

    // The order is fixed: 0 flux table, 1 flux graph, 2 magnitude table, 3 magnitude graph.
    // ActiveEditor, ActiveChart, MagnitudePage and the setCurrentIndex calls rely on these
    // numbers.
    PCMain.addTab(&MemoFlux, BatchText("Flux"));
    PCMain.addTab(&ChartFlux, BatchText("Graph"));
    PCMain.addTab(&MemoMag, BatchText("Magnitude"));
    PCMain.addTab(&ChartMag, BatchText("Graph"));
    QFont font(QString::fromStdString(ChooseMonoFont("AUTO")));
    SetFontSizeStep(font, GlobalOptions.Fonts.BatchSizeDelta);
    for (vcl::TTextEditor* editor : {&MemoFlux, &MemoMag}) {
        editor->setReadOnly(true);
        editor->SetEditorFont(font);
        // The form watches the editors' keys, so that its eventFilter can handle the font zoom
        // keys for both.
        editor->installEventFilter(this);
        editor->setContextMenuPolicy(Qt::CustomContextMenu);
        connect(editor, &QWidget::customContextMenuRequested, this, [this, editor](const QPoint& at) {
            const QPoint global = editor->mapToGlobal(at);
            PMText.Popup(global.x(), global.y());
        });
    }

    // The text menu serves both editors and the graph menu both charts, so the handlers look up
    // the active one at the time of the click.
    const struct
    {
        vcl::TPopupMenu* Menu;
        vcl::TMenuItem* Item;
        QString Caption;
    } items[] = {
        {&PMText, &Save1, BatchText("Save")},
        {&PMText, &CopyAll1, BatchText("Copy")},
        {&PMText, &CopySheet1, BatchText("Copy (for Spreadsheet)")},
        {&PMText, &FontP1, BatchText("Font") + " +"},
        {&PMText, &FontM1, BatchText("Font") + " -"},
        {&PMText, &HelpText1, BatchText("Help")},
        {&PMMenuGraph, &CopyGraph1, BatchText("Copy")},
        {&PMMenuGraph, &InterpolationLinear1, BatchText("Interpolation") + ", " + BatchText("Linear")},
        {&PMMenuGraph, &InterpolationAverage1, BatchText("Interpolation") + ", " + BatchText("Average")},
        {&PMMenuGraph, &HelpGraph1, BatchText("Help")},
    };
    for (const auto& i : items) {
        i.Item->SetCaption(i.Caption);
        i.Menu->Items().Add(i.Item);
    }
    Save1.OnClick = [this](vcl::TComponent*) { Save1Click(); };
    CopyAll1.OnClick = [this](vcl::TComponent*) { CopyAll1Click(); };
    CopySheet1.OnClick = [this](vcl::TComponent*) { CopySheet1Click(); };
    FontP1.OnClick = [this](vcl::TComponent*) { FontStep(true); };
    FontM1.OnClick = [this](vcl::TComponent*) { FontStep(false); };
    CopyGraph1.OnClick = [this](vcl::TComponent*) { CopyGraph1Click(); };
    InterpolationLinear1.OnClick = [this](vcl::TComponent*) { Interpolation1Click(true); };
    InterpolationAverage1.OnClick = [this](vcl::TComponent*) { Interpolation1Click(false); };
    for (vcl::TMenuItem* help : {&HelpText1, &HelpGraph1})
        help->OnClick = [](vcl::TComponent*) { ShowHelpContext(kBatchHelpTopic); };
    ButHelp.OnClick = [](vcl::TComponent*) { ShowHelpContext(kBatchHelpTopic); };
    // Two series are admitted because a fit drawn earlier counts as the second one, and another
    // kind of fit can then replace it. With two plotted stars, Interpolation1Click keeps only the
    // first.
    PMMenuGraph.OnPopup = [this] {
        const int32_t n = ActiveChart().Data.SeriesCount();
        InterpolationLinear1.SetEnabled(n == 1 || n == 2);
        InterpolationAverage1.SetEnabled(n == 1 || n == 2);
    };
    // Both charts get the same handlers. The flag is captured by value and tells each handler
    // which chart it belongs to.
    for (const bool magnitude : {false, true}) {
        vcl::TChart& chart = magnitude ? ChartMag : ChartFlux;
        // An empty chart stays hidden until a graph button has plotted at least one curve.
        chart.setVisible(false);
        chart.OnClickSeries = [this, magnitude](vcl::TChartSeries& series, int32_t index,
                                                Qt::MouseButton button, Qt::KeyboardModifiers, QPoint pos) {
            if (button == Qt::RightButton) {
                const QPoint global = (magnitude ? ChartMag : ChartFlux).mapToGlobal(pos);
                PMMenuGraph.Popup(global.x(), global.y());
                return;
            }
            // Only data series carry markers; fitted curves do not answer.
            if (!series.PointsVisible) return;
            // Curves are kept in the order of their data series.
            const vcl::TChartData& data = (magnitude ? ChartMag : ChartFlux).Data;
            // Finds the curve number by counting the data series that come before the clicked one,
            // which is recognised by its address. With stars #1 and #2 plotted, a click on the
            // second passes over one series with markers and gives curve 1.
            int32_t curve = 0;
            for (int32_t k = 0; k < data.SeriesCount() && &data.Series(k) != &series; ++k)
                curve += data.Series(k).PointsVisible ? 1 : 0;
            ClickPoint(magnitude, curve, index);
        };
        chart.OnClickBackground = [this, magnitude](Qt::MouseButton button, Qt::KeyboardModifiers,
                                                    QPoint pos) {
            // The menu also opens on empty parts of the chart; other buttons do nothing there.
            if (button != Qt::RightButton) return;
            const QPoint global = (magnitude ? ChartMag : ChartFlux).mapToGlobal(pos);
            PMMenuGraph.Popup(global.x(), global.y());
        };
    }
    CBDate.OnChange = [this](vcl::TComponent*) { EdFormat.setEnabled(CBDate.ItemIndex() == 2); };
    ButCalc.OnClick = [this](vcl::TComponent*) { ButCalcClick(); };
    ButFlux.OnClick = [this](vcl::TComponent*) { ButFluxClick(); };
    ButMag.OnClick = [this](vcl::TComponent*) { ButMagClick(); };
    PCMain.setCurrentIndex(0);
}

// Takes over ownership and destroys the previous batch. Tables and charts are not refreshed here.
void TFormBatchPhotometry::SetBatch(std::unique_ptr<TBatchPhotometry> batch)
{
    batch_ = std::move(batch);
}

// Without a batch the table is emptied.
void TFormBatchPhotometry::ShowFluxTable()
{
    MemoFlux.SetLines(batch_ ? batch_->ReportLines() : std::vector<std::string>{});
}

TBatchDateAxis TFormBatchPhotometry::DateAxis() const
{
    // An index below 0, as when nothing is selected, counts as 0, the first entry.
    return static_cast<TBatchDateAxis>(std::clamp(CBDate.ItemIndex(), 0, 3));
}

bool TFormBatchPhotometry::MagnitudePage() const
{
    return PCMain.currentIndex() >= 2;
}

// Any page except the magnitude table gives the flux editor, the two graph pages included.
vcl::TTextEditor& TFormBatchPhotometry::ActiveEditor()
{
    return PCMain.currentIndex() == 2 ? MemoMag : MemoFlux;
}

// Any page except the magnitude graph gives the flux chart, so the result is valid on the text
// pages too.
vcl::TChart& TFormBatchPhotometry::ActiveChart()
{
    return PCMain.currentIndex() == 3 ? ChartMag : ChartFlux;
}

// Builds the magnitude table from the typed format and offset, unlocks the magnitude graph and
// stores the format for the next window. Without a batch nothing changes, and the format is not
// stored either.
void TFormBatchPhotometry::ButCalcClick()
{
    if (!batch_) return;
    const std::string format = MemoFormat.toPlainText().toStdString();
    MemoMag.SetLines(BatchMagnitudeTable(*batch_, format, EdMagOff.GetValue(), CBCheckStar.Checked()));
    EdMag.setEnabled(true);
    ButMag.setEnabled(true);
    PCMain.setCurrentIndex(2);
    GlobalOptions.Filters.PhotometryFormat = EncodeLineBreaks(format);
}

// Adds one curve to a chart and keeps its points in curves_. The caller passes first for the first
// curve of a new graph, which clears the old one.
void TFormBatchPhotometry::PlotCurve(vcl::TChart& chart, std::vector<TCurvePoint> points, int32_t slot,
                                     bool first)
{
    const size_t page = &chart == &ChartMag ? 1 : 0;
    // Series and kept curves are cleared together, since a click finds its point by the same
    // numbers in both.
    if (first) {
        chart.Data.RemoveAllSeries();
        curves_[page].clear();
    }
    // Counted before PadFlatCurve, which may add points that were not measured. The date labels
    // below are limited to this count.
    const size_t measured = points.size();
    PadFlatCurve(points);
    vcl::TChartSeries& series = chart.Data.AddSeries(vcl::TChartSeriesKind::FastLine);
    series.PointsVisible = true;
    series.SeriesColor = SlotColor(slot);
    // Slots count from 0 and star numbers from 1, so slot 0 is titled "#1".
    series.Title = "#" + std::to_string(slot + 1);
    const std::string dateFormat = EdFormat.Text().toStdString();
    for (size_t i = 0; i < points.size(); ++i) {
        const TCurvePoint& p = points[i];
        const int32_t index = series.AddXY(p.X, p.Y);
        // Each measured point with a date shows it as a date-time.
        const TBatchPhotometryItem* row = batch_ ? batch_->GetRow(p.Row) : nullptr;
        if (DateAxis() == TBatchDateAxis::UT && i < measured && row != nullptr && row->JD > 0)
            series.SetLabel(index, vcl::FormatDateTime(dateFormat, JulianToDateTime(row->JD)));
    }
    // The padded points are kept as drawn, so that a point's index in the series is also its index
    // here. Moving them has to wait until the loop has finished reading them.
    curves_[page].push_back(std::move(points));
}

// Returns false only when the text yields no star numbers. Valid numbers give true even if no
// curve could be drawn.
bool TFormBatchPhotometry::ButFluxClick()
{
    const std::vector<int32_t> numbers = SeriesNumbers(EdFlux.Text().toStdString());
    if (numbers.empty()) {
        vcl::Beep();
        return false;
    }
    bool plotted = false;
    if (batch_) {
        for (const TSeriesChoice& choice : SeriesChoices(numbers, true)) {
            std::vector<TCurvePoint> points = FluxCurve(*batch_, choice, DateAxis());
            // Stars without points are skipped and do not count as the first curve. If the first
            // star of a list is empty and the next is not, that next one clears the chart and sets
            // the titles.
            if (points.empty()) continue;
            if (!plotted) {
                ChartFlux.Data.Title = {Translate("Flux")};
                ChartFlux.Data.BottomAxis.Title = BatchAxisTitle(DateAxis(), EdFormat.Text().toStdString());
            }
            PlotCurve(ChartFlux, std::move(points), choice.Slot, !plotted);
            plotted = true;
        }
    }
    // When nothing was plotted, the earlier graph and the current page stay as they are.
    if (plotted) {
        ChartFlux.setVisible(true);
        ChartFlux.Refresh();
        PCMain.setCurrentIndex(1);
    }
    return true;
}

bool TFormBatchPhotometry::ButMagClick()
{
    const std::vector<int32_t> numbers = SeriesNumbers(EdMag.Text().toStdString());
    if (numbers.empty()) {
        vcl::Beep();
        return false;
    }
    // Read once, so all curves and the title use the same offset.
    const double offset = EdMagOff.GetValue();
    bool plotted = false;
    if (batch_) {
        for (const TSeriesChoice& choice : SeriesChoices(numbers, false)) {
            std::vector<TCurvePoint> points =
                MagnitudeCurve(*batch_, choice.Slot, CBCheckStar.Checked(), offset, DateAxis());
            if (points.empty()) continue;
            if (!plotted) {
                std::string title = Translate("Magnitude");
                // The number is padded to six characters and carries its own sign: 0.5 becomes "
                // 0.500", and -0.25 gives "Magnitude + -0.250". A zero offset is left out of the
                // title.
                if (offset != 0.0) title += " + " + vcl::Format("%6.3f", {offset});
                ChartMag.Data.Title = {title};
                // Brighter stars have smaller magnitudes, so the axis is turned over to put them
                // on top.
                ChartMag.Data.LeftAxis.Inverted = true;
                ChartMag.Data.BottomAxis.Title = BatchAxisTitle(DateAxis(), EdFormat.Text().toStdString());
            }
            PlotCurve(ChartMag, std::move(points), choice.Slot, !plotted);
            plotted = true;
        }
    }
    if (plotted) {
        ChartMag.setVisible(true);
        ChartMag.Refresh();
        PCMain.setCurrentIndex(3);
    }
    return true;
}

// Redraws the first data series alone and lays a linear trend or a running average over it.
// Repeated calls start again from the kept points, so fits do not pile up or build on each other.
void TFormBatchPhotometry::Interpolation1Click(bool linear)
{
    vcl::TChart& chart = ActiveChart();
    const size_t page = &chart == &ChartMag ? 1 : 0;
    // At least one kept curve means the chart has a data series, which the access to Series(0)
    // below needs.
    if (curves_[page].empty()) return;
    // The data series stays; a fitted curve drawn before goes.
    const vcl::TChartSeries kept = chart.Data.Series(0);
    chart.Data.RemoveAllSeries();
    chart.Data.AddSeries(kept.Kind) = kept;
    // Drops the kept curves whose series were just removed, so that curve numbers still match the
    // chart.
    curves_[page].resize(1);
    const auto curve = linear ? LinearTrend(curves_[page][0]) : RunningAverage(curves_[page][0]);
    // No curve may come back, and then the data series is shown without a fit.
    if (curve) {
        vcl::TChartSeries& fitted = chart.Data.AddSeries(vcl::TChartSeriesKind::FastLine);
        fitted.ShowInLegend = false;
        // Hidden markers are what the click handler uses to tell a fit from data, so this setting
        // also keeps the fit out of the curve count.
        fitted.PointsVisible = false;
        // Blending with the window colour sets the fit apart from its data while keeping the
        // star's hue.
        fitted.SeriesColor = ColorBlend(kept.SeriesColor, vcl::SysColor(vcl::clWindow), 160);
        for (const TCurvePoint& p : *curve)
            fitted.AddXY(p.X, p.Y);
    }
    chart.Refresh();
}

// Looks up a clicked point by curve and index and describes its value and time. An empty text
// means there is no batch or that a number is out of range, and ClickPoint then shows nothing.
std::string TFormBatchPhotometry::PointInfo(bool magnitudePage, int32_t curve, int32_t index) const
{
    const size_t page = magnitudePage ? 1 : 0;
    if (!batch_ || curve < 0 || curve >= static_cast<int32_t>(curves_[page].size())) return {};
    const std::vector<TCurvePoint>& points = curves_[page][static_cast<size_t>(curve)];
    if (index < 0 || index >= static_cast<int32_t>(points.size())) return {};
    const TCurvePoint& point = points[static_cast<size_t>(index)];
    const TBatchPhotometryItem* row = batch_->GetRow(point.Row);
    // A missing row passes a date of 0, together with the row number from the point.
    const std::string when = BatchPointText(row != nullptr ? row->JD : 0.0, point.Row);
    if (magnitudePage) return vcl::Format("%s = %7.4f\r", {Translate("Magnitude"), point.Y}) + when;
    // The general format with up to 12 significant digits suits both large counts and small
    // ratios.
    return vcl::Format("%s = %.12g\r", {"ADU", point.Y}) + when;
}

void TFormBatchPhotometry::ClickPoint(bool magnitudePage, int32_t curve, int32_t index)
{
    const std::string text = PointInfo(magnitudePage, curve, index);
    if (!text.empty()) vcl::ShowInfoBox(Translate("Point"), text);
}

void TFormBatchPhotometry::CopySheet1Click()
{
    vcl::TTextEditor& editor = ActiveEditor();
    // A selection limits the copy to the selected text; otherwise the whole table is taken.
    const std::vector<std::string> lines =
        editor.hasSelectedText() ? platform::SplitLines(editor.selectedText().toStdString()) : editor.Lines();
    const QString point = QLocale().decimalPoint();
    // The character follows the user's locale, for example a comma in German. One that has no
    // Latin-1 form converts to 0, and the comma then replaces it below.
    const char separator = point.isEmpty() ? '.' : point.at(0).toLatin1();
    vcl::UiServices().SetClipboardText(SpreadsheetText(lines, separator == 0 ? ',' : separator));
}

void TFormBatchPhotometry::CopyAll1Click()
{
    vcl::TTextEditor& editor = ActiveEditor();
    vcl::UiServices().SetClipboardText(editor.hasSelectedText() ? editor.selectedText().toStdString()
                                                                : editor.text().toStdString());
}

void TFormBatchPhotometry::CopyGraph1Click()
{
    // Nothing is put on the clipboard when the chart gives no bitmap.
    if (const std::unique_ptr<vcl::TBitmap> bitmap = ActiveChart().Bitmap())
        vcl::UiServices().SetClipboardPicture(*bitmap);
}

void TFormBatchPhotometry::Save1Click()
{
    vcl::TFileDialogParams dialog;
    dialog.Filter = "Text files   *.txt; *.pal; *.sta|*.txt;*.pal;*.sta|All files   *.*|*.*";
    dialog.DefaultExt = "txt";
    dialog.OverwritePrompt = true;
    GlobalOptions.SetDialogInitialDir(dialog, true);
    if (!vcl::UiServices().SaveFileDialog(dialog)) return;
    // Unlike the copy commands, this writes the whole active table even when part of it is
    // selected.
    if (!platform::SaveStringListUTF8(dialog.FileName, ActiveEditor().Lines(), false))
        vcl::ShowWriteErrorBox();
}

// Both editors always get the same font here, which lets FontStep and MemoFluxKeyDown read the
// current one from MemoFlux alone.
void TFormBatchPhotometry::SetEditorsFont(const QFont& font)
{
    MemoFlux.SetEditorFont(font);
    MemoMag.SetEditorFont(font);
}

// The step works on BatchSizeDelta, the same option the constructor applies to the font of a new
// window.
void TFormBatchPhotometry::FontStep(bool up)
{
    QFont font = MemoFlux.EditorFont();
    ChangeFontSizeStep(font, up, GlobalOptions.Fonts.BatchSizeDelta);
    SetEditorsFont(font);
}

// Serves the keys of both editors. True means that the key was a zoom key and has been used up.
bool TFormBatchPhotometry::MemoFluxKeyDown(int32_t& key, vcl::TShiftState shift)
{
    QFont font = MemoFlux.EditorFont();
    if (!HandleFontZoomKey(key, shift, font, 0.0, GlobalOptions.Fonts.BatchSizeDelta)) return false;
    SetEditorsFont(font);
    return true;
}

bool TFormBatchPhotometry::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::KeyPress && (watched == &MemoFlux || watched == &MemoMag)) {
        const auto& press = static_cast<const QKeyEvent&>(*event);
        int32_t key = vcl::VirtualKeyOf(press);
        // A zoom key stops here, so the editor does not act on it as well. Other keys go on to the
        // base class.
        if (MemoFluxKeyDown(key, vcl::ShiftStateOf(press.modifiers()))) return true;
    }
    return vcl::TForm::eventFilter(watched, event);
}

void TFormBatchPhotometry::FormClose(vcl::TCloseAction& action)
{
    // The window is destroyed on closing, and the batch it owns goes with it, so pointers to the
    // form are invalid afterwards.
    action = vcl::caFree;
}

void InstallBatchPhotometryWindow()
{
    // The maker creates a new window without a parent at each call. The caller must not delete it
    // after a close, since FormClose already has it freed.
    FormBatchPhotometryMaker() = []() -> IFormBatchPhotometry* {
        return vcl::CreateForm<TFormBatchPhotometry>(nullptr);
    };
}

} // namespace ov
