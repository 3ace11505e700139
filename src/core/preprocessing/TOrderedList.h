#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace ov {

// Values kept sorted ascending as they arrive, each telling where it stands
// among those seen so far: the planet sharpness ranking of a run.
class TOrderedList
{
public:
    TOrderedList();

    // Inserts X after every value not greater than it and returns its
    // percentile rank, round((i + 0.5) 100 / count) with i its position from 0
    // (halves to even): the first value ranks 50.
    int32_t Add(float x);
    int32_t Count() const { return count_; }
    float Value(int32_t i) const { return values_[static_cast<size_t>(i)]; }

private:
    std::vector<float> values_;
    int32_t count_ = 0;
};

} // namespace ov
