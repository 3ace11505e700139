// The atlas's planning panels without their window: the mosaic's buttons,
// layout, names and clipboard texts, images added to the chart with their
// textures and the stepping between them, and the timers' state machines of
// the rotator and the blinking.

#include "atlas/AtlasPanelTimers.h"
#include "atlas/MosaicPlanner.h"
#include "atlas/OverlaidImages.h"
#include "atlas/TAChart.h"
#include "atlas/TAtlasEngine.h"
#include "atlas/TChartMappedImage.h"
#include "base/geometry/AngleUnits.h"
#include "base/geometry/PositionalAstronomy.h"
#include "base/image/TAImage.h"
#include "base/options/TOVOptions.h"
#include "base/wcs/TWcsSolution.h"
#include "documents/drawing/TImg32.h"
#include "documents/drawing/TImg8.h"
#include "documents/uAstroDoc.h"
#include "vcl/EOrvetica.h"
#include "vcl/Format.h"
#include "vcl/TBitmap.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace ov::test::atlas_panels {

// A chart 1000 x 600 pixels, 5 degrees wide, on RA 120, Dec 0.
std::unique_ptr<TAChart> EquatorChart()
{
    auto chart = std::make_unique<TAChart>();
    chart->SetSize(1000, 600);
    chart->SetField(5.0);
    chart->SetCentre(120.0, 0.0);
    return chart;
}

// Takes radians and returns degrees. AngularDistanceDeg wants both RAs first and then both Decs,
// so the fields are passed interleaved.
double Separation(const TSkyRaDec& a, const TSkyRaDec& b)
{
    return AngularDistanceDeg(a.RA * kDegPerRad, b.RA * kDegPerRad, a.Dec * kDegPerRad, b.Dec * kDegPerRad);
}

// The position angle (degrees, north through east) of B seen from A.
double PositionAngle(const TSkyRaDec& a, const TSkyRaDec& b)
{
    // The usual formula with both parts divided by cos of B's Dec, which is positive away from the
    // poles and so leaves the quadrant right. On the equator with B to the east it is atan2(sin
    // dra, 0), 90 degrees. Results lie between -180 and 180, so a difference of two of them may
    // need a turn added or taken off.
    const double dra = b.RA - a.RA;
    return std::atan2(std::sin(dra), std::cos(a.Dec) * std::tan(b.Dec) - std::sin(a.Dec) * std::cos(dra)) *
           kDegPerRad;
}

// A document of W x H pixels, 2" a pixel, centred on RA, Dec (degrees).
std::unique_ptr<TAstroDocument> CalibratedDocument(int32_t w, int32_t h, bool color, double ra, double dec)
{
    std::unique_ptr<TAstroDocument> doc = TAstroDocument::CreateBlank(w, h, color, true);
    TWcsSolution& wcs = doc->Image->Wcs;
    // Radians a pixel, as the solution keeps its angles in radians.
    const double scale = 2.0 / 3600.0 * kRadPerDeg;
    wcs.CRVAL1 = ra * kRadPerDeg;
    wcs.CRVAL2 = dec * kRadPerDeg;
    wcs.CRPIX1 = (w - 1) / 2.0;
    wcs.CRPIX2 = (h - 1) / 2.0;
    // The minus makes RA grow to the left; with the cross terms at zero, north is straight up.
    wcs.CD11 = -scale;
    wcs.CD22 = scale;
    wcs.CD12 = wcs.CD21 = 0.0;
    wcs.UpdateDerived();
    doc->Image->HasWcs = true;
    return doc;
}

