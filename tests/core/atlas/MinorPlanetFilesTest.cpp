// The orbit files written from the published column layouts of MPCORB.DAT
// and the one-line comet files, the user's comet list, the line reader, and
// the designations: stored, shown, packed, unpacked and looked up.

#include "OrbitFileLines.h"

#include "atlas/FixedColumns.h"
#include "atlas/MinorPlanetDesignations.h"
#include "atlas/ParallelLineReader.h"
#include "atlas/TMinorPlanets.h"
#include "atlas/TTextReader.h"
#include "base/options/TOVOptions.h"
#include "core/platform/TempFolder.h"
#include "core/support/TestNumbers.h"
#include "vcl/JulianDates.h"

#include <gtest/gtest.h>

#include <cmath>
#include <utility>
#include <vector>

namespace ov {
namespace minor_planet_files_test {

using platform::test::TTempFolder;
using namespace test;
using namespace test::orbit_lines;

// The column titles. The loader neither takes this line for an orbit nor counts it among the
// skipped ones.
const char* const kMpcOrbHeader =
    "Des'n     H     G   Epoch     M        Peri.      Node       Incl.       e    "
    "        n           a        Reference #Obs #Opp    Arc    rms  Perts   Computer";

// Seven orbits after three heading lines, with a last line that is not an orbit. They cover a
// plain number, a letter for ten thousands, the "~" form, and provisional designations. The last
// line gets its line end as well, so a caller that wants a file without one has to cut it off.
std::string TestMpcOrb(const std::string& eol)
{
    const std::vector<std::string> lines = {
        "MINOR PLANET CENTER ORBIT DATABASE (MPCORB)",
        kMpcOrbHeader,
        std::string(202, '-'),
        MpcOrbLine("00001", " 3.34", " 0.15", "(1)", "Ceres"),
        MpcOrbLine("00433", "10.38", " 0.46", "(433)", "Eros"),
        MpcOrbLine("A0345", "15.20", " 0.15", "(100345)", "Somewhere"),
        MpcOrbLine("~0000", "17.10", " 0.15", "(620000)", "Farthest"),
        MpcOrbLine("~1ar2", "18.00", " 0.15", "(1000000)", "Millionth"),
        MpcOrbLine("K04A00A", "     ", "-0.12", "2004 AA"),
        MpcOrbLine("K04A12B", "19.50", " 0.15", "2004 AB12"),
        // Without its dots this is no orbit.
        Columns({{1, "K05X00Y"}, {27, "145 84905"}, {38, " 73.28579"}, {49, " 80.25414"}}),
    };
    std::string text;
    for (const std::string& line : lines)
        text += line + eol;
    return text;
}

// Four comets and a line of plain text: a numbered comet, a provisional one, a fragment with its
// small letter at the end, and one with two letters in its designation. The text line is not an
// orbit, so the loader passes over it.
std::string TestComets()
{
    return CometLine("0001P", " 5.5", " 8.0", "1P/Halley") + "\n" +
           CometLine("    CK20F030", " 9.0", " 4.0", "C/2020 F3 (NEOWISE)") + "\n" +
           CometLine("    CJ99S04a", "-1.5", "10.0", "C/1999 S4-A (LINEAR)") + "\n" +
           CometLine("    PK19L02D", "12.0", " 4.0", "P/2019 LD2 (ATLAS)") + "\n" + "no orbit here\n";
}

class MinorPlanetFiles : public ::testing::Test
{
protected:
    void SetUp() override { ResetGlobalOptions(); }
    void TearDown() override { ResetGlobalOptions(); }

    // Looks for a piece of the designation as it is shown, because the shown form may have blanks
    // in front. The first match in table order wins, so the piece must be long enough to be the
    // only one; -1 means none.
    int32_t Find(const std::string& designation) const
    {
        for (int32_t i = 0; i < planets_.Count; ++i)
            if (planets_.GetDesignation(i).find(designation) != std::string::npos) return i;
        return -1;
    }

