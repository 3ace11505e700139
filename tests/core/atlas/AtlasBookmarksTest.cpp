/*
 * Checks chart bookmarks from their text form up to the user's choice of one. A text is a name,
 * "||" and four numbers for right ascension, declination, field and Julian date, with -1 for a
 * value that is not kept. FormatBookmark writes it, AddBookmark puts it in the first of six slots,
 * and ChooseBookmark parses a slot, moves the chart and brings the slot to the front. The slots
 * are fields of GlobalOptions, shared by the whole process, so the fixture resets them around each
 * test. A second fixture adds a chart and callbacks that log their calls.
 */
#include "atlas/AtlasBookmarks.h"
#include "atlas/TAChart.h"
#include "base/options/TOVOptions.h"
#include "vcl/Format.h"
#include "vcl/RecordingUiServices.h"

#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

namespace ov::test::atlas_bookmarks {

class AtlasBookmarks : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The slots sit in a global and would outlive a test, so defaults are restored before as
        // well as after.
        ResetGlobalOptions();
        vcl::SetUiServices(&ui);
    }
    void TearDown() override
    {
        // The global pointer refers to the fixture's own member, so it has to be cleared before
        // the fixture is destroyed.
        vcl::SetUiServices(nullptr);
        ResetGlobalOptions();
    }

    static void Fill(const std::array<std::string, 6>& texts)
    {
        // Slots count from 1 and the array from 0: slot 1 gets texts[0], slot 6 gets texts[5].
        for (int32_t n = 1; n <= 6; ++n)
            SetBookmark(n, texts[n - 1]);
    }
    static std::vector<std::string> Slots()
    {
        std::vector<std::string> texts;
        for (int32_t n = 1; n <= 6; ++n)
            texts.push_back(GetBookmark(n));
        return texts;
    }

    vcl::TRecordingUiServices ui;
};

TEST_F(AtlasBookmarks, SlotsAreTheSixAtlasOptions)
{
    SetBookmark(1, "one");
    SetBookmark(6, "six");
    // Slot numbers outside 1 to 6 are ignored on writing and read back as an empty text.
    SetBookmark(0, "none");
    SetBookmark(7, "none");
    EXPECT_EQ(GlobalOptions.Atlas.BookMark1, "one");
    EXPECT_EQ(GlobalOptions.Atlas.BookMark6, "six");
    EXPECT_EQ(GetBookmark(6), "six");
    EXPECT_EQ(GetBookmark(0), "");
    EXPECT_EQ(GetBookmark(7), "");
    EXPECT_EQ(GetBookmark(-1), "");
}

TEST_F(AtlasBookmarks, TextsKeepFifteenDigitsAndMarkWhatIsNotKept)
{
    struct TCase
    {
        double RA, Dec, Field, JD;
        bool Position, KeepField, Date;
        const char* Text;
    };
    // Fifteen significant digits are counted over the whole number. 2460123.987654321 has seven
    // before the point, so eight remain after it: 2460123.98765432. The declination has no flag of
    // its own and is written even when the position is not kept, as in the second case.
    const TCase cases[] = {
        {83.82, -5.39, 2.5, 2460000.5, true, true, false, "M42||83.82 -5.39 2.5 -1"},
        {83.82, -5.39, 2.5, 2460000.12345, false, false, true, "M42||-1 -5.39 -1 2460000.12345"},
        {0.0, 0.0, 60.0, 2451545.0, true, true, true, "M42||0 0 60 2451545"},
        {359.999999999999, 89.9997222222222, 0.05, 0.0, true, true, true,
         "M42||359.999999999999 89.9997222222222 0.05 0"},
        {12.3456789012345678, -0.5, 1.0 / 3.0, 2460123.987654321, true, true, true,
         "M42||12.3456789012346 -0.5 0.333333333333333 2460123.98765432"},
        // Exponent notation only below 0.00001.
        {0.00001, -0.0000999, 10.0, 2460000.5, true, true, true, "M42||0.00001 -0.0000999 10 2460000.5"},
        {0.000004, -0.000003, 10.0, 2460000.5, true, true, true, "M42||4E-6 -3E-6 10 2460000.5"},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Text);
        EXPECT_EQ(FormatBookmark("M42", c.RA, c.Dec, c.Field, c.JD, c.Position, c.KeepField, c.Date), c.Text);
    }
}