// A 32-bit display bitmap whose bottom row is Bottom and the others Rest.
std::unique_ptr<vcl::TBitmap> Display(int32_t w, int32_t h, uint32_t bottom, uint32_t rest)
{
    auto bitmap = std::make_unique<vcl::TBitmap>(w, h, vcl::TPixelFormat::pf32bit);
    // Row 0 is the bottom one, the same order in which the textures are read back below. The tests
    // pass greys with three equal bytes, so the order of the colour channels cannot affect a
    // result.
    for (int32_t y = 0; y < h; ++y) {
        uint32_t* row = bitmap->Pixels32FromBottom(y);
        for (int32_t x = 0; x < w; ++x)
            row[x] = y == 0 ? bottom : rest;
    }
    return bitmap;
}

// ---- Mosaic ----

TEST(MosaicPlannerTest, PanelNamesRunDownEachColumn)
{
    // The number is k + 1, the letter comes from k / rows and the last figure from k % rows + 1.
    // For k = 5 with 2 rows that is 6, c and 2. The quotes and the trailing space belong to the
    // name, and the telescope list relies on that space as its separator.
    const std::vector<std::string> names = {"\"M1_a_1\" ", "\"M2_a_2\" ", "\"M3_b_1\" ",
                                            "\"M4_b_2\" ", "\"M5_c_1\" ", "\"M6_c_2\" "};
    for (int32_t k = 0; k < 6; ++k)
        EXPECT_EQ(MosaicPanelName(k, 2), names[static_cast<size_t>(k)]);
    // With 3 rows, k = 4 falls in the second column (4 / 3 = 1, b) on its second row (4 % 3 + 1 =
    // 2).
    EXPECT_EQ(MosaicPanelName(4, 3), "\"M5_b_2\" ");
}

TEST(MosaicPlannerTest, AngleStepShrinksWithModifiersButNotBelowOneDegree)
{
    struct TCase
    {
        bool Ctrl, Shift;
        double Step;
    };
    // One key takes 10 down to 2, a fifth. Both together stop at 1 instead of the 0.4 that a
    // second division by five would give.
    for (const TCase& c : {TCase{false, false, 10.0}, TCase{true, false, 2.0}, TCase{false, true, 2.0},
                           TCase{true, true, 1.0}})
        EXPECT_DOUBLE_EQ(MosaicAngleStep(c.Ctrl, c.Shift), c.Step) << c.Ctrl << c.Shift;
}

TEST(MosaicPlannerTest, ButtonsKeepTheGridInRangeAndTurnTheFrames)
{
    TAtlasEngine engine;
    // Both counts start at their limits, 1 and 99, so the first two presses must change nothing;
    // the opposite buttons then move each by one.
    engine.MosaicCols = 1;
    engine.MosaicRows = 99;
    PressMosaicButton(engine, TMosaicButton::XMinus, false, false);
    PressMosaicButton(engine, TMosaicButton::YPlus, false, false);
    EXPECT_EQ(engine.MosaicCols, 1);
    EXPECT_EQ(engine.MosaicRows, 99);
    PressMosaicButton(engine, TMosaicButton::XPlus, false, false);
    PressMosaicButton(engine, TMosaicButton::YMinus, false, false);
    EXPECT_EQ(engine.MosaicCols, 2);
    EXPECT_EQ(engine.MosaicRows, 98);

    // "Rotate +" takes the step off; Ctrl and Shift together step 1 degree.
    engine.FrameAngle = 20.0;
    PressMosaicButton(engine, TMosaicButton::RotPlus, false, false);
    EXPECT_DOUBLE_EQ(engine.FrameAngle, 10.0);
    PressMosaicButton(engine, TMosaicButton::RotPlus, true, true);
    EXPECT_DOUBLE_EQ(engine.FrameAngle, 9.0);
    // Two plain presses take 9 to -1 and then to -11, which is not turned into 349.
    PressMosaicButton(engine, TMosaicButton::RotPlus, false, false);
    PressMosaicButton(engine, TMosaicButton::RotPlus, false, false);
    // Negative angles stay negative; 360 or more loses one turn.
    EXPECT_DOUBLE_EQ(engine.FrameAngle, -11.0);
    // "Rotate -" adds the step: Ctrl gives 355 + 2 = 357, still below a turn, and the plain press
    // gives 367, which becomes 7.
    engine.FrameAngle = 355.0;
    PressMosaicButton(engine, TMosaicButton::RotMinus, true, false);
    EXPECT_DOUBLE_EQ(engine.FrameAngle, 357.0);
    PressMosaicButton(engine, TMosaicButton::RotMinus, false, false);
    EXPECT_DOUBLE_EQ(engine.FrameAngle, 7.0);
}

