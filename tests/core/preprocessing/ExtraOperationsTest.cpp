/*
 * Exercises the extra-operations part of preprocessing: which operations are offered, how asking
 * for their parameters turns into filter list rows, how a value becomes text, and where the list
 * is stored. AddExtraOperations takes the codes, a flag copied into the After field of new rows,
 * and a function that asks for one value. Most tests pass the scripted TScriptedAsk there, so both
 * the rows and the codes asked can be checked. The prompt test passes the real
 * AskExtraOperationParams instead, with TScriptedAskPrompts supplying the answers.
 */
#include "preprocessing/ExtraOperations.h"
#include "base/options/TOVOptions.h"
#include "core/support/ScriptedAskPrompts.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace ov::test {
namespace extra_operations_test {

// An AskParams fake: answers in turn (an empty value cancels), recording
// the codes asked.
struct TScriptedAsk
{
    // Answers are taken from the front, one per question. Once the list is empty, further
    // questions count as cancelled too.
    std::vector<std::string> Answers;
    std::vector<int32_t> Asked;

    // The returned function captures this, so the fake must outlive it and must not be moved while
    // it is in use.
    TAskExtraOperation Ask()
    {
        return [this](int32_t code, std::string& value) {
            // The code is recorded before the answer is looked at, so cancelled questions show up
            // in Asked as well.
            Asked.push_back(code);
            const std::string answer = Answers.empty() ? std::string() : Answers.front();
            if (!Answers.empty()) Answers.erase(Answers.begin());
            if (answer.empty()) return false;
            value = answer;
            return true;
        };
    }
};

std::vector<TFilterListRow> RowsOf(int32_t count)
{
    std::vector<TFilterListRow> rows(static_cast<size_t>(count));
    for (TFilterListRow& row : rows) {
        row.Code = 0;
        row.Value = "1";
    }
    return rows;
}

TEST(ExtraOperations, OffersThePreprocessingOperationsInCodeOrder)
{
    std::vector<int32_t> codes;
    for (const TOfferedOperation& offered : OfferedOperations()) {
        codes.push_back(offered.Code);
        EXPECT_FALSE(offered.Caption.empty()) << offered.Code;
    }
    // The numbering has gaps: 6 is absent, and after 17 the list jumps to 90 and 91.
    EXPECT_EQ(codes,
              (std::vector<int32_t>{0, 1, 2, 3, 4, 5, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 90, 91}));
}

TEST(ExtraOperations, AddsOneRowPerOperationNotCancelledInOrder)
{
    TScriptedAsk ask;
    ask.Answers = {"30", "", "2"};
    std::vector<TFilterListRow> rows;
    // The result counts the rows added, not the questions: three codes with one cancel give 2.
    EXPECT_EQ(AddExtraOperations(rows, {7, 8, 3}, true, ask.Ask()), 2);
    // The cancelled one did not stop the next from being asked.
    EXPECT_EQ(ask.Asked, (std::vector<int32_t>{7, 8, 3}));
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0].Code, 7);
    EXPECT_EQ(rows[0].Value, "30");
    EXPECT_TRUE(rows[0].After);
    EXPECT_EQ(rows[1].Code, 3);
    EXPECT_EQ(rows[1].Value, "2");
    EXPECT_FALSE(rows[0].Caption.empty());

    // The three answers are used up, so this question is cancelled and the rows stay as they were.
    EXPECT_EQ(AddExtraOperations(rows, {0}, false, ask.Ask()), 0);
    EXPECT_EQ(rows.size(), 2u);
}

TEST(ExtraOperations, StopsAtOneHundredRows)
{
    TScriptedAsk ask;
    ask.Answers = {"1", "2", "3"};
    // With 99 rows there is room for one more. Code 7 takes the answer "1" and fills the list, so
    // 10 and 11 are not asked and their answers remain unused.
    std::vector<TFilterListRow> rows = RowsOf(99);
    EXPECT_EQ(AddExtraOperations(rows, {7, 10, 11}, false, ask.Ask()), 1);
    EXPECT_EQ(rows.size(), 100u);
    EXPECT_EQ(ask.Asked, std::vector<int32_t>{7});
    EXPECT_EQ(rows.back().Value, "1");
    EXPECT_FALSE(rows.back().After);

    // Full: nothing is asked any more.
    EXPECT_EQ(AddExtraOperations(rows, {7}, false, ask.Ask()), 0);
    EXPECT_EQ(ask.Asked.size(), 1u);
}

TEST(ExtraOperations, OperationsNotOfferedAreNeitherAskedNorAdded)
{
    TScriptedAsk ask;
    ask.Answers = {"1"};
    std::vector<TFilterListRow> rows;
    // 6 is the gap inside the offered range, 50 lies in the gap below 90, and 108 and -1 lie
    // outside both ends.
    EXPECT_EQ(AddExtraOperations(rows, {6, 50, 108, -1}, true, ask.Ask()), 0);
    EXPECT_TRUE(ask.Asked.empty());
}

TEST(ExtraOperations, ValueTextIsThePlainNumberOrOneBlank)
{
    EXPECT_EQ(ExtraOperationValueText(12.5), "12.5");
    EXPECT_EQ(ExtraOperationValueText(30), "30");
    EXPECT_EQ(ExtraOperationValueText(-0.001), "-0.001");
    EXPECT_EQ(ExtraOperationValueText(-123456789.5), " ");
}

TEST(ExtraOperations, TheOperationsOwnPromptsAskTheParameter)
{
    TScriptedAskPrompts prompts;
    prompts.Answers.push_back(TScriptedAskPrompts::Ok({45}));
    std::string value;
    // The prompts object is not passed in, yet the answer comes from it, so it has to exist before
    // the call is made.
    ASSERT_TRUE(AskExtraOperationParams(7, value));
    EXPECT_EQ(value, "45");
    ASSERT_EQ(prompts.OneSetups.size(), 1u);
    EXPECT_EQ(prompts.OneSetups[0].Caption, "Strength ? ");

    // Cancelled: no value.
    value = "kept";
    // The single scripted answer went to operation 7, so this prompt finds none and is cancelled.
    // The caller's value must stay untouched then.
    EXPECT_FALSE(AskExtraOperationParams(2, value));
    EXPECT_EQ(value, "kept");

    // An operation without parameters adds a row with one blank.
    ASSERT_TRUE(AskExtraOperationParams(13, value));
    EXPECT_EQ(value, " ");
    // Two prompts were opened, for 7 and for the cancelled 2; operation 13 opened none.
    EXPECT_EQ(prompts.OneSetups.size(), 2u);

    // Through the real prompts end to end: a cancel in the middle.
    prompts.Answers.push_back(TScriptedAskPrompts::Ok({3}));
    prompts.Answers.push_back({});
    prompts.Answers.push_back(TScriptedAskPrompts::Ok({0.5}));
    std::vector<TFilterListRow> rows;
    // Operation 1 gets 3, operation 2 is cancelled and operation 3 gets 0.5, so the second row
    // carries code 3.
    EXPECT_EQ(AddExtraOperations(rows, {1, 2, 3}, true, AskExtraOperationParams), 2);
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0].Value, "3");
    EXPECT_EQ(rows[1].Code, 3);
    EXPECT_EQ(rows[1].Value, "0.5");
}

TEST(ExtraOperations, TheFileLivesInTheConfigurationFolder)
{
    EXPECT_EQ(ExtraOperationsFileName(), GlobalOptions.ConfigDir() + "OVPreOpera90.ini");
}

} // namespace extra_operations_test
} // namespace ov::test
