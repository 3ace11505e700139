/*
 * Opens the text windows: general editors, the MPC report and the photometry database. TextEditor
 * makes a new window on each call, while the other two first look for their existing window and
 * only show it. A new window gets its caption, content and place beside the main window before
 * Show.
 */
#include "app/commands/ModalCommandSupport.h"
#include "app/commands/TOVMasterModalCommand.h"
#include "astrometry/IFormText.h"
#include "base/options/TOVOptions.h"
#include "platform/TextFileUTF8.h"
#include "ui/IMainForm.h"
#include "ui/Translate.h"

#include <optional>

namespace ov {

namespace {

constexpr int32_t kEditorOffsetX = 130;
constexpr int32_t kEditorOffsetY = 90;
// Both axes move by this step times the stagger: a stagger of 3 gives 18, so an editor sits at
// 148, 108 from the main window's corner.
constexpr int32_t kStaggerStep = 6;
constexpr int32_t kSingleOffsetX = 180;
constexpr int32_t kSingleOffsetY = 100;

// Places Window at the main window's top-left corner plus (Dx, Dy).
void PlaceBesideMain(IFormText& window, int32_t dx, int32_t dy)
{
    // Without a main window the rectangle stays zero and the offsets count from the origin.
    TRect main{};
    if (const IMainForm* form = ApplicationMainForm()) main = form->Bounds();
    window.MoveTo(main.Left + dx, main.Top + dy);
}

} // namespace

IFormText* TOVMasterModalCommand::TextEditor(const std::string& caption,
                                             const std::vector<std::string>& lines)
{
    // The untranslated caption picks the kind, so callers must pass "Align" as it stands;
    // translation is for the title alone.
    IFormText* window = NewTextWindow(caption == "Align" ? TTextKind::AlignmentLog : TTextKind::Editor);
    if (window == nullptr) return nullptr;
    std::string title = Translate("Text Editor");
    if (!caption.empty()) title += " - " + Translate(caption);
    window->SetCaption(title);
    window->LoadLines(lines);
    const int32_t stagger = kStaggerStep * TextWindowStagger();
    PlaceBesideMain(*window, kEditorOffsetX + stagger, kEditorOffsetY + stagger);
    window->Show();
    return window;
}

void TOVMasterModalCommand::MPCReportWindow()
{
    // An open report keeps its text; only a new window gets a fresh report.
    if (IFormText* report = MpcReportText()) {
        report->Show();
        return;
    }
    IFormText* window = NewTextWindow(TTextKind::MpcReport);
    if (window == nullptr) return;
    window->SetCaption(Translate("MPC Report"));
    window->NewMpcReport();
    PlaceBesideMain(*window, kSingleOffsetX, kSingleOffsetY);
    // A new report counts as modified from the start, before anything is typed.
    window->SetModified(true);
    window->Show();
}

void TOVMasterModalCommand::PhotometryDatabase()
{
    if (IFormText* database = PhotometryDatabaseText()) {
        database->Show();
        return;
    }
    IFormText* window = NewTextWindow(TTextKind::PhotometryDatabase);
    if (window == nullptr) return;
    window->SetCaption(Translate("Photometry database"));
    // A file that cannot be read leaves the window empty.
    if (const std::optional<std::vector<std::string>> lines =
            platform::LoadStringListUTF8(GlobalOptions.StarDatabaseFile()))
        window->LoadLines(*lines);
    PlaceBesideMain(*window, kSingleOffsetX, kSingleOffsetY);
    // Set after loading, so that the lines just read do not count as edits.
    window->SetModified(false);
    window->Show();
}

} // namespace ov
