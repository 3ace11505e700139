#include "app/browser/BrowserPreview.h"

#include "base/image/TAImage.h"
#include "core/app/browser/GreyFitsFile.h"
#include "core/platform/TempFolder.h"
#include "documents/uAstroDoc.h"
#include "documents/view/TViewport.h"
#include "vcl/KeyCodes.h"
#include "vcl/RecordingUiServices.h"

#include <gtest/gtest.h>

namespace ov::test::browser_preview {

class BrowserPreviewFiles : public ::testing::Test
{
protected:
    void SetUp() override
    {
        vcl::SetUiServices(&ui_);
        view_.ClientWidth = 600;
        view_.ClientHeight = 400;
        preview_.Create();
    }
    void TearDown() override { vcl::SetUiServices(nullptr); }

    std::string Fits(const std::string& name, int32_t w, int32_t h)
    {
        const std::string path = dir_ / name;
        EXPECT_TRUE(WriteGreyFits(path, w, h, true));
        return path;
    }

    vcl::TRecordingUiServices ui_;
    platform::test::TTempFolder dir_;
    TViewport view_;
    TBrowserPreview preview_;
};

TEST_F(BrowserPreviewFiles, FailureShowsThePlaceholderAndNoHeader)
{
    EXPECT_EQ(preview_.Load(dir_.Write("notes.xyz", "text"), view_), TBrowserPreview::plFailed);
    EXPECT_EQ(preview_.Document->Image->Width(), 388);
    EXPECT_EQ(preview_.Document->Image->Height(), 280);
    EXPECT_TRUE(preview_.HeaderLines.empty());
    EXPECT_EQ(preview_.Full.Width(), 388);
    EXPECT_EQ(preview_.Load(preview_.Path, view_), TBrowserPreview::plSame);
    EXPECT_EQ(preview_.Load("", view_), TBrowserPreview::plEmpty);
}

TEST_F(BrowserPreviewFiles, GreyImageGetsHalfSurfaceAndHeaderLines)
{
    ASSERT_EQ(preview_.Load(Fits("a.fit", 300, 200), view_), TBrowserPreview::plLoaded);
    EXPECT_TRUE(preview_.HalfValid);
    EXPECT_EQ(preview_.Half.Width(), 150);
    EXPECT_EQ(preview_.Half.Height(), 100);
    ASSERT_GE(preview_.HeaderLines.size(), 2u);
    EXPECT_EQ(preview_.HeaderLines[0].substr(0, 2), "  ");
    EXPECT_NE(preview_.HeaderLines[0].find("300 x 200 x 8"), std::string::npos);
    EXPECT_EQ(preview_.Document->FilePath, dir_ / "a.fit");
}

TEST_F(BrowserPreviewFiles, ZoomKeysCarryOverToLaterFiles)
{
    preview_.Load(Fits("a.fit", 1200, 800), view_);
    EXPECT_LT(view_.ZoomIndex, 0); // fitted
    EXPECT_TRUE(preview_.Key('R', false, false, false, view_));
    EXPECT_FALSE(preview_.AutoFit);
    preview_.Load(Fits("b.fit", 1000, 900), view_);
    EXPECT_EQ(view_.ZoomIndex, 0);
    EXPECT_TRUE(preview_.Key('F', false, false, false, view_));
    preview_.Load(Fits("c.fit", 1500, 700), view_);
    EXPECT_LT(view_.ZoomIndex, 0);
    EXPECT_TRUE(preview_.UseHalf(view_) == (view_.ZoomPercent() <= 40.0));
    // Arrows never scroll before the first pixel.
    preview_.Key(vcl::VK_LEFT, false, false, false, view_);
    EXPECT_EQ(view_.OffsetX, 0);
}

TEST_F(BrowserPreviewFiles, PlainWheelNotchesStepLaterFiles)
{
    const std::string a = Fits("a.fit", 200, 100);
    const std::string b = Fits("b.fit", 200, 100);
    preview_.Load(a, view_);
    const float white = preview_.Document->Image->Visu.White;
    preview_.Wheel(false, false, false, false, false, false, view_);
    preview_.Wheel(false, false, false, false, false, false, view_);
    preview_.Wheel(false, false, true, false, false, false, view_); // Shift: not counted
    EXPECT_EQ(preview_.WheelSteps, 2);
    preview_.Load(b, view_);
    const float stepped = preview_.Document->Image->Visu.White;
    EXPECT_NE(stepped, white);
    TBrowserPreview fresh;
    TViewport view;
    fresh.WheelSteps = 2;
    fresh.Load(a, view);
    EXPECT_EQ(fresh.Document->Image->Visu.White, stepped);
}

TEST_F(BrowserPreviewFiles, HugeGreyFrameDrawsFromHalfAtFitAndIsReleased)
{
    const std::string huge = dir_ / "huge.fit";
    ASSERT_TRUE(WriteGreyFits(huge, 20000, 3000, false));
    preview_.Load(huge, view_);
    ASSERT_EQ(preview_.Document->Image->PixelCount(), 60000000);
    EXPECT_LE(view_.ZoomPercent(), 40.0);
    EXPECT_TRUE(preview_.UseHalf(view_));
    EXPECT_TRUE(preview_.ReleaseLarge(view_));
    EXPECT_EQ(preview_.Path, "");
    EXPECT_EQ(preview_.Document->Image->Width(), 388);
    EXPECT_EQ(preview_.Full.Width(), 388);
    EXPECT_FALSE(preview_.ReleaseLarge(view_));
}

} // namespace ov::test::browser_preview
