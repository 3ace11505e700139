/*
 * Checks the history list: how entries are added, counted and refused, how they turn into text
 * lines and back, and how one list is copied to another. Filter calls and events go into the same
 * list, and an entry's Kind and FilterKind tell them apart. Text leaves through SaveToStrings and
 * returns through LoadFromStrings, with the code of a saved line starting after 68 characters. The
 * tests share no list, but several rely on the capacity of 199 entries.
 */
#include "base/history/THistoryList.h"

#include <gtest/gtest.h>

#include <array>
#include <memory>

using namespace ov;

namespace {

// Halves are exact in binary, so the tests can compare these values with EXPECT_EQ.
constexpr std::array<double, 3> kHistoryValues = {1.5, 2.5, 3.5};

// Pads the body to 68 characters and appends the four-character code, the layout that the save
// test expects. For n = 7 the body has 8 characters and gets 60 blanks. The body must not be
// longer than 68, because the unsigned subtraction would wrap to a huge length.
std::string GaussLine(int n)
{
    std::string body = "Gauss: " + std::to_string(n);
    return body + std::string(68 - body.size(), ' ') + "A018";
}

// Entry i carries i as its first parameter. A failed ASSERT_NE leaves just this helper and not the
// calling test, so the callers check the count themselves.
void FillHistory(THistoryList& list, int32_t count)
{
    for (int32_t i = 0; i < count; ++i)
        ASSERT_NE(list.AddFilterParams(18, false, std::array<double, 1>{static_cast<double>(i)}, 0), nullptr);
}

} // namespace

TEST(THistoryList, AddCallsSetTheirFields)
{
    THistoryList list;
    THistoryItem* filter = list.AddFilter(13, true);
    ASSERT_NE(filter, nullptr);
    EXPECT_EQ(filter->Kind, 1);
    EXPECT_EQ(filter->FilterKind, 13);
    EXPECT_TRUE(filter->Masked);
    EXPECT_EQ(filter->Params[0], kUnsetParam);
    EXPECT_EQ(filter->Text, "<void>");
    EXPECT_GT(filter->Time, 0);

    // The last argument is the highest index to copy, not a count: 1 takes 1.5 and 2.5 and leaves
    // the third parameter unset.
    THistoryItem* params = list.AddFilterParams(18, false, kHistoryValues, 1);
    ASSERT_NE(params, nullptr);
    EXPECT_FALSE(params->Masked);
    EXPECT_EQ(params->Params[0], 1.5);
    EXPECT_EQ(params->Params[1], 2.5);
    EXPECT_EQ(params->Params[2], kUnsetParam);

    THistoryItem* text = list.AddFilterText(58, true, "a+b");
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(text->FilterKind, 58);
    EXPECT_EQ(text->Text, "a+b");
    EXPECT_EQ(text->Params[0], kUnsetParam);

    THistoryItem* both = list.AddFilterTextParams(68, false, "/a/b.fit", kHistoryValues, 2);
    ASSERT_NE(both, nullptr);
    EXPECT_EQ(both->Kind, 1);
    EXPECT_EQ(both->Text, "/a/b.fit");
    EXPECT_EQ(both->Params[2], 3.5);
    EXPECT_EQ(both->Params[3], kUnsetParam);

    // An event keeps its number in Kind, while filter entries have Kind 1 and their number in
    // FilterKind. FilterCount leaves the event out, hence 5 entries but 4 filters below.
    THistoryItem* event = list.AddEvent(8, true, "abc");
    ASSERT_NE(event, nullptr);
    EXPECT_EQ(event->Kind, 8);
    EXPECT_EQ(event->FilterKind, 60);
    EXPECT_TRUE(event->Masked);
    EXPECT_EQ(event->Text, "abc");

    EXPECT_EQ(list.Count(), 5);
    EXPECT_EQ(list.FilterCount(), 4);
    EXPECT_EQ(list.GetItem(0), filter);
    EXPECT_EQ(list.GetItem(4), event);
    EXPECT_EQ(list.GetItem(5), nullptr);
    EXPECT_EQ(list.GetItem(-1), nullptr);
}

