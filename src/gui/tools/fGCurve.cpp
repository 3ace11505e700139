/*
 * Turns a growth table into two charts and a page of text lines, and sends the save, copy, print
 * and wheel actions to the tab in front. A table arrives through SetCurves, and Compute swaps in
 * the new chart data and text whole, so nothing of an earlier table remains. ShownChart is the
 * switch: a chart pointer means picture handling, null means text handling. Placement is kept in
 * one static record that outlives the windows, so a new window can take over the size and position
 * of the last one.
 */
#include "tools/fGCurve.h"

#include "app/HelpTopics.h"
#include "base/Colors.h"
#include "base/image/TBWImage.h"
#include "platform/TextFileUTF8.h"
#include "tools/ChartWindowParts.h"
#include "tools/FreeWindowPlacement.h"
#include "tools/GrowCurveTable.h"
#include "tools/PrintTextLines.h"
#include "tools/fPrinter.h"
#include "ui/Look.h"
#include "ui/ScreenFonts.h"
#include "ui/Translate.h"
#include "vcl/FileDialogParams.h"
#include "vcl/Format.h"
#include "vcl/MessageBoxes.h"
#include "vcl/Rounding.h"
#include "vcl/TPrinterSetupDialog.h"
#include "vcl/UiServices.h"

#include <QHBoxLayout>
#include <QTextDocumentFragment>
#include <QVBoxLayout>
#include <QWheelEvent>

#include <cmath>

