/*
 * Keeps the steps of an exposure sequence and translates focus positions between text and the
 * codes stored in a step. ParseFocusPosition and FocusPositionText are counterparts, so 99000012
 * is written as "AF 12" and read back as the same code. TASequenceList is filled by Append and
 * read by index, with indexes outside the list clamped rather than refused.
 */
#include "devices/SequenceSteps.h"

#include "base/TextParsers.h"
#include "vcl/Utf8.h"

#include <algorithm>
#include <limits>

namespace ov {

bool IsNoFocusMove(int32_t position)
{
    return position == AutofocusCode || IsFocusOffsetCode(position);
}

bool IsFocusOffsetCode(int32_t position)
{
    return position >= AutofocusOffsetFirst && position <= AutofocusOffsetLast;
}

int32_t FocusOffsetOf(int32_t position)
{
    return IsFocusOffsetCode(position) ? position - AutofocusOffsetBase : 0;
}

int32_t ParseFocusPosition(std::string_view text)
{
    const int32_t number = FirstIntInText(text, -1);
    if (text.find("AF") == std::string_view::npos) return number;
    if (number == -1) return AutofocusCode;
    // A number too large for a code stays out of the code range.
    const int64_t code = int64_t{AutofocusOffsetBase} + number;
    // The sum is made in 64 bits because 32 would overflow for numbers from 2048483648 on.
    return static_cast<int32_t>(std::min<int64_t>(code, std::numeric_limits<int32_t>::max()));
}

std::string FocusPositionText(int32_t position)
{
    if (position == AutofocusCode) return "AF";
    if (IsFocusOffsetCode(position)) return "AF " + std::to_string(FocusOffsetOf(position));
    return std::to_string(position);
}

void ResetSequenceItem(TASequenceItem& step)
{
    step = TASequenceItem{};
}

char32_t FilterInitial(std::string_view name)
{
    if (name.empty()) return 0;
    size_t pos = 0;
    const char32_t first = Utf8Next(name, pos);
    // Upper-casing keeps filters apart from the lower-case frame types: a filter named "lum" gives
    // 'L', not the 'l' of a light frame.
    return first >= U'a' && first <= U'z' ? first - U'a' + U'A' : first;
}

std::string FrameTypeLetter(char32_t frameType)
{
    std::string text;
    Utf8Append(text, frameType);
    return text;
}

void TASequenceList::Clear()
{
    steps_.clear();
    steps_.shrink_to_fit();
}

void TASequenceList::Append(const TASequenceItem& step, int32_t copies, bool markFirst)
{
    for (int32_t k = 0; k < copies; ++k) {
        if (Count() >= kMaxSteps) return;
        TASequenceItem copy = step;
        // Three copies get the marks 1, 0 and 0.
        if (markFirst) copy.FirstOfRow = k == 0 ? 1 : 0;
        steps_.push_back(copy);
    }
}

TASequenceItem TASequenceList::GetStep(int32_t index) const
{
    // Needed before the clamp, whose upper bound would be -1, below its lower one, for an empty
    // list.
    if (steps_.empty()) return TASequenceItem{};
    return steps_[static_cast<size_t>(std::clamp(index, 0, Count() - 1))];
}

void TASequenceList::TypeRun(int32_t index, int32_t& position, int32_t& length) const
{
    position = 0;
    length = 0;
    if (steps_.empty()) return;
    const int32_t at = std::clamp(index, 0, Count() - 1);
    const char32_t type = steps_[static_cast<size_t>(at)].FrameType;
    int32_t before = 0;
    while (at - before - 1 >= 0 && steps_[static_cast<size_t>(at - before - 1)].FrameType == type)
        ++before;
    int32_t after = 0;
    while (at + after + 1 < Count() && steps_[static_cast<size_t>(at + after + 1)].FrameType == type)
        ++after;
    // With types d d R R R and index 3, before and after are both 1, giving position 2 and length
    // 3.
    position = 1 + before;
    length = position + after;
}

} // namespace ov