TEST(MosaicPlannerTest, StatusLineNamesGridFieldAngleAndOverlap)
{
    TAtlasEngine engine;
    engine.MosaicCols = 3;
    engine.MosaicRows = 2;
    engine.FrameAngle = 12.5;
    // 12.5 percent on purpose: the status line must show 12, so rounding half up to 13 would fail.
    engine.MosaicOverlap = 0.125;
    // The degree sign is spelled as its two UTF-8 bytes, and the space after it ends the hex
    // escape.
    EXPECT_EQ(MosaicStatusText(engine, 30.5, 20.2),
              "Mosaic = 3 x 2    Field of view = 30.5' x 20.2'  12.5\xC2\xB0   Overlap = 12%");
}

// Small frames near the equator: the tiles' centres step by the contract's
// fractions of the frame to well within a micro-degree.
TEST(MosaicPlannerTest, TileCentresStepByTheOverlapContract)
{
    struct TCase
    {
        // The frame's sides in arcminutes, hence the divisions by 60 below to compare with
        // degrees.
        double FX, FY;
    };
    const std::unique_ptr<TAChart> chart = EquatorChart();
    for (const TCase& c : {TCase{6.0, 6.0}, TCase{6.0, 3.0}}) {
        TAtlasEngine engine;
        engine.MosaicCols = 3;
        engine.MosaicRows = 2;
        engine.MosaicOverlap = 0.1;
        // The shares are weighted by the other side, so the overlap is equally wide both ways. For
        // 6 x 3 the fractions are 0.9333 and 0.8667: the steps are 5.6' and 2.6', and each leaves
        // 0.4' of overlap. A square frame steps by 0.9 both ways.
        const double sx = 1.0 - 2.0 * 0.1 * c.FY / (c.FX + c.FY);
        const double sy = 1.0 - 2.0 * 0.1 * c.FX / (c.FX + c.FY);
        engine.FrameAngle = 0.0;
        const std::vector<TSkyRaDec> upright = MosaicCentres(*chart, engine, c.FX, c.FY);
        // The layout reads the angle from the engine, so the same engine gives the turned grid
        // once the angle is changed.
        engine.FrameAngle = 30.0;
        const std::vector<TSkyRaDec> turned = MosaicCentres(*chart, engine, c.FX, c.FY);
        ASSERT_EQ(turned.size(), 6u);
        // Turning moves the tiles about the centre but not apart, so one set of distances serves
        // both grids.
        for (const std::vector<TSkyRaDec>* tiles : {&upright, &turned}) {
            const std::vector<TSkyRaDec>& t = *tiles;
            // Tile (i, j) is entry i * rows + j: j steps along the height.
            EXPECT_NEAR(Separation(t[0], t[1]), sy * c.FY / 60.0, 1e-6);
            // With two rows, entries 0, 2 and 4 are the first tiles of the three columns, so these
            // pairs step along the width.
            EXPECT_NEAR(Separation(t[0], t[2]), sx * c.FX / 60.0, 1e-6);
            EXPECT_NEAR(Separation(t[2], t[4]), sx * c.FX / 60.0, 1e-6);
            // The grid is centred on the chart: the middle column straddles it
            // (each centre a mean of corners that starts from a small seed
            // vector, which moves every tile alike by 1.4e-5 degrees).
            const TSkyRaDec centre{120.0 * kRadPerDeg, 0.0};
            // Entries 2 and 3 are the two tiles of the middle column, each half a step from the
            // centre. Half of sy * FY arcminutes is sy * FY / 120 degrees, about 0.0217 for the 6
            // x 3 frame.
            EXPECT_NEAR(Separation(t[2], centre), sy * c.FY / 120.0, 2e-5);
            EXPECT_NEAR(Separation(t[3], centre), sy * c.FY / 120.0, 2e-5);
        }
        // Turning the frames turns the rows' direction by the frame angle.
        double turn = PositionAngle(turned[0], turned[2]) - PositionAngle(upright[0], upright[2]);
        // Each angle lies within half a turn of north, so their difference can be off by a whole
        // turn; it is brought back before the comparison.
        if (turn > 180.0) turn -= 360.0;
        if (turn < -180.0) turn += 360.0;
        // Only the size of the turn is tested, not its sense.
        EXPECT_NEAR(std::fabs(turn), 30.0, 1e-3);
    }
}

