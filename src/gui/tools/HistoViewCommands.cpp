/*
 * Runs the menu commands of a histogram view: it loads, saves and copies a document's display
 * range, writes its histogram as text, asks for a label value, fills the equalisation menu and
 * copies the picture. Commands that need a file or a choice ask first, and a cancelled dialog
 * leaves the document untouched. Changes to the display go straight into the document, and a true
 * result tells the caller to refresh. File errors are reported here, so the caller needs no
 * message of its own.
 */
#include "tools/HistoViewCommands.h"

#include "base/options/TOVOptions.h"
#include "dialogs/IFormSelect.h"
#include "documents/IMainChild.h"
#include "documents/uAstroDoc.h"
#include "tools/HistoStretchView.h"
#include "tools/uHistogram.h"
#include "ui/AskPrompts.h"
#include "ui/Translate.h"
#include "ui/TranslatedText.h"
#include "vcl/FileDialogParams.h"
#include "vcl/FormFactory.h"
#include "vcl/MessageBoxes.h"
#include "vcl/QtUiServices.h"
#include "vcl/Rounding.h"
#include "vcl/TMenus.h"
#include "vcl/UiServices.h"

#include <QImage>

namespace ov {

namespace {

constexpr const char* kHistoViewTrfFilter = "Transfer function files  *.trf|*.trf";
constexpr const char* kHistoViewTextFilter = "Histogram text file  *.txt|*.txt";

// Shared by open and save, so both start in the same folder with the same filter; the save command
// adds its own overwrite prompt.
vcl::TFileDialogParams HistoViewTrfDialog()
{
    vcl::TFileDialogParams params;
    params.DefaultExt = "trf";
    params.Filter = kHistoViewTrfFilter;
    params.InitialDir = GlobalOptions.TransferFunctionDir();
    return params;
}

} // namespace

bool OpenTransferFunctionInto(TAstroDocument& document)
{
    vcl::TFileDialogParams params = HistoViewTrfDialog();
    if (!vcl::UiServices().OpenFileDialog(params)) return false;
    TTransferFunction trf;
    if (!LoadTransferFunction(params.FileName, trf)) {
        vcl::ShowErrorBox(Translate("ERROR"), Translate("Incompatible file format") + "\r" + params.FileName);
        return false;
    }
    // SaveTransferFunctionOf hands the mode over as a float, so it is rounded back to an integer
    // here.
    const int32_t type = RoundClamped(trf.Type);
    // The curve is replaced before the range is set, so the new points are in place when the mode
    // takes effect. Any other type leaves the document's own points as they were.
    if (type == kUserCurveKind) CurveFromText(document.Image->Visu.Curve, trf.Curve);
    document.SetDisplayRange(trf.Low, trf.High, type);
    return true;
}

void SaveTransferFunctionOf(const TAstroDocument& document)
{
    vcl::TFileDialogParams params = HistoViewTrfDialog();
    params.OverwritePrompt = true;
    if (!vcl::UiServices().SaveFileDialog(params)) return;
    if (!SaveTransferFunction(params.FileName, document.DisplayLow(), document.DisplayHigh(),
                              static_cast<float>(document.DisplayMode()),
                              CurveToText(document.Image->Visu.Curve)))
        vcl::ShowWriteErrorBox();
}

bool CopyTransferFunctionInto(TAstroDocument& document)
{
    IFormSelect* select = vcl::TFormFactory<IFormSelect>::Ensure();
    if (select == nullptr || select->Execute(&document, "", false) != vcl::mrOk) return false;
    TAstroDocument* chosen = select->Chosen();
    // This comes before the check of the choice, so the document's view returns to the front even
    // when the pick changes nothing. A cancelled dialog has already returned above.
    if (document.View != nullptr) document.View->BringToFront();
    // Picking the document itself counts as no change, which spares the caller a refresh.
    if (chosen == nullptr || chosen == &document) return false;
    document.SetDisplayRange(chosen->DisplayLow(), chosen->DisplayHigh(), chosen->DisplayMode());
    return true;
}

void SaveHistogramTextOf(const TAstroDocument& document)
{
    vcl::TFileDialogParams params;
    params.DefaultExt = "txt";
    params.Filter = kHistoViewTextFilter;
    params.OverwritePrompt = true;
    if (!vcl::UiServices().SaveFileDialog(params)) return;
    if (!SaveHistogramText(*document.Image, params.FileName)) vcl::ShowWriteErrorBox();
}

bool AskLabelValue(THistoStretchView& view)
{
    // Only whole numbers are taken, and a double holds each of them exactly within these limits.
    const TAskOneSetup ask{.Caption = "ADU ? ",
                           .Minimum = -1e15,
                           .Maximum = 1e15,
                           .Start = view.LastValue(),
                           .Step = 1,
                           .RealAllowed = false,
                           .Remember = true};
    double v = 0;
    if (!AskPrompts().AskOne(ask, v)) return false;
    view.TypeValue(v);
    return true;
}

void FillEqualisationMenu(vcl::TPopupMenu& menu, vcl::TMenuItem* const (&items)[4],
                          const std::function<void(int32_t)>& choose)
{
    const QString fifty = QStringLiteral(" 50%");
    const std::pair<QString, int32_t> entries[] = {{TranslatedText("Equalized"), 1000},
                                                   {TranslatedText("Equalized") + fifty, 1003},
                                                   {TranslatedText("Gauss equalized"), 1001},
                                                   {TranslatedText("Gauss equalized") + fifty, 1004}};
    for (size_t i = 0; i < 4; ++i) {
        items[i]->SetCaption(entries[i].first);
        // The handler runs after this function has returned, so it keeps its own copies of choose
        // and of the type; entries is a local array.
        items[i]->OnClick = [choose, type = entries[i].second](vcl::TComponent*) { choose(type); };
        menu.Items().Add(items[i]);
    }
}

void CopyHistogramPicture(const QImage& bitmap)
{
    // The clipboard is cleared first, so an image that yields no bitmap leaves it empty rather
    // than holding the earlier content.
    vcl::UiServices().ClearClipboard();
    if (const std::unique_ptr<vcl::TBitmap> picture = vcl::BitmapOfImage(bitmap))
        vcl::UiServices().SetClipboardPicture(*picture);
}

} // namespace ov
