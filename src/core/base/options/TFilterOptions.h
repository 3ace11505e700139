/*
 * Combines the texts of eight macro slots and eight script entries with the starting values of
 * several processing dialogs. One row list declares the members and also feeds the table behind
 * Fields(). Numbered access takes a second path: the getters map a number from 1 to 8 to the
 * matching member through arrays of member pointers in the source file. Those arrays are written
 * by hand, so renaming a Macro or Script member means changing them too, and a ninth entry also
 * needs a longer array and a wider range check.
 */
#pragma once

#include "base/options/OptionsField.h"

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace ov {

// Section FilterOptions of the options file, one row per field in key order.
#define OV_FILTER_OPTIONS_FIELDS(FIELD)                                                                      \
    FIELD(std::string, Macro1, "Macro 1")                                                                    \
    FIELD(std::string, Macro2, "Macro 2")                                                                    \
    FIELD(std::string, Macro3, "Macro 3")                                                                    \
    FIELD(std::string, Macro4, "Macro 4")                                                                    \
    FIELD(std::string, Macro5, "Macro 5")                                                                    \
    FIELD(std::string, Macro6, "Macro 6")                                                                    \
    FIELD(std::string, Macro7, "Macro 7")                                                                    \
    FIELD(std::string, Macro8, "Macro 8")                                                                    \
    FIELD(std::string, ScriptName1, "Script 1")                                                              \
    FIELD(std::string, ScriptName2, "Script 2")                                                              \
    FIELD(std::string, ScriptName3, "Script 3")                                                              \
    FIELD(std::string, ScriptName4, "Script 4")                                                              \
    FIELD(std::string, ScriptName5, "Script 5")                                                              \
    FIELD(std::string, ScriptName6, "Script 6")                                                              \
    FIELD(std::string, ScriptName7, "Script 7")                                                              \
    FIELD(std::string, ScriptName8, "Script 8")                                                              \
    FIELD(std::string, ScriptFile1, "")                                                                      \
    FIELD(std::string, ScriptFile2, "")                                                                      \
    FIELD(std::string, ScriptFile3, "")                                                                      \
    FIELD(std::string, ScriptFile4, "")                                                                      \
    FIELD(std::string, ScriptFile5, "")                                                                      \
    FIELD(std::string, ScriptFile6, "")                                                                      \
    FIELD(std::string, ScriptFile7, "")                                                                      \
    FIELD(std::string, ScriptFile8, "")                                                                      \
    FIELD(std::string, PhotometryFormat, "<JD> <AIRMASS> <ADU1> <MAG1> <MAGERR1>")                           \
    FIELD(double, MaskTolerance, 20.0)                                                                       \
    FIELD(int32_t, BorderMethod, 0)                                                                          \
    FIELD(int32_t, ScriptWinX, 0)                                                                            \
    FIELD(int32_t, ScriptWinY, 0)                                                                            \
    FIELD(int32_t, ScriptWinW, 0)                                                                            \
    FIELD(int32_t, ScriptWinH, 0)                                                                            \
    FIELD(double, ComaLength, 30.0)                                                                          \
    FIELD(double, ComaFade, 50.0)                                                                            \
    FIELD(double, ComaWidth, 25.0)                                                                           \
    FIELD(double, DDPBackground, 20.0)                                                                       \
    FIELD(double, DDPWhitePoint, 30.0)                                                                       \
    FIELD(double, DDPGamma, 80.0)                                                                            \
    FIELD(double, DDPSigmaHP, 2.5)                                                                           \
    FIELD(double, DDPStrengthHP, 50.0)                                                                       \
    FIELD(double, DDPWhiteBalance, 0.0)                                                                      \
    FIELD(double, DDPColorStretch, 0.0)                                                                      \
    FIELD(double, Normalization, 65535.0)                                                                    \
    FIELD(bool, DDPHighPass, false)

// Macro and script menu entries and the defaults of several processing dialogs.
class TFilterOptions
{
public:
    // The view carries its own length, 14 characters here, and comparing it with another string
    // view allocates nothing.
    static constexpr std::string_view ClassName = "TFilterOptions";
    // Each script entry is spread over two members with the same number: ScriptName2 holds the
    // caption "Script 2" and ScriptFile2 the file, which starts empty. A caption alone therefore
    // does not show that a script is assigned, so code that runs entry 2 should look at
    // ScriptFile2 first. The ScriptWin rows all start at 0, including width and height, so a
    // reader must not take the starting values as a usable window size. PhotometryFormat is stored
    // as one string with its angle-bracket fields intact, and nothing in this class parses it.
    // DDPHighPass starts false while DDPSigmaHP and DDPStrengthHP already hold 2.5 and 50.0.
    OV_FILTER_OPTIONS_FIELDS(OV_OPTIONS_MEMBER)

    static std::span<const TOptionsField<TFilterOptions>> Fields();

    // The caption of macro slot 1 to 8 (Macro1 … Macro8); another slot raises
    // EOrvetica("GetMacro").
    std::string GetMacro(int32_t slot) const;
    // The caption of script entry 1 to 8; EOrvetica("GetScriptName") otherwise.
    std::string GetScriptName(int32_t entry) const;
    // The script file of entry 1 to 8; EOrvetica("GetScriptFile") otherwise.
    std::string GetScriptFile(int32_t entry) const;
};

} // namespace ov
