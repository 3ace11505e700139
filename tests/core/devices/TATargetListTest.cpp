/*
 * Checks a target list from outside: literal text is written to a temporary folder or put on a
 * recording clipboard, loaded, and the resulting items, order, error text and saved bytes are
 * compared with literals. Line cases go through TATargetItem::ParseLine directly, and the load
 * tests then show what one refused line does to the whole list. The other tests build lists with
 * AddTarget and look at sorting, route cost, the current target, altitudes and sequence files.
 * Clipboard, observatory and folder settings are process-wide, so the fixture resets them after
 * each test.
 */
#include "devices/TATargetList.h"

#include "base/geometry/PositionalAstronomy.h"
#include "base/options/TOVOptions.h"
#include "core/platform/TempFolder.h"
#include "vcl/JulianDates.h"
#include "vcl/RecordingUiServices.h"
#include "vcl/UiServices.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

namespace ov {
namespace {

using platform::test::ReadBytes;
using platform::test::TTempFolder;

constexpr const char* kHeader = "// Orvetica target list\r\n// Name, Ra, Dec, [ Sequence, Flags ]\r\n// \r\n";

// A list box that counts what the list asks of it.
class TCountingView : public ITargetListView
{
public:
    void SetItemCount(int32_t count) override { ItemCount = count; }
    void Repaint() override { ++Repaints; }
    int32_t ItemCount = -1;
    int32_t Repaints = 0;
};

std::vector<std::string> TargetNames(const TATargetList& list)
{
    std::vector<std::string> names;
    for (int32_t k = 0; k < list.Count(); ++k)
        names.push_back(list.GetItem(k)->Name);
    return names;
}

class TargetList : public ::testing::Test
{
protected:
    // Runs even when an ASSERT ends the body early. The services object is a local of the test
    // that registers it, so the global pointer must be cleared before the next test begins.
    void TearDown() override
    {
        vcl::SetUiServices(nullptr);
        ResetGlobalOptions();
    }

