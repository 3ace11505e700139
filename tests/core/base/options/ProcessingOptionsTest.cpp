/*
 * Tests the defaults and accessors of the filter and formula options. The filter getters take a
 * one-based entry number and raise outside 1 to 8. The formula texts keep their line breaks
 * encoded, and DecodeLineBreaks turns them back into CR LF lines.
 */
#include "base/LineCodings.h"
#include "base/options/TFilterOptions.h"
#include "base/options/TFormulaOptions.h"
#include "vcl/EOrvetica.h"

#include <gtest/gtest.h>

#include <string>

namespace ov {
namespace {

TEST(TFilterOptions, EntriesOneToEightAndErrorsOutside)
{
    TFilterOptions filters;
    // Only entry 8 gets a file, so a getter that returned the wrong entry would show against entry
    // 1.
    filters.ScriptFile8 = "/scripts/flat.ovs";
    for (int32_t i = 1; i <= 8; ++i) {
        EXPECT_EQ(filters.GetMacro(i), "Macro " + std::to_string(i));
        EXPECT_EQ(filters.GetScriptName(i), "Script " + std::to_string(i));
    }
    EXPECT_EQ(filters.GetScriptFile(8), "/scripts/flat.ovs");
    EXPECT_EQ(filters.GetScriptFile(1), "");

    struct TCall
    {
        std::string (TFilterOptions::*Get)(int32_t) const;
        const char* Error;
    };
    for (const TCall& call : {TCall{&TFilterOptions::GetMacro, "GetMacro"},
                              TCall{&TFilterOptions::GetScriptName, "GetScriptName"},
                              TCall{&TFilterOptions::GetScriptFile, "GetScriptFile"}}) {
        // 0 and 9 lie directly beside the valid range, so a bound wrong by one is caught.
        for (int32_t outside : {0, 9, -1}) {
            try {
                (filters.*call.Get)(outside);
                ADD_FAILURE() << call.Error << " of " << outside << " did not raise";
            } catch (const EOrvetica& e) {
                // The message is exactly the getter's name, so each getter must raise with its
                // own.
                EXPECT_STREQ(e.what(), call.Error);
            }
        }
    }
}

TEST(TFormulaOptions, FormulasAreOneLineAndDecodeToTheirLines)
{
    const TFormulaOptions formula;
    // The last formula has four lines and no empty one.
    EXPECT_EQ(DecodeLineBreaks(formula.F7), "(v-2000)*2.3 :\r\nv-2000 :\r\n(v-2000)*1.5\r\n"
                                            "; white balance with bias for the Canon 600D");
    EXPECT_EQ(DecodeLineBreaks(formula.F0), "v + (x + y)/5\r\n\r\n; gradient");
    const TMaskFormulaOptions mask;
    // The trailing blank of the first line is part of the formula.
    EXPECT_EQ(DecodeLineBreaks(mask.F0), "v > 100 and v < 5000 \r\n\r\n; adu range");
    for (const std::string* text : {&formula.F0, &formula.F6, &formula.F7, &mask.F3, &mask.F7}) {
        // A stored field is one "Name=value" line, which a raw CR or LF would split.
        EXPECT_EQ(text->find_first_of("\r\n"), std::string::npos) << *text;
        // No line break after the last line.
        EXPECT_FALSE(DecodeLineBreaks(*text).ends_with('\n')) << *text;
    }
}

} // namespace
} // namespace ov