TEST_F(AtlasBookmarks, RoundTripKeepsNumbersAndFlags)
{
    // Three bits give the eight combinations of kept and dropped values; flags 5, for example,
    // keeps position and date but not the field.
    for (int32_t flags = 0; flags < 8; ++flags) {
        const bool position = (flags & 1) != 0;
        const bool field = (flags & 2) != 0;
        const bool date = (flags & 4) != 0;
        SCOPED_TRACE(flags);
        const std::string text =
            FormatBookmark("Orion nebula", 83.8221, -5.3911, 1.25, 2460310.4375, position, field, date);
        // 7 is expected nowhere below, so an output the parser failed to write would show.
        double ra = 7, dec = 7, f = 7, jd = 7;
        EXPECT_EQ(ParseBookmark(text, ra, dec, f, jd), "Orion nebula");
        EXPECT_EQ(ra, position ? 83.8221 : -1.0);
        // The declination comes back in all eight cases; a right ascension of -1 alone tells that
        // the position was not kept.
        EXPECT_EQ(dec, -5.3911);
        EXPECT_EQ(f, field ? 1.25 : -1.0);
        EXPECT_EQ(jd, date ? 2460310.4375 : -1.0);
    }
}

TEST_F(AtlasBookmarks, RoundTripKeepsSmallNegativeAndLimitValues)
{
    struct TCase
    {
        double RA, Dec, Field, JD;
    };
    // The limits that must still be accepted: declination -90 and 90, field 0.05 and 60, date 0
    // and 5373484.5. The tiny values force the exponent form, whose minus signs must not be taken
    // for separators.
    const TCase cases[] = {
        {0.00001, -0.00001, 0.05, 0.0},
        {0.0000123456789, 0.0000999999, 0.05, 2460000.5},
        {0.000004, -0.000003, 60.0, 2451545.0},
        {1e-300, -1e-300, 0.05, 1e-9},
        {0.0, -90.0, 60.0, 5373484.5},
        {359.999999999999, 90.0, 12.3456789012345, 2460123.98765432},
        {180.0, -0.0000512345678901, 1.0, 0.0001},
    };
    for (const TCase& c : cases) {
        const std::string text = FormatBookmark("B", c.RA, c.Dec, c.Field, c.JD, true, true, true);
        SCOPED_TRACE(text);
        double ra = 7, dec = 7, field = 7, jd = 7;
        EXPECT_EQ(ParseBookmark(text, ra, dec, field, jd), "B");
        // Fifteen digits do not always restore a double to its last bit, so these checks allow the
        // few units in the last place that EXPECT_DOUBLE_EQ permits.
        EXPECT_DOUBLE_EQ(ra, c.RA);
        EXPECT_DOUBLE_EQ(dec, c.Dec);
        EXPECT_DOUBLE_EQ(field, c.Field);
        EXPECT_DOUBLE_EQ(jd, c.JD);
    }
    // Texts of a former writer with three-digit exponents read the same.
    double ra = 7, dec = 7, field = 7, jd = 7;
    EXPECT_EQ(ParseBookmark("Old||1E-005 -5E-005 2.5 -1", ra, dec, field, jd), "Old");
    EXPECT_EQ((std::array<double, 4>{ra, dec, field, jd}), (std::array<double, 4>{1e-5, -5e-5, 2.5, -1}));
}

TEST_F(AtlasBookmarks, NumbersOutsideAViewAreRefused)
{
    // One number in each text is out of range. -1 is the mark for a value not kept, but -0.5 and
    // -2 are not marks and fail as values. A field of 0.04 lies just under the accepted 0.05, and
    // 1e400 does not fit a double.
    const char* texts[] = {
        "A||1e20 0 1 -1",  "A||-0.5 0 1 -1",   "A||360.001 0 1 -1", "A||10 90.0001 1 -1", "A||10 -91 1 -1",
        "A||10 0 0.04 -1", "A||10 0 61 -1",    "A||10 0 0 -1",      "A||10 0 -2 -1",      "A||10 0 1 -0.5",
        "A||10 0 1 1e7",   "A||10 1e400 1 -1", "A||10 0 1 -1e400",
    };
    for (const char* text : texts) {
        SCOPED_TRACE(text);
        // Four different starting values, so that a partial write or a swap of two outputs would
        // show as well.
        std::array<double, 4> v = {7, 8, 9, 10};
        EXPECT_EQ(ParseBookmark(text, v[0], v[1], v[2], v[3]), "");
        EXPECT_EQ(v, (std::array<double, 4>{7, 8, 9, 10}));
    }
}

