// Applying recorded operations: the routine each code calls with which
// numbers, the operations that replace the image, the two-image path and the
// plain pixel operations.

#include "app/commands/TOVMasterImages.h"
#include "app/filters/FilterRoutines.h"
#include "base/Sentinels.h"
#include "base/image/TAImage.h"
#include "core/app/CommandTestSupport.h"
#include "core/support/RecordingFilterRoutines.h"
#include "dialogs/TIPFilter.h"
#include "documents/uAstroDoc.h"
#include "imagefiles/OpenImageFile.h"
#include "imaging/Binning.h"
#include "imaging/GaussFilter.h"
#include "imaging/MirrorGhostFilter.h"
#include "vcl/EOrvetica.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace ov::test::filter_apply_test {
namespace {

// Stands for a parameter that was not given. In an expected call it means that the unset value is
// handed on to the routine as it is.
constexpr double U = kUnsetParam;

struct TExpectedCall
{
    std::string Name;
    std::vector<double> Args;
};

// Compares names, argument counts and numbers in order. The size checks come first because the
// loops index both lists, but an ASSERT here leaves this helper only, and the calling test runs
// on. The small tolerance is for numbers that come out of a conversion, such as a percentage
// turned into a fraction.
void ExpectCalls(const std::vector<TRecordingFilterRoutines::TCall>& calls,
                 const std::vector<TExpectedCall>& want)
{
    ASSERT_EQ(calls.size(), want.size());
    for (size_t i = 0; i < want.size(); ++i) {
        EXPECT_EQ(calls[i].Name, want[i].Name);
        ASSERT_EQ(calls[i].Args.size(), want[i].Args.size()) << want[i].Name;
        for (size_t k = 0; k < want[i].Args.size(); ++k)
            EXPECT_NEAR(calls[i].Args[k], want[i].Args[k], 1e-12) << want[i].Name << " argument " << k;
    }
}

// Builds an operation as if it had been recorded. Parameters are numbered from 1, so params[0]
// becomes parameter 1; Clear() runs first, so those past the end of the list keep their cleared
// state. Without a text the filter gets kVoidText, not an empty string.
std::unique_ptr<TIPFilter> FilterOf(int32_t code, std::vector<double> params,
                                    std::string text = std::string(kVoidText))
{
    auto filter = std::make_unique<TIPFilter>(code);
    filter->Clear();
    for (size_t i = 0; i < params.size(); ++i)
        filter->SetParam(static_cast<int32_t>(i) + 1, params[i]);
    filter->TextParam = std::move(text);
    return filter;
}

// Compares the bytes of the Main plane, with no tolerance: a difference in the last bit of one
// float counts. The size check must come first, since the byte count is taken from a alone.
bool SamePlanes(const TAImage& a, const TAImage& b)
{
    if (!a.SameSize(b, true)) return false;
    const size_t bytes = sizeof(float) * static_cast<size_t>(a.Width()) * a.Height();
    return std::memcmp(a.Main->Data, b.Main->Data, bytes) == 0;
}

class FilterApply : public CommandTest
{
protected:
    // Records the routine calls the filters make. Names put into PassThrough also do their real
    // work, which a test needs when it checks pixels or sizes; Succeed = false lets the routines
    // report failure.
    TRecordingFilterRoutines routines;
};

TEST_F(FilterApply, EachCodeCallsItsRoutineWithItsNumbers)
{
    struct Case
    {
        int32_t Code;
        // Parameters 1 and up, as recorded; a list shorter than the operation's own leaves the
        // rest unset, and the expected call then shows the default, as in code 101, where an unset
        // first number becomes 30.
        std::vector<double> Params;
        std::string Text;
        // Numbers are often converted on the way. Percentages become fractions (code 53: 80 to
        // 0.8) or the remainder (code 18: 25 to 0.75; code 24: 30 to 70). Whole sizes round half
        // to even: 4.5 gives 4, 5.5 gives 6. An angle of 90 in code 93 becomes 0.25 of a turn.
        // Choices counted from 1 become counted from 0.
        std::vector<TExpectedCall> Calls;
    };
    // Some codes pick their routine or drop numbers by the parameters. Code 59 fills outside the
    // rectangle when parameter 8 is set, and turns corners 1, 2, 3, 4 into X1, X2, Y1, Y2 = 1, 3,
    // 2, 4. Code 51 uses the three factors of a group only if its mode is 6; otherwise the nines
    // give way to ones in the first group and zeros in the second. Code 101 takes the polynomial
    // for 50, or for 20 with the second number 1, and segments for 20 with 0.
    const Case cases[] = {
        {0, {5, U}, {}, {{"ApplyPixelOperation", {0, 5, U}}}},
        {50, {100, 7}, {}, {{"ApplyPixelOperation", {50, 100, 7}}}},
        {6, {}, "EPOCH = 2000.0", {{"SetFromAssignment", {}}}},
        {14, {1000}, {}, {{"DebloomFilter", {1000, 0}}}},
        {18, {2, 25}, {}, {{"GaussFilter", {2, 0.75}}}},
        {19, {4.5}, {}, {{"MedianFilter", {4, 0, 1}}}},
        {20, {5.5}, {}, {{"MedianFilter", {6, 1, 1}}}},
        {21, {3, 0}, {}, {{"EroDilaFilter", {3, 0, 0}}}},
        {22, {5, 1}, {}, {{"EroDilaFilter", {5, 1, 1}}}},
        {23, {3}, {}, {{"ChrominanceMedianFilter", {3}}}},
        {24, {20.5, 2, 30}, {}, {{"HighpassFilter", {20, 2, 70}}}},
        {25, {10, 0, 100}, {}, {{"LowpassFilter", {10, 0, 0}}}},
        {28, {5}, {}, {{"AverageFilter", {5, 0}}}},
        {29, {7}, {}, {{"AverageFilter", {7, 1}}}},
        {30, {5}, {}, {{"RingMedianFilter", {5}}}},
        {31, {}, {}, {{"FlipHorizontal", {1, 1}}}},
        {33, {}, {}, {{"SwapRowPairs", {}}}},
        {34, {U}, {}, {{"SobelFilter", {1, 1}}}},
        {35, {2}, {}, {{"SobelFilter", {0, 2}}}},
        {36, {1.5}, {}, {{"FreemanFilter", {1, 1.5}}}},
        {37, {2}, {}, {{"FreemanFilter", {0, 2}}}},
        {38, {50}, {}, {{"RemoveGradientAdaptive", {50, 1}}}},
        {39, {40}, {}, {{"RemoveGradientAdaptive", {40, 0}}}},
        {40, {}, {}, {{"RemoveVignetting", {}}}},
        {41, {}, {}, {{"RemoveCornerGradient", {}}}},
        {42, {}, {}, {{"RemoveGradientAuto", {}}}},
        {43, {10, 20}, {}, {{"BinFilter", {10, 20, 0, 0}}}},
        {46, {1, 2}, {}, {{"BinFilter", {1, 2, 1, 1}}}},
        {47, {1.5, -2}, {}, {{"ShiftSelf", {1.5, -2, 0, 1}}}},
        {48, {2.5, 1, 45, 1}, {}, {{"GradientFilter", {2.5, 1, 45, 1}}}},
        {51, {6, 1.1, 1.2, 1.3, 2, 9, 9, 9}, {}, {{"WhiteBalance", {5, 1, 1.1, 1.2, 1.3, 0, 0, 0}}}},
        {51, {1, 9, 9, 9, 6, 4, 5, 6}, {}, {{"WhiteBalance", {0, 5, 1, 1, 1, 4, 5, 6}}}},
        {52,
         {80, 30, 20, 5, 10, 2.5, 50},
         {},
         {{"DDPFilter", {80, 20, 30, 10, 5, 1, 2.5, 50}}, {"SetLevels", {0, 64000, 0}}}},
        {53, {1.5, 80, 5}, {}, {{"DenoiseFilter", {1.5, 0.8, 5, 1, 1}}}},
        {54, {1.5, 3, 0.5}, {}, {{"UnsharpMaskFilter", {1.5, 3, 0.5}}}},
        {56, {30, 10, 20}, {}, {{"RotateAbout", {10, 20, 30, 1}}}},
        {57, {100, 1000, 50, -1}, {}, {{"IsoPhotesFilter", {100, 1000, 50, 1}}}},
        {58, {}, "v * 2", {{"FormulaFilter", {}}}},
        {59, {100, U}, {}, {{"FillRegionFilter", {0, 0, 0, 0, 0, 100, 0, 1}}}},
        {59, {100, 5, 2, 1, 2, 3, 4, 0}, {}, {{"FillRegionFilter", {1, 3, 2, 4, 1, 100, 5, 1}}}},
        {59, {100, 5, 3, 1, 2, 3, 4, 1}, {}, {{"FillOutsideFilter", {1, 3, 2, 4, 2, 100, 5}}}},
        {77, {20, 30, 0, 10, 2}, {}, {{"CorrectChannelFilter", {1, 0.2, 0.3, 0, 0.1, 0}}}},
        {78, {5, 6, 2, 0.5}, {}, {{"MultiscaleHighpassFilter", {5, 6, 2, 0.5}}}},
        {79, {1, 2, 3, 90}, {}, {{"MultiscaleLowpassFilter", {1, 2, 3, 10}}}},
        {80, {1, 2, 3, 80}, {}, {{"MultiscaleDenoiseFilter", {1, 2, 3, 0.8}}}},
        {92, {30, 80, 80}, {}, {{"SaturateFilterAdaptive", {0.3, 0.8, 0.8}}}},
        {93, {90, 50, U, U, U}, {}, {{"HueSaturateFilter", {0.25, 0.5, U, U, 0}}}},
        {98, {100, 2, 1, 0, 5, 6}, {}, {{"CometFilter", {5, 6, 100, 1, 1, 0}}}},
        {99, {10, 20, 30, 40, 50, 60}, {}, {{"BalanceAllChannels", {0.1, 0.2, 0.3, 0.4, 0.5, 0.6}}}},
        {101, {50, 0}, {}, {{"AlignChannelsByPolynomial", {50, 0}}}},
        {101, {20, 1}, {}, {{"AlignChannelsByPolynomial", {20, 1}}}},
        {101, {20, 0}, {}, {{"AlignChannelsBySegments", {20}}}},
        {101, {U}, {}, {{"AlignChannelsBySegments", {30}}}},
        {105, {}, {}, {{"CorrectDistortion", {}}}},
        {106, {1, 0, 1, 0, 1, 0}, {}, {{"Flip", {1, 0, 1, 0, 1, 0}}}},
        {107, {20.4, 10, 100, 1}, {}, {{"LocalHistoFilter", {20, 0.1, 1, 1}}}},
    };
    TAstroDocument* document = Open(8, 6, 10.0f);
    // Codes 21 and 22 throw without an undo image, so one is made before the loop.
    document->PrepareUndo();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Code);
        routines.Calls.clear();
        // An empty Text in the table means that the operation has no text, which a filter
        // expresses by kVoidText.
        const auto filter = FilterOf(c.Code, c.Params, c.Text.empty() ? std::string(kVoidText) : c.Text);
        filter->Apply(*document, false);
        EXPECT_FALSE(filter->Cancelled);
        ExpectCalls(routines.Calls, c.Calls);
        // Args holds numbers only, so the text of codes 6 and 58 is compared here; it must reach
        // the routine unchanged.
        if (!c.Text.empty()) {
            EXPECT_EQ(routines.Calls[0].Text, c.Text);
        }
    }
}

