/*
 * Inserts each new value into a sorted array and reports its percentile rank at that moment; ranks
 * returned earlier are not revised.
 */
#include "preprocessing/TOrderedList.h"

#include "vcl/Rounding.h"

namespace ov {

namespace {
// Must not be 0, as growth is by doubling.
constexpr size_t kInitialCapacity = 4;
}

TOrderedList::TOrderedList() : values_(kInitialCapacity) {}

int32_t TOrderedList::Add(float x)
{
    if (static_cast<size_t>(count_) == values_.size()) values_.resize(values_.size() * 2);
    int32_t i = count_;
    // With 1, 2 and 3 stored, 2.5 lands at i = 2 and ranks 62.5, rounded to 62.
    while (i > 0 && values_[static_cast<size_t>(i - 1)] > x) {
        values_[static_cast<size_t>(i)] = values_[static_cast<size_t>(i - 1)];
        --i;
    }
    values_[static_cast<size_t>(i)] = x;
    ++count_;
    return RoundClamped((i + 0.5) * 100.0 / count_);
}

} // namespace ov
