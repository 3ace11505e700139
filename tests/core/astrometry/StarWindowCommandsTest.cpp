/*
 * Checks the commands behind the Stars window: menu enabling, deleting, calibration reset,
 * clipboard texts, statistics, separation, column toggles, star files and copying stars between
 * images. The fixture gives each test a blank-listed document with a table pointing at it; a test
 * fills the list, reloads the table, sets a row or marks, runs a command, then reads the list back
 * or looks at what the recording Ui collected. Rows count from 1 while marks and list indices
 * count from 0, so row 2 and mark 1 mean the same star. The copy tests build a second image turned
 * against the first, and the sky separation is compared with ERFA where that is available.
 */
#include "astrometry/StarWindowCommands.h"
#include "astrometry/StarGridFields.h"
#include "astrometry/TStarTable.h"
#include "base/SexagesimalTexts.h"
#include "base/geometry/AngleUnits.h"
#include "base/geometry/TAlignMatrix.h"
#include "core/documents/DocumentTestSupport.h"
#include "core/platform/TempFolder.h"

#include "SyntheticStars.h"

#include <gtest/gtest.h>

#if defined(ORVETICA_TEST_ERFA)
#include <erfa.h>
#endif

#include <cmath>
#include <cstdio>
#include <numbers>
#include <string>
#include <utility>
#include <vector>

namespace ov {
namespace star_window_commands_test {

// Init takes whole pixels, so the casts drop the fraction (12.345 becomes 12); Xc and Yc are set
// afterwards to keep the exact position.
TStarItem PixelStar(float xc, float yc, double flux)
{
    TStarItem s;
    s.Init(static_cast<int32_t>(xc), static_cast<int32_t>(yc), 6, 2, 10, 0.0);
    s.Xc = xc;
    s.Yc = yc;
    s.Flux = flux;
    return s;
}

// The lines of a box text, split at CR.
std::vector<std::string> Lines(const std::string& text)
{
    // Starting with one empty line means n CRs give n + 1 lines: an empty text gives one line, and
    // a closing CR adds an empty last one.
    std::vector<std::string> lines(1);
    for (const char c : text) {
        if (c == '\r')
            lines.emplace_back();
        else
            lines.back() += c;
    }
    return lines;
}

// The number after "= " in Line.
double ValueOf(const std::string& line)
{
    // A line without "= " gives NaN, which fails any EXPECT_NEAR it reaches. std::stod stops at
    // the first character that is not part of the number, so a unit after it does no harm.
    const size_t at = line.find("= ");
    return at == std::string::npos ? std::nan("") : std::stod(line.substr(at + 2));
}

// A Stars window that counts the reloads it takes and those the
// suppression flag skips.
class TCountingStars : public test::TFakeStars
{
public:
    using TFakeStars::TFakeStars;
    int32_t Taken = 0;
    int32_t Skipped = 0;
    void SetDocument(TAstroDocument* document, bool force) override
    {
        // The flag is read before the base class is called, so a suppressed reload is counted but
        // never reaches TFakeStars.
        if (TakeStarWindowsSuppressed()) {
            ++Skipped;
            return;
        }
        ++Taken;
        TFakeStars::SetDocument(document, force);
    }
};

// Fixture with a 300 x 200 document and a table that refers to it by plain pointer. A test that
// replaces the document must set table.Document again.
class StarWindowCommands : public test::DocumentTest
{
protected:
    void SetUp() override
    {
        DocumentTest::SetUp();
        // The grid columns are shared by the whole process, so they are reset before and after
        // each test; otherwise a column hidden by one test would be missing in the next.
        ResetStarGridFields();
        document = MakeDocument(300, 200);
        table.Document = document.get();
    }
    void TearDown() override
    {
        ResetStarGridFields();
        DocumentTest::TearDown();
    }
    void AddStars(int32_t n)
    {
        // Star i lies at (10 + 20i, 5 + 10i) with flux 100 + i. The count restarts at 0 on each
        // call, so a second call puts its stars on top of the first ones.
        for (int32_t i = 0; i < n; ++i)
            document->Stars.Add(PixelStar(10.0f + 20 * i, 5.0f + 10 * i, 100.0 + i));
        // The table has to take in the longer list before rows and marks can refer to the new
        // stars.
        table.Reload();
    }
    // Serials tell which stars survive a deletion: they stay with their star while list indices
    // shift.
    std::vector<int32_t> Serials() const
    {
        std::vector<int32_t> serials;
        for (const TStarItem& s : document->Stars.Items())
            serials.push_back(s.Serial);
        return serials;
    }

