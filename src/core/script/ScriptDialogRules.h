#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace ov {

// The rules of the script language's small dialogs, apart from their
// widgets.

// One row of the library dialog: the slot's menu name and script file.
struct TLibrarySlotEdit
{
    std::string Name;
    std::string File;
};

// The default name of library slot N ("Script 3"), in the language in use.
std::string DefaultLibrarySlotName(int32_t n, const std::string& translatedScript);

// Checks the eight slots before they are stored: a slot with a file (blanks
// trimmed) needs a chosen name (neither empty nor the slot's default name,
// translated or not); a slot without a file is cleared to its default name.
// Returns the first slot (1-8) that needs a name, else 0 (and the slots are
// ready to store).
int32_t CheckLibrarySlots(std::array<TLibrarySlotEdit, 8>& slots, const std::string& translatedScript);

// The fixed-pitch font families fit for the editor, from all families with
// their pitch, in the order given: no empty or vertical ("@") names, no
// doubles, none with " Light", " ExtraLight" or "Cascadia Code"; "Courier"
// and "Fixedsys" when none is left; "Terminal", "Fixedsys", "Courier" and
// "MS Gothic" moved to the end, then every "SimSun" name.
struct TFontFamilyPitch
{
    std::string Name;
    bool FixedPitch = false;
};
std::vector<std::string> ListMonospacedFonts(const std::vector<TFontFamilyPitch>& families);

// The client size of the button-choice dialog for N captions (1-12): buttons
// of 109 x 57 in rows of four at lefts 8, 128, 248, 368 and tops 32, 100,
// 168; the reference button is the last one for N up to 3, else button
// ((N - 1) OR 3), so a second row keeps the first row's width; the width is
// the larger of its right edge + 8 and the smaller of ClientWidth and the
// prompt's width + 16.
struct TInputButtonSize
{
    int32_t Width = 0;
    int32_t Height = 0;
    bool operator==(const TInputButtonSize&) const = default;
};
TInputButtonSize InputButtonDialogSize(int32_t captions, int32_t clientWidth, int32_t labelWidth);
// Button I (0-11) of the dialog: its left and top.
inline int32_t InputButtonLeft(int32_t i)
{
    return 8 + 120 * (i % 4);
}
inline int32_t InputButtonTop(int32_t i)
{
    return 32 + 68 * (i / 4);
}

} // namespace ov