TEST_F(AtlasBookmarks, ParsingNeedsANameAndFourNumbers)
{
    struct TCase
    {
        std::string Text;
        const char* Name;
        std::array<double, 4> Values;
    };
    const std::array<double, 4> untouched = {7, 8, 9, 10};
    // The number reader skips what is no number: "2024||85.4 -1.9 1 -1" gives 2024, 85.4, -1.9 and
    // 1, refused because 2024 is no right ascension. For the length limit, 995 blanks leave room
    // for four characters, "1 2 ", which hold two numbers, while 992 blanks and the seven
    // characters "1 2 3 4" make exactly 999.
    const TCase cases[] = {
        {"A||1 2 3 4", "A", {1, 2, 3, 4}},
        {"A||1 2 3 4 5 6", "A", {1, 2, 3, 4}},
        {"  ||1 2 3 4", "  ", {1, 2, 3, 4}},
        {"A||1,5 -2 +3 4", "A", {1.5, -2, 3, 4}},
        // A name holding "||" is cut at the first; the rest holds no number.
        {"Trapez||ium||83.8 -5.4 -1 -1", "Trapez", {83.8, -5.4, -1, -1}},
        // ... or gives the reader its digits first, which make no view.
        {"NGC||2024||85.4 -1.9 1 -1", "", untouched},
        {"NGC||24||60 2 -1", "NGC", {24, 60, 2, -1}},
        {"||1 2 3 4", "", untouched},
        {"A|1 2 3 4", "", untouched},
        {"A 1 2 3 4", "", untouched},
        {"A||1 2 3", "", untouched},
        {"A||", "", untouched},
        {"", "", untouched},
        // Only 999 characters after the separator are read.
        {"A||" + std::string(995, ' ') + "1 2 3 4", "", untouched},
        {"A||" + std::string(992, ' ') + "1 2 3 4", "A", {1, 2, 3, 4}},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Text.substr(0, 40));
        // Refilled for each case, so numbers parsed from the previous text cannot pass for this
        // one's.
        std::array<double, 4> v = untouched;
        EXPECT_EQ(ParseBookmark(c.Text, v[0], v[1], v[2], v[3]), c.Name);
        EXPECT_EQ(v, c.Values);
    }
}

TEST_F(AtlasBookmarks, MenuItemsShowTheNameOrADisabledDash)
{
    struct TCase
    {
        const char* Text;
        const char* Caption;
        bool Enabled;
    };
    // The caption is whatever stands before the first "||" and the numbers are not judged, so
    // "Broken||no numbers" is enabled although choosing it does nothing. Only an empty name or a
    // missing separator gives the dash.
    const TCase cases[] = {
        {"M42||83.82 -5.39 2.5 -1", "M42", true},
        {"Broken||no numbers", "Broken", true},
        {"A||B||1 2 3 4", "A", true},
        {" ||1 2 3 4", " ", true},
        {"", " -", false},
        {"||1 2 3 4", " -", false},
        {"no separator 1 2 3 4", " -", false},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Text);
        const TBookmarkMenuItem item = BookmarkMenuItem(c.Text);
        EXPECT_EQ(item.Caption, c.Caption);
        EXPECT_EQ(item.Enabled, c.Enabled);
    }
}

TEST_F(AtlasBookmarks, AddingShiftsEverySlotDownAndDropsTheSixth)
{
    TAChart chart;
    chart.SetDate(2460000.25);
    chart.SetField(2.5);
    chart.SetCentre(83.82, -5.39);
    double ra = 0, dec = 0;
    // The centre is read back because the expected text must hold the digits the chart returns,
    // which may differ from 83.82 and -5.39 in the last places.
    chart.GetCentre(ra, dec);

    Fill({"A||1 2 3 4", "B||1 2 3 4", "C||1 2 3 4", "D||1 2 3 4", "E||1 2 3 4", "F||1 2 3 4"});
    // The flags stand for position, field and date, in that order; the date is dropped here, hence
    // the -1 checked below.
    AddBookmark(chart, "G", true, true, false);
    EXPECT_EQ(Slots(), (std::vector<std::string>{
                           FormatBookmark("G", ra, dec, 2.5, 2460000.25, true, true, false), "A||1 2 3 4",
                           "B||1 2 3 4", "C||1 2 3 4", "D||1 2 3 4", "E||1 2 3 4"}));
    double r = 0, d = 0, f = 0, jd = 0;
    EXPECT_EQ(ParseBookmark(GetBookmark(1), r, d, f, jd), "G");
    EXPECT_NEAR(r, 83.82, 1e-9);
    EXPECT_NEAR(d, -5.39, 1e-9);
    EXPECT_EQ(f, 2.5);
    EXPECT_EQ(jd, -1.0);

    // An empty slot moves down like any other; F is lost all the same.
    Fill({"A", "", "C", "D", "E", "F"});
    AddBookmark(chart, "G", false, false, true);
    EXPECT_EQ(Slots(),
              (std::vector<std::string>{FormatBookmark("G", ra, dec, 2.5, 2460000.25, false, false, true),
                                        "A", "", "C", "D", "E"}));
    // The text is spelled out once without FormatBookmark, so an error shared by AddBookmark and
    // FormatBookmark cannot hide.
    EXPECT_EQ(GetBookmark(1), vcl::Format("G||-1 %g -1 2460000.25", {dec}));
}