TEST(MosaicPlannerTest, CopiesWriteThreeFormsWithRaAboveZero)
{
    // RA -1.5 degrees is 358.5 (23 h 54 m), Dec -12.25.
    const std::vector<TSkyRaDec> centres = {{-1.5 * kRadPerDeg, -12.25 * kRadPerDeg},
                                            {75.0 * kRadPerDeg, 5.5 * kRadPerDeg}};
    // The comma is passed here too, yet the seconds still read 00.0: the separator has no say in
    // this form. Both rows carry a sign on Dec and end with CR LF.
    EXPECT_EQ(MosaicCopyText(TMosaicCopy::Plain, centres, 2, 1, ','),
              "23 54 00.0  -12 15 00\r\n05 00 00.0  +05 30 00\r\n");
    // RA is in hours, 358.5 / 15 = 23.9, and Dec in degrees without a plus sign. Each number is
    // padded on the right to nine characters, with a tab between the two.
    EXPECT_EQ(MosaicCopyText(TMosaicCopy::Spreadsheet, centres, 2, 1, '.'),
              "23.90000 \t-12.25000\r\n5.00000  \t5.50000  \r\n");
    // Two columns of one row, so the letter changes from panel to panel while the last figure
    // stays 1.
    EXPECT_EQ(MosaicCopyText(TMosaicCopy::TelescopeList, centres, 2, 1, ','),
              "\"M1_a_1\" 23 54 00.0  -12 15 00\r\n\"M2_b_1\" 05 00 00.0  +05 30 00\r\n");
}

// The comma goes into the spreadsheet text alone: numbers formatted on other
// threads meanwhile, and afterwards, keep ".".
TEST(MosaicPlannerTest, SpreadsheetSeparatorLeavesOtherNumbersAlone)
{
    // 76.8517 / 15 is 5.12345 to five places, the same digits the other thread prints with a
    // point.
    const std::vector<TSkyRaDec> centres = {{76.8517 * kRadPerDeg, 1.0 * kRadPerDeg}};
    std::atomic<bool> stop{false};
    std::atomic<int32_t> wrong{0};
    // The thread shares only the two atomics with the test. The count is read after the join, when
    // it can no longer change.
    std::thread other([&] {
        while (!stop.load())
            if (vcl::Format("%.5f", {5.12345}) != "5.12345") ++wrong;
    });
    // Repeated so that the two threads overlap. An expectation rather than an assertion, since an
    // early return would destroy a thread not yet joined and end the whole program.
    for (int32_t i = 0; i < 200; ++i)
        EXPECT_EQ(MosaicCopyText(TMosaicCopy::Spreadsheet, centres, 1, 1, ','), "5,12345  \t1,00000  \r\n");
    stop = true;
    other.join();
    EXPECT_EQ(wrong.load(), 0);
    EXPECT_EQ(vcl::Format("%.5f", {5.12345}), "5.12345");
}

