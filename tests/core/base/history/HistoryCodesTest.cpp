/*
 * Checks the code tables behind the processing history: filter codes and history kinds to names,
 * yes-or-no questions about filter codes, and two small lookups. The expected answers are written
 * out as plain numbers and strings, so a renumbered code or a renamed entry fails here. The
 * predicates and the group starts are run over 0 to 255, which also fixes their answers for codes
 * that have no name.
 */
#include "base/history/HistoryCodes.h"

#include <gtest/gtest.h>

#include <functional>
#include <set>

using namespace ov;

TEST(HistoryCodes, FilterKindNames)
{
    // Code 107 is the last one with a name; 108, 255 and -1 lie beyond the ends and must give an
    // empty name.
    const struct
    {
        int32_t code;
        const char* name;
    } cases[] = {
        {0, "Add constant"},
        {6, "FITS keyword"},
        {10, "Hot pixels, singles"},
        {18, "Gauss"},
        {27, "Visualization percentage"},
        {38, "Remove gradient adaptive div."},
        {42, "Remove gradient lin. + vig."},
        {52, "DDP"},
        {60, "<Other>"},
        {61, "Add image"},
        {68, "Average"},
        {74, "Binning"},
        {78, "Multiscale Highpass"},
        {86, "Demosaic RGB"},
        {97, "Larson-Sekanina"},
        {104, "Coregister"},
        {106, "Flip"},
        {107, "Local histogram equalization"},
        {108, ""},
        {255, ""},
        {-1, ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(FilterKindName(c.code), c.name) << c.code;
}

TEST(HistoryCodes, HistoryKindNames)
{
    // Here the names end at 29, so 30 and -1 must come back empty.
    const struct
    {
        int32_t code;
        const char* name;
    } cases[] = {
        {0, "<None>"},
        {1, "<Filter>"},
        {2, "Preprocessing"},
        {8, "Script"},
        {10, "Paste into"},
        {15, "_Null1_"},
        {19, "Image -> FFT"},
        {20, "FFT -> Image"},
        {24, "Plate solve"},
        {29, "Wavelet"},
        {30, ""},
        {-1, ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(HistoryKindName(c.code), c.name) << c.code;
}

// The history text is read back by its code alone; a name holding a colon,
// a double quote or the mask mark would derail that reading.
TEST(HistoryCodes, EveryCodeHasANameTheTextFormCanCarry)
{
    // The mark is searched without its closing bracket because the line reader also takes an
    // unclosed "[Mask" as a mark.
    const auto check = [](const std::string& name, int32_t code) {
        EXPECT_FALSE(name.empty()) << code;
        EXPECT_EQ(name.find_first_of(":\""), std::string::npos) << name;
        EXPECT_EQ(name.find("[Mask"), std::string::npos) << name;
    };
    // The bound is the shared count, so raising it without adding a name fails on the empty
    // string.
    for (int32_t code = 0; code < kFilterKindCount; ++code)
        check(FilterKindName(code), code);
    for (int32_t code = 0; code < kHistoryKindCount; ++code)
        check(HistoryKindName(code), code);
}

TEST(HistoryCodes, PredicatesHoldForExactlyTheirCodes)
{
    const auto range = [](int32_t low, int32_t high) {
        std::set<int32_t> s;
        for (int32_t c = low; c <= high; ++c)
            s.insert(c);
        return s;
    };
    const auto join = [](std::set<int32_t> a, const std::set<int32_t>& b) {
        a.insert(b.begin(), b.end());
        return a;
    };
    // This set is given by its exceptions: 256 codes less five leaves 251, and unnamed codes such
    // as 200 count as repeatable.
    std::set<int32_t> repeatable = range(0, 255);
    for (int32_t c : {6, 26, 27, 55, 60})
        repeatable.erase(c);

    const struct
    {
        const char* name;
        std::function<bool(int32_t)> predicate;
        std::set<int32_t> codes;
    } cases[] = {
        {"IsImageOperation", FilterKindIsImageOperation, join(range(61, 72), {87, 88, 89, 104})},
        {"DualHasParams", FilterKindDualHasParams, {68, 69, 89, 104}},
        {"AllowsOtherSize", FilterKindAllowsOtherSize, {61, 70, 87, 88}},
        {"IsImageArithmetic", FilterKindIsImageArithmetic, range(61, 68)},
        {"IsPreprocessing", FilterKindIsPreprocessing, join(join(range(0, 5), range(7, 17)), {90, 91})},
        {"IsRepeatable", FilterKindIsRepeatable, repeatable},
        {"IsEdgeOperator", FilterKindIsEdgeOperator, range(34, 37)},
        {"IsGradientOrComet", FilterKindIsGradientOrComet, {48, 97}},
    };
    // Both directions are checked: for IsEdgeOperator 34 to 37 must hold, while 33 and 38 must
    // not.
    for (const auto& c : cases)
        for (int32_t code = 0; code <= 255; ++code)
            EXPECT_EQ(c.predicate(code), c.codes.count(code) == 1) << c.name << " " << code;
}

TEST(HistoryCodes, FilterKindByIndexWalksImageArithmeticAndClamps)
{
    const struct
    {
        int32_t n;
        uint8_t code;
    } cases[] = {{-5, 61}, {0, 61}, {1, 62}, {3, 64}, {6, 67}, {7, 68}, {100, 68}};
    // The result is 61 plus the index, with the index held to 0 to 7: 3 gives 64, -5 gives 61 and
    // 100 gives 68.
    for (const auto& c : cases)
        EXPECT_EQ(FilterKindByIndex(c.n), c.code) << c.n;
}

TEST(HistoryCodes, ParamGroupStart)
{
    const struct
    {
        int32_t start;
        std::set<int32_t> codes;
    } groups[] = {
        {6, {52, 103}},          {1, {56, 92}}, {3, {59, 73, 75, 93, 97}},
        {2, {69, 76, 100, 106}}, {9, {89}},     {4, {99}},
    };
    for (int32_t code = 0; code <= 255; ++code) {
        // A code found in no group starts its second parameter group at index 5, so the table
        // lists just the deviating codes.
        int32_t expected = 5;
        for (const auto& g : groups)
            if (g.codes.count(code)) expected = g.start;
        EXPECT_EQ(HistoryParamGroupStart(code), expected) << code;
    }
}
