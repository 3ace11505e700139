/*
 * Shows the outcome of a preprocessing run in a modeless window, with the log as text and a chart
 * of the statistics. The callback set by InstallFormPreReport creates a window, fills it through
 * SetReport and then shows it. The chart is first drawn when the Graph page comes to the front,
 * and again when another quantity is picked. Mouse presses and releases on the chart work as a
 * pair to tell a menu request from a drag. Windows enter a shared registry on construction and
 * leave it on destruction, and a one-shot timer uses that registry to release old hidden reports.
 */
#include "preprocessing/fPreReport.h"

#include "app/HelpTopics.h"
#include "base/FileNameHelpers.h"
#include "base/options/TOVOptions.h"
#include "platform/TextFileUTF8.h"
#include "platform/UserLocale.h"
#include "preprocessing/PreReportChart.h"
#include "ui/ScreenFonts.h"
#include "ui/Translate.h"
#include "vcl/MessageBoxes.h"
#include "vcl/SystemColors.h"
#include "vcl/TBitmap.h"
#include "vcl/UiServices.h"

#include <QCursor>
#include <QKeyEvent>
#include <QVBoxLayout>

#include <algorithm>
#include <cstdlib>
#include <vector>

namespace ov {

namespace {

constexpr int32_t kPreReportHelpTopic = 705;
// Hidden reports older than the newest five are let go.
constexpr int32_t kKeptHiddenReports = 5;
// In pixels on each axis: a release 3 away from the press still opens the menu, one 4 away counts
// as a drag.
constexpr int32_t kPopupSlack = 3;
// FontStep keeps the stored delta from -3 to 6, which with the base size of 10 gives 7 to 16
// points.
constexpr int32_t kFontDeltaMin = -3;
constexpr int32_t kFontDeltaMax = 6;
constexpr int32_t kBaseFontSize = 10;

QString ReportText(const std::string& text)
{
    return QString::fromStdString(Translate(text));
}

} // namespace

TFormPreReport::TFormPreReport(QWidget* parent) : TForm(parent)
{
    setObjectName("FormPreReport");
    setWindowFlag(Qt::Window);
    setModal(false);
    HelpContext = kPreReportHelpTopic;
    resize(720, 520);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(&PCMain);
    PCMain.addTab(&TSText, ReportText("Text"));
    PCMain.addTab(&TSGraph, ReportText("Graph"));
    auto* text = new QVBoxLayout(&TSText);
    text->setContentsMargins(2, 2, 2, 2);
    text->addWidget(&REdit);
    auto* graph = new QVBoxLayout(&TSGraph);
    graph->setContentsMargins(2, 2, 2, 2);
    graph->addWidget(&CBGraph);
    graph->addWidget(&ChartPreproc, 1);
    CBGraph.setMaximumWidth(260);
    // DrawChart passes the item index on as the number of the quantity, so the items must keep the
    // order of PreReportGraphNames.
    for (const std::string& name : PreReportGraphNames())
        CBGraph.AddItem(QString::fromStdString(name));
    // Chosen before OnChange is attached below, so building the window does not start a drawing.
    CBGraph.SetItemIndex(0);

    REdit.setReadOnly(true);
    REdit.setContextMenuPolicy(Qt::CustomContextMenu);
    // The filter sees key presses ahead of the editor, which lets eventFilter take the font keys
    // first.
    REdit.installEventFilter(this);
    ApplyFont();
    ChartPreproc.Data.LegendVisible = false;
    BuildMenus();

    // The chart goes before the pages: no page change of the window being
    // taken down reaches the handler.
    QObject::connect(&PCMain, &QTabWidget::currentChanged, &ChartPreproc, [this](int) { PCMainChange(); });
    CBGraph.OnChange = [this](vcl::TComponent*) { CBGraphChange(); };
    connect(&REdit, &QWidget::customContextMenuRequested, this, [this](const QPoint& at) {
        const QPoint global = REdit.mapToGlobal(at);
        PMText.Popup(global.x(), global.y());
    });
    // A press on a series goes through ChartPreprocMouseDown as well. Without that, a right click
    // that hits a point would leave no press for ChartPreprocMouseUp to match, and no menu would
    // open there.
    ChartPreproc.OnClickSeries = [this](vcl::TChartSeries& series, int32_t index, Qt::MouseButton button,
                                        Qt::KeyboardModifiers, QPoint pos) {
        ChartPreprocMouseDown(button, pos);
        ChartPreprocClickSeries(series, index, button);
    };
    ChartPreproc.OnClickBackground = [this](Qt::MouseButton button, Qt::KeyboardModifiers, QPoint pos) {
        ChartPreprocMouseDown(button, pos);
    };
    ChartPreproc.OnMouseUp = [this](Qt::MouseButton button, Qt::KeyboardModifiers, QPoint pos) {
        ChartPreprocMouseUp(button, pos);
    };

    // One second after a report opens, the hidden ones beyond the newest
    // five go.
    Timer1.SetInterval(1000);
    Timer1.OnTimer = [this](vcl::TComponent*) { Timer1Timer(); };
    Timer1.SetEnabled(true);
    PreReportWindows().Add(*this);
}

TFormPreReport::~TFormPreReport()
{
    PreReportWindows().Remove(*this);
}

void TFormPreReport::BuildMenus()
{
    // The order of the rows is the order of the items in each menu. A new item needs a row here
    // and its OnClick below.
    const struct
    {
        vcl::TPopupMenu* Menu;
        vcl::TMenuItem* Item;
        QString Caption;
    } items[] = {
        {&PMText, &Copy1, ReportText("Copy")},
        {&PMText, &Save1, ReportText("Save")},
        {&PMText, &FontP1, ReportText("Font") + " +"},
        {&PMText, &FontM1, ReportText("Font") + " -"},
        {&PMText, &Help1, ReportText("Help")},
        {&PMGraph, &CopyImage1, ReportText("Copy image")},
        {&PMGraph, &CopyText1, ReportText("Copy text")},
        {&PMGraph, &CopySheet1, ReportText("Copy (for Spreadsheet)")},
        {&PMGraph, &Interpolation1, ReportText("Interpolation") + ", " + ReportText("Linear")},
        {&PMGraph, &Interpolation2, ReportText("Interpolation") + ", " + ReportText("Average")},
        {&PMGraph, &HelpGraph1, ReportText("Help")},
    };
    for (const auto& i : items) {
        i.Item->SetCaption(i.Caption);
        i.Menu->Items().Add(i.Item);
    }
    Save1.SetShortCut(QKeySequence(Qt::CTRL | Qt::Key_S));
    Copy1.OnClick = [this](vcl::TComponent*) { Copy1Click(); };
    Save1.OnClick = [this](vcl::TComponent*) { Save1Click(); };
    FontP1.OnClick = [this](vcl::TComponent*) { FontP1Click(); };
    FontM1.OnClick = [this](vcl::TComponent*) { FontM1Click(); };
    CopyImage1.OnClick = [this](vcl::TComponent*) { CopyImage1Click(); };
    CopyText1.OnClick = [this](vcl::TComponent*) { CopyText1Click(false); };
    CopySheet1.OnClick = [this](vcl::TComponent*) { CopyText1Click(true); };
    Interpolation1.OnClick = [this](vcl::TComponent*) { Interpolation1Click(false); };
    Interpolation2.OnClick = [this](vcl::TComponent*) { Interpolation1Click(true); };
    for (vcl::TMenuItem* help : {&Help1, &HelpGraph1})
        help->OnClick = [this](vcl::TComponent*) { Help1Click(); };
    PMGraph.OnPopup = [this] { PMGraphPopup(); };
}

void TFormPreReport::SetReport(TPreprocReport report)
{
    // A positive number in the report is kept; zero or less draws the next one from the counter.
    // Timer1Timer judges the age of a window by this number.
    Number = report.Number > 0 ? report.Number : NextPreprocReportNumber();
    SetCaption(QString::fromStdString(report.Caption));
    REdit.SetLines(report.Log);
    REdit.setModified(false);
    move(report.Left, report.Top);
    // The statistics move into the window, which owns them from here on. They may be null, and the
    // chart methods check for that.
    statistics_ = std::move(report.Statistics);
}

void TFormPreReport::FormShow()
{
    // Only the first showing resets the page and asks for a chart. A report that was hidden and is
    // shown again keeps its page and its drawn chart.
    if (shownOnce_) return;
    shownOnce_ = true;
    // The Text page is in front: the graph waits for its page.
    chartPending_ = true;
    PCMain.SetActivePageIndex(kPageText);
}

void TFormPreReport::PCMainChange()
{
    // The flag makes this a single drawing. Going back and forth between the pages later leaves
    // the chart alone, along with an interpolation added to it.
    if (PCMain.ActivePageIndex() != kPageGraph || !chartPending_) return;
    chartPending_ = false;
    DrawChart();
}

void TFormPreReport::CBGraphChange()
{
    DrawChart();
}

void TFormPreReport::DrawChart()
{
    // A report without statistics leaves the chart as it is. With no item selected, a negative
    // index becomes 0 and the first quantity is drawn.
    if (statistics_ == nullptr) return;
    DrawPreReportChart(ChartPreproc.Data, *statistics_, std::max(0, CBGraph.ItemIndex()),
                       PreReportPointColor(vcl::SysColor(vcl::clGrayText)));
    ChartPreproc.Refresh();
}

void TFormPreReport::ChartPreprocClickSeries(vcl::TChartSeries& series, int32_t valueIndex,
                                             Qt::MouseButton button)
{
    if (button != Qt::LeftButton || statistics_ == nullptr) return;
    // The value index is used for the statistics as well as for the series, so only the first
    // series answers a click; one on a later series is ignored.
    if (ChartPreproc.Data.SeriesCount() < 1 || &series != &ChartPreproc.Data.Series(0)) return;
    const std::string text = PreReportPointText(*statistics_, valueIndex, series.YValue(valueIndex));
    if (!text.empty()) vcl::ShowInfoBox(Translate("Point"), text);
}

void TFormPreReport::ChartPreprocMouseDown(Qt::MouseButton button, QPoint pos)
{
    if (button != Qt::RightButton) return;
    rightDown_ = true;
    rightDownAt_ = pos;
}

void TFormPreReport::ChartPreprocMouseUp(Qt::MouseButton button, QPoint pos)
{
    // A release counts only after a press recorded by ChartPreprocMouseDown. The flag is cleared
    // before the distance test, so a drag ends the press too.
    if (button != Qt::RightButton || !rightDown_) return;
    rightDown_ = false;
    // A drag with the right button is no request for the menu.
    if (std::abs(pos.x() - rightDownAt_.x()) > kPopupSlack ||
        std::abs(pos.y() - rightDownAt_.y()) > kPopupSlack)
        return;
    // Popup takes screen coordinates, and QCursor::pos gives them directly.
    const QPoint at = QCursor::pos();
    PMGraph.Popup(at.x(), at.y());
}

void TFormPreReport::PMGraphPopup()
{
    // Checked at each opening, because the two text copies need at least one series. Copying the
    // image stays enabled.
    const bool hasSeries = ChartPreproc.Data.SeriesCount() > 0;
    CopyText1.SetEnabled(hasSeries);
    CopySheet1.SetEnabled(hasSeries);
}

void TFormPreReport::CopyImage1Click()
{
    // Without a bitmap the clipboard keeps its content.
    if (const std::unique_ptr<vcl::TBitmap> bitmap = ChartPreproc.Bitmap())
        vcl::UiServices().SetClipboardPicture(*bitmap);
}

void TFormPreReport::CopyText1Click(bool spreadsheet)
{
    if (ChartPreproc.Data.SeriesCount() < 1) return;
    // With a comma as the user's decimal separator, 2.5 is copied as 2,5 for a spreadsheet; the
    // plain copy keeps the point in every locale.
    const char separator = spreadsheet ? platform::UserDecimalSeparator() : '.';
    vcl::UiServices().SetClipboardText(PreReportCopyText(ChartPreproc.Data, separator));
}

void TFormPreReport::Interpolation1Click(bool average)
{
    // The chart is repainted only when AddInterpolation reports success.
    if (AddInterpolation(ChartPreproc.Data, average)) ChartPreproc.Refresh();
}

void TFormPreReport::Copy1Click()
{
    // With nothing selected the clipboard stays as it was.
    if (REdit.hasSelectedText()) vcl::UiServices().SetClipboardText(REdit.selectedText().toStdString());
}

void TFormPreReport::Save1Click()
{
    vcl::TFileDialogParams dialog;
    dialog.Filter = "Text files   *.txt; *.pal; *.sta|*.txt;*.pal;*.sta|All files   *.*|*.*";
    dialog.DefaultExt = "txt";
    dialog.OverwritePrompt = true;
    GlobalOptions.SetDialogInitialDir(dialog, true);
    if (!vcl::UiServices().SaveFileDialog(dialog)) return;
    std::string fileName = dialog.FileName;
    // A name typed without an extension gets one: "log" becomes "log.txt", while "log.sta" stays.
    if (LowerCaseFileExt(fileName).empty()) fileName += ".txt";
    // A failed write is reported and returns early, so the text keeps its modified state.
    if (!platform::SaveStringListUTF8(fileName, REdit.Lines(), false)) {
        vcl::ShowWriteErrorBox();
        return;
    }
    REdit.setModified(false);
}

void TFormPreReport::ApplyFont()
{
    QFont font(QString::fromStdString(ChooseMonoFont("AUTO")));
    // The delta lives in the global options, so a new report window opens with the size chosen
    // last. A delta of 2 gives 12 points.
    font.setPointSize(kBaseFontSize + GlobalOptions.Misc.PreprocFontDelta);
    REdit.SetEditorFont(font);
}

void TFormPreReport::FontStep(int32_t step)
{
    int32_t& delta = GlobalOptions.Misc.PreprocFontDelta;
    // Step 0 means reset. Other steps stop at the limits: at 6 another step up stays at 6. The
    // reference writes straight into the options, and ApplyFont then reads the new value from
    // there.
    delta = step == 0 ? 0 : std::clamp(delta + step, kFontDeltaMin, kFontDeltaMax);
    ApplyFont();
}

bool TFormPreReport::REditKeyDown(int32_t key, Qt::KeyboardModifiers modifiers)
{
    if (!modifiers.testFlag(Qt::ControlModifier)) return false;
    switch (key) {
    case Qt::Key_Plus:
    // On many keyboards plus is Shift with the equals key, so Ctrl with equals works without
    // Shift.
    case Qt::Key_Equal:
        FontStep(1);
        return true;
    case Qt::Key_Minus:
        FontStep(-1);
        return true;
    case Qt::Key_0:
        FontStep(0);
        return true;
    default:
        return false;
    }
}

bool TFormPreReport::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == &REdit && event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        // Returning true ends the handling of a taken key; other keys go on to the editor.
        if (REditKeyDown(key->key(), key->modifiers())) return true;
    }
    return TForm::eventFilter(watched, event);
}