    // Declared before the table, so it is destroyed after it and the table's pointer stays valid
    // for the table's whole life.
    std::unique_ptr<TAstroDocument> document;
    TStarTable table;
};

} // namespace star_window_commands_test

using star_window_commands_test::Lines;
using star_window_commands_test::PixelStar;
using star_window_commands_test::StarWindowCommands;
using star_window_commands_test::TCountingStars;
using star_window_commands_test::ValueOf;

TEST_F(StarWindowCommands, MenuEnablingFollowsTheListAndTheMarks)
{
    TStarMenuState state = StarMenuState(table, 2, true);
    EXPECT_FALSE(state.HasStars || state.Separation || state.AddToDatabase || state.Simbad);
    // CopyFrom depends on the second argument, not on the list: 2 enables it even with no stars, 1
    // does not.
    EXPECT_TRUE(state.CopyFrom);
    EXPECT_FALSE(StarMenuState(table, 1, true).CopyFrom);

    AddStars(2);
    state = StarMenuState(table, 1, true);
    EXPECT_TRUE(state.HasStars);
    EXPECT_TRUE(state.Separation);
    EXPECT_FALSE(state.Simbad);
    EXPECT_FALSE(state.AddToDatabase);
    // One star with coordinates is enough for both entries. The third argument switches
    // AddToDatabase alone; Simbad stays enabled without it.
    document->Stars.GetItem(1)->HasRADec = true;
    EXPECT_TRUE(StarMenuState(table, 1, true).AddToDatabase);
    EXPECT_FALSE(StarMenuState(table, 1, false).AddToDatabase);
    EXPECT_TRUE(StarMenuState(table, 1, false).Simbad);

    // Separation needs a definite pair: a list of exactly two, or two marks in a longer list.
    // Three unmarked stars leave the choice open.
    AddStars(1);
    EXPECT_FALSE(StarMenuState(table, 1, true).Separation);
    table.ToggleMark(0);
    table.ToggleMark(2);
    EXPECT_TRUE(StarMenuState(table, 1, true).Separation);

    table.Document = nullptr;
    EXPECT_FALSE(StarMenuState(table, 3, true).CopyFrom);
}

TEST_F(StarWindowCommands, DeleteTakesTheMarksElseTheCurrentStar)
{
    AddStars(6);
    // Row 2 is star 2, which must survive because marks take precedence. Marks 4, 0 and 3 are
    // serials 5, 1 and 4, set out of order on purpose: removing one must not shift the others onto
    // wrong stars. Serials 2, 3 and 6 remain.
    table.SetRow(2);
    table.ToggleMark(4);
    table.ToggleMark(0);
    table.ToggleMark(3);
    EXPECT_TRUE(DeleteChosenStars(table));
    EXPECT_EQ(Serials(), (std::vector<int32_t>{2, 3, 6}));

    table.ClearMarks();
    table.Reload();
    // With no marks the current row decides: row 3 is index 2, now serial 6.
    table.SetRow(3);
    EXPECT_TRUE(DeleteChosenStars(table));
    EXPECT_EQ(Serials(), (std::vector<int32_t>{2, 3}));

    // The empty last row is no star: nothing happens.
    table.Reload();
    table.SetRow(3);
    EXPECT_EQ(table.SelectedStarIndex(), -1);
    EXPECT_FALSE(DeleteChosenStars(table));
    EXPECT_FALSE(DeleteToLast(table));
    EXPECT_EQ(Serials(), (std::vector<int32_t>{2, 3}));
}

TEST_F(StarWindowCommands, ToTheLastKeepsTheStarsBeforeTheCurrentOne)
{
    AddStars(5);
    // The current star goes too: from row 3, stars 3, 4 and 5 are deleted and 1 and 2 stay. From
    // row 1 nothing is left.
    table.SetRow(3);
    EXPECT_TRUE(DeleteToLast(table));
    EXPECT_EQ(Serials(), (std::vector<int32_t>{1, 2}));
    table.Reload();
    table.SetRow(1);
    EXPECT_TRUE(DeleteToLast(table));
    EXPECT_EQ(document->Stars.Count(), 0);

    AddStars(3);
    table.ToggleMark(1);
    DeleteAllStars(table);
    EXPECT_EQ(document->Stars.Count(), 0);
    // Marks must go with the stars, or they would point past the end of the empty list.
    EXPECT_EQ(table.MarkCount(), 0);
}

TEST_F(StarWindowCommands, ResetCalibrationClearsTheSkyDataOfTheChosenStars)
{
    AddStars(3);
    for (TStarItem& s : document->Stars.Items())
        s.HasRADec = s.AstroRef = s.HasMag = s.PhotoRef = true;
    table.SetRow(2);
    // False limits the reset to the chosen star, here the one in row 2 as nothing is marked; true
    // further down takes the whole list.
    ResetStarCalibration(table, false);
    const TStarItem& reset = *document->Stars.GetItem(1);
    EXPECT_FALSE(reset.HasRADec || reset.AstroRef || reset.HasMag || reset.PhotoRef);
    EXPECT_TRUE(document->Stars.GetItem(0)->HasRADec);
    ResetStarCalibration(table, true);
    EXPECT_FALSE(document->Stars.HasCoordinates());
    EXPECT_EQ(document->Stars.CountPhotometricRefs(), 0);
}

TEST_F(StarWindowCommands, CellCopyGivesTheShownTextAndBeepsWhenEmpty)
{
    AddStars(2);
    table.SetRow(2);
    // Field 1 is the x position: star 2 lies at 10 + 20 = 30, shown with two decimals.
    CopyStarCell(table, 1);
    EXPECT_EQ(Ui.Clipboard, "30.00");
    CopyStarCell(table, kStarFieldAstroRef);
    EXPECT_EQ(Ui.Clipboard, "False");
    document->Stars.GetItem(1)->PhotoRef = true;
    CopyStarCell(table, kStarFieldPhotoRef);
    EXPECT_EQ(Ui.Clipboard, "True");
    CopyStarCell(table, 10); // no magnitude
    // An empty cell beeps and leaves the clipboard as it was, so the earlier "True" is still
    // there.
    EXPECT_EQ(Ui.Beeps, 1);
    EXPECT_EQ(Ui.Clipboard, "True");
    table.SetRow(3);
    CopyStarCell(table, 1);
    // The empty last row has no star at all, and there the copy does nothing, not even beep: the
    // count stays at 1.
    EXPECT_EQ(Ui.Beeps, 1);
}

TEST_F(StarWindowCommands, RaDecMagTexts)
{
    // The float nearest to 12.345 lies slightly above it, so two decimals give 12.35.
    TStarItem s = PixelStar(12.345f, 7.5f, 1234.5);
    EXPECT_EQ(RaDecMagText(s), "12.35 7.50  1234.5");
    // A magnitude takes the place of the flux, and coordinates take the place of the pixel
    // position.
    s.HasMag = true;
    s.Mag = 11.25;
    EXPECT_EQ(RaDecMagText(s), "12.35 7.50  11.250");
    s.HasRADec = true;
    s.RA = 83.8221;
    s.Dec = -5.3911;
    EXPECT_EQ(RaDecMagText(s), RAToText(83.8221) + " " + DecToText(-5.3911) + "  11.250");
    // Once there are coordinates the flux is no fallback for a missing magnitude: the text ends
    // after the two separating blanks.
    s.HasMag = false;
    EXPECT_EQ(RaDecMagText(s), RAToText(83.8221) + " " + DecToText(-5.3911) + "  ");

    document->Stars.Add(s);
    table.Reload();
    CopyRaDecMag(table);
    EXPECT_EQ(Ui.Clipboard, RaDecMagText(s));
}

TEST_F(StarWindowCommands, SimbadOnlyForAPositiveRightAscension)
{
    AddStars(1);
    EXPECT_FALSE(OpenStarInSimbad(table));
    TStarItem& s = *document->Stars.GetItem(0);
    s.RA = 10.68;
    s.Dec = 41.27;
    s.HasRADec = true;
    EXPECT_TRUE(OpenStarInSimbad(table));
    // Exactly one URL also proves that the first call, on a star without coordinates, opened
    // nothing.
    ASSERT_EQ(Ui.OpenedUrls.size(), 1u);
    EXPECT_EQ(Ui.OpenedUrls[0], SimbadURL(10.68, 41.27, 0.0033333333333333335));
}

TEST_F(StarWindowCommands, StatisticsTextAndTitle)
{
    // Each value has its own number of decimals: 3.456 gives 3.5, 0.912 gives 0.91, 44.6 gives 45
    // and 41.5 gives 42. The blanks after the roundness belong to the text.
    EXPECT_EQ(StarStatisticsText(3.456, 0.912, 44.6, 123.45, 41.5),
              "FWHM = 3.5\rRoundness = 0.91          \rInclination = 45°\rS/N = 123.5\rPSNR = 42");
    EXPECT_EQ(StarStatisticsTitle(3), "Statistics: 3 stars");
    AddStars(3);
    ShowStarStatistics(table);
    ASSERT_EQ(Ui.Boxes.size(), 1u);
    EXPECT_EQ(Ui.Boxes[0].Caption, "Statistics: 3 stars");
    EXPECT_EQ(Lines(Ui.Boxes[0].Text).size(), 5u);
}

TEST_F(StarWindowCommands, SeparationOfTwoMarkedStarsOrOfAListOfTwo)
{
    AddStars(3);
    // Three stars, no marks: nothing.
    EXPECT_FALSE(ShowStarSeparation(table));
    EXPECT_TRUE(Ui.Boxes.empty());
    // The order of marking sets the direction: star 3 is marked first, so the caption reads 3-1
    // and the differences run from star 3 to star 1.
    table.ToggleMark(2);
    table.ToggleMark(0);
    ASSERT_TRUE(ShowStarSeparation(table));
    EXPECT_EQ(Ui.Boxes[0].Caption, "Stars 3-1");
    // From star 3 (50, 25) to star 1 (10, 5).
    EXPECT_EQ(Ui.Boxes[0].Text, PixelSeparationText(-40.0, -20.0));
    // The length is sqrt(40² + 20²) = 44.72. Both differences are negative, so the angle lies in
    // the third quadrant: 26.565 - 180 = -153.435.
    EXPECT_EQ(Ui.Boxes[0].Text, "Separation =  44.72 pixel\rAngle = -153.435°");

    // One mark and a list of two: the two stars of the list.
    document->Stars.Delete(1);
    table.ClearMarks();
    table.ToggleMark(1);
    ASSERT_TRUE(ShowStarSeparation(table));
    EXPECT_EQ(Ui.Boxes[1].Caption, "Stars");
    // With star 2 deleted, the list holds (10, 5) and (50, 25). A single mark does not set a
    // direction, so it runs in list order and the signs are opposite to the case above.
    EXPECT_EQ(Ui.Boxes[1].Text, PixelSeparationText(40.0, 20.0));
}

TEST(StarSeparationTexts, SkySeparationAgreesWithErfa)
{
#if !defined(ORVETICA_TEST_ERFA)
    GTEST_SKIP() << "ERFA is not installed";
#else
    struct Pair
    {
        double Ra1, Dec1, Ra2, Dec2;
    };
    // Small separations in several directions, among them one across RA 0 (359.995 to 0.004 is
    // 0.009 degrees, not almost 360), one at high declination, and one due south, where 0.05
    // degrees is 3 minutes of arc.
    const Pair pairs[] = {
        {10.0, 20.0, 10.01, 20.02},   {10.0, 20.0, 9.99, 20.0},   {359.995, -30.0, 0.004, -29.99},
        {180.0, 60.0, 180.02, 59.99}, {120.0, 0.0, 120.0, -0.05},
    };
    for (const Pair& p : pairs) {
        const std::vector<std::string> lines = Lines(SkySeparationText(p.Ra1, p.Dec1, p.Ra2, p.Dec2));
        ASSERT_EQ(lines.size(), 3u);
        const double a1 = p.Ra1 * kRadPerDeg;
        const double d1 = p.Dec1 * kRadPerDeg;
        const double a2 = p.Ra2 * kRadPerDeg;
        const double d2 = p.Dec2 * kRadPerDeg;
        const double sepArcsec = eraSeps(a1, d1, a2, d2) / kRadPerDeg * 3600.0;
        int minutes = 0;
        double seconds = 0.0;
        ASSERT_EQ(std::sscanf(lines[0].c_str(), "Separation = %d' %lf\"", &minutes, &seconds), 2) << lines[0];
        EXPECT_NEAR(minutes * 60.0 + seconds, sepArcsec, 0.006) << lines[0];
        // North through east, as ERFA counts it, in (-180, 180].
        EXPECT_EQ(lines[1].rfind("Position angle North = ", 0), 0u);
        const double north = eraPas(a1, d1, a2, d2) / kRadPerDeg;
        // The remainder folds the difference into -180 to 180, so angles a full turn apart count
        // as equal: 179.99 against -179.99 differs by 0.02, not 359.98.
        EXPECT_NEAR(std::remainder(ValueOf(lines[1]) - north, 360.0), 0.0, 0.02) << lines[1];
        // From west towards north: 90 degrees more.
        EXPECT_EQ(lines[2].rfind("Position angle West = ", 0), 0u);
        EXPECT_NEAR(std::remainder(ValueOf(lines[2]) - north - 90.0, 360.0), 0.0, 0.02) << lines[2];
    }
#endif
}

TEST_F(StarWindowCommands, FieldItemsToggleTheirColumnsAndOptions)
{
    InitStarGridFields(GlobalOptions.Stars);
    TCountingStars window("Stars");
    const int32_t before = StarGridColumnCount();
    const TStarFieldItem& xy = StarFieldItems()[0];
    EXPECT_STREQ(xy.Name, "CXY1");
    ToggleStarFieldItem(xy);
    EXPECT_FALSE(GlobalOptions.Stars.FieldXY);
    // This item stands for two columns. Hiding them gives field 1 the column -1, and the columns
    // behind close up, which puts field 3 in column 1.
    EXPECT_EQ(StarGridColumnCount(), before - 2);
    EXPECT_EQ(ColumnOfField(1), -1);
    EXPECT_EQ(ColumnOfField(3), 1);
    // The whole log is compared, so one toggle must refresh the window exactly once.
    EXPECT_EQ(test::CallLog(), std::vector<std::string>{"Stars.Refresh"});
    ToggleStarFieldItem(xy);
    EXPECT_TRUE(GlobalOptions.Stars.FieldXY);
    EXPECT_EQ(StarGridColumnCount(), before);
    ToggleStarFieldItem(StarFieldItems()[5]); // S/N alone
    EXPECT_EQ(StarGridColumnCount(), before - 1);
    EXPECT_FALSE(GlobalOptions.Stars.FieldSN);
}

TEST_F(StarWindowCommands, EditTouchesOnlyTheCurrentStar)
{
    AddStars(2);
    table.SetRow(2);
    int32_t calls = 0;
    // The return value of the callback becomes the result of EditCurrentStar. The counter shows
    // that the callback is not run at all on the empty last row.
    auto rename = [&calls](TStarItem& s) {
        ++calls;
        s.SetName("edited");
        return true;
    };
    EXPECT_TRUE(EditCurrentStar(table, rename));
    EXPECT_EQ(document->Stars.GetItem(1)->GetName(), "edited");
    table.SetRow(3);
    EXPECT_FALSE(EditCurrentStar(table, rename));
    EXPECT_EQ(calls, 1);
    table.SetRow(1);
    EXPECT_FALSE(EditCurrentStar(table, [](TStarItem&) { return false; }));
}

TEST_F(StarWindowCommands, SaveAndOpenThroughTheDialogs)
{
    platform::test::TTempFolder folder;
    AddStars(3);
    const std::string file = folder.Path() + "/three.sta";
    // Each dialog takes one prepared answer, so one is pushed before each dialog that should
    // succeed; with none left, the dialog counts as cancelled.
    Ui.FileAnswers.push_back(vcl::TRecordingUiServices::TFileAnswer{{file}});
    ASSERT_TRUE(SaveStarFileFrom(table));
    EXPECT_EQ(Ui.FileDialogs.at(0).Params.Filter, kStarSaveFilter);
    EXPECT_EQ(Ui.FileDialogs.at(0).Params.InitialDir, GlobalOptions.StarsDir());

    // Emptied first, so that the three stars counted below can come only from the file.
    document->Stars.Clear();
    Ui.FileAnswers.push_back(vcl::TRecordingUiServices::TFileAnswer{{file}});
    ASSERT_TRUE(OpenStarFileInto(table));
    EXPECT_EQ(Ui.FileDialogs.at(1).Params.Filter, kStarOpenFilter);
    EXPECT_EQ(document->Stars.Count(), 3);
    EXPECT_EQ(table.LastOpenedFile, file);
    // Ctrl+Shift+Enter reads the same file again (and appends).
    ASSERT_TRUE(ReopenStarFile(table));
    EXPECT_EQ(document->Stars.Count(), 6);
    // A cancelled dialog reads nothing.
    EXPECT_FALSE(OpenStarFileInto(table));
    EXPECT_EQ(document->Stars.Count(), 6);
}

// Two frames of one field: Other as taken, this one turned 30 degrees and
// shifted, so that some of Other's stars fall outside this frame.
class CopyFromOtherImage : public StarWindowCommands
{
protected:
    static constexpr int32_t kW = 500;
    static constexpr int32_t kH = 400;

