/*
 * Forwards each request to the document itself, a command object or a free function and keeps no
 * state; the command objects are looked up anew at every call, since a slot may be empty.
 */
#include "devicewindows/ICameraDocuments.h"

#include "astrometry/IOVMasterImage.h"
#include "devicewindows/IOVMasterAnnotation.h"
#include "documents/DocumentResolution.h"
#include "documents/uAstroDoc.h"
#include "platform/SystemMemory.h"
#include "ui/CommandSlot.h"

namespace ov {

TAstroDocument* TCameraDocuments::ActiveDocument()
{
    // Without the ov:: the name would find this method itself and recurse without end.
    return ov::ActiveDocument();
}

TAstroDocument* TCameraDocuments::ShowInNewWindow(std::unique_ptr<TAstroDocument> document, int32_t zoom,
                                                  bool fit)
{
    if (!document || !document->CreateView(zoom, fit)) return nullptr;
    // Gives up ownership without deleting; otherwise the document would be destroyed on return
    // while its window still uses it.
    return document.release();
}

void TCameraDocuments::BringToFront(TAstroDocument* document)
{
    if (document) document->BringToFront();
}

int32_t TCameraDocuments::SaveFits(const std::string& fileName, bool compress, TAstroDocument* document)
{
    IOVMasterImage* image = CommandSlot<IOVMasterImage>();
    // An empty slot must report failure, as 0 would tell the caller the frame was saved.
    if (image == nullptr) return IOVMasterImage::kSaveFailed;
    return image->SaveFits(fileName, compress, document);
}

void TCameraDocuments::MarkSaturatedStars(TAstroDocument* document)
{
    // Without the command object the frame stays unmarked, and the caller is not told.
    if (IOVMasterAnnotation* annotation = CommandSlot<IOVMasterAnnotation>()) annotation->FromStars(document);
}

int32_t TCameraDocuments::AvailVirtualMB()
{
    return platform::AvailVirtualMB();
}

} // namespace ov