    TTempFolder folder_;
    TATargetList list_;
};

TEST_F(TargetList, WrittenReadAndWrittenAgainTheSame)
{
    // Right ascension is in hours: 0.712306 h is 42.738 min, and 0.738 min is 44.3 s, hence "00 42
    // 44.3" below. Declination is in degrees and is written to whole arcseconds.
    list_.AddTarget("M 31", "Andromeda", 0.712306, 41.269167, false);
    list_.AddTarget("2024 AB", "", 3.5, -12.25, true);
    list_.AddTarget("NGC 7000", "", 20.98, 44.33, false);
    list_.GetItem(2)->SetDone(true);
    list_.AddTarget("Plain", "", 12.0, 0.0, false);
    const std::string first = folder_ / "first.txt";
    ASSERT_TRUE(list_.SaveToFile(first));
    const std::string text = ReadBytes(first);
    // The quoted name is padded to 13 columns. The last field is the flags number, 1 for dynamic
    // and 2 for done. A target with neither sequence nor flags gets no "//" part, while one with
    // flags alone still writes an empty sequence, since the reader wants both fields.
    EXPECT_EQ(text, std::string(kHeader) + "\"M 31\"       00 42 44.3  +41 16 09  //  \"Andromeda\" \"0\"\r\n"
                                           "\"2024 AB\"    03 30 00.0  -12 15 00  //  \"\" \"1\"\r\n"
                                           "\"NGC 7000\"   20 58 48.0  +44 19 48  //  \"\" \"2\"\r\n"
                                           "\"Plain\"      12 00 00.0  +00 00 00\r\n");

    TATargetList again;
    ASSERT_TRUE(again.LoadFromFile(first, true));
    ASSERT_EQ(again.Count(), 4);
    EXPECT_TRUE(again.GetItem(1)->IsDynamic());
    EXPECT_TRUE(again.GetItem(2)->IsDone());
    EXPECT_EQ(again.GetItem(0)->SequenceName, "Andromeda");
    // Writing rounds to 0.1 s and 1 arcsecond, so the second save must give the same bytes; a
    // difference would mean that coordinates drift with each load and save.
    const std::string second = folder_ / "second.txt";
    ASSERT_TRUE(again.SaveToFile(second));
    EXPECT_EQ(ReadBytes(second), text);
}

TEST_F(TargetList, LinesTheReaderAccepts)
{
    struct Case
    {
        const char* line;
        bool parses;
        const char* name = "";
        double ra = 0.0; // hours
        double dec = 0.0;
        const char* sequence = "";
        uint32_t flags = 0;
    };
    // Six numbers are hours, minutes, seconds and degrees, minutes, seconds; four stop at minutes,
    // so "10 30 20 30" is 10.5 h and 20.5 degrees. A degree sign makes the first number degrees,
    // and 150.5 / 15 gives 10.033333 h. After "//" both quoted fields must be there, but a flags
    // field that is no number reads as 0. The word "dynamic" sets flag 1, and the fields after it
    // are then ignored. The poles themselves are allowed.
    const Case cases[] = {
        {"\"M 31\" 00 42 44.3 +41 16 09", true, "M 31", 0.712306, 41.269167, "", 0},
        {"  \"M 42\"  05 35 17.3, -05 23 28  ", true, "M 42", 5.588139, -5.391111, "", 0},
        {"\"Ceres\" 03 10 00 +12 00 00 dynamic", true, "Ceres", 3.166667, 12.0, "", 1},
        {"\"X\" 10 00 00 +20 00 00 // \"Deep\" \"2\"", true, "X", 10.0, 20.0, "Deep", 2},
        {"\"X\" 10 00 00 +20 00 00 // \"Deep\" \"many\"", true, "X", 10.0, 20.0, "Deep", 0},
        {"\"C\" 10 00 00 +20 00 00 dynamic // \"Deep\" \"2\"", true, "C", 10.0, 20.0, "", 1},
        // Within the first four characters after the name "//" is no comment.
        {"\"X\" // \"Deep\" \"2\"", false},
        {"\"X\"//10 00 00 +20 00 00", true, "X", 10.0, 20.0, "", 0},
        {"\"X\" 10 00 00 +20 00 00 // \"Deep\"", false},
        {"M 31 00 42 44.3 +41 16 09", false},
        {"\"M 31\"", false},
        {"\"Bad\" 25 00 00 +20 00 00", false},
        // Places that are not in the sky, or numbers the reader would split.
        {"\"Bad\" -1 -1 -1  -1 -1 -1", false},
        {"\"Bad\" -1e308 -1e308 -1e308  -1e308 -1e308 -1e308", false},
        {"\"Bad\" 1e308 1e308 1e308  1e308 1e308 1e308", false},
        {"\"Bad\" 1E5 00 00 +20 00 00", false},
        {"\"Bad\" 10 00 00 +90 00 01", false},
        {"\"Bad\" 10 00 00 -90 30 00", false},
        {"\"Bad\" 10 75 00 +20 00 00", false},
        {"\"Bad\" 10 00 60 +20 00 00", false},
        {"\"Bad\" 10 00 00 +20 61 00", false},
        {"\"Bad\" 10 00 00 +20 00 00 5", false},
        {"\"Bad\" 10 00 00 00 +20 00", false},
        {"\"Bad\" 10 00 00 20 61 00", false},
        {"\"Bad\" 10 99 20 00", false},
        {"\"Bad\" 24 00 01 +20 00 00", false},
        {"\"Edge\" 23 59 59.9 -90 00 00", true, "Edge", 23.999972, -90.0, "", 0},
        {"\"Edge\" 00 00 00 +90 00 00", true, "Edge", 0.0, 90.0, "", 0},
        {"\"Plain\" 10 30 00 20 30 00", true, "Plain", 10.5, 20.5, "", 0},
        {"\"Short\" 10 30 20 30", true, "Short", 10.5, 20.5, "", 0},
        {"\"Deg\" 150.5Â° +20.25", true, "Deg", 10.033333, 20.25, "", 0},
    };
    for (const Case& c : cases) {
        TATargetItem item;
        ASSERT_EQ(item.ParseLine(c.line), c.parses) << c.line;
        if (!c.parses) continue;
        EXPECT_EQ(item.Name, c.name) << c.line;
        EXPECT_NEAR(item.RA, c.ra, 2e-6) << c.line;
        EXPECT_NEAR(item.Dec, c.dec, 2e-6) << c.line;
        EXPECT_EQ(item.SequenceName, c.sequence) << c.line;
        EXPECT_EQ(item.Flags, c.flags) << c.line;
    }
    TATargetItem dynamic;
    ASSERT_TRUE(dynamic.ParseLine("\"Ceres\" 03 10 00 +12 00 00 dynamic"));
    // The keyword is accepted on reading but not written back: the flag goes out in the quoted
    // form, here with an empty sequence before it.
    EXPECT_EQ(dynamic.ListLine(), "\"Ceres\"      03 10 00.0  +12 00 00  //  \"\" \"1\"");
}

TEST_F(TargetList, BadLineEndsTheLoadKeepingTheTargetsBeforeIt)
{
    const std::string file =
        folder_.Write("list.txt", std::string(kHeader) + "; a comment\r\n# another\r\n\r\n"
                                                         "\"A\" 01 00 00 +10 00 00\r\n"
                                                         "\"B\" 02 00 00 +20 00 00\r\n"
                                                         "\"C\" 03 00 00\r\n"
                                                         "\"D\" 04 00 00 +40 00 00\r\n");
    TCountingView view;
    list_.SetListBoxes(&view, nullptr);
    list_.AddTarget("Old", "", 5.0, 5.0, false);
    EXPECT_FALSE(list_.LoadFromFile(file, true));
    // "Old" is gone although the load failed, since replacing was asked for. C has three numbers
    // and stops the reader, so D is not reached. The list box still gets the new count.
    EXPECT_EQ(TargetNames(list_), (std::vector<std::string>{"A", "B"}));
    EXPECT_EQ(view.ItemCount, 2);

    // With false the targets are appended: the 2 already there and A and B again make 4.
    EXPECT_FALSE(list_.LoadFromFile(file, false));
    EXPECT_EQ(list_.Count(), 4);
    // A file that cannot be opened leaves the list alone even when replacing is asked for, so the
    // old targets may be dropped only once there is text to read.
    EXPECT_FALSE(list_.LoadFromFile(folder_ / "missing.txt", true));
    EXPECT_EQ(list_.Count(), 4);
}

TEST_F(TargetList, ImpossibleCoordinatesEndTheLoad)
{
    const std::string file = folder_.Write("list.txt", std::string(kHeader) + "\"A\" 01 00 00 +10 00 00\r\n"
                                                                              "\"B\" -1 -1 -1  -1 -1 -1\r\n"
                                                                              "\"C\" 03 00 00 +30 00 00\r\n");
    EXPECT_FALSE(list_.LoadFromFile(file, true));
    EXPECT_EQ(TargetNames(list_), (std::vector<std::string>{"A"}));
}

// A right ascension is unsigned: a leading "+" is refused as a "-" is,
// where it once passed because the sign scan began after it.
TEST_F(TargetList, SignedRightAscensionsEndTheLoad)
{
    // The second form has an unsigned declination, so the plus before the right ascension is the
    // only sign in the line and could be taken for the one that starts the declination.
    for (const char* line : {"\"B\" +02 00 00 +20 00 00", "\"B\" +02 00 00 20 00 00"}) {
        const std::string file =
            folder_.Write("list.txt", std::string(kHeader) + "\"A\" 01 00 00 +10 00 00\r\n" + line + "\r\n");
        EXPECT_FALSE(list_.LoadFromFile(file, true)) << line;
        EXPECT_EQ(TargetNames(list_), (std::vector<std::string>{"A"})) << line;
    }
}

TEST_F(TargetList, TheRefusedLineIsNamedByItsNumberAndText)
{
    // Long enough to force the cut in the last case. The kept part there is one quote, 116
    // letters, two accented letters and a blank: 120 characters but 122 bytes. A cut after 120
    // bytes would fall inside the second accented letter.
    const std::string longName(300, 'x');
    struct Case
    {
        std::string text;
        std::string error;
    };
    // Comment and empty lines count: the number is the line of the file.
    const Case cases[] = {
        {std::string(kHeader) + "\"A\" 01 00 00 +10 00 00\r\n\r\n  \"B\" -1 -1 -1  -1 -1 -1  \r\n",
         "Cannot read line 6:\r\"B\" -1 -1 -1  -1 -1 -1"},
        {"\"A\" 01 00 00 +10 00 00\n\"C\" 1e308 1e308 1e308  1e308 1e308 1e308\n",
         "Cannot read line 2:\r\"C\" 1e308 1e308 1e308  1e308 1e308 1e308"},
        {"no name 01 00 00 +10 00 00\r\n", "Cannot read line 1:\rno name 01 00 00 +10 00 00"},
        // A long line is cut after 120 characters, never inside one.
        {"; \r\n\"" + std::string(116, 'y') + "\xC3\xA9\xC3\xA9 " + longName + "\r\n",
         "Cannot read line 2:\r\"" + std::string(116, 'y') + "\xC3\xA9\xC3\xA9 ..."},
    };
    for (const Case& c : cases) {
        const std::string file = folder_.Write("list.txt", c.text);
        EXPECT_FALSE(list_.LoadFromFile(file, true)) << c.text;
        EXPECT_EQ(list_.LoadError, c.error) << c.text;
    }
    // A good list, a missing file and the clipboard leave no stale error.
    const std::string good = folder_.Write("good.txt", "\"A\" 01 00 00 +10 00 00\r\n");
    ASSERT_TRUE(list_.LoadFromFile(good, true));
    EXPECT_EQ(list_.LoadError, "");
    list_.LoadError = "stale";
    EXPECT_FALSE(list_.LoadFromFile(folder_ / "missing.txt", true));
    EXPECT_EQ(list_.LoadError, "");
    vcl::TRecordingUiServices services;
    vcl::SetUiServices(&services);
    services.Clipboard = "\"A\" 01 00 00 +10 00 00\n\"B\" 02 00 00 +91 00 00\n";
    // The special name takes the place of a path and selects the clipboard. The list held A from
    // the good file, and appending adds the clipboard's A before B is refused for a declination
    // beyond the pole, which gives 2.
    EXPECT_FALSE(list_.LoadFromFile(std::string(TargetListClipboard), false));
    EXPECT_EQ(list_.LoadError, "Cannot read line 2:\r\"B\" 02 00 00 +91 00 00");
    EXPECT_EQ(list_.Count(), 2);
}

TEST_F(TargetList, FilesInLatin1OrWithAByteOrderMark)
{
    // A lone E9 byte is not valid UTF-8, so the reader has to take the file as Latin-1 and turn
    // the byte into C3 A9. In the second file the three mark bytes must be dropped before parsing,
    // as nothing but blanks may stand before the quoted name.
    const std::string latin1 = folder_.Write("latin1.txt", "\"Caf\xE9\" 01 00 00 +10 00 00\r\n");
    const std::string bom = folder_.Write("bom.txt", "\xEF\xBB\xBF\"Caf\xC3\xA9\" 01 00 00 +10 00 00\r\n");
    for (const std::string& file : {latin1, bom}) {
        ASSERT_TRUE(list_.LoadFromFile(file, true)) << file;
        ASSERT_EQ(list_.Count(), 1);
        EXPECT_EQ(list_.GetItem(0)->Name, "Caf\xC3\xA9");
    }
}

// A list in an encoding the reader does not take is refused as unreadable
// and leaves the list as it was, where its lines were once taken as text with
// a NUL after every character.
TEST_F(TargetList, FilesInUtf32AreRefusedLeavingTheList)
{
    const auto utf32 = [](const std::string& text, bool bigEndian) {
        // The length of 4 is given because a literal with NUL bytes would otherwise end at the
        // first one. The little-endian mark starts with FF FE, which alone is the UTF-16 mark, so
        // the reader must look at all four bytes.
        std::string bytes = bigEndian ? std::string("\0\0\xFE\xFF", 4) : std::string("\xFF\xFE\0\0", 4);
        for (const char c : text)
            bytes += bigEndian ? std::string(3, '\0') + c : c + std::string(3, '\0');
        return bytes;
    };
    const std::string line = "\"A\" 01 00 00 +10 00 00\r\n";
    list_.AddTarget("Old", "", 5.0, 5.0, false);
    for (const bool bigEndian : {false, true}) {
        const std::string file = folder_.Write("utf32-bom.txt", utf32(line, bigEndian));
        EXPECT_FALSE(list_.LoadFromFile(file, true)) << bigEndian;
        EXPECT_EQ(TargetNames(list_), std::vector<std::string>{"Old"}) << bigEndian;
    }
}

TEST_F(TargetList, ClipboardIsReadThroughTheServiceObject)
{
    vcl::TRecordingUiServices services;
    vcl::SetUiServices(&services);
    services.Clipboard = "\"A\" 01 00 00 +10 00 00\n\"B\" 02 00 00 -20 00 00 dynamic\r\n";
    ASSERT_TRUE(list_.LoadFromFile(std::string(TargetListClipboard), true));
    EXPECT_EQ(TargetNames(list_), (std::vector<std::string>{"A", "B"}));
    EXPECT_TRUE(list_.HasDynamic());
}

// The sky is cut into strips one hour wide, and the direction in declination turns round from one
// strip to the next, which keeps the step between them short. In the last case strip 2 runs -5,
// 10, 30 and strip 3 then runs 40, 10. A list that spans 0 h begins before it: 23 h comes ahead of
// 1 h.
TEST_F(TargetList, SortRunsThroughTheHourStrips)
{
    struct Case
    {
        const char* what;
        std::vector<std::pair<double, double>> targets; // RA hours, Dec
        std::vector<std::string> order;
    };
    const Case cases[] = {
        {"wrap through 0 h", {{1.0, 0.0}, {23.0, 0.0}}, {"1", "0"}},
        {"wrap keeps the evening first",
         {{2.5, 0.0}, {0.5, 0.0}, {22.5, 0.0}, {20.5, 0.0}},
         {"3", "2", "1", "0"}},
        {"no wrap", {{10.0, 0.0}, {2.0, 0.0}, {6.0, 0.0}}, {"1", "2", "0"}},
        // South to north in even strips, north to south in odd ones.
        {"strip directions",
         {{2.1, 10.0}, {3.2, 10.0}, {2.2, -5.0}, {3.1, 40.0}, {2.9, 30.0}},
         {"2", "0", "4", "3", "1"}},
    };
    for (const Case& c : cases) {
        TATargetList list;
        for (size_t k = 0; k < c.targets.size(); ++k)
            list.AddTarget(std::to_string(k), "", c.targets[k].first, c.targets[k].second, false);
        list.Sort();
        EXPECT_EQ(TargetNames(list), c.order) << c.what;
    }
}

TEST_F(TargetList, RouteCosts)
{
    TATargetItem a;
    TATargetItem b;
    a.RA = 0.0;
    b.RA = 1.0;
    // One hour is 15 degrees, and a way of d degrees costs d + d * d / 8, here 43.125. The square
    // makes long jumps dear: 30 degrees in one go cost 142.5, in two halves 86.25.
    EXPECT_DOUBLE_EQ(a.Distance(b), 15.0 + 0.125 * 225.0);
    a.RA = 23.0;
    a.Dec = 10.0;
    b.Dec = 20.0;
    // 30 degrees the short way round and 10 in declination.
    const double f = 30.0 + 0.125 * 10.0;
    // f is 31.25, so the cost is about 153.32. A plain difference of 22 h would give 330 degrees
    // instead of 30.
    EXPECT_DOUBLE_EQ(a.Distance(b), f + 0.125 * f * f);
    EXPECT_DOUBLE_EQ(b.Distance(a), a.Distance(b));
}

TEST_F(TargetList, OptimizedOrderKeepsEndsAndStripsAndNeverCostsMore)
{
    TRandom113 scatter;
    scatter.Seed(4242);
    for (int32_t k = 0; k < 40; ++k)
        list_.AddTarget("T" + std::to_string(k), "", 1.0 + 3.0 * scatter.NextFloat(),
                        -30.0 + 90.0 * scatter.NextFloat(), false);
    list_.Sort();
    const TATargetItem* first = list_.GetItem(0);
    const TATargetItem* last = list_.GetItem(list_.Count() - 1);
    std::vector<int32_t> groups;
    // Records the group at each place after sorting. If this sequence is the same after
    // optimizing, targets have changed places only within their own group.
    for (int32_t k = 0; k < list_.Count(); ++k)
        groups.push_back(list_.GetItem(k)->Group);
    const double before = list_.StretchCost(0, list_.Count() - 2);

    TRandom113 random;
    random.Seed(17);
    list_.OptimizeOrder(random);
    EXPECT_EQ(list_.GetItem(0), first);
    EXPECT_EQ(list_.GetItem(list_.Count() - 1), last);
    for (int32_t k = 0; k < list_.Count(); ++k)
        EXPECT_EQ(list_.GetItem(k)->Group, groups[static_cast<size_t>(k)]) << k;
    const double after = list_.StretchCost(0, list_.Count() - 2);
    EXPECT_LT(after, before);

    // Both ends stay put, so with three targets there is nothing to exchange: A, B, C remains with
    // 70 + 60 degrees of declination, although A, C, B would need 10 + 60.
    TATargetList three;
    three.AddTarget("A", "", 1.5, 50.0, false);
    three.AddTarget("B", "", 1.5, -20.0, false);
    three.AddTarget("C", "", 1.5, 40.0, false);
    three.OptimizeOrder(random);
    EXPECT_EQ(TargetNames(three), (std::vector<std::string>{"A", "B", "C"}));
}

TEST_F(TargetList, NamesCurrentTargetAndRunStates)
{
    EXPECT_EQ(list_.NewName(), "Ob001");
    EXPECT_EQ(list_.CurrentIndex(), TATargetList::kNoCurrent);
    list_.AddTarget("Ob001", "", 1.0, 0.0, false);
    list_.AddTarget("Ob003", "", 2.0, 0.0, false);
    list_.AddTarget("ob002", "", 3.0, 0.0, false);
    // The first free number is taken, not the highest plus one. "ob002" does not block it, as the
    // comparison heeds case.
    EXPECT_EQ(list_.NewName(), "Ob002");

    TCountingView view;
    list_.SetListBoxes(nullptr, &view);
    EXPECT_EQ(view.ItemCount, 3);
    list_.SetCurrent(list_.GetItem(1));
    EXPECT_EQ(list_.CurrentIndex(), 1);
    const int32_t repaints = view.Repaints;
    list_.SetCurrent(list_.GetItem(1));
    EXPECT_EQ(view.Repaints, repaints);
    EXPECT_TRUE(list_.MoveToTop(1));
    // The current target is kept by item and not by index: Ob003 moves from 1 to 0 and the index
    // follows.
    EXPECT_EQ(list_.CurrentIndex(), 0);
    EXPECT_EQ(TargetNames(list_), (std::vector<std::string>{"Ob003", "Ob001", "ob002"}));
    EXPECT_TRUE(list_.MoveTarget(0, 2));
    EXPECT_EQ(TargetNames(list_), (std::vector<std::string>{"Ob001", "ob002", "Ob003"}));
    EXPECT_FALSE(list_.MoveUp(0));
    EXPECT_FALSE(list_.MoveDown(2));
    EXPECT_TRUE(list_.MoveDown(0));
    EXPECT_EQ(TargetNames(list_), (std::vector<std::string>{"ob002", "Ob001", "Ob003"}));
    EXPECT_EQ(view.ItemCount, 3);

    // Deleting the current target leaves none current.
    EXPECT_TRUE(list_.Delete(2));
    EXPECT_EQ(list_.CurrentIndex(), TATargetList::kNoCurrent);
    EXPECT_EQ(view.ItemCount, 2);
    EXPECT_FALSE(list_.Delete(5));

    list_.GetItem(0)->RunState = TATargetItem::RunFinished;
    EXPECT_TRUE(list_.IsFinished(0));
    EXPECT_FALSE(list_.IsFinished(7));
    // Item 0 is finished and is passed over. Done on item 1 excludes it as well, although its run
    // state was not touched.
    EXPECT_EQ(list_.NextPending(), list_.GetItem(1));
    list_.GetItem(1)->SetDone(true);
    EXPECT_EQ(list_.NextPending(), nullptr);
    list_.ResetStates();
    EXPECT_EQ(list_.NextPending(), list_.GetItem(0));

    list_.CurrentSequence = "Night";
    list_.SetAllSequences();
    EXPECT_EQ(list_.GetItem(1)->SequenceName, "Night");
    list_.Clear();
    EXPECT_EQ(view.ItemCount, 0);
    EXPECT_EQ(list_.CurrentIndex(), TATargetList::kNoCurrent);
}

TEST_F(TargetList, AltitudesForTheRunner)
{
    // The altitude functions take the observatory from here, so this longitude must equal the 10.0
    // given to SiderealTimeLocal below, or the meridian would be that of another place.
    GlobalOptions.Observatory.Lon = 10.0;
    GlobalOptions.Observatory.Lat = 45.0;
    const double jd = JulianDate(2024, 3, 5.9);
    // Hour angle 0 (on the meridian) and 6 h east of it.
    const double meridian = SiderealTimeLocal(jd, 10.0) / 15.0;
    const double east = std::fmod(meridian + 6.0, 24.0);

    const TTargetAltitude high = ComputeTargetAltitude(meridian, 45.0, 30.0, true, jd);
    EXPECT_NEAR(high.Altitude, 90.0, 1e-6);
    EXPECT_TRUE(high.AboveNow);
    EXPECT_FALSE(high.RisesLater);
    const TTargetAltitude rising = ComputeTargetAltitude(east, 0.0, 30.0, true, jd);
    EXPECT_NEAR(rising.Altitude, 0.0, 0.05);
    EXPECT_FALSE(rising.AboveNow);
    EXPECT_TRUE(rising.RisesLater);
    EXPECT_FALSE(TargetUnobservable(rising));
    EXPECT_TRUE(TargetUnobservable(ComputeTargetAltitude(east, 0.0, 30.0, false, jd)));
    // Declination -60 reaches at most 90 - 45 - 60 = -15 degrees here, so waiting cannot help.
    EXPECT_TRUE(TargetUnobservable(ComputeTargetAltitude(meridian, -60.0, 0.0, true, jd)));

    double altitude = 0.0;
    EXPECT_EQ(list_.BestQueued(jd, altitude), nullptr);
    EXPECT_EQ(altitude, -90.0);
    list_.AddTarget("low", "", meridian, 0.0, false);
    list_.AddTarget("zenith", "", meridian, 45.0, false);
    list_.AddTarget("zenith too", "", meridian, 45.0, false);
    list_.AddTarget("done", "", meridian, 45.0, false);
    for (int32_t k = 0; k < list_.Count(); ++k)
        list_.GetItem(k)->RunState = TATargetItem::RunQueued;
    list_.GetItem(3)->SetDone(true);
    // Two targets share the zenith and the earlier one wins. The fourth is as high and queued too,
    // but is skipped because it is done.
    EXPECT_EQ(list_.BestQueued(jd, altitude), list_.GetItem(1));
    EXPECT_NEAR(altitude, 90.0, 1e-6);
    list_.GetItem(1)->RunState = TATargetItem::RunFinished;
    list_.GetItem(2)->RunState = TATargetItem::RunPending;
    EXPECT_EQ(list_.BestQueued(jd, altitude), list_.GetItem(0));
    EXPECT_NEAR(altitude, 45.0, 1e-6);
}

TEST_F(TargetList, SequenceFilesOfTheTargets)
{
    GlobalOptions.Files.UserFilesDir = folder_.Path();
    const std::string sequences = GlobalOptions.SequenceDir();
    folder_.Write("Sequence/Filters.txt", "1 10 3 0 1 0 0\r\n");
    folder_.Write("Sequence/Focus.txt", "1 10 1 0 1 0 1\r\n");

    // Both start as true to show that the call writes them even for an empty list, instead of only
    // raising them.
    bool wheel = true;
    bool focuser = true;
    list_.SequenceNeeds(wheel, focuser);
    EXPECT_FALSE(wheel);
    EXPECT_FALSE(focuser);

    list_.AddTarget("A", "Filters", 1.0, 0.0, false);
    list_.AddTarget("B", "Focus", 2.0, 0.0, false);
    list_.AddTarget("C", "", 3.0, 0.0, false);
    list_.GetItem(1)->SetDone(true);
    list_.SequenceNeeds(wheel, focuser);
    EXPECT_TRUE(wheel);
    EXPECT_FALSE(focuser);
    list_.GetItem(1)->SetDone(false);
    list_.SequenceNeeds(wheel, focuser);
    EXPECT_TRUE(focuser);

    std::string message = "Start: ";
    EXPECT_TRUE(list_.CheckSequences(message));
    EXPECT_EQ(message, "Start: ");
    list_.AddTarget("D", "Missing", 4.0, 0.0, false);
    list_.AddTarget("E", "Gone", 5.0, 0.0, false);
    EXPECT_FALSE(list_.CheckSequences(message));
    // The text is appended to what was there and names the first missing file only: E lacks one
    // too but goes unmentioned. A target without a sequence name, like C, passes.
    EXPECT_EQ(message, "Start: Sequence not found: " + sequences + "Missing.txt\r");

    // A name that would lead out of the sequences folder names no file.
    folder_.Write("Outside.txt", "1 10 3 0 1 0 1\r\n");
    EXPECT_EQ(TargetSequenceFile("../Outside"), "");
    TATargetList outside;
    // The file really exists one level up, so the failure comes from the name and not from a
    // missing file.
    outside.AddTarget("F", "../Outside", 1.0, 0.0, false);
    message.clear();
    EXPECT_FALSE(outside.CheckSequences(message));
    outside.SequenceNeeds(wheel, focuser);
    EXPECT_FALSE(wheel);
}

} // namespace
} // namespace ov