    // Turns a point by 30 degrees about the frame centre (249.5, 199.5), then shifts it by (14,
    // -9), in place. Both offsets are taken before x is overwritten, since y needs the old x. The
    // corner star (20, 20) lands near (154.5, -79.7), above the frame.
    static void Turn(double& x, double& y)
    {
        const double a = 30.0 * std::numbers::pi / 180.0;
        const double cx = (kW - 1) / 2.0;
        const double cy = (kH - 1) / 2.0;
        const double u = x - cx;
        const double v = y - cy;
        x = std::cos(a) * u - std::sin(a) * v + cx + 14.0;
        y = std::sin(a) * u + std::cos(a) * v + cy - 9.0;
    }
    // The last pixel is kW - 1, so margin 0 accepts x from 0 to 499 and margin 8 from 8 to 491.
    static bool Inside(double x, double y, double margin)
    {
        return x >= margin && y >= margin && x <= kW - 1 - margin && y <= kH - 1 - margin;
    }
};

TEST_F(CopyFromOtherImage, StarsWithoutACounterpartAreSkippedAndGiveNoData)
{
    std::vector<test::TTrueStar> stars = test::GridStars(kW, kH, 60, 30000.0, 1.4, 9);
    // Stars near Other's corners leave this frame.
    for (const auto& [x, y] : {std::pair{20.0, 20.0}, {480.0, 380.0}, {20.0, 380.0}, {480.0, 20.0}})
        stars.push_back({x, y, 30000.0, 1.4});
    std::vector<test::TTrueStar> moved;
    // Each star is taken by value, so the originals stay unturned and moved[i] is the counterpart
    // of stars[i].
    for (test::TTrueStar s : stars) {
        Turn(s.X, s.Y);
        moved.push_back(s);
    }
    std::unique_ptr<TAstroDocument> other = TAstroDocument::CreateBlank(kW, kH, false, true);
    // This frees the fixture's document, so the table must be pointed at the new one straight
    // away.
    document = TAstroDocument::CreateBlank(kW, kH, false, true);
    table.Document = document.get();
    test::MakeField(*other->Image, kW, kH, stars, test::NoisySky(200.0, 4.0, 3));
    test::MakeField(*document->Image, kW, kH, moved, test::NoisySky(200.0, 4.0, 4));

    // Other's found stars carry reference data of their own.
    int32_t outside = 0;
    for (size_t i = 0; i < stars.size(); ++i) {
        TStarItem s = PixelStar(static_cast<float>(stars[i].X), static_cast<float>(stars[i].Y), 1000.0);
        s.AstroRef = s.HasRADec = true;
        // The right ascension carries the index of the source star (star 7 gets 107), which lets
        // the check after the copy find each star's origin. Only even indices have a magnitude, so
        // both cases are covered.
        s.RA = 100.0 + static_cast<double>(i);
        s.Dec = 20.0;
        s.PhotoRef = s.HasMag = i % 2 == 0;
        s.Mag = 10.0 + static_cast<double>(i);
        other->Stars.Add(s);
        if (!Inside(moved[i].X, moved[i].Y, 0.0)) ++outside;
    }
    ASSERT_GE(outside, 4);
    document->Stars.Add(PixelStar(5, 5, 1)); // replaced by the copy
    // Created after the list is filled, so its counters cover just the reloads caused by the copy.
    TCountingStars window("Stars", document.get());

    ASSERT_TRUE(CopyStarsFrom(*document, *other));
    // The suppression must end with the copy, or the window would go on ignoring reloads.
    EXPECT_FALSE(TakeStarWindowsSuppressed());
    // Each copied star lies where its source went, with the source's data.
    int32_t copied = 0;
    for (const TStarItem& added : document->Stars.Items()) {
        // A right ascension below the coded range would give a negative index, which becomes a
        // huge size_t and is stopped by the next check.
        const auto source = static_cast<size_t>(std::lround(added.RA - 100.0));
        ASSERT_LT(source, stars.size());
        EXPECT_TRUE(Inside(moved[source].X, moved[source].Y, 0.0));
        EXPECT_NEAR(added.Xc, moved[source].X, 0.5);
        EXPECT_NEAR(added.Yc, moved[source].Y, 0.5);
        EXPECT_EQ(added.HasMag, source % 2 == 0);
        if (added.HasMag) {
            EXPECT_DOUBLE_EQ(added.Mag, 10.0 + static_cast<double>(source));
        }
        ++copied;
    }
    int32_t expected = 0;
    for (const test::TTrueStar& s : moved)
        expected += Inside(s.X, s.Y, 8.0) ? 1 : 0;
    // Stars within 8 pixels of the edge may be copied or dropped, so the count is bounded from
    // both sides: at least those well inside, at most those inside the frame.
    EXPECT_GE(copied, expected);
    EXPECT_LE(copied, static_cast<int32_t>(stars.size()) - outside);
    // The window reloaded once for the cleared list and at most once more:
    // every addition but the last source star's was suppressed.
    EXPECT_LE(window.Taken, 2);
    EXPECT_GE(window.Skipped, copied - 1);
}

TEST_F(CopyFromOtherImage, AFailedAlignmentLeavesTheListAlone)
{
    std::unique_ptr<TAstroDocument> other = TAstroDocument::CreateBlank(kW, kH, false, true);
    document = TAstroDocument::CreateBlank(kW, kH, false, true);
    table.Document = document.get();
    // Enough stars here, none there: no transform.
    test::MakeField(*document->Image, kW, kH, test::GridStars(kW, kH, 60, 30000.0, 1.4, 9),
                    test::NoisySky(200.0, 4.0, 4));
    test::MakeField(*other->Image, kW, kH, {}, test::NoisySky(200.0, 4.0, 5));
    // Gives the other list a star to copy, so the failure comes from the alignment and not from an
    // empty source.
    other->Stars.Add(PixelStar(50, 50, 1));
    document->Stars.Add(PixelStar(5, 5, 1));
    EXPECT_FALSE(CopyStarsFrom(*document, *other));
    ASSERT_EQ(Ui.Boxes.size(), 1u);
    EXPECT_EQ(Ui.Boxes[0].Caption, "Align");
    EXPECT_EQ(Ui.Boxes[0].Text, "Cannot align images with this reference");
    // The star added above is still there: the list must not be cleared until a transform has been
    // found.
    EXPECT_EQ(document->Stars.Count(), 1);
}

} // namespace ov
