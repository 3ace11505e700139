/*
 * Runs a macro slot or a script over a list of images, one after the other. Run shows the window,
 * copies its choices into the fields and hands the list to ProcessList, where each entry is
 * obtained, worked on and finished in turn. Messages are pumped between these stages so that
 * Cancel can arrive, and since a document may be closed meanwhile, its pointer is checked through
 * a TDocumentWatch afterwards. A stage that answers EndBatch stops the loop, and FinishBatch then
 * restores the main window, even after an exception.
 */
#include "app/filters/TAutoProcessor.h"

#include "app/commands/TOVMaster.h"
#include "app/commands/TOVMasterImage.h"
#include "app/commands/TOVMasterImages.h"
#include "base/FileNameHelpers.h"
#include "base/history/HistoryCodes.h"
#include "base/history/THistoryList.h"
#include "base/image/TAImage.h"
#include "base/options/TOVOptions.h"
#include "dialogs/MacroSlots.h"
#include "documents/DocumentWatch.h"
#include "documents/uAstroDoc.h"
#include "platform/Clock.h"
#include "platform/TaskbarProgress.h"
#include "ui/IMainForm.h"
#include "ui/MessagePump.h"
#include "ui/Translate.h"
#include "vcl/Cursors.h"
#include "vcl/FormFactory.h"
#include "vcl/KeyCodes.h"
#include "vcl/UiServices.h"

#include <algorithm>

