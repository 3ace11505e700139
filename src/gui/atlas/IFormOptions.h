#pragma once

#include "vcl/ModalResult.h"

namespace ov {

class TObservatoryOptions;
class TStarOptions;

// The options dialog as the atlas, preprocessing, camera and script windows
// reach it: its Observer page, the observatory files and the star measuring
// edits. The program's options dialog implements it; they find it among the
// live forms (none before it is made).
class IFormOptions
{
public:
    virtual ~IFormOptions() = default;

    // The Observer page, modally.
    virtual vcl::TModalResult ShowObservatoryPage() = 0;
    // Lets the user pick an observatory file and reads it into Target; true
    // when a file was chosen (ApplyToDialog: also onto the Observer page).
    virtual bool LoadObservatoryFile(TObservatoryOptions& target, bool applyToDialog) = 0;
    // The star measuring options changed elsewhere (a script): the Stars
    // page's edits take them.
    virtual void ShowStarOptions(const TStarOptions& stars) = 0;
};

} // namespace ov
