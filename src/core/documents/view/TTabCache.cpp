/*
 * Keeps the tabs of image windows in a fixed array of slots, where a null Child marks a slot as
 * free. Add fills the first free slot and Remove closes the gap, so the used slots stay together
 * at the front, and the counting, stepping and hit test rely on that. Widths start at 0 and are
 * measured elsewhere, so ChildAtX needs them filled in first. The free functions at the end supply
 * a tab's text and fill colours.
 */
#include "documents/view/TTabCache.h"

#include "base/Colors.h"
#include "base/FileNameHelpers.h"
#include "documents/IMainChild.h"
#include "vcl/Utf8.h"

namespace ov {

void TTabCache::Clear()
{
    // Captions and widths may stay behind, because Add overwrites the whole slot.
    for (TTabValue& slot : slots_)
        slot.Child = nullptr;
}

void TTabCache::ResetWidths()
{
    for (TTabValue& slot : slots_) {
        if (slot.Child == nullptr) continue;
        slot.Caption.clear();
        slot.Width = 0;
    }
}

int32_t TTabCache::Count() const
{
    int32_t n = 0;
    for (const TTabValue& slot : slots_)
        if (slot.Child != nullptr) ++n;
    return n;
}

TTabValue* TTabCache::Item(int32_t i)
{
    if (i < 0 || i >= kCapacity) return nullptr;
    return &slots_[static_cast<size_t>(i)];
}

int32_t TTabCache::IndexOf(const IMainChild* child) const
{
    for (int32_t i = 0; i < kCapacity; ++i)
        if (slots_[static_cast<size_t>(i)].Child == child) return i;
    return -1;
}

void TTabCache::Add(IMainChild* child)
{
    if (child == nullptr || child->GetDocument() == nullptr) return;
    // Searching for null finds the first free slot; -1 means the array is full.
    const int32_t i = IndexOf(nullptr);
    if (i < 0) return;
    slots_[static_cast<size_t>(i)] = {std::string(), 0, child};
}

void TTabCache::Remove(const IMainChild* child)
{
    if (child == nullptr) return;
    const int32_t i = IndexOf(child);
    if (i < 0) return;
    for (int32_t j = i; j < kCapacity - 1; ++j)
        slots_[static_cast<size_t>(j)] = slots_[static_cast<size_t>(j + 1)];
    // The shift leaves the last slot as a copy of its neighbour, so it is emptied here.
    slots_[kCapacity - 1] = TTabValue{};
}

IMainChild* TTabCache::NextChild(const IMainChild* child) const
{
    if (Count() < 2) return nullptr;
    const int32_t i = IndexOf(child);
    if (i >= 0 && i + 1 < kCapacity && slots_[static_cast<size_t>(i + 1)].Child != nullptr)
        return slots_[static_cast<size_t>(i + 1)].Child;
    // Reached from the last tab and also for a child without a tab, where IndexOf gave -1.
    return slots_[0].Child;
}

IMainChild* TTabCache::PrevChild(const IMainChild* child) const
{
    const int32_t n = Count();
    if (n < 2) return nullptr;
    const int32_t i = IndexOf(child);
    if (i > 0) return slots_[static_cast<size_t>(i - 1)].Child;
    return slots_[static_cast<size_t>(n - 1)].Child;
}

IMainChild* TTabCache::ChildAtX(int32_t x) const
{
    int32_t sum = 0;
    for (const TTabValue& slot : slots_) {
        if (slot.Child == nullptr) return nullptr;
        // With widths 80 and 100, x = 79 hits the first tab and x = 80 the second.
        sum += slot.Width;
        if (sum > x) return slot.Child->GetDocument() != nullptr ? slot.Child : nullptr;
    }
    return nullptr;
}

TTabCache& TabCache()
{
    static TTabCache cache;
    return cache;
}

std::string TabCaption(std::string_view fileName)
{
    std::string caption(ExtractFileName(fileName));
    StripFitsExt(caption);
    const size_t length = Utf8Length(caption);
    if (length > 30) return ShortenMiddle(caption, 30);
    if (length < 5) return " " + caption + " ";
    return caption;
}

vcl::TColor ActiveTabFill(vcl::TColor face)
{
    const vcl::TColor l = ColorAdd(face, 0x120C00);
    const uint32_t green = (face >> 8) & 0xFF;
    // The test uses the green of the original face, not of the shifted colour.
    return green > 0x67 ? ColorSub(l, 6) : ColorAdd(l, 0x140000);
}

vcl::TColor InactiveTabFill(vcl::TColor face)
{
    return ColorSub(face, 0x060606);
}

} // namespace ov
