// The PNG row filters: the adaptive choice and filtering before compression,
// and the reconstruction after inflating.

#include "imagefiles/TPNGManager.h"

#include <cstdlib>

namespace ov {

namespace {

enum TFilter : int32_t
{
    kNone = 0,
    kSub = 1,
    kUp = 2,
    kAverage = 3,
    kPaeth = 4,
};

// Rows whose filter is chosen afresh: the last, and every 16th going up.
constexpr int32_t kChoiceRows = 16;

// Filters the N bytes of Row in place against Up (null for the row above
// row 0, which counts as zeros). From the right, so that every byte is
// predicted from unfiltered neighbours.
void FilterRow(int32_t filter, uint8_t* row, const uint8_t* up, size_t n, size_t bpp)
{
    for (size_t i = n; i-- > 0;) {
        const int32_t left = i >= bpp ? row[i - bpp] : 0;
        const int32_t above = up != nullptr ? up[i] : 0;
        const int32_t upperLeft = up != nullptr && i >= bpp ? up[i - bpp] : 0;
        int32_t prediction = 0;
        switch (filter) {
        case kSub:
            prediction = left;
            break;
        case kUp:
            prediction = above;
            break;
        case kAverage:
            prediction = (left + above) >> 1;
            break;
        case kPaeth:
            prediction = PaethPredictor(left, above, upperLeft);
            break;
        default:
            break;
        }
        row[i] = static_cast<uint8_t>(row[i] - prediction);
    }
}

// Adds, per filter, the distances of every byte of Row from its prediction.
void AddDistances(const uint8_t* row, const uint8_t* up, size_t n, size_t bpp, int64_t sums[5])
{
    for (size_t i = 0; i < n; ++i) {
        const int32_t x = row[i];
        const int32_t left = i >= bpp ? row[i - bpp] : 0;
        const int32_t above = up != nullptr ? up[i] : 0;
        const int32_t upperLeft = up != nullptr && i >= bpp ? up[i - bpp] : 0;
        sums[kSub] += std::abs(x - left);
        sums[kUp] += std::abs(x - above);
        sums[kAverage] += std::abs(x - ((left + above) >> 1));
        sums[kPaeth] += std::abs(x - PaethPredictor(left, above, upperLeft));
    }
}

} // namespace

void TPNGManager::FilterRows(int32_t mode)
{
    if (Data == nullptr) return;
    const size_t n = RowLength - 1;
    const auto bpp = static_cast<size_t>(BytesPerPixel);
    // Depth 16 keeps the mode on every row; a mode no filter has means none.
    int32_t filter = mode >= kSub && mode <= kPaeth ? mode : kNone;
    for (int32_t row = Height - 1; row >= 0; --row) {
        uint8_t* current = Row(row);
        current[0] = kNone;
        if (mode == kNone) continue;
        if (BitDepth <= 8 && (Height - 1 - row) % kChoiceRows == 0) filter = ChooseFilter(row, BytesPerPixel);
        FilterRow(filter, current + 1, row > 0 ? Row(row - 1) + 1 : nullptr, n, bpp);
        current[0] = static_cast<uint8_t>(filter);
    }
}

int32_t TPNGManager::ChooseFilter(int32_t row, int32_t bpp) const
{
    const size_t n = RowLength - 1;
    const auto distance = static_cast<size_t>(bpp);
    int64_t sums[5] = {};
    const uint8_t* current = Row(row) + 1;
    AddDistances(current, row > 0 ? Row(row - 1) + 1 : nullptr, n, distance, sums);
    if (row + 1 < Height) AddDistances(Row(row + 1) + 1, current, n, distance, sums);
    int32_t best = kSub;
    for (int32_t f = kUp; f <= kPaeth; ++f)
        if (sums[f] <= sums[best]) best = f;
    return best;
}

void TPNGManager::UnfilterRow(int32_t row)
{
    uint8_t* current = Row(row);
    const uint8_t* up = row > 0 ? Row(row - 1) + 1 : nullptr;
    const size_t n = RowLength - 1;
    const auto bpp = static_cast<size_t>(BytesPerPixel);
    uint8_t* x = current + 1;
    switch (current[0]) {
    case kSub:
        for (size_t i = bpp; i < n; ++i)
            x[i] = static_cast<uint8_t>(x[i] + x[i - bpp]);
        break;
    case kUp:
        if (up != nullptr)
            for (size_t i = 0; i < n; ++i)
                x[i] = static_cast<uint8_t>(x[i] + up[i]);
        break;
    case kAverage:
        for (size_t i = 0; i < n; ++i) {
            const int32_t left = i >= bpp ? x[i - bpp] : 0;
            const int32_t above = up != nullptr ? up[i] : 0;
            x[i] = static_cast<uint8_t>(x[i] + ((left + above) >> 1));
        }
        break;
    case kPaeth:
        for (size_t i = 0; i < n; ++i) {
            const int32_t left = i >= bpp ? x[i - bpp] : 0;
            const int32_t above = up != nullptr ? up[i] : 0;
            const int32_t upperLeft = up != nullptr && i >= bpp ? up[i - bpp] : 0;
            x[i] = static_cast<uint8_t>(x[i] + PaethPredictor(left, above, upperLeft));
        }
        break;
    default:
        return;
    }
    current[0] = kNone;
}

} // namespace ov