    TTempFolder folder_;
    TMinorPlanets planets_;
};

TEST_F(MinorPlanetFiles, MpcOrbFields)
{
    ASSERT_TRUE(planets_.LoadMpcOrb(folder_.Write("MPCORB.DAT", TestMpcOrb("\r\n"))));
    ASSERT_EQ(planets_.Count, 7);
    const TMPItem& ceres = planets_.Entries[0];
    // The five columns "00001" become four digits and are padded with blanks to eight.
    EXPECT_EQ(ceres.DesignationField(), "0001    ");
    EXPECT_EQ(ceres.NameField(), "Ceres" + std::string(19, ' '));
    // Magnitude 3.34 gives 334 and slope 0.15 gives 15 in the high half. The 16384 is the bias of
    // the low half.
    EXPECT_EQ(ceres.MagParams, 334u + (15u << 16) + 16384u);
    EXPECT_EQ(ceres.Epoch, JulianDate(2025, 5, 5));
    // The digits are taken without their point: 145.84905 becomes 14584905, in units of 1e-5
    // degrees. The eccentricity 0.0791840 becomes 791840 in the same way, in units of 1e-7.
    EXPECT_EQ(ceres.MeanAnomaly, 14584905);
    EXPECT_EQ(ceres.Perihelion, 7328579);
    EXPECT_EQ(ceres.Node, 8025414);
    EXPECT_EQ(ceres.Eccentricity, 791840);
    EXPECT_EQ(ceres.Axis, 27660512.0);
    // Compared exactly, so the loader must take the sine in double precision and round to float
    // once.
    EXPECT_EQ(ceres.SinI, static_cast<float>(std::sin(10.5876 * kRad)));
    EXPECT_EQ(ceres.CosI, static_cast<float>(std::cos(10.5876 * kRad)));
    EXPECT_EQ(ceres.Flags, 0);
    EXPECT_FALSE(ceres.IsComet());

    // Packed numbers are stored unpacked, while a provisional designation keeps its seven
    // characters and gains one blank.
    const char* const designations[] = {"0001    ", "0433    ", "100345  ", "620000  ",
                                        "1000000 ", "K04A00A ", "K04A12B "};
    for (int32_t i = 0; i < 7; ++i)
        EXPECT_EQ(planets_.Entries[static_cast<size_t>(i)].DesignationField(), designations[i]);
    // A blank H is 20.00, a negative G 0.
    EXPECT_EQ(planets_.Entries[5].MagParams, 2000u + 16384u);
}

TEST_F(MinorPlanetFiles, LineEndsOfEveryKindAndAMissingLastOne)
{
    for (const std::string eol : {"\r\n", "\n", "\r"}) {
        std::string text = TestMpcOrb(eol);
        // Takes the line end off the last line, two bytes for CR LF and one for the others.
        text.resize(text.size() - eol.size());
        TMinorPlanets planets;
        ASSERT_TRUE(planets.LoadMpcOrb(folder_.Write("MPCORB.DAT", text)));
        // The last orbit has no line end and is read all the same.
        EXPECT_EQ(planets.Count, 7) << int(eol.size());
        // Five blanks and seven characters: the shown designation is set to the right in twelve
        // columns.
        EXPECT_EQ(planets.GetDesignation(6), "     K04A12B");
    }
    // A zero byte ends the file.
    std::string text = TestMpcOrb("\n");
    // The zero byte stands before the sixth orbit, so the five in front of it are what remains.
    text.insert(text.find(MpcOrbLine("K04A00A", "     ", "-0.12", "2004 AA")), 1, '\0');
    TMinorPlanets planets;
    ASSERT_TRUE(planets.LoadMpcOrb(folder_.Write("MPCORB.DAT", text)));
    EXPECT_EQ(planets.Count, 5);
    // A file that cannot be opened leaves the table as it was, unlike LoadFromFolder, which
    // empties it.
    EXPECT_FALSE(planets.LoadMpcOrb(folder_ / "missing.dat"));
    EXPECT_EQ(planets.Count, 5);
}

// The line with Text written over its columns from Column on.
std::string OverwriteColumns(std::string line, int column, const std::string& text)
{
    // Columns count from 1, and the later piece covers the earlier. Eleven characters at column 93
    // replace columns 93 to 103, the axis, and leave the rest of the line in place.
    return Columns({{1, line}, {column, text}});
}

TEST_F(MinorPlanetFiles, OrbitLinesWithElementsNotReadWholeAreSkippedAndCounted)
{
    const std::string good = MpcOrbLine("00433", "10.38", " 0.46", "(433)", "Eros");
    // One fault to a line: a letter among the digits, a blank or minus sign inside the number, a
    // second point, or a line that ends too early. Read loosely, several of these would still give
    // a number, and so a wrong orbit.
    const std::string asteroids[] = {
        OverwriteColumns(good, 93, "  x.yzabcde"), // axis
        OverwriteColumns(good, 93, "  2.76 0512"),
        OverwriteColumns(good, 27, "1x5.84905"), // mean anomaly
        OverwriteColumns(good, 60, " 1o.58760"),
        OverwriteColumns(good, 71, "0.07g1840"), // eccentricity
        OverwriteColumns(good, 38, " 73.2-579"),
        OverwriteColumns(good, 49, " 80.25.14"),
        OverwriteColumns(good, 21, "K25#5"),
        good.substr(0, 56), // an interrupted download
        good.substr(0, 100),
    };
    // A good orbit stands before the bad lines and another after them, to show that loading goes
    // on past them.
    std::string text = std::string(kMpcOrbHeader) + "\n" + good + "\n";
    for (const std::string& line : asteroids)
        text += line + "\n";
    ASSERT_TRUE(planets_.LoadMpcOrb(folder_.Write("MPCORB.DAT", text + good)));
    EXPECT_EQ(planets_.Count, 2);
    EXPECT_EQ(planets_.SkippedLines, static_cast<int32_t>(std::size(asteroids)));
    EXPECT_EQ(planets_.Entries[1].Axis, 27660512.0);

    // The same faults in the comet columns, including the year and the day of perihelion.
    const std::string comet = CometLine("0001P", " 5.5", " 8.0", "1P/Halley");
    const std::string comets[] = {
        OverwriteColumns(comet, 31, " 0.29A218"), OverwriteColumns(comet, 42, "0.99x181"),
        OverwriteColumns(comet, 52, " 37.26a5"),  OverwriteColumns(comet, 62, "  61.0 1"),
        OverwriteColumns(comet, 72, "128.93-5"),  OverwriteColumns(comet, 15, "20x0"),
        OverwriteColumns(comet, 23, " 3.6.88"),   comet.substr(0, 60),
    };
    text = comet + "\n";
    for (const std::string& line : comets)
        text += line + "\n";
    TMinorPlanets planets;
    // The text line at the end is no orbit at all, so it is left out of the count of skipped
    // orbits expected below.
    ASSERT_TRUE(planets.LoadComets(folder_.Write("CometEls.txt", text + "no orbit here\n")));
    EXPECT_EQ(planets.Count, 1);
    EXPECT_EQ(planets.SkippedLines, static_cast<int32_t>(std::size(comets)));
    // Clear resets the count together with the table, or the next load would report old lines.
    planets.Clear();
    EXPECT_EQ(planets.SkippedLines, 0);
}

// Orbit lines whose fields are not numbers of their column's shape and
// range: each is skipped and counted, never read as an orbit.
TEST_F(MinorPlanetFiles, GarbageInTheElementsIsSkippedAndCounted)
{
    const std::string good = MpcOrbLine("00433", "10.38", " 0.46", "(433)", "Eros");
    // These fields often have the right shape but a value out of range. In the packed epochs,
    // K25D5 has month D, which is 13, and K2550 has day 0. A field without its point is refused
    // even when it is all digits, because its value would be read at the wrong scale.
    const std::string asteroids[] = {
        OverwriteColumns(good, 9, "99999"), // H
        OverwriteColumns(good, 9, "ZZZZZ"),        OverwriteColumns(good, 9, " nan "),
        OverwriteColumns(good, 9, " inf "),        OverwriteColumns(good, 9, "99.99"),
        OverwriteColumns(good, 15, "ZZZZZ"), // G
        OverwriteColumns(good, 21, "ZZZZZ"), // packed epoch
        OverwriteColumns(good, 21, "K25D5"),       OverwriteColumns(good, 21, "K2550"),
        OverwriteColumns(good, 60, "999999999"),   // i without its point
        OverwriteColumns(good, 71, "999999999"),   // e without its point
        OverwriteColumns(good, 71, "1.0000000"),   // e = 1 in an asteroid file
        OverwriteColumns(good, 93, "  0.0000000"), // a = 0
        OverwriteColumns(good, 93, "  0.0000001"), // a = 1e-7 AU, inside the Sun
        OverwriteColumns(good, 93, "  0.0009999"), // a hair inside the floor
        OverwriteColumns(good, 27, "400.00000"),   // M beyond a turn
        OverwriteColumns(good, 60, "190.00000"),   // i beyond 180
        OverwriteColumns(good, 27, "ZZZZZZZZZ"),   // M garbage where its point was
        OverwriteColumns(good, 49, "ZZZZZZZZZ"),   // node garbage where its point was
    };
    // The closest orbit allowed, at 0.001 AU, still loads.
    const std::string closest = OverwriteColumns(good, 93, "  0.0010000");
    // After the first good orbit, each bad line is followed by the closest orbit allowed. A bad
    // line that upset the one after it would therefore show in the count.
    std::string text = std::string(kMpcOrbHeader) + "\n" + good + "\n";
    for (const std::string& line : asteroids)
        text += line + "\n" + closest + "\n";
    const std::string file = folder_.Write("MPCORB.DAT", text + good);
    // Read on one thread line by line, and in blocks on several.
    for (const int32_t threads : {1, 3}) {
        SCOPED_TRACE(threads);
        TMinorPlanets planets;
        ASSERT_TRUE(planets.LoadMpcOrb(file, TParallelLineReader(TTextReader::kMaxLine, 700), threads));
        // 19 bad lines bring 19 of the closest orbit with them, and the good orbit stands at both
        // ends: 21 load and 19 are skipped, on one thread and on three alike.
        EXPECT_EQ(planets.Count, 2 + static_cast<int32_t>(std::size(asteroids)));
        EXPECT_EQ(planets.SkippedLines, static_cast<int32_t>(std::size(asteroids)));
        // 0.001 AU times 1e7. Entry 1 is the first orbit after a bad line, so the order of the
        // file is kept as well.
        EXPECT_EQ(planets.Entries[1].Axis, 10000.0);
    }

    const std::string comet = CometLine("0001P", " 5.5", " 8.0", "1P/Halley");
    // Unlike the asteroid list, this one also cuts lines inside the magnitude fields: a comet
    // whose H or k is only partly there is refused, not given the digits that remain.
    const std::string comets[] = {
        OverwriteColumns(comet, 92, "99.9"), // H
        OverwriteColumns(comet, 92, "ZZZZ"),
        OverwriteColumns(comet, 97, "99.9"), // k
        OverwriteColumns(comet, 97, "-1.0"),
        OverwriteColumns(comet, 97, "ZZZZ"),
        comet.substr(0, 93),                      // cut inside H
        comet.substr(0, 98),                      // cut inside k
        OverwriteColumns(comet, 31, " 0.000000"), // q = 0
        OverwriteColumns(comet, 31, " 0.000001"), // q = 1e-6 AU, inside the Sun
        OverwriteColumns(comet, 31, " 0.000999"), // a hair inside the floor
        OverwriteColumns(comet, 25, "x"),         // garbage where the day's point was
    };
    // Sungrazers pass closer than any other comet and load: C/2011 W3
    // (Lovejoy) at q = 0.0055 AU, and one at the very floor.
    const std::string sungrazers[] = {
        OverwriteColumns(CometLine("    CK11W030", "14.0", " 4.0", "C/2011 W3 (Lovejoy)"), 31, " 0.005553"),
        OverwriteColumns(comet, 31, " 0.001000"),
    };
    text = comet + "\n";
    for (const std::string& line : comets)
        text += line + "\n";
    for (const std::string& line : sungrazers)
        text += line + "\n";
    TMinorPlanets planets;
    ASSERT_TRUE(planets.LoadComets(folder_.Write("CometEls.txt", text + "no orbit here\n")));
    EXPECT_EQ(planets.Count, 1 + static_cast<int32_t>(std::size(sungrazers)));
    EXPECT_EQ(planets.SkippedLines, static_cast<int32_t>(std::size(comets)));
    // The name shown is the part in brackets, without the designation in front of it.
    EXPECT_EQ(planets.GetName(1), "Lovejoy");
    EXPECT_EQ(planets.Entries[1].Axis, 55530.0);

    // After the quoted name come day, month, year, a zero, perihelion distance, eccentricity,
    // inclination, argument of perihelion, node, equinox, H and k. Two comets load. The other five
    // fail on distance, H or k; the note on the first line is not counted.
    const std::string user =
        "# notes are no orbits\n"
        "\"My own comet\" 12.5 3 2024 0 1.25 1.0 10 20 30 2000 11.5 2.5\n"
        "\"Lovejoy (C/2011 W3)\" 16.0 12 2011 0 0.005553 0.99993 134.3 53.5 327.4 2000 14 4\n"
        "\"Inside the Sun\" 12.5 3 2024 0 0.000001 1.0 10 20 30 2000 11.5 2.5\n"
        "\"Negative q\" 12.5 3 2024 0 -0.5 1.0 10 20 30 2000 11.5 2.5\n"
        "\"Bright one\" 12.5 3 2024 0 1.25 1.0 10 20 30 2000 99 2.5\n"
        "\"Steep one\" 12.5 3 2024 0 1.25 1.0 10 20 30 2000 11.5 100\n"
        "\"Negative k\" 12.5 3 2024 0 1.25 1.0 10 20 30 2000 11.5 -5\n";
    TMinorPlanets users;
    ASSERT_TRUE(users.LoadUserComets(folder_.Write("UserComets.txt", user)));
    EXPECT_EQ(users.Count, 2);
    EXPECT_EQ(users.SkippedLines, 5);
}

TEST_F(MinorPlanetFiles, CometFields)
{
    ASSERT_TRUE(planets_.LoadComets(folder_.Write("CometEls.txt", TestComets())));
    ASSERT_EQ(planets_.Count, 4);
    const TMPItem& halley = planets_.Entries[0];
    EXPECT_TRUE(halley.IsComet());
    // A numbered comet drops its leading zeros altogether, while a minor planet keeps at least
    // four digits.
    EXPECT_EQ(halley.DesignationField(), "1P      ");
    EXPECT_EQ(planets_.GetName(0), "Halley");
    // For a comet the epoch is the moment of perihelion, with the day's fraction: July 3.6788.
    EXPECT_EQ(halley.Epoch, JulianDate(2020, 7, 3.6788));
    // The perihelion distance of 0.294218 AU, not a semi-major axis: in a comet the field Axis
    // holds q.
    EXPECT_EQ(halley.Axis, 2942180.0);
    EXPECT_EQ(halley.Eccentricity, 9991810);
    EXPECT_EQ(halley.Perihelion, 3726950);
    EXPECT_EQ(halley.Node, 6101010);
    EXPECT_EQ(halley.SinI, static_cast<float>(std::sin(128.9375 * kRad)));
    // H 5.5 is 550 in the low half and k 8.0 is 800 in the high half, where an asteroid has its
    // slope.
    EXPECT_EQ(halley.MagParams, (800u << 16) + 550u + 16384u);

    EXPECT_EQ(planets_.Entries[1].DesignationField(), "CK20F030");
    EXPECT_EQ(planets_.GetName(1), "NEOWISE");
    EXPECT_EQ(planets_.Entries[2].DesignationField(), "CJ99S04a");
    EXPECT_EQ(planets_.GetName(2), "LINEAR");
    // H is -1.5 here, so the low half is 16384 - 150 = 16234. Without the bias the negative number
    // would borrow from the high half and spoil k.
    EXPECT_EQ(planets_.Entries[2].MagParams, (1000u << 16) + static_cast<uint32_t>(16384 - 150));
    EXPECT_EQ(planets_.GetName(3), "ATLAS");

    EXPECT_EQ(planets_.GetFullName(1), "C/2020 F3 NEOWISE");
    // The small letter at the end of the packed form names a fragment: "a" is shown as "-A".
    EXPECT_EQ(planets_.GetFullName(2), "C/1999 S4-A LINEAR");
    GlobalOptions.Atlas.MPCPackedFormat = true;
    EXPECT_EQ(planets_.GetFullName(1), "CK20F030 NEOWISE");
}

TEST_F(MinorPlanetFiles, UserComets)
{
    // Two of these lines load, the first and the last. The ones between are dropped without
    // upsetting the comet after them.
    const std::string lines =
        "# my comets\n"
        "\"NEOWISE (C/2020 F3)\" 3.6788 7 2020 0 0.294218 0.999181 128.9375 37.2695 "
        "61.0101 2000 9.0 4.0\n"
        "\"Old elements (C/1995 O1)\" 1 4 1997 0 0.9 0.995 89.4 130.6 282.5 1950 -1.0 4.0\n"
        "\"No closing quote 1 4 1997 0 0.9 0.995 89.4 130.6 282.5 2000 -1.0 4.0\n"
        "\"Too short\" 1 4 1997 0 0.9 0.995 89.4 130.6 282.5 2000 -1.0 4.0\n"
        "\"My own comet\" 12.5 3 2024 0 1.25 1.0 10 20 30 2000 11.5 2.5\n";
    ASSERT_TRUE(planets_.LoadUserComets(folder_.Write("UserComets.txt", lines)));
    ASSERT_EQ(planets_.Count, 2);
    const TMPItem& neowise = planets_.Entries[0];
    EXPECT_TRUE(neowise.IsComet());
    // In a user's comet the designation stands in brackets after the name, the reverse of the
    // order in the downloaded file. It is packed before it is stored.
    EXPECT_EQ(neowise.DesignationField(), "CK20F030");
    EXPECT_EQ(neowise.NameField(), "NEOWISE" + std::string(17, ' '));
    EXPECT_EQ(neowise.Epoch, JulianDate(2020, 7, 3.6788));
    EXPECT_EQ(neowise.Axis, 2942180.0);
    EXPECT_EQ(neowise.Eccentricity, 9991810);
    EXPECT_EQ(neowise.Perihelion, 3726950);
    EXPECT_EQ(neowise.Node, 6101010);
    EXPECT_EQ(neowise.MagParams, (400u << 16) + 900u + 16384u);
    // Without brackets there is no designation, so the first eight characters of the name serve as
    // one.
    EXPECT_EQ(planets_.Entries[1].DesignationField(), "My own c");
    EXPECT_EQ(planets_.GetName(1), "My own comet");
    EXPECT_EQ(planets_.Entries[1].Epoch, JulianDate(2024, 3, 12.5));
    EXPECT_FALSE(planets_.LoadUserComets(folder_ / "none.txt"));
}

TEST_F(MinorPlanetFiles, FolderWithTheCometFileOfTheOptionsOrTheFallback)
{
    // The names are written in mixed case, and the loader must still find them where the file
    // system tells capitals from small letters.
    folder_.Write("mpcorb.dat", TestMpcOrb("\n"));
    folder_.Write("COMETELS.TXT", TestComets());
    folder_.Write("COMET.DAT", CometLine("0002P", "10.0", " 6.0", "2P/Encke") + "\n");
    folder_.Write("usercomets.txt", "\"My own comet\" 12.5 3 2024 0 1.25 1.0 10 20 30 2000 11.5 2.5\n");
    ASSERT_TRUE(planets_.LoadFromFolder(folder_.Path()));
    // Seven minor planets, four comets and one of the user's. COMET.DAT lies in the folder too,
    // but it is not read while the comet file asked for is there.
    EXPECT_EQ(planets_.Count, 7 + 4 + 1);
    EXPECT_TRUE(planets_.CometFileFound);
    // The size covers the orbit file and the chosen comet file, and leaves out the user's list.
    // OrbitFilesSize reaches the same sum from the folder alone, without loading.
    EXPECT_EQ(planets_.OrbitFilesSizeAtLoad,
              static_cast<int64_t>(TestMpcOrb("\n").size() + TestComets().size()));
    EXPECT_EQ(TMinorPlanets::OrbitFilesSize(folder_.Path()), planets_.OrbitFilesSizeAtLoad);

    // Soft00Cmt.txt is asked for and missing: COMET.DAT stands in, and the
    // size counts the missing file as -1.
    GlobalOptions.Atlas.MPCSoft00Cmt = true;
    // A slash at the end of the path makes no difference. The load replaces the table, so nothing
    // of the twelve earlier entries remains.
    ASSERT_TRUE(planets_.LoadFromFolder(folder_.Path() + "/"));
    EXPECT_EQ(planets_.Count, 7 + 1 + 1);
    EXPECT_FALSE(planets_.CometFileFound);
    EXPECT_EQ(planets_.GetName(7), "Encke");
    // The -1 sets a missing file apart from an empty one, which would add 0. The size of COMET.DAT
    // is not added.
    EXPECT_EQ(planets_.OrbitFilesSizeAtLoad, static_cast<int64_t>(TestMpcOrb("\n").size()) - 1);

    TTempFolder empty;
    // With no orbit files the load fails and the old entries go too.
    EXPECT_FALSE(planets_.LoadFromFolder(empty.Path()));
    EXPECT_EQ(planets_.Count, 0);
    EXPECT_TRUE(planets_.IsEmpty());
    // On an empty table there is no nearer end to move to, so the index gives a null pointer, and
    // the questions below answer false and an empty string.
    EXPECT_EQ(planets_.GetEntry(3), nullptr);
    EXPECT_FALSE(planets_.IsComet(0));
    EXPECT_EQ(planets_.GetDesignation(0), "");
}

TEST_F(MinorPlanetFiles, FindByName)
{
    folder_.Write("MPCORB.DAT", TestMpcOrb("\n"));
    folder_.Write("CometEls.txt", TestComets());
    ASSERT_TRUE(planets_.LoadFromFolder(folder_.Path()));
    // A search may be a number, a designation in either form, or a name. Names match whole and
    // without regard to case, so "Ero" finds nothing. A number followed by a name is not split.
    // With CometsOnly set, an asteroid is not found even by its exact name.
    const struct
    {
        const char* Name;
        bool CometsOnly;
        const char* Designation; // empty: not found
    } cases[] = {
        {"433", false, "0433"},
        {"  433 ", false, "0433"},
        {"433 Eros", false, ""},
        {"1 Ceres", false, ""},
        {"Eros", false, "0433"},
        {"eROS", false, "0433"},
        {"Ero", false, ""},
        {"1", false, "0001"},
        {"100345", false, "100345"},
        {"620000", false, "620000"},
        {"1000000", false, "1000000"},
        {"2004 AB12", false, "K04A12B"},
        {"K04A00A", false, "K04A00A"},
        {"C/2020 F3", false, "CK20F030"},
        {"C/2019 Y4-A", false, ""},
        {"C/1999 S4-A", false, "CJ99S04a"},
        {"P/2019 LD2", true, "PK19L02D"},
        {"NEOWISE", true, "CK20F030"},
        {"neowise", false, "CK20F030"},
        {"1P", false, "1P"},
        {"Halley", true, "1P"},
        {"Eros", true, ""},
        {"", false, ""},
        {"Farthest", false, "620000"},
    };
    for (const auto& c : cases) {
        const int32_t want = *c.Designation ? Find(c.Designation) : -1;
        // Guards the table of cases itself: a misspelt designation would make want -1, and a
        // failed search would then look right.
        ASSERT_TRUE(!*c.Designation || want >= 0) << c.Designation;
        EXPECT_EQ(planets_.FindByName(c.Name, c.CometsOnly), want) << "\"" << c.Name << "\"";
    }
    EXPECT_EQ(planets_.PackedDesignation("433", false), Find("0433"));

    // Provisional designations and long numbers are set to the right in twelve columns; the
    // four-digit number in the next check is shown without blanks.
    EXPECT_EQ(planets_.GetDesignation(Find("K04A00A")), "     K04A00A");
    EXPECT_EQ(planets_.GetDesignation(Find("0433")), "0433");
    EXPECT_EQ(planets_.GetDesignation(Find("100345")), "      100345");
    // Out of range: the entry at the nearer end.
    EXPECT_EQ(planets_.GetEntry(-5), &planets_.Entries[0]);
    EXPECT_EQ(planets_.GetEntry(1000), &planets_.Entries[static_cast<size_t>(planets_.Count - 1)]);
    // Comets follow the minor planets in the table, so the entry at the far end is a comet and the
    // one at the near end is Ceres.
    EXPECT_TRUE(planets_.IsComet(1000));
    EXPECT_FALSE(planets_.IsComet(-1));
}

TEST(MinorPlanetDesignations, PackAndUnpack)
{
    // Two characters hold numbers up to 619. The first counts the tens through 0-9, A-Z and a-z,
    // and the second is the units digit: 123 is 12 tens, C, and then 3; 360 is 36 tens, a, and
    // then 0.
    const std::pair<int32_t, const char*> orders[] = {{0, "00"},   {5, "05"},   {99, "99"}, {123, "C3"},
                                                      {359, "Z9"}, {360, "a0"}, {619, "z9"}};
    for (const auto& [n, packed] : orders)
        EXPECT_EQ(PackOrderNumber(n), packed) << n;

    // The century becomes a letter, J for 19 and K for 20, and the order number moves between the
    // letters: LD2 is packed as L02D. With one letter the last place is 0. A bracket left at the
    // end does no harm, and text of another shape is cut to eight characters.
    const std::pair<const char*, const char*> provisional[] = {
        {"C/2020 F3", "CK20F030"},   {"P/2019 LD2", "PK19L02D"}, {"C/2019 Y12", "CK19Y120"},
        {"C/2020 F3)", "CK20F030"},  {"C/1995 O1", "CJ95O010"},  {"Short", "Short"},
        {"My own comet", "My own c"}};
    for (const auto& [text, packed] : provisional)
        EXPECT_EQ(PackProvisionalDesignation(text), packed) << text;

    // The way back. Whatever is not a packed comet designation is returned as it came, blanks
    // included.
    const std::pair<const char*, const char*> comets[] = {
        {"CK20F030", "C/2020 F3"},  {"PK19L02D", "P/2019 LD2"}, {"CJ99S04a", "C/1999 S4-A"},
        {"CK19Y120", "C/2019 Y12"}, {"K04A00A ", "K04A00A "},   {"1P", "1P"},
        {"CX20F030", "CX20F030"}};
    for (const auto& [packed, text] : comets)
        EXPECT_EQ(UnpackCometDesignation(packed), text) << packed;

    // After "~" four characters count from 620000 in base 62, with A = 10 and a = 36. For ~1ar2
    // that is 1 x 238328 + 36 x 3844 + 53 x 62 + 2 = 380000, which makes 1000000. Text of the
    // wrong length, or with a letter among the digits, comes back unchanged.
    const std::pair<const char*, const char*> numbers[] = {
        {"A0345", "100345"}, {"Z9999", "359999"}, {"a0000", "360000"},
        {"~0000", "620000"}, {"~000z", "620061"}, {"~1ar2", "1000000"},
        {"12345", "12345"},  {"A034", "A034"},    {"K04A0", "K04A0"}};
    for (const auto& [packed, text] : numbers)
        EXPECT_EQ(UnpackNumber(packed), text) << packed;

    // Century letter, two digits of the year, then one character each for month and day. Letters
    // go on from 10, so V is the 31st.
    EXPECT_EQ(ParsePackedDate("K2555"), JulianDate(2025, 5, 5));
    EXPECT_EQ(ParsePackedDate("J981V"), JulianDate(1998, 1, 31));
}

TEST(FixedColumns, WholeNumbers)
{
    // Blanks may stand around the number but not inside it. It needs at least one digit, takes at
    // most one point and no sign. The last case is shorter than eleven columns and fails for
    // running past the end of the line.
    const std::pair<const char*, bool> cases[] = {
        {"  2.7660512", true},  {"188.70269  ", true},  {"       0000", true},  {"12345678901", true},
        {".5         ", true},  {"           ", false}, {"  2.76 0512", false}, {"  2.7.60512", false},
        {"  -2.766051", false}, {"  2.766051x", false}, {"  .        ", false}, {"  2.76", false},
    };
    for (const auto& [field, whole] : cases)
        EXPECT_EQ(IsWholeFixedNumber(std::string("ab") + field, 3, 11), whole) << field;
    // Columns are numbered from 1, so column 0 lies outside the line; a field without width has no
    // digit.
    EXPECT_FALSE(IsWholeFixedNumber("123", 0, 3));
    EXPECT_FALSE(IsWholeFixedNumber("123", 1, 0));
}

TEST(FixedColumns, DigitsDotsBlanksAndSigns)
{
    // The number fills columns 3 to 11, the signed one 13 to 17, the x is in column 19, and 12 is
    // followed by two blanks. Blanks count as zeros, so columns 20 to 23 read as 1200. A minus
    // sign ends the unsigned number before it starts, which gives 0.
    const std::string line = "  188.70269 -0.12 x12  ";
    EXPECT_EQ(ParseFixedInt(line, 3, 9), 18870269);
    EXPECT_EQ(ParseFixedInt(line, 1, 11), 18870269);
    EXPECT_EQ(ParseFixedInt(line, 13, 5), 0);
    EXPECT_EQ(ParseFixedSignedInt(line, 13, 5), -12);
    EXPECT_EQ(ParseFixedInt(line, 19, 3), 0);
    EXPECT_EQ(ParseFixedInt(line, 20, 4), 1200);
    // Beyond the line's end every column is a blank.
    EXPECT_EQ(ParseFixedInt(line, 22, 8), 0);
    EXPECT_EQ(ParseFixedNumber("  2.7660512", 1, 11), 27660512.0);
    // Digits that would overflow are not read; leading zeros are no digits.
    EXPECT_EQ(ParseFixedInt("9999999999999", 1, 13), 999999999);
    EXPECT_EQ(ParseFixedInt("  00000000000123", 1, 16), 123);
}

// The one-pass readers agree with the check and the readers they stand for,
// near the line's start and far enough in to be read sixteen bytes at once.
TEST(FixedColumns, OnePassReadersAgreeWithCheckAndRead)
{
    const char* const fields[] = {
        "  2.7660512",  "188.70269  ", "       0000", "12345678901", ".5         ",  "          7",
        "7          ",  "123456789.0", "0.000000001", "99999999999", "           ",  "  2.76 0512",
        "  2.7.60512",  "  -2.766051", "  2.766051x", "  .        ", "  2.76\t    ", "1 2        ",
        "  2.76\n    ", "  +2.766051", "5..        ",
    };
    // The short prefix puts the field near the start of the line and the long one far enough in.
    // The prefix of blanks checks that what stands before the field is not taken for part of it.
    for (const std::string& prefix : {std::string("ab"), std::string(20, 'x'), std::string(5, ' ')}) {
        for (const char* text : fields) {
            const std::string line = prefix + text;
            const int32_t first = static_cast<int32_t>(prefix.size()) + 1;
            for (const int32_t width : {11, 9, 5, 1}) {
                // Every field of the table, and its last Width columns.
                const int32_t at = first + 11 - width;
                const bool whole = IsWholeFixedNumber(line, at, width);
                // No sign is accepted, so -1 cannot come out of a field. If it is still there
                // afterwards, the reader did not touch its result.
                double number = -1.0;
                EXPECT_EQ(ReadWholeFixedNumber(line, at, width, number), whole) << line << " " << width;
                if (whole) {
                    EXPECT_EQ(number, ParseFixedNumber(line, at, width)) << line << " " << width;
                } else {
                    EXPECT_EQ(number, -1.0) << line << " " << width;
                }
                // The whole-number reader is compared up to nine columns, the number of digits it
                // takes.
                if (width > 9) continue;
                int32_t integer = -1;
                EXPECT_EQ(ReadWholeFixedInt(line, at, width, integer), whole) << line << " " << width;
                EXPECT_EQ(integer, whole ? ParseFixedInt(line, at, width) : -1) << line << " " << width;
            }
            // A field running past the line's end is not whole.
            int32_t integer = -1;
            // The field starts at the sixth of eleven columns and is nine wide, so its last three
            // lie beyond the line.
            EXPECT_FALSE(ReadWholeFixedInt(line, first + 5, 9, integer)) << line;
            EXPECT_EQ(integer, -1);
        }
    }
    // Digits past the 32-bit limit are not read, as by ParseFixedInt.
    int32_t integer = 0;
    // True means that the field has the right shape, not that every digit was used: of fourteen
    // nines the first nine are kept.
    ASSERT_TRUE(ReadWholeFixedInt("99999999999999", 1, 14, integer));
    EXPECT_EQ(integer, 999999999);
    double number = 0.0;
    // Twenty digits are more than a double holds exactly, so the test asks for the general
    // reader's result and not for a number of its own.
    ASSERT_TRUE(ReadWholeFixedNumber(std::string(16, 'x') + "12345678901234567890", 17, 20, number));
    EXPECT_EQ(number, ParseFixedNumber(std::string(16, 'x') + "12345678901234567890", 17, 20));
}

// The readers of fields with their point where the files write it agree
// with the general readers on every shape: the written ones, blanks in any
// place, the point elsewhere, bytes beside the digits ("/", ":", high
// bytes) and a line ending inside the field.
TEST(FixedColumns, PointedReadersAgreeWithTheGeneralOnes)
{
    // The list serves two readers, one with the point after three columns and one after the first,
    // so a shape that suits one is a misplaced point for the other. The high byte is written as a
    // string of its own, because the digits after it would otherwise join its escape.
    const char* const nines[] = {
        "145.84905",
        " 73.28579",
        "  0.00001",
        "  0.12345",
        "0.0791840",
        "1.0000000",
        "999.99999",
        "000.00000",
        " 7.328579",
        "  .123456",
        "   .12345",
        "1 3.28579",
        "1.4584905",
        "145.8490 ",
        "145.849 5",
        "14 .84905",
        "145.84/05",
        "145.84:05",
        "/45.84905",
        ":45.84905",
        "145,84905",
        "145.84905",
        "-45.84905",
        "+45.84905",
        "145..4905",
        "\xff"
        "45.84905",
        "         ",
        "0.079184 ",
        "0. 791840",
        " .0791840",
        "0.07918a0",
        "a.0791840",
    };
    const char* const elevens[] = {
        "  2.7660512", "188.7026900", " 12.3456789",      "  0.0000001", "999.9999999",
        "  2.766051 ", "  2.76605/2", "  2.7660:12",      "  2.7.60512", " 2.76605123",
        "   .7660512", "  2 7660512", "\x80\x80.7660512",
    };
    for (const std::string& prefix : {std::string("ab"), std::string(26, 'x')}) {
        const int32_t first = static_cast<int32_t>(prefix.size()) + 1;
        for (const std::string text : nines) {
            // Cut to eight characters the line lacks its last digit; cut to three it ends right
            // where the point should be. A reader that looked at the point before the length would
            // go past the end.
            for (const size_t cut : {text.size(), size_t{8}, size_t{3}}) {
                const std::string line = prefix + text.substr(0, cut);
                int32_t general = -1, pointed = -1;
                const bool whole = ReadWholeFixedInt(line, first, 9, general);
                // The extra brackets keep the comma between the template arguments from splitting
                // the macro's arguments.
                EXPECT_EQ((ReadPointedFixedInt<9, 3>(line, first, pointed)), whole) << line;
                EXPECT_EQ(pointed, general) << line;
                // Set back before the second reader runs, or the result of the first would hide
                // that the second wrote nothing.
                pointed = -1;
                EXPECT_EQ((ReadPointedFixedInt<9, 1>(line, first, pointed)), whole) << line;
                EXPECT_EQ(pointed, general) << line;
            }
        }
        for (const std::string text : elevens) {
            for (const size_t cut : {text.size(), size_t{10}}) {
                // The two blanks keep the line long enough. A text cut to ten characters thus
                // gives a full field with a blank last column, the opposite case to the short
                // lines above.
                const std::string line = prefix + text.substr(0, cut) + "  ";
                double general = -1.0, pointed = -1.0;
                const bool whole = ReadWholeFixedNumber(line, first, 11, general);
                EXPECT_EQ((ReadPointedFixedNumber<11, 3>(line, first, pointed)), whole) << line;
                EXPECT_EQ(pointed, general) << line;
            }
        }
    }
}

// The same for the magnitude fields read as ParseFixedInt reads them:
// blanks count as zeros, the first other character ends the number.
TEST(FixedColumns, PointedParseAgreesWithTheGeneralOne)
{
    // There is no failure to report here, just a number. "1 . 5" reads as 1005 with its blanks as
    // zeros, "15,00" stops at the comma and gives 15, and "-0.12" gives 0.
    const char* const fives[] = {"15.00",
                                 " 3.34",
                                 " 0.15",
                                 "     ",
                                 "-0.12",
                                 " 0.1-",
                                 "1 . 5",
                                 "15,00",
                                 "15.0/",
                                 "15.0:",
                                 "1.500",
                                 "15..0",
                                 "  .  ",
                                 "\xff"
                                 "5.00",
                                 " 9.9x",
                                 "99.99"};
    for (const std::string& prefix : {std::string("a"), std::string(8, ' ')}) {
        const int32_t first = static_cast<int32_t>(prefix.size()) + 1;
        for (const std::string text : fives)
            for (const size_t cut : {text.size(), size_t{4}, size_t{1}}) {
                // Columns missing after the cut count as blanks, hence as zeros: "15.00" cut to
                // its first character reads as 10000. The quick reader must give the same and not
                // stop at the end of the line.
                const std::string line = prefix + text.substr(0, cut);
                EXPECT_EQ((ParsePointedFixedInt<5, 2>(line, first)), ParseFixedInt(line, first, 5)) << line;
            }
    }
}

TEST(TextReader, LinesAcrossTheBufferAndTheirEnds)
{
    TTempFolder folder;
    // 712 lines of 92 bytes, then a CR as the last byte of the first 64 KiB
    // read and its LF as the first of the next: one line end. A line longer
    // than the limit comes in pieces; the last line has no end.
    std::string text;
    std::vector<std::string> want;
    for (int i = 0; i < 712; ++i) {
        want.push_back(std::string(90, static_cast<char>('0' + i % 10)));
        text += want.back() + "\r\n";
    }
    want.push_back(std::string(31, 'c'));
    text += want.back() + "\r";
    // 712 x 92 = 65504, and 31 characters with a CR make it 65536. If this did not hold, the CR
    // and its LF would fall into one block and the case would go untested.
    ASSERT_EQ(text.size(), 65536u);
    // The first LF completes the CR before it and must not give an empty line. The two LFs after
    // "second" do give one, and the CR after "fourth" ends a line by itself.
    text += "\nsecond\n\nfourth\r" + std::string(TTextReader::kMaxLine + 10, 'b') + "\nlast";
    for (const std::string line : {"second", "", "fourth"})
        want.push_back(line);
    // The long line comes as a full piece of kMaxLine characters and then the ten left over, with
    // nothing lost between them.
    want.push_back(std::string(TTextReader::kMaxLine, 'b'));
    want.push_back(std::string(10, 'b'));
    want.push_back("last");

    TTextReader reader;
    ASSERT_TRUE(reader.Open(folder.Write("t.txt", text)));
    std::vector<std::string> lines;
    // A view owns no text, so the loop copies each line into the vector before asking for the
    // next.
    std::string_view line;
    while (reader.NextLine(line))
        lines.emplace_back(line);
    EXPECT_EQ(lines, want);
    // Asking again after the end is allowed and stays false, as it does on a closed reader. A
    // folder and a missing file are both refused by Open.
    EXPECT_FALSE(reader.NextLine(line));
    reader.Close();
    EXPECT_FALSE(reader.NextLine(line));
    EXPECT_FALSE(reader.Open(folder.Path()));
    EXPECT_FALSE(reader.Open(folder / "missing"));
}

} // namespace minor_planet_files_test
} // namespace ov