TEST_F(FilterApply, ARoutineThatReportsAnInterruptionCancels)
{
    TAstroDocument* document = Open(8, 6, 10.0f);
    // The recorder now reports each routine as not completed, and Apply has to turn that into
    // Cancelled.
    routines.Succeed = false;
    const auto filter = FilterOf(19, {3});
    filter->Apply(*document, false);
    EXPECT_TRUE(filter->Cancelled);
}

TEST_F(FilterApply, DisabledFiltersDoNothing)
{
    TAstroDocument* document = Open(8, 6, 10.0f);
    // The codes cover a plain filter (18), a two-image operation (61) and two geometry operations
    // (73 and 81). Each goes through both entry points, so neither may overlook Disabled.
    for (const int32_t code : {18, 61, 73, 81}) {
        const auto filter = FilterOf(code, {2, 2});
        filter->Disabled = true;
        // Set beforehand to show that a disabled filter clears a cancellation left from an earlier
        // run instead of keeping it.
        filter->Cancelled = true;
        filter->Apply(*document, false);
        filter->ApplyGeometry(*document);
        EXPECT_FALSE(filter->Cancelled);
    }
    EXPECT_TRUE(routines.Calls.empty());
    EXPECT_EQ(document->Width(), 8);
}

TEST_F(FilterApply, TheSourceIsTheUndoImageAndTheErosionsNeedIt)
{
    TAstroDocument* document = Open(8, 6, 10.0f);
    const auto median = FilterOf(19, {3});
    median->Apply(*document, false);
    ASSERT_EQ(routines.Calls.size(), 1u);
    // No undo image exists yet. The median runs without a source, while the erosion and dilation
    // codes below refuse to.
    EXPECT_FALSE(routines.Calls[0].HadSource);
    EXPECT_THROW(FilterOf(21, {3, 0})->Apply(*document, false), EOrvetica);
    try {
        FilterOf(22, {3, 0})->Apply(*document, false);
    } catch (const EOrvetica& e) {
        EXPECT_STREQ(e.what(), "This filter require the Undo buffer, use: Image.PrepareUndo()");
    }

    document->PrepareUndo();
    // The second argument decides how the undo image is used. With true it is the source only
    // while the image still matches it: the pixel changed below makes the same call go without a
    // source. With false it is the source in spite of the change.
    median->Apply(*document, true);
    EXPECT_TRUE(routines.Calls.back().HadSource);
    document->Image->SetPixelAll(0, 0, 99.0f);
    median->Apply(*document, true);
    EXPECT_FALSE(routines.Calls.back().HadSource);
    median->Apply(*document, false);
    EXPECT_TRUE(routines.Calls.back().HadSource);
}