TEST(THistoryList, ParameterCopiesStayWithinTheValuesAndTheEntry)
{
    THistoryList list;
    // A high index past the values given copies only those.
    THistoryItem* item = list.AddFilterParams(18, false, kHistoryValues, 20);
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(item->Params[2], 3.5);
    EXPECT_EQ(item->Params[3], kUnsetParam);
    // A high index of -1 copies nothing, so even the first parameter stays unset.
    item = list.AddFilterParams(18, false, kHistoryValues, -1);
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(item->Params[0], kUnsetParam);
    // Twenty values equal to their own index, so a 15 at index 15 shows that a long copy keeps its
    // order up to there.
    std::array<double, 20> many{};
    for (size_t i = 0; i < many.size(); ++i)
        many[i] = static_cast<double>(i);
    item = list.AddFilterParams(18, false, many, 19);
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(item->Params[15], 15);
}

TEST(THistoryList, FullListAddsNothing)
{
    THistoryList list;
    // 198 filters and one plain NewItem reach the limit of 199; from then on the adding calls
    // return null.
    FillHistory(list, 198);
    EXPECT_NE(list.NewItem(), nullptr);
    ASSERT_EQ(list.Count(), 199);
    EXPECT_EQ(list.NewItem(), nullptr);
    EXPECT_EQ(list.AddFilter(18, false), nullptr);
    EXPECT_EQ(list.AddFilterParams(18, false, kHistoryValues, 2), nullptr);
    EXPECT_EQ(list.AddFilterText(58, false, "x"), nullptr);
    EXPECT_EQ(list.AddFilterTextParams(68, false, "x", kHistoryValues, 2), nullptr);
    EXPECT_EQ(list.AddEvent(8, false, "x"), nullptr);
    // AddItem has no result to test, so the unchanged count is what shows that a full list takes
    // neither an entry nor null.
    list.AddItem(std::make_unique<THistoryItem>());
    list.AddItem(nullptr);
    EXPECT_EQ(list.Count(), 199);
    // The last entry still has the 60 that NewItem gave it, not the 18, 58 or 68 of the refused
    // filters, so none of them overwrote it.
    EXPECT_EQ(list.GetItem(198)->FilterKind, 60);
    list.Clear();
    EXPECT_EQ(list.Count(), 0);
    EXPECT_NE(list.NewItem(), nullptr);
}

TEST(THistoryList, UpdateLastText)
{
    THistoryList list;
    // The result tells whether the list changed. An empty list gets a new entry, and repeating the
    // same kind and text changes nothing.
    EXPECT_TRUE(list.UpdateLastText(8, "abc"));
    EXPECT_FALSE(list.UpdateLastText(8, "abc"));
    ASSERT_EQ(list.Count(), 1);
    // The same kind with another text rewrites the last entry in place, so the count stays at 1.
    EXPECT_TRUE(list.UpdateLastText(8, "abd"));
    ASSERT_EQ(list.Count(), 1);
    EXPECT_EQ(list.GetItem(0)->Text, "abd");
    EXPECT_FALSE(list.GetItem(0)->Masked);

    // Another kind needs its own entry even though the text equals the last one.
    EXPECT_TRUE(list.UpdateLastText(24, "abd"));
    ASSERT_EQ(list.Count(), 2);
    EXPECT_EQ(list.GetItem(1)->Kind, 24);
    EXPECT_EQ(list.GetItem(1)->FilterKind, 60);

    // A full list cannot take the new entry: nothing changed.
    THistoryList full;
    // The last entry is a filter of Kind 1, so kind 8 cannot reuse it and would need a 200th
    // entry.
    FillHistory(full, 199);
    EXPECT_FALSE(full.UpdateLastText(8, "abc"));
    EXPECT_EQ(full.Count(), 199);
}

