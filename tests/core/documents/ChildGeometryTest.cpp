#include "documents/view/ChildGeometry.h"

#include <gtest/gtest.h>

namespace ov {
namespace {

TEST(ChildGeometry, CascadeCyclesThroughSevenPlaces)
{
    int32_t counter = 0;
    std::vector<int32_t> offsets;
    for (int32_t window = 0; window < 8; ++window) {
        offsets.push_back(CascadeOffset(counter));
        counter = NextCascadeCounter(counter);
    }
    EXPECT_EQ(offsets, (std::vector<int32_t>{10, 40, 70, 100, 130, 160, 190, 10}));
}

TEST(ChildGeometry, TheCascadeStartsAgainWhereAWindowWouldLeaveTheClient)
{
    // Counter, frame width and height, client width and height: the counter used.
    const int32_t cases[][6] = {
        {3, 300, 200, 1000, 700, 3},  // (100, 100) to (400, 300): inside
        {6, 300, 520, 1000, 700, 0},  // at 190 the bottom would be at 710
        {5, 300, 540, 1000, 700, 5},  // at 160 the bottom is the client's edge
        {4, 880, 200, 1000, 700, 0},  // at 130 the right side would be at 1010
        {0, 1500, 900, 1000, 700, 0}, // larger than the client anywhere
        {6, 300, 520, 0, 0, 6},       // the client's size is not known
    };
    for (const auto& c : cases)
        EXPECT_EQ(CascadeCounterInside(c[0], c[1], c[2], c[3], c[4]), c[5]) << c[0] << " " << c[2];
}

struct TSizeCase
{
    int32_t ImageWidth, ImageHeight;
    double Factor;
    int32_t MdiWidth, MdiHeight, Counter;
    int32_t Width, Height;
};

TEST(ChildGeometry, WantedClientSizeKeepsWithinRoomAndMinimum)
{
    // Bottom strip 16 pixels, minimum frame 170 x 140.
    const TSizeCase cases[] = {
        {10000, 10000, 1.0, 1200, 800, 3, 1066, 730}, // the room limits both sides
        {10000, 10000, 0.05, 1200, 800, 3, 508, 524}, // a fit zoom: the image plus the margins
        {20, 20, 1.0, 1200, 800, 0, 166, 124},        // the minimum frame less 4 and 16
        {300, 200, 2.0, 1200, 800, 6, 608, 424},
        {300, 200, 1.0, 100, 90, 0, 166, 124}, // a tiny client: room 100 each, minimum wins
    };
    for (const TSizeCase& c : cases) {
        const TClientSize room = ClientRoom(c.MdiWidth, c.MdiHeight, c.Counter);
        const TClientSize size = WantedClientSize(c.ImageWidth, c.ImageHeight, c.Factor, 16, room, 170, 140);
        EXPECT_EQ(size.Width, c.Width) << c.ImageWidth << " x " << c.Factor;
        EXPECT_EQ(size.Height, c.Height) << c.ImageWidth << " x " << c.Factor;
    }
    EXPECT_EQ(ClientRoom(100, 100, 6).Width, 100);
    EXPECT_EQ(ClientRoom(100, 100, 6).Height, 100);
}

TEST(ChildGeometry, CaptionButtonsAndText)
{
    EXPECT_EQ(CaptionStripHeight(23), 19); // round(20.7) - 2
    EXPECT_EQ(CaptionStripHeight(25), 20); // round(22.5) = 22 (halves to even) - 2
    const TCaptionFrame frame{500, 4, 4, 23};
    struct THit
    {
        int32_t X, Y, Button;
        bool Text;
    };
    const THit hits[] = {
        {400, 10, 0, false},                      // within 15 pixels left of the strip
        {408, 10, 1, false},                      // x' = 8
        {436, 10, 2, false},                      // x' = 36
        {468, 10, 3, false},                      // x' = 68
        {499, 10, 0, false},                      // x' = 99: beyond the third button
        {398, 10, 0, false},                      // x' < 0
        {200, 10, 0, true},  {389, 10, 0, false}, // the text ends 15 pixels before the strip
        {388, 10, 0, true},  {4, 10, 0, false},   // on the frame
        {200, 3, 0, false},                       // above the caption
        {420, 27, 1, false},                      // its last row
        {420, 28, 0, false},
    };
    for (const THit& h : hits) {
        EXPECT_EQ(CaptionButtonAt(frame, h.X, h.Y), h.Button) << h.X << "," << h.Y;
        EXPECT_EQ(CaptionTextAt(frame, h.X, h.Y), h.Text) << h.X << "," << h.Y;
    }
}

} // namespace
} // namespace ov