TEST_F(FilterApply, LarsonSekaninaTakesTheMarkedPointAsCentre)
{
    TAstroDocument* document = Open(20, 20, 10.0f);
    // Parameters 3 and 4 hold the centre and come first in the call; -1, -1 is passed on as it
    // stands while no point is marked. Once (7, 9) is marked, that point takes their place, with
    // the filter itself unchanged.
    const auto filter = FilterOf(97, {1, 30, -1, -1});
    filter->Apply(*document, false);
    ExpectCalls(routines.Calls, {{"LarSekFilter", {-1, -1, 1, 30, 0}}});
    document->ClickAt(7, 9);
    ASSERT_TRUE(document->HasPoints());
    routines.Calls.clear();
    filter->Apply(*document, false);
    ExpectCalls(routines.Calls, {{"LarSekFilter", {7, 9, 1, 30, 0}}});
}

TEST_F(FilterApply, GeometryReplacesTheImage)
{
    // The sizes and pixels checked below come about only if these routines really run.
    routines.PassThrough = {"ResizeInto",     "BinInto",      "CopyRegionTo",
                            "FlipHorizontal", "FlipVertical", "RotateAboutCenter"};
    TAstroDocument* document = Open(1001, 801, 10.0f);
    // Negative sizes are percentages of the present side: 50 % of 1001 is 500.5 and gives 500, 50
    // % of 801 is 400.5 and gives 400. The method 1 reaches the routine as 0.
    FilterOf(73, {-50, -50, 1, 2, 0, 0})->ApplyGeometry(*document);
    EXPECT_EQ(document->Width(), 500);
    EXPECT_EQ(document->Height(), 400);
    ExpectCalls(routines.Calls, {{"ResizeInto", {0, 2, 0, 0}}});

    routines.Calls.clear();
    // Resizing to the present size, binning by 1 and turning by 0 degrees change nothing, so no
    // routine may be called.
    FilterOf(73, {500, 400})->ApplyGeometry(*document);
    FilterOf(74, {1, 1})->ApplyGeometry(*document);
    FilterOf(81, {0})->ApplyGeometry(*document);
    EXPECT_TRUE(routines.Calls.empty());

    document->Image->SetPixelAll(0, 0, 5.0f);
    // A half turn takes (0, 0) to (499, 399) in an image of 500 x 400 and keeps the size.
    FilterOf(81, {180})->ApplyGeometry(*document);
    EXPECT_EQ(document->Width(), 500);
    EXPECT_EQ(document->Image->GetPixel(499, 399), 5.0f);

    document->Image->Header.SetFromAssignment("XPIXSZ = 4.0");
    document->Image->Header.SetFromAssignment("YPIXSZ = 4.0");
    int32_t w = 0, h = 0;
    // Must be asked before the operation, which replaces the image it is worked out from.
    BinnedSize(*document->Image, 1, w, h);
    FilterOf(74, {1.5, 1})->ApplyGeometry(*document);
    EXPECT_EQ(document->Width(), w);
    EXPECT_EQ(document->Height(), h);
    bool found = false;
    // Binning enlarges the pixel size in the header with the pixels: 4.0 x 1.5 = 6.0.
    EXPECT_DOUBLE_EQ(document->Image->Header.GetFloat("XPIXSZ", found), 6.0);
    EXPECT_TRUE(found);
    EXPECT_EQ(routines.Calls.back().Name, "BinInto");
    EXPECT_EQ(routines.Calls.back().Args[0], 1.0);
}

