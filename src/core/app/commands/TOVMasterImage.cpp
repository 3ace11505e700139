/*
 * Opens, creates, renames and undoes image documents. A picture read from disk is wrapped in a
 * document with a hidden window, given its annotations, history and path, and only then shown;
 * command-line files take the same path through OpenFile. New images pass a size check and are
 * filled before being presented. Undo and UndoList both note the history length, change the
 * document and leave the refresh to AfterUndo, which uses that length to tell a redo from an undo.
 */
#include "app/commands/TOVMasterImage.h"

#include "app/commands/TOVMasterLiveFilter.h"
#include "app/mainwindow/RunScriptFile.h"
#include "base/FileNameHelpers.h"
#include "base/options/TOVOptions.h"
#include "dialogs/IFormNew.h"
#include "dialogs/IFormUndo.h"
#include "documents/DocumentResolution.h"
#include "documents/DocumentWatch.h"
#include "documents/IMainChild.h"
#include "documents/uAstroDoc.h"
#include "imagefiles/ImaFiles.h"
#include "imagefiles/LoadStatus.h"
#include "imagefiles/OpenImageFile.h"
#include "ui/IMainForm.h"
#include "ui/MessagePump.h"
#include "ui/Translate.h"
#include "vcl/Cursors.h"
#include "vcl/FormFactory.h"
#include "vcl/Format.h"
#include "vcl/MessageBoxes.h"
#include "vcl/UiServices.h"

