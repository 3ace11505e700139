#pragma once

#include <cstdint>
#include <vector>

namespace ov {

class TAstroDocument;

// A walk over the documents of all open image windows, from the least
// recently activated window to the active one. The documents are not owned.
//
//   group.Reset();
//   while (group.Next()) DoSomething(*group.Current);
class TOVMasterGroup
{
public:
    // -1 before the first step.
    int32_t Index = -1;
    std::vector<TAstroDocument*> Documents;
    // Null before the first step and after the last.
    TAstroDocument* Current = nullptr;

    // Collects the documents of the image windows afresh.
    void Reset();
    // The next document into Current; false (Current null) after the last.
    bool Next();
};

} // namespace ov
