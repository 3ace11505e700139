#pragma once

#include <cstdint>

namespace ov {

class TAImage;
class TCameraImageOptions;

// The levels the focus and guide windows show their small frames with.
struct TFocusDisplayLevels
{
    float Black = 0.0f;
    float White = 0.0f;
    int32_t Curve = 0;
};

// The levels of a frame by a focus display mode of the image options: 0
// black at the sampled 10 % point and white at the maximum, 1 and 2 the two
// percentile presets, any other the fixed FocusVMin and FocusVMax with the
// curve FocusVExp. The frame's minimum and maximum must be up to date.
TFocusDisplayLevels FocusDisplayLevels(const TAImage& frame, int32_t mode, const TCameraImageOptions& look);

// Shows the frame with those levels in the options' focus palette.
void ApplyFocusDisplayLevels(TAImage& frame, const TFocusDisplayLevels& levels,
                             const TCameraImageOptions& look);

} // namespace ov
