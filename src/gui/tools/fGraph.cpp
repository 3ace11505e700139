/*
 * Plots the pixel values along a row, a column or a line of a document and remembers the end
 * points so that the line can be changed later. The X, Y and line entry points each record the
 * document, sample its image, store the end points and pass the samples to ShowValues, which fills
 * the chart. The chart series is also the store of the samples: Values reads them back for a text
 * save. The document is kept as a plain pointer with its serial number, so code that runs later,
 * from a button or the line dialog, must get it through LiveDocument.
 */
#include "tools/fGraph.h"

#include "app/HelpTopics.h"
#include "app/commands/TOVMaster.h"
#include "app/commands/TOVMasterImages.h"
#include "base/Colors.h"
#include "base/image/TAImage.h"
#include "documents/uAstroDoc.h"
#include "tools/ChartWindowParts.h"
#include "tools/FreeWindowPlacement.h"
#include "tools/ProfileGraph.h"
#include "tools/fPrinter.h"
#include "tools/fRect.h"
#include "ui/AskPrompts.h"
#include "ui/Look.h"
#include "ui/Translate.h"
#include "vcl/EOrvetica.h"
#include "vcl/FileDialogParams.h"
#include "vcl/FormRegistry.h"
#include "vcl/KeyCodes.h"
#include "vcl/TPrinterSetupDialog.h"
#include "vcl/UiServices.h"

#include <QHBoxLayout>
#include <QVBoxLayout>
#include <QWheelEvent>

#include <cmath>
#include <memory>

