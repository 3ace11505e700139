#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace ov {

// The parameter dialog an image plug-in describes in text, one parameter a
// line:
//
//   "Sigma" NUMBER 1.5 0.1 10 0.1        value, minimum, maximum, increment
//   "Stars only" BOOLEAN 1               checked when |n| > 0.5
//   "Name" STRING "M 31"                 default text
//   "Method" LIST "Fast" "Slow" "Best" 3 items, then the 1-based choice
//   "invert.pdf" HELP                    the help file in the program folder
//
// The first quoted part of a line is its label; the first of the keywords
// found after it, in the order NUMBER, BOOLEAN, STRING, LIST, HELP (each with
// its blank; HELP may also end the line), decides the row. Lines that follow none of these are ignored
// without a word, and so are rows beyond the tenth.

inline constexpr int32_t kMaxPluginParams = 10;

enum class TPluginParamKind : uint8_t
{
    Number = 1,
    Text = 2,
    Check = 3,
    List = 4
};

// One row with its current value.
struct TPluginParam
{
    TPluginParamKind Kind = TPluginParamKind::Number;
    std::string Label;
    // Number: the value; check box: 1 or 0.
    double Value = 0.0;
    double Minimum = 0.0;
    double Maximum = 0.0;
    double Increment = 0.0;
    // Text: the text.
    std::string Text;
    // List: the items and the selected one (0-based, within the items).
    std::vector<std::string> Items;
    int32_t Selected = 0;
};

struct TPluginDescription
{
    std::vector<TPluginParam> Params;
    // A HELP line names the help file (blanks trimmed); the Help button is
    // then enabled.
    bool HasHelp = false;
    std::string HelpFile;
};

TPluginDescription ParsePluginDescription(std::string_view description);

// The values text: one line per row, joined by CR: a number as the shortest
// text with "." (held within its limits when they differ), a text in double
// quotes, a check box "1" or "0", a list the 1-based number of its choice.
std::string PluginValueLine(const TPluginParam& param);
std::string PluginValuesText(std::span<const TPluginParam> params);

// The storage behind the dialog-parameter command: one text and one number
// per row, valid until the same row is asked again or the dialog is set up
// again (Clear).
class TPluginParamSlots
{
public:
    void Clear();
    // Line Number (1-based) of ValuesText: a quoted line without its quotes
    // into the text slot, any other line read as a number (its valid
    // beginning, "," taken as ".") into the number slot of that row; the
    // slot's address. 0 for a number outside the lines or an empty line.
    int64_t Get(std::string_view valuesText, int32_t number);

private:
    std::string text_;
    std::array<double, kMaxPluginParams> numbers_{};
};

} // namespace ov
