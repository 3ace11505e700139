// Asking the parameters of recorded operations with scripted prompts: what
// each code asks, what it stores, and what cancelling leaves.

#include "base/Sentinels.h"
#include "core/app/CommandTestSupport.h"
#include "core/support/ScriptedAskPrompts.h"
#include "dialogs/IFormAlign.h"
#include "dialogs/TIPFilter.h"
#include "documents/forms/IFormFindStars.h"
#include "documents/uAstroDoc.h"
#include "ui/CommandHelpContexts.h"
#include "vcl/FormFactory.h"

#include <gtest/gtest.h>

#include <array>
#include <memory>
#include <string>
#include <vector>

namespace ov::test::filter_ask_test {
namespace {

// Marks a slot that holds no stored answer. The tests compare it with EXPECT_EQ, which works
// because the sentinel is an ordinary number; a NaN would not equal itself.
constexpr double U = kUnsetParam;

// The star-detection limits dialog, answering OK with fixed limits.
class TFakeFindStars : public IFormFindStars
{
public:
    // The count comes from the shared static, the ranges are fixed. The ranges must stay in step
    // with P6 to P13 in StarOperationsAskTheLimitsFirst, where SnMin 5 is expected as P6 and
    // FwhmMax 9 as P13.
    TFindStarsSettings Settings() const override
    {
        TFindStarsSettings s;
        s.Count = Count;
        s.SnMin = 5;
        s.SnMax = 500;
        s.PsnrMin = 1;
        s.PsnrMax = 2;
        s.FluxMin = 10;
        s.FluxMax = 60000;
        s.FwhmMin = 1.5;
        s.FwhmMax = 9;
        return s;
    }
    bool KeepCurrentStars() const override { return false; }
    void ShowCurrentButton(bool, int32_t) override {}
    void SetCount(int32_t count) override { Count = count; }
    vcl::TModalResult ShowModal() override { return vcl::mrOk; }
    // Static because the factory builds the dialog itself, so a test has no instance to set it on.
    // SetCount on any instance overwrites it and the value outlives a test, so a test that depends
    // on it sets it first.
    static inline int32_t Count = 40;
};

// The alignment dialog, confirming method 3 with the values 1..8.
class TAskFakeAlign : public IFormAlign
{
public:
    void ForgetDocuments() override { ++Forgotten; }
    void SetBatchMode(bool, const std::string&) override {}
    vcl::TModalResult ShowModal() override { return vcl::mrOk; }
    bool CreateLogFile() const override { return false; }
    void SetPair(TAstroDocument*, TAstroDocument*) override {}
    bool AlignDocumentPair() override { return true; }
    void ApplyAlignment(TAstroDocument&) override {}
    int32_t Method() const override { return 3; }
    // Eight different values, so that a shifted or swapped slot shows up. They are expected in P2
    // to P9, behind the method in P1.
    std::array<double, 8> Parameters() const override { return {1, 2, 3, 4, 5, 6, 7, 8}; }
    std::string ResultText(int32_t, int32_t) const override { return {}; }
    // Counts the calls over all instances, since the form is created by the factory and out of the
    // test's reach. Nothing resets it, so the expected 1 counts from the start of the process.
    static inline int Forgotten = 0;
};

// Googletest builds a new fixture for each test, so scripted answers and recorded setups start
// empty every time. The statics in the fake dialogs are not covered by that.
class FilterAsk : public CommandTest
{
protected:
    // Lets go of the forms first, then of the factories that made them, and leaves the base class
    // for last. A factory left installed would break the tests that begin by expecting a cancelled
    // operation because no dialog exists.
    void TearDown() override
    {
        ReleaseFormFindStars();
        vcl::TFormFactory<IFormAlign>::Release();
        vcl::TFormFactory<IFormAlign>::Install(nullptr);
        SetFormFindStarsFactory(nullptr);
        CommandTest::TearDown();
    }

