#pragma once

#include <cstdint>
#include <span>

namespace ov {

class TAImage;

// The three-channel histogram of the histogram windows: Bins (clamped into
// 10..2049) counts of each plane over LowEnd .. LowEnd + RangeWidth
// (TBWImage::Histogram with the image's float-data flag and the vector
// switch), the first Bins of them copied into Green, Red and Blue (as many
// as each holds). A mono image gives 0 for red and blue. For a large colour
// image with multithreading on, red and blue are counted on two extra threads.
void HistoGetDataIntoArrays(TAImage& image, double rangeWidth, double lowEnd, int32_t bins,
                            std::span<uint32_t> green, std::span<uint32_t> red, std::span<uint32_t> blue);

} // namespace ov
