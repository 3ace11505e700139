#include "astrometry/StarGridFields.h"
#include "astrometry/TStarTable.h"
#include "base/SexagesimalTexts.h"
#include "base/options/MarkedStar.h"
#include "core/documents/DocumentTestSupport.h"
#include "platform/Clock.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <random>
#include <string>
#include <vector>

namespace ov {
namespace star_table_test {

// A star of the table's tests: serial, centroid and flux given, the rest
// default.
TStarItem Star(int32_t serial, float xc, float yc, double flux)
{
    TStarItem s;
    s.Serial = serial;
    s.Xc = xc;
    s.Yc = yc;
    s.X = static_cast<int32_t>(xc);
    s.Y = static_cast<int32_t>(yc);
    s.Flux = flux;
    return s;
}

std::vector<int32_t> Serials(const TStarList& list)
{
    std::vector<int32_t> serials;
    for (const TStarItem& s : list.Items())
        serials.push_back(s.Serial);
    return serials;
}

std::vector<std::string> Names(const TStarList& list)
{
    std::vector<std::string> names;
    for (const TStarItem& s : list.Items())
        names.push_back(s.GetName());
    return names;
}

class StarTable : public test::DocumentTest
{
protected:
    void SetUp() override
    {
        DocumentTest::SetUp();
        ResetStarGridFields();
        platform::SetClock(&clock);
        document = MakeDocument(200, 100);
        table.Document = document.get();
    }
    void TearDown() override
    {
        platform::SetClock(nullptr);
        ResetStarGridFields();
        DocumentTest::TearDown();
    }
    // Stars added with the list's own serials at (10 i, 5 i), flux Fluxes[i].
    void AddStars(const std::vector<double>& fluxes)
    {
        for (size_t i = 0; i < fluxes.size(); ++i) {
            TStarItem s = Star(0, 10.0f * (i + 1), 5.0f * (i + 1), fluxes[i]);
            document->Stars.Add(s);
        }
        table.Reload();
    }

