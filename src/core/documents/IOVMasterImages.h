/*
 * Separates code that acts on the open images from the class that does the work: callers hold this
 * interface and reach the implementation through virtual calls. Documents travel as plain
 * pointers, so no signature hands over ownership. The searches answer through their return value,
 * through pointers passed by reference, or both, while the display commands return nothing.
 */
#pragma once

#include <cstdint>
#include <string>

namespace ov {

// Only pointers to the document are used here, so a forward declaration is enough.
class TAstroDocument;

// The commands on all open image documents as the views, tools, dialogs and
// preprocessing reach them; TOVMasterImages implements them.
class IOVMasterImages
{
public:
    // Lets an implementation be destroyed through a pointer to this interface.
    virtual ~IOVMasterImages() = default;

    virtual int32_t Count() const = 0;
    virtual bool Contains(const TAstroDocument* document) = 0;
    virtual TAstroDocument* FindByDisplayName(const std::string& text) = 0;
    virtual TAstroDocument* FindByChannelLetter(char letter) = 0;
    virtual bool FindRGBSet(TAstroDocument* document, TAstroDocument*& red, TAstroDocument*& green,
                            TAstroDocument*& blue) = 0;
    virtual TAstroDocument* OtherDocument(TAstroDocument* first, TAstroDocument* second) = 0;
    virtual bool FindTwoTimedDocuments(TAstroDocument*& first, TAstroDocument*& second) = 0;
    virtual TAstroDocument* ChooseImage(TAstroDocument* document, const std::string& caption,
                                        const std::string& dialogCaption, int32_t mode) = 0;

    virtual void ApplyDisplayToAll(TAstroDocument* document) = 0;
    virtual void ApplyDisplayRangeToAll(TAstroDocument* document, double low, double high,
                                        bool sigmaMode) = 0;
    virtual void ZoomAll(int32_t zoom, TAstroDocument* document, bool sameSizeOnly) = 0;
    virtual void ScrollAll(int32_t x, int32_t y, TAstroDocument* document, bool force) = 0;
    virtual void AlignScrollToDocument(TAstroDocument* document) = 0;
    virtual void UpdateDisplayAll() = 0;
    virtual void StoreDisplayAll() = 0;
    virtual void RestoreDisplayAll() = 0;
};

} // namespace ov