TEST(MosaicPlannerTest, AGuardMismatchRaisesBeforeAnyText)
{
    // Five centres against a grid of 6 x 2, which needs twelve.
    const std::vector<TSkyRaDec> centres(5);
    try {
        MosaicCopyText(TMosaicCopy::Plain, centres, 6, 2, '.');
        // Reached only when nothing was thrown; without it a missing error would pass unnoticed.
        FAIL() << "no error";
    } catch (const EOrvetica& e) {
        EXPECT_STREQ(e.what(), "Mosaic Copy");
    }
    // The layout hands out exactly one centre a tile.
    const std::unique_ptr<TAChart> chart = EquatorChart();
    TAtlasEngine engine;
    // 4 x 5 = 20 centres, so a layout passes the copy's guard as long as the same grid is given to
    // both.
    engine.MosaicCols = 4;
    engine.MosaicRows = 5;
    EXPECT_EQ(MosaicCentres(*chart, engine, 30.0, 20.0).size(), 20u);
}

// ---- Images on the chart ----

TEST(OverlaidImagesTest, MissingOrUncalibratedImagesAreRefused)
{
    TChartMappedImageList images;
    EXPECT_EQ(AddImageToChart(images, nullptr, nullptr, false), TAddImageResult::NoDocument);
    std::unique_ptr<TAstroDocument> plain = TAstroDocument::CreateBlank(20, 10, false, true);
    // This document exists but has no solution, so the answer differs from the one above. Neither
    // call passes a display, so the refusal must come from the document alone.
    EXPECT_EQ(AddImageToChart(images, plain.get(), nullptr, false), TAddImageResult::NotCalibrated);
    EXPECT_EQ(images.Count(), 0);
}

TEST(OverlaidImagesTest, RecordTakesTheImagesSkyPlace)
{
    std::unique_ptr<TAstroDocument> doc = CalibratedDocument(360, 180, false, 50.0, 20.0);
    std::unique_ptr<vcl::TBitmap> display = Display(360, 180, 0x00808080, 0x00404040);
    TChartMappedImageList images;
    ASSERT_EQ(AddImageToChart(images, doc.get(), display.get(), false), TAddImageResult::Added);
    ASSERT_EQ(images.Count(), 1);
    const TChartMappedImage& image = images.Items(0);
    // The record points to the document itself, so it has to be told when that document closes.
    EXPECT_EQ(image.Document, doc.get());
    EXPECT_NEAR(image.RA, 50.0, 1e-6);
    EXPECT_NEAR(image.Dec, 20.0, 1e-6);
    // 360 x 180 pixels of 2": 0.2 x 0.1 degrees, the field their mean, kept
    // in degrees.
    EXPECT_DOUBLE_EQ(image.FieldDeg, doc->Image->FieldSize() * kDegPerRad);
    EXPECT_NEAR(image.FieldDeg, 0.15, 1e-3);
    EXPECT_DOUBLE_EQ(image.ScaleX, 1.0);
    EXPECT_DOUBLE_EQ(image.Wcs.CRVAL1, doc->Image->Wcs.CRVAL1);
    // Four pairs of RA and Dec in a row: corner k is at 2k and 2k + 1, which puts corner 2 at 4
    // and 5.
    std::array<double, 8> corners{};
    ASSERT_TRUE(doc->GetCornerSkyCoords(corners, 0.0));
    EXPECT_DOUBLE_EQ(image.Corners[2].RA, corners[4]);
    EXPECT_DOUBLE_EQ(image.Corners[2].Dec, corners[5]);
    // The outline runs round the border back to its start.
    EXPECT_DOUBLE_EQ(image.OutlineRA[0], image.OutlineRA[kFieldOutlinePoints - 1]);
    // A point further round must differ, or an outline left at one value would pass the check
    // above.
    EXPECT_GT(std::fabs(image.OutlineRA[0] - image.OutlineRA[20]), 0.0);
    // The image lies near Dec 20, so zero cannot be a real place for this marker.
    EXPECT_NE(image.TopMarker[1].Dec, 0.0);

    // A mono image maps in grey, rows from the bottom, never darker than 20.
    ASSERT_NE(image.Texture8, nullptr);
    EXPECT_EQ(image.Texture32, nullptr);
    EXPECT_EQ(image.Texture8->Width, 360);
    EXPECT_EQ(image.Texture8->Height, 180);
    // The bottom row of 0x80 must land in texture row 0 and the 0x40 above it in row 1, which
    // catches a texture stored upside down. One level is allowed for rounding to grey.
    EXPECT_NEAR(image.Texture8->GetPixel(10, 0), 128, 1);
    EXPECT_NEAR(image.Texture8->GetPixel(10, 1), 64, 1);
}

