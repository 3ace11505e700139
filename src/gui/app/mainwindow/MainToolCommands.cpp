// The main window's plate-solve and batch star-saving commands and the
// objects of its tool commands.

#include "app/mainwindow/MainForm.h"

#include "app/mainwindow/PlateSolveCommands.h"
#include "astrometry/IFormFindCenter.h"
#include "astrometry/StarFieldSearch.h"
#include "atlas/IFormSurvey.h"
#include "atlas/TBinaryDownload.h"
#include "documents/forms/IForm3d.h"
#include "documents/forms/IFormHeader.h"
#include "documents/forms/IFormHistoChild.h"
#include "documents/forms/IFormPreproc.h"
#include "documents/forms/IFormStars.h"
#include "documents/forms/IFormZoom.h"
#include "tools/ToolWindowMaker.h"
#include "tools/fZoom.h"
#include "ui/QKDialogs.h"
#include "vcl/Application.h"
#include "vcl/FormFactory.h"
#include "vcl/TToolbarButton.h"

#include <QApplication>

namespace ov {

// The menu item and the toolbar button are separate senders of the same command, so both are
// compared. A null sender, as RunMenuItem passes, counts as not immediate; without the null test
// it would match a missing item or button.
void TMainForm::FindCenterPlate1Click(vcl::TComponent* sender)
{
    const bool immediate = sender != nullptr &&
                           (sender == FindItem("FindCenterPlate2") || sender == ButtonOf("FindCenterPlate2"));
    PlateSolveActiveDocument(immediate, FindStarField);
}

void TMainForm::BatchSaveStars1Click()
{
    // The file choice is handed in as a function. An empty optional means that the user cancelled,
    // which differs from a list without files.
    BatchSaveStars([this](const std::string& filter) -> std::optional<std::vector<std::string>> {
        TOpenAstroDialog& dialog = OpenDialog();
        dialog.Filter = filter;
        const bool chosen = dialog.Execute();
        // The dialog is closed off on both paths, so the result of Execute is kept first and
        // tested afterwards.
        AOpenDlgClose();
        if (!chosen) return std::nullopt;
        return dialog.Files;
    });
}

void TMainForm::AperturePhotometry1Click()
{
    RunMenuItem("Localzoom1");
    // Lets the zoom window just asked for open and become active before the active window is
    // looked up.
    vcl::ProcessMessages();
    // Only a zoom window that came to the front takes the annulus: the user
    // may have moved on while messages ran.
    if (auto* zoom = dynamic_cast<TFormZoom*>(QApplication::activeWindow())) zoom->PointerClick(zpAnnulus);
}

void TMainForm::AstrometryFromChart(TAstroDocument* document, bool first)
{
    // The ov:: prefix picks the free function. Without it the name would find this member again
    // and recurse without end.
    ov::AstrometryFromChart(document, first);
}

TBinaryDownload& TMainForm::BinaryDownload()
{
    // Made at the first request and then kept, so later callers share the same object and its
    // state.
    if (!binaryDownload_) binaryDownload_ = std::make_unique<TBinaryDownload>();
    return *binaryDownload_;
}

void TMainForm::EnablePreprocessingReports()
{
    Item("PreprocessingReports1").SetEnabled(true);
}

// Runs the item's handler directly with a null sender. An unknown name or an item without a
// handler is passed over silently, and the enabled state is not looked at.
void TMainForm::RunMenuItem(std::string_view name)
{
    if (vcl::TMenuItem* item = FindItem(name); item != nullptr && item->OnClick) item->OnClick(nullptr);
}

// Three answers: true or false tells whether the tool behind a known command is there, and an
// empty result means that the name is not one of these commands.
std::optional<bool> TMainForm::ToolCommandAnswered(std::string_view name)
{
    if (name == "Histogram1") return ToolWindowMaker<IFormHistoChild>().Installed();
    if (name == "Localzoom1" || name == "AperturePhotometry1")
        return ToolWindowMaker<IFormZoom>().Installed();
    if (name == "ThreeD1") return ToolWindowMaker<IForm3d>().Installed();
    if (name == "Header1") return ToolWindowMaker<IFormHeader>().Installed();
    if (name == "Stars1") return ToolWindowMaker<IFormStars>().Installed();
    // A form that already exists is enough, even when no factory is installed to make one.
    if (name == "PreProcess1" || name == "BatchPhotometry1")
        return FormPreproc() != nullptr || vcl::TFormFactory<IFormPreproc>::Installed();
    if (name == "SurveyDownload1") return FormSurvey() != nullptr || static_cast<bool>(FormSurveyMaker());
    if (name == "FindCenterPlate1" || name == "FindCenterPlate2")
        return vcl::TFormFactory<IFormFindCenter>::Installed();
    return std::nullopt;
}

} // namespace ov
