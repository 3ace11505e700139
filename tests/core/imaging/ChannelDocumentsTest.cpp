/*
 * Checks how a colour document is taken apart into grey documents, one channel at a time or three
 * at once. MakeColorDocument supplies a picture with one coloured pixel, and the tests follow that
 * pixel into the results. They also check the file names derived from the source and, for single
 * channels, that display levels and header keys are carried over.
 */
#include "imaging/ChannelDocuments.h"

#include "base/image/TAImage.h"
#include "core/base/image/ImageOpsTestSupport.h"
#include "documents/uAstroDoc.h"

#include <gtest/gtest.h>

#include <array>
#include <memory>

namespace ov {
namespace {

using test::SetRgb;

std::unique_ptr<TAstroDocument> MakeColorDocument()
{
    std::unique_ptr<TAstroDocument> doc = TAstroDocument::CreateBlank(4, 3, true, true);
    doc->SetFilePath("/data/night/m42.fits");
    doc->Image->Fill(0.0f);
    // The only pixel that is not black. Its three values differ, so a mixed-up channel shows in
    // the result.
    SetRgb(*doc->Image, 1, 2, 100.0f, 40.0f, 7.0f);
    doc->Image->Visu.Black = 5.0f;
    doc->Image->Visu.White = 900.0f;
    doc->Image->SetHeaderFormat32();
    doc->Image->Header.SetString("OBJECT", "M42", true);
    return doc;
}

float Pixel(const TAstroDocument& doc, int32_t x, int32_t y)
{
    return doc.Image->Main->GetPixelFast(x, y);
}

// Channels 1 to 3 pick red, green and blue. Both 0 and 9 give the luminance, so a number outside
// that range falls back to it. The new name keeps the folder and replaces ".fits" with the
// channel's letter and ".fit".
TEST(ChannelDocumentsTest, ExtractChannel)
{
    const std::unique_ptr<TAstroDocument> doc = MakeColorDocument();
    struct TCase
    {
        int32_t Channel;
        const char* Name;
        float Value;
    };
    // The luminance 0.59 G + 0.3 R + 0.11 B = 54.37, rounded.
    for (const TCase c :
         {TCase{1, "m42_R.fit", 100.0f}, TCase{2, "m42_G.fit", 40.0f}, TCase{3, "m42_B.fit", 7.0f},
          TCase{0, "m42_L.fit", 54.0f}, TCase{9, "m42_L.fit", 54.0f}}) {
        std::unique_ptr<TAstroDocument> out;
        ASSERT_EQ(ExtractChannel(*doc, out, c.Channel), 1);
        ASSERT_TRUE(out);
        EXPECT_EQ(out->GetFileName(), c.Name);
        EXPECT_EQ(out->FilePath, std::string("/data/night/") + c.Name);
        EXPECT_FALSE(out->Image->IsColor());
        EXPECT_TRUE(out->Image->HasSize(4, 3));
        EXPECT_EQ(Pixel(*out, 1, 2), c.Value) << c.Channel;
        EXPECT_EQ(out->Image->Visu.White, 900.0f);
        EXPECT_TRUE(out->Image->Header.HasKey("OBJECT"));
    }
    // Real-valued data keep the luminance unrounded.
    doc->Image->FloatData = true;
    std::unique_ptr<TAstroDocument> out;
    ASSERT_EQ(ExtractChannel(*doc, out, 0), 1);
    EXPECT_FLOAT_EQ(Pixel(*out, 1, 2), 54.37f);
}

TEST(ChannelDocumentsTest, SplitChannels)
{
    const std::unique_ptr<TAstroDocument> doc = MakeColorDocument();
    std::array<std::unique_ptr<TAstroDocument>, 3> out;
    ASSERT_EQ(SplitChannels(*doc, out, false), 1);
    EXPECT_EQ(out[0]->GetFileName(), "m42_R.fit");
    EXPECT_EQ(out[1]->GetFileName(), "m42_G.fit");
    EXPECT_EQ(out[2]->GetFileName(), "m42_B.fit");
    EXPECT_EQ(Pixel(*out[0], 1, 2), 100.0f);
    EXPECT_EQ(Pixel(*out[1], 1, 2), 40.0f);
    EXPECT_EQ(Pixel(*out[2], 1, 2), 7.0f);

    // CMY: half sums red + blue, green + red, blue + green, rounded.
    ASSERT_EQ(SplitChannels(*doc, out, true), 1);
    EXPECT_EQ(out[0]->GetFileName(), "m42_M.fit");
    EXPECT_EQ(out[1]->GetFileName(), "m42_Y.fit");
    EXPECT_EQ(out[2]->GetFileName(), "m42_C.fit");
    EXPECT_EQ(Pixel(*out[0], 1, 2), 54.0f); // 53.5 to even
    EXPECT_EQ(Pixel(*out[1], 1, 2), 70.0f);
    EXPECT_EQ(Pixel(*out[2], 1, 2), 24.0f); // 23.5 to even
    for (const auto& d : out)
        EXPECT_FALSE(d->Image->IsColor());
}

} // namespace
} // namespace ov