TEST_F(FilterApply, CropBorderAndAKeptImageWhenASideWouldVanish)
{
    routines.PassThrough = {"CopyRegionTo", "FillBorders"};
    TAstroDocument* document = Open(8, 6, 1.0f);
    document->Image->SetPixelAll(2, 1, 7.0f);
    // The corners are X1, Y1, X2, Y2 and both ends count: 5 - 2 + 1 = 4 columns and 3 - 1 + 1 = 3
    // rows. The marked pixel (2, 1) becomes the new origin.
    FilterOf(75, {2, 1, 5, 3})->ApplyGeometry(*document);
    EXPECT_EQ(document->Width(), 4);
    EXPECT_EQ(document->Height(), 3);
    EXPECT_EQ(document->Image->GetPixel(0, 0), 7.0f);

    // Removing more border than the image has keeps the image.
    FilterOf(96, {3, 3, 2, 2, 1, 0})->ApplyGeometry(*document);
    EXPECT_EQ(document->Width(), 4);
    EXPECT_EQ(document->Height(), 3);

    // Parameter 5 is the mode: 1 removes a border, 2 adds one, 3 paints over it. Here the width is
    // 4 + 1 + 2 = 7 and the height 3 + 3 + 4 = 10. The old origin lands on (1, 4), so parameter 1
    // counts the columns before it and parameter 4, not 3, the rows before it.
    FilterOf(96, {1, 2, 3, 4, 2, 0})->ApplyGeometry(*document);
    EXPECT_EQ(document->Width(), 7);
    EXPECT_EQ(document->Height(), 10);
    EXPECT_EQ(document->Image->GetPixel(1, 4), 7.0f);

    // Painting keeps the size and overwrites column 0 with the value 9 from parameter 6.
    FilterOf(96, {1, 0, 0, 0, 3, 9})->ApplyGeometry(*document);
    EXPECT_EQ(document->Width(), 7);
    EXPECT_EQ(document->Image->GetPixel(0, 5), 9.0f);
}

