#pragma once

#include <cstdint>

namespace ov {

class IMainChild;
class TAstroDocument;

// How a command finds the document it acts on. A null document argument
// always means the active document.

// The document of the active MDI child when that child is an image window
// whose document has it as its window; else null.
TAstroDocument* ActiveDocument();
// A given document is used as it is, with or without a window. A null one
// becomes ActiveDocument(); false when there is none.
bool ResolveDocument(TAstroDocument*& document);
// The MDI children that are image windows.
int32_t CountImageWindows();
// The active document when its image is Width x Height; else the image
// window of that size holding a camera frame (kind 1), from the least
// recently activated window on; null when none.
TAstroDocument* FindDocumentOfSize(int32_t width, int32_t height);
// The active document when its image carries an astrometric calibration.
TAstroDocument* ActiveCalibratedDocument();
// The active document's image window; null without an active document.
IMainChild* ActiveDocumentForm();

} // namespace ov