    // Serves queued Answers and records the setup of each prompt in a list by kind. A prompt that
    // finds no answer counts as cancelled but is recorded all the same, so tests about captions
    // and ranges need no answers.
    TScriptedAskPrompts prompts;
};

// Runs one table of codes through AskParams and compares the stored parameters and the flags
// afterwards.
TEST_F(FilterAsk, EachCodeStoresItsAnswers)
{
    struct Case
    {
        int32_t Code;
        // Left empty, a code that prompts ends cancelled, as the second row for 18 does, while 31
        // and 33 ask nothing and end normally.
        std::vector<TScriptedAskPrompts::TAnswer> Answers;
        // Expected values from P1 on. Slots past the end of the list are not checked, so a
        // trailing U is there to prove that the next slot stays unset.
        std::vector<double> Params;
        bool Cancelled;
        int32_t AskOnApply;
    };
    using S = TScriptedAskPrompts;
    // Stored values can differ from the typed ones. Codes 43 and 90 put the smaller first, so 500,
    // 100 becomes 100, 500, while 49 keeps 100, 0 as typed. For code 74, 1 with the box clear is
    // stored as 1.5, and 2.5 with the box set as 2. Every cancelled row also expects AskOnApply
    // -1.
    const Case cases[] = {
        {43, {S::Ok({500, 100})}, {100, 500}, false, 0},
        {44, {S::Ok({3, 4})}, {3, 4}, false, 0},
        {74, {S::Ok({1, 0})}, {1.5, 0}, false, 0},
        {74, {S::Ok({2.5, 1})}, {2, 1}, false, 0},
        {74, {S::Ok({3, 0})}, {3, 0}, false, 0},
        {18, {S::Ok({2, 50})}, {2, 50}, false, 0},
        {18, {}, {U, U}, true, -1},
        {0, {S::Ok({7.5})}, {7.5, U}, false, 0},
        {0, {}, {U}, true, -1},
        {49, {S::Ok({100, 0})}, {100, 0}, false, 0},
        {90, {S::Ok({7, 2})}, {2, 7}, false, 0},
        {53, {S::Ok({1, 2, 3})}, {1, 2, 3, U}, false, 0},
        {106, {S::Ok({1, 0, 1, 0, 1, 0})}, {1, 0, 1, 0, 1, 0}, false, 0},
        {31, {}, {U, U}, false, 0},
        {33, {}, {U}, false, 0},
        {73, {}, {U}, true, -1},
        {51, {}, {U}, true, -1},
        {86, {}, {U}, true, -1},
    };
    TAstroDocument* document = Open(8, 6);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Code);
        // Replaces the whole queue, so an answer left unused by one row cannot feed the next.
        prompts.Answers.assign(c.Answers.begin(), c.Answers.end());
        // A new filter has 0.0 in every parameter, so the U entries of the table also prove that
        // AskParams resets the slots before it stores answers.
        TIPFilter filter;
        filter.AskParams(document->Image.get(), nullptr, document, c.Code);
        EXPECT_EQ(filter.Code, c.Code);
        EXPECT_EQ(filter.Cancelled, c.Cancelled);
        EXPECT_EQ(filter.AskOnApply, c.AskOnApply);
        for (size_t i = 0; i < c.Params.size(); ++i)
            EXPECT_EQ(filter.GetParam(static_cast<int32_t>(i) + 1), c.Params[i]) << "P" << i + 1;
        EXPECT_FALSE(filter.UseStoredParams);
    }
}

// No answers are queued, so each call ends cancelled; the checks look at the recorded setups
// alone.
TEST_F(FilterAsk, PromptsShowTheirCaptionsRangesAndStarts)
{
    TAstroDocument* document = Open(8, 6);
    TIPFilter filter;
    filter.AskParams(document->Image.get(), nullptr, document, 43);
    ASSERT_EQ(prompts.TwoSetups.size(), 1u);
    // This reference points into a vector that grows with the next two-value prompt. All checks
    // through x must come before the call for code 47, which may move the elements.
    const TAskTwoSetup& x = prompts.TwoSetups[0];
    EXPECT_EQ(x.Caption, " Min X , Max X ? ");
    EXPECT_EQ(x.Start1, 0);
    // The last column of the 8 pixel wide image, 8 - 1, counted from zero.
    EXPECT_EQ(x.Start2, 7);
    EXPECT_EQ(x.Maximum2, 7);
    EXPECT_FALSE(x.Remember);

    // Asked without image or document, so the limit of 29999 cannot come from an image size.
    filter.AskParams(nullptr, nullptr, nullptr, 47);
    EXPECT_EQ(prompts.TwoSetups[1].Maximum1, 29999);

    filter.AskParams(document->Image.get(), nullptr, document, 53);
    ASSERT_EQ(prompts.ManySetups.size(), 1u);
    EXPECT_EQ(prompts.ManySetups[0].Caption, "Sigma, Opacity, Kernel ?");
    ASSERT_EQ(prompts.ManySetups[0].Fields.size(), 3u);
    EXPECT_EQ(prompts.ManySetups[0].Fields[1].Start, 80);

    filter.AskParams(document->Image.get(), nullptr, document, 56);
    const TAskManySetup& angle = prompts.ManySetups[1];
    EXPECT_TRUE(angle.AngleCentre);
    // The centre of the 8 by 6 image in zero-based pixels: (8 - 1) / 2 = 3.5 across and (6 - 1) /
    // 2 = 2.5 down.
    EXPECT_EQ(angle.Fields[1].Start, 3.5);
    EXPECT_EQ(angle.Fields[2].Start, 2.5);

    filter.AskParams(document->Image.get(), nullptr, document, 3);
    ASSERT_EQ(prompts.OneSetups.size(), 1u);
    EXPECT_EQ(prompts.OneSetups[0].Caption, "Divisor ?");
    EXPECT_EQ(prompts.OneSetups[0].Label, "\\");
    EXPECT_EQ(prompts.OneSetups[0].Start, 2);
}