TEST_F(FilterApply, TwoImageOperationsFindTheSecondImageByName)
{
    TAstroDocument* second = Open(8, 6, 2.0f);
    // The documents start out with the same name, so each needs its own path. The operations name
    // the second image without its folder and in other letter case, and still have to find it.
    second->FilePath = "/data/Dark.FIT";
    TAstroDocument* first = Open(8, 6, 10.0f);
    first->FilePath = "/data/light.fit";
    routines.PassThrough = {"SubtractImage", "MixImage"};

    FilterOf(62, {}, "dark.fit")->Apply(*first, false);
    // 10 - 2 = 8, which is then the starting value of the mix.
    EXPECT_EQ(first->Image->GetPixel(3, 3), 8.0f);
    // 25 is the percentage kept of the first image; the second supplies the other 75 %, so 8 and 2
    // give 3.5.
    FilterOf(68, {25}, "dark.fit")->Apply(*first, false);
    EXPECT_FLOAT_EQ(first->Image->GetPixel(3, 3), 0.25f * 8.0f + 0.75f * 2.0f);
    FilterOf(70, {}, "dark.fit")->Apply(*first, false);
    EXPECT_EQ(routines.Calls.back().Name, "NormalizeLike");
    EXPECT_EQ(routines.Calls.back().Args, std::vector<double>{1});
    // Code 89 has two forms: two numbers are the weights of a plain mix, while the longer list
    // below goes to MergeFilter.
    FilterOf(89, {2, 3}, "dark.fit")->Apply(*first, false);
    ExpectCalls({routines.Calls.back()}, {{"MixImage", {2, 3}}});
    FilterOf(89, {1, 1, 2, 0.5, 1, 0, 1, 0, 2}, "dark.fit")->Apply(*first, false);
    ExpectCalls({routines.Calls.back()}, {{"MergeFilter", {62, 0, 1, 0, 0, 1, 0.5, 0, 0}}});

    // Alignment and coregistration that find no match warn and change nothing.
    routines.Calls.clear();
    FilterOf(69, {3, 1, 2, 3, 4, 5, 6, 7, 8}, "dark.fit")->Apply(*first, false);
    FilterOf(104, {40, 0}, "dark.fit")->Apply(*first, false);
    // Code 69 makes two calls, the second being ApplyAlignment, and code 104 makes one.
    ASSERT_EQ(routines.Calls.size(), 3u);
    EXPECT_EQ(routines.Calls[1].Name, "ApplyAlignment");
    ExpectCalls({routines.Calls[2]}, {{"CoregisterByOrder", {40, 0}}});
    routines.Succeed = false;
    FilterOf(69, {3, 1, 2, 3, 4, 5, 6, 7, 8}, "dark.fit")->Apply(*first, false);
    // The unset second number is passed on as 0.
    FilterOf(104, {30, U}, "dark.fit")->Apply(*first, false);
    ExpectCalls({routines.Calls.back()}, {{"CoregisterByOrder", {30, 0}}});
    // One box for each operation that failed just now, in order; the two that succeeded before
    // showed none.
    ASSERT_EQ(Ui.Boxes.size(), 2u);
    EXPECT_EQ(Ui.Boxes[0].Caption, "Align");
    EXPECT_EQ(Ui.Boxes[1].Text, "Cannot align images with this reference");
    // The operations that follow need routines that succeed again.
    routines.Succeed = true;

    FilterOf(72, {}, "dark.fit")->Apply(*first, false);
    EXPECT_EQ(routines.Calls.back().Name, "AutoDarkSubtract");
    EXPECT_EQ(mainForm.StatusTexts.back(), "Optimal coefficient: 1");

    // Not open and no image chosen: the message, nothing applied.
    const size_t calls = routines.Calls.size();
    FilterOf(61, {}, "gone.fit")->Apply(*first, false);
    EXPECT_EQ(routines.Calls.size(), calls);
}

