#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace ov {

// Focus position codes of a sequence step: 99999 ("AF") asks for an
// autofocus run before the frame; 99000001 to 99999000 ("AF n") for one that
// is handed the number n = code - 99000000. Other values of 0 or more are
// focuser positions; below 0 means no focuser action.
constexpr int32_t AutofocusCode = 99999;
constexpr int32_t AutofocusOffsetBase = 99000000;
constexpr int32_t AutofocusOffsetFirst = 99000001;
constexpr int32_t AutofocusOffsetLast = 99999000;

// The frame types of a step besides a filter letter.
constexpr char32_t FrameTypeDark = U'd';
constexpr char32_t FrameTypeLight = U'l';

// One frame of a sequence.
struct TASequenceItem
{
    float Exposure = -1.0f; // seconds; below 0: the camera window's exposure
    int32_t FocusPosition = -1;
    float AutofocusExposure = -1.0f; // seconds; below 1: the autofocus default
    int16_t Binning = -1;            // below 0: as set in the camera window
    // 'd' dark, 'l' light without filter, else the filter's letter
    // (FilterInitial of its name).
    char32_t FrameType = FrameTypeLight;
    uint8_t Row = 0;        // the sequencer row (0..8) that made the step
    uint8_t FirstOfRow = 0; // focuser moves and autofocus happen only here
};

// The autofocus codes, with or without a number.
bool IsNoFocusMove(int32_t position);
bool IsFocusOffsetCode(int32_t position);
// The number of an autofocus code with one, else 0.
int32_t FocusOffsetOf(int32_t position);
// The first run of digits (-1 without one); with "AF" in the text the
// autofocus code of that number: "AF 12" -> 99000012, "AF" -> 99999.
int32_t ParseFocusPosition(std::string_view text);
// "AF", "AF n" or the number.
std::string FocusPositionText(int32_t position);
void ResetSequenceItem(TASequenceItem& step);

// The letter a filter is known by in sequences and on the wheel: the first
// character of its name, whole however many bytes it takes ("Öl" gives Ö, not
// its first byte, which Ä, Å and Ü share), upper-cased when it is a to z; 0
// for an empty name.
char32_t FilterInitial(std::string_view name);

// The frame type as text: the letter itself, "d" or "l".
std::string FrameTypeLetter(char32_t frameType);

// The steps of a sequence, at most kMaxSteps of them.
class TASequenceList
{
public:
    static constexpr int32_t kMaxSteps = 10001;

    void Clear();
    // Copies copies of Step; with MarkFirst the first copy alone is marked
    // first of its row, otherwise the mark is copied. Stops at kMaxSteps.
    void Append(const TASequenceItem& step, int32_t copies, bool markFirst);
    // The empty step for an empty list, else the step at Index clamped into
    // the list: frames beyond it repeat the last step.
    TASequenceItem GetStep(int32_t index) const;
    int32_t Count() const { return static_cast<int32_t>(steps_.size()); }
    // The run of steps of one frame type around Index: Position counts from
    // 1 within it, Length is the run's length. Both 0 for an empty list.
    void TypeRun(int32_t index, int32_t& position, int32_t& length) const;

private:
    std::vector<TASequenceItem> steps_;
};

} // namespace ov
