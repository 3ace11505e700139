#include "base/image/TAImage.h"
#include "vcl/EOrvetica.h"

#include <algorithm>
#include <cstdint>
#include <limits>
#include <new>
#include <utility>
#include <vector>

namespace ov {

namespace {

// Spare values a growing backup takes, so that a tool's next few strokes
// need no new block.
constexpr int64_t kBackupSlack = 100000;

int32_t Saturate(int64_t v)
{
    return static_cast<int32_t>(
        std::clamp<int64_t>(v, std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max()));
}

int64_t KeptPixels(const TSelRect& r)
{
    return (static_cast<int64_t>(r.X2) - r.X1 + 1) * (static_cast<int64_t>(r.Y2) - r.Y1 + 1);
}

} // namespace

void TAImage::BackupRect(int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t margin)
{
    if (x1 > x2) std::swap(x1, x2);
    if (y1 > y2) std::swap(y1, y2);
    SelRectSet(BackupRectangle, Saturate(static_cast<int64_t>(x1) - margin),
               Saturate(static_cast<int64_t>(x2) + margin), Saturate(static_cast<int64_t>(y1) - margin),
               Saturate(static_cast<int64_t>(y2) + margin));

    // Pixels outside the image have nothing to keep and are never written
    // back; leaving them out bounds the backup by the image, whatever the
    // rectangle.
    keptArea_.Clear();
    keptPlanes_ = 0;
    const TSelRect& r = BackupRectangle;
    const int32_t left = std::max(r.X1, 0);
    const int32_t right = std::min(r.X2, Width() - 1);
    const int32_t bottom = std::max(r.Y1, 0);
    const int32_t top = std::min(r.Y2, Height() - 1);
    if (left > right || bottom > top) return;
    SelRectSet(keptArea_, left, right, bottom, top);
    keptPlanes_ = IsColor() ? 3 : 1;

    const int64_t needed = KeptPixels(keptArea_) * keptPlanes_;
    if (static_cast<int64_t>(BackupValues.size()) < needed) {
        try {
            BackupValues.resize(needed + kBackupSlack);
        } catch (const std::bad_alloc&) {
            // Half-kept values must not be written back later.
            ClearRectBackup();
            throw EOrvetica("Out of memory");
        }
    }
    float* v = BackupValues.data();
    for (int32_t y = bottom; y <= top; ++y) {
        for (int32_t x = left; x <= right; ++x) {
            const TRgb c = GetRGB(x, y);
            *v++ = c.G;
            if (keptPlanes_ == 3) {
                *v++ = c.R;
                *v++ = c.B;
            }
        }
    }
}

void TAImage::RestoreRect()
{
    if (BackupRectangle.IsEmpty() || BackupValues.empty() || keptArea_.IsEmpty()) return;
    // Values kept per pixel for another colour state would land in the
    // wrong planes.
    const bool color = IsColor();
    if (keptPlanes_ != (color ? 3 : 1)) return;
    if (KeptPixels(keptArea_) * keptPlanes_ > static_cast<int64_t>(BackupValues.size())) return;

    // Each kept value changes place with the one now in the image, so a
    // second call puts the edit back.
    float* v = BackupValues.data();
    for (int32_t y = keptArea_.Y1; y <= keptArea_.Y2; ++y) {
        for (int32_t x = keptArea_.X1; x <= keptArea_.X2; ++x) {
            const TRgb now = GetRGB(x, y);
            Main->SetPixel(x, y, v[0]);
            v[0] = now.G;
            if (color) {
                Red->SetPixel(x, y, v[1]);
                Blue->SetPixel(x, y, v[2]);
                v[1] = now.R;
                v[2] = now.B;
            }
            v += keptPlanes_;
        }
    }
}

void TAImage::ClearRectBackup()
{
    std::vector<float>().swap(BackupValues);
    BackupRectangle.Clear();
    keptArea_.Clear();
    keptPlanes_ = 0;
}

} // namespace ov