TEST_F(FilterApply, CodesOfTheSampleFileEqualTheirRoutineCalledDirectly)
{
    // Here the real routines must run, since the result is compared with the same work done
    // directly.
    routines.PassThrough = {"ApplyPixelOperation", "GaussFilter", "CopyRegionTo"};
    std::unique_ptr<TAImage> original = OpenImage(ORVETICA_TEST_DATA "/fits/scale.fits", 0, true);
    ASSERT_NE(original, nullptr);
    // Gives each operation a document with its own copy of the file's pixels, so that one result
    // does not feed the next and original stays as read.
    const auto documentOf = [&] {
        TAstroDocument* document = Open(original->Width(), original->Height());
        document->Image = original->CreateLike(true, true);
        return document;
    };

    TAstroDocument* multiplied = documentOf();
    FilterOf(2, {1.5, 1.5})->Apply(*multiplied, false);
    std::unique_ptr<TAImage> direct = original->CreateLike(true, true);
    direct->MultiplyConstant(1.5);
    EXPECT_TRUE(SamePlanes(*multiplied->Image, *direct));

    TAstroDocument* smoothed = documentOf();
    FilterOf(18, {1.2, 100})->Apply(*smoothed, false);
    direct = original->CreateLike(true, true);
    // Strength 100 reaches the routine as 0.0, by the same rule that turns 25 into 0.75.
    GaussFilter(*direct, nullptr, 1.2, 0.0);
    EXPECT_TRUE(SamePlanes(*smoothed->Image, *direct));

    TAstroDocument* cropped = documentOf();
    FilterOf(75, {1, 2, 6, 4})->ApplyGeometry(*cropped);
    auto region = std::make_unique<TAImage>();
    // Columns 1 to 6 and rows 2 to 4, both ends included, make 6 x 3.
    region->Resize(6, 3, original->IsColor());
    original->CopyRegionTo(*region, 1, 2, true);
    // The document takes the new image as its own: integer data is rounded.
    region->FloatData = original->FloatData;
    // FloatData has to be copied before this call, because it decides whether the values are
    // rounded.
    region->UpdateMinMaxRounded();
    EXPECT_TRUE(SamePlanes(*cropped->Image, *region));
}

