/*
 * Lets scripts edit, start, stop and follow the camera window's sequence. Calls that act on the
 * window get it from OpenCameraControlWindow, while the progress readers go through
 * WindowSequence, which asks FormGUIMain and may find nothing. Row changes (Clear, Repeat, Add,
 * Open) first pass ChangeableSequencer, so they are refused while a sequence is active. No state
 * is kept here: it lives in the window and its TASequence.
 */
#include "script/TFSequencer.h"

#include "base/FileNameHelpers.h"
#include "base/options/TOVOptions.h"
#include "devices/TASequence.h"
#include "devicewindows/IFormGUISeq.h"
#include "devicewindows/IFormGUITargets.h"
#include "documents/forms/IFormGUIMain.h"
#include "script/DeviceScriptSupport.h"

#include <filesystem>
#include <system_error>

namespace ov {

namespace {

const TASequence* WindowSequence()
{
    IFormGUIMain* window = FormGUIMain();
    return window != nullptr ? window->Sequence() : nullptr;
}

// The sequencer window, unless the sequence runs.
IFormGUISeq* ChangeableSequencer()
{
    // The window is fetched before Active is asked. A null result stands for a missing camera
    // window, an active sequence or a missing sequencer window, and callers cannot tell which.
    IFormGUIMain* window = OpenCameraControlWindow();
    if (window == nullptr || TFSequencer::Active()) return nullptr;
    return window->SequenceWindow();
}

std::string Slashed(std::string path)
{
    for (char& c : path)
        if (c == '\\') c = '/';
    return path;
}

} // namespace

bool TFSequencer::SequenceWindowExists()
{
    IFormGUIMain* window = OpenCameraControlWindow();
    return window != nullptr && window->SequenceWindow() != nullptr;
}

bool TFSequencer::Start(std::string& message)
{
    IFormGUIMain* window = OpenCameraControlWindow();
    if (window == nullptr) {
        message = "Camera not connected";
        return false;
    }
    return window->StartSequence(message);
}

void TFSequencer::Stop()
{
    if (IFormGUITargets* targets = FormGUITargets()) targets->StopIfRunning();
    if (IFormGUIMain* window = OpenCameraControlWindow()) window->StopSequence(true);
}

bool TFSequencer::Clear()
{
    IFormGUISeq* sequencer = ChangeableSequencer();
    if (sequencer == nullptr) return false;
    sequencer->ClearRows();
    FormGUIMain()->SetSequenceNewWindow(false);
    return true;
}

bool TFSequencer::Repeat(int32_t n)
{
    IFormGUISeq* sequencer = ChangeableSequencer();
    if (sequencer == nullptr) return false;
    sequencer->SetRepeat(n);
    return true;
}

bool TFSequencer::Add(const std::string& kind, int32_t count, double seconds, int32_t binning,
                      const std::string& focus)
{
    IFormGUISeq* sequencer = ChangeableSequencer();
    return sequencer != nullptr && sequencer->AddRow(kind, count, seconds, binning, focus);
}

std::string TFSequencer::SequenceFileName(const std::string& file)
{
    std::string name = Slashed(file);
    // The test for "./" also catches "../". A placed name comes back at once, without ".txt" or
    // the folder, so "./m31" stays "./m31", while "sub/m31" becomes the sequence folder plus
    // "sub/m31.txt".
    const bool placed = name.find(':') != std::string::npos || name.find("//") != std::string::npos ||
                        name.find("./") != std::string::npos || (!name.empty() && name.front() == '/');
    if (placed) return name;
    // Any extension counts: "m31.seq" is left alone, and so is "m31.v2".
    if (std::filesystem::path(name).extension().empty()) name += ".txt";
    std::string folder = Slashed(GlobalOptions.SequenceDir());
    if (!folder.empty() && folder.back() != '/') folder += '/';
    return folder + name;
}

bool TFSequencer::Open(const std::string& file)
{
    IFormGUISeq* sequencer = ChangeableSequencer();
    if (sequencer == nullptr) return false;
    const bool loaded = sequencer->LoadFromFile(SequenceFileName(file));
    // Cleared whether or not the file loaded, so a failed load changes this flag too.
    FormGUIMain()->SetSequenceNewWindow(false);
    return loaded;
}

bool TFSequencer::Active()
{
    const TASequence* sequence = WindowSequence();
    return sequence != nullptr && sequence->IsActive();
}

int32_t TFSequencer::Index()
{
    const TASequence* sequence = WindowSequence();
    return sequence != nullptr ? sequence->CurrentIndex() : 0;
}

int32_t TFSequencer::Count()
{
    const TASequence* sequence = WindowSequence();
    return sequence != nullptr ? sequence->StepCount() : 0;
}

bool TFSequencer::IsLast()
{
    const TASequence* sequence = WindowSequence();
    // The index counts from 0: with 5 steps this is true from index 4 on. A sequence without steps
    // compares with -1, so index 0 counts as last.
    return sequence != nullptr && sequence->CurrentIndex() >= sequence->StepCount() - 1;
}

void TFSequencer::AutoSave(bool on)
{
    if (IFormGUIMain* window = OpenCameraControlWindow()) window->SetAutosave(on);
}

void TFSequencer::NewWindow(bool on)
{
    if (IFormGUIMain* window = OpenCameraControlWindow()) window->SetSequenceNewWindow(on);
}

std::string TFSequencer::AutoSaveName(const std::string& name, const std::string& folder)
{
    // All checks come before the first setter, so an error text means that autosave and the file
    // name were left as they were.
    if (!IsValidFileName(name)) return "Invalid file name: " + name;
    IFormGUIMain* window = OpenCameraControlWindow();
    if (window == nullptr) return "Camera plugin is not active";
    const std::string target = folder.empty() ? window->SequenceFolder() : folder;
    std::error_code error;
    // The error_code overload makes a path that cannot be examined count as no directory instead
    // of throwing. Slashes are changed for this test only; the window gets the folder as given.
    if (!std::filesystem::is_directory(Slashed(target), error)) return "Folder does not exist: " + target;
    window->SetAutosave(true);
    window->SetSequenceFile(name, target);
    return {};
}

void TFSequencer::PrepareWait()
{
    IFormGUIMain* window = FormGUIMain();
    if (TASequence* sequence = window != nullptr ? window->Sequence() : nullptr) sequence->Paused = false;
}

} // namespace ov