TEST(THistoryList, SaveToStrings)
{
    THistoryList list;
    list.AddFilterParams(18, true, kHistoryValues, 0);
    list.AddFilter(kFilterKindOther, false); // no operation: no line
    list.AddEvent(8, false, "abc");
    // The old line must be gone afterwards: saving replaces the contents and does not append.
    std::vector<std::string> lines = {"left over"};
    list.SaveToStrings(lines);
    const std::vector<std::string> expected = {
        "# Orvetica 8 Processing history",
        "#",
        "Gauss: 1.5 [Mask]" + std::string(51, ' ') + "A018",
        "Script \"abc\"" + std::string(56, ' ') + "A908",
    };
    // "Gauss: 1.5 [Mask]" has 17 characters and 51 blanks, the script text 12 and 56, so both
    // codes start after 68. Filter 18 is written as A018, event 8 as A908.
    EXPECT_EQ(lines, expected);

    THistoryList empty;
    empty.SaveToStrings(lines);
    EXPECT_EQ(lines, (std::vector<std::string>{"# Orvetica 8 Processing history", "#"}));
}

TEST(THistoryList, LoadFromStringsReplacesTheListAndShowsPositions)
{
    THistoryList list;
    list.AddEvent(24, false, "old");
    list.LoadFromStrings({
        "# Orvetica 8 Processing history",
        "#",
        "Gauss: 1.5 [Mask]" + std::string(51, ' ') + "A018",
        "",
        "; a comment A018",
        "Nonsense                                                            A150",
        "Script \"abc\"" + std::string(56, ' ') + "A908",
    });
    // Just the Gauss and Script lines become entries. The comment line is skipped although it ends
    // in a valid code, and A150 yields no entry.
    ASSERT_EQ(list.Count(), 2);
    EXPECT_EQ(list.FilterCount(), 1);
    // ToText takes the zero-based index and shows it one higher, so index 0 reads 01.
    EXPECT_EQ(list.GetItem(0)->ToText(0), " 01)      Gauss    1.5     [Mask]");
    EXPECT_EQ(list.GetItem(1)->ToText(1), " 02)      Script    abc");
}

TEST(THistoryList, LoadKeepsTheFirst199Entries)
{
    std::vector<std::string> lines = {"# Orvetica 8 Processing history", "#"};
    for (int i = 0; i < 200; ++i)
        lines.push_back(GaussLine(i));
    THistoryList list;
    list.LoadFromStrings(lines);
    ASSERT_EQ(list.Count(), 199);
    EXPECT_EQ(list.GetItem(0)->Params[0], 0);
    // The line numbered 199 is the one dropped: loading stops at the limit and does not push out
    // earlier entries.
    EXPECT_EQ(list.GetItem(198)->Params[0], 198);
}

TEST(THistoryList, TextRoundTripKeepsEntries)
{
    THistoryList source;
    source.AddFilterParams(18, true, kHistoryValues, 2);
    source.AddFilter(13, false);                       // all parameters unset
    source.AddEvent(8, false, std::string(kVoidText)); // no text
    // The path contains a blank and is followed by two parameters, so reading has to find where
    // the text ends.
    source.AddFilterTextParams(89, false, "/a/b c.fit", kHistoryValues, 1);
    source.AddEvent(19, true, "two\r\nlines");
    // Both fields get values that differ from a fresh entry, otherwise the checks below could not
    // show that the text leaves them out.
    source.GetItem(0)->Replayed = true;
    source.GetItem(0)->DisplayText = "drawn";

    std::vector<std::string> lines;
    source.SaveToStrings(lines);
    THistoryList back;
    back.LoadFromStrings(lines);
    ASSERT_EQ(back.Count(), source.Count());
    for (int32_t i = 0; i < source.Count(); ++i) {
        const THistoryItem& a = *source.GetItem(i);
        const THistoryItem& b = *back.GetItem(i);
        EXPECT_EQ(b.Kind, a.Kind) << i;
        EXPECT_EQ(b.FilterKind, a.FilterKind) << i;
        EXPECT_EQ(b.Params, a.Params) << i;
        EXPECT_EQ(b.Text, a.Text) << i;
        EXPECT_EQ(b.Masked, a.Masked) << i;
        // Times, replay marks and display caches are not part of the text.
        EXPECT_EQ(b.Time, 0) << i;
        EXPECT_FALSE(b.Replayed) << i;
        EXPECT_EQ(b.DisplayText, "") << i;
    }
}