TEST(OverlaidImagesTest, LargeDisplaysAreHalvedWithScaleTwo)
{
    struct TCase
    {
        int32_t W, H;
        bool Color, ColorOnColor;
        int32_t TW, TH;
        double Scale;
        bool Grey;
    };
    // One long side halves both, so 5000 x 4 becomes 2500 x 2. A side of 4400 is already halved
    // while 4399 is kept whole. The texture is grey for a mono image, and for a colour image when
    // the last flag of the call is set, as in the third case.
    const TCase cases[] = {{5000, 4, false, false, 2500, 2, 2.0, true},
                           {5000, 4, true, false, 2500, 2, 2.0, false},
                           {4, 4400, true, true, 2, 2200, 2.0, true},
                           {4399, 4, true, false, 4399, 4, 1.0, false}};
    for (const TCase& c : cases) {
        // The document stays at 40 x 30 whatever the case, so the texture's size can only come
        // from the display.
        std::unique_ptr<TAstroDocument> doc = CalibratedDocument(40, 30, c.Color, 10.0, 0.0);
        std::unique_ptr<vcl::TBitmap> display = Display(c.W, c.H, 0x00C0C0C0, 0x00606060);
        TChartMappedImageList images;
        ASSERT_EQ(AddImageToChart(images, doc.get(), display.get(), c.ColorOnColor), TAddImageResult::Added);
        const TChartMappedImage& image = images.Items(0);
        EXPECT_EQ(image.TextureWidth(), c.TW) << c.W << "x" << c.H;
        EXPECT_EQ(image.TextureHeight(), c.TH) << c.W << "x" << c.H;
        EXPECT_DOUBLE_EQ(image.ScaleX, c.Scale);
        EXPECT_DOUBLE_EQ(image.ScaleY, c.Scale);
        // Exactly one of the two textures exists, never both.
        EXPECT_EQ(image.Texture8 != nullptr, c.Grey);
        EXPECT_EQ(image.Texture32 != nullptr, !c.Grey);
        // Only the first case gets here. Texture row 0 averages display rows 0 and 1, (192 + 96) /
        // 2 = 144, and row 1 takes rows 2 and 3, both 96.
        if (c.Grey && c.Scale == 2.0 && c.H == 4) {
            // Each pixel the grey of a 2 x 2 block: the bottom row's block
            // mixes both greys.
            EXPECT_NEAR(image.Texture8->GetPixel(0, 0), (0xC0 + 0x60) / 2, 1);
            EXPECT_NEAR(image.Texture8->GetPixel(0, 1), 0x60, 1);
        }
        if (!c.Grey && c.Scale == 1.0) {
            // A texture that is not halved holds the display's pixel unchanged, so no tolerance is
            // given.
            EXPECT_EQ(image.Texture32->GetPixel(7, 0), 0x00C0C0C0u);
        }
    }
}

