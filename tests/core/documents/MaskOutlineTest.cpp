/*
 * Tests the path from a mask to its outline on screen. TEdgePoints::Collect lists the selected
 * pixels that have an unselected side, WalkPixelEdges turns such a pixel into points along its
 * sides at a zoom, and TEdgeTracer keeps the points of one of two passes and merges neighbours.
 * Draw then hands the result to a TPolyDrawer, behind which a recorder rebuilds the lines. The
 * passes split the points by a pattern with a phase, so a test has to set Pass to match its point
 * or the point is dropped.
 */
#include "base/image/TAMask.h"
#include "documents/drawing/TPolyDrawer.h"
#include "documents/view/uMaskProcess.h"

#include <gtest/gtest.h>

#ifdef ORVETICA_TEST_OPENCV
#include <opencv2/imgproc.hpp>
#endif

#include <random>
#include <set>
#include <utility>
#include <vector>

namespace ov::test {
namespace {

// Records every segment a batch draws.
class TSegmentRecorder : public IPolyDrawTarget
{
public:
    std::vector<std::pair<TPoint, TPoint>> Lines;
    int32_t Calls = 0;
    void PolyDraw(const TPoint* points, const uint8_t* types, int32_t count) override
    {
        ++Calls;
        TPoint pen{};
        for (int32_t i = 0; i < count; ++i) {
            // A line entry holds just its end, so the start is the point before it. The pen
            // therefore has to move for both entry types, and after the line has been stored.
            if (types[i] == PT_LINETO) Lines.push_back({pen, points[i]});
            pen = points[i];
        }
    }
};

void SelectPixel(TAMask& mask, int32_t x, int32_t y)
{
    mask.SetValue(x, y, TAMask::kFull);
}

TEST(MaskOutlineTest, CollectFindsTheBorderFlagsOfEverySelectedPixelInRowOrder)
{
    TAMask mask;
    mask.SetSize(7, 5);
    mask.Allocate();
    // The block touches column 0, whose left neighbours lie outside the mask and count as
    // unselected. That leaves (1, 2) and (2, 2) as inner pixels: 12 - 2 = 10.
    for (int32_t y = 1; y <= 3; ++y)
        for (int32_t x = 0; x <= 3; ++x)
            SelectPixel(mask, x, y);
    TEdgePoints points;
    points.Collect(mask);
    // A 4 x 3 block at the left edge: every pixel but the two inner ones.
    ASSERT_EQ(points.Count, 10);
    // Items is storage with spare room at its end, so the loop must run to Count and not to
    // Items.size().
    for (int32_t i = 0; i < points.Count; ++i) {
        const TBPoint& p = points.Items[static_cast<size_t>(i)];
        EXPECT_EQ(static_cast<int32_t>(p.Flags), mask.BorderFlags(p.X, p.Y)) << p.X << "," << p.Y;
        if (i > 0) {
            const TBPoint& q = points.Items[static_cast<size_t>(i - 1)];
            // The order is strict, which also rules out a pixel being listed twice.
            EXPECT_TRUE(q.Y < p.Y || (q.Y == p.Y && q.X < p.X));
        }
    }
    // This mask has a size but was not allocated. Collecting it must reset the Count of 10 left
    // from above while the storage keeps its 100 items.
    TAMask empty;
    empty.SetSize(4, 4);
    points.Collect(empty);
    EXPECT_EQ(points.Count, 0);
    EXPECT_EQ(points.Items.size(), 100u);
}

TEST(MaskOutlineTest, AddDoublesTheCapacityAtTheLastIndex)
{
    TEdgePoints points;
    for (int32_t i = 0; i < 99; ++i)
        points.Add(i, 0, 1);
    EXPECT_EQ(points.Items.size(), 100u);
    // The 100th point goes to index 99, the last one, and that already triggers the growth. The
    // new size is twice the index, 2 x 99 = 198, not twice the old size.
    points.Add(99, 0, 1);
    EXPECT_EQ(points.Items.size(), 198u);
    EXPECT_EQ(points.Items[98].X, 98);
}

#ifdef ORVETICA_TEST_OPENCV
// The border is what an erosion by the 3 x 3 cross removes, with the
// outside counted as unselected.
TEST(MaskOutlineTest, BorderMatchesOpenCvErosionOnRandomMasks)
{
    std::mt19937 random(67);
    const cv::Mat cross = cv::getStructuringElement(cv::MORPH_CROSS, cv::Size(3, 3));
    for (int32_t round = 0; round < 12; ++round) {
        const int32_t w = 1 + static_cast<int32_t>(random() % 40);
        const int32_t h = 1 + static_cast<int32_t>(random() % 30);
        // Between 30 and 89 percent of the pixels are selected, which gives both loose pixels and
        // solid areas with an inside.
        const uint32_t density = 30 + random() % 60;
        TAMask mask;
        mask.SetSize(w, h);
        mask.Allocate();
        cv::Mat m(h, w, CV_8U, cv::Scalar(0));
        for (int32_t y = 0; y < h; ++y)
            for (int32_t x = 0; x < w; ++x)
                if (random() % 100 < density) {
                    SelectPixel(mask, x, y);
                    m.at<uint8_t>(y, x) = 255;
                }
        cv::Mat eroded;
        // The border value 0 has to be given: with its default, OpenCV does not let the outside
        // erode the image edge, and selected edge pixels would be missing from the border.
        cv::erode(m, eroded, cross, cv::Point(-1, -1), 1, cv::BORDER_CONSTANT, cv::Scalar(0));
        cv::Mat border;
        cv::compare(m, eroded, border, cv::CMP_NE);
        std::set<std::pair<int32_t, int32_t>> expected;
        for (int32_t y = 0; y < h; ++y)
            for (int32_t x = 0; x < w; ++x)
                if (border.at<uint8_t>(y, x) != 0) expected.insert({x, y});
        TEdgePoints points;
        points.Collect(mask);
        std::set<std::pair<int32_t, int32_t>> found;
        for (int32_t i = 0; i < points.Count; ++i)
            found.insert({points.Items[static_cast<size_t>(i)].X, points.Items[static_cast<size_t>(i)].Y});
        EXPECT_EQ(found, expected) << w << " x " << h;
    }
}
#endif

TEST(MaskOutlineTest, OnePixelGivesOnePointAtOneToOneAndSeventeenWalkedAtFourTimes)
{
    const TBPoint pixel{15, 3, 2};
    int32_t walked = 0;
    // Flags 15 mean all four sides are open. At scale 4 the walk takes 4 x 4 steps and ends on the
    // corner where it began, hence 17.
    WalkPixelEdges(pixel, 4, [&](int32_t, int32_t) { ++walked; });
    EXPECT_EQ(walked, 17);

    TEdgeTracer tracer;
    // A point of the other pass would be dropped, so the pass is taken from the point itself.
    tracer.Pass = TEdgeTracer::PassOf(3, 2, 0);
    tracer.AddPixel(pixel);
    ASSERT_EQ(tracer.Count, 1);
    EXPECT_EQ(tracer.Segments[0].Dx, TEdgeTracer::kSinglePoint);

    // At 400 % both passes together hold each walked point once, neighbours
    // merged into two-pixel pieces.
    std::set<std::pair<int32_t, int32_t>> covered;
    int32_t entries = 0;
    for (uint8_t pass = 0; pass < 2; ++pass) {
        TEdgeTracer t;
        t.Scale = 4.0;
        t.Pass = pass;
        t.AddPixel(pixel);
        entries += t.Count;
        for (int32_t i = 0; i < t.Count; ++i) {
            const TEdgeTracer::TSegment& s = t.Segments[static_cast<size_t>(i)];
            EXPECT_EQ(TEdgeTracer::PassOf(s.X, s.Y, 0), pass);
            covered.insert({s.X, s.Y});
            // kSinglePoint marks an entry without a partner; its Dx is no offset and must not be
            // added.
            if (s.Dx != TEdgeTracer::kSinglePoint) covered.insert({s.X + s.Dx, s.Y + s.Dy});
        }
    }
    EXPECT_EQ(covered.size(), 16u); // the corner (12, 8) is walked twice
    // Sixteen distinct points in fewer than 16 entries means that some were merged.
    EXPECT_LT(entries, 16);
}

TEST(MaskOutlineTest, AddPointDropsTheOtherPassDuplicatesAndMergesNeighbours)
{
    TEdgeTracer t;
    t.Pass = 0;
    // Row 0 at phase 0: columns 4..7 are white.
    t.AddPoint(4, 0);
    t.AddPoint(4, 0);
    EXPECT_EQ(t.Count, 1);
    // A direct neighbour does not take a new entry; it becomes the offset (1, 0) of the one
    // already there.
    t.AddPoint(5, 0);
    ASSERT_EQ(t.Count, 1);
    EXPECT_EQ(t.Segments[0].Dx, 1);
    EXPECT_EQ(t.Segments[0].Dy, 0);
    t.AddPoint(1, 0); // black
    EXPECT_EQ(t.Count, 1);
    t.Phase = 4; // the pattern moved: column 1 is white now
    t.AddPoint(1, 0);
    EXPECT_EQ(t.Count, 2);
}

TEST(MaskOutlineTest, DrawEmitsInBatchesOfAtMost200AndPlacesPointsOnScreen)
{
    // 1500 pixels, two columns apart so that no two can merge, each with all four sides open.
    TEdgePoints points;
    for (int32_t x = 0; x < 3000; x += 2)
        points.Add(x, 0, 1 | 2 | 4 | 8);
    TSegmentRecorder recorder;
    TPolyDrawer batch(recorder);
    TEdgeTracer t;
    t.Pass = 0;
    int32_t maxCount = 0;
    // Watch every batch: the tracer never holds more than its 216 entries.
    for (int32_t i = 0; i < points.Count; ++i) {
        t.AddPixel(points.Items[static_cast<size_t>(i)]);
        maxCount = std::max(maxCount, t.Count);
        // At 1:1 a pixel adds at most one entry, so testing after each pixel is early enough to
        // keep Count within kBatch.
        if (t.IsFull()) t.Clear();
    }
    EXPECT_LE(maxCount, TEdgeTracer::kBatch);
    // Row 0 lands on screen row 100, and column 6 would land on 14 + 6 = 20, the width itself,
    // which is one past the last column.
    t.Draw(points, batch, 14, 100, 20);
    EXPECT_GT(recorder.Calls, 0);
    // Draw must not leave entries behind for the next user of the batch.
    EXPECT_EQ(batch.Count(), 0);
    ASSERT_FALSE(recorder.Lines.empty());
    for (const auto& [a, b] : recorder.Lines) {
        EXPECT_EQ(a.y, 100);
        EXPECT_NE(a.x, 20); // the paint box's width is pulled back by one
        EXPECT_EQ(b.x, a.x + 1);
    }
    // A point on row -1 of the screen is drawn on row 0.
    TEdgePoints top;
    // Image rows count upwards, so row 5 with row 0 at screen row 4 gives 4 - 5 = -1.
    top.Add(4, 5, 1);
    TSegmentRecorder recorderTop;
    TPolyDrawer batchTop(recorderTop);
    t.Pass = TEdgeTracer::PassOf(4, 5, 0);
    t.Draw(top, batchTop, 0, 4, 100);
    ASSERT_EQ(recorderTop.Lines.size(), 1u);
    EXPECT_EQ(recorderTop.Lines[0].first.y, 0);
}

TEST(MaskOutlineTest, TracerStoresNothingPast216Entries)
{
    TEdgeTracer t;
    t.Pass = 0;
    // The points lie a whole pattern period of eight columns apart, so each would need its own
    // entry; those beyond the last slot are dropped.
    for (int32_t x = 0; x < 4000; ++x)
        t.AddPoint(x * 8 + 4, 0); // white, never neighbours
    EXPECT_EQ(t.Count, TEdgeTracer::kSegments);
}

} // namespace
} // namespace ov::test
