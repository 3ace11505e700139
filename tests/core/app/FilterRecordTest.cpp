// The recorded operation: its accessors, its history conversion and its
// binary record, byte for byte.

#include "base/Sentinels.h"
#include "dialogs/TIPFilter.h"

#include <gtest/gtest.h>

#include <string>

namespace ov::test {
namespace filter_record_test {

// Builds a string from integers, so bytes above 0x7F can be listed without narrowing errors and
// zero bytes do not end the text as they would in a literal.
std::string Bytes(std::initializer_list<int> values)
{
    std::string out;
    for (const int v : values)
        out.push_back(static_cast<char>(v));
    return out;
}

// A record with every parameter 2.0, the given code word, AskOnApply,
// disabled word and length, then Text as raw bytes.
std::string Record(std::initializer_list<int> codeWord, int32_t askOnApply, int32_t disabled, int32_t n,
                   const std::string& text = {})
{
    // The four magic bytes that open a record; LoadFromStream reports WrongMagic when they differ.
    std::string out = Bytes({0xC0, 0x1A, 0xC0, 0x0A});
    // Sixteen little-endian doubles of 2.0, whose single nonzero byte, 0x40, comes last. They take
    // 128 bytes, so the code word begins at offset 132.
    for (int i = 0; i < 16; ++i)
        out += Bytes({0, 0, 0, 0, 0, 0, 0, 0x40});
    // Given as raw bytes because the code, the cancelled flag and the disabled flag sit in
    // separate bytes of this word.
    out += Bytes(codeWord);
    AppendRecordInt32(out, askOnApply);
    AppendRecordInt32(out, disabled);
    // The length at offset 144 counts UTF-16 units and is not compared with text, so tests can
    // build records whose length is wrong. The header ends at 148.
    AppendRecordInt32(out, n);
    return out + text;
}

// A new filter and a cleared one differ: the new one has zeros and an empty text, the cleared one
// the unset value and kVoidText.
TEST(FilterRecordTest, NewAndClearedFilters)
{
    TIPFilter filter;
    EXPECT_EQ(filter.Code, 0);
    EXPECT_EQ(filter.TextParam, "");
    EXPECT_FALSE(filter.Cancelled || filter.Disabled || filter.UseStoredParams);
    EXPECT_EQ(filter.AskOnApply, 0);
    for (int32_t n = 1; n <= 16; ++n)
        EXPECT_EQ(filter.GetParam(n), 0.0);

    // Every field gets a value unlike its default, so the checks below can tell what Clear resets
    // from what it keeps. Of the flags set here it resets just Disabled.
    filter.Code = 18;
    filter.AskOnApply = -1;
    filter.Cancelled = filter.Disabled = filter.UseStoredParams = true;
    filter.Clear();
    for (int32_t n = 1; n <= 16; ++n)
        EXPECT_EQ(filter.GetParam(n), kUnsetParam);
    EXPECT_EQ(filter.TextParam, kVoidText);
    EXPECT_FALSE(filter.Disabled);
    EXPECT_EQ(filter.Code, 18);
    EXPECT_EQ(filter.AskOnApply, -1);
    EXPECT_TRUE(filter.Cancelled && filter.UseStoredParams);
}

// Parameter n lives in Params[n - 1]. Writes outside 1 to 16 are dropped and reads there return
// the unset value.
TEST(FilterRecordTest, ParametersAreNumberedOneToSixteen)
{
    TIPFilter filter;
    for (int32_t n = 1; n <= 16; ++n)
        filter.SetParam(n, n * 10.0);
    // These are the nearest numbers outside the range. Without a bounds check they would write
    // just before and just after the array.
    filter.SetParam(0, 5.0);
    filter.SetParam(17, 5.0);
    EXPECT_EQ(filter.Params[0], 10.0);
    EXPECT_EQ(filter.Params[15], 160.0);
    EXPECT_EQ(filter.GetParam(0), kUnsetParam);
    EXPECT_EQ(filter.GetParam(17), kUnsetParam);
    EXPECT_EQ(filter.GetParam(-3), kUnsetParam);
    for (int32_t n = 1; n <= 16; ++n)
        EXPECT_EQ(filter.GetParam(n), n * 10.0);
}

// The Or accessors return the caller's fallback while UseStoredParams is off, even when a value is
// stored, and the stored value once it is on.
TEST(FilterRecordTest, StoredValuesAnswerOnlyWhileTheyAreUsed)
{
    TIPFilter filter;
    for (int32_t n = 1; n <= 6; ++n)
        filter.SetParam(n, n);
    filter.TextParam = "v * 2";
    EXPECT_EQ(filter.Param1Or(-1), -1);
    EXPECT_EQ(filter.Param6Or(-6), -6);
    EXPECT_EQ(filter.StringParamOr("v + 100"), "v + 100");
    filter.SetUseStoredParams(true);
    const double got[] = {filter.Param1Or(-1), filter.Param2Or(-1), filter.Param3Or(-1),
                          filter.Param4Or(-1), filter.Param5Or(-1), filter.Param6Or(-1)};
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(got[i], i + 1);
    EXPECT_EQ(filter.StringParamOr("v + 100"), "v * 2");
}

// Assign copies from the object it is called on into its argument, so source.Assign(target)
// changes target.
TEST(FilterRecordTest, AssignCopiesTheStepButNotTheAskingState)
{
    TIPFilter source;
    source.Code = 54;
    source.SetParam(3, 0.5);
    source.TextParam = "x";
    source.Cancelled = source.Disabled = true;
    source.AskOnApply = -1;
    source.UseStoredParams = true;
    // The returned text is not needed. The call comes before the copy because the last check wants
    // no HistoryItem in the target.
    source.HistoryText();

    TIPFilter target;
    source.Assign(target);
    EXPECT_EQ(target.Code, 54);
    EXPECT_EQ(target.GetParam(3), 0.5);
    EXPECT_EQ(target.TextParam, "x");
    EXPECT_TRUE(target.Cancelled && target.Disabled);
    EXPECT_EQ(target.AskOnApply, -1);
    EXPECT_FALSE(target.UseStoredParams);
    TIPFilter editing;
    // The opposite case: the flag is off in the object copied from and on in the receiver, and
    // must stay on. Assign therefore leaves it alone in both directions.
    editing.UseStoredParams = true;
    target.Assign(editing);
    EXPECT_TRUE(editing.UseStoredParams);
    EXPECT_EQ(target.HistoryItem, nullptr);
}

// ToHistoryItem fills in parameters and text but not the kind, whereas FromHistoryItem does take
// the code from FilterKind.
TEST(FilterRecordTest, HistoryConversionBothWays)
{
    TIPFilter filter;
    filter.Clear();
    filter.Code = 18;
    filter.SetParam(1, 1.5);
    filter.SetParam(2, 100);
    THistoryItem item;
    item.FilterKind = 3;
    item.Masked = true;
    filter.ToHistoryItem(&item);
    // A null item is accepted and nothing happens.
    filter.ToHistoryItem(nullptr);
    EXPECT_EQ(item.FilterKind, 3); // the caller's, untouched
    EXPECT_TRUE(item.Masked);
    EXPECT_EQ(item.Params[0], 1.5);
    EXPECT_EQ(item.Params[2], kUnsetParam);
    EXPECT_EQ(item.Text, kVoidText);
    EXPECT_FALSE(item.ParamsMissing);

    const std::string described = filter.HistoryText();
    EXPECT_NE(described.find("1.5"), std::string::npos) << described;
    EXPECT_NE(described.find("100"), std::string::npos) << described;
    // An AskOnApply of -1 means that the parameters are still to be asked, so the description is a
    // question mark instead of numbers.
    filter.AskOnApply = -1;
    EXPECT_EQ(filter.HistoryText(), "?");

    // The item still holds the parameters written above, which is why P1 comes back as 1.5.
    item.FilterKind = 58;
    item.Text = "v + 1";
    // ParamsMissing is how the item expresses AskOnApply: true is read back as -1, false as 0.
    item.ParamsMissing = true;
    TIPFilter back;
    back.FromHistoryItem(item);
    EXPECT_EQ(back.Code, 58);
    EXPECT_EQ(back.TextParam, "v + 1");
    EXPECT_EQ(back.GetParam(1), 1.5);
    EXPECT_EQ(back.AskOnApply, -1);
    item.ParamsMissing = false;
    back.FromHistoryItem(item);
    EXPECT_EQ(back.AskOnApply, 0);
}

TEST(FilterRecordTest, RecordBytesAreExact)
{
    TIPFilter filter;
    filter.Code = 5;
    filter.Disabled = true;
    filter.AskOnApply = -1;
    filter.SetParam(1, 1.5);
    filter.SetParam(2, kUnsetParam);
    // Four bytes of UTF-8 but two UTF-16 units, so the record must hold length 2 and four bytes of
    // text.
    filter.TextParam = "a\xE2\x82\xAC"; // "a€"
    // Text already in the stream shows that SaveToStream appends and does not overwrite.
    std::string stream = "xy";
    filter.SaveToStream(stream);

    // After the magic comes 1.5 as a little-endian double, 0x3FF8000000000000, hence F8 3F at its
    // end, and then the unset value of P2.
    std::string expected = "xy" + Bytes({0xC0, 0x1A, 0xC0, 0x0A, 0, 0,    0,    0,    0,    0,
                                         0xF8, 0x3F, 0,    0,    0, 0x56, 0x34, 0x6F, 0x9D, 0xC1});
    // P3 to P16 were not set and hold the 0.0 of a new filter.
    expected += std::string(14 * 8, '\0');
    // Code 5 with 1 in its third byte for a disabled step, AskOnApply -1 as four FF bytes, the
    // disabled word 1, the length 2, then 'a' and U+20AC with the low byte first.
    expected += Bytes({5, 0, 1, 0, 0xFF, 0xFF, 0xFF, 0xFF, 1, 0, 0, 0, 2, 0, 0, 0, 'a', 0, 0xAC, 0x20});
    EXPECT_EQ(stream, expected);

    TIPFilter back;
    // Reading starts behind the "xy" prefix and must move the position to the end of the record.
    size_t position = 2;
    EXPECT_EQ(back.LoadFromStream(stream, position), TFilterRecordRead::Complete);
    EXPECT_EQ(position, stream.size());
    std::string again;
    back.SaveToStream(again);
    // Saving what was loaded gives the same bytes again, so no field is lost on the way.
    EXPECT_EQ(again, stream.substr(2));
    EXPECT_EQ(back.TextParam, filter.TextParam);
}

TEST(FilterRecordTest, CodeWordAndDisabledWordAreReadApart)
{
    struct Case
    {
        // The first byte is the code and the second sets Cancelled. The third is written for a
        // disabled step but does not decide Disabled when read; the separate disabled word does.
        std::initializer_list<int> codeWord;
        int32_t disabledWord;
        int expectedCode;
        bool expectedDisabled;
        bool expectedCancelled;
    };
    // In the first row the bytes 5, 0, 1, 0 make 65541 as one number, yet the code must be 5. In
    // the last row the second byte makes Cancelled true, while the disabled word 2 leaves Disabled
    // false.
    const Case cases[] = {
        {{5, 0, 1, 0}, 1, 5, true, false},     // a disabled step, the word as a number far above 107
        {{5, 0, 1, 0}, 0, 5, false, false},    // the flag byte alone does not disable
        {{120, 0, 0, 0}, 0, 60, false, false}, // unknown codes read as "<Other>"
        {{107, 1, 0, 0}, 2, 107, false, true}, // only a disabled word of 1 disables
    };
    for (const Case& c : cases) {
        TIPFilter filter;
        size_t position = 0;
        const std::string record = Record(c.codeWord, 0, c.disabledWord, 0);
        EXPECT_EQ(filter.LoadFromStream(record, position), TFilterRecordRead::Complete);
        EXPECT_EQ(filter.Code, c.expectedCode);
        EXPECT_EQ(filter.Disabled, c.expectedDisabled);
        EXPECT_EQ(filter.Cancelled, c.expectedCancelled);
        // The last parameter stands for the rest: it has its value only if all sixteen doubles
        // were read at the right offsets.
        EXPECT_EQ(filter.GetParam(16), 2.0);
        EXPECT_EQ(position, TIPFilter::kRecordHeaderSize);
    }
}

TEST(FilterRecordTest, AWrongMagicClearsAndConsumesFourBytes)
{
    TIPFilter filter;
    filter.Code = 77;
    filter.TextParam = "kept?";
    // The first four bytes differ from the magic in the last byte alone, and a valid record
    // follows directly.
    const std::string stream = Bytes({0xC0, 0x1A, 0xC0, 0x0B}) + Record({3, 0, 0, 0}, 0, 0, 0);
    size_t position = 0;
    EXPECT_EQ(filter.LoadFromStream(stream, position), TFilterRecordRead::WrongMagic);
    EXPECT_EQ(position, 4u);
    // The filter is cleared as by Clear, which keeps the code and resets parameters and text.
    EXPECT_EQ(filter.Code, 77);
    EXPECT_EQ(filter.GetParam(1), kUnsetParam);
    EXPECT_EQ(filter.TextParam, kVoidText);
    // The bytes after it read as the next record.
    EXPECT_EQ(filter.LoadFromStream(stream, position), TFilterRecordRead::Complete);
    EXPECT_EQ(filter.Code, 3);
}

TEST(FilterRecordTest, ATextLengthOutOfRangeEndsTheRecordAndKeepsTheText)
{
    // The closest values outside the accepted lengths of 0 to 10000.
    for (const int32_t n : {-1, 10001}) {
        TIPFilter filter;
        filter.TextParam = "before";
        const std::string stream = Record({2, 0, 0, 0}, 0, 0, n, "zz");
        size_t position = 0;
        EXPECT_EQ(filter.LoadFromStream(stream, position), TFilterRecordRead::Complete) << n;
        // The "zz" is not consumed: reading stops at the end of the header, with the code already
        // taken over.
        EXPECT_EQ(position, TIPFilter::kRecordHeaderSize);
        EXPECT_EQ(filter.TextParam, "before");
        EXPECT_EQ(filter.Code, 2);
    }
}

TEST(FilterRecordTest, ARecordCutShortKeepsTheFieldsNotReached)
{
    // 152 bytes: the header of 148 and two UTF-16 units.
    const std::string whole = Record({9, 0, 0, 0}, -1, 1, 2, Bytes({'o', 0, 'k', 0}));
    struct Case
    {
        size_t length;
        int expectedCode;
        int32_t expectedAsk;
        std::string expectedText;
    };
    // Fields are stored as they are read. At 140 bytes the code word at 132 and AskOnApply at 136
    // are complete, so both are new. At 150 one of the two text units is there, but the old text
    // stays whole.
    const Case cases[] = {
        {2, 44, 0, "old"},   // inside the magic
        {100, 44, 0, "old"}, // inside the parameters
        {140, 9, -1, "old"}, // before the disabled word
        {150, 9, -1, "old"}, // inside the text
        {whole.size(), 9, -1, "ok"},
    };
    for (const Case& c : cases) {
        TIPFilter filter;
        filter.Code = 44;
        filter.TextParam = "old";
        size_t position = 0;
        const TFilterRecordRead read =
            filter.LoadFromStream(std::string_view(whole).substr(0, c.length), position);
        EXPECT_EQ(read, c.length == whole.size() ? TFilterRecordRead::Complete : TFilterRecordRead::CutShort)
            << c.length;
        EXPECT_EQ(filter.Code, c.expectedCode) << c.length;
        EXPECT_EQ(filter.AskOnApply, c.expectedAsk) << c.length;
        EXPECT_EQ(filter.TextParam, c.expectedText) << c.length;
        // A failed read must not move the position past the data that exists.
        EXPECT_LE(position, c.length);
    }
}

// Text written into a record and read back.
std::string ThroughARecord(const std::string& text)
{
    // Uses EXPECT rather than ASSERT because the fatal assertions of googletest work only in
    // functions that return void.
    TIPFilter filter;
    filter.TextParam = text;
    std::string stream;
    filter.SaveToStream(stream);
    TIPFilter back;
    size_t position = 0;
    EXPECT_EQ(back.LoadFromStream(stream, position), TFilterRecordRead::Complete);
    EXPECT_EQ(position, stream.size());
    return back.TextParam;
}

TEST(FilterRecordTest, LongTextsAreCutAtTenThousandUnitsWithoutSplittingACharacter)
{
    TIPFilter filter;
    // 12000 units, 2000 over the limit, each one byte in UTF-8 and two bytes in the record.
    filter.TextParam = std::string(11999, 'b') + "c";
    std::string stream;
    filter.SaveToStream(stream);
    EXPECT_EQ(stream.size(), TIPFilter::kRecordHeaderSize + 20000);
    // The length field holds the count after cutting: 0x2710 is 10000, low byte first.
    EXPECT_EQ(stream.substr(144, 4), Bytes({0x10, 0x27, 0, 0}));
    EXPECT_EQ(ThroughARecord(filter.TextParam), std::string(10000, 'b'));
    // A character outside the basic plane whose pair would straddle the cut
    // is left out whole; one that ends at the cut is kept.
    const std::string beyondThePlane = "\xF0\x9F\x98\x80";
    // The character is four bytes in UTF-8 and a pair of units in UTF-16. After 9999 letters the
    // pair would need units 10000 and 10001, so it is dropped and 9999 units remain.
    EXPECT_EQ(ThroughARecord(std::string(9999, 'b') + beyondThePlane), std::string(9999, 'b'));
    // After 9998 letters the pair fills units 9999 and 10000 exactly, so nothing is cut.
    EXPECT_EQ(ThroughARecord(std::string(9998, 'b') + beyondThePlane),
              std::string(9998, 'b') + beyondThePlane);
}

} // namespace filter_record_test
} // namespace ov::test
