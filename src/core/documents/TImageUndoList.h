#pragma once

#include "base/image/TAImage.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace ov {

// The undo levels of one document, newest first: index 0 is level 1. The
// list owns its images. An entry is null only for a moment inside
// TAstroDocument::UndoToLevel, which takes an older level out and then drops
// everything newer (DropUpToGap).
class TImageUndoList
{
public:
    TImageUndoList() = default;
    TImageUndoList(const TImageUndoList&) = delete;
    TImageUndoList& operator=(const TImageUndoList&) = delete;

    int32_t Count() const { return static_cast<int32_t>(items_.size()); }
    bool IsEmpty() const { return items_.empty(); }
    // The image at index I (null outside the list).
    TAImage* Item(int32_t i) const;
    // The image at index 0, null when the list is empty.
    TAImage* Newest() const { return Item(0); }

    // Frees every image.
    void Clear();
    // Inserts Image at index 0.
    void Push(std::unique_ptr<TAImage> image);
    // Frees the image at index 0 and removes the entry; nothing when empty.
    void DropNewest();
    // Frees and removes the entry at index 0 until a null entry has been
    // removed or the list is empty.
    void DropUpToGap();
    // Removes the entry at index 0 and gives its image away; null when empty.
    std::unique_ptr<TAImage> TakeNewest();
    // Gives the image at index I away and leaves a null entry in its place.
    std::unique_ptr<TAImage> TakeAt(int32_t i);
    // Moves the entry at index I to index 0 (the entries before it move one
    // place down).
    void MoveToFront(int32_t i);
    // Puts Image at index I, freeing the image there.
    void Replace(int32_t i, std::unique_ptr<TAImage> image);

private:
    std::vector<std::unique_ptr<TAImage>> items_;
};

} // namespace ov
