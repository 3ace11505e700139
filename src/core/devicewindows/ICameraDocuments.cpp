#include "devicewindows/ICameraDocuments.h"

#include "app/commands/DocumentResolution.h"
#include "app/commands/TOVMaster.h"
#include "app/commands/TOVMasterAnnotation.h"
#include "app/commands/TOVMasterImage.h"
#include "documents/uAstroDoc.h"
#include "platform/SystemMemory.h"

namespace ov {

TAstroDocument* TCameraDocuments::ActiveDocument()
{
    return ov::ActiveDocument();
}

TAstroDocument* TCameraDocuments::ShowInNewWindow(std::unique_ptr<TAstroDocument> document, int32_t zoom,
                                                  bool fit)
{
    if (!document || !document->CreateView(zoom, fit)) return nullptr;
    return document.release();
}

void TCameraDocuments::BringToFront(TAstroDocument* document)
{
    if (document) document->BringToFront();
}

int32_t TCameraDocuments::SaveFits(const std::string& fileName, bool compress, TAstroDocument* document)
{
    if (OVMasterImage == nullptr) return TOVMasterImage::kSaveFailed;
    return OVMasterImage->SaveFits(fileName, compress, document);
}

void TCameraDocuments::MarkSaturatedStars(TAstroDocument* document)
{
    if (OVMasterAnnotation != nullptr) OVMasterAnnotation->FromStars(document);
}

int32_t TCameraDocuments::AvailVirtualMB()
{
    return platform::AvailVirtualMB();
}

} // namespace ov
