#include "base/image/TAMask.h"

#include "base/FloatMoves.h"
#include "base/NumericHelpers.h"
#include "base/image/MaskUndo.h"
#include "vcl/EOrvetica.h"
#include "vcl/Rounding.h"

#include <algorithm>
#include <atomic>
#include <climits>
#include <cstring>
#include <new>

namespace ov {

namespace {

// Masks are created on worker threads too (scratch masks of filters).
std::atomic<int32_t> gMaskCounter{0};

// Index of the first non-zero value of P[0..N), or N. Empty selections are
// scanned whole on every bounds update, so eight values are tested at once.
int64_t FirstNonZero(const uint16_t* p, int64_t n)
{
    int64_t i = 0;
    for (; i + 8 <= n; i += 8) {
        uint64_t a = 0, b = 0;
        std::memcpy(&a, p + i, sizeof a);
        std::memcpy(&b, p + i + 4, sizeof b);
        if ((a | b) != 0) break;
    }
    for (; i < n; ++i)
        if (p[i] != 0) return i;
    return n;
}

// Index of the last non-zero value of P[0..N), or -1.
int64_t LastNonZero(const uint16_t* p, int64_t n)
{
    int64_t i = n;
    for (; i >= 8; i -= 8) {
        uint64_t a = 0, b = 0;
        std::memcpy(&a, p + i - 8, sizeof a);
        std::memcpy(&b, p + i - 4, sizeof b);
        if ((a | b) != 0) break;
    }
    for (--i; i >= 0; --i)
        if (p[i] != 0) return i;
    return -1;
}

} // namespace

TAMask::TAMask() : serial_(gMaskCounter.fetch_add(1, std::memory_order_relaxed) + 1) {}

TAMask::~TAMask()
{
    if (InUndoBuffer()) ClearMaskUndo();
}

void TAMask::FreeData()
{
    block_.reset();
    data_ = nullptr;
    BoundsValid = false;
}

void TAMask::SetSize(int32_t w, int32_t h)
{
    w = std::max(w, 0);
    h = std::max(h, 0);
    if (static_cast<int64_t>(w) * h > INT32_MAX) w = h = 0;
    if (w == width_ && h == height_) return;
    width_ = w;
    height_ = h;
    count_ = w * h;
    FreeData();
}

void TAMask::AllocateBlock()
{
    // 64 spare bytes: 15 at most go to the alignment, the rest lets whole-word
    // fills run past the last value.
    const size_t bytes = static_cast<size_t>(count_) * sizeof(uint16_t) + 64;
    block_.reset(new (std::nothrow) uint8_t[bytes]);
    if (!block_) {
        data_ = nullptr;
        throw EOrvetica("Out of memory");
    }
    data_ = reinterpret_cast<uint16_t*>(AlignPtr16(block_.get()));
}

void TAMask::Allocate()
{
    if (data_ != nullptr) return;
    AllocateBlock();
    Fill(0);
}

void TAMask::FillValues(uint16_t v)
{
    // (Count div 2) + 1 pairs: one or two values past the last, in the spare bytes.
    std::fill_n(data_, 2 * (static_cast<int64_t>(count_) / 2 + 1), v);
}

uint16_t TAMask::GetClamped(int32_t x, int32_t y) const
{
    ClampPoint(x, y);
    return GetValue(x, y);
}

uint16_t TAMask::GetMirrored(int32_t x, int32_t y) const
{
    auto mirror = [](int32_t i, int32_t n) {
        int64_t m = i < 0 ? -static_cast<int64_t>(i) : i;
        if (m >= n) m = 2 * static_cast<int64_t>(n) - m - 2;
        return static_cast<int32_t>(m < 0 ? 0 : m);
    };
    return GetValue(mirror(x, width_), mirror(y, height_));
}

uint16_t* TAMask::PixelPtr(int32_t x, int32_t y)
{
    if (data_ == nullptr || x < 0 || y < 0 || x >= width_ || y >= height_) return nullptr;
    return data_ + x + static_cast<int64_t>(y) * width_;
}

void TAMask::ClampPoint(int32_t& x, int32_t& y) const
{
    x = ClampInt(x, 0, width_ - 1);
    y = ClampInt(y, 0, height_ - 1);
}

int32_t TAMask::GetBilinear(float x, float y) const
{
    if (data_ == nullptr) return 0;
    // x * 128 is exact in double, so only the half-to-even rounding decides.
    const int32_t fixedX = RoundClamped(static_cast<double>(x) * 128.0 - 0.5);
    const int32_t fixedY = RoundClamped(static_cast<double>(y) * 128.0 - 0.5);
    const int32_t ix = fixedX >> 7;
    const int32_t iy = fixedY >> 7;
    const int32_t fx = fixedX & 127;
    const int32_t fy = fixedY & 127;
    int32_t a, b, c, d;
    if (ix >= 0 && ix < width_ - 1 && iy >= 0 && iy < height_ - 1) {
        const uint16_t* p = data_ + ix + static_cast<int64_t>(iy) * width_;
        a = p[0];
        b = p[1];
        c = p[width_];
        d = p[width_ + 1];
    } else {
        a = GetClamped(ix, iy);
        b = GetClamped(ix + 1, iy);
        c = GetClamped(ix, iy + 1);
        d = GetClamped(ix + 1, iy + 1);
    }
    // At most 128 * 128 * 65535: fits 32 bits.
    return ((128 - fy) * ((128 - fx) * a + fx * b) + fy * ((128 - fx) * c + fx * d)) >> 14;
}

int32_t TAMask::FirstSetIndex() const
{
    if (data_ == nullptr) return 0;
    return static_cast<int32_t>(FirstNonZero(data_, static_cast<int64_t>(count_) - 1));
}

int32_t TAMask::LastSetIndex() const
{
    if (data_ == nullptr) return std::max(count_ - 1, 0);
    return static_cast<int32_t>(std::max<int64_t>(LastNonZero(data_, count_), 0));
}

void TAMask::UpdateBounds()
{
    if (data_ == nullptr) {
        Bounds = TMaskRect{0, 0, width_ - 1, height_ - 1};
        BoundsValid = false;
        return;
    }
    BoundsValid = true;
    const int32_t first = FirstSetIndex();
    // FirstSetIndex does not look at the last value: Count() - 1 also comes
    // back when only the last pixel is set, which is a selection.
    if (count_ < 1 || (first == count_ - 1 && data_[first] == 0)) {
        // Top beyond Bottom; Count() - 1 is not beyond it for masks one pixel wide.
        Bounds = TMaskRect{width_ / 2, std::max(count_ - 1, height_), width_ - 1, height_ - 1};
        return;
    }
    const int32_t top = first / width_;
    const int32_t bottom = LastSetIndex() / width_;
    int32_t left = width_ - 1;
    int32_t right = 0;
    for (int32_t y = top; y <= bottom; ++y) {
        const uint16_t* row = data_ + static_cast<int64_t>(y) * width_;
        const int64_t l = FirstNonZero(row, left);
        if (l < left) left = static_cast<int32_t>(l);
        const int64_t r = LastNonZero(row + right + 1, width_ - right - 1);
        if (r >= 0) right += static_cast<int32_t>(r) + 1;
    }
    Bounds = TMaskRect{left, top, right, bottom};
}

bool TAMask::IsEdgePixel(int32_t x, int32_t y) const
{
    if (data_ == nullptr || x <= 0 || x >= width_ - 1 || y <= 0 || y >= height_ - 1) return false;
    const uint16_t* p = data_ + x + static_cast<int64_t>(y) * width_;
    if (*p >= kSelected) return false;
    const int64_t w = width_;
    const uint16_t neighbours[8] = {p[-w - 1], p[-w], p[-w + 1], p[-1], p[1], p[w - 1], p[w], p[w + 1]};
    int32_t selected = 0;
    for (const uint16_t v : neighbours)
        selected += v >= kSelected;
    return selected >= 3;
}

int32_t TAMask::CollectEdgePixels(int32_t* xs, int32_t* ys, int32_t n) const
{
    if (n < 1) return 0;
    // Edge pixels never lie on the outer frame, so the scan stays inside it
    // whatever the rectangle holds.
    const int64_t y0 = std::max<int64_t>(static_cast<int64_t>(Bounds.Top) - 1, 1);
    const int64_t y1 = std::min<int64_t>(static_cast<int64_t>(Bounds.Bottom) + 1, height_ - 2);
    const int64_t x0 = std::max<int64_t>(static_cast<int64_t>(Bounds.Left) - 1, 1);
    const int64_t x1 = std::min<int64_t>(static_cast<int64_t>(Bounds.Right) + 1, width_ - 2);
    int32_t count = 0;
    for (int32_t y = static_cast<int32_t>(y0); y <= y1; ++y) {
        for (int32_t x = static_cast<int32_t>(x0); x <= x1; ++x) {
            if (!IsEdgePixel(x, y)) continue;
            xs[count] = x;
            ys[count] = y;
            if (count < n - 1) ++count;
        }
    }
    return count;
}

int32_t TAMask::BorderFlags(int32_t x, int32_t y) const
{
    if (GetValue(x, y) == 0) return 0;
    int32_t flags = 0;
    if (GetValue(x - 1, y) == 0) flags += 1;
    if (GetValue(x + 1, y) == 0) flags += 2;
    if (GetValue(x, y - 1) == 0) flags += 8;
    if (GetValue(x, y + 1) == 0) flags += 4;
    return flags;
}

} // namespace ov
