/*
 * Works out, in whole pixels, where a new image window goes, how large its client area is and
 * which part of its caption bar a point hits. The cascade counter ties placement to size:
 * CascadeOffset turns it into a position, and ClientRoom takes the same 30 pixel steps off the
 * width. The two caption hits share WithinCaption and the strip width.
 */
#include "documents/view/ChildGeometry.h"

#include "vcl/Rounding.h"

#include <algorithm>

namespace ov {

namespace {

bool WithinCaption(const TCaptionFrame& frame, int32_t y)
{
    return y >= frame.FrameHeight && y <= frame.FrameHeight + frame.CaptionHeight;
}

} // namespace

int32_t CascadeOffset(int32_t counter)
{
    return 30 * counter + 10;
}

int32_t NextCascadeCounter(int32_t counter)
{
    return (counter + 1) % 7;
}

int32_t CascadeCounterInside(int32_t counter, int32_t frameWidth, int32_t frameHeight, int32_t mdiWidth,
                             int32_t mdiHeight)
{
    if (mdiWidth <= 0 || mdiHeight <= 0) return counter;
    const int32_t a = CascadeOffset(counter);
    // Counter 6 gives offset 190, so a frame 900 wide in a client 1000 wide would end at 1090 and
    // the counter falls back to 0.
    return a + frameWidth > mdiWidth || a + frameHeight > mdiHeight ? 0 : counter;
}

TClientSize ClientRoom(int32_t mdiWidth, int32_t mdiHeight, int32_t cascadeCounter)
{
    return {std::max(mdiWidth - 30 * cascadeCounter - 44, 100), std::max(mdiHeight - 70, 100)};
}

TClientSize WantedClientSize(int32_t imageWidth, int32_t imageHeight, double factor, int32_t bottomStrip,
                             TClientSize room, int32_t minFrameWidth, int32_t minFrameHeight)
{
    const int32_t width = std::min(RoundClamped(imageWidth * factor) + 8, room.Width);
    const int32_t height = std::min(RoundClamped(imageHeight * factor) + bottomStrip + 8, room.Height);
    // The minimum is applied last, so it wins over Room when the two conflict.
    return {std::max(width, minFrameWidth - 4), std::max(height, minFrameHeight - 16)};
}

int32_t CaptionStripHeight(int32_t captionHeight)
{
    return RoundClamped(0.9 * captionHeight) - 2;
}

int32_t CaptionButtonAt(const TCaptionFrame& frame, int32_t x, int32_t y)
{
    if (!WithinCaption(frame, y)) return 0;
    // Distance from the strip's left edge. With a window 400 wide and a frame of 4 the strip
    // starts at 300; x = 340 gives 40, and 40 / 32 + 1 is button 2.
    const int32_t along = x + kCaptionStripWidth + frame.FrameWidth - frame.WindowWidth;
    if (along <= 0) return 0;
    const int32_t button = along / (kCaptionStripWidth / 3) + 1;
    return button >= 1 && button <= 3 ? button : 0;
}

bool CaptionTextAt(const TCaptionFrame& frame, int32_t x, int32_t y)
{
    return WithinCaption(frame, y) && x > frame.FrameWidth && x < frame.WindowWidth - kCaptionStripWidth - 15;
}

} // namespace ov
