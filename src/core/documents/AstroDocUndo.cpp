#include "documents/uAstroDoc.h"

#include "base/options/TOVOptions.h"
#include "vcl/EOrvetica.h"

#include <utility>

namespace ov {

namespace {

// Undo containers, replacement images and the current image count as one
// image: they share its serial, and so does the mask, which the mask undo
// buffer recognises by it.
void GiveSerial(TAImage& image, int32_t serial)
{
    image.Serial = serial;
    image.Mask.SetSerial(serial);
}

// A copy into Container needs no new pixel storage.
bool CopyFitsInPlace(const TAImage& source, const TAImage& container)
{
    return !container.OutOfMemory && container.SameSize(source, true);
}

} // namespace

TAImage* TAstroDocument::GetUndoImage() const
{
    if (RedoImage) return RedoImage.get();
    if (TAImage* newest = UndoList.Newest()) return newest;
    throw EOrvetica("Undo TempUndoImage");
}

THistoryList* TAstroDocument::GetHistoryOfLevel(int32_t n) const
{
    if (n == 0) return &Image->History;
    if (n >= 1 && n <= UndoList.Count() - 1) return &UndoList.Item(n - 1)->History;
    return nullptr;
}

bool TAstroDocument::UndoSameSize() const
{
    return CanUndo() && GetUndoImage()->HasSize(Width(), Height());
}

bool TAstroDocument::UndoCompatible() const
{
    return CanUndo() && Image->SameFormat(GetUndoImage());
}

void TAstroDocument::CopyIntoUndoContainer(TAImage& container) const
{
    GiveSerial(container, Image->Serial);
    // The mask storage first: when it cannot be had, the container is as it was.
    if (Image->HasActiveMask()) container.Mask.Allocate();
    Image->CopyTo(container);
    // A reused container must not bring back a mask the image no longer has.
    if (!Image->HasActiveMask()) container.Mask.FreeData();
}

void TAstroDocument::PrepareUndo()
{
    AnnotationBackup.reset();
    const int32_t bound = GlobalOptions.Misc.UndoLevels();

    // The container: the redo image (the redo state is given up), else at the
    // bound the oldest level within it, so that the levels and the redo image
    // never hold more images than the bound and repeated operations on one
    // image reuse the same storage. Levels beyond a lowered bound stay where
    // they are. A container that would need new storage is left intact and a
    // new image takes the copy instead, so that running out of memory changes
    // nothing.
    const bool recycle = RedoImage == nullptr && UndoList.Count() >= bound;
    TAImage* reused = RedoImage ? RedoImage.get() : recycle ? UndoList.Item(bound - 1) : nullptr;
    std::unique_ptr<TAImage> fresh;
    if (reused != nullptr && CopyFitsInPlace(*Image, *reused)) {
        CopyIntoUndoContainer(*reused);
    } else {
        fresh = std::make_unique<TAImage>();
        CopyIntoUndoContainer(*fresh);
    }
    if (recycle) {
        UndoList.MoveToFront(bound - 1);
        if (fresh) UndoList.Replace(0, std::move(fresh));
        return;
    }
    UndoList.Push(fresh ? std::move(fresh) : std::move(RedoImage));
    RedoImage.reset();
}

void TAstroDocument::SwapUndo()
{
    if (!CanUndo()) return;
    TAImage* undo = GetUndoImage();
    const bool sameShape = undo->SameSize(*Image, true);
    // An undo never brings back a mask the user removed.
    if (!Image->HasActiveMask() && undo->HasActiveMask()) undo->Mask.FreeData();
    if (RedoImage) {
        UndoList.Push(std::move(Image));
        Image = std::move(RedoImage);
    } else {
        RedoImage = std::move(Image);
        Image = UndoList.TakeNewest();
    }
    // Annotations follow a geometric change back and forth.
    if (!sameShape && AnnotationBackup) std::swap(Annotations, AnnotationBackup);
}

void TAstroDocument::UndoToLevel(int32_t n)
{
    if (n <= 0 || UndoList.IsEmpty()) return;
    const int32_t k = std::clamp(n, 1, UndoList.Count());
    RedoImage = std::move(Image);
    Image = UndoList.TakeAt(k - 1);
    UndoList.DropUpToGap();
}

void TAstroDocument::RestoreUndoAndFree()
{
    // A redo image must not be consumed this way.
    if (RedoImage) throw EOrvetica("Undo restore and free: SwapImage");
    const TAImage* undo = UndoList.Newest();
    if (undo == nullptr) throw EOrvetica("Undo restore and free: NIL");
    undo->CopyTo(*Image);
    UndoList.DropNewest();
}

void TAstroDocument::RestoreFromUndo()
{
    GetUndoImage()->CopyPixelsTo(*Image);
}

void TAstroDocument::DiscardUndo()
{
    RedoImage.reset();
    UndoList.DropNewest();
}

void TAstroDocument::CopyMaskToUndo()
{
    TAImage* newest = UndoList.Newest();
    if (!Image->HasActiveMask() || newest == nullptr) return;
    if (!newest->HasSize(Width(), Height()) || newest->HasActiveMask()) return;
    Image->Mask.AssignTo(newest->Mask);
}

void TAstroDocument::BackupAnnotations()
{
    auto backup = std::make_unique<TAnnotationList>();
    CopyAnnotationList(*Annotations, *backup);
    AnnotationBackup = std::move(backup);
}

void TAstroDocument::ShowUndoImage()
{
    if (!UndoSameSize()) return;
    SwapUndo();
    try {
        UpdateAllViews();
    } catch (...) {
        SwapUndo();
        throw;
    }
    SwapUndo();
}

void TAstroDocument::PreviewImage(TAImage& image)
{
    // Image owns the document's image again however the update ends.
    struct TRestore
    {
        std::unique_ptr<TAImage>& Slot;
        TAImage* Own;
        ~TRestore()
        {
            static_cast<void>(Slot.release());
            Slot.reset(Own);
        }
    } restore{Image, Image.release()};
    Image.reset(&image);
    UpdateAllViews();
}

} // namespace ov