namespace ov {

bool ApplyAgain = false;
int32_t ApplyScriptIndex = 0;
int32_t ApplyScriptCount = 0;

void ResetApplyState()
{
    ApplyAgain = false;
    ApplyScriptIndex = 0;
    ApplyScriptCount = 0;
}

namespace {

// The per-image gauge starts again from 0 only when the image before ended
// longer ago than this; quick images keep it full.
constexpr uint64_t kGaugeResetMs = 100;
constexpr uint32_t kScriptPollMs = 10;
constexpr uint32_t kFinalPauseMs = 50;

} // namespace

std::string BatchNumberedName(const std::string& base, int32_t digits, int32_t number)
{
    // The value is negated in 64 bits, so the lowest int32_t works too. The sign is not counted as
    // a digit: -7 with 3 digits gives "-007".
    std::string text = std::to_string(number < 0 ? -static_cast<int64_t>(number) : number);
    if (static_cast<int32_t>(text.size()) < digits)
        text.insert(0, static_cast<size_t>(digits) - text.size(), '0');
    if (number < 0) text.insert(0, 1, '-');
    return base + text + ".fit";
}

std::string BatchOutputExtension(const std::string& path, int32_t formatIndex)
{
    std::string ext = LowerCaseFileExt(path);
    if (ext != ".fits" && ext != ".fts") ext = ".fit";
    switch (formatIndex) {
    case 1:
    case 2:
    case 3:
        return ".png";
    case 4:
        return ".jpg";
    case 5:
        return ".bmp";
    default:
        return ext;
    }
}

TAutoProcessor::TAutoProcessor() : WorkFilter(std::make_unique<TIPFilter>()) {}

TAutoProcessor::~TAutoProcessor() = default;

void TAutoProcessor::RunMacro()
{
    ScriptMode = false;
    Run();
}

void TAutoProcessor::RunScript()
{
    ScriptMode = true;
    Run();
}

void TAutoProcessor::Run()
{
    ApplyScriptIndex = 0;
    ApplyScriptCount = 0;
    // With 0 here, the first image counts as long after the one before, so RunSteps starts its
    // gauge at 0.
    lastImageDone_ = 0;
    IAppMacroDialog* dialog = vcl::TFormFactory<IAppMacroDialog>::Ensure();
    if (dialog == nullptr) {
        // Without a window the repeat flag has to fall, or the caller's loop would start batch
        // after batch.
        ApplyAgain = false;
        return;
    }
    const TFileOptions& files = GlobalOptions.Files;
    std::string folder = files.OpenDir;
    // A folder text of fewer than 3 characters counts as unset; the macro folder replaces it only
    // while FileDialogUsed is false.
    if (folder.size() < 3 && !GlobalOptions.FileDialogUsed) folder = files.AppMacroDir;
    dialog->SetInputFolder(folder);
    dialog->SetFileFilter(GlobalOptions.ImageFileFilter(true));
    dialog->SetScriptMode(ScriptMode);
    if (dialog->ShowModal() != vcl::mrOk) {
        ApplyAgain = false;
        return;
    }
    // A flag still set from the batch before stays set, so Ctrl need not be held again; only a
    // missing window or a choice other than OK clears it here.
    if (!ApplyAgain) ApplyAgain = vcl::UiServices().IsKeyDown(vcl::VK_CONTROL);
    const TBatchChoices choices = dialog->Choices();
    TakeChoices(choices);
    ProcessList(choices);
}

void TAutoProcessor::TakeChoices(const TBatchChoices& choices)
{
    BaseName = choices.BaseName;
    ToDisk = choices.ToDisk;
    KeepInMemory = choices.KeepInMemory;
    Rename = choices.Rename;
    ShowImages = choices.ShowImages;
    KeepDate = choices.KeepDate;
    Selection = choices.Selection;
    EntryCount = static_cast<int32_t>(choices.Entries.size());
    FirstNumber = choices.FirstNumber;
    Digits = std::max(1, choices.Digits);
    FormatIndex = choices.FormatIndex;
    OutputFolder = choices.OutputFolder;
    savePrefix_ = ToDisk ? Translate("Save") + ": " : std::string();
    const TMacroSlot* slot = MacroSlots(Selection);
    // Scripts, an unchosen slot and a missing slot all give 0 steps. RunSteps then does nothing
    // and FinishImage leaves the levels and the modified flag alone.
    StepCount = Selection >= 1 && !ScriptMode && slot != nullptr ? static_cast<int32_t>(slot->Count()) : 0;
}

void TAutoProcessor::ProcessList(const TBatchChoices& choices)
{
    if (ScriptMode) {
        script_ = vcl::TFormFactory<IBatchScript>::Ensure();
        // Leaving here needs no FinishBatch: the main window is still enabled and no hook is set.
        if (script_ == nullptr) return;
        script_->ShowBesideMainWindow();
        if (Selection > 0) script_->LoadLibraryScript(Selection);
        script_->DetectPrintStatements();
    }
    Stop = false;
    progress_ = FormProgMacro();
    if (progress_ != nullptr) {
        // Each image takes one unit per step and one for its finish: 5 images with 3 steps give a
        // range of 20. A script counts as the finish unit alone.
        progress_->Setup(EntryCount, StepCount + 1, ScriptMode || StepCount > 0);
        progress_->ShowWindow();
    }
    try {
        PumpMessages();
        // The hook passes on the progress window's answer, so a long pixel operation learns of
        // Cancel while it runs.
        if (progress_ != nullptr)
            hook_.emplace([progress = progress_](int32_t total, int32_t done, int32_t step, int32_t steps) {
                return progress->Progress(total, done, step, steps);
            });
        // Both flags are gathered over the whole batch, not per image, as the same slot runs on
        // each of them.
        edgeOperatorRan_ = false;
        gradientOrCometRan_ = false;
        if (IMainForm* main = ApplicationMainForm()) main->SetEnabled(false);
        vcl::CursorAppStart();
        ApplyScriptCount = EntryCount;
        for (int32_t i = 0; i < EntryCount; ++i)
            if (ProcessEntry(i, choices.Entries[static_cast<size_t>(i)]) == TImageEnd::EndBatch) break;
    } catch (...) {
        // The clean-up must run before the exception leaves, or the main window would stay
        // disabled.
        FinishBatch();
        throw;
    }
    FinishBatch();
}

bool TAutoProcessor::ObtainDocument(const std::string& entry, TEntryWork& work)
{
    if (IsDocumentEntry(entry)) {
        work.OpenImage = true;
        TAstroDocument* source =
            OVMasterImages != nullptr ? OVMasterImages->FindByDisplayName(DocumentEntryText(entry)) : nullptr;
        if (source == nullptr) return false;
        // A result to be saved or kept is made on a duplicate, so the open original stays
        // unchanged. Otherwise the steps work on the original itself, and MadeHere stays false so
        // that FinishImage does not close it.
        if (ToDisk || KeepInMemory) {
            work.Document = source->Duplicate();
            work.MadeHere = true;
        } else {
            work.Document = source;
            source->BringToFront();
        }
    } else {
        if (ToDisk && ShowImages) GlobalOptions.CascadeIndex = 0;
        if (OVMasterImage != nullptr)
            work.Document = OVMasterImage->OpenFile(entry, 0, !KeepInMemory && !ShowImages);
        work.MadeHere = true;
        // The times are read before the work starts, because SaveResult may write to this same
        // path.
        if (KeepDate) platform::GetFileTimes(work.Times, entry);
    }
    return work.Document != nullptr;
}

TAutoProcessor::TImageEnd TAutoProcessor::ProcessEntry(int32_t index, const std::string& entry)
{
    ApplyScriptIndex = index + 1;
    TEntryWork work;
    const bool obtained = ObtainDocument(entry, work);
    PumpMessages();
    // An entry that yields no document ends the whole batch, not just its own turn.
    if (!obtained || !TDocumentWatch(work.Document).StillOpen()) return TImageEnd::EndBatch;
    CurrentName = work.Document->GetFileName();
    fileText_ = CurrentName;
    stepText_ = "...";
    if (progress_ != nullptr) progress_->SetTexts(fileText_, stepText_);
    const bool stillOpen = ScriptMode ? RunScriptOn(work, index) : RunSteps(work);
    if (!stillOpen) return TImageEnd::EndBatch;
    return FinishImage(work, index);
}

bool TAutoProcessor::RunScriptOn(TEntryWork& work, int32_t index)
{
    const TDocumentWatch watch(work.Document);
    Stop = !script_->CompileAndRun(index == 0);
    // The script may wait on the GUI thread's messages, so they are pumped every 10 ms until it
    // goes on or Cancel is pressed.
    while (script_->IsWaiting()) {
        platform::SleepMs(kScriptPollMs);
        PumpMessages();
        if (progress_ != nullptr && progress_->Cancelled()) break;
    }
    // A failed run has already set Stop. Otherwise Cancel decides, and a script that still waits
    // after the loop was left is stopped here.
    if (!Stop) {
        Stop = progress_ != nullptr && progress_->Cancelled();
        if (script_->IsWaiting()) script_->StopScript();
    }
    return watch.StillOpen();
}

bool TAutoProcessor::RunSteps(TEntryWork& work)
{
    const TMacroSlot* slot = MacroSlots(Selection);
    if (StepCount == 0 || slot == nullptr) return true;
    TAstroDocument* document = work.Document;
    const TDocumentWatch watch(document);
    // In place with several steps, one undo must give back the image as it
    // was before the batch, not the one before the last step.
    std::unique_ptr<TAImage> backup;
    if (work.OpenImage && !work.MadeHere && StepCount >= 2) backup = document->Image->CreateLike(true, true);
    // True only when the progress window was cancelled. A closed document gives false as well,
    // which is why the watch is asked again before the result goes into Stop.
    const bool cancelPressed = [&] {
        for (int32_t j = 0; j < StepCount && static_cast<size_t>(j) < slot->Count(); ++j) {
            // Tested before every step, so a step that starts more than 100 ms after the last
            // finished image begins with an empty gauge.
            if (progress_ != nullptr && platform::TickCount64() - lastImageDone_ > kGaugeResetMs)
                progress_->SetImageProgress(0);
            document->PrepareUndo();
            if (progress_ != nullptr) progress_->Step();
            // The step runs as a copy, so what a run changes in it, such as Cancelled, does not
            // carry over to the next image.
            slot->Step(static_cast<size_t>(j)).Assign(*WorkFilter);
            TIPFilter& step = *WorkFilter;
            stepText_ = Translate(FilterKindName(step.Code)) + "  " + step.HistoryText();
            if (progress_ != nullptr) progress_->SetTexts(fileText_, stepText_);
            const bool enabled = !step.Disabled;
            if (enabled)
                ShowMacroStepStatus(static_cast<size_t>(j) + 1, static_cast<size_t>(StepCount), step);
            // The history entry is written before Apply, with the values as the slot holds them; a
            // disabled step gets none.
            if (enabled && FilterKindIsRepeatable(step.Code))
                if (THistoryItem* item =
                        document->History().AddFilter(step.Code, document->Image->HasActiveMask())) {
                    item->Replayed = true;
                    step.ToHistoryItem(item);
                }
            {
                const TMacroDocumentHold hold(*document);
                step.Apply(*document, false);
                if (!step.Cancelled) step.ApplyGeometry(*document);
            }
            // Applying a step may let the document close, so nothing below may use the pointer
            // before this check.
            if (!watch.StillOpen()) return false;
            if (enabled && FilterKindIsEdgeOperator(step.Code)) edgeOperatorRan_ = true;
            if (enabled && FilterKindIsGradientOrComet(step.Code)) gradientOrCometRan_ = true;
            if (progress_ != nullptr && progress_->Cancelled()) return true;
            // A step that ends as cancelled drops the remaining steps of this image only: Stop
            // stays false and the batch goes on.
            if (step.Cancelled) break;
        }
        return false;
    }();
    if (!watch.StillOpen()) return false;
    Stop = cancelPressed;
    // The newest undo entry was made before the last step run; overwriting its pixels with the
    // backup makes one undo lead back past all the steps.
    if (backup)
        if (TAImage* newest = document->UndoList.Newest()) backup->CopyTo(*newest);
    return true;
}

TAutoProcessor::TImageEnd TAutoProcessor::FinishImage(TEntryWork& work, int32_t index)
{
    TAstroDocument* document = work.Document;
    if (Rename) document->SetFileName(BatchNumberedName(BaseName, Digits, FirstNumber + index));
    if (progress_ != nullptr) {
        progress_->SetTexts(savePrefix_ + document->GetFileName(), stepText_);
        // This is the extra unit Setup reserved for each image beside its steps.
        progress_->Step();
        progress_->SetImageProgress(100);
    }
    // For 4 images the values are 40, 60, 80 and 100: the first already stands above its share and
    // the last ends exactly at 100.
    platform::TaskbarProgressValue((index + 2) * 100 / (EntryCount + 1));
    lastImageDone_ = platform::TickCount64();
    {
        // The watch is made before the pump, so a close during it is noticed.
        const TDocumentWatch watch(document);
        PumpMessages();
        if (!watch.StillOpen()) return TImageEnd::EndBatch;
    }
    // This comes before the Stop branch, so an open image worked on in place is marked modified
    // even when the batch was cancelled within its steps.
    if (StepCount > 0) {
        TAImage& image = *document->Image;
        if (edgeOperatorRan_ && !image.HasActiveMask()) image.SetBlackLevel(0.0f);
        if (gradientOrCometRan_ && !image.HasActiveMask()) image.SetSymmetricLevels();
        document->SetModified(true);
    }
    if (Stop) {
        // Cancelled: what this batch opened to save or keep goes unsaved.
        if (work.MadeHere && (ToDisk || KeepInMemory)) {
            document->ClearModified();
            document->Close();
        }
        return TImageEnd::EndBatch;
    }
    // Saving goes before keeping when both are chosen.
    if (ToDisk) return SaveResult(work);
    if (KeepInMemory) document->SetWindowState(vcl::TWindowState::wsNormal);
    // Images that were open before stay open as well; only a file that is neither saved nor kept
    // is closed without its changes.
    if (KeepInMemory || work.OpenImage) {
        document->UpdateAllViews();
        document->NotifyHistoryWindows();
    } else {
        document->ClearModified();
        document->Close();
    }
    return TImageEnd::Next;
}

TAutoProcessor::TImageEnd TAutoProcessor::SaveResult(TEntryWork& work)
{
    TAstroDocument* document = work.Document;
    std::string path = document->FilePath;
    // Without an output folder the document's own path stays the target; with one, just the file
    // name is taken from it.
    if (!OutputFolder.empty()) {
        std::string folder = OutputFolder;
        if (!folder.ends_with('/')) folder += '/';
        path = folder + std::string(ExtractFileName(path));
    }
    path = ChangeFileExt(path, BatchOutputExtension(path, FormatIndex));
    const int32_t result = FormatIndex >= 2
                               ? OVMasterImage->SavePicture(path, FormatIndex == 2, document)
                               : OVMasterImage->SaveFits(path, GlobalOptions.Files.FitsCompress, document);
    // The save showed its box; the image stays open with its changes.
    if (result == TOVMasterImage::kSaveFailed) return TImageEnd::EndBatch;
    // Valid is tested because an entry that was an open image never had its times read.
    if (KeepDate && work.Times.Valid) platform::SetFileTimes(work.Times, path);
    // The flag is cleared first, so the document closes with nothing marked as unsaved.
    document->ClearModified();
    document->Close();
    return TImageEnd::Next;
}

void TAutoProcessor::FinishBatch()
{
    IMainForm* main = ApplicationMainForm();
    if (main != nullptr) main->SetEnabled(true);
    // The hook holds a bare pointer to the progress window, so it must be gone before that window
    // closes below.
    hook_.reset();
    if (main != nullptr) {
        main->UpdateImageMenus(nullptr);
        if (main->IsMinimized()) main->RestoreIfMinimized();
    }
    PumpMessages();
    platform::SleepMs(kFinalPauseMs);
    if (progress_ != nullptr) progress_->CloseWindow();
    vcl::CursorDefault();
    ApplyScriptIndex = 0;
    ApplyScriptCount = 0;
    platform::TaskbarProgressState(0);
}

} // namespace ov