TEST(OverlaidImagesTest, ASecondAddOfTheSameImageReusesItsRecord)
{
    std::unique_ptr<TAstroDocument> first = CalibratedDocument(40, 30, false, 10.0, 0.0);
    std::unique_ptr<TAstroDocument> second = CalibratedDocument(40, 30, true, 30.0, 0.0);
    std::unique_ptr<vcl::TBitmap> display = Display(40, 30, 0x00A0A0A0, 0x00A0A0A0);
    TChartMappedImageList images;
    AddImageToChart(images, first.get(), display.get(), false);
    AddImageToChart(images, second.get(), display.get(), false);
    // Kept to tell later whether the same texture object was refilled or a new one took its place.
    const TImg8* texture = images.Items(0).Texture8.get();
    // The image moved on the sky and its display grew meanwhile.
    first->Image->Wcs.CRVAL1 = 12.0 * kRadPerDeg;
    first->Image->Wcs.UpdateDerived();
    std::unique_ptr<vcl::TBitmap> larger = Display(80, 60, 0x00A0A0A0, 0x00A0A0A0);
    AddImageToChart(images, first.get(), larger.get(), false);
    // Still two records, in their old order, so index 0 remains the first image.
    ASSERT_EQ(images.Count(), 2);
    EXPECT_EQ(images.Items(0).Texture8.get(), texture);
    // The same object as before, now with the width of the larger display.
    EXPECT_EQ(images.Items(0).Texture8->Width, 80);
    EXPECT_NEAR(images.Items(0).RA, 12.0, 1e-6);
    // A record whose document closed is not reused: the image is added anew.
    images.ForgetDocument(second.get());
    // The forgotten record stays in the list without a document, so the new one makes three and
    // not two.
    AddImageToChart(images, second.get(), display.get(), false);
    EXPECT_EQ(images.Count(), 3);
}

TEST(OverlaidImagesTest, NextAndPreviousStepByRaAndWrap)
{
    TChartMappedImageList images;
    for (const double ra : {10.0, 100.0, 350.0}) {
        // These records have no document or texture; the stepping needs only their places on the
        // sky.
        auto image = std::make_unique<TChartMappedImage>();
        image->RA = ra;
        images.Add(std::move(image));
    }
    struct TCase
    {
        double CentreRA;
        bool Next;
        int32_t Expected;
    };
    // The image nearest the centre acts as the current one, and Next goes down in RA. At 99 that
    // is the image at 100, so Next gives 10 (index 0) and Previous 350 (index 2). At 12 the lowest
    // is current and Next wraps to index 2; at 349 Previous wraps to index 0.
    for (const TCase& c : {TCase{99.0, true, 0}, TCase{99.0, false, 2}, TCase{12.0, true, 2},
                           TCase{349.0, false, 0}, TCase{349.0, true, 1}})
        EXPECT_EQ(SteppedMappedImage(images, c.CentreRA, 0.0, c.Next), c.Expected) << c.CentreRA << c.Next;
    // An empty list gives -1, so a caller must test the result before using it as an index.
    EXPECT_EQ(SteppedMappedImage(TChartMappedImageList{}, 0.0, 0.0, true), -1);
}

// ---- Timers ----

TEST(AtlasPanelTimersTest, ARotatorPressStepsByItsModifiersAndMirror)
{
    struct TCase
    {
        bool Plus, Mirrored, Ctrl, Shift;
        double Step;
        int32_t Tag;
    };
    // The step starts at 1, the mirror swaps its sign and each of Ctrl and Shift halves it. The
    // tag holds only the sign. In the last case minus is mirrored to plus and Shift halves it: 0.5
    // with tag 1.
    const TCase cases[] = {{true, false, false, false, 1.0, 1},  {false, false, false, false, -1.0, -1},
                           {true, true, false, false, -1.0, -1}, {false, true, false, false, 1.0, 1},
                           {true, false, true, false, 0.5, 1},   {true, false, true, true, 0.25, 1},
                           {false, true, false, true, 0.5, 1}};
    for (const TCase& c : cases) {
        int32_t tag = 0;
        EXPECT_DOUBLE_EQ(RotatorPressStep(c.Plus, false, c.Mirrored, c.Ctrl, c.Shift, tag), c.Step);
        EXPECT_EQ(tag, c.Tag);
    }
    // A repeat doubles without looking at the mirror, and leaves the tag.
    int32_t tag = -7;
    // With the mirror applied again this would be +2. The first press has already put the mirror's
    // sign into the tag, which then decides between plus and minus repeats.
    EXPECT_DOUBLE_EQ(RotatorPressStep(false, true, true, false, false, tag), -2.0);
    EXPECT_EQ(tag, -7);
}

