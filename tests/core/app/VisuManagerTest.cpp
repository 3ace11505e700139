#include "app/mainwindow/TVisuManager.h"

#include "base/image/TAImage.h"
#include "core/documents/DocumentTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>

namespace ov::test {

namespace visu_manager_test {

class VisuManagerTest : public DocumentTest
{
protected:
    // A 12 x 100 bar over a document whose pixels span Min..Max, shown
    // from Low to High.
    TAstroDocument& Load(float min, float max, float low, float high, bool symmetric = false)
    {
        document = MakeDocument(8, 6);
        TAImage& image = *document->Image;
        image.Minimum = min;
        image.Maximum = max;
        image.SymmetricNoise = symmetric;
        document->SetDisplayRange(low, high, 0);
        bar.LoadFromImage(&image);
        return *document;
    }
    TVisuScale Scale() const
    {
        return {document->Image->Minimum, document->Image->Maximum, document->Image->SymmetricNoise,
                static_cast<double>(bar.UsableHeight())};
    }
    // The mouse Y of a handle's centre.
    int32_t CentreY(float position) const
    {
        return bar.Bitmap.Height - 1 - static_cast<int32_t>(std::lrint(position)) - 10;
    }

    TVisuManager bar;
    std::unique_ptr<TAstroDocument> document;
};

} // namespace visu_manager_test

using visu_manager_test::VisuManagerTest;

TEST_F(VisuManagerTest, HandlesSitWhereTheThresholdsAre)
{
    bar.LoadFromImage(nullptr);
    EXPECT_EQ(bar.BlackPosition, 0.0f);
    EXPECT_EQ(bar.WhitePosition, 80.0f);

    Load(0, 1000, 0, 1000);
    EXPECT_FLOAT_EQ(bar.BlackPosition, 0.0f);
    EXPECT_FLOAT_EQ(bar.WhitePosition, 80.0f);

    // A difference image: zero in the middle, -a and +a on either side of
    // it, each side on its own curve.
    Load(-500, 500, -40, 40, true);
    EXPECT_NEAR(bar.BlackPosition, 31.0f, 0.05f);
    EXPECT_NEAR(bar.WhitePosition, 52.36f, 0.05f);

    // A constant image has no scale: the ends, and a drag gives its value.
    TAstroDocument& flat = Load(5, 5, 5, 5);
    EXPECT_EQ(bar.BlackPosition, 0.0f);
    EXPECT_EQ(bar.WhitePosition, 80.0f);
    ASSERT_EQ(bar.Press(false, false, 6, CentreY(bar.WhitePosition), false, &flat), 2);
    bar.Drag(CentreY(bar.WhitePosition) + 7, &flat);
    EXPECT_EQ(flat.DisplayHigh(), 5.0f);
    EXPECT_EQ(flat.DisplayLow(), 5.0f);
}

TEST_F(VisuManagerTest, ScaleRoundTripsAndIsLogarithmic)
{
    Load(0, 1000, 0, 1000);
    const TVisuScale scale = Scale();
    for (double v : {0.0, 1.0, 100.0, 555.0, 1000.0})
        EXPECT_NEAR(scale.ValueAt(scale.PositionOf(v)), v, 1e-6 * 1000);
    // c = 2: a tenth of the range lies a quarter of the way up.
    EXPECT_NEAR(scale.PositionOf(100), 80 * std::log(1 + (std::exp(2.0) - 1) * 0.1) / 2, 1e-9);
    Load(-500, 500, -40, 40, true);
    const TVisuScale two = Scale();
    EXPECT_DOUBLE_EQ(two.PositionOf(0), 40.0);
    for (double v : {-500.0, -20.0, 0.0, 33.0, 500.0})
        EXPECT_NEAR(two.ValueAt(two.PositionOf(v)), v, 1e-6 * 500);
}

TEST_F(VisuManagerTest, DraggingMovesAThreshold)
{
    struct Case
    {
        bool Right, Ctrl;
        float Speed;
    };
    for (const Case c : {Case{false, false, 1.0f}, Case{true, false, 0.1f}, Case{true, true, 0.01f}}) {
        TAstroDocument& doc = Load(0, 1000, 100, 800);
        const float start = bar.WhitePosition;
        ASSERT_EQ(bar.Press(c.Right, c.Ctrl, 0, CentreY(start), false, &doc), 2);
        EXPECT_FLOAT_EQ(bar.Speed, c.Speed);
        bar.Drag(CentreY(start) + 10, &doc);
        // Integer data: thresholds are whole numbers.
        EXPECT_NEAR(doc.DisplayHigh(), Scale().ValueAt(start - 10 * c.Speed), 0.5);
        EXPECT_EQ(doc.DisplayLow(), 100.0f);
        bar.EndDrag();
    }

    // The black handle dragged above the white one takes both thresholds.
    TAstroDocument& doc = Load(0, 1000, 10, 50);
    const float start = bar.BlackPosition;
    ASSERT_EQ(bar.Press(false, false, 11, CentreY(start), false, &doc), 1);
    bar.Drag(CentreY(start) - 30, &doc);
    const float value = static_cast<float>(Scale().ValueAt(start + 30));
    EXPECT_GT(value, 50.0f);
    EXPECT_EQ(doc.DisplayLow(), std::nearbyint(value));
    EXPECT_EQ(doc.DisplayHigh(), std::nearbyint(value));
    // The same height again does nothing.
    doc.SetDisplayRange(1, 2, 0);
    bar.Drag(CentreY(start) - 30, &doc);
    EXPECT_EQ(doc.DisplayHigh(), 2.0f);
}

TEST_F(VisuManagerTest, PressesBesideTheHandlesStep)
{
    struct Case
    {
        int32_t X, Y;
        bool StepOnly;
        float Low, High;
    };
    // Thresholds 100 and 110: the step is at least 1.
    const Case cases[] = {
        {0, 0, false, 100, 111},  // left half above the white handle: up
        {11, 0, false, 101, 110}, // right half above the black handle: up
        {0, 99, false, 100, 109}, // below: down
        {11, 99, false, 99, 110},
    };
    for (const Case& c : cases) {
        TAstroDocument& doc = Load(0, 1000, 100, 110);
        EXPECT_EQ(bar.Press(false, false, c.X, c.Y, c.StepOnly, &doc), 0);
        EXPECT_EQ(doc.DisplayLow(), c.Low) << c.X << "," << c.Y;
        EXPECT_EQ(doc.DisplayHigh(), c.High) << c.X << "," << c.Y;
    }
    // A fiftieth of a wide range; with the histogram stretch open even a
    // press on a handle steps.
    TAstroDocument& wide = Load(0, 1000, 0, 500);
    EXPECT_EQ(bar.Press(false, false, 0, CentreY(bar.WhitePosition), true, &wide), 0);
    EXPECT_EQ(wide.DisplayHigh(), 510.0f);
}

TEST_F(VisuManagerTest, OverlappingHandlesGoByTheSideOfThePress)
{
    TAstroDocument& doc = Load(0, 1000, 300, 300);
    const int32_t y = CentreY(bar.BlackPosition);
    EXPECT_EQ(bar.PickHandle(0, y), 2);
    EXPECT_EQ(bar.PickHandle(11, y), 1);
    EXPECT_EQ(bar.PickHandle(11, y - 40), 0);
    // A press while a drag runs is ignored.
    ASSERT_EQ(bar.Press(false, false, 0, y, false, &doc), 2);
    EXPECT_EQ(bar.Press(false, false, 11, y, false, &doc), 0);
    EXPECT_EQ(bar.Handle, 2);
}

TEST_F(VisuManagerTest, StripAndHandlePixels)
{
    bar.SetSize(12, 100, 0xF0F0F0);
    bar.LoadFromImage(nullptr);
    bar.Render(0xF0F0F0);
    const TImg32& b = bar.Bitmap;
    // Strip from x 1 to 8; row 50 is palette entry round(50 * 255 / 99) = 129.
    EXPECT_EQ(b.GetPixel(4, 50), 0x818181u);
    EXPECT_EQ(b.GetPixel(1, 50), 0x808080u);  // left column: 144/256 of it over $808080
    EXPECT_EQ(b.GetPixel(8, 50), 0xD0D0D0u);  // right column: + $202020, then half white
    EXPECT_EQ(b.GetPixel(4, 0), 0x8F8F8Fu);   // bottom row
    EXPECT_EQ(b.GetPixel(4, 99), 0xC7C7C7u);  // top row: entry 255 over grey
    EXPECT_EQ(b.GetPixel(10, 50), 0xF0F0F0u); // button face beside it

    // Handles: light face less $101010, dark face plus $282828, the dragged
    // one bluer.
    TVisuManager wide;
    wide.SetSize(40, 100, 0xF0F0F0);
    wide.LoadFromImage(nullptr);
    wide.Render(0xF0F0F0);
    EXPECT_EQ(wide.Bitmap.GetPixel(29, 10), 0xE0E0E0u);
    EXPECT_EQ(wide.Bitmap.GetPixel(8, 90), 0xE0E0E0u);
    wide.Handle = 1;
    wide.Render(0x303030);
    EXPECT_EQ(wide.Bitmap.GetPixel(29, 10), 0x5868B8u);
    EXPECT_EQ(wide.Bitmap.GetPixel(8, 90), 0x585858u);
}

} // namespace ov::test
