#pragma once

namespace ov {

// The commands on the annotations of all images as the annotation editor
// reaches them; TOVMasterAnnotations implements them.
class IOVMasterAnnotations
{
public:
    virtual ~IOVMasterAnnotations() = default;

    virtual void SetShown(bool shown) = 0;
};

} // namespace ov
