#pragma once

#include "app/plugins/ImagePluginAbi.h"

#include <cstdint>
#include <string>
#include <vector>

namespace ov {

// The image plug-ins: shared libraries "p64i*.so" in the program folder that
// the main window loads once at start and lists in its plug-in menu. Loaded
// modules stay loaded to the end; each is known by its module number (1, 2,
// ... in loading order), which the menu item keeps in its Tag; 0 is no
// module.

// One menu item of an accepted plug-in.
struct TImagePluginItem
{
    int32_t Module = 0;
    // The plug-in's caption and a blank.
    std::string Caption;
    // The plug-in's hint, " <", the file name in lower case and ">".
    std::string Hint;
};

struct TImagePluginScan
{
    // In the order of the scan.
    std::vector<TImagePluginItem> Items;
    // The module of the maker's camera-control plug-in ("marlisk.so"); 0
    // when it was not found.
    int32_t CameraControlModule = 0;
};

// Loads every plug-in of Folder (absolute, ending with "/") through the
// checked loader, in the order the file system lists them, and asks each to
// describe itself with Callback and the main window's handle. Files the
// loader refuses (someone else could have changed them), that lack
// pi_initialize or whose pi_initialize answers 0 are skipped without a word.
TImagePluginScan ScanImagePlugins(const std::string& folder, pi_callback_t callback, int64_t mainWindow);

// The export Name of Module; null for no module or no such export.
void* ImagePluginSymbol(int32_t module, const char* name);

// The plug-in menu item of Module was chosen (Caption: the item's caption).
// A pi_activate plug-in is called with the active image window, or 0 and 0;
// a pi_dialog plug-in gets the active document (or its duplicate, as the
// options ask) prepared for undo, and shows its parameter dialog from
// pi_dialog. Module 0 and plug-ins that break the rules of their exports
// report it in the error box.
void RunImagePlugin(int32_t module, const std::string& caption);

// Calls pi_finalize, where exported, of each of Modules in order, with the
// main window's handle.
void FinalizeImagePlugins(const std::vector<int32_t>& modules, int64_t mainWindow);

// How many modules are loaded.
int32_t ImagePluginModuleCount();

} // namespace ov
