#pragma once

#include "base/Sentinels.h"
#include "base/history/HistoryCodes.h"

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

namespace ov {

// One entry of an image's processing history: an operation applied to the
// image (a filter entry) or a whole-image action (an event entry).
//
// The text form, one line per entry, is the name, the text in double quotes,
// the parameters, " [Mask]", blanks up to 68 characters and the code:
//   Gauss: 1.5 [Mask]                                                  A018
//   Script "abc"                                                       A908
// Filter entries carry their filter kind (A000..A107), event entries their
// history kind + 900 (A900..A929). Only the code is read back, not the name.
class THistoryItem
{
public:
    static constexpr int32_t kParamCount = 16;
    // Lines of the text form are padded with blanks to this many characters
    // before the code.
    static constexpr size_t kFileLineWidth = 68;

    uint8_t Kind = 0;
    uint8_t FilterKind = kFilterKindOther;
    // Local date-time of creation (days since 1899-12-30); 0 when read from text.
    double Time = 0.0;
    // The operation's numeric parameters; kUnsetParam where not set.
    std::array<double, kParamCount> Params;
    // File name, formula or description; kVoidText when there is none.
    std::string Text{kVoidText};
    // The display line as the history window last drew it; empty until then.
    std::string DisplayText;
    // The operation was limited to the selection mask.
    bool Masked = false;
    // A recorded operation whose dialog was cancelled: its parameters are unknown.
    bool ParamsMissing = false;
    // Added while replaying recorded operations; not part of the text form.
    bool Replayed = false;

    // A new event entry of kind 0 stamped with the local time now.
    THistoryItem();

    // Copies every field into Other.
    void AssignTo(THistoryItem& other) const;

    // The set parameters, each followed by two blanks; the group of
    // parameters that starts at HistoryParamGroupStart is set off by two
    // more blanks.
    std::string ParamsText() const;

    // What the display shows after the name: the parameters and the text,
    // the second image's file name for two-image operations, "?" where the
    // parameters are unknown.
    std::string DescriptionText() const;

    // The display line: the time (or the position Index + 1 for entries read
    // from text; nothing when Index is -1), the name passed through
    // Translate, the description, and a mask mark. Translate is the
    // program's text translation; an empty function leaves the texts as
    // they are.
    std::string ToText(int32_t index,
                       const std::function<std::string(const std::string&)>& translate = {}) const;

    // Reads one line of the text form into this entry and tells whether the
    // line is an entry; when it is not, the entry is left as it was.
    // Comments ("#", ";"), short lines and unknown codes are no entries.
    bool FromFileLine(std::string_view line);
};

// The entry as one line of the text form (names untranslated); empty for an
// entry that has no code of its own (a filter entry without an operation, a
// code without a name).
std::string HistoryItemToFileLine(const THistoryItem& item);

} // namespace ov