TEST(PixelOperations, WholeImageAndMaskedForms)
{
    struct Case
    {
        int32_t Code;
        double A;
        double B;
        float Before;
        float After;
    };
    // Some edge cases: dividing by 0 (code 3) leaves the pixel at 10 instead of making it
    // infinite. Code 49 replaces values below A by B, so 10 becomes 0 for a limit of 20 and stays
    // for a limit of 5. Code 50 does the same for values above A.
    const Case cases[] = {
        {0, 5, U, 10, 15},    {2, 1.5, U, 10, 15},      {3, 4, U, 10, 2.5}, {3, 0, U, 10, 10},
        {1, 65535, U, 10, 9}, {49, 20, 0, 10, 0},       {49, 5, 0, 10, 10}, {50, 5, 1, 10, 1},
        {5, 100, U, 1, 0},    {83, U, U, 10.5f, 10.5f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Code);
        TAImage image;
        image.Resize(4, 3, false);
        image.Fill(c.Before);
        ApplyPixelOperation(c.Code, image, c.A, c.B);
        EXPECT_FLOAT_EQ(image.GetPixel(1, 1), c.After);
    }

    TAImage image;
    image.Resize(4, 3, false);
    image.Fill(10.0f);
    image.Mask.Allocate();
    image.Mask.SetValue(1, 1, 65535);
    image.Mask.BoundsValid = false;
    ASSERT_TRUE(image.HasActiveMask());
    // Operations add up inside the mask: (10 + 5) x 2 = 30, while the pixels outside keep their
    // 10.
    ApplyPixelOperationValue(0, image, 5);
    ApplyPixelOperationValue(2, image, 2);
    EXPECT_FLOAT_EQ(image.GetPixel(1, 1), 30.0f);
    EXPECT_FLOAT_EQ(image.GetPixel(2, 1), 10.0f);
    // 30 lies below the limit of 100 and becomes 1; the 10 outside the mask lies below it too but
    // stays.
    ApplyPixelOperation(49, image, 100, 1);
    EXPECT_FLOAT_EQ(image.GetPixel(1, 1), 1.0f);
    EXPECT_FLOAT_EQ(image.GetPixel(0, 0), 10.0f);
}