namespace ov {

namespace {

constexpr int32_t kMaxNewSide = 30000;
// How long the text of a redone step stays in the hint panel.
constexpr int32_t kRedoHintMs = 200;

// The undo-levels information shows once a run.
bool& UndoLevelsInfoShown()
{
    // One flag for the whole process, shared by UndoList and ResetUndoLevelsInfo.
    static bool shown = false;
    return shown;
}

// A document of a just-read image in a new, not yet shown window; null
// (the image freed) when no window can be made.
TAstroDocument* DocumentInWindow(std::unique_ptr<TAImage> image)
{
    std::unique_ptr<TAstroDocument> document = TAstroDocument::CreateFromImage(std::move(image));
    // Until release the document is owned here, so a failed CreateView frees it together with its
    // image.
    if (!document || !document->CreateView(0, GlobalOptions.Files.Autozoom)) return nullptr;
    return document.release();
}

// These names stand for pictures that have no folder of their own, so OpenFile does not pass them
// to RememberFolder.
bool IsPseudoFileName(const std::string& path)
{
    return path == ClipboardFileName || path == PendingPictureFileName;
}

// With the option off a folder stored earlier is forgotten too. A path without a folder part
// leaves the last folder as it was.
void RememberFolder(const std::string& path)
{
    TFileOptions& files = GlobalOptions.Files;
    if (!files.RememberLastFolder) {
        files.LastOpenDir.clear();
        return;
    }
    const std::string_view folder = ExtractFilePath(path);
    if (!folder.empty()) files.LastOpenDir = std::string(folder);
}

} // namespace

// Whatever extension was typed is replaced: "moon.png" becomes "moon.fit".
std::string ValidImageFileName(const std::string& text)
{
    return ChangeFileExt(MakeValidFileName(text), ".fit");
}

// Rebuilds file names that were split at their blanks, by joining parameters until the text holds
// a ".". The parameters "My" and "Moon.fit" give the one file "My Moon.fit". For a script or the
// language switch the list comes back empty, and script is filled only in the first case.
std::vector<std::string> CommandLineFiles(const std::vector<std::string>& parameters, std::string& script)
{
    script.clear();
    if (parameters.size() == 2 && parameters[0] == "-script") {
        script = parameters[1];
        return {};
    }
    // The language switch names no file.
    if (parameters.size() == 1 && parameters[0] == "lang") return {};
    std::vector<std::string> files;
    std::string text;
    for (const std::string& parameter : parameters) {
        text += parameter;
        if (text.find('.') != std::string::npos) {
            files.push_back(text);
            text.clear();
        } else {
            // Puts back the blank at which the name was split; a trailing one is cut off again
            // after the loop.
            text += ' ';
        }
    }
    // A tail without a "." (a folder, a name mistyped) is still what the
    // user asked for: opening it tells them it is no file.
    if (!text.empty()) files.push_back(text.substr(0, text.size() - 1));
    return files;
}

// Gives each further frame of a file a path of its own: frame 3 of "sky.fits" becomes
// "sky_3.fits", while frames 0 and 1 keep the path.
std::string FramePath(const std::string& path, int32_t frame)
{
    if (frame <= 1) return path;
    // The lower-case extension serves only for its length. The text is cut from the path itself,
    // so "SKY.FIT" keeps its capitals and gives "SKY_2.FIT".
    const std::string ext = std::string(path.substr(path.size() - LowerCaseFileExt(path).size()));
    return ChangeFileExt(path, "") + "_" + std::to_string(frame) + ext;
}

// Returns null when the file can't be read, when no window can be made, or when the document was
// closed while messages were pumped. Callers can therefore use the result without a further check
// that it is still open.
TAstroDocument* TOVMasterImage::OpenFile(const std::string& path, int32_t frame, bool minimised)
{
    vcl::CursorWait();
    std::unique_ptr<TAImage> image = OpenImage(path, frame, true);
    vcl::CursorDefault();
    if (!image) return nullptr;
    // Read now, because the image is moved into the document on the next line.
    const bool withHeader = (image->LoadStatus & kStatusHeaderFromFile) != 0;
    TAstroDocument* document = DocumentInWindow(std::move(image));
    if (document == nullptr) return nullptr;
    if (withHeader) {
        // Loaded before ShowView, so the window first appears with its annotations and history in
        // place.
        document->LoadAnnotationsFromHeader();
        document->LoadHistoryFromHeader();
    }
    document->SetFilePath(FramePath(path, frame));
    document->UpdateCaption();
    if (minimised) document->SetWindowState(vcl::TWindowState::wsMinimized);
    document->ShowView();
    // Watches the document across PumpMessages, during which it may be closed; the pointer is
    // handed on only if it is still open.
    const TDocumentWatch watch(document);
    PumpMessages();
    if (!IsPseudoFileName(path)) RememberFolder(path);
    return watch.StillOpen() ? document : nullptr;
}

void TOVMasterImage::OpenOtherFrames(TAstroDocument* document, const std::string& path)
{
    if (document == nullptr) return;
    // The count is read once, before the loop: OpenFile pumps messages, and the first document
    // might be closed meanwhile. The loop starts at 2 because the caller has already opened the
    // first frame.
    const int32_t count = document->Image->Header.ImageCount();
    for (int32_t frame = 2; frame <= count; ++frame)
        OpenFile(path, frame, false);
}

TAstroDocument* TOVMasterImage::OpenSurvey(const std::string& path)
{
    vcl::CursorWait();
    std::unique_ptr<TAImage> image = OpenImage(path, 0, false);
    vcl::CursorDefault();
    // A failed read and a failed window both end as null here and share one error box.
    TAstroDocument* document = image ? DocumentInWindow(std::move(image)) : nullptr;
    if (document == nullptr) {
        vcl::ShowErrorBox(Translate("Survey download"), Translate("Download failed"));
        return nullptr;
    }
    document->SetFilePath("Survey.fit");
    document->UpdateCaption();
    document->ShowView();
    PumpMessages();
    return document;
}

void TOVMasterImage::OpenCommandLine(const std::vector<std::string>& parameters)
{
    std::string script;
    const std::vector<std::string> files = CommandLineFiles(parameters, script);
    if (!script.empty()) {
        RunScriptFile(script);
        return;
    }
    // A file that fails to open gives null, which OpenOtherFrames ignores, so the remaining files
    // still get their turn.
    for (const std::string& file : files)
        OpenOtherFrames(OpenFile(file, 0, false), file);
}

// A width or height of 0 means ask: the dialog then supplies the size and the colour choice, and
// the caller's values are dropped. Null on Cancel, on a size out of range or when no window can be
// made.
TAstroDocument* TOVMasterImage::NewImage(int32_t width, int32_t height, bool colour, int32_t zoom)
{
    if (width == 0 || height == 0) {
        IFormNew* form = vcl::TFormFactory<IFormNew>::Ensure();
        if (form == nullptr) return nullptr;
        // The active image only seeds a dialog without defaults; values it already holds are kept.
        if (!form->HasDefaults())
            if (const TAstroDocument* active = ActiveDocument())
                form->SetDefaults(active->Width(), active->Height(), active->IsColor());
        if (form->ShowModal() != vcl::mrOk) return nullptr;
        width = form->ImageWidth();
        height = form->ImageHeight();
        colour = form->Colour();
    }
    // Covers dialog input and direct calls alike. A negative side skips the dialog above and is
    // refused here.
    if (!CheckNewSize(width, height)) return nullptr;
    std::unique_ptr<TAstroDocument> blank = TAstroDocument::CreateBlank(width, height, colour, false);
    if (!blank || !blank->CreateView(zoom, false)) return nullptr;
    TAstroDocument* document = blank.release();
    // Format, pixels and display range are set before PresentNewDocument shows the document.
    document->Image->SetHeaderFormat32();
    document->Image->Fill(0.0f);
    document->SetDisplayRange(0.0f, 65535.0f, 0);
    PresentNewDocument(document);
    return document;
}

bool TOVMasterImage::Rename(TAstroDocument* document)
{
    if (!ResolveDocument(document)) return false;
    const std::optional<std::string> answer =
        vcl::UiServices().InputBox(Translate("Rename"), "", document->GetFileName());
    // A name of blanks alone would leave the image called ".fit": the old
    // name stays.
    if (!answer || MakeValidFileName(*answer).empty()) return false;
    document->SetFileName(ValidImageFileName(*answer));
    document->UpdateCaption();
    document->NotifyRenamed();
    return true;
}

// Shared last steps for a document made by a command. Pixels are rounded unless the document is
// real-valued, and this comes before the range is computed, so that the range fits the final
// pixels. The modified flag is set last.
void TOVMasterImage::PresentNewDocument(TAstroDocument* document)
{
    if (document == nullptr) return;
    if (!document->IsRealValued()) document->RoundPixels();
    document->AssignDuplicateName();
    document->Image->Mask.MarkChanged();
    document->ComputeRangeAndShow();
    document->SetModified(true);
}

// Both limits are included: 1 x 1 and 30000 x 30000 pass, while 0 or 30001 on either side shows
// the error box.
bool TOVMasterImage::CheckNewSize(int32_t width, int32_t height)
{
    if (width > 0 && width <= kMaxNewSide && height > 0 && height <= kMaxNewSide) return true;
    vcl::ShowErrorBox(Translate("Resize"), Translate("Min size is") + ": 1 x 1\r" + Translate("Max size is") +
                                               vcl::Format(": %d x %d", {kMaxNewSide, kMaxNewSide}));
    return false;
}

// Does not move the focus itself but starts the main form's timer, and only when the active
// document has a view.
void TOVMasterImage::RefocusImageLater()
{
    const TAstroDocument* document = ActiveDocument();
    if (document == nullptr || !document->HasView()) return;
    if (IMainForm* main = ApplicationMainForm()) main->EnableLostFocusTimer();
}

// With no document open the main form receives null and updates its menus for that case.
void TOVMasterImage::ReenableImageControl()
{
    if (IMainForm* main = ApplicationMainForm()) main->UpdateImageMenus(ActiveDocument());
}

void TOVMasterImage::Undo(TAstroDocument* document)
{
    if (!ResolveDocument(document) || TOVMasterLiveFilter::IsBusy() || !document->CanUndo()) return;
    // Taken before the swap, because AfterUndo recognises a redone step by the growth of the
    // history.
    const int32_t count = document->History().Count();
    document->SwapUndo();
    AfterUndo(document, count);
}

void TOVMasterImage::UndoList(TAstroDocument* document)
{
    if (!ResolveDocument(document) || TOVMasterLiveFilter::IsBusy() || !document->CanUndo()) return;
    // Only information, shown once: the picker opens afterwards all the same.
    if (GlobalOptions.Misc.UndoLevels() < 2 && !UndoLevelsInfoShown()) {
        UndoLevelsInfoShown() = true;
        vcl::ShowInfoBox(Translate("Undo levels"),
                         Translate("Multi-level undo is not enabled, see Options."));
    }
    IFormUndo* form = vcl::TFormFactory<IFormUndo>::Ensure();
    if (form == nullptr) return;
    form->SetDocument(document);
    // A script or remote link may close the document while the picker is up.
    const TDocumentWatch watch(document);
    if (form->ShowModal() != vcl::mrOk || !watch.StillOpen()) return;
    // Read after the dialog closes, since the history may have changed while it was up.
    const int32_t count = document->History().Count();
    document->UndoToLevel(form->ChosenLevel());
    AfterUndo(document, count);
}

// Brings the window, the menus and the hint panel in line with the document after its undo state
// was switched. The countBefore argument must be the history length from just before the switch.
void TOVMasterImage::AfterUndo(TAstroDocument* document, int32_t countBefore)
{
    if (document == nullptr) return;
    vcl::CursorWait();
    // A step that changed the image size needs the window laid out again at the present zoom.
    if (!document->UndoSameSize() && document->View != nullptr)
        document->View->SetZoomAndResize(document->ZoomLevel(), true);
    document->Image->Mask.MarkRedraw();
    document->UpdateAllViews();
    document->NotifyHistoryWindows();
    vcl::CursorDefault();
    IMainForm* main = ApplicationMainForm();
    if (main == nullptr) return;
    if (!document->UndoCompatible()) main->UpdateImageMenus(document);
    std::string hint;
    const THistoryList& history = document->History();
    // Growth means a step was redone: with 3 entries before and 4 now, the text of entry 3,
    // counted from 0, is shown. After a plain undo the hint stays empty.
    if (history.Count() > countBefore) {
        const THistoryItem* last = history.GetItem(history.Count() - 1);
        // Steps replayed by a macro are summed up in one word instead of their own text.
        hint = last->Replayed
                   ? Translate("Macro")
                   : last->ToText(history.Count() - 1, [](const std::string& t) { return Translate(t); });
    }
    main->ShowStatusMessage(hint, 2, true, kRedoHintMs);
}

// Lets UndoList show its information again within the same run.
void ResetUndoLevelsInfo()
{
    UndoLevelsInfoShown() = false;
}

} // namespace ov
