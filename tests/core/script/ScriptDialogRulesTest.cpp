/*
 * Checks the rules behind the script dialogs as plain functions, with no window open: which
 * library slots are acceptable, which fonts are offered and how large the button dialog gets.
 * Slots are passed by reference and tidied by the check itself; the other two rules only return a
 * result.
 */
#include "script/ScriptDialogRules.h"

#include <gtest/gtest.h>

namespace ov::test {
namespace script_dialog_rules_test {

TEST(ScriptDialogRules, LibrarySlotsNeedAChosenNameForAFile)
{
    std::array<TLibrarySlotEdit, 8> slots;
    slots[2] = {"Script 3", "/s/flats.bas"};
    // Slots are reported counting from 1, so index 2 gives 3, and 0 means that all pass. A file is
    // refused under an empty name or its own slot's default, in English or with the given prefix.
    EXPECT_EQ(CheckLibrarySlots(slots, "Skript"), 3);
    slots[2] = {"Skript 3", "/s/flats.bas"};
    EXPECT_EQ(CheckLibrarySlots(slots, "Skript"), 3);
    slots[2] = {"", "/s/flats.bas"};
    EXPECT_EQ(CheckLibrarySlots(slots, "Skript"), 3);
    // The same name in another slot is a chosen name.
    slots[2] = {"Script 4", "/s/flats.bas"};
    slots[5] = {"Darks", "   "};
    EXPECT_EQ(CheckLibrarySlots(slots, "Skript"), 0);
    // The accepted check also writes back: a file of blanks counts as none, and its slot loses the
    // name Darks for the default.
    EXPECT_EQ(slots[5].Name, "Skript 6");
    EXPECT_EQ(slots[5].File, "");
    EXPECT_EQ(slots[0].Name, "Skript 1");
}

TEST(ScriptDialogRules, MonospacedFontList)
{
    // With no fixed-width font given, two fixed names are returned so that the list is not empty.
    EXPECT_EQ(ListMonospacedFonts({{"DejaVu Sans", false}}),
              (std::vector<std::string>{"Fixedsys", "Courier"}));
    // The result is not in input order. Mono appears once although given twice, Terminal and
    // Courier come after the ordinary names, and the SimSun fonts end the list in reverse order.
    EXPECT_EQ(
        ListMonospacedFonts({{"Courier", true},
                             {"SimSun A", true},
                             {"@Vertical", true},
                             {"Mono", true},
                             {"Mono", true},
                             {"Source Code Light", true},
                             {"Cascadia Code PL", true},
                             {"SimSun B", true},
                             {"Terminal", true},
                             {"", true},
                             {"Liberation Mono", true}}),
        (std::vector<std::string>{"Mono", "Liberation Mono", "Terminal", "Courier", "SimSun B", "SimSun A"}));
}

TEST(ScriptDialogRules, InputButtonDialogSize)
{
    // Five captions: two rows; the width follows the fourth button.
    EXPECT_EQ(InputButtonDialogSize(5, 486, 100), (TInputButtonSize{485, 165}));
    // One caption: as wide as the button or the prompt within the design width.
    EXPECT_EQ(InputButtonDialogSize(1, 486, 50), (TInputButtonSize{125, 97}));
    EXPECT_EQ(InputButtonDialogSize(1, 486, 300), (TInputButtonSize{316, 97}));
    EXPECT_EQ(InputButtonDialogSize(1, 486, 900), (TInputButtonSize{486, 97}));
    // Each button up to the fourth adds 120 to a base of 5, so three give 365 and four or more
    // 485. A prompt needs 16 more than its own width, so 300 gives 316, capped at 486. Each
    // further row of four adds 68 to the height of 97.
    EXPECT_EQ(InputButtonDialogSize(3, 486, 10), (TInputButtonSize{365, 97}));
    EXPECT_EQ(InputButtonDialogSize(12, 486, 10), (TInputButtonSize{485, 233}));
}

} // namespace script_dialog_rules_test
} // namespace ov::test
