#pragma once

#include "dialogs/IOVMasterMask.h"
#include "ui/CommandSlot.h"

#include <string>

namespace ov {

class TAMask;
class TAstroDocument;

// The commands on the selection mask of one document (null: the active
// one). Every change first saves the mask into the mask undo buffer, which
// the mask tools' Undo uses; none adds a document undo level or history, or
// tests the busy state.
class TOVMasterMask : public IOVMasterMask
{
public:
    // "Delete": only a mask with values is cleared; with UpdateViews every
    // view of the document is rendered again.
    void Clear(bool updateViews, TAstroDocument* document) override;
    // "Invert": a document without mask values gets a cleared mask first, so
    // the whole image becomes selected.
    void Invert(TAstroDocument* document);
    // "Erosion" / "Dilation" by a disc whose radius the user gives.
    void ErodeDilate(bool erosion, TAstroDocument* document);
    // "Open": the mask from a picture of any size (8-bit pictures fill the
    // 16-bit range); without FileName the user chooses. True when loaded.
    bool LoadFromFile(const std::string& fileName, TAstroDocument* document);
    // "Save": the mask as an 8- or 16-bit PNG; without FileName the user
    // chooses name and depth. True when written.
    bool SaveToFile(const std::string& fileName, TAstroDocument* document);
    // "Copy" into the program's mask clipboard.
    void CopyToClipboard(TAstroDocument* document);
    // "Paste": only a clipboard mask of exactly the document's size.
    void PasteFromClipboard(TAstroDocument* document);
    // "Mask <- Image": the mask from the main plane of Other (null: the user
    // chooses), which must have the document's size.
    void FromOtherImage(TAstroDocument* document, TAstroDocument* other);
    // "Create from stars": a soft disc on every found star, sized by the
    // star's FWHM times a factor the user gives.
    void CreateFromStars(TAstroDocument* document);

private:
    TCommandSlotFill<IOVMasterMask> slot_{this};
};

// The program's mask clipboard: one mask, not tied to a document.
TAMask& MaskClipboard();
// Frees the clipboard's values (emptying the clipboard does this too).
void EmptyMaskClipboard();

} // namespace ov
