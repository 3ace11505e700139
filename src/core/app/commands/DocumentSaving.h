#pragma once

#include "vcl/WindowFamily.h"

#include <cstdint>

namespace ov {

class TAstroDocument;

// What a save command tells its caller. A window that closes keeps its
// document open unless the save ended Saved: a failed write or a cancelled
// save dialog never costs the user the image.
enum class TSaveResult : uint8_t
{
    Saved,
    Failed,
    Cancelled,
};

// The save commands as the image window's close question reaches them: the
// image commands implement it and register it with SetDocumentSaving.
class IDocumentSaving
{
public:
    virtual ~IDocumentSaving() = default;

    // Saves Document under its path.
    virtual TSaveResult SaveDocument(TAstroDocument& document) = 0;
    // Asks for a name and a format, then saves Document so.
    virtual TSaveResult SaveAsDialog(TAstroDocument& document) = 0;
};

// The registered save commands; null while there are none (a save then
// counts as Failed).
inline IDocumentSaving* DocumentSaving()
{
    return vcl::WindowSlot<IDocumentSaving>();
}
inline void SetDocumentSaving(IDocumentSaving* saving)
{
    vcl::WindowSlot<IDocumentSaving>() = saving;
}

} // namespace ov
