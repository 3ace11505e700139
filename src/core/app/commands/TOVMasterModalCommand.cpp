/*
 * Deconvolves an image through two dialogs in a row, and passes text for a text window to an
 * installed function. The kernel dialog must be accepted before the document is duplicated or
 * held; the result of the second dialog then decides between recording history and rolling back.
 */
#include "app/commands/TOVMasterModalCommand.h"

#include "app/commands/DocumentResolution.h"
#include "app/commands/TOVMasterLiveFilter.h"
#include "base/history/THistoryList.h"
#include "base/options/TOVOptions.h"
#include "dialogs/DeconvEngine.h"
#include "dialogs/IFormConvDeconv.h"
#include "dialogs/IFormDeconv.h"
#include "documents/uAstroDoc.h"
#include "vcl/FormFactory.h"

#include <utility>

namespace ov {

namespace {

// The static local is built on first use, so an editor can be installed at any point of the
// program's start. It begins empty.
std::function<void(const std::string&, const std::vector<std::string>&)>& Editor()
{
    static std::function<void(const std::string&, const std::vector<std::string>&)> editor;
    return editor;
}

constexpr uint8_t kHistoryDeconvolution = 12;

} // namespace

void TOVMasterModalCommand::Deconvolution(TAstroDocument* document)
{
    if (!ResolveDocument(document) || TOVMasterLiveFilter::IsBusy()) return;
    IFormConvDeconv* kernelForm = vcl::TFormFactory<IFormConvDeconv>::Ensure();
    IFormDeconv* deconvForm = vcl::TFormFactory<IFormDeconv>::Ensure();
    if (kernelForm == nullptr || deconvForm == nullptr) return;
    if (kernelForm->Execute(document) != vcl::mrOk) return;
    // From here on the duplicate, if one is made, is the document being held, changed and
    // recorded.
    if (GlobalOptions.Image.DuplicateOneOps) {
        document = document->Duplicate();
        if (document == nullptr) return;
    }
    // A close of the document (a script, the remote link) waits for the
    // dialog and its runs.
    document->Hold();
    // The destructor ends the hold on every way out, exceptions included.
    struct TRelease
    {
        TAstroDocument* Document;
        ~TRelease() { Document->ReleaseHold(); }
    } release{document};
    if (deconvForm->Execute(document) == vcl::mrOk) {
        document->History().AddEvent(kHistoryDeconvolution, false, DeconvHistoryText());
        document->NotifyHistoryWindows();
        document->ImageChanged();
        return;
    }
    // Restoring without a run would take back an older, unrelated edit.
    if (DeconvRan()) {
        document->RestoreUndoAndFree();
        document->ComputeImageRange();
    }
    document->UpdateAllViews();
}

IFormText* TOVMasterModalCommand::TextEditor(const std::string& caption,
                                             const std::vector<std::string>& lines)
{
    // Calling an empty std::function throws, hence the test.
    if (Editor()) Editor()(caption, lines);
    return nullptr;
}

void TOVMasterModalCommand::SetTextEditor(
    std::function<void(const std::string&, const std::vector<std::string>&)> editor)
{
    Editor() = std::move(editor);
}

} // namespace ov
