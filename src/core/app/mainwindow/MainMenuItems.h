#pragma once

#include "documents/forms/LiveDialogs.h"

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace ov {

// Design flags of a main-menu item.
enum TMainMenuFlag : uint8_t
{
    mfCheckable = 1,
    mfChecked = 2,  // checked at design
    mfHidden = 4,   // hidden at design
    mfDisabled = 8, // disabled at design
};

// One item of the main window's menu bar as data: the GUI builds the menus
// and the toolbars from this table, the state rules and the accelerators
// walk it, and each later command only adds its handler.
struct TMainMenuItem
{
    std::string_view Name;
    // The submenu it lies in; empty for the thirteen menu-bar entries.
    std::string_view Parent;
    // "-" is a separator line.
    std::string_view Caption;
    // The shortcut in the portable text form ("Ctrl+Alt+P", "Shift+F11").
    std::string_view Key = {};
    // The number the handler reads (zoom percentage, channel, slot).
    int32_t Tag = 0;
    uint8_t Flags = 0;
    // A toolbar button's own caption; empty: the item's caption.
    std::string_view ToolbarCaption = {};
    // Added to the translated toolbar caption (" 2 x 2").
    std::string_view ToolbarSuffix = {};
};

// Every item in menu order (a submenu's items follow it directly).
std::span<const TMainMenuItem> MainMenuItems();
// The item called Name; null when there is none.
const TMainMenuItem* FindMainMenuItem(std::string_view name);
// Name lies in the submenu Ancestor, at any depth.
bool IsInSubmenu(std::string_view name, std::string_view ancestor);

// The buttons of the three toolbars, item names in order; "-" separates the
// groups.
std::span<const std::string_view> ToolbarItems(int32_t toolbar);
inline constexpr int32_t kToolbarCount = 3;
// The button caption of Item: its own, else the menu caption trimmed and
// without "&".
std::string ToolbarButtonCaption(const TMainMenuItem& item);
// A caption without its "&" access marks ("&&" keeps one "&").
std::string StripAccelerator(std::string_view caption);

// A menu item and the operation code its handler runs.
struct TNamedCode
{
    std::string_view Name;
    int32_t Code;
};
// The items of the single-image filter handler and of the two-image one.
std::span<const TNamedCode> FilterCodeItems();
std::span<const TNamedCode> DualFilterCodeItems();

// The operation code the single-image filter handler runs for Name; 0 for
// an item the table does not list.
int32_t FilterCodeOf(std::string_view name);
// The operation code of the two-image handler; 0 for an unlisted item.
int32_t DualFilterCodeOf(std::string_view name);
// The data-format code (82..85); 0 for an unlisted item.
int32_t FormatCodeOf(std::string_view name);

// The live dialog an item opens (the high-pass item opens the low-pass
// dialog in its other mode); none for other items.
std::optional<TLiveDialog> LiveDialogOfItem(std::string_view name);
// Items that run only while something the program installs answers them: a
// live dialog's factory, the camera window's maker, the script window.
bool IsSeamMainMenuItem(std::string_view name);

// Items whose command is not in the program yet: they are made whole but
// stay disabled without a handler. Each later command takes its items off.
std::span<const std::string_view> UnwiredMainMenuItems();
bool IsUnwiredMainMenuItem(std::string_view name);

} // namespace ov
