#include "base/image/TBWImage.h"

#include "base/FloatMoves.h"
#include "base/image/PlaneMemory.h"
#include "base/image/RowKernels.h"
#include "base/image/TAMask.h"
#include "platform/Processor.h"
#include "vcl/Rounding.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <new>

namespace ov {

// The block kernels read and write this far past a run's end; the guard is
// what lets them do so at a plane's last pixel.
static_assert(TBWImage::kGuardFloats == kRowGuardFloats);

namespace {

// The 32-bit build refuses blocks from this many floats on: its address space
// could not hold them next to the program.
constexpr int64_t kMaxFloats32 = 500000000;

// Value clamped into Lo .. Hi, the upper bound tested first; bounds beyond
// the int32 range (from extreme margins) end at its limits.
int32_t ClampToRange(int32_t value, int64_t lo, int64_t hi)
{
    int64_t v = value;
    if (v > hi) v = hi;
    if (v < lo) v = lo;
    return static_cast<int32_t>(
        std::clamp<int64_t>(v, std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max()));
}

std::atomic<TBWImage::TAllocationGate> gAllocationGate{nullptr};

} // namespace

TBWImage::TBWImage() : Serial(NextSerial())
{
    SetSize(16, 16);
}

TBWImage::~TBWImage()
{
    FreeData();
}

int32_t TBWImage::NextSerial()
{
    // Scratch planes are created on worker threads too.
    static std::atomic<int32_t> counter{0};
    return counter.fetch_add(1, std::memory_order_relaxed) + 1;
}

void TBWImage::FreeData()
{
    FreePlaneBlock(Block, static_cast<size_t>(capacity_) * sizeof(float));
    Block = nullptr;
    capacity_ = 0;
    Data = nullptr;
    Width = 0;
    Height = 0;
    Count = 0;
}

bool TBWImage::Allocate(int64_t floats)
{
    if (!platform::Is64BitBuild() && floats >= kMaxFloats32) return false;
    const TAllocationGate gate = gAllocationGate.load(std::memory_order_relaxed);
    if (gate != nullptr && !gate(floats)) return false;
    Block = AllocatePlaneBlock(static_cast<size_t>(floats) * sizeof(float));
    if (Block == nullptr) return false;
    capacity_ = floats;
    const uintptr_t aligned = (reinterpret_cast<uintptr_t>(Block) + 63) & ~static_cast<uintptr_t>(63);
    Data = reinterpret_cast<float*>(aligned + 64);
    return true;
}

void TBWImage::FillTail(int64_t from, int64_t to)
{
    FillFloats(Data + from, 1.0f, to - from);
}

void TBWImage::SetSize(int32_t w, int32_t h)
{
    if (w < 1) w = 1;
    if (h < 1) h = 1;
    if (w == Width && h == Height) return;

    const int64_t oldCount = Count;
    const int64_t count = static_cast<int64_t>(w) * h;
    const int64_t total = count + w + h + kBlockExtraFloats;
    // The pixel count alone does not decide: a taller, narrower plane of
    // fewer pixels can need a longer tail than the block has room for.
    const bool keep =
        Block != nullptr && count <= oldCount && count >= oldCount - kShrinkKeep && total <= capacity_;
    if (!keep) {
        FreeData();
        // A plane without storage is 0 x 0, as FreeData left it.
        if (count > std::numeric_limits<int32_t>::max() || !Allocate(total)) return;
    }
    Width = w;
    Height = h;
    Count = static_cast<int32_t>(count);
    FillTail(count, count + w + h + kTailFloats);
}

void TBWImage::CropMargins(int32_t left, int32_t right, int32_t top, int32_t bottom)
{
    if (left < 0 || right < 0 || top < 0 || bottom < 0) return;
    if (static_cast<int64_t>(left) + right + top + bottom < 1) return;
    if (static_cast<int64_t>(left) + right > Width / 2) return;
    if (static_cast<int64_t>(top) + bottom > Height / 2) return;

    const int64_t oldCount = Count;
    const int32_t w = Width - left - right;
    const int32_t h = Height - top - bottom;
    // Each destination row lies at or below its source row, and the copy runs
    // forward, so rows may overlap their sources.
    for (int32_t j = 0; j < h; ++j)
        CopyFloats(Data + static_cast<int64_t>(j) * w, PixelPtr(left, top + j), w);
    Width = w;
    Height = h;
    Count = w * h;
    // The old tail may hold guard values: the whole new tail is renewed.
    FillTail(Count, std::max<int64_t>(oldCount, static_cast<int64_t>(Count) + w + h + kTailFloats));
}

int32_t TBWImage::MeanSide() const
{
    return static_cast<int32_t>((static_cast<int64_t>(Width) + Height) / 2);
}

int32_t TBWImage::Diagonal() const
{
    const double w = Width;
    const double h = Height;
    return RoundClamped(std::sqrt(w * w + h * h));
}

void TBWImage::ClampToMargin(int32_t& x, int32_t& y, int32_t mx, int32_t my) const
{
    x = ClampToRange(x, -static_cast<int64_t>(mx), static_cast<int64_t>(Width) - 1 + mx);
    y = ClampToRange(y, -static_cast<int64_t>(my), static_cast<int64_t>(Height) - 1 + my);
}

bool TBWImage::InsideMargin(int32_t x, int32_t y, int32_t mx, int32_t my) const
{
    return -static_cast<int64_t>(mx) <= x && x <= static_cast<int64_t>(Width) - 1 + mx &&
           -static_cast<int64_t>(my) <= y && y <= static_cast<int64_t>(Height) - 1 + my;
}

TBWImage::TChannelIndex TBWImage::ChannelIndex() const
{
    switch (Kind) {
    case 1:
        return {0, 3};
    case 2:
        return {1, 3};
    case 3:
        return {2, 3};
    default:
        return {0, 1};
    }
}

void TBWImage::SetPixelMasked(int32_t x, int32_t y, float v, bool useMask)
{
    if (!Inside(x, y)) return;
    float* p = PixelPtr(x, y);
    if (!useMask || Mask == nullptr || Mask->Data() == nullptr) {
        *p = v;
        return;
    }
    const uint16_t weight = Mask->GetValue(x, y);
    if (weight == 0) return;
    *p = MaskMix(v, *p, weight);
}

void TBWImage::CopyPixelFrom(const TBWImage& other, int32_t x, int32_t y)
{
    if (!SameSize(other) || !Inside(x, y)) return;
    *PixelPtr(x, y) = *other.PixelPtr(x, y);
}

void TBWImage::CopyDataTo(TBWImage& target) const
{
    if (&target == this || !SameSize(target) || !target.IsAllocated()) return;
    CopyFloats(target.Data, Data, Count);
    target.SymmetricNoise = SymmetricNoise;
}

void TBWImage::AssignTo(TBWImage& target) const
{
    target.SetSize(Width, Height);
    CopyDataTo(target);
}

std::unique_ptr<TBWImage> TBWImage::Clone() const
{
    std::unique_ptr<TBWImage> copy(new (std::nothrow) TBWImage);
    if (!copy) return nullptr;
    if (!IsAllocated()) {
        copy->FreeData();
        return copy;
    }
    copy->SetSize(Width, Height);
    if (!copy->IsAllocated()) return nullptr;
    CopyDataTo(*copy);
    return copy;
}

void TBWImage::CopyRowTo(TBWImage& target, int32_t y) const
{
    if (&target == this || !SameSize(target) || y < 0 || y >= Height) return;
    CopyFloats(target.PixelPtr(0, y), PixelPtr(0, y), Width);
}

void TBWImage::CopyRegionTo(TBWImage& target, int32_t x0, int32_t y0) const
{
    if (&target == this) return;
    const int64_t tw = target.Width;
    // Columns X0 + i of this plane exist for i in [first, last).
    const int64_t first = std::clamp<int64_t>(-static_cast<int64_t>(x0), 0, tw);
    const int64_t last = std::clamp<int64_t>(static_cast<int64_t>(Width) - x0, first, tw);
    for (int32_t j = 0; j < target.Height; ++j) {
        float* row = target.PixelPtr(0, j);
        const int64_t sy = static_cast<int64_t>(y0) + j;
        if (sy < 0 || sy >= Height || first == last) {
            FillFloats(row, OutValue, tw);
            continue;
        }
        FillFloats(row, OutValue, first);
        CopyFloats(row + first, Data + sy * Width + x0 + first, last - first);
        FillFloats(row + last, OutValue, tw - last);
    }
}

bool TBWImage::SameContent(const TBWImage& q) const
{
    if (!SameSize(q)) return false;
    if (Count == 0 || Data == q.Data) return true;
    return std::memcmp(Data, q.Data, static_cast<size_t>(Count) * sizeof(float)) == 0;
}

bool TBWImage::HasActiveMask() const
{
    return Mask != nullptr && Mask->Width() == Width && Mask->Height() == Height && Mask->IsAllocated();
}

void TBWImage::SetAllocationGate(TAllocationGate gate)
{
    gAllocationGate.store(gate, std::memory_order_relaxed);
}

void TBWImage::FillGuard()
{
    if (Data == nullptr) return;
    FillFloats(Data + Count, 0.0f, kGuardFloats);
}

void TBWImage::FillGuardWithLast()
{
    if (Data == nullptr) return;
    FillFloats(Data + Count, Data[Count - 1], kGuardFloats);
}

} // namespace ov
