#pragma once

#include <cstdint>
#include <memory>
#include <string>

namespace ov {

class TAstroDocument;

// What the exposure engine needs of the documents, the image windows and
// the machine: frames become documents through it, so the engine runs with
// fakes in tests. TCameraDocuments is the program's own.
class ICameraDocuments
{
public:
    virtual ~ICameraDocuments() = default;

    virtual TAstroDocument* ActiveDocument() = 0;
    // Gives Document its image window at the zoom index (Fit: the zoom that
    // fits); the window owns it then. Null, the document freed, when no
    // window can be made.
    virtual TAstroDocument* ShowInNewWindow(std::unique_ptr<TAstroDocument> document, int32_t zoom,
                                            bool fit) = 0;
    virtual void BringToFront(TAstroDocument* document) = 0;
    // TOVMasterImage::SaveFits: 0 saved, TOVMasterImage::kSaveFailed.
    virtual int32_t SaveFits(const std::string& fileName, bool compress, TAstroDocument* document) = 0;
    // Circles the saturated stars of a camera frame.
    virtual void MarkSaturatedStars(TAstroDocument* document) = 0;
    virtual int32_t AvailVirtualMB() = 0;
};

// The program's documents, windows and memory.
class TCameraDocuments final : public ICameraDocuments
{
public:
    TAstroDocument* ActiveDocument() override;
    TAstroDocument* ShowInNewWindow(std::unique_ptr<TAstroDocument> document, int32_t zoom,
                                    bool fit) override;
    void BringToFront(TAstroDocument* document) override;
    int32_t SaveFits(const std::string& fileName, bool compress, TAstroDocument* document) override;
    void MarkSaturatedStars(TAstroDocument* document) override;
    int32_t AvailVirtualMB() override;
};

} // namespace ov
