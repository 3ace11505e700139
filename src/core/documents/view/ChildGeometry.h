#pragma once

#include <cstdint>

namespace ov {

// The arithmetic of an image window's frame: where a new window goes, the
// client size it asks for an image at a zoom, and the buttons of its own
// caption bar. Pure functions; the window feeds them its measures.

// --- Placement ---

// The cascade places a new window at (a, a), a = 30 x Counter + 10.
int32_t CascadeOffset(int32_t counter);
// The counter for the next window: (Counter + 1) mod 7.
int32_t NextCascadeCounter(int32_t counter);
// The counter a window with a frame of FrameWidth x FrameHeight is placed
// at: Counter, or 0 when at Counter's offset it would reach past the MDI
// client of MdiWidth x MdiHeight, so the cascade starts again at the
// top-left. A client of unknown size (0) keeps Counter.
int32_t CascadeCounterInside(int32_t counter, int32_t frameWidth, int32_t frameHeight, int32_t mdiWidth,
                             int32_t mdiHeight);

// --- Size ---

struct TClientSize
{
    int32_t Width = 0;
    int32_t Height = 0;
};

// The room a window may take in an MDI client of MdiWidth x MdiHeight: 44
// pixels narrower, 30 more for each cascade step (CascadeCounter), and 70
// lower, each at least 100. FitClientRoom leaves the cascade out.
TClientSize ClientRoom(int32_t mdiWidth, int32_t mdiHeight, int32_t cascadeCounter);
// The client size for an image of ImageWidth x ImageHeight at Factor: the
// zoomed image plus 8 pixels (and the bottom strip below it), at most Room,
// at least the minimum frame less 4 (width) and 16 (height).
TClientSize WantedClientSize(int32_t imageWidth, int32_t imageHeight, double factor, int32_t bottomStrip,
                             TClientSize room, int32_t minFrameWidth, int32_t minFrameHeight);

// --- Caption bar ---

// The button strip at the caption's right end: three buttons of 32 pixels
// (1 minimise, 2 maximise, 3 close).
inline constexpr int32_t kCaptionStripWidth = 96;
// Its height for a system caption height: round(0.9 x height) - 2.
int32_t CaptionStripHeight(int32_t captionHeight);

// The measures of a window frame that the caption hits depend on.
struct TCaptionFrame
{
    int32_t WindowWidth = 0;
    int32_t FrameWidth = 0;
    int32_t FrameHeight = 0;
    int32_t CaptionHeight = 0;
};

// The caption button under the window point (X, Y): 1..3, 0 for none.
int32_t CaptionButtonAt(const TCaptionFrame& frame, int32_t x, int32_t y);
// The point lies on the caption's text, where a right press renames the
// image: right of the frame, left of the button strip less 15 pixels.
bool CaptionTextAt(const TCaptionFrame& frame, int32_t x, int32_t y);

} // namespace ov
