/*
 * Implements the text functions of the script language on UTF-16 text, where lengths, positions
 * and codes count 16-bit units. Positions seen by scripts start at 1, with 0 for "not found", and
 * the routines convert to and from the 0-based indexes of the C++ library. Count and position
 * arguments go through ScriptToInt first, which keeps NaN and huge numbers within range. Routines
 * that can multiply the length of a text call CheckScriptTextLength. ScriptLeadingNumber is the
 * one helper also offered to other code; FnVal is a thin layer over it.
 */
#include "script/GenericFamilies.h"
#include "script/GenericSupport.h"
#include "script/ScriptText.h"
#include "script/ScriptTextLine.h"
#include "script/TBasicTokenizer.h"
#include "vcl/Format.h"

#include <algorithm>
#include <string>

namespace ov {

namespace {

using TText = std::u16string_view;

// Only the 26 ASCII letters change; accented and other letters stay. Upper and lower case differ
// in the single bit 0x20, so the same exclusive-or serves both directions: 0x41 (A) becomes 0x61
// (a).
std::u16string MapCase(TText text, char16_t from, char16_t to)
{
    std::u16string out(text);
    for (char16_t& c : out)
        if (c >= from && c <= to) c = static_cast<char16_t>(c ^ 0x20);
    return out;
}

void FnLowerCase(TFuncParams& p)
{
    p.Result->SetText(MapCase(p.Text(0), u'A', u'Z'));
}

void FnUpperCase(TFuncParams& p)
{
    p.Result->SetText(MapCase(p.Text(0), u'a', u'z'));
}

void FnTrimLeft(TFuncParams& p)
{
    TText text = p.Text(0);
    // Code 32 and everything below it is removed, so tabs, line breaks and other control
    // characters go along with blanks.
    while (!text.empty() && text.front() <= 32)
        text.remove_prefix(1);
    p.Result->SetText(text);
}

void FnTrimRight(TFuncParams& p)
{
    TText text = p.Text(0);
    while (!text.empty() && text.back() <= 32)
        text.remove_suffix(1);
    p.Result->SetText(text);
}

void FnChr(TFuncParams& p)
{
    // Only the low 16 bits count: 65601 is 65536 + 65 and gives "A", as 65 does. Going through
    // uint32_t makes negative numbers wrap in a defined way.
    const char16_t unit = static_cast<char16_t>(static_cast<uint32_t>(ScriptToInt(p.Number(0))) & 0xFFFF);
    p.Result->SetText(TText(&unit, 1));
}

void FnStrDup(TFuncParams& p)
{
    const int32_t count = ScriptToInt(p.Number(0));
    const TText text = p.Text(1);
    std::u16string out;
    if (count > 0 && !text.empty()) {
        // The length is checked before anything is allocated, and the count is widened first
        // because a 32-bit product could overflow.
        CheckScriptTextLength(static_cast<size_t>(count) * text.size());
        out.reserve(static_cast<size_t>(count) * text.size());
        for (int32_t i = 0; i < count; ++i)
            out += text;
    }
    p.Result->SetText(out);
}

void FnReplace(TFuncParams& p)
{
    const TText text = p.Text(0), from = p.Text(1), to = p.Text(2);
    // An empty search text matches at every position without moving start forward, so the loop
    // below would never end.
    if (from.empty()) {
        p.Result->SetText(text);
        return;
    }
    std::u16string out;
    size_t start = 0;
    for (size_t at = text.find(from); at != TText::npos; at = text.find(from, start)) {
        out.append(text.substr(start, at - start)).append(to);
        // The search goes on in the source text behind the match, so inserted text is never
        // searched again: replacing "a" by "aa" in "aaa" gives six letters and stops.
        start = at + from.size();
        CheckScriptTextLength(out.size());
    }
    out.append(text.substr(start));
    // The check in the loop has not seen the tail added just now.
    CheckScriptTextLength(out.size());
    p.Result->SetText(out);
}

void FnHex(TFuncParams& p)
{
    uint32_t value = static_cast<uint32_t>(ScriptToInt(p.Number(0)));
    std::u16string digits;
    // Digits come out lowest first and are put in front, with at least two of them: 10 gives "0A",
    // 256 gives "100". A negative number shows its 32-bit two's complement, so -1 gives
    // "FFFFFFFF".
    do {
        digits.insert(digits.begin(), u"0123456789ABCDEF"[value & 15]);
        value >>= 4;
    } while (value != 0 || digits.size() < 2);
    p.Result->SetText(digits);
}

void FnStr(TFuncParams& p)
{
    // A string is passed on unchanged; only other values are formatted as numbers.
    if (p.Args[0]->Tag == vtString)
        p.Result->SetText(p.Args[0]->Str);
    else
        p.Result->SetTextUtf8(ScriptNumberText(p.Number(0)));
}

// Fills the text with blanks up to width, on its left side when left is true. A longer text is not
// cut.
std::u16string Padded(TText text, int32_t width, bool left)
{
    std::u16string out(text);
    // The comparison is signed, so a negative width returns here and never reaches the cast to
    // size_t.
    if (width <= static_cast<int32_t>(text.size())) return out;
    const std::u16string blanks(static_cast<size_t>(width) - text.size(), u' ');
    return left ? blanks + out : out + blanks;
}

// Aligns the text to the left, so the blanks follow it: "ab" with 5 gives "ab" and three blanks.
void FnLeftTab(TFuncParams& p)
{
    p.Result->SetText(Padded(p.Text(0), ScriptToInt(p.Number(1)), false));
}

void FnRightTab(TFuncParams& p)
{
    p.Result->SetText(Padded(p.Text(0), ScriptToInt(p.Number(1)), true));
}

void FnLeft(TFuncParams& p)
{
    const TText text = p.Text(0);
    const int32_t n = ScriptToInt(p.Number(1));
    // The cast would turn a negative count into a huge one, so it is handled first; a count beyond
    // the end gives the whole text.
    p.Result->SetText(n <= 0 ? TText() : text.substr(0, static_cast<size_t>(n)));
}

void FnRight(TFuncParams& p)
{
    const TText text = p.Text(0);
    const size_t n = static_cast<size_t>(std::max(0, ScriptToInt(p.Number(1))));
    p.Result->SetText(n >= text.size() ? text : text.substr(text.size() - n));
}

void FnMid(TFuncParams& p)
{
    const TText text = p.Text(0);
    const int32_t start = std::max(1, ScriptToInt(p.Number(1)));
    const int32_t count = ScriptToInt(p.Number(2));
    // substr throws when its position lies beyond the end, which this test rules out. Starts below
    // 1 were raised to 1 above, and a count past the end is cut by substr: "abcdef" with 2 and 3
    // gives "bcd".
    if (count < 0 || static_cast<size_t>(start) > text.size()) {
        p.Result->SetText(TText());
        return;
    }
    p.Result->SetText(text.substr(static_cast<size_t>(start - 1), static_cast<size_t>(count)));
}

void FnFormat(TFuncParams& p)
{
    // Scripts pass the number first and the format second; FormatFloat takes them the other way
    // round.
    p.Result->SetTextUtf8(vcl::FormatFloat(p.TextUtf8(1), p.Number(0)));
}

void FnInStr(TFuncParams& p)
{
    // With three arguments the start comes first and moves the two texts along by one.
    const bool withStart = p.ArgCount == 3;
    const int32_t start = withStart ? ScriptToInt(p.Number(0)) : 1;
    const TText text = p.Text(withStart ? 1 : 0), sub = p.Text(withStart ? 2 : 1);
    size_t found = TText::npos;
    // The position found counts from the beginning of the text, not from start: 3, "banana", "an"
    // gives 4. An empty search text or a start below 1 gives 0.
    if (start > 0 && !sub.empty()) found = text.find(sub, static_cast<size_t>(start - 1));
    p.Result->SetNumber(found == TText::npos ? 0.0 : static_cast<double>(found + 1));
}

void FnInStrRev(TFuncParams& p)
{
    TText text = p.Text(0);
    const TText sub = p.Text(1);
    if (p.ArgCount == 3) {
        const int32_t limit = ScriptToInt(p.Number(2));
        // The whole match must lie within the first limit units: "banana", "an" gives 4, but with
        // a limit of 3 only "ban" is searched and the result is 2.
        if (limit > 1) text = text.substr(0, static_cast<size_t>(limit));
    }
    const size_t found = sub.empty() ? TText::npos : text.rfind(sub);
    p.Result->SetNumber(found == TText::npos ? 0.0 : static_cast<double>(found + 1));
}

void FnAsc(TFuncParams& p)
{
    const TText text = p.Text(0);
    // A character outside the basic plane gives the first half of its surrogate pair, and FnLen
    // counts it as two.
    p.Result->SetNumber(text.empty() ? 0.0 : static_cast<double>(text.front()));
}

void FnLen(TFuncParams& p)
{
    p.Result->SetNumber(static_cast<double>(p.Text(0).size()));
}

bool IsDigitUnit(char16_t c)
{
    return c >= u'0' && c <= u'9';
}

void FnVal(TFuncParams& p)
{
    p.Result->SetNumber(ScriptLeadingNumber(p.Text(0)));
}

void FnCount(TFuncParams& p)
{
    p.Result->SetNumber(ScriptTextLineCount(p.Text(0)));
}

const TBuiltinRow kStringRows[] = {
    {"lcase$|lcase", FnLowerCase, "s"},
    {"ucase$|ucase", FnUpperCase, "s"},
    {"ltrim$|ltrim", FnTrimLeft, "s"},
    {"rtrim$|rtrim", FnTrimRight, "s"},
    {"chr$|chr", FnChr, "n"},
    {"strdup", FnStrDup, "ns"},
    {"replace", FnReplace, "sss"},
    {"hex$|hex", FnHex, "n"},
    {"str$|str", FnStr, "n|s"},
    {"ltab$|ltab", FnLeftTab, "sn"},
    {"rtab$|rtab", FnRightTab, "sn"},
    {"left$|left", FnLeft, "sn"},
    {"right$|right", FnRight, "sn"},
    {"mid$|mid", FnMid, "snn"},
    {"format$|format", FnFormat, "ns"},
    {"instr", FnInStr, "ss|nss"},
    {"instrrev", FnInStrRev, "ss|ssn"},
    {"asc", FnAsc, "s", nullptr, bcNone, true},
    {"len", FnLen, "s", nullptr, bcNone, true},
    {"val", FnVal, "s", nullptr, bcNone, true},
    {"count", FnCount, "s", nullptr, bcNone, true},
};

} // namespace

double ScriptLeadingNumber(std::u16string_view text)
{
    size_t i = 0;
    while (i < text.size() && text[i] == u' ')
        ++i;
    const size_t start = i;
    if (i < text.size() && (text[i] == u'+' || text[i] == u'-')) ++i;
    const size_t digitsFrom = i;
    while (i < text.size() && IsDigitUnit(text[i]))
        ++i;
    // Digits on both sides of the point are counted together, so "5." and ".5" are numbers, while
    // a lone sign or point is not.
    size_t digits = i - digitsFrom;
    if (i < text.size() && text[i] == u'.') {
        size_t j = i + 1;
        while (j < text.size() && IsDigitUnit(text[j]))
            ++j;
        digits += j - i - 1;
        if (digits > 0) i = j;
    }
    if (digits == 0) return 0.0;
    if (i < text.size() && (text[i] == u'e' || text[i] == u'E')) {
        size_t j = i + 1;
        if (j < text.size() && (text[j] == u'+' || text[j] == u'-')) ++j;
        const size_t expFrom = j;
        while (j < text.size() && IsDigitUnit(text[j]))
            ++j;
        // An exponent is taken only when it has digits, so "12e" and "12e+" both read as 12.
        if (j > expFrom) i = j;
    }
    double value = 0.0;
    // The part passed on starts at the sign: "  -1.5e3xyz" hands over "-1.5e3" and gives -1500.
    return TryTextToNumber(text.substr(start, i - start), value) ? value : 0.0;
}

const TBuiltinFamily kGenericStringFunctions{"strings", bsGeneric, kStringRows};

} // namespace ov
