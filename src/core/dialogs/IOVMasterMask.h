#pragma once

namespace ov {

class TAstroDocument;

// The mask commands as the processing dialogs reach them; TOVMasterMask
// implements them.
class IOVMasterMask
{
public:
    virtual ~IOVMasterMask() = default;

    virtual void Clear(bool updateViews, TAstroDocument* document) = 0;
};

} // namespace ov
