/*
 * Turns the text a plug-in describes itself with into parameters, and their values into the text
 * and addresses the plug-in reads. ParsePluginDescription hands each line to ParseDescriptionLine,
 * which adds a parameter, notes the help file or drops the line. PluginValuesText writes one line
 * for each parameter, and TPluginParamSlots::Get finds a line by its number from 1. The order of
 * Params is therefore the numbering, and Get depends on the quotes and CR that the writing side
 * puts in.
 */
#include "app/plugins/PluginDescription.h"

#include "base/TextParsers.h"
#include "platform/TextFileUTF8.h"
#include "vcl/Format.h"
#include "vcl/Rounding.h"
#include "vcl/TextHelpers.h"
#include "vcl/Utf8.h"

#include <algorithm>
#include <charconv>
#include <cmath>

namespace ov {

namespace {

// The part of Rest after Keyword (KeepBlank leaves the keyword's blank in).
std::string AfterKeyword(const std::string& rest, size_t at, std::string_view keyword, bool keepBlank)
{
    // In " BOOLEAN 1" the keyword is at 1 and 8 characters long: the rest is " 1" with the blank
    // kept and "1" without it.
    return rest.substr(at + keyword.size() - (keepBlank ? 1 : 0));
}

// One line: a row into Description, or the help file, or nothing.
void ParseDescriptionLine(std::string line, TPluginDescription& description)
{
    std::string label;
    if (!ExtractQuoted(line, label)) return;
    constexpr std::string_view keywords[] = {"NUMBER ", "BOOLEAN ", "STRING ", "LIST ", "HELP "};
    size_t at = std::string::npos;
    size_t which = 0;
    // The index found here selects the case below, so the array and the cases must keep the same
    // order. The label is already out of the line and cannot match a keyword.
    for (; which < std::size(keywords); ++which) {
        at = line.find(keywords[which]);
        if (at != std::string::npos) break;
    }
    // A HELP that ends the line has lost its blank to the editor; it still
    // names the help file.
    if (at == std::string::npos && !line.ends_with("HELP")) return;
    if (at == std::string::npos || which == 4) {
        description.HasHelp = true;
        description.HelpFile = std::string(TrimText(label));
        return;
    }
    // Stands after the HELP branch, so a help line counts even when the parameters are full.
    if (description.Params.size() >= kMaxPluginParams) return;
    TPluginParam param;
    param.Label = label;
    std::string rest = AfterKeyword(line, at, keywords[which], which == 1);
    switch (which) {
    case 0: {
        double numbers[4];
        if (ParseNumbers(rest, numbers, false, false) < 4) return;
        param.Kind = TPluginParamKind::Number;
        param.Value = numbers[0];
        param.Minimum = numbers[1];
        param.Maximum = numbers[2];
        param.Increment = numbers[3];
        break;
    }
    case 1: {
        double number[1];
        if (ParseNumbers(rest, number, false, false) < 1) return;
        param.Kind = TPluginParamKind::Check;
        param.Value = std::abs(number[0]) > 0.5 ? 1.0 : 0.0;
        break;
    }
    case 2:
        if (!ExtractQuoted(rest, param.Text)) return;
        param.Kind = TPluginParamKind::Text;
        break;
    default: {
        std::string item;
        while (ExtractQuoted(rest, item))
            param.Items.push_back(item);
        // An empty list has no valid choice, and the clamp below would get an upper limit of -1.
        if (param.Items.empty()) return;
        // The choice is the number after the items (what is left of the
        // line once they are taken out).
        double index[1];
        const int32_t chosen = ParseNumbers(rest, index, false, false) > 0 ? RoundClamped(index[0]) : 1;
        param.Kind = TPluginParamKind::List;
        // The text counts from 1, Selected from 0. With three items, 5 becomes index 2 and 0
        // becomes index 0.
        param.Selected = std::clamp(chosen - 1, 0, static_cast<int32_t>(param.Items.size()) - 1);
        break;
    }
    }
    description.Params.push_back(std::move(param));
}

} // namespace

TPluginDescription ParsePluginDescription(std::string_view description)
{
    TPluginDescription parsed;
    for (std::string& line : platform::SplitLines(Utf8FromUtf8OrLatin1(description)))
        ParseDescriptionLine(std::move(line), parsed);
    return parsed;
}

std::string PluginValueLine(const TPluginParam& param)
{
    switch (param.Kind) {
    case TPluginParamKind::Number: {
        double value = param.Value;
        // Equal limits mean no limits. The two may come in either order, which std::clamp itself
        // does not allow: 12 with limits 10 and 0 becomes 10.
        if (param.Minimum != param.Maximum)
            value = std::clamp(value, std::min(param.Minimum, param.Maximum),
                               std::max(param.Minimum, param.Maximum));
        return vcl::FloatToStr(value);
    }
    case TPluginParamKind::Text:
        return "\"" + param.Text + "\"";
    case TPluginParamKind::Check:
        return param.Value != 0.0 ? "1" : "0";
    case TPluginParamKind::List:
        return std::to_string(param.Selected + 1);
    }
    return {};
}

std::string PluginValuesText(std::span<const TPluginParam> params)
{
    std::string text;
    for (const TPluginParam& param : params) {
        // An empty text means the first row, because each kind writes at least one character; even
        // an empty string value gives two quotes.
        if (!text.empty()) text += '\r';
        text += PluginValueLine(param);
    }
    return text;
}

void TPluginParamSlots::Clear()
{
    text_.clear();
    numbers_.fill(0.0);
}

// Numbers have a slot each, so their addresses can be held side by side. Texts share one slot,
// which the next text request fills again. A number without a line answers 0.
int64_t TPluginParamSlots::Get(std::string_view valuesText, int32_t number)
{
    if (number < 1 || number > kMaxPluginParams) return 0;
    std::string_view line;
    int32_t index = 0;
    size_t start = 0;
    for (;;) {
        const size_t end = valuesText.find('\r', start);
        if (++index == number) {
            line = valuesText.substr(start,
                                     end == std::string_view::npos ? std::string_view::npos : end - start);
            break;
        }
        if (end == std::string_view::npos) return 0;
        start = end + 1;
    }
    if (line.empty()) return 0;
    if (line.front() == '"') {
        text_ = line.size() >= 2 ? std::string(line.substr(1, line.size() - 2)) : std::string();
        return static_cast<int64_t>(reinterpret_cast<intptr_t>(text_.c_str()));
    }
    std::string numberText(line);
    // std::from_chars takes only a point, whatever the locale.
    std::replace(numberText.begin(), numberText.end(), ',', '.');
    double& slot = numbers_[static_cast<size_t>(number - 1)];
    // std::from_chars leaves the slot untouched when it finds no number, so without this an
    // earlier value would be answered.
    slot = 0.0;
    std::from_chars(numberText.data(), numberText.data() + numberText.size(), slot);
    return static_cast<int64_t>(reinterpret_cast<intptr_t>(&slot));
}

} // namespace ov