TEST(PixelOperations, LargeValuesReachTheGhostCorrectionAndLinearScalingMapsTheRange)
{
    TAImage image;
    image.Resize(80, 70, false);
    for (int32_t y = 0; y < 70; ++y)
        for (int32_t x = 0; x < 80; ++x)
            image.SetPixelAll(x, y, static_cast<float>(100 + x + y));
    // Copied before the operation, which changes image in place.
    auto direct = image.CreateLike(true, true);
    // With code 1 this operand is not subtracted: it selects the mirror ghost correction, and the
    // result must equal that filter called directly with 0.
    ApplyPixelOperationValue(1, image, 111111);
    MirrorGhostFilter(*direct, 0);
    EXPECT_TRUE(SamePlanes(image, *direct));

    ApplyPixelOperationValue(4, image, 1000);
    // Minimum and Maximum are stored values and have to be worked out again after the scaling.
    image.UpdateMinMax();
    EXPECT_FLOAT_EQ(image.Minimum, 0.0f);
    EXPECT_FLOAT_EQ(image.Maximum, 1000.0f);
}

TEST(PixelOperations, UnusedOperandsBecomeUnset)
{
    struct Case
    {
        int32_t Code;
        double A;
        double B;
    };
    // Codes 49 and 91 use both operands, 0 and 3 the first only, 15 and 85 neither. Both operands
    // start out set, so an unset one can only come from the call.
    const Case cases[] = {{0, 5, U}, {49, 5, 6}, {91, 5, 6}, {15, U, U}, {85, U, U}, {3, 5, U}};
    for (const Case& c : cases) {
        double a = 5, b = 6;
        MarkUnusedOperands(c.Code, a, b);
        EXPECT_EQ(a, c.A) << c.Code;
        EXPECT_EQ(b, c.B) << c.Code;
    }
}

TEST(FilterRoutinesTable, NamesAreSortedAndUnknownNamesRaise)
{
    const std::vector<std::string_view> names = TImageRoutines::Names();
    EXPECT_TRUE(std::is_sorted(names.begin(), names.end()));
    // In a sorted list equal names stand side by side, so this finds any duplicate.
    EXPECT_EQ(std::adjacent_find(names.begin(), names.end()), names.end());
    TRoutineCall call;
    EXPECT_THROW(TImageRoutines().Call("NoSuchFilter", call), EOrvetica);
}

// A recorded display curve read from a history file may name a curve kind
// no stretch has a table of; the display reads it by its modulo rule (|kind|
// mod 32, at most 20, the sign kept; above 1004 linear), as it does for the
// same kind anywhere else, instead of showing it linearly.
TEST(FilterRoutinesTable, ARecordedCurveKindShowsByTheModuloRule)
{
    // 57 mod 32 is 25 and is cut to 20; -21 is cut to -20; 33 mod 32 is 1; 1005 lies above 1004
    // and shows linearly.
    for (const auto& [kind, as] :
         {std::pair{57, 20}, std::pair{-21, -20}, std::pair{33, 1}, std::pair{1005, 0}}) {
        TAImage image;
        image.Resize(4, 3, false);
        image.Fill(60.0f);
        TRoutineCall curve;
        curve.Image = &image;
        curve.Args = {10, 110, static_cast<double>(kind)};
        ASSERT_TRUE(TImageRoutines().Call("CurveFromText", curve)) << kind;
        // The image keeps the recorded kind; the rule affects only the table built for display.
        EXPECT_EQ(image.CurveKind(), kind);
        TAImage same;
        same.Resize(4, 3, false);
        same.SetLevels(10.0f, 110.0f, as);
        EXPECT_EQ(image.Visu.FloatLut, same.Visu.FloatLut) << kind;
        // Guards against a false match: if the table were simply linear, the comparison above
        // would prove nothing. For kind 0 linear is the right answer, so the check is left out.
        if (as != 0) {
            same.SetLevels(10.0f, 110.0f, 0);
            EXPECT_NE(image.Visu.FloatLut, same.Visu.FloatLut) << kind;
        }
    }
}

} // namespace
} // namespace ov::test::filter_apply_test
