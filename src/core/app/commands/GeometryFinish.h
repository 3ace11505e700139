#pragma once

#include <cstdint>
#include <functional>

namespace ov {

class TAImage;
class TAnnotationList;
class TAstroDocument;

// How a command that changes an image's size delivers its result. The fill
// writes the result (already of its size and the source's colour) from the
// source image; false means the user cancelled it. Annotations and history
// are applied to the document that holds the result.
struct TGeometryResult
{
    int32_t Width = 0;
    int32_t Height = 0;
    std::function<bool(TAImage& result, const TAImage& source)> Fill;
    // A new document takes the source's annotations (a remapping of the
    // pixels such as a polar view or a spectrum leaves them behind).
    bool CopyAnnotations = true;
    // Optional.
    std::function<void(TAnnotationList&)> MoveAnnotations;
    std::function<void(TAstroDocument&)> AddHistory;
};

// A new document like Source (annotations copied when asked), filled from Source and
// presented; Source keeps no undo level. Null when no window can be made or
// the fill was cancelled (the window is released); a throwing fill releases
// the window and passes the exception on.
TAstroDocument* FinishAsNewDocument(TAstroDocument& source, const TGeometryResult& result);
// Document itself: an undo level, the annotations backed up, the image
// resized and filled from the undo image, the range recomputed, modified,
// the history windows and the undo menus told. A cancelled or throwing fill
// puts the image back from the undo level (null, or the exception passed
// on).
TAstroDocument* FinishInPlace(TAstroDocument& document, const TGeometryResult& result);
inline TAstroDocument* FinishGeometry(TAstroDocument& document, bool intoNew, const TGeometryResult& result)
{
    return intoNew ? FinishAsNewDocument(document, result) : FinishInPlace(document, result);
}

} // namespace ov