TEST_F(AtlasBookmarks, PromotingMovesOneSlotToTheFront)
{
    struct TCase
    {
        int32_t N;
        std::vector<std::string> After;
    };
    // Promoting 4 moves slots 1 to 3 down by one and leaves 5 and 6 alone. Promoting 1 changes
    // nothing, and 0 and 7 name no slot.
    const TCase cases[] = {
        {4, {"D", "A", "B", "C", "E", "F"}}, {1, {"A", "B", "C", "D", "E", "F"}},
        {6, {"F", "A", "B", "C", "D", "E"}}, {0, {"A", "B", "C", "D", "E", "F"}},
        {7, {"A", "B", "C", "D", "E", "F"}},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.N);
        Fill({"A", "B", "C", "D", "E", "F"});
        PromoteBookmark(c.N);
        EXPECT_EQ(Slots(), c.After);
    }
}

// Starts from a chart with known date, field and centre, so a test can tell what a bookmark
// changed and what it left.
class ChosenBookmarks : public AtlasBookmarks
{
protected:
    void SetUp() override
    {
        AtlasBookmarks::SetUp();
        chart.SetDate(2460000.5);
        chart.SetField(10.0);
        chart.SetCentre(10.0, 20.0);
        // The callbacks only log their names; the order and number of entries show which notice
        // the window would get.
        actions.DateChanged = [this] { calls.push_back("date"); };
        actions.Recentre = [this] { calls.push_back("recentre"); };
    }
    void Centre(double& ra, double& dec) const { chart.GetCentre(ra, dec); }

    TAChart chart;
    TBookmarkViewActions actions;
    std::vector<std::string> calls;
};

TEST_F(ChosenBookmarks, PositionWithoutFieldCentresAndKeepsTheZoom)
{
    Fill({"A||1 2 3 4", "B||1 2 3 4", "C||1 2 3 4", "M42||83.82 -5.39 -1 -1", "E||1 2 3 4", "F||1 2 3 4"});
    EXPECT_TRUE(ChooseBookmark(4, false, chart, actions));
    double ra = 0, dec = 0;
    Centre(ra, dec);
    EXPECT_NEAR(ra, 83.82, 1e-4);
    EXPECT_NEAR(dec, -5.39, 1e-4);
    EXPECT_EQ(chart.Field, 10.0);
    EXPECT_EQ(chart.GetDate(), 2460000.5);
    // Without a date in the bookmark, DateChanged must stay silent and Recentre is called once.
    EXPECT_EQ(calls, std::vector<std::string>{"recentre"});
    EXPECT_EQ(Slots(), (std::vector<std::string>{"M42||83.82 -5.39 -1 -1", "A||1 2 3 4", "B||1 2 3 4",
                                                 "C||1 2 3 4", "E||1 2 3 4", "F||1 2 3 4"}));
    EXPECT_TRUE(ui.Boxes.empty());
}

TEST_F(ChosenBookmarks, DateOnlyMovesTheDateAroundTheCurrentCentre)
{
    // The 45 is a valid declination but has no effect, because the right ascension beside it is
    // -1.
    SetBookmark(1, "Eclipse||-1 45 -1 2460400.25");
    EXPECT_TRUE(ChooseBookmark(1, false, chart, actions));
    double ra = 0, dec = 0;
    Centre(ra, dec);
    EXPECT_NEAR(ra, 10.0, 1e-4);
    EXPECT_NEAR(dec, 20.0, 1e-4);
    EXPECT_EQ(chart.Field, 10.0);
    EXPECT_EQ(chart.GetDate(), 2460400.25);
    EXPECT_EQ(calls, std::vector<std::string>{"date"});
}