namespace ov {

namespace {

constexpr int32_t kProfileFormHelp = 315;
constexpr int32_t kProfileButtonHelp = 314;

} // namespace

TPlacementMemory& TFormProfile::LastPlacement()
{
    static TPlacementMemory last;
    return last;
}

TFormProfile::TFormProfile(QWidget* parent) : TForm(parent)
{
    vcl::TForm::SetCaption("Profile");
    // Lets the form see keys before the focused child does; otherwise a focused button could keep
    // Z from reaching FormKeyDown.
    KeyPreview = true;
    // The rest of the class uses Series(0) without checking that it exists, so the series has to
    // be added here, before anything is shown.
    Chart1.Data.AddSeries(vcl::TChartSeriesKind::FastLine).ShowInLegend = false;
    Chart1.Data.Series(0).SeriesColor = 0xA00000; // RGB(0, 0, 160)

    BuildSideButtons(Panel1, {{&ButSave, "Save", "document-save"},
                              {&ButCopy, "Copy to clipboard", "edit-copy"},
                              {&ButPrint, "Print", "document-print"},
                              {&ButChange, "Change profile", "document-edit"},
                              {&ButHelp, "Help", "help-contents"}});
    ButSave.OnClick = [this](vcl::TComponent*) { ButSaveClick(); };
    ButCopy.OnClick = [this](vcl::TComponent*) { ButCopyClick(); };
    ButPrint.OnClick = [this](vcl::TComponent*) { ButPrintClick(); };
    ButChange.OnClick = [this](vcl::TComponent*) { ButChangeClick(); };
    ButHelp.OnClick = [](vcl::TComponent*) { ShowHelpContext(kProfileButtonHelp); };

    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(&Chart1, 1);
    layout->addWidget(&Panel1);
    setMinimumSize(200, 150);
    resize(453, 257);
}

void TFormProfile::FormCreate()
{
    QKLang1.TranslateOwner();
    for (vcl::TButton* b : {&ButSave, &ButCopy, &ButPrint, &ButChange, &ButHelp})
        b->SetHint(QString::fromStdString(Translate(b->Hint().toStdString())));
    ApplyLastSize(*this, LastPlacement());
    PrepareLook();
}

void TFormProfile::FormShow()
{
    FollowTheme();
}

void TFormProfile::changeEvent(QEvent* event)
{
    vcl::TForm::changeEvent(event);
    if (event->type() == QEvent::PaletteChange) FollowTheme();
}

void TFormProfile::FollowTheme()
{
    Chart1.Data.GridColor = ChartGridColor();
    // Document is only compared with null here, as a sign that a profile was shown. It is not
    // dereferenced, so LiveDocument is not needed.
    if (Document) Chart1.Data.Series(0).SeriesColor = BlueTextColor();
    Chart1.Refresh();
}

void TFormProfile::FormClose(vcl::TCloseAction& action)
{
    action = vcl::caFree;
}

void TFormProfile::SetCaption(const std::string& caption)
{
    vcl::TForm::SetCaption(QString::fromStdString(caption));
}

void TFormProfile::SetDocumentOf(TAstroDocument* document)
{
    Document = document;
    // The serial is read while the caller still vouches for the document; LiveDocument compares
    // against this copy later.
    documentSerial_ = document ? document->Serial : 0;
}

TAstroDocument* TFormProfile::LiveDocument() const
{
    // The address alone may meet a newer document made where the old one
    // was freed: the serial tells them apart.
    if (!Document || !OVMasterImages || !OVMasterImages->Contains(Document)) return nullptr;
    // Serial may be read only now that Contains has found the address among the open documents.
    // With 7 recorded and a newer document of serial 9 at the same address, the result is null.
    return Document->Serial == documentSerial_ ? Document : nullptr;
}

void TFormProfile::ShowValues(const std::vector<double>& values, const std::string& title)
{
    Chart1.Data.Title = {title};
    vcl::TChartSeries& series = Chart1.Data.Series(0);
    // The line dialog's live updates refill this same series; without clearing, new samples would
    // be added behind the old ones.
    series.Clear();
    series.SeriesColor = BlueTextColor();
    // X is the sample's number counted from 0, so 100 samples run from 0 to 99.
    for (size_t i = 0; i < values.size(); ++i)
        series.AddXY(static_cast<double>(i), values[i]);
    Chart1.Data.BottomAxis.Title = Translate("Pixels");
    // A flat profile shows its line in the middle of a two-unit range; the
    // range is the axis's own, so no made-up points join the samples.
    double low = 0, high = 0;
    // Both branches set the axis, because a fixed range left by an earlier flat profile would
    // otherwise stay in force for the next one.
    if (FlatProfileRange(values, low, high))
        Chart1.Data.LeftAxis.SetMinMax(low, high);
    else
        Chart1.Data.LeftAxis.SetAutomatic();
    // A zoom made on the previous samples would show only a part of the new ones.
    Chart1.Data.UndoZoom();
    Chart1.Refresh();
}

void TFormProfile::ShowXProfile(TAstroDocument* document, int32_t row)
{
    SetDocumentOf(document);
    // The document and its image must exist: SetDocumentOf accepts null, but this line does not.
    const TAImage& image = *document->Image;
    X1 = 0;
    // End points are inclusive pixel positions: a 640 pixel wide image gives X1 = 0 and X2 = 639.
    X2 = image.Width() - 1;
    Y1 = Y2 = row;
    ShowValues(RowProfile(image, row), Translate("X Profile") + ":   Y = " + std::to_string(row));
}

void TFormProfile::ShowYProfile(TAstroDocument* document, int32_t column)
{
    SetDocumentOf(document);
    const TAImage& image = *document->Image;
    X1 = X2 = column;
    Y1 = 0;
    Y2 = image.Height() - 1;
    ShowValues(ColumnProfile(image, column), Translate("Y Profile") + ":   X = " + std::to_string(column));
}

void TFormProfile::ShowLineProfile(TAstroDocument* document, int32_t x1, int32_t y1, int32_t x2, int32_t y2)
{
    SetDocumentOf(document);
    const TAImage& image = *document->Image;
    const TLineProfile profile = SampleLineProfile(image, x1, y1, x2, y2);
    X1 = x1;
    Y1 = y1;
    // The end is taken from the sampler's result, not from the arguments, so the stored line is
    // the one whose values are plotted.
    X2 = profile.X2;
    Y2 = profile.Y2;
    ShowValues(profile.Values, LineProfileTitle(image, Translate("Profile"), x1, y1, profile));
}

void TFormProfile::UpdateLineProfile(int32_t x1, int32_t y1, int32_t x2, int32_t y2)
{
    // Once the document is closed the update is dropped and the chart keeps its last samples.
    if (TAstroDocument* document = LiveDocument()) ShowLineProfile(document, x1, y1, x2, y2);
}

void TFormProfile::ShowPlaced()
{
    ShowFreeWindowPlaced(*this, LastPlacement());
}

std::vector<double> TFormProfile::Values() const
{
    std::vector<double> values;
    for (const vcl::TChartPoint& p : Chart1.Data.Series(0).Points())
        values.push_back(p.Y);
    return values;
}

void TFormProfile::ButSaveClick()
{
    vcl::TFileDialogParams params;
    params.Filter = "Text file *.txt|*.txt|Windows BMP  *.bmp|*.bmp";
    // FilterIndex counts from 1, in the order of the filter text: 1 is text, 2 is bitmap.
    params.FilterIndex = SaveAsText ? 1 : 2;
    params.OverwritePrompt = true;
    // The type is noted as soon as it changes, so this window offers it again next time even if
    // the dialog is cancelled.
    params.OnTypeChange = [this](int32_t index, const std::string&) {
        SaveAsText = index == 1;
        return std::string();
    };
    if (!vcl::UiServices().SaveFileDialog(params)) return;
    SaveAsText = params.FilterIndex == 1;
    if (SaveAsText) {
        if (!SaveGraphFile(WithDefaultExtension(params.FileName, ".txt"), Values()))
            throw EOrvetica("Cannot write file to disk");
    } else if (!Chart1.SaveToBitmapFile(WithDefaultExtension(params.FileName, ".bmp"))) {
        throw EOrvetica("Cannot write file to disk");
    }
}

void TFormProfile::ButCopyClick()
{
    Chart1.CopyToClipboardBitmap();
}

void TFormProfile::ButPrintClick()
{
    if (EnsureFormPrinter().ShowModal() == vcl::mrOk) Chart1.Print();
}

void TFormProfile::ButChangeClick()
{
    TAstroDocument* document = LiveDocument();
    if (!document) {
        vcl::UiServices().Beep();
        // With the pointer dropped, later LiveDocument calls end at their first test.
        Document = nullptr;
        return;
    }
    // The dialog's live updates overwrite X1 to Y2 through ShowLineProfile, so the starting line
    // is copied first, for use on cancel.
    const TRect old{X1, Y1, X2, Y2};
    // Gives the dialog a line to work on; a line selection the document already has is left alone.
    if (!document->HasLineSelection()) document->SelectLine({X1, Y1}, {X2, Y2});
    std::unique_ptr<TFormRect> dialog(vcl::CreateForm<TFormRect>(nullptr));
    dialog->SetProfileDocument(document, this, old);
    const vcl::TModalResult answer = dialog->ShowModal();
    dialog.reset();
    // The dialog's pumping may have closed the document meanwhile.
    document = LiveDocument();
    if (!document) return;
    // On OK the members hold the last line plotted, and that becomes the selection. Any other
    // answer plots the starting line again.
    if (answer == vcl::mrOk)
        document->SelectLine({X1, Y1}, {X2, Y2});
    else
        UpdateLineProfile(old.Left, old.Top, old.Right, old.Bottom);
}

void TFormProfile::ZoomToUnits()
{
    TAskOneSetup ask;
    ask.Caption = "Zoom ?";
    ask.Label = "x";
    ask.Minimum = 1;
    ask.Maximum = 4;
    ask.Start = 2;
    double z = 0;
    if (!AskPrompts().AskOne(ask, z)) return;
    // The width is worked out from the range now visible, so a zoomed chart is measured by its
    // visible part. With z = 3 a unit takes 6 pixels, and a visible range of 100 units needs a
    // plot about 600 pixels wide. The height is kept.
    const vcl::TAxisRange range = Chart1.Data.ShownRange(false);
    const int32_t wanted = ProfileZoomClientWidth(width(), static_cast<int32_t>(Chart1.PlotArea().width()),
                                                  static_cast<int32_t>(z), range.Min, range.Max);
    resize(wanted, height());
}

void TFormProfile::FormKeyDown(int32_t& key, vcl::TShiftState /*shift*/)
{
    if (key == vcl::VK_Z) ZoomToUnits();
}

void TFormProfile::wheelEvent(QWheelEvent* event)
{
    // Accepted whether or not a zoom follows, so the event does not go on to a parent widget.
    event->accept();
    const double percent = ChartWheelPercent(event->angleDelta().y(), event->modifiers() & Qt::ShiftModifier);
    if (percent > 0) Chart1.ZoomPercent(percent);
}

void TFormProfile::moveEvent(QMoveEvent* event)
{
    vcl::TForm::moveEvent(event);
    RememberPosition(*this, LastPlacement());
}

void TFormProfile::resizeEvent(QResizeEvent* event)
{
    vcl::TForm::resizeEvent(event);
    RememberSize(*this, LastPlacement());
}

void InstallProfileWindow()
{
    // Registers only the way to make a window; none exists until the maker is called. The null
    // parent makes it a top-level window.
    SetProfileWindowMaker([]() -> IFormProfile* { return vcl::CreateForm<TFormProfile>(nullptr); });
}

} // namespace ov
