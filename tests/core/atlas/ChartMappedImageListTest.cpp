// The list of images laid onto the chart: stepping through them by right
// ascension, the nearest one to a sky point, and dropping a closed
// document's references.

#include "atlas/TChartMappedImage.h"
#include "documents/drawing/TImg32.h"
#include "documents/drawing/TImg8.h"
#include "vcl/EOrvetica.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <memory>
#include <utility>

namespace ov {
namespace chart_mapped_image_list_test {

// Checks a list of chart images through its public calls, using records that hold little more than
// a position and a document pointer. ImageAt builds one record, and ListAt puts several on the
// celestial equator so that they differ in right ascension alone. The tests then work with list
// indices, which follow the order of adding and not the order on the sky. Positions are in
// degrees.
std::unique_ptr<TChartMappedImage> ImageAt(double ra, double dec, TAstroDocument* doc = nullptr)
{
    auto image = std::make_unique<TChartMappedImage>();
    image->RA = ra;
    image->Dec = dec;
    image->Document = doc;
    return image;
}

// The order of the arguments becomes the index order, so a case can list right ascensions unsorted
// and name its expected image by index.
TChartMappedImageList ListAt(std::initializer_list<double> ras)
{
    TChartMappedImageList list;
    for (const double ra : ras)
        list.Add(ImageAt(ra, 0.0));
    return list;
}

TEST(ChartMappedImage, NewRecordIsEmptyAndTexturesGiveItsSize)
{
    TChartMappedImage image;
    EXPECT_EQ(image.Texture8, nullptr);
    EXPECT_EQ(image.Texture32, nullptr);
    EXPECT_EQ(image.Document, nullptr);
    EXPECT_EQ(image.FieldDeg, 0.0);
    EXPECT_EQ(image.ScaleX, 1.0);
    EXPECT_EQ(image.ScaleY, 1.0);
    EXPECT_EQ(image.TextureWidth(), 0);
    EXPECT_EQ(image.TextureHeight(), 0);

    image.Texture32 = std::make_unique<TImg32>(false);
    image.Texture32->SetSize(30, 20);
    EXPECT_EQ(image.TextureWidth(), 30);
    EXPECT_EQ(image.TextureHeight(), 20);
    // With both textures present the 8-bit one decides the size, so 7 x 5 replaces 30 x 20
    // although Texture32 is still set.
    image.Texture8 = std::make_unique<TImg8>();
    image.Texture8->SetSize(7, 5);
    EXPECT_EQ(image.TextureWidth(), 7);
    EXPECT_EQ(image.TextureHeight(), 5);
}

TEST(ChartMappedImageList, AddDeleteAndIndexChecks)
{
    TChartMappedImageList list = ListAt({10.0, 20.0, 30.0});
    EXPECT_EQ(list.Count(), 3);
    // Add returns the index of the new image, which is the count before the call.
    EXPECT_EQ(list.Add(ImageAt(40.0, 0.0)), 3);
    // Removing index 1 closes the gap: 10, 20, 30, 40 becomes 10, 30, 40, so index 1 now holds 30
    // and index 3 is the first one out of range.
    list.Delete(1);
    ASSERT_EQ(list.Count(), 3);
    EXPECT_EQ(list.Items(1).RA, 30.0);
    EXPECT_THROW(list.Items(3), EOrvetica);
    EXPECT_THROW(list.Items(-1), EOrvetica);
    EXPECT_THROW(list.Delete(3), EOrvetica);
    list.Clear();
    EXPECT_EQ(list.Count(), 0);
}

TEST(ChartMappedImageList, NextByRAWrapsThroughZero)
{
    struct Case
    {
        std::initializer_list<double> ras;
        int32_t from;
        bool backwards;
        int32_t expected;
    };
    // The fifth case has its images out of order: from 10 the next higher right ascension is 100
    // at index 2, not 200 at index 1.
    const Case cases[] = {
        {{10.0, 20.0, 350.0}, 0, true, 2},  // below 10 wraps to 350
        {{10.0, 20.0, 350.0}, 0, false, 1}, // above 10 is 20
        {{10.0, 20.0, 350.0}, 2, false, 0}, // above 350 wraps to 10
        {{10.0, 20.0, 350.0}, 1, true, 0},
        {{10.0, 200.0, 100.0}, 0, false, 2},
        {{10.0, 30.0, 30.0}, 0, false, 1}, // the first of equals
        {{10.0}, 0, true, 0},              // fewer than two: itself
        {{10.0, 20.0}, 5, true, 5},        // outside the list: itself
    };
    for (const Case& c : cases) {
        const TChartMappedImageList list = ListAt(c.ras);
        EXPECT_EQ(list.NextByRA(c.from, c.backwards), c.expected) << c.from << " " << c.backwards;
    }
}

TEST(ChartMappedImageList, NearestToIsAngularAndTakesTheFirstOfEquals)
{
    EXPECT_EQ(TChartMappedImageList().NearestTo(10.0, 10.0), -1);

    TChartMappedImageList list;
    list.Add(ImageAt(0.0, 80.0));
    list.Add(ImageAt(100.0, 60.0));
    list.Add(ImageAt(180.0, 80.0));
    // Across the pole: 180, 80 lies 15 degrees from 0, 85, and 0, 80 only 5;
    // from the pole itself images 0 and 2 are equally near.
    EXPECT_EQ(list.NearestTo(0.0, 85.0), 0);
    EXPECT_EQ(list.NearestTo(95.0, 58.0), 1);
    EXPECT_EQ(list.NearestTo(90.0, 90.0), 0);
    // Right ascension 359 is one degree from 0. A plain difference would give 359 for image 0 and
    // 179 for image 2, and so pick the wrong one.
    EXPECT_EQ(list.NearestTo(359.0, 79.0), 0);
}

TEST(ChartMappedImageList, ForgetDocumentKeepsTheImagesAndDropsEveryReference)
{
    // Stand-ins for documents; only their addresses are compared.
    alignas(16) char docA = 0, docB = 0;
    auto* a = reinterpret_cast<TAstroDocument*>(&docA);
    auto* b = reinterpret_cast<TAstroDocument*>(&docB);
    TChartMappedImageList list;
    list.Add(ImageAt(10.0, 0.0, a));
    list.Add(ImageAt(20.0, 0.0, b));
    list.Add(ImageAt(30.0, 0.0, a));
    // Two images share this document, so stopping at the first match would leave image 2 pointing
    // at it.
    list.ForgetDocument(a);
    ASSERT_EQ(list.Count(), 3);
    EXPECT_EQ(list.Items(0).Document, nullptr);
    EXPECT_EQ(list.Items(1).Document, b);
    EXPECT_EQ(list.Items(2).Document, nullptr);
}

} // namespace chart_mapped_image_list_test
} // namespace ov
