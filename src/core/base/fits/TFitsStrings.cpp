/*
 * Reads and edits the cards of a FITS header, kept as text lines in lines_, which the methods
 * share. The typed getters look a card up through FindKey and decode its value by column. The
 * typed setters build the complete card and give it to StoreCard, which replaces the line found or
 * passes a new card to AddCard to stand before END. AddCard does nothing on an empty list, so
 * SetMinimal or SetImageFormat has to come first. The text importers split foreign text into lines
 * and either feed these writers or append behind freshly written structural lines.
 */
#include "base/fits/TFitsStrings.h"
#include "vcl/TextHelpers.h"

#include "vcl/EOrvetica.h"
#include "vcl/Format.h"
#include "vcl/JulianDates.h"
#include "vcl/Rounding.h"
#include "vcl/Utf8.h"

#include <algorithm>
#include <charconv>
#include <cmath>

namespace ov {

namespace {

constexpr int32_t kCardColumns = 80;
// Width of a number field. Keyword and "= " take columns 1 to 10, so a right-aligned number ends
// in column 30.
constexpr size_t kFloatColumns = 20;

size_t SkipCardDigits(std::string_view s, size_t i)
{
    while (i < s.size() && IsAsciiDigit(s[i]))
        ++i;
    return i;
}

std::string RightAligned(std::string text)
{
    // The test also protects the unsigned subtraction, which would wrap for a text longer than the
    // field; such a text is returned whole.
    if (text.size() < kFloatColumns) text.insert(0, kFloatColumns - text.size(), ' ');
    return text;
}

// The longest leading part of S that is a number. False when S does not begin
// with one (blanks aside) or it is beyond the range of a double.
bool ReadFitsLeadingNumber(std::string_view s, double& value)
{
    size_t i = 0;
    while (i < s.size() && s[i] == ' ')
        ++i;
    const size_t numberStart = i;
    if (i < s.size() && (s[i] == '+' || s[i] == '-')) ++i;
    // The mantissa is copied from behind the sign because std::from_chars rejects a leading "+";
    // the sign is applied at the end. "-1.5D3 x" is converted as "1.5E3" to 1500 and returned as
    // -1500.
    const size_t mantissaStart = i;
    size_t stop = SkipCardDigits(s, i);
    size_t digits = stop - i;
    if (stop < s.size() && s[stop] == '.') {
        const size_t fractionEnd = SkipCardDigits(s, stop + 1);
        digits += fractionEnd - stop - 1;
        stop = fractionEnd;
    }
    // Digits on either side of the point count together, so ".5" and "5." pass while "-" or "."
    // alone fails. Passing also proves that s[numberStart] exists for the sign test below.
    if (digits == 0) return false;
    std::string number(s.substr(mantissaStart, stop - mantissaStart));
    if (stop < s.size() && (s[stop] == 'E' || s[stop] == 'e' || s[stop] == 'D' || s[stop] == 'd')) {
        size_t e = stop + 1;
        if (e < s.size() && (s[e] == '+' || s[e] == '-')) ++e;
        const size_t exponentEnd = SkipCardDigits(s, e);
        // The exponent is taken only when it has digits, so "2E" or "2 D" still reads as 2. A "D"
        // is rewritten as "E", the only exponent letter std::from_chars knows.
        if (exponentEnd > e) {
            number += 'E';
            number.append(s.substr(stop + 1, exponentEnd - stop - 1));
            stop = exponentEnd;
        }
    }
    double magnitude = 0.0;
    const auto r = std::from_chars(number.data(), number.data() + number.size(), magnitude);
    // On failure the caller's value stays untouched; FitsParseNumber is the one that sets it to 0.
    if (r.ec != std::errc()) return false;
    value = s[numberStart] == '-' ? -magnitude : magnitude;
    return true;
}

// A string value as a card holds it from column 12: every apostrophe doubled,
// and cut (never inside a doubled pair) so that the closing apostrophe still
// stands within column 80.
std::string QuotedValue(std::string_view value)
{
    // Columns 12 to 79 hold the text, 68 in all, which leaves column 80 for the closing
    // apostrophe.
    constexpr size_t kValueColumns = kCardColumns - 12;
    std::string quoted;
    size_t columns = 0;
    for (size_t pos = 0; pos < value.size();) {
        const size_t start = pos;
        const char32_t ch = Utf8Next(value, pos);
        const size_t width = ch == U'\'' ? 2 : 1;
        // The width is tested before anything is appended, so a doubled apostrophe that needs
        // columns 68 and 69 of the field is left out whole. Half a pair would read back as the
        // closing apostrophe.
        if (columns + width > kValueColumns) break;
        quoted.append(value.substr(start, pos - start));
        if (ch == U'\'') quoted += '\'';
        columns += width;
    }
    return quoted;
}

// The card cut to 80 columns: a comment that does not fit loses its end.
std::string CutToCard(std::string card)
{
    // The limit counts code points but resize needs bytes, so the offset is converted first and no
    // multi-byte character is split.
    card.resize(Utf8Offset(card, kCardColumns));
    return card;
}

} // namespace

std::string FitsKeyword8(std::string_view keyword)
{
    std::string key(Utf8Copy(keyword, 1, 8));
    // The copy above has at most eight characters, so the subtraction cannot go below zero.
    key.append(8 - Utf8Length(key), ' ');
    return key;
}

std::string FitsFormatInt(int32_t value)
{
    return RightAligned(std::to_string(value));
}

std::string FitsFormatFloat(double value)
{
    // Catches negative zero too, which compares equal to 0.0 and so loses its sign.
    if (value == 0.0) return RightAligned("0.0");
    const double magnitude = std::fabs(value);
    if (magnitude >= 0.0001 && magnitude < 1e9) {
        // With seven digits before the point, as in 2460000.5, 13 significant digits would leave
        // six decimals and 15 leave eight. An integer result such as "30" becomes "30.0" below,
        // which marks the card as a float.
        std::string text = vcl::Format(magnitude < 1e6 ? "%.13g" : "%.15g", {value});
        if (text.find_first_of(".E") == std::string::npos) text += ".0";
        return RightAligned(std::move(text));
    }
    return vcl::Format("%20.13e", {value});
}

bool FitsParseNumber(std::string_view text, double& value, int32_t startColumn)
{
    // Reading up to the first character that does not fit and keeping the
    // number before it is what lets "1.5E3 / comment" read as 1500.
    const std::string_view s = text.substr(Utf8Offset(text, startColumn > 1 ? startColumn - 1 : 0));
    if (ReadFitsLeadingNumber(s, value)) return true;
    value = 0.0;
    return false;
}

bool FitsIsEndCard(std::string_view line)
{
    return line == "END" || line.starts_with("END ") || line.starts_with(" END ");
}

void ClampDouble(double& value, double lo, double hi)
{
    if (value > hi) value = hi;
    if (value < lo) value = lo;
}

int32_t TruncClamped(double value)
{
    // NaN passes through ClampDouble unchanged because both comparisons are false, and converting
    // it to an integer is undefined, so it is dealt with first.
    if (std::isnan(value)) return 0;
    ClampDouble(value, -2147483647.0, 2147483647.0);
    return static_cast<int32_t>(value);
}

// --- The list of lines ---

void TFitsStrings::CheckIndex(int32_t index, int32_t limit) const
{
    if (index < 0 || index > limit) throw EOrvetica(vcl::Format("List index out of bounds (%d)", {index}));
}

const std::string& TFitsStrings::Get(int32_t index) const
{
    // On an empty list the limit is -1, so every index raises.
    CheckIndex(index, Count() - 1);
    return lines_[index];
}

void TFitsStrings::Put(int32_t index, std::string line)
{
    CheckIndex(index, Count() - 1);
    lines_[index] = std::move(line);
}

void TFitsStrings::Add(std::string line)
{
    lines_.push_back(std::move(line));
}

void TFitsStrings::Insert(int32_t index, std::string line)
{
    CheckIndex(index, Count());
    lines_.insert(lines_.begin() + index, std::move(line));
}

void TFitsStrings::Delete(int32_t index)
{
    CheckIndex(index, Count() - 1);
    lines_.erase(lines_.begin() + index);
}

void TFitsStrings::Move(int32_t curIndex, int32_t newIndex)
{
    CheckIndex(curIndex, Count() - 1);
    // NewIndex is checked against the list before the removal. Afterwards it is at most the
    // shortened size, which insert accepts as the end: Move(0, 2) on A, B, C gives B, C, A.
    CheckIndex(newIndex, Count() - 1);
    if (curIndex == newIndex) return;
    std::string line = std::move(lines_[curIndex]);
    lines_.erase(lines_.begin() + curIndex);
    lines_.insert(lines_.begin() + newIndex, std::move(line));
}

int32_t TFitsStrings::IndexOfName(std::string_view name) const
{
    for (size_t i = 0; i < lines_.size(); ++i) {
        const std::string& line = lines_[i];
        const size_t equals = line.find('=');
        // The blanks before "=" take part in the comparison. FindKey passes a name padded to
        // eight, so "GAIN    =" is found and "GAIN =" is not.
        if (equals != std::string::npos &&
            SameTextIgnoringCase(std::string_view(line).substr(0, equals), name))
            return static_cast<int32_t>(i);
    }
    return -1;
}

int32_t TFitsStrings::FindKey(std::string_view keyword) const
{
    return IndexOfName(FitsKeyword8(keyword));
}

// --- Reading values ---

bool TFitsStrings::HasKey(std::string_view keyword) const
{
    return FindKey(keyword) >= 0;
}

double TFitsStrings::GetFloat(std::string_view keyword, bool& found) const
{
    const int32_t i = FindKey(keyword);
    found = i >= 0;
    double value = 0.0;
    // A card without a number leaves found true and the value 0.0, so a caller cannot tell it from
    // a real zero by found alone.
    if (found) FitsParseNumber(lines_[i], value, 10);
    return value;
}

int32_t TFitsStrings::GetInteger(std::string_view keyword) const
{
    bool found = false;
    return RoundClamped(GetFloat(keyword, found));
}

std::string TFitsStrings::GetString(std::string_view keyword, bool& found) const
{
    const int32_t i = FindKey(keyword);
    found = i >= 0;
    if (!found) return {};
    // A doubled apostrophe stands for one; a single one closes the text.
    const std::string_view text = Utf8Copy(lines_[i], 12, kCardColumns - 11);
    std::string value;
    for (size_t at = 0; at < text.size(); ++at) {
        // Working on bytes is sound here, since an apostrophe byte never occurs inside a
        // multi-byte UTF-8 character. The text "it''s' / note" yields "it's" and stops at the
        // single apostrophe.
        if (text[at] == '\'') {
            if (at + 1 >= text.size() || text[at + 1] != '\'') break;
            ++at;
        }
        value += text[at];
    }
    return std::string(TrimRightText(value));
}

std::string TFitsStrings::GetRawValue(std::string_view keyword, bool& found) const
{
    const int32_t i = FindKey(keyword);
    found = i >= 0;
    if (!found) return {};
    std::string value(Utf8Copy(lines_[i], 11, kCardColumns - 10));
    for (char& c : value)
        if (c == '\'') c = ' ';
    return std::string(TrimText(value));
}

bool TFitsStrings::IsStringCard(std::string_view keyword) const
{
    const int32_t i = FindKey(keyword);
    return i >= 0 && Utf8Length(lines_[i]) > 11 && Utf8Copy(lines_[i], 11, 1) == "'";
}

std::string TFitsStrings::GetValueText(std::string_view keyword) const
{
    const int32_t i = FindKey(keyword);
    if (i < 0) return "?";
    bool found = false;
    // Only columns 10 and 11 are examined, so an apostrophe in the inline comment of a numeric
    // card does not turn it into a string card.
    if (Utf8Copy(lines_[i], 10, 2).find('\'') != std::string_view::npos)
        return std::string(TrimText(GetString(keyword, found)));
    return vcl::FloatToStr(GetFloat(keyword, found));
}

// --- Writing cards ---

void TFitsStrings::StoreCard(int32_t index, std::string card, bool overwrite)
{
    // An existing card with overwrite false is left as it is, and the new text is dropped without
    // notice.
    if (index < 0)
        AddCard(card);
    else if (overwrite)
        lines_[index] = std::move(card);
}

void TFitsStrings::SetString(std::string_view keyword, std::string_view value, bool overwrite)
{
    std::string card = FitsKeyword8(keyword) + "= '" + QuotedValue(value) + "' ";
    // A full-length value ends with its apostrophe in column 80; the blank after it would be
    // column 81 and is cut off here.
    StoreCard(FindKey(keyword), CutToCard(std::move(card)), overwrite);
}

void TFitsStrings::SetStringIfAny(std::string_view keyword, std::string_view value)
{
    const std::string_view trimmed = TrimText(value);
    if (!trimmed.empty()) SetString(keyword, trimmed, true);
}

void TFitsStrings::SetStringComment(std::string_view keyword, std::string_view value,
                                    std::string_view comment)
{
    std::string card = FitsKeyword8(keyword) + "= '" + QuotedValue(value) + '\'';
    if (!comment.empty()) {
        const size_t length = Utf8Length(card);
        // Padding to 30 puts the slash in column 32, the same place it gets behind a 20-column
        // number. Longer values push it to the right.
        if (length < 30) card.append(30 - length, ' ');
        card += " / ";
        card.append(comment);
    }
    StoreCard(FindKey(keyword), CutToCard(std::move(card)), true);
}

void TFitsStrings::SetInteger(std::string_view keyword, int32_t value, bool overwrite)
{
    StoreCard(FindKey(keyword), FitsKeyword8(keyword) + "= " + FitsFormatInt(value), overwrite);
}

void TFitsStrings::SetIntegerComment(std::string_view keyword, int32_t value, std::string_view comment)
{
    std::string card = FitsKeyword8(keyword) + "= " + FitsFormatInt(value);
    if (!comment.empty()) {
        card += " / ";
        card.append(comment);
    }
    StoreCard(FindKey(keyword), CutToCard(std::move(card)), true);
}

void TFitsStrings::SetFloat(std::string_view keyword, double value, bool overwrite)
{
    if (!std::isfinite(value)) return;
    StoreCard(FindKey(keyword), FitsKeyword8(keyword) + "= " + FitsFormatFloat(value), overwrite);
}

void TFitsStrings::SetFloatComment(std::string_view keyword, double value, std::string_view comment)
{
    if (!std::isfinite(value)) return;
    std::string card = FitsKeyword8(keyword) + "= " + FitsFormatFloat(value);
    if (!comment.empty()) {
        card += " / ";
        card.append(comment);
    }
    StoreCard(FindKey(keyword), CutToCard(std::move(card)), true);
}

void TFitsStrings::SetDateComment(std::string_view keyword, double dateTime, std::string_view comment)
{
    SetStringComment(keyword, vcl::FormatDateTime("yyyy-mm-dd'T'hh:nn:ss.zzz", dateTime), comment);
}

void TFitsStrings::SetDateObsFromJD(double julianDate, std::string_view comment)
{
    SetDateComment("DATE-OBS", JulianToDateTime(julianDate), comment);
}

// --- Whole cards and the list ---

void TFitsStrings::AddCard(std::string_view card)
{
    if (lines_.empty()) return;
    // The old END has to go before the card is appended, otherwise the new card would stand behind
    // it. Only the last END is removed, so one further up stays.
    DeleteEndCards(false);
    lines_.emplace_back(card);
    lines_.emplace_back("END");
}

void TFitsStrings::PutCard(std::string_view card)
{
    const int32_t i = IndexOfName(Utf8Copy(card, 1, 8));
    if (i >= 0)
        lines_[i] = std::string(card);
    else
        AddCard(card);
}

void TFitsStrings::CloseWithEnd()
{
    if (lines_.empty()) return;
    DeleteEndCards(true);
    lines_.emplace_back("END ");
}

void TFitsStrings::DeleteEndCards(bool all)
{
    // Walking backwards keeps the remaining indexes valid after an erase.
    for (size_t i = lines_.size(); i-- > 0;) {
        if (FitsIsEndCard(lines_[i])) {
            lines_.erase(lines_.begin() + static_cast<ptrdiff_t>(i));
            if (!all) break;
        }
    }
    // Only blank lines at the end of the list go; those between cards are kept.
    while (!lines_.empty() && IsBlankText(lines_.back()))
        lines_.pop_back();
}

void TFitsStrings::DeleteEmptyLines()
{
    std::erase_if(lines_, [](const std::string& line) { return line.empty(); });
}

void TFitsStrings::DeleteKey(std::string_view keyword)
{
    const int32_t i = FindKey(keyword);
    if (i >= 0) lines_.erase(lines_.begin() + i);
}

bool TFitsStrings::RenameKey(std::string_view oldKeyword, std::string_view newKeyword)
{
    const int32_t i = FindKey(oldKeyword);
    if (i < 0) return false;
    // Everything from column 9 on, the "=" included, is carried over unchanged, so value and
    // comment keep their columns.
    lines_[i] = FitsKeyword8(newKeyword) + std::string(Utf8Copy(lines_[i], 9, lines_[i].size()));
    return true;
}

void TFitsStrings::AddComment(std::string_view text)
{
    AddCard("COMMENT " + std::string(Utf8Copy(text, 1, 72)));
}

void TFitsStrings::AddHistory(std::string_view text)
{
    AddCard("HISTORY " + std::string(Utf8Copy(text, 1, 72)));
}

// --- Structural cards ---

void TFitsStrings::SetMinimal()
{
    lines_ = {"SIMPLE  =                    T", "BITPIX  =                   32",
              "NAXIS   =                    2", "NAXIS1  =                    0",
              "NAXIS2  =                    0", "END"};
}

void TFitsStrings::SetImageFormat(int32_t width, int32_t height, int32_t bitpix, bool colour)
{
    // Six lines are the least that is needed: if removing NAXIS3 leaves five, the insert at 5 is
    // still allowed and indexes 1 to 4 exist for the direct writes below.
    if (Count() < 6) SetMinimal();
    DeleteKey("NAXIS3");
    if (colour) Insert(5, "NAXIS3  = " + FitsFormatInt(3));
    // The first five lines are the program's own structural cards, so they
    // are written without looking at what stood there.
    lines_[4] = "NAXIS2  = " + FitsFormatInt(height);
    lines_[3] = "NAXIS1  = " + FitsFormatInt(width);
    lines_[2] = "NAXIS   = " + FitsFormatInt(colour ? 3 : 2);
    lines_[1] = "BITPIX  = " + FitsFormatInt(bitpix);
    // These go only after the writes by index. Deleting them earlier could shorten a six-line
    // header so far that lines_[4] no longer exists.
    DeleteKey("BZERO");
    DeleteKey("BSCALE");
    DeleteKey("ORIG_CMP");
}

void TFitsStrings::GetImageFormat(int32_t& bitpixCode, int32_t& naxis, int32_t& width, int32_t& height,
                                  double& bzero, double& bscale) const
{
    bool found = false;
    double code = GetFloat("BITPIX", found);
    double axes = GetFloat("NAXIS", found);
    double w = GetFloat("NAXIS1", found);
    double h = GetFloat("NAXIS2", found);
    // Negative codes are mapped before the clamp below, which would turn them all into 0.
    if (code == -32)
        code = 33;
    else if (code == -64)
        code = 65;
    else if (code < 0)
        code = 99;
    // A third axis of 1 or 2, or one without a card, counts as a two-dimensional image; a length
    // of 3 keeps naxis at 3, and so does NAXIS 4 with NAXIS3 = 3.
    if (axes > 2) {
        axes = 2;
        double third = GetFloat("NAXIS3", found);
        if (!found) third = 1;
        if (third > 2) axes = 3;
    }
    for (double* v : {&w, &h, &axes, &code})
        ClampDouble(*v, 0, 99999);
    width = TruncClamped(w);
    height = TruncClamped(h);
    naxis = TruncClamped(axes);
    bitpixCode = TruncClamped(code);

    bzero = 0.0;
    bscale = 1.0;
    double value = 0.0;
    int32_t i = FindKey("BZERO");
    // Parsed directly instead of through GetFloat, which gives 0.0 for a card without a number;
    // that would replace the default BSCALE of 1.
    if (i >= 0 && FitsParseNumber(lines_[i], value, 10)) bzero = value;
    i = FindKey("BSCALE");
    if (i >= 0 && FitsParseNumber(lines_[i], value, 10)) bscale = value;
}

void TFitsStrings::SetBZero(double bzero)
{
    if (lines_.empty() || !std::isfinite(bzero)) return;
    DeleteKey("BZERO");
    DeleteKey("BSCALE");
    // Computed after the two deletions because they shift lines and lower Count. With NAXIS3 at
    // index 5 the pair lands at 6 and 7, without it at 5 and 6.
    const int32_t at = std::min(HasKey("NAXIS3") ? 6 : 5, Count());
    Insert(at, "BZERO   = " + FitsFormatFloat(bzero));
    Insert(at + 1, "BSCALE  = " + FitsFormatFloat(1.0));
}

// --- Texts ---

void TFitsStrings::SetFromAssignment(std::string_view text)
{
    const size_t equals = text.find('=');
    if (equals == std::string_view::npos) {
        const std::string upper = UpperCaseAscii(text);
        const std::string_view rest = Utf8Copy(text, 9, 99);
        if (upper.starts_with("COMMENT"))
            AddComment(rest);
        else if (upper.starts_with("HISTORY"))
            AddHistory(rest);
        return;
    }
    const std::string keyword(TrimText(UpperCaseAscii(text.substr(0, equals))));
    const std::string_view value = TrimText(Utf8Copy(text.substr(equals + 1), 1, 99));
    if (value.find_first_of("'\"") != std::string_view::npos) {
        // The quotes are taken to be the first and last characters.
        const size_t last = Utf8Length(value);
        // The count leaves out both quotes: 'M31' has five characters, so three are copied from
        // the second on. A lone quote gives an empty value instead of a negative count.
        SetString(keyword, Utf8Copy(value, 2, last >= 2 ? last - 2 : 0), true);
        return;
    }
    double x = 0.0;
    if (FitsParseNumber(value, x, 1)) SetFloat(keyword, x, true);
}

void TFitsStrings::AddFromText(std::string_view text)
{
    size_t start = 0;
    for (size_t i = 0; i <= text.size(); ++i) {
        // The loop runs one step past the end so that the last line is handled without a
        // terminator. The cast keeps UTF-8 bytes above 127 from counting as negative and splitting
        // the text. A CR LF pair produces an empty line, which is skipped.
        if (i < text.size() && static_cast<unsigned char>(text[i]) >= 14) continue;
        const std::string_view line = Utf8Copy(TrimText(text.substr(start, i - start)), 1, kCardColumns);
        start = i + 1;
        if (line.empty() || FitsIsEndCard(line)) continue;
        if (line.starts_with("COMMENT"))
            AddCard(line);
        else
            PutCard(line);
    }
}

void TFitsStrings::ImportText(std::string_view text, int32_t width, int32_t height, int32_t bitpix,
                              bool colour)
{
    // The explicit length keeps the terminating zero byte in the mark; built from the literal
    // alone, the view would stop before it.
    static constexpr std::string_view kChunkMark("FITS_HEADER\0", 12);
    static constexpr std::string_view kStructural[] = {"SIMPLE", "NAXIS", "NAXIS1", "NAXIS2",
                                                       "NAXIS3", "BZERO", "BSCALE", "BITPIX"};
    SetImageFormat(width, height, bitpix, colour);
    if (text.starts_with(kChunkMark)) text.remove_prefix(kChunkMark.size());
    size_t start = 0;
    // A line is taken only when a line feed ends it.
    for (size_t lf = text.find('\n'); lf != std::string_view::npos; lf = text.find('\n', start)) {
        const std::string_view line = text.substr(start, lf - start);
        start = lf + 1;
        if (line.empty()) continue;
        const std::string key(TrimText(UpperCaseAscii(Utf8Copy(line, 1, 8))));
        // The lines are appended without looking for an earlier card of the same keyword, so
        // duplicates stay and lookups find the first.
        if (std::find(std::begin(kStructural), std::end(kStructural), key) == std::end(kStructural))
            lines_.emplace_back(line);
    }
    // The imported lines stand behind the END that SetImageFormat left and may bring their own.
    // Removing every END and adding one at the close puts the list in order.
    CloseWithEnd();
}

} // namespace ov
