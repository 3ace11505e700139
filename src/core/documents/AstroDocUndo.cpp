#include "documents/uAstroDoc.h"

#include "base/EOrvetica.h"
#include "base/options/TOVOptions.h"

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

    // At the bound the oldest level within it is set aside, not overwritten:
    // a dialog closed without OK puts it back (DiscardUndo,
    // RestoreUndoAndFree). Levels beyond a lowered bound stay where they are.
    const bool evict = RedoImage == nullptr && UndoList.Count() >= bound;

    // The container: the redo image, else at the bound the level an earlier
    // operation set aside (that operation is kept by now). Repeated operations
    // on one image so reuse the container's storage. A container that would
    // need new storage is left intact and a new image takes the copy instead,
    // so that running out of memory changes nothing.
    TAImage* reused = RedoImage ? RedoImage.get() : evict ? UndoList.Aside() : nullptr;
    std::unique_ptr<TAImage> level;
    if (reused != nullptr && CopyFitsInPlace(*Image, *reused)) {
        CopyIntoUndoContainer(*reused);
        level = RedoImage ? std::move(RedoImage) : UndoList.TakeAside();
    } else {
        level = std::make_unique<TAImage>();
        CopyIntoUndoContainer(*level);
        RedoImage.reset();
    }
    if (evict)
        UndoList.SetAside(bound - 1);
    else
        UndoList.DropAside();
    UndoList.Push(std::move(level));
}

void TAstroDocument::AcceptUndo()
{
    UndoList.DropAside();
}

void TAstroDocument::SwapUndo()
{
    UndoList.DropAside();
    SwapUndoLevels();
}

void TAstroDocument::SwapUndoLevels()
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
    UndoList.DropAside();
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
    UndoList.PutBackAside();
}

void TAstroDocument::RestoreFromUndo()
{
    GetUndoImage()->CopyPixelsTo(*Image);
}

void TAstroDocument::DiscardUndo()
{
    RedoImage.reset();
    UndoList.DropNewest();
    UndoList.PutBackAside();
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
    SwapUndoLevels();
    try {
        UpdateAllViews();
    } catch (...) {
        SwapUndoLevels();
        throw;
    }
    SwapUndoLevels();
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
