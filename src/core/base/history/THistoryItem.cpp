/*
 * Builds the display line of a history entry and converts entries to and from the one-line text
 * form. ToText takes the name from the code tables and the rest of a filter entry from
 * DescriptionText, which in turn uses ParamsText. HistoryItemToFileLine and FromFileLine must stay
 * in step: the writer's quotes, colon, mask mark and trailing code are what the reader searches
 * for. Time, DisplayText, ParamsMissing and Replayed are not written, so reading resets them.
 */
#include "base/history/THistoryItem.h"

#include "base/LineCodings.h"
#include "base/TextParsers.h"
#include "base/TimeUTC.h"
#include "vcl/Format.h"
#include "vcl/Utf8.h"

#include <algorithm>
#include <span>

namespace ov {

namespace {

constexpr size_t kDescriptionMaxChars = 200;
constexpr int32_t kEventCodeBase = 900;
// "Average", lower-cased after a binning entry that averaged.
constexpr int32_t kFilterKindAverage = 68;
constexpr int32_t kFilterKindBinning = 74;

bool HasText(const std::string& text)
{
    return !text.empty() && text != kVoidText;
}

// The file name without its folder; names from headers written on Windows
// use "\" as the separator.
std::string FileNamePart(const std::string& path)
{
    const size_t slash = path.find_last_of("/\\");
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::string LowerAscii(std::string text)
{
    for (char& ch : text)
        if (ch >= 'A' && ch <= 'Z') ch = static_cast<char>(ch - 'A' + 'a');
    return text;
}

// The text without its last character.
std::string_view AllButLastChar(std::string_view text)
{
    const size_t len = Utf8Length(text);
    return len == 0 ? text : text.substr(0, Utf8Offset(text, len - 1));
}

} // namespace

THistoryItem::THistoryItem() : Time(NowUTC() + LocalUTCOffset())
{
    // Params has no initialiser in the class, so its values would be indeterminate without this.
    Params.fill(kUnsetParam);
}

void THistoryItem::AssignTo(THistoryItem& other) const
{
    other = *this;
}

std::string THistoryItem::ParamsText() const
{
    std::string text;
    const int32_t groupStart = HistoryParamGroupStart(FilterKind);
    for (int32_t i = 0; i < kParamCount; ++i) {
        if (i == groupStart && !text.empty()) text += "  ";
        if (Params[i] == kUnsetParam) continue;
        text += vcl::FloatToStr(Params[i]);
        text += "  ";
    }
    return text;
}

std::string THistoryItem::DescriptionText() const
{
    if (FilterKind == kFilterKindBinning) {
        std::string text = vcl::Format("%.2g x %.2g", {Params[0], Params[0]});
        // Params[1] acts as a flag here and Params[0] as the factor for both axes: 2 and 1 read as
        // 2 x 2 followed by [average].
        if (Params[1] > 0.5) text += "  [" + LowerAscii(FilterKindName(kFilterKindAverage)) + "]";
        return text;
    }
    if (FilterKindIsImageOperation(FilterKind)) {
        std::string text = Text == kVoidText ? "?" : FileNamePart(Text);
        if (FilterKindDualHasParams(FilterKind)) {
            const std::string params = ParamsText();
            text += "  ";
            text += params.empty() ? "?" : params;
        }
        return text;
    }
    if (ParamsMissing) return "?";
    std::string text = ParamsText();
    if (Text != kVoidText) text += Text;
    // The limit counts characters, so it is turned into a byte offset first; cutting at byte 200
    // could split a multi-byte character.
    text.resize(Utf8Offset(text, kDescriptionMaxChars));
    // Keeps the text on one display line; CR LF becomes a bar and a blank.
    for (char& ch : text) {
        if (ch == '\r')
            ch = '|';
        else if (ch == '\n')
            ch = ' ';
    }
    return text;
}

std::string THistoryItem::ToText(int32_t index,
                                 const std::function<std::string(const std::string&)>& translate) const
{
    // Calling an empty std::function throws, so an empty one is tested for here.
    const auto tr = [&translate](const std::string& text) { return translate ? translate(text) : text; };
    std::string line;
    if (index != -1) {
        // Entries read from text have Time 0 and show their position instead: index 4 gives 05).
        if (Time > 0)
            line = " " + vcl::FormatDateTime("hh:nn:ss", Time) + "     ";
        else
            line = vcl::Format(" %.2d)      ", {index + 1});
    }
    if (FilterKind != kFilterKindOther) {
        line += tr(FilterKindName(FilterKind));
        line += "    ";
        line += DescriptionText();
    } else if (Kind == kHistoryKindFilter) {
        line += "???";
    } else {
        line += tr(HistoryKindName(Kind));
        if (HasText(Text)) line += "    " + Text;
    }
    if (Masked) {
        const size_t len = Utf8Length(line);
        // Descriptions that end in parameters already end in blanks, so one more is enough;
        // otherwise three are added.
        const bool blankBeforeLast = len >= 2 && line[Utf8Offset(line, len - 2)] == ' ';
        line += blankBeforeLast ? " [" : "   [";
        line += tr("Mask");
        line += "]";
    }
    return line;
}

bool THistoryItem::FromFileLine(std::string_view line)
{
    if (Utf8Length(line) < 7 || line.front() == '#' || line.front() == ';') return false;
    // At least 7 characters means at least 7 bytes, so codeAt is 4 or more and codeAt - 1 is a
    // valid index. The code must be the very end of the line; a trailing blank makes it no entry.
    const size_t codeAt = line.size() - 3;
    if (line[codeAt - 1] != 'A') return false;
    int32_t code = 0;
    for (const char ch : line.substr(codeAt)) {
        if (ch < '0' || ch > '9') return false;
        code = code * 10 + (ch - '0');
    }
    const bool isFilter = code < kFilterKindCount;
    if (!isFilter && (code < kEventCodeBase || code >= kEventCodeBase + kHistoryKindCount)) return false;

    // The refusals all lie above this line, which is how a rejected line leaves the entry
    // unchanged. A908 becomes Kind 8 with kFilterKindOther, A018 becomes filter kind 18.
    Kind = isFilter ? kHistoryKindFilter : static_cast<uint8_t>(code - kEventCodeBase);
    FilterKind = isFilter ? static_cast<uint8_t>(code) : kFilterKindOther;
    Time = 0.0;
    Params.fill(kUnsetParam);
    Text = kVoidText;
    DisplayText.clear();
    ParamsMissing = false;
    Replayed = false;

    std::string rest(line.substr(0, codeAt - 1));
    // The mark is written behind the text, so the last one is the entry's
    // own and a text that mentions "[Mask" stays whole.
    const size_t mask = rest.rfind("[Mask");
    Masked = mask != std::string::npos && mask >= 1;
    if (Masked) {
        const size_t close = rest.find(']', mask);
        if (close != std::string::npos) rest.erase(mask, close - mask + 1);
    }

    // Names hold neither quotes nor colons, and the colon is only written
    // when there is no text: whichever comes first says what follows, so a
    // text holding a colon (a formula, a time) reads back whole.
    const size_t colon = rest.find(':');
    const size_t quote = rest.find('"');
    if (quote != std::string::npos && (colon == std::string::npos || quote < colon)) {
        rest.erase(0, quote + 1);
        // The writer turns double quotes inside the text into single ones, so the next double
        // quote ends the text.
        const size_t close = rest.find('"');
        if (close != std::string::npos) {
            Text = DecodeLineBreaks(std::string_view(rest).substr(0, close));
            rest.erase(0, close + 1);
        } else {
            Text = DecodeLineBreaks(AllButLastChar(rest));
            rest.clear();
        }
    } else if (colon != std::string::npos) {
        rest.erase(0, colon + 1);
    } else {
        return true;
    }

    std::array<double, kParamCount> values{};
    const int32_t n = ParseNumbers(rest, values, false, false);
    // Copies just the n numbers found; the parameters after them stay kUnsetParam.
    std::copy_n(values.begin(), n, Params.begin());
    return true;
}

std::string HistoryItemToFileLine(const THistoryItem& item)
{
    const bool isEvent = item.FilterKind == kFilterKindOther;
    if (isEvent && item.Kind == kHistoryKindFilter) return {};
    const int32_t code = isEvent ? kEventCodeBase + item.Kind : item.FilterKind;
    std::string line = isEvent ? HistoryKindName(item.Kind) : FilterKindName(item.FilterKind);
    // A code without a name could not be read back.
    if (line.empty()) return {};

    const bool hasText = HasText(item.Text);
    if (hasText) {
        std::string text = EncodeLineBreaks(item.Text);
        std::replace(text.begin(), text.end(), '"', '\'');
        line += " \"" + text + "\"";
    }
    // The reader fills parameters from index 0 without gaps, so writing stops at the first unset
    // one. The colon marks where the numbers start when no quoted text does.
    for (int32_t i = 0; i < THistoryItem::kParamCount && item.Params[i] != kUnsetParam; ++i) {
        if (i == 0 && !hasText) line += ':';
        line += ' ';
        line += vcl::FloatToStr(item.Params[i]);
    }
    if (item.Masked) line += " [Mask]";
    // The width is counted in characters: "Gauss: 1.5 [Mask]" has 17 and gets 51 blanks. A longer
    // line gets none, which the reader accepts because it takes the code from the end.
    const size_t len = Utf8Length(line);
    if (len < THistoryItem::kFileLineWidth) line.append(THistoryItem::kFileLineWidth - len, ' ');
    line += vcl::Format("A%.3d", {code});
    return line;
}

} // namespace ov
