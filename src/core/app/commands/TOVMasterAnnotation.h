#pragma once

#include "devicewindows/IOVMasterAnnotation.h"
#include "ui/CommandSlot.h"

namespace ov {

class TAstroDocument;

// The commands on the annotations of one document. None of them prepares
// undo, adds history or tests the busy state: the list keeps its own
// modified flag.
class TOVMasterAnnotation : public IOVMasterAnnotation
{
public:
    // Every annotation of the document (null: the active one) deleted; the
    // views, the annotation editor and the image menus follow.
    void DeleteAll(TAstroDocument* document);
    // The document's annotations merged into Target's (an annotation at the
    // same rectangle is overwritten and deselected, others are appended);
    // without a target the user chooses one. Nothing when the document has
    // no annotations or the target is the document.
    void CopyFrom(TAstroDocument* document, TAstroDocument* target);
    // The saturation marks: every circle goes and each star of the image
    // (at most 100) whose peak exceeds the camera-image option
    // ShowSaturateV1 gets a circle, red from ShowSaturateV2 on, else yellow.
    // The marks are no user work: the modified flag is left as it was,
    // unless a circle of the user's was deleted.
    void FromStars(TAstroDocument* document) override;

private:
    TCommandSlotFill<IOVMasterAnnotation> slot_{this};
};

} // namespace ov
