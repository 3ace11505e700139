#pragma once

#include <string>
#include <vector>

namespace ov {

// The image browser as the preprocessing window reaches it: the files the
// user sent from it. The program's browser implements it; the window finds
// it among the live forms (none before it is made).
class IFormBrowse
{
public:
    virtual ~IFormBrowse() = default;

    // With a send action: the marked files' paths into List (the action is
    // cleared); nothing otherwise.
    virtual void GetSelectedFiles(std::vector<std::string>& list) = 0;
};

} // namespace ov
