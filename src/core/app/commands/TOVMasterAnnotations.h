#pragma once

#include "tools/IOVMasterAnnotations.h"
#include "ui/CommandSlot.h"

#include "app/commands/TOVMasterGroup.h"

namespace ov {

// The commands on the annotations of all open documents.
class TOVMasterAnnotations : public TOVMasterGroup, public IOVMasterAnnotations
{
public:
    // Every document with a selected annotation: all its annotations are
    // deselected, its views updated and the annotation editor told.
    void DeselectAll();
    // The annotations are shown on every image (or hidden) and the views
    // follow.
    void SetShown(bool shown) override;

private:
    TCommandSlotFill<IOVMasterAnnotations> slot_{this};
};

} // namespace ov