// Checks that SetUseStoredParams decides between stored values and defaults as starting values,
// and that its effect lasts for one call.
TEST_F(FilterAsk, StoredValuesStartThePromptsOnlyWhenAsked)
{
    TAstroDocument* document = Open(8, 6);
    TIPFilter filter;
    filter.SetParam(1, 9);
    filter.SetParam(2, 40);
    filter.AskParams(document->Image.get(), nullptr, document, 18);
    ASSERT_EQ(prompts.TwoSetups.size(), 1u);
    // The stored 9 is ignored because the flag is off; the prompt starts at its default and may
    // remember answers.
    EXPECT_EQ(prompts.TwoSetups[0].Start1, 0.7);
    EXPECT_TRUE(prompts.TwoSetups[0].Remember);

    // The values must be set again: the unanswered prompt above was a cancel, which leaves P1 and
    // P2 unset.
    filter.SetParam(1, 9);
    filter.SetParam(2, 40);
    filter.SetUseStoredParams(true);
    filter.AskParams(document->Image.get(), nullptr, document, 18);
    EXPECT_EQ(prompts.TwoSetups[1].Start1, 9);
    EXPECT_EQ(prompts.TwoSetups[1].Start2, 40);
    EXPECT_FALSE(prompts.TwoSetups[1].Remember);
    // AskParams switches the flag off itself, so it has to be turned on again before the next
    // call.
    EXPECT_FALSE(filter.UseStoredParams);

    // Erosion and dilation always remember their last answers.
    filter.SetUseStoredParams(true);
    filter.AskParams(document->Image.get(), nullptr, document, 21);
    EXPECT_TRUE(prompts.TwoSetups[2].Remember);
    EXPECT_TRUE(prompts.TwoSetups[2].CheckBox);
}

TEST_F(FilterAsk, TextPromptsTreatAnEmptyTextAsCancelled)
{
    TAstroDocument* document = Open(8, 6);
    TIPFilter filter;
    // The parts are the OK flag, the numbers, none here, and the text.
    prompts.Answers.push_back({true, {}, "v * 2"});
    filter.AskParams(document->Image.get(), nullptr, document, 58);
    EXPECT_EQ(prompts.StringSetups[0].Start, "v + 100");
    EXPECT_EQ(filter.TextParam, "v * 2");
    EXPECT_FALSE(filter.Cancelled);

    // OK is pressed, yet the empty text must give the same result as a cancel. The filter is
    // reused, so Cancelled has to change from false to true.
    prompts.Answers.push_back({true, {}, ""});
    filter.AskParams(document->Image.get(), nullptr, document, 6);
    EXPECT_EQ(prompts.StringSetups[1].Start, "EPOCH = 2000.0");
    EXPECT_TRUE(filter.Cancelled);
    EXPECT_EQ(filter.AskOnApply, -1);
}

TEST_F(FilterAsk, StarOperationsAskTheLimitsFirst)
{
    TAstroDocument* document = Open(8, 6);
    TIPFilter filter;
    // No star dialog is installed yet, so the operation is cancelled before its own values are
    // asked and nothing is stored.
    filter.AskParams(document->Image.get(), nullptr, document, 76);
    EXPECT_TRUE(filter.Cancelled);
    EXPECT_EQ(filter.AskOnApply, -1);
    for (int32_t n = 1; n <= 3; ++n)
        EXPECT_EQ(filter.GetParam(n), U);
    EXPECT_TRUE(prompts.ManySetups.empty());

    SetFormFindStarsFactory([] { return std::make_unique<TFakeFindStars>(); });
    TFakeFindStars::Count = 0;
    prompts.Answers.push_back(TScriptedAskPrompts::Ok({60, 1, 2, 10}));
    filter.AskParams(document->Image.get(), nullptr, document, 100);
    // The same filter was cancelled above, so this also shows that AskParams clears an old
    // Cancelled.
    EXPECT_FALSE(filter.Cancelled);
    EXPECT_EQ(prompts.ManySetups[0].Caption, "Strength, Adaptive, Method, Value ?");
    // P1 to P4 are the typed answers and P5 stays unset with a count of 0. P6 to P13 are the
    // dialog's limits as minimum and maximum pairs: SN, PSNR, flux, FWHM.
    const std::vector<double> want = {60, 1, 2, 10, U, 5, 500, 1, 2, 10, 60000, 1.5, 9};
    for (size_t i = 0; i < want.size(); ++i)
        EXPECT_EQ(filter.GetParam(static_cast<int32_t>(i) + 1), want[i]) << "P" << i + 1;
}