TEST_F(ChosenBookmarks, EverythingKeptInTheAltAzimuthModeEndsOnThePosition)
{
    chart.AltAzMode = true;
    // The base set the centre before the mode was switched on, so it is set again under the new
    // mode.
    chart.SetCentre(10.0, 20.0);
    SetBookmark(2, "All||200.5 -30.25 3 2460400.75");
    SetBookmark(1, "Other||1 2 3 4");
    EXPECT_TRUE(ChooseBookmark(2, false, chart, actions));
    double ra = 0, dec = 0;
    Centre(ra, dec);
    EXPECT_NEAR(ra, 200.5, 1e-3);
    EXPECT_NEAR(dec, -30.25, 1e-3);
    EXPECT_NEAR(chart.Field, 3.0, 1e-12);
    EXPECT_EQ(chart.GetDate(), 2460400.75);
    // A changed date is announced by DateChanged alone, even though the centre and the field moved
    // too.
    EXPECT_EQ(calls, std::vector<std::string>{"date"});
    EXPECT_EQ(GetBookmark(1), "All||200.5 -30.25 3 2460400.75");
    EXPECT_EQ(GetBookmark(2), "Other||1 2 3 4");
}

TEST_F(ChosenBookmarks, EmptyOrUnreadableSlotsDoNothing)
{
    // Slot 1 is empty, 2 has no numbers and 3 no name. Slot 4 is valid and must stay where it is,
    // since a failed choice promotes nothing.
    Fill({"", "Broken||no numbers", "||1 2 3 4", "A||1 2 3 4", "", ""});
    for (int32_t n : {1, 2, 3, 5, 0, 7}) {
        SCOPED_TRACE(n);
        EXPECT_FALSE(ChooseBookmark(n, false, chart, actions));
    }
    EXPECT_TRUE(calls.empty());
    EXPECT_EQ(chart.GetDate(), 2460000.5);
    EXPECT_EQ(GetBookmark(4), "A||1 2 3 4");
    EXPECT_TRUE(ui.Boxes.empty());
}

TEST_F(ChosenBookmarks, CtrlAsksBeforeDeletingAndLeavesTheOtherSlotsInPlace)
{
    Fill({"A||1 2 3 4", "M42||83.82 -5.39 2.5 -1", "C||1 2 3 4", "", "", ""});
    // Answers are queued ahead, one for each box the next call opens.
    ui.Answers.push_back(vcl::IDCANCEL);
    // The result is true although the user cancelled: the slot held something and the click was
    // dealt with.
    EXPECT_TRUE(ChooseBookmark(2, true, chart, actions));
    ASSERT_EQ(ui.Boxes.size(), 1u);
    EXPECT_EQ(ui.Boxes[0].Caption, "Bookmarks");
    EXPECT_EQ(ui.Boxes[0].Text, "Delete \"M42\"?");
    EXPECT_EQ(GetBookmark(2), "M42||83.82 -5.39 2.5 -1");

    ui.Answers.push_back(vcl::IDOK);
    EXPECT_TRUE(ChooseBookmark(2, true, chart, actions));
    // Deleting empties slot 2 and does not close the gap, unlike promoting, which shifts slots.
    EXPECT_EQ(Slots(), (std::vector<std::string>{"A||1 2 3 4", "", "C||1 2 3 4", "", "", ""}));
    EXPECT_TRUE(calls.empty());
    EXPECT_EQ(chart.Field, 10.0);

    // A text that does not read can still be deleted.
    SetBookmark(3, "Broken||x");
    ui.Answers.push_back(vcl::IDOK);
    EXPECT_TRUE(ChooseBookmark(3, true, chart, actions));
    // The question takes its name from the parser, which returns an empty name for a text it
    // refuses.
    EXPECT_EQ(ui.Boxes.back().Text, "Delete \"\"?");
    EXPECT_EQ(GetBookmark(3), "");
    // An empty slot asks nothing.
    EXPECT_FALSE(ChooseBookmark(4, true, chart, actions));
    EXPECT_EQ(ui.Boxes.size(), 3u);
}

} // namespace ov::test::atlas_bookmarks