void TFormPreReport::Timer1Timer()
{
    // Stopped at its first tick, so each window does this clean-up once.
    Timer1.SetEnabled(false);
    // With the counter at 12 this gives 7: hidden reports numbered 7 or lower go, 8 to 12 stay.
    // Visible ones stay whatever their number.
    const int32_t oldest = PreprocReportCounter() - kKeptHiddenReports;
    // The windows are collected first and released afterwards, because a window being destroyed
    // takes itself out of the registry that ForEach is walking.
    std::vector<TFormPreReport*> released;
    PreReportWindows().ForEach([&](IFormPreReport& window) {
        auto* report = dynamic_cast<TFormPreReport*>(&window);
        if (report != nullptr && !report->isVisible() && report->Number <= oldest) released.push_back(report);
    });
    for (TFormPreReport* report : released)
        report->Release();
}

void TFormPreReport::Help1Click()
{
    ShowHelpContext(HelpContext);
}

void InstallFormPreReport()
{
    SetPreprocReportShow([](TPreprocReport report) {
        TFormPreReport* window = vcl::CreateForm<TFormPreReport>(nullptr);
        // The report goes in before Show, so the window first appears with its place, caption and
        // log already set.
        window->SetReport(std::move(report));
        window->Show();
    });
}

void TFormPreReport::CreateParams(vcl::TCreateParams& params)
{
    GlobalOptions.Misc.ApplyTaskbarStyle(params);
}

} // namespace ov
