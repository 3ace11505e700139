#pragma once

namespace ov {

class TAstroDocument;

// The annotation commands as the camera window reaches them;
// TOVMasterAnnotation implements them.
class IOVMasterAnnotation
{
public:
    virtual ~IOVMasterAnnotation() = default;

    virtual void FromStars(TAstroDocument* document) = 0;
};

} // namespace ov
