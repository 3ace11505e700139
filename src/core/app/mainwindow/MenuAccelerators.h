#pragma once

#include <string>
#include <vector>

namespace ov {

// A menu level as the accelerator pass sees it: captions, each with its own
// sub-items.
struct TAcceleratorNode
{
    std::string Caption;
    std::vector<TAcceleratorNode> Items;
    // The sub-items are left as they are (a list the program fills itself).
    bool SkipItems = false;
};

// Gives every item of Level an access key: each level has its own table of
// used characters (blanks and control characters count as used); an item
// that holds "&" already or has at most one character is left alone and
// takes no character; else the first free character of its lower-case
// caption is taken (the last one when all are used) and "&" goes before it
// in the caption as it was written. Sub-items get a fresh table.
void AssignMenuAccelerators(std::vector<TAcceleratorNode>& level);

} // namespace ov
