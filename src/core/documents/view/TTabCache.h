#pragma once

#include "vcl/SystemColors.h"

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace ov {

class IMainChild;

// One tab of the strip under maximised image windows.
struct TTabValue
{
    // Measured text and width in pixels; empty and 0 until measured.
    std::string Caption;
    int32_t Width = 0;
    IMainChild* Child = nullptr;
};

// The process-wide order of the tabs: slots used from 0 without gaps. A
// window gets its tab when its document makes it and loses it when it
// closes; windows beyond the last slot simply have none. GUI thread only.
class TTabCache
{
public:
    static constexpr int32_t kCapacity = 101;

    TTabCache() { Clear(); }

    // Every slot empty.
    void Clear();
    // Every used slot is measured again at its next paint.
    void ResetWidths();
    int32_t Capacity() const { return kCapacity; }
    int32_t Count() const;
    // Slot I, null outside 0..100.
    TTabValue* Item(int32_t i);
    int32_t IndexOf(const IMainChild* child) const;
    // The first free slot, for a window with a document; nothing when full.
    void Add(IMainChild* child);
    // The later slots move down; a window without a tab changes nothing.
    void Remove(const IMainChild* child);
    // The tab after (before) Child's, wrapping at the ends; null with fewer
    // than two tabs.
    IMainChild* NextChild(const IMainChild* child) const;
    IMainChild* PrevChild(const IMainChild* child) const;
    // The tab whose running width sum first exceeds X; null past the last
    // or for a window without a document.
    IMainChild* ChildAtX(int32_t x) const;

private:
    std::array<TTabValue, kCapacity> slots_;
};

// The tabs of every image window.
TTabCache& TabCache();

// The text of a tab for a document's file: without folder and FITS
// extension, longer than 30 characters shortened in the middle, shorter than
// 5 with a blank on each side.
std::string TabCaption(std::string_view fileName);

// The fill of the active tab on face colour Face, and of the others.
vcl::TColor ActiveTabFill(vcl::TColor face);
vcl::TColor InactiveTabFill(vcl::TColor face);

} // namespace ov
