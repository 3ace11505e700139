/*
 * Checks the script engine's data classes directly, without compiling or running a script.
 * Variables live in numbered heap slots found by name, values pass over a bounded stack, arrays
 * hang on variables, and labels map names to addresses. Most tests build one object and carry its
 * state from check to check, so the slot numbers and counts expected late in a test depend on each
 * earlier call. Limits and bad arguments are checked through the exact text of the exception.
 */
#include "script/ScriptNames.h"
#include "script/ScriptText.h"
#include "script/ScriptTextLine.h"
#include "script/TIBasicArray.h"
#include "script/TLabelMapper.h"
#include "script/TVariableHeap.h"
#include "script/TVariableStack.h"
#include "vcl/EOrvetica.h"

#include <gtest/gtest.h>

#include <string>

namespace ov {
namespace {

// Passes only if the call throws EOrvetica with exactly this text. An exception of another type is
// not caught here and reaches the test framework, which fails the test.
void ExpectThrows(auto&& call, const std::string& message)
{
    try {
        call();
        ADD_FAILURE() << "no error, expected " << message;
    } catch (const EOrvetica& e) {
        EXPECT_EQ(e.what(), message);
    }
}

TEST(ScriptHeap, StartsWithTheNullSlotAndTheTwoResultSlots)
{
    TVariableHeap heap;
    EXPECT_EQ(heap.Count, 3);
    EXPECT_EQ(heap.Name(0), u".LE. NULL");
    EXPECT_EQ(heap.Name(1), u".USERFUNCRET.1");
    EXPECT_EQ(heap.Name(2), u".USERFUNCRET.2");
    EXPECT_EQ(heap.Items[1].Tag, vtUndefined);
    // Three slots exist, so index 3 is just past the end. An index out of range yields slot 0
    // itself instead of an error, which the comparison of addresses proves.
    EXPECT_EQ(&heap.GetItem(3), &heap.GetItem(0));
    EXPECT_EQ(&heap.GetItem(-1), &heap.GetItem(0));
}

TEST(ScriptHeap, IndexOfPrefersTheExactNameElseTheLastOtherCase)
{
    TVariableHeap heap;
    heap.AddString(u".LS. Ab", u"Ab");
    heap.AddString(u".LS. aB", u"aB");
    heap.AddString(u".LS. AB", u"AB");
    EXPECT_EQ(heap.Count, 6);
    // The three names differ only in case and sit in slots 3, 4 and 5. An exact match gives 4;
    // ".LS. ab" matches none exactly, so the last of them, 5, is taken. An unknown name gives 0,
    // the null slot, so 0 doubles as "not found".
    EXPECT_EQ(heap.IndexOf(u".LS. aB"), 4);
    EXPECT_EQ(heap.IndexOf(u".LS. ab"), 5);
    EXPECT_EQ(heap.IndexOf(u"missing"), 0);
    EXPECT_TRUE(heap.Exists(u".LS. AB"));
    EXPECT_FALSE(heap.Exists(u".LS. ab"));
    EXPECT_TRUE(heap.ExistsText(u".ls. ab"));
    // Strings present exactly, and other values present in any case, are kept.
    heap.AddString(u".LS. AB", u"other");
    heap.AddNumber(u"X", 1);
    heap.AddNumber(u"x", 2);
    heap.AddVariable(u"x");
    heap.AddBoolean(u"X", true);
    // Six slots were taken before, and only X, in slot 6, is new. The later x and X are dropped
    // whatever their kind, so the value stays 1.
    EXPECT_EQ(heap.Count, 7);
    EXPECT_EQ(heap.Items[6].Value, 1);
}

TEST(ScriptHeap, ASubroutineTakesTheNameFromAnEarlierVariable)
{
    TVariableHeap heap;
    heap.AddVariable(u"Count");
    heap.AddSubroutine(u"count", 2);
    // The variable's slot is renamed, not removed, so the indexes of other slots do not shift. The
    // subroutine gets a fresh slot, 4, and the old one can still be found under its new name.
    EXPECT_EQ(heap.Name(3), u".DELETED.");
    EXPECT_EQ(heap.IndexOf(u"COUNT"), 4);
    EXPECT_EQ(heap.Items[4].Tag, vtSubroutine);
    EXPECT_EQ(heap.Items[4].Value, 2);
    EXPECT_EQ(heap.IndexOf(u".DELETED."), 3);

    // Renamed slots keep their order among the slots of their new name.
    heap.AddVariable(u"a");
    heap.AddVariable(u"b");
    heap.AddSubroutine(u"b", 0);
    heap.AddSubroutine(u"A", 1);
    // The variables a and b held slots 5 and 6, and the subroutines b and A took 7 and 8. Slot 6
    // was renamed before slot 5, yet the lookup in another case gives 6: the highest slot counts,
    // not the latest renaming.
    EXPECT_EQ(heap.Name(5), u".DELETED.");
    EXPECT_EQ(heap.Name(6), u".DELETED.");
    EXPECT_EQ(heap.IndexOf(u".deleted."), 6);
    EXPECT_EQ(heap.IndexOf(u"a"), 8);
    EXPECT_EQ(heap.IndexOf(u"B"), 7);
    // A subroutine takes the name from an earlier subroutine too. Slot 4 is renamed and the new
    // one is slot 9, while the lookup of the deleted name still gives 6.
    heap.AddSubroutine(u"count", 0);
    EXPECT_EQ(heap.Name(4), u".DELETED.");
    EXPECT_EQ(heap.IndexOf(u"count"), 9);
    EXPECT_EQ(heap.IndexOf(u".deleted."), 6);
}

// Thousands of names share the lookup table as it grows; names taken by
// subroutines leave their variable slots for the subroutines' own, and every
// other name stays where it was.
TEST(ScriptHeap, EveryNameIsFoundAmongThousandsAfterSubroutinesTookSomeOfThem)
{
    TVariableHeap heap;
    constexpr int kNames = 5000;
    const auto name = [](char16_t first, int i) {
        std::u16string text(1, first);
        for (const char c : std::to_string(i))
            text += static_cast<char16_t>(c);
        return text;
    };
    for (int i = 0; i < kNames; ++i)
        heap.AddVariable(name(u'v', i));
    // Every third name is taken, written with a capital V, so the variable is found only by
    // ignoring case.
    for (int i = 0; i < kNames; i += 3)
        heap.AddSubroutine(name(u'V', i), 0);
    for (int i = 0; i < kNames; ++i) {
        const int32_t index = heap.IndexOf(name(u'v', i));
        // Slot 0 means not found, and the checks below would then describe the null slot, so the
        // test stops here.
        ASSERT_NE(index, 0) << i;
        EXPECT_TRUE(SameTextAscii(heap.Name(index), name(u'v', i))) << i;
        EXPECT_EQ(heap.Items[static_cast<size_t>(index)].Tag, i % 3 == 0 ? vtSubroutine : vtUndefined) << i;
    }
    EXPECT_EQ(heap.Name(heap.IndexOf(u".DELETED.")), u".DELETED.");
}

TEST(ScriptHeap, HoldsAtMostAMillionSlots)
{
    TVariableHeap heap;
    std::u16string name = u"v";
    // The count starts at 3 because the reserved slots are part of the limit. The two characters
    // after "v" are the remainder and quotient of i by 20000, so no name repeats; i = 20003 gives
    // offsets 3 and 1. A repeated name would add no slot and leave the heap short of its limit.
    for (int32_t i = heap.Count; i < TVariableHeap::kMaxSlots; ++i)
        heap.AddNumber(name + std::u16string(1, static_cast<char16_t>(0x4E00 + i % 20000)) +
                           std::u16string(1, static_cast<char16_t>(0x4E00 + i / 20000)),
                       i);
    EXPECT_EQ(heap.Count, TVariableHeap::kMaxSlots);
    ExpectThrows([&] { heap.AddVariable(u"more"); }, "Too many variables");
    heap.Reset();
    EXPECT_EQ(heap.Count, 3);
}

TEST(ScriptHeap, VariableValueText)
{
    TVariableHeap heap;
    heap.AddNumber(u"n", 3.5);
    heap.AddBoolean(u"b", true);
    heap.AddString(u"s", u"M 31 \u00e4");
    heap.AddVariable(u"u");
    heap.AddVariable(u"a");
    TVariable& a = heap.GetItem(heap.IndexOf(u"a"));
    a.SetArray(NewBasicArray());
    a.Arr->SetSize(2, -1);
    a.Arr->Item(0)->SetNumber(1);
    bool found = false;
    // The lookup ignores case, and the value has six decimals, unlike the shorter form that
    // ScriptNumberText gives.
    EXPECT_EQ(VariableValueText(heap, "N", found), "3.500000");
    EXPECT_TRUE(found);
    EXPECT_EQ(VariableValueText(heap, "b", found), "True");
    EXPECT_EQ(VariableValueText(heap, "s", found), "M 31 \u00e4");
    EXPECT_EQ(VariableValueText(heap, "a", found), "{ 1 ? }");
    // A variable without a value and an unknown name both give empty text; only the flag tells
    // them apart.
    EXPECT_EQ(VariableValueText(heap, "u", found), "");
    EXPECT_TRUE(found);
    EXPECT_EQ(VariableValueText(heap, "nothing", found), "");
    EXPECT_FALSE(found);
}

TEST(ScriptStack, HoldsTwoHundredValues)
{
    TVariableStack stack;
    for (int i = 0; i < TVariableStack::kMaxStackValues; ++i)
        stack.PushNumber(i);
    ExpectThrows([&] { stack.PushNumber(1); }, "Stack overflow");
    EXPECT_EQ(stack.Count, 200);
    // Peek counts from the top: 0 is the last value pushed and 199 the first. Going deeper gives
    // an item tagged vtNone, not an exception.
    EXPECT_EQ(stack.Peek(0)->Value, 199);
    EXPECT_EQ(stack.Peek(199)->Value, 0);
    EXPECT_EQ(stack.Peek(200)->Tag, vtNone);
    stack.Clear();
    EXPECT_TRUE(stack.IsEmpty());
    stack.PushNumber(1);
    TVariable* left = nullptr;
    TVariable* right = nullptr;
    // With one value on the stack the call must fail without consuming it, since that same 1 is
    // the left operand below.
    ExpectThrows([&] { stack.PopOperands(left, right); }, "Stack underflow");
    stack.PushSeparator(5);
    stack.PopOperands(left, right);
    EXPECT_EQ(left->Value, 1);
    EXPECT_EQ(right->Tag, vtSeparator);
    // Only the right operand leaves the stack. The left one stays on top, so PopInto next delivers
    // a number and replaces the text in the target.
    EXPECT_EQ(stack.Count, 1);
    TVariable target;
    target.SetText(u"kept");
    stack.PopInto(target);
    EXPECT_EQ(target.Tag, vtNumber);
    ExpectThrows([&] { stack.Pop(); }, "Stack underflow");
}

TEST(ScriptArray, SizeItemsAndText)
{
    // The handle keeps the array alive for as long as the plain reference below is used.
    const IBasicArray held = NewBasicArray();
    TIBasicArray& array = *held;
    array.SetSize(3, 7);
    EXPECT_EQ(array.Owner, 7);
    array.Item(0)->SetNumber(1);
    array.SetSize(5, 7);
    EXPECT_EQ(array.Count(), 5);
    EXPECT_EQ(array.Item(0)->Value, 1);
    EXPECT_EQ(array.Item(4)->Tag, vtUndefined);
    // The message counts from 1 while Item counts from 0, so index 5 is reported as 6 and -1 as 0.
    ExpectThrows([&] { array.Item(5); }, "Array index out of bounds: (6)");
    ExpectThrows([&] { array.Item(-1); }, "Array index out of bounds: (0)");
    array.Item(1)->SetBoolean(false);
    array.Item(2)->SetText(u"x y");
    array.Item(3)->SetArray(NewBasicArray());
    // An array inside an array is shown as {} and an item without a value as a question mark.
    EXPECT_EQ(array.AsText(), u"{ 1 False x y {} ? }");
    array.SetSize(1000000, 7);
    EXPECT_EQ(array.Count(), 1000000);
    // One item above the limit empties the array without an exception, whereas a negative size
    // throws.
    array.SetSize(1000001, 7);
    EXPECT_EQ(array.Count(), 0);
    EXPECT_EQ(array.AsText(), u"{ }");
    ExpectThrows([&] { array.SetSize(-1, 7); }, "Negative array size");
}

TEST(ScriptLabels, NamesMatchIgnoringCaseAndMayNotRepeat)
{
    TLabelMapper labels;
    EXPECT_EQ(labels.AddLabel(u"Start"), 0);
    EXPECT_EQ(labels.AddLabel(u"@f"), 1);
    EXPECT_EQ(labels.IndexOf(u"START"), 0);
    EXPECT_EQ(labels.IndexOf(u"@F"), 1);
    EXPECT_EQ(labels.IndexOf(u"other"), -1);
    // The message repeats the name as given in the failing call, and a leading @ makes it speak of
    // a subroutine.
    ExpectThrows([&] { labels.AddLabel(u"start"); }, "Duplicated label: start");
    ExpectThrows([&] { labels.AddLabel(u"@F"); }, "Duplicated subroutine: @F");
    // An address is -1 until it is set, and it can be set only once.
    EXPECT_EQ(labels.GetAddress(0), -1);
    labels.SetAddress(0, 12);
    EXPECT_EQ(labels.GetAddress(0), 12);
    ExpectThrows([&] { labels.SetAddress(0, 13); }, "Address is defined yet");
    ExpectThrows([&] { labels.SetAddress(2, 1); }, "LabelMapper SetAddress");
    ExpectThrows([&] { labels.GetAddress(-1); }, "LabelMapper GetAddress");
    for (int i = labels.Count(); i < TLabelMapper::kMaxLabels; ++i)
        labels.AddLabel(u"l" + std::u16string(1, static_cast<char16_t>(0x4E00 + i)));
    ExpectThrows([&] { labels.AddLabel(u"last"); }, "Too many labels");
}

TEST(ScriptText, HoldersOfOneTextKeepTheirOwnLength)
{
    TScriptText a(u"ab");
    TScriptText b = a;
    // Appending through one holder must not lengthen what the other sees, even though both came
    // from the same text.
    a.Append(u"c");
    EXPECT_EQ(a.View(), u"abc");
    EXPECT_EQ(b.View(), u"ab");
    // B sees less than the buffer: it copies before it appends.
    b.Append(u"x");
    EXPECT_EQ(b.View(), u"abx");
    EXPECT_EQ(a.View(), u"abc");
    // A text appended to itself.
    a.Append(a.View());
    EXPECT_EQ(a.View(), u"abcabc");
    TScriptText c = a;
    // Shortening c moves only its own end; a still shows all six characters.
    c.Truncate(2);
    EXPECT_EQ(c.View(), u"ab");
    EXPECT_EQ(a.View(), u"abcabc");
    c.Truncate(0);
    EXPECT_TRUE(c.Empty());
    EXPECT_EQ(TScriptText::FromUtf8("\xC3\xA4").View(), u"\u00e4");
    EXPECT_EQ(TScriptText(u"\u00e4").Utf8(), "\xC3\xA4");
}

TEST(ScriptText, NumbersAsTheLanguageWritesThem)
{
    // Ten significant digits are kept, the exponent has at least three digits and no plus sign,
    // and negative zero loses its sign.
    EXPECT_EQ(ScriptNumberText(1.0 / 3), "0.3333333333");
    EXPECT_EQ(ScriptNumberText(1e20), "1E020");
    EXPECT_EQ(ScriptNumberText(0.000015), "1.5E-005");
    EXPECT_EQ(ScriptNumberText(123456), "123456");
    EXPECT_EQ(ScriptNumberText(-0.0), "0");
}

TEST(ScriptTextLine, LineBreaksAndTheirPairs)
{
    struct TCase
    {
        const char16_t* Text;
        int32_t N;
        const char16_t* Line;
    };
    const TCase cases[] = {
        {u"a\r\nb", 1, u"a"},   {u"a\r\nb", 2, u"b"}, {u"a\r\nb", 3, u""},  {u"a\r\nb", 0, u""},
        {u"a\n\nb", 2, u"b"},   {u"a\r\rb", 2, u""},  {u"a\r\rb", 3, u"b"}, {u"a\n\n\nb", 2, u""},
        {u"a\n\n\nb", 3, u"b"}, {u"a\n\rb", 2, u""},  {u"abc", 1, u"abc"},  {u"", 1, u""},
        {u"a\r\n", 2, u""},     {u"x", -5, u""},
    };
    for (const TCase& c : cases)
        EXPECT_EQ(ScriptTextLine(c.Text, c.N), std::u16string_view(c.Line)) << c.N;
}

} // namespace
} // namespace ov