    platform::TManualClock clock{1000};
    std::unique_ptr<TAstroDocument> document;
    TStarTable table;
};

} // namespace star_table_test

using star_table_test::Names;
using star_table_test::Serials;
using star_table_test::Star;
using star_table_test::StarTable;

TEST(StarGridColumns, TheOptionsChooseTheColumnsOnceAtTheFirstWindow)
{
    ResetStarGridFields();
    TStarOptions options;
    options.FieldXY = false;
    options.FieldRADecDeg = false;
    options.FieldName = false;
    InitStarGridFields(options);
    // 20 fields less Xc, Yc, RA° and Dec° and the name.
    EXPECT_EQ(StarGridColumnCount(), 15);
    EXPECT_EQ(ColumnOfField(0), 0);
    EXPECT_EQ(ColumnOfField(1), -1);
    EXPECT_EQ(ColumnOfField(2), -1);
    EXPECT_EQ(ColumnOfField(3), 1);
    EXPECT_EQ(ColumnOfField(8), 4);
    EXPECT_EQ(FieldOfColumn(1), 3);
    EXPECT_EQ(FieldOfColumn(4), 8);
    EXPECT_EQ(FieldOfColumn(14), 18);
    // Numbers outside the fields and columns map to themselves.
    EXPECT_EQ(ColumnOfField(25), 25);
    EXPECT_EQ(ColumnOfField(-3), -3);
    EXPECT_EQ(FieldOfColumn(15), 15);
    EXPECT_EQ(FieldOfColumn(-1), -1);
    for (int32_t c = 0; c < StarGridColumnCount(); ++c)
        EXPECT_EQ(ColumnOfField(FieldOfColumn(c)), c);

    // A second window keeps the choice made, whatever the options say now.
    InitStarGridFields(TStarOptions{});
    EXPECT_EQ(StarGridColumnCount(), 15);
    ResetStarGridFields();
    InitStarGridFields(TStarOptions{});
    // The defaults hide only the RA and Dec in degrees.
    EXPECT_EQ(StarGridColumnCount(), 18);
    ResetStarGridFields();
}

TEST(StarGridColumns, WidthsFollowTheFactorsAndDenseScreensOnly)
{
    EXPECT_DOUBLE_EQ(StarGridBaseWidth(64, 96), 64.0);
    EXPECT_DOUBLE_EQ(StarGridBaseWidth(64, 110), 64.0);
    EXPECT_DOUBLE_EQ(StarGridBaseWidth(64, 144), 96.0);
    EXPECT_EQ(StarColumnWidth(0, 64.0), 38);   // 38.4
    EXPECT_EQ(StarColumnWidth(4, 64.0), 26);   // 25.6
    EXPECT_EQ(StarColumnWidth(7, 64.0), 93);   // 92.8
    EXPECT_EQ(StarColumnWidth(19, 96.0), 259); // 259.2
    EXPECT_EQ(StarFieldHeader(6, "Nom"), "R.A.°");
    EXPECT_EQ(StarFieldHeader(19, "Nom"), "Nom");
    EXPECT_EQ(StarFieldHeader(18, "Nom"), "A_G_B");
}

TEST(StarGridColumns, FirstColumnToFitWalksFromTheRight)
{
    const std::vector<int32_t> widths = {40, 60, 60, 60, 100};
    // 100 + 60 + 60 = 220 fits into 216 + 4; one more column does not.
    EXPECT_EQ(FirstColumnToFit(widths, 216), 2);
    EXPECT_EQ(FirstColumnToFit(widths, 215), 3);
    // Everything fits: the first column; a single wide column: count - 2.
    EXPECT_EQ(FirstColumnToFit(widths, 1000), 0);
    EXPECT_EQ(FirstColumnToFit(widths, 10), 3);
    EXPECT_EQ(FirstColumnToFit(std::vector<int32_t>{50}, 10), 0);
}

TEST(StarGridCells, TextsOfEveryField)
{
    TStarItem s = Star(7, 12.346f, 6.789f, 123456.789012);
    s.FWHM = 3.456f;
    s.Roundness = 0.9f;
    s.SN = 45.67f;
    s.PSNR = 42.5f;
    s.Aperture = 6;
    s.Gap = 2;
    s.Ring = 10;
    s.SetName("HD 1");
    EXPECT_EQ(StarCellText(s, 4, 0), "5");
    EXPECT_EQ(StarCellText(s, 4, 1), "12.35");
    EXPECT_EQ(StarCellText(s, 4, 2), "6.79");
    EXPECT_EQ(StarCellText(s, 4, 3), "123456.789");
    EXPECT_EQ(StarCellText(s, 4, 4), "");
    EXPECT_EQ(StarCellText(s, 4, 14), "3.46");
    EXPECT_EQ(StarCellText(s, 4, 15), "0.90");
    EXPECT_EQ(StarCellText(s, 4, 16), "45.7");
    // PSNR rounds halves to even.
    EXPECT_EQ(StarCellText(s, 4, 17), "42");
    EXPECT_EQ(StarCellText(s, 4, 18), "6_2_10");
    EXPECT_EQ(StarCellText(s, 4, 19), "HD 1");

    // Coordinates, magnitude, colour index and residuals only where set.
    for (int32_t field : {6, 7, 8, 9, 10, 11, 12, 13})
        EXPECT_EQ(StarCellText(s, 4, field), "") << field;
    s.HasRADec = true;
    s.RA = 83.8221;
    s.Dec = -5.3911;
    s.HasMag = true;
    s.Mag = 10.5;
    s.BV = 0.6504f;
    s.EPos = 0.0f;
    s.EMag = 0.125f;
    EXPECT_EQ(StarCellText(s, 4, 6), "83.822100");
    EXPECT_EQ(StarCellText(s, 4, 7), "-5.391100");
    EXPECT_EQ(StarCellText(s, 4, 8), RAToText(83.8221));
    EXPECT_EQ(StarCellText(s, 4, 9), DecToText(-5.3911));
    EXPECT_EQ(StarCellText(s, 4, 10), "10.500");
    EXPECT_EQ(StarCellText(s, 4, 11), "0.650");
    EXPECT_EQ(StarCellText(s, 4, 12), "0.00");
    EXPECT_EQ(StarCellText(s, 4, 13), "0.13");
    s.BV = 90.0f;
    EXPECT_EQ(StarCellText(s, 4, 11), "");

    s.AstroRef = true;
    EXPECT_EQ(StarCellCopyText(s, 4, 4), "True");
    EXPECT_EQ(StarCellCopyText(s, 4, 5), "False");
    EXPECT_EQ(StarCellCopyText(s, 4, 1), "12.35");
}

TEST(StarGridCells, RowTints)
{
    const vcl::TColor window = 0xFFFFFF;
    EXPECT_EQ(StarCellBackground(window, true, false, false), 0xFFF3DFu);
    EXPECT_EQ(StarCellBackground(window, false, true, false), 0xCFFBFFu);
    EXPECT_EQ(StarCellBackground(window, true, true, false), 0xCFEFDFu);
    EXPECT_EQ(StarCellBackground(0x202020, true, false, true), 0x685C48u);
}

TEST_F(StarTable, RowsAreTheStarsPlusHeaderAndEmptyRow)
{
    table.Reload();
    EXPECT_EQ(table.RowCount, 2);
    EXPECT_EQ(table.SelectedStarIndex(), -1);
    EXPECT_TRUE(table.ChosenStars().empty());

    AddStars({1, 2, 3});
    EXPECT_EQ(table.RowCount, 5);
    table.SetRow(4); // the empty row
    EXPECT_EQ(table.SelectedStarIndex(), -1);
    EXPECT_EQ(table.SelectedStar(), nullptr);
    document->Stars.Delete(2);
    // Beyond the last star after the change: onto the last star.
    EXPECT_TRUE(table.Reload());
    EXPECT_EQ(table.Row, 2);
    EXPECT_EQ(table.SelectedStarIndex(), 1);
    EXPECT_FALSE(table.Reload());

    table.MoveSelection(true);
    EXPECT_EQ(table.Row, 2);
    table.MoveSelection(false);
    table.MoveSelection(false);
    EXPECT_EQ(table.Row, 1);
}

TEST_F(StarTable, TheFirstMarkedStarIsRememberedWithTheImageSize)
{
    ClearMarkedStar();
    document->Stars.Add(Star(1, 12.25f, 30.5f, 10.0));
    document->Stars.Add(Star(2, 50.0f, 60.0f, 20.0));
    table.Reload();
    EXPECT_TRUE(table.ToggleMark(1));
    EXPECT_EQ(MarkedStar().X, 50.0);
    EXPECT_EQ(MarkedStar().Y, 60.0);
    EXPECT_EQ(MarkedStar().Width, 200);
    EXPECT_EQ(MarkedStar().Height, 100);
    // A second mark keeps the first; unmarking or clearing forgets it.
    EXPECT_TRUE(table.ToggleMark(0));
    EXPECT_EQ(MarkedStar().X, 50.0);
    EXPECT_FALSE(table.ToggleMark(0));
    EXPECT_EQ(MarkedStar().X, 0.0);
    table.ClearMarks();
    EXPECT_TRUE(table.ToggleMark(0));
    EXPECT_EQ(MarkedStar().X, 12.25);
    EXPECT_EQ(MarkedStar().Y, 30.5);
    table.ClearMarks();
    EXPECT_EQ(MarkedStar().Width, 0);
}

TEST_F(StarTable, MarksTakeTheFirstFreeOfTwentySlots)
{
    AddStars(std::vector<double>(30, 1.0));
    for (int32_t i = 0; i < 20; ++i)
        EXPECT_TRUE(table.ToggleMark(i));
    EXPECT_EQ(table.MarkCount(), 20);
    // A 21st does nothing.
    EXPECT_FALSE(table.ToggleMark(25));
    EXPECT_FALSE(table.IsMarked(25));
    EXPECT_EQ(table.MarkCount(), 20);

    // Unmarking works wherever the slot is; the freed slot is taken next.
    EXPECT_FALSE(table.ToggleMark(3));
    EXPECT_FALSE(table.ToggleMark(17));
    EXPECT_EQ(table.MarkCount(), 18);
    EXPECT_EQ(table.NthMark(4), 4);
    EXPECT_TRUE(table.ToggleMark(25));
    EXPECT_EQ(table.Marks[3], 25);
    EXPECT_FALSE(table.ToggleMark(25));
    EXPECT_FALSE(table.IsMarked(25));
    EXPECT_EQ(table.NthMark(1), 0);
    EXPECT_EQ(table.NthMark(19), -1);
    EXPECT_EQ(table.NthMark(0), -1);

    // The commands take the marks in slot order, else the current star.
    table.ClearMarks();
    table.SetRow(6);
    EXPECT_EQ(table.ChosenStars(), std::vector<int32_t>{5});
    table.ToggleMark(9);
    table.ToggleMark(2);
    EXPECT_EQ(table.ChosenStars(), (std::vector<int32_t>{9, 2}));
}

TEST_F(StarTable, SortingTwiceReversesAndTheFirstColumnRestoresTheOrder)
{
    AddStars({5, 1, 9, 3});
    table.SortByField(kStarFieldFlux);
    EXPECT_EQ(Serials(document->Stars), (std::vector<int32_t>{3, 1, 4, 2}));
    EXPECT_EQ(table.SortColumn, kStarFieldFlux);
    table.SortByField(kStarFieldFlux);
    EXPECT_EQ(Serials(document->Stars), (std::vector<int32_t>{2, 4, 1, 3}));
    EXPECT_EQ(table.SortColumn, -1);
    table.SortByField(kStarFieldFlux);
    EXPECT_EQ(Serials(document->Stars), (std::vector<int32_t>{3, 1, 4, 2}));

    // Another column and back to the first: the order of adding.
    table.ToggleMark(1);
    table.SortByField(kStarFieldRow);
    EXPECT_EQ(Serials(document->Stars), (std::vector<int32_t>{1, 2, 3, 4}));
    EXPECT_EQ(table.MarkCount(), 0);
}

TEST_F(StarTable, KeysOfTheFields)
{
    TStarItem a = Star(1, 1, 1, 10);
    TStarItem b = Star(2, 2, 2, 10);
    // Larger keys first: a positive comparison puts A in front.
    EXPECT_EQ(table.Compare(a, b, 0), 1);
    EXPECT_EQ(table.Compare(a, b, 1), -1);
    EXPECT_EQ(table.Compare(a, b, 3), 0);
    a.Mag = 9.0;
    b.Mag = 11.0;
    EXPECT_EQ(table.Compare(a, b, 10), 1);
    // Astrometric references outweigh photometric ones in column A, the
    // other way round in column P.
    a.AstroRef = true;
    b.PhotoRef = true;
    EXPECT_EQ(table.Compare(a, b, 4), 1);
    EXPECT_EQ(table.Compare(a, b, 5), -1);
    // Aperture, ring and gap, then the flux.
    a.Aperture = 6;
    b.Aperture = 6;
    a.Ring = 10;
    b.Ring = 9;
    b.Gap = 99;
    EXPECT_EQ(table.Compare(a, b, 18), 1);
    b.Ring = 10;
    b.Gap = 0;
    b.Flux = 20;
    EXPECT_EQ(table.Compare(a, b, 18), -1);
    // The sorted column compares the other way.
    table.SortColumn = 18;
    EXPECT_EQ(table.Compare(a, b, 18), 1);
}

TEST_F(StarTable, NamesSortReverseAlphabeticallyIgnoringCase)
{
    for (const char* name : {"beta", "Alpha", "gamma", "", "ALPHB"}) {
        TStarItem s = Star(0, 1, 1, 1);
        s.SetName(name);
        document->Stars.Add(s);
    }
    table.SortByField(kStarFieldName);
    EXPECT_EQ(Names(document->Stars), (std::vector<std::string>{"gamma", "beta", "ALPHB", "Alpha", ""}));
    table.SortByField(kStarFieldName);
    EXPECT_EQ(Names(document->Stars), (std::vector<std::string>{"", "Alpha", "ALPHB", "beta", "gamma"}));
}

TEST_F(StarTable, NanFluxesStayInsideTheList)
{
    std::mt19937 rng(3);
    std::uniform_real_distribution<double> flux(-5.0, 100.0);
    std::vector<double> fluxes;
    for (int32_t i = 0; i < 500; ++i)
        fluxes.push_back(i % 7 == 0 ? std::numeric_limits<double>::quiet_NaN() : flux(rng));
    AddStars(fluxes);
    // Field 18 takes the logarithm of negative fluxes too.
    for (int32_t field : {3, 18, 3}) {
        table.SortByField(field);
        std::vector<int32_t> serials = Serials(document->Stars);
        std::sort(serials.begin(), serials.end());
        for (int32_t i = 0; i < 500; ++i)
            ASSERT_EQ(serials[i], i + 1);
    }
    // Without NaN the order is the key's.
    document->Stars.Clear();
    fluxes.clear();
    for (int32_t i = 0; i < 500; ++i)
        fluxes.push_back(flux(rng));
    AddStars(fluxes);
    table.SortColumn = -1;
    table.SortByField(3);
    const auto items = document->Stars.Items();
    EXPECT_TRUE(std::is_sorted(items.begin(), items.end(),
                               [](const TStarItem& a, const TStarItem& b) { return a.Flux > b.Flux; }));
}

TEST_F(StarTable, EqualRecordsAreNotSwapped)
{
    AddStars({5, 5, 5, 5, 5, 5, 5});
    table.SortByField(kStarFieldFlux);
    EXPECT_EQ(Serials(document->Stars), (std::vector<int32_t>{1, 2, 3, 4, 5, 6, 7}));
}

TEST_F(StarTable, ClicksNearTheLastOneAreIgnored)
{
    AddStars({1, 2, 3});
    // Star 2 is at (20, 10), star 3 at (30, 15).
    EXPECT_EQ(table.StarAtClick(21, 11, 300), 1);
    // Within 3 pixels of the last click in both axes: ignored, not taken.
    EXPECT_EQ(table.StarAtClick(22, 12, 300), -1);
    EXPECT_EQ(table.StarAtClick(23, 9, 300), -1);
    // 3 pixels off in one axis counts; no star within 2 pixels there.
    EXPECT_EQ(table.StarAtClick(24, 11, 300), -1);
    EXPECT_EQ(table.LastX, 24);
    EXPECT_EQ(table.StarAtClick(32, 13, 300), 2);
    EXPECT_EQ(table.StarAtClick(10, 5, 300), 0);
    // No width, or no stars: nothing.
    EXPECT_EQ(table.StarAtClick(30, 15, 0), -1);
    document->Stars.Clear();
    EXPECT_EQ(table.StarAtClick(100, 50, 300), -1);
}

TEST_F(StarTable, TheSameStarTwiceWithinThreeSecondsLosesItsHighlight)
{
    AddStars({1, 2, 3});
    const TStarItem& star = *document->Stars.GetItem(1);
    table.HighlightStarOnImage(1);
    EXPECT_TRUE(star.Highlighted);
    EXPECT_EQ(document->Stars.PendingIndex, 1);
    clock.AdvanceMs(2999);
    table.HighlightStarOnImage(1);
    EXPECT_FALSE(star.Highlighted);
    EXPECT_FALSE(table.HighlightTime.has_value());
    // The third click highlights it again, however soon.
    clock.AdvanceMs(10);
    table.HighlightStarOnImage(1);
    EXPECT_TRUE(star.Highlighted);
    // After three seconds a click highlights again.
    clock.AdvanceMs(3000);
    table.HighlightStarOnImage(1);
    EXPECT_TRUE(star.Highlighted);
    // Another star in between resets the pair.
    table.HighlightStarOnImage(2);
    table.HighlightStarOnImage(1);
    EXPECT_TRUE(star.Highlighted);
    EXPECT_EQ(table.LastHighlighted, 1);
    // An invalid index does nothing.
    table.HighlightStarOnImage(7);
    EXPECT_EQ(table.LastHighlighted, 1);

    table.RememberWheel();
    clock.AdvanceMs(999);
    EXPECT_TRUE(table.WheelTurnedRecently());
    clock.AdvanceMs(1);
    EXPECT_FALSE(table.WheelTurnedRecently());
}

TEST_F(StarTable, ReferenceFlagsNeedTheirData)
{
    AddStars({1});
    EXPECT_FALSE(table.ToggleAstroRef(0));
    EXPECT_FALSE(table.TogglePhotoRef(0));
    TStarItem& star = *document->Stars.GetItem(0);
    star.HasRADec = true;
    star.HasMag = true;
    EXPECT_TRUE(table.ToggleAstroRef(0));
    EXPECT_TRUE(table.TogglePhotoRef(0));
    EXPECT_TRUE(star.AstroRef && star.PhotoRef);
    EXPECT_FALSE(table.ToggleAstroRef(1));
}

TEST(StarWindowsSuppression, TakingTheFlagClearsIt)
{
    EXPECT_FALSE(TakeStarWindowsSuppressed());
    SetStarWindowsSuppressed(true);
    EXPECT_TRUE(TakeStarWindowsSuppressed());
    EXPECT_FALSE(TakeStarWindowsSuppressed());
}

} // namespace ov