TEST_F(FilterAsk, ATwoImageCodeWithoutAnImageWindowShowsNothing)
{
    TIPFilter filter;
    filter.AskParams(nullptr, nullptr, nullptr, 61);
    // AskOnApply is -1 although Cancelled stays false, so the two flags have to be read
    // separately: Cancelled alone does not tell that nothing was asked.
    EXPECT_EQ(filter.AskOnApply, -1);
    EXPECT_FALSE(filter.Cancelled);
    EXPECT_EQ(filter.TextParam, kVoidText);
    EXPECT_TRUE(prompts.OneSetups.empty());

    // With a window but no selector installed the choice is cancelled.
    TAstroDocument* document = Open(8, 6);
    filter.AskParams(document->Image.get(), nullptr, document, 68);
    EXPECT_TRUE(filter.Cancelled);
    EXPECT_EQ(filter.AskOnApply, -1);
    // The weight prompt appears once even though the call ends cancelled.
    ASSERT_EQ(prompts.OneSetups.size(), 1u);
    EXPECT_EQ(prompts.OneSetups[0].Caption, "Weighted average ? ");
}

// The one- and two-value prompts of an operation show the help button of
// the operation's menu command, except those that have no page of their own;
// they once showed none.
TEST_F(FilterAsk, PromptsCarryTheHelpOfTheirOperation)
{
    const struct
    {
        int32_t Code;
        int32_t HelpContext;
    } rows[] = {
        {81, OperationHelpContext(81)}, // one value
        {0, OperationHelpContext(0)},   // arithmetic
        {43, OperationHelpContext(43)}, // two values
        {74, OperationHelpContext(74)}, // a value and a check box
        {68, OperationHelpContext(68)}, // the second image's weight
        {1, 0},
        {18, 0},
        {93, 0},
    };
    TAstroDocument* document = Open(8, 6);
    for (const auto& row : rows) {
        SCOPED_TRACE(row.Code);
        // Both lists are emptied for each row, so that exactly one setup can be demanded below,
        // whichever kind the code uses.
        prompts.OneSetups.clear();
        prompts.TwoSetups.clear();
        TIPFilter filter;
        filter.AskParams(document->Image.get(), nullptr, document, row.Code);
        // An assertion that stops the test, because the next line indexes whichever list is not
        // empty.
        ASSERT_EQ(prompts.OneSetups.size() + prompts.TwoSetups.size(), 1u);
        EXPECT_EQ(prompts.OneSetups.empty() ? prompts.TwoSetups[0].HelpContext
                                            : prompts.OneSetups[0].HelpContext,
                  row.HelpContext);
    }

    // Coregistering asks with the help of its command; the merge's "C1, C2 ?"
    // has none.
    prompts.TwoSetups.clear();
    TIPFilter coregister(104);
    coregister.AskMergeParams();
    TIPFilter merge(89);
    // Clear overwrites all parameters with the unset value, so it has to run before P2 is stored.
    // It leaves the code 89 alone.
    merge.Clear();
    merge.UseStoredParams = true;
    merge.SetParam(2, 1);
    merge.AskMergeParams();
    ASSERT_EQ(prompts.TwoSetups.size(), 2u);
    EXPECT_EQ(prompts.TwoSetups[0].HelpContext, OperationHelpContext(104));
    EXPECT_EQ(prompts.TwoSetups[1].Caption, "C1, C2 ?");
    EXPECT_EQ(prompts.TwoSetups[1].HelpContext, 0);
}

TEST_F(FilterAsk, AlignmentTakesTheDialogsMethodAndValues)
{
    // With no alignment dialog installed, code 69 ends cancelled.
    TIPFilter filter(69);
    filter.AskMergeParams();
    EXPECT_TRUE(filter.Cancelled);
    EXPECT_EQ(filter.AskOnApply, -1);

    vcl::TFormFactory<IFormAlign>::Install([] { return std::make_unique<TAskFakeAlign>(); });
    // The first call left Cancelled true and AskOnApply -1. Both are put back by hand, so the
    // second call starts from the state of a new filter.
    filter.Cancelled = false;
    filter.AskOnApply = 0;
    filter.AskMergeParams();
    EXPECT_FALSE(filter.Cancelled);
    EXPECT_EQ(TAskFakeAlign::Forgotten, 1);
    // P1 holds method 3 and every later slot its number less one: P2 is 1, P9 is 8.
    for (int32_t n = 1; n <= 9; ++n)
        EXPECT_EQ(filter.GetParam(n), n == 1 ? 3 : n - 1) << "P" << n;
}

} // namespace
} // namespace ov::test::filter_ask_test