namespace ov {

namespace {

constexpr int32_t kGrowCurveHelp = 720;

} // namespace

TPlacementMemory& TFormGrowCurve::LastPlacement()
{
    // Built on the first call and kept until the program ends, so it survives the windows, which
    // are freed on closing.
    static TPlacementMemory last;
    return last;
}

TFormGrowCurve::TFormGrowCurve(QWidget* parent) : TForm(parent)
{
    vcl::TForm::SetCaption("Growth curve");
    // Qt must not delete the window on close by itself: FormClose already asks for that with
    // caFree, and the two together would compete for one deletion.
    setAttribute(Qt::WA_DeleteOnClose, false);
    PCGro.addTab(&TabSheet1, QStringLiteral("Magnitude"));
    PCGro.addTab(&TabSheet2, QStringLiteral("S/N"));
    PCGro.addTab(&TabSheet3, QStringLiteral("Data"));
    for (auto [page, control] :
         {std::pair<QWidget*, QWidget*>{&TabSheet1, &Chart1}, {&TabSheet2, &Chart2}, {&TabSheet3, &Memo1}}) {
        // A page does not size its child by itself; the layout makes the chart or memo fill the
        // tab and follow its resizing.
        auto* layout = new QVBoxLayout(page);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(control);
    }
    // The text stays editable, and saving and printing read the lines back from the memo, so what
    // the user changes here reaches the file and the paper.
    Memo1.setReadOnly(false);
    Memo1.setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    Memo1.setLineWrapMode(QPlainTextEdit::NoWrap);

    BuildSideButtons(Panel1, {{&ButSave, "Save", "document-save"},
                              {&ButCopy, "Copy to clipboard", "edit-copy"},
                              {&ButPrint, "Print", "document-print"},
                              {&ButHelp, "Help", "help-contents"}});
    ButSave.OnClick = [this](vcl::TComponent*) { ButSaveClick(); };
    ButCopy.OnClick = [this](vcl::TComponent*) { ButCopyClick(); };
    ButPrint.OnClick = [this](vcl::TComponent*) { ButPrintClick(); };
    ButHelp.OnClick = [](vcl::TComponent*) { ShowHelpContext(kGrowCurveHelp); };
    // The flag tells the shared handler which chart was clicked, as the two word and round their
    // values differently.
    Chart1.OnClickSeries = [this](vcl::TChartSeries& s, int32_t i, Qt::MouseButton, Qt::KeyboardModifiers,
                                  QPoint) { ChartClickSeries(true, s, i); };
    Chart2.OnClickSeries = [this](vcl::TChartSeries& s, int32_t i, Qt::MouseButton, Qt::KeyboardModifiers,
                                  QPoint) { ChartClickSeries(false, s, i); };

    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(&PCGro, 1);
    layout->addWidget(&Panel1);
    setMinimumSize(200, 150);
    resize(488, 330);
}

void TFormGrowCurve::FormCreate()
{
    QKLang1.TranslateOwner();
    // The English texts set in the constructor are the lookup keys here, so tabs and hints must
    // exist before this runs.
    for (int32_t i = 0; i < PCGro.count(); ++i)
        PCGro.setTabText(i, QString::fromStdString(Translate(PCGro.tabText(i).toStdString())));
    for (vcl::TButton* b : {&ButSave, &ButCopy, &ButPrint, &ButHelp})
        b->SetHint(QString::fromStdString(Translate(b->Hint().toStdString())));
    ApplyLastSize(*this, LastPlacement());
    // A fixed-width font keeps character columns in the text table lined up.
    Memo1.setFont(QFont(QString::fromStdString(ChooseMonoFont("AUTO"))));
    PCGro.setCurrentIndex(0);
    PrepareLook();
}

void TFormGrowCurve::FormShow()
{
    FollowThemeGrid();
}

void TFormGrowCurve::FormClose(vcl::TCloseAction& action)
{
    action = vcl::caFree;
}

void TFormGrowCurve::changeEvent(QEvent* event)
{
    vcl::TForm::changeEvent(event);
    if (event->type() == QEvent::PaletteChange) FollowThemeGrid();
}

void TFormGrowCurve::FollowThemeGrid()
{
    // Setting GridColor only changes the chart's data; Refresh is what brings the new colour to
    // the screen.
    for (vcl::TChart* chart : {&Chart1, &Chart2}) {
        chart->Data.GridColor = ChartGridColor();
        chart->Refresh();
    }
}

void TFormGrowCurve::SetCaption(const std::string& caption)
{
    vcl::TForm::SetCaption(QString::fromStdString(caption));
}

void TFormGrowCurve::SetCurves(std::unique_ptr<TBWImage> curves)
{
    // A null pointer leaves the shown curves as they are. The table is destroyed when this call is
    // over, so nothing may keep a reference into it after Compute.
    if (curves) Compute(*curves);
}

void TFormGrowCurve::Compute(const TBWImage& table)
{
    TGrowCurveView view = GrowCurveView(table, IsDarkSkin());
    // Moving the new data in replaces GridColor too, so the current colour is saved first and put
    // back below. Chart1 can speak for both charts, as FollowThemeGrid gives them the same colour.
    const vcl::TColor grid = Chart1.Data.GridColor;
    Chart1.Data = std::move(view.Magnitude);
    Chart2.Data = std::move(view.SignalToNoise);
    for (vcl::TChart* chart : {&Chart1, &Chart2}) {
        chart->Data.GridColor = grid;
        chart->Refresh();
    }
    QStringList lines;
    for (const std::string& line : view.Lines)
        lines.append(QString::fromStdString(line));
    Memo1.setPlainText(lines.join(u'\n'));
}

void TFormGrowCurve::ShowPlaced()
{
    ShowFreeWindowPlaced(*this, LastPlacement());
}

vcl::TChart* TFormGrowCurve::ShownChart()
{
    switch (PCGro.currentIndex()) {
    case 0:
        return &Chart1;
    case 1:
        return &Chart2;
    default:
        return nullptr;
    }
}

void TFormGrowCurve::ButSaveClick()
{
    vcl::TFileDialogParams params;
    params.OverwritePrompt = true;
    // The page is looked up once, before the dialog opens, so the filter offered and the format
    // written belong to the same page.
    vcl::TChart* chart = ShownChart();
    if (chart) {
        params.Filter = "Windows BMP  *.bmp|*.bmp";
        params.DefaultExt = "bmp";
    } else {
        params.Filter = "Text file *.txt|*.txt";
        params.DefaultExt = "txt";
    }
    if (!vcl::UiServices().SaveFileDialog(params)) return;
    bool written = false;
    if (chart) {
        written = chart->SaveToBitmapFile(params.FileName);
    } else {
        std::vector<std::string> lines;
        for (const QString& line : Memo1.Lines())
            lines.push_back(line.toStdString());
        written = platform::SaveStringListUTF8(params.FileName, lines, false);
    }
    if (!written) vcl::ShowWriteErrorBox();
}

void TFormGrowCurve::ButCopyClick()
{
    if (vcl::TChart* chart = ShownChart()) {
        chart->CopyToClipboardBitmap();
        return;
    }
    QTextCursor cursor = Memo1.textCursor();
    // With a selection only that part is copied, otherwise the whole text. The fragment's
    // toPlainText gives ordinary newlines, where the cursor's selectedText would give Unicode
    // paragraph separators.
    const QString text = cursor.hasSelection() ? cursor.selection().toPlainText() : Memo1.toPlainText();
    vcl::UiServices().SetClipboardText(text.toStdString());
    // The cursor is a copy, so clearing its selection shows in the memo only once it is set back.
    cursor.clearSelection();
    Memo1.setTextCursor(cursor);
}

void TFormGrowCurve::ButPrintClick()
{
    if (EnsureFormPrinter().ShowModal() != vcl::mrOk) return;
    if (vcl::TChart* chart = ShownChart()) {
        chart->Print();
        return;
    }
    std::vector<std::string> lines;
    for (const QString& line : Memo1.Lines())
        lines.push_back(line.toStdString());
    PrintTextLines(vcl::Printer(), lines, 0);
}

void TFormGrowCurve::ChartClickSeries(bool magnitude, vcl::TChartSeries& series, int32_t index)
{
    // A series drawn without point marks gives no answer to a click.
    if (!series.PointsVisible) return;
    const std::string aperture = Translate("Aperture");
    // With English texts, X = 5 and Y = 12.3456 on the magnitude chart give "Aperture = 5 pixels"
    // and "Magnitude = 12.346"; an S/N of 45.27 is shown as 45.3.
    std::string text =
        vcl::Format("%s = %d %s\r", {aperture, RoundClamped(series.XValue(index)),
                                     QString::fromStdString(Translate("Pixels")).toLower().toStdString()});
    text += magnitude ? vcl::Format("%s = %5.3f", {Translate("Magnitude"), series.YValue(index)})
                      : vcl::Format("%s = %3.1f", {Translate("S/N Ratio"), series.YValue(index)});
    vcl::ShowInfoBox(Translate("Point"), text);
}

void TFormGrowCurve::wheelEvent(QWheelEvent* event)
{
    // Accepted even when the "Data" page is shown or no zoom follows, so the event does not travel
    // on to a parent widget.
    event->accept();
    vcl::TChart* chart = ShownChart();
    const double percent = ChartWheelPercent(event->angleDelta().y(), event->modifiers() & Qt::ShiftModifier);
    // A percentage of zero or less means that this wheel movement does not zoom.
    if (chart && percent > 0) chart->ZoomPercent(percent);
}

void TFormGrowCurve::moveEvent(QMoveEvent* event)
{
    vcl::TForm::moveEvent(event);
    RememberPosition(*this, LastPlacement());
}

void TFormGrowCurve::resizeEvent(QResizeEvent* event)
{
    vcl::TForm::resizeEvent(event);
    RememberSize(*this, LastPlacement());
}

void InstallGrowCurveWindow()
{
    SetGrowCurveWindowMaker([]() -> IFormGrowCurve* { return vcl::CreateForm<TFormGrowCurve>(nullptr); });
}

} // namespace ov
