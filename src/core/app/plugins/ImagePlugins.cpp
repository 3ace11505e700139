/*
 * Loads the plug-in libraries of a folder, collects their menu entries, and runs or finalizes them
 * later by module number. ScanImagePlugins appends each loaded library to one static list, and its
 * place there, counted from 1, is the number that ImagePluginSymbol, RunImagePlugin and
 * FinalizeImagePlugins take. Those look exports up by name when they need them. For a plug-in with
 * a dialog, RunImagePlugin sets the pending document, process and event before the call and clears
 * them after it.
 */
#include "app/plugins/ImagePlugins.h"

#include "app/plugins/PluginPending.h"
#include "app/plugins/PluginWindows.h"
#include "base/options/TOVOptions.h"
#include "documents/IMainChild.h"
#include "documents/uAstroDoc.h"
#include "platform/FolderListing.h"
#include "platform/PluginLibrary.h"
#include "ui/IMDIFrame.h"
#include "ui/PreconditionBoxes.h"
#include "ui/Translate.h"
#include "vcl/MessageBoxes.h"
#include "vcl/TextHelpers.h"
#include "vcl/Utf8.h"

#include <cstring>
#include <memory>

namespace ov {

namespace {

// Every module ever loaded, in loading order; never unloaded, since a
// plug-in may have left threads or callbacks behind.
std::vector<std::unique_ptr<platform::TPluginLibrary>>& LoadedPluginModules()
{
    static std::vector<std::unique_ptr<platform::TPluginLibrary>> modules;
    return modules;
}

// The program's copy of a buffer pi_initialize filled: at most its size, up
// to the first NUL, so an unterminated buffer gives all of its bytes.
std::string PluginBufferText(const char* buffer)
{
    return Utf8FromUtf8OrLatin1(std::string_view(buffer, strnlen(buffer, PI_TEXT_BUFFER_SIZE)));
}

void PluginErrorBox(const char* text)
{
    vcl::ShowErrorBox(Translate("Error"), Translate(text));
}

} // namespace

TImagePluginScan ScanImagePlugins(const std::string& folder, pi_callback_t callback, int64_t mainWindow)
{
    TImagePluginScan scan;
    std::vector<std::string> names;
    platform::ListFolderFiles(folder, PI_FILE_MASK, names, true);
    for (const std::string& name : names) {
        const std::string lower = LowerCaseAscii(name);
        if (lower == "pitondrel.so") continue;
        std::string whyNot;
        std::unique_ptr<platform::TPluginLibrary> library =
            platform::TPluginLibrary::Load(folder, name, whyNot);
        if (!library) continue;
        const auto initialize = reinterpret_cast<pi_initialize_t>(library->Symbol(PI_INITIALIZE_NAME));
        // Kept before any further test, so even a library that exports no pi_initialize or answers
        // 0 stays loaded and uses up a number.
        LoadedPluginModules().push_back(std::move(library));
        const auto module = static_cast<int32_t>(LoadedPluginModules().size());
        if (initialize == nullptr) continue;
        // Zeroed, the last byte included; one byte more than the plug-in
        // may fill, so that an unterminated text still ends.
        char caption[PI_TEXT_BUFFER_SIZE + 1] = {};
        char hint[PI_TEXT_BUFFER_SIZE + 1] = {};
        if (initialize(callback, caption, hint, mainWindow) == 0) continue;
        // This one gets no menu item; its number goes to CameraControlModule instead.
        if (LowerCaseAscii(folder + name).find("marlisk.so") != std::string::npos) {
            scan.CameraControlModule = module;
            continue;
        }
        // The caption "Invert" and the hint "Inverts the image" from p64iInvert.so become "Invert
        // " and "Inverts the image <p64iinvert.so>".
        scan.Items.push_back(
            {module, PluginBufferText(caption) + " ", PluginBufferText(hint) + " <" + lower + ">"});
    }
    return scan;
}

void* ImagePluginSymbol(int32_t module, const char* name)
{
    const auto& modules = LoadedPluginModules();
    // Numbers start at 1, so 0 and anything past the end give null, which callers treat like an
    // export that is absent.
    if (module < 1 || module > static_cast<int32_t>(modules.size())) return nullptr;
    return modules[static_cast<size_t>(module - 1)]->Symbol(name);
}

int32_t ImagePluginModuleCount()
{
    return static_cast<int32_t>(LoadedPluginModules().size());
}

void RunImagePlugin(int32_t module, const std::string& caption)
{
    if (module == 0) {
        PluginErrorBox("Camera control plug-in not installed");
        return;
    }
    const auto activate = reinterpret_cast<pi_activate_t>(ImagePluginSymbol(module, PI_ACTIVATE_NAME));
    const auto dialog = reinterpret_cast<pi_dialog_t>(ImagePluginSymbol(module, PI_DIALOG_NAME));
    if (activate == nullptr && dialog == nullptr) {
        PluginErrorBox("PLUGIN ERROR: Cannot find pi_activate() or pi_dialog()");
        return;
    }
    if (activate != nullptr && dialog != nullptr) {
        PluginErrorBox("PLUGIN ERROR: both pi_activate() and pi_dialog() are implemented.");
        return;
    }
    const IMDIFrame* frame = ApplicationMDIFrame();
    IMainChild* active = frame != nullptr ? frame->ActiveMDIChild() : nullptr;
    // A window that is closing is passed on as null, just as when no window is active.
    if (active != nullptr && active->IsClosing()) active = nullptr;
    // Taken before the image may be duplicated, because pi_dialog gets the handle of the window
    // that was active, not the duplicate's.
    const int64_t handle = PluginWindowHandle(active);
    if (activate != nullptr) {
        activate(PluginWindowValue(active), handle);
        return;
    }
    const auto process = reinterpret_cast<pi_process_t>(ImagePluginSymbol(module, PI_PROCESS_NAME));
    if (process == nullptr) {
        PluginErrorBox("PLUGIN ERROR: pi_process() not found");
        return;
    }
    TAstroDocument* document = active != nullptr ? active->GetDocument() : nullptr;
    if (document == nullptr) {
        NeedOneImage(caption);
        return;
    }
    if (GlobalOptions.Image.DuplicateOneOps) {
        document = document->Duplicate();
        if (document == nullptr) return;
    }
    document->SetOutsideValue();
    // Must come before the dialog: pi_process reads the unchanged image through AC_GETUNDOPOINTER,
    // which answers 0 without an undo level.
    document->PrepareUndo();
    // Set before the call, since the plug-in opens its dialog from inside pi_dialog and these say
    // what that dialog works on.
    PendingPluginDocument = document;
    PendingPluginProcess = process;
    PendingPluginEvent = reinterpret_cast<pi_event_t>(ImagePluginSymbol(module, PI_EVENT_NAME));
    dialog(PluginWindowValue(document->View), handle);
    // A plug-in that showed no dialog leaves nothing pending for the next.
    ClearPendingPlugin();
}

void FinalizeImagePlugins(const std::vector<int32_t>& modules, int64_t mainWindow)
{
    // A module without the optional pi_finalize is passed over; the libraries stay loaded
    // afterwards.
    for (const int32_t module : modules)
        if (const auto finalize =
                reinterpret_cast<pi_finalize_t>(ImagePluginSymbol(module, PI_FINALIZE_NAME)))
            finalize(mainWindow);
}

} // namespace ov
