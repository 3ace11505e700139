/*
 * Keeps the undo images in a vector whose front is the newest, so adding or removing there shifts
 * the index of the others. TakeAt is the exception: it leaves a null entry, which DropUpToGap
 * later uses as its stop mark.
 */
#include "documents/TImageUndoList.h"

#include <algorithm>

namespace ov {

TAImage* TImageUndoList::Item(int32_t i) const
{
    if (i < 0 || i >= Count()) return nullptr;
    return items_[static_cast<size_t>(i)].get();
}

void TImageUndoList::Clear()
{
    items_.clear();
}

void TImageUndoList::Push(std::unique_ptr<TAImage> image)
{
    items_.insert(items_.begin(), std::move(image));
}

void TImageUndoList::DropNewest()
{
    if (!items_.empty()) items_.erase(items_.begin());
}

void TImageUndoList::DropUpToGap()
{
    while (!items_.empty()) {
        const bool gap = items_.front() == nullptr;
        items_.erase(items_.begin());
        if (gap) return;
    }
}

std::unique_ptr<TAImage> TImageUndoList::TakeNewest()
{
    if (items_.empty()) return nullptr;
    // The image is moved out first, since erasing the entry would otherwise free it.
    std::unique_ptr<TAImage> image = std::move(items_.front());
    items_.erase(items_.begin());
    return image;
}

std::unique_ptr<TAImage> TImageUndoList::TakeAt(int32_t i)
{
    if (i < 0 || i >= Count()) return nullptr;
    return std::move(items_[static_cast<size_t>(i)]);
}

void TImageUndoList::MoveToFront(int32_t i)
{
    if (i <= 0 || i >= Count()) return;
    // Rotates only the first i + 1 entries: with i = 2, A B C D becomes C A B D.
    std::rotate(items_.begin(), items_.begin() + i, items_.begin() + i + 1);
}

void TImageUndoList::Replace(int32_t i, std::unique_ptr<TAImage> image)
{
    if (i < 0 || i >= Count()) return;
    items_[static_cast<size_t>(i)] = std::move(image);
}

} // namespace ov