TEST(AtlasPanelTimersTest, AHeldButtonRepeatsAfterFourTicksAndStopsAfterNinety)
{
    for (const int32_t sign : {1, -1}) {
        int32_t tag = sign;
        std::vector<TRotatorHoldTick> ticks;
        // The tag carries the count from tick to tick. The limit of 100 turns a stop that never
        // comes into a failed size check instead of an endless loop.
        for (int32_t i = 0; i < 100; ++i) {
            const TRotatorHoldTick tick = RotatorHoldTick(tag, true);
            ticks.push_back(tick);
            if (tick == TRotatorHoldTick::Stop) break;
        }
        const TRotatorHoldTick repeat =
            sign > 0 ? TRotatorHoldTick::RepeatPlus : TRotatorHoldTick::RepeatMinus;
        // Three waits, 87 repeats and the stop make 91. Asserted, because the checks below index
        // up to entry 90.
        ASSERT_EQ(ticks.size(), 91u);
        for (size_t i = 0; i < 3; ++i)
            EXPECT_EQ(ticks[i], TRotatorHoldTick::Wait);
        for (size_t i = 3; i < 90; ++i)
            EXPECT_EQ(ticks[i], repeat);
        EXPECT_EQ(ticks[90], TRotatorHoldTick::Stop);
    }
    // Released (tag 0) or hidden: the next tick stops.
    int32_t tag = 0;
    EXPECT_EQ(RotatorHoldTick(tag, true), TRotatorHoldTick::Stop);
    // A tag in mid-hold, so it is the false in the second argument that stops it.
    tag = 5;
    EXPECT_EQ(RotatorHoldTick(tag, false), TRotatorHoldTick::Stop);
}

TEST(AtlasPanelTimersTest, TheMoveEndsWhenTheRotatorStopsOrAfterItsPolls)
{
    EXPECT_DOUBLE_EQ(RotatorMoveDegrees(12.0, false), 12.0);
    EXPECT_DOUBLE_EQ(RotatorMoveDegrees(12.0, true), -12.0);
    int32_t tag = 1;
    int32_t polls = 0;
    // The loop counts the polls that let the move go on. The one that ends it returns true and is
    // not counted, hence the + 1 below. Starting from tag 1, the move ends on call
    // kRotatorMovePolls - 1 though the rotator still reports moving.
    while (!RotatorMovePoll(tag, true))
        ++polls;
    EXPECT_EQ(polls + 1, kRotatorMovePolls - 1);
    EXPECT_EQ(tag, 0);
    tag = 1;
    // The first poll finds the rotator moving and goes on; the second finds it at rest and ends at
    // once, long before the limit, with the tag back at 0.
    EXPECT_FALSE(RotatorMovePoll(tag, true));
    EXPECT_TRUE(RotatorMovePoll(tag, false));
    EXPECT_EQ(tag, 0);
}

TEST(AtlasPanelTimersTest, BlinkingHidesTheImagesInOddPhases)
{
    // The second argument turns the blinking on: with it the start tag hides the images and the
    // next tag shows them, while without it the same start tag draws them.
    EXPECT_FALSE(MappedImagesDrawn(false, true, kBlinkStartTag));
    EXPECT_TRUE(MappedImagesDrawn(false, true, kBlinkStartTag + 1));
    EXPECT_TRUE(MappedImagesDrawn(false, false, kBlinkStartTag));
    // The first argument hides the images by itself, with no blinking under way.
    EXPECT_FALSE(MappedImagesDrawn(true, false, 0));
}

} // namespace ov::test::atlas_panels
