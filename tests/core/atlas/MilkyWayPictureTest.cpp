// The Milky Way picture compiled into the atlas: its layout, and that laid
// onto the chart it lights the galactic centre and leaves the galactic pole
// dark.

#include "atlas/MilkyWayPicture.h"
#include "atlas/MappedImageDrawing.h"
#include "atlas/TAChart.h"
#include "atlas/TAtlasTarget.h"
#include "base/options/TOVOptions.h"
#include "documents/drawing/TImg32.h"
#include "documents/drawing/TImg8.h"
#include "vcl/TBitmap.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>

namespace ov::test::milky_way_picture {

TEST(MilkyWayPicture, AnEightBitBandWithoutHoles)
{
    const vcl::TBitmap& bitmap = MilkyWayBitmap();
    EXPECT_EQ(bitmap.PixelFormat(), vcl::TPixelFormat::pf8bit);
    EXPECT_EQ(&bitmap, &MilkyWayBitmap());
    TImg8 sky;
    LoadMilkyWayPicture(sky);
    ASSERT_EQ(sky.Width, 361);
    ASSERT_EQ(sky.Height, 46);
    const uint8_t* begin = sky.Pixels;
    const uint8_t* end = begin + sky.Count;
    EXPECT_EQ(*std::max_element(begin, end), 254);
    EXPECT_EQ(std::count(begin, end, uint8_t{255}), 0);
    // The band's middle rows are brighter than its edges.
    int32_t middle = 0, edge = 0;
    for (int32_t x = 0; x < sky.Width; ++x) {
        middle += sky.GetPixel(x, sky.Height / 2);
        edge += sky.GetPixel(x, 0) + sky.GetPixel(x, sky.Height - 1);
    }
    EXPECT_GT(middle, 4 * edge);
}

// Lit pixels of a 400 x 300 chart at 20 degrees centred on RA, Dec.
int32_t LitOnChart(double ra, double dec)
{
    TImg8 sky;
    LoadMilkyWayPicture(sky);
    TAChart chart;
    chart.SetSize(400, 300);
    chart.SetField(20.0);
    chart.SetCentre(ra, dec);
    TImg32 surface(false);
    surface.SetSize(400, 300);
    surface.Fill(0);
    TAtlasTarget target;
    InitScreenTarget(target, nullptr, &surface, 400, 300);
    DrawMilkyWay(target, chart, sky);
    int32_t lit = 0;
    for (int32_t y = 0; y < surface.Height; ++y)
        for (int32_t x = 0; x < surface.Width; ++x)
            lit += (surface.GetPixel(x, y) & 0xFFFFFF) != 0 ? 1 : 0;
    return lit;
}

TEST(MilkyWayPicture, LightsTheGalacticCentreNotThePole)
{
    ResetGlobalOptions();
    EXPECT_GT(LitOnChart(266.40, -28.94), 400 * 300 / 2);
    EXPECT_EQ(LitOnChart(192.86, 27.13), 0);
}

} // namespace ov::test::milky_way_picture
