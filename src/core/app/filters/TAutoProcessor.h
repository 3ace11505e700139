#pragma once

#include "app/filters/AutoProcessorWindows.h"
#include "base/ImageProgressHook.h"
#include "dialogs/TIPFilter.h"
#include "platform/FileTimes.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

namespace ov {

class TAstroDocument;

// The repeat flag of the batch commands: set when Ctrl is down at the
// window's OK, cleared by its Cancel; the menu command runs a new batch
// while it holds.
extern bool ApplyAgain;
// The 1-based index of the image in work and the number of images; 0
// outside a batch (the script functions read them).
extern int32_t ApplyScriptIndex;
extern int32_t ApplyScriptCount;
// The three back at their start values (tests).
void ResetApplyState();

// Applies one macro slot or one script to the images the apply-macro window
// lists: files it opens and images already open. Each result is kept open,
// written beside its input or into a chosen folder in a chosen format
// (optionally under a numbered name), or dropped. Runs on the GUI thread
// with the main window disabled; the progress window's Cancel ends it after
// the image in work. The main window's command makes one per run:
//
//   do {
//       TAutoProcessor processor;
//       processor.RunMacro();
//   } while (ApplyAgain);
class TAutoProcessor
{
public:
    TAutoProcessor();
    ~TAutoProcessor();
    TAutoProcessor(const TAutoProcessor&) = delete;
    TAutoProcessor& operator=(const TAutoProcessor&) = delete;

    bool ToDisk = false;
    bool KeepInMemory = false;
    bool Rename = false;
    bool Stop = false;
    bool ShowImages = false;
    bool ScriptMode = false;
    bool KeepDate = false;
    int32_t Selection = 0;
    int32_t StepCount = 0;
    int32_t EntryCount = 0;
    int32_t FirstNumber = 0;
    int32_t Digits = 1;
    int32_t FormatIndex = 0;
    std::unique_ptr<TIPFilter> WorkFilter;
    std::string BaseName;
    std::string CurrentName;
    std::string OutputFolder;

    void RunMacro();
    void RunScript();
    // Shows the apply-macro window and, on OK, works through its list.
    void Run();

private:
    enum class TImageEnd
    {
        Next,
        EndBatch
    };
    void TakeChoices(const TBatchChoices& choices);
    void ProcessList(const TBatchChoices& choices);
    // One entry of the list: its document, the steps or the script, and
    // the result saved, kept or dropped.
    struct TEntryWork
    {
        TAstroDocument* Document = nullptr;
        // An open image named by its entry (not a file).
        bool OpenImage = false;
        // Opened or duplicated for this batch.
        bool MadeHere = false;
        platform::TFileTimes Times;
    };
    TImageEnd ProcessEntry(int32_t index, const std::string& entry);
    bool ObtainDocument(const std::string& entry, TEntryWork& work);
    // False when the document went away while messages were processed.
    bool RunSteps(TEntryWork& work);
    bool RunScriptOn(TEntryWork& work, int32_t index);
    TImageEnd FinishImage(TEntryWork& work, int32_t index);
    TImageEnd SaveResult(TEntryWork& work);
    void FinishBatch();

    IFormProgMacro* progress_ = nullptr;
    IBatchScript* script_ = nullptr;
    std::string savePrefix_;
    std::string fileText_;
    std::string stepText_;
    std::optional<TScopedImageProgressHook> hook_;
    uint64_t lastImageDone_ = 0;
    bool edgeOperatorRan_ = false;
    bool gradientOrCometRan_ = false;
};

// The numbered name of image Index: Base + FirstNumber + Index written with
// at least Digits digits (longer numbers in full) + ".fit".
std::string BatchNumberedName(const std::string& base, int32_t digits, int32_t number);
// The extension a result is written with: ".fits" and ".fts" stay (in lower
// case), everything else becomes ".fit"; then formats 1..3 ".png", 4
// ".jpg", 5 ".bmp".
std::string BatchOutputExtension(const std::string& path, int32_t formatIndex);

} // namespace ov
