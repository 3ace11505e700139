/*
 * Carries the settings of one focuser, from the driver choice to the autofocus run and the
 * position presets. The row list generates the members and, in the source file, the table behind
 * Fields(), so both follow a changed row. The presets share a single string member, which makes
 * them one field in the table however many lines they hold. Two focusers need two objects, since
 * apart from the class name no setting is static.
 */
#pragma once

#include "base/options/OptionsField.h"

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace ov {

// Sections FocuserOptions and FocuserOptions2 of the options file, one row per field in key order.
#define OV_FOCUSER_OPTIONS_FIELDS(FIELD)                                                                     \
    FIELD(std::string, AscomName, "")                                                                        \
    FIELD(double, TempCompSlope, 40.5)                                                                       \
    FIELD(double, TempCompThreshold, 0.5)                                                                    \
    FIELD(int32_t, Protocol, 0)                                                                              \
    FIELD(int32_t, Step1, 10)                                                                                \
    FIELD(int32_t, Step2, 100)                                                                               \
    FIELD(int32_t, Step3, 1000)                                                                              \
    FIELD(int32_t, StepMove, 2500)                                                                           \
    FIELD(int32_t, AutoStep, 200)                                                                            \
    FIELD(int32_t, AutoPositions, 7)                                                                         \
    FIELD(int32_t, AutoExposures, 2)                                                                         \
    FIELD(int32_t, MethodIndex, 3)                                                                           \
    FIELD(int32_t, WindowX, 0)                                                                               \
    FIELD(int32_t, WindowY, 0)                                                                               \
    FIELD(int32_t, SubframeBinning, 1)                                                                       \
    FIELD(bool, ConnectAuto, false)                                                                          \
    FIELD(bool, AutoFocusBacklash, true)                                                                     \
    FIELD(bool, AutoFocusInvertStep, false)                                                                  \
    FIELD(bool, LXFastSpeed, false)                                                                          \
    FIELD(bool, AscomChooser, true)                                                                          \
    FIELD(bool, TempCompSoftware, false)                                                                     \
    FIELD(bool, VeryBigFonts, false)                                                                         \
    FIELD(std::string, Presets,                                                                              \
          EncodedLines({"3692  Red filter", "3697  Green filter", "3704  Blue filter", "3610  Clear",        \
                        "5000  Mid range"}))

// A focuser: driver, steps, subframe autofocus, temperature compensation and position presets (one per line:
// position, blanks, name).
class TFocuserOptions
{
public:
    // Kept outside the row list, so it is not one of the fields in the table.
    static constexpr std::string_view ClassName = "TFocuserOptions";
    // In the Presets row the commas between the lines sit inside the parentheses of EncodedLines.
    // Those parentheses keep the preprocessor from splitting the default into extra macro
    // arguments; braces alone would not. The last row has no trailing backslash, so a row added
    // after it needs one put on the current last line. The three manual steps start at 10, 100 and
    // 1000, apart from StepMove at 2500 and AutoStep at 200, and no code here keeps them in
    // ascending order.
    OV_FOCUSER_OPTIONS_FIELDS(OV_OPTIONS_MEMBER)

    static std::span<const TOptionsField<TFocuserOptions>> Fields();
};

} // namespace ov
