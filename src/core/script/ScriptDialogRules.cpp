/*
 * Holds the rules behind the script dialogs apart from any window: checking the eight library
 * slots, choosing and ordering fixed-pitch fonts, and sizing the dialog of input buttons. The
 * functions work only on the values passed in, and the slot check alone changes its argument.
 */
#include "script/ScriptDialogRules.h"

#include "vcl/TextHelpers.h"

#include <algorithm>

namespace ov {

namespace {

// The name must not be a reference into the list itself, since erasing would shift it before it is
// added again.
void MoveToEnd(std::vector<std::string>& names, const std::string& name)
{
    const auto it = std::find(names.begin(), names.end(), name);
    if (it == names.end()) return;
    names.erase(it);
    names.push_back(name);
}

} // namespace

std::string DefaultLibrarySlotName(int32_t n, const std::string& translatedScript)
{
    return translatedScript + " " + std::to_string(n);
}

// Gives the 1-based number of the first slot that has a file but no name of its own, or 0 when all
// pass. Slots after the reported one are left untouched.
int32_t CheckLibrarySlots(std::array<TLibrarySlotEdit, 8>& slots, const std::string& translatedScript)
{
    for (int32_t n = 1; n <= 8; ++n) {
        TLibrarySlotEdit& slot = slots[static_cast<size_t>(n - 1)];
        if (!TextIsBlank(slot.File)) {
            // The English default is refused too: in slot 3 both the translated default and
            // "Script 3" count as unnamed.
            if (slot.Name.empty() || slot.Name == DefaultLibrarySlotName(n, translatedScript) ||
                slot.Name == DefaultLibrarySlotName(n, "Script"))
                return n;
        } else {
            // A file of blanks only becomes truly empty, and the slot gets its default name back.
            slot.File.clear();
            slot.Name = DefaultLibrarySlotName(n, translatedScript);
        }
    }
    return 0;
}

std::vector<std::string> ListMonospacedFonts(const std::vector<TFontFamilyPitch>& families)
{
    std::vector<std::string> names;
    for (const TFontFamilyPitch& family : families) {
        const std::string& name = family.Name;
        if (!family.FixedPitch || name.empty() || name[0] == '@') continue;
        if (std::find(names.begin(), names.end(), name) != names.end()) continue;
        if (name.find(" Light") != std::string::npos || name.find(" ExtraLight") != std::string::npos ||
            name.find("Cascadia Code") != std::string::npos)
            continue;
        names.push_back(name);
    }
    if (names.empty()) names = {"Courier", "Fixedsys"};
    // Each name present goes to the very end in turn, so MS Gothic finishes behind Courier.
    for (const char* last : {"Terminal", "Fixedsys", "Courier", "MS Gothic"})
        MoveToEnd(names, last);
    // Going backwards means moved names are not met again; several SimSun fonts end up in reverse
    // order.
    for (size_t i = names.size(); i-- > 0;) {
        if (names[i].find("SimSun") == std::string::npos) continue;
        const std::string name = names[i];
        names.erase(names.begin() + static_cast<std::ptrdiff_t>(i));
        names.push_back(name);
    }
    return names;
}

TInputButtonSize InputButtonDialogSize(int32_t captions, int32_t clientWidth, int32_t labelWidth)
{
    const int32_t n = std::clamp(captions, 1, 12);
    // Picks the button whose edges set the size. Up to three captions it is the last one; beyond
    // that the index rounds up to the end of its group of four, so 5 captions give 7 and 9 give
    // 11.
    const int32_t reference = n <= 3 ? n - 1 : ((n - 1) | 3);
    constexpr int32_t kButtonWidth = 109, kButtonHeight = 57;
    TInputButtonSize size;
    // A long label can widen the dialog only up to clientWidth, but the buttons always keep their
    // room.
    size.Width =
        std::max(InputButtonLeft(reference) + kButtonWidth + 8, std::min(clientWidth, labelWidth + 16));
    size.Height = InputButtonTop(reference) + kButtonHeight + 8;
    return size;
}

} // namespace ov
