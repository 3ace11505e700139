#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace ov {

class TSequencerModel;

// The camera window's naming fields a generated script takes over.
struct TSequenceScriptNames
{
    std::string Template;
    std::string Separator;
    std::string Folder;
    int32_t First = 1;
    int32_t Last = 5;
};

// A script of the program's script language that takes the sequencer's
// counted rows with the same names: the naming lines, one Sequence call per
// row (inside a repeat loop when the repeat is ticked), then the fixed
// subroutines, without the filter-wheel and focuser parts the rows do not
// need. Every text goes in as a script string expression, so a template or
// folder holding a double quote or a line break is the same text in the
// script and changes nothing else of it.
std::vector<std::string> BuildSequenceScript(const TSequencerModel& model, const TSequenceScriptNames& names);

} // namespace ov