TEST(THistoryList, HostileTextKeepsWhatItCan)
{
    // The explicit length of 8 keeps the zero bytes, where a plain C string would end at the
    // first. Of the nine lines four give entries: the overlong number, the open quote, the open
    // mask mark and the final Gauss line.
    std::vector<std::string> lines = {
        std::string("\0\0\0\0\0\0\0\0", 8),
        std::string(1 << 20, 'x'),
        "Gauss: " + std::string(100000, '9') + " 2" + std::string(10, ' ') + "A018",
        "Script \"no closing quote A908",
        "Gauss: 1.5 [Mask without end A018",
        "Gauss: 1.5 A999",
        "Gauss: 1.5 A-18",
        "\xff\xfe\xfd\xfc\xfb\xfa\xf9\xf8",
        GaussLine(7),
    };
    THistoryList list;
    list.LoadFromStrings(lines);
    ASSERT_EQ(list.Count(), 4);
    // A number of 100000 nines is beyond the range of a double; it is passed over, and the 2 after
    // it becomes the first parameter.
    EXPECT_EQ(list.GetItem(0)->Params[0], 2);
    EXPECT_EQ(list.GetItem(1)->Text, "no closing quote");
    EXPECT_TRUE(list.GetItem(2)->Masked);
    EXPECT_EQ(list.GetItem(2)->Params[0], 1.5);
    EXPECT_EQ(list.GetItem(3)->Params[0], 7);
}

TEST(THistoryList, CopyHistory)
{
    THistoryList source;
    source.AddFilterParams(18, true, kHistoryValues, 2);
    source.AddEvent(8, false, "abc");
    // The marks, the display text and the time are set by hand so that a copy which forgot one of
    // them would differ.
    source.GetItem(0)->Replayed = true;
    source.GetItem(0)->ParamsMissing = true;
    source.GetItem(1)->DisplayText = "drawn";
    source.GetItem(1)->Time = 45000.5;

    THistoryList destination;
    // The destination starts with three entries and must end with two, so leftovers would show in
    // the count.
    destination.AddEvent(24, false, "old");
    destination.AddEvent(25, false, "old");
    destination.AddEvent(26, false, "old");
    CopyHistory(source, destination);
    ASSERT_EQ(destination.Count(), 2);
    for (int32_t i = 0; i < 2; ++i) {
        const THistoryItem& a = *source.GetItem(i);
        const THistoryItem& b = *destination.GetItem(i);
        EXPECT_NE(&a, &b);
        EXPECT_EQ(b.Kind, a.Kind);
        EXPECT_EQ(b.FilterKind, a.FilterKind);
        EXPECT_EQ(b.Time, a.Time);
        EXPECT_EQ(b.Params, a.Params);
        EXPECT_EQ(b.Text, a.Text);
        EXPECT_EQ(b.DisplayText, a.DisplayText);
        EXPECT_EQ(b.Masked, a.Masked);
        EXPECT_EQ(b.ParamsMissing, a.ParamsMissing);
        EXPECT_EQ(b.Replayed, a.Replayed);
    }
    // The copies are the destination's own.
    destination.GetItem(1)->Text = "changed";
    EXPECT_EQ(source.GetItem(1)->Text, "abc");

    // Copying a list onto itself keeps it.
    CopyHistory(source, source);
    // A copy that emptied the destination before reading the source would leave 0 entries here.
    EXPECT_EQ(source.Count(), 2);
}
