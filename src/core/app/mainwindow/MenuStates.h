#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>

namespace ov {

// What the main menu's enabled, checked and visible states depend on,
// gathered by the main window from its children, the active document, the
// clipboards and the options.
struct TMenuStateInput
{
    int32_t ImageCount = 0;   // image windows open
    bool ChartExists = false; // the star atlas window
    std::array<bool, 8> MacroSlotFilled{};
    std::array<bool, 8> ScriptSlotSet{};

    // The active document (meaningful when HasDocument).
    bool HasDocument = false;
    bool Calibrated = false;  // astrometric calibration
    bool Photometric = false; // photometric calibration
    bool Distortion = false;  // the calibration has distortion terms
    bool FloatData = false;
    bool Colour = false;
    bool HasMask = false;
    bool MaskImage = false; // the document is itself a mask image
    bool CanUndo = false;   // an undo level or a redo image
    bool HasUndoLevel = false;
    bool HasAnnotations = false;
    bool GridMarker = false;

    bool MaskUndoHolds = false;  // the mask undo buffer holds a mask
    bool ImageClipboard = false; // the program's or the system's clipboard holds a picture
    bool MaskClipboard = false;
    int32_t EditMode = 0;
};

struct TItemState
{
    std::optional<bool> Enabled;
    std::optional<bool> Checked;
    std::optional<bool> Visible;
};
using TMenuStates = std::map<std::string, TItemState, std::less<>>;

// The states the activation of a window sets (no child left, rules for
// every submenu, the items always available, the counts and slots, the
// clipboard).
void ActivationMenuStates(const TMenuStateInput& input, TMenuStates& states);
// The states that follow the active document, then its undo states.
void DocumentMenuStates(const TMenuStateInput& input, TMenuStates& states);
void UndoMenuStates(const TMenuStateInput& input, TMenuStates& states);
// MaskCreateEnabled: the mask Create item's state as the menu shows it.
void ClipboardMenuStates(const TMenuStateInput& input, bool maskCreateEnabled, TMenuStates& states);
// The three mode buttons follow the mouse mode.
void ToolModeMenuStates(int32_t editMode, TMenuStates& states);

// Items whose command waits on something the program installs (a live
// dialog, a window): enabled only while Answered says it is there. Unwired
// items are never enabled.
void ApplyCommandSeams(const std::function<bool(std::string_view)>& answered, TMenuStates& states);
// The Window menu's fixed items; image items come after them while the
// menu holds fewer than kWindowMenuLimit items.
inline constexpr int32_t kWindowMenuFixedItems = 14;
inline constexpr int32_t kWindowMenuLimit = 20;

} // namespace ov
