/*
 * Runs short scripts that call the atlas functions and checks the printed output, the error text
 * and what the calls left behind. Each test goes through Run, which executes a source text and
 * stores its error. Registering the fixture's fake window with SetFormChart is what makes the
 * atlas count as open; until then most of the functions tried answer with an error. The window,
 * the options, the headless flag, the loaded orbits and the planetary series are global, so they
 * are put back after each test.
 */
#include "ScriptHarness.h"

#include "core/atlas/OrbitFileLines.h"
#include "core/platform/TempFolder.h"

#include "app/commands/TOVMaster.h"
#include "astrometry/TSkyProvider.h"
#include "atlas/PlanetSeries.h"
#include "atlas/TAChart.h"
#include "atlas/TAtlasEngine.h"
#include "atlas/TMinorPlanets.h"
#include "atlas/TMinorPlanetsProvider.h"
#include "base/TimeUTC.h"
#include "base/options/TOVOptions.h"
#include "documents/forms/IFormChart.h"
#include "script/AtlasFamilies.h"
#include "script/BuiltinRegistry.h"
#include "script/ImageScriptSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace ov::test {
namespace atlas_functions_test {

// The names of the atlas functions as their table lists them.
const std::vector<std::string> kAtlasNames = {"atlas.open",
                                              "atlas.createimage",
                                              "atlas.setup",
                                              "atlas.goto",
                                              "atlas.jd",
                                              "atlas.getjd",
                                              "atlas.setjd",
                                              "atlas.openminorplanets",
                                              "atlas.stars.count",
                                              "atlas.stars.ra",
                                              "atlas.stars.dec",
                                              "atlas.stars.mag",
                                              "atlas.stars.bv",
                                              "atlas.stars.name",
                                              "atlas.objects.count",
                                              "atlas.objects.ra",
                                              "atlas.objects.dec",
                                              "atlas.objects.mag",
                                              "atlas.objects.name",
                                              "atlas.objects.type",
                                              "atlas.objects.motion",
                                              "atlas.objects.distance"};

// An atlas window without widgets: lists of stars and objects to read, a
// date, and an engine whose chart the field requests really move and whose
// own listed objects (with the loaded orbits) give the motions.
class TFakeChart : public IFormChart
{
public:
    // Does the real work for field requests and motions. Its ObjectRefs are separate from the
    // Stars and Objects lists below, which only serve counts and items.
    TAtlasEngine Engine;
    std::vector<TSkyItem> Stars;
    std::vector<TSkyItem> Objects;
    double Date = 2451545.0;
    // The flag of the latest ShowField call, which tells atlas.setup (true) from atlas.goto
    // (false).
    bool Resized = false;
    // The date of the latest motion request, kept so that a test can see which date the script
    // function passed on, above all when the script gave none.
    double MotionJD = 0.0;
    int32_t MinorPlanetRequests = 0;

    void PostOverlayImage(TAstroDocument*) override {}
    void DocumentClosing(TAstroDocument*) override {}
    void HideMark() override {}
    void ShowMarkAt(double, double) override {}
    void IdentifyCentreObject() override {}
    void ShowField(double ra, double dec, double size, double angle, bool resize) override
    {
        Resized = resize;
        Engine.ShowField(ra, dec, size, angle);
    }
    int32_t GetStarCount() const override { return static_cast<int32_t>(Stars.size()); }
    bool GetStarItem(int32_t index, TSkyItem& item) const override { return Listed(Stars, index, item); }
    int32_t GetObjectCount() const override { return static_cast<int32_t>(Objects.size()); }
    bool GetObjectItem(int32_t index, TSkyItem& item) const override { return Listed(Objects, index, item); }
    bool GetObjectMotion(int32_t index, double jd, double& rate, double& angle,
                         double& distance) const override
    {
        // The interface makes this method const, but the date has to be recorded. Casting the
        // const away is valid as long as the object itself is not const, as with the fixture's
        // Chart.
        const_cast<TFakeChart*>(this)->MotionJD = jd;
        return Engine.GetObjectMotion(index, jd, rate, angle, distance);
    }
    double GetDate() const override { return Date; }
    void SetDate(double jd) override { Date = jd; }
    bool ShowMinorPlanets() override
    {
        ++MinorPlanetRequests;
        return true;
    }

private:
    // Indices here start at 0, while scripts count from 1. An index outside the list returns false
    // and leaves item untouched.
    static bool Listed(const std::vector<TSkyItem>& list, int32_t index, TSkyItem& item)
    {
        if (index < 0 || index >= static_cast<int32_t>(list.size())) return false;
        item = list[static_cast<size_t>(index)];
        return true;
    }
};

// A catalogue of one galaxy.
class TGalaxyProvider : public TSkyProvider
{
public:
    bool Open() override { return true; }
    bool Close() override { return true; }
    int32_t Query(double, double, double, double, double, std::span<TSkyItemRef>, int32_t, int32_t,
                  int32_t) override
    {
        // Finds nothing in any field: the motion test puts the galaxy into the engine's list by
        // hand, so no query has to deliver it.
        return 0;
    }
    bool GetItem(int32_t index, TSkyItem& item, bool) override
    {
        item.Clear();
        item.RA = 10.68;
        item.Dec = 41.27;
        item.Kind = kSkyKindGalaxy;
        item.Name = "M 31";
        // The item is filled for any index, so only this result tells that index 0 is the one
        // valid entry.
        return index == 0;
    }
};

TSkyItem Item(double ra, double dec, float mag, float bv, int32_t kind, const std::string& name)
{
    TSkyItem item;
    item.RA = ra;
    item.Dec = dec;
    item.Mag = mag;
    item.BV = bv;
    item.Kind = kind;
    item.Name = name;
    return item;
}

// Holds the fake window and the last error. The window is not registered in SetUp, so a test that
// needs an open atlas calls SetFormChart(&Chart) itself, and the others see a closed one.
class AtlasFunctions : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ResetGlobalOptions();
        SetScriptBuiltins(nullptr);
        Chart.Engine.Chart->SetSize(800, 600);
        // The first star has more digits than scripts are given: 12.34567 reads as 12.346 and
        // 0.6544 as 0.654.
        Chart.Stars = {Item(82.5, -5.25, 12.34567f, 0.6544f, kSkyKindStar, "UCAC4 123-456789"),
                       Item(90.0, 10.0, 8.0f, 1.2f, kSkyKindStar, "HIP 1")};
        Chart.Objects = {Item(10.0, 41.0, 3.4f, 0.0f, 1, "M 31"),
                         Item(150.0, 12.0, 14.5f, 0.0f, 7, "(433) Eros")};
    }
    void TearDown() override
    {
        // Chart dies with the fixture, so the global window must be taken back first, or the next
        // test would find an atlas that no longer exists.
        SetFormChart(nullptr);
        ScriptRunsHeadless() = false;
        GlobalMinorPlanets.Clear();
        ResetPlanetSeries();
        ResetGlobalOptions();
    }

    // Runs Source with the program's built-ins; the output, Error the error.
    std::string Run(const std::string& source)
    {
        TScriptRunner runner;
        SetScriptBuiltins(nullptr);
        const std::string output = runner.Run(source);
        Error = runner.Error;
        return output;
    }

    TFakeChart Chart;
    std::string Error;
};

TEST_F(AtlasFunctions, EveryListedNameIsRegisteredAndNothingElse)
{
    const std::set<std::string> listed(kAtlasNames.begin(), kAtlasNames.end());
    // A name entered twice would vanish in the set, so the size is checked before the sets are
    // compared. Set equality then catches missing and surplus names alike.
    EXPECT_EQ(listed.size(), 22u);
    EXPECT_EQ(FamilyNames(kAtlasFunctions), listed);
    for (const std::string& name : kAtlasNames) {
        // Widening character by character is right only because the names are plain ASCII.
        const std::u16string wide(name.begin(), name.end());
        const TBuiltinFunction* function = ResolveBasicFunction(wide);
        ASSERT_NE(function, nullptr) << name;
        EXPECT_EQ(function->Family, ResolveBasicFunction(u"atlas.jd")->Family) << name;
        // The item readers keep the run slice going; nothing else does.
        const bool reader =
            name.find(".stars.") != std::string::npos || name.find(".objects.") != std::string::npos;
        const bool counter =
            name.ends_with(".count") || name.ends_with(".motion") || name.ends_with(".distance");
        // Of the 14 star and object names, the two counts, the motion and the distance are
        // excepted, so ten must have the flag set and the other twelve must not.
        EXPECT_EQ(function->Row->KeepRunning, reader && !counter) << name;
    }
    // The same table entry is found whatever the case of the letters.
    EXPECT_EQ(ResolveBasicFunction(u"ATLAS.Stars.RA"), ResolveBasicFunction(u"atlas.stars.ra"));
}

TEST_F(AtlasFunctions, WithoutTheAtlasOnlyOpenAndTheMinorPlanetsWork)
{
    // The arguments are valid on purpose: a wrong list would be refused earlier with another
    // error, and the missing window would not be tested.
    const char* const calls[] = {"atlas.createimage()",
                                 "atlas.setup(5, 0, 1, 0)",
                                 "atlas.goto(5, 0, 1, 0)",
                                 "atlas.jd()",
                                 "atlas.getjd()",
                                 "atlas.setjd(2451545)",
                                 "atlas.stars.count()",
                                 "atlas.stars.ra(1)",
                                 "atlas.stars.name(1)",
                                 "atlas.objects.count()",
                                 "atlas.objects.type(1)",
                                 "atlas.objects.motion(1)",
                                 "atlas.objects.distance(1)"};
    for (const char* call : calls) {
        Run(std::string("x = ") + call);
        EXPECT_EQ(Error, "Atlas not opened - Line 1") << call;
    }
    // Run without windows, the atlas cannot be opened.
    ScriptRunsHeadless() = true;
    Run("atlas.open()");
    EXPECT_EQ(Error, "Not available in headless mode: atlas.open - Line 1");
    // Wrong argument lists are refused before the window is looked for.
    Run("x = atlas.stars.ra(\"1\")");
    EXPECT_EQ(Error, "Wrong function parameters - Line 1");
}

TEST_F(AtlasFunctions, OpenMinorPlanetsLoadsTheOrbitFilesWithoutTheAtlas)
{
    platform::test::TTempFolder folder;
    GlobalOptions.Atlas.MPCOrbDir = folder.Path() + "/";
    // A folder without orbit files gives False as the function's result, not a script error.
    EXPECT_EQ(Run("print atlas.openminorplanets()"), "False");
    EXPECT_EQ(Error, "");
    {
        std::ofstream file(folder / "MPCORB.DAT");
        file << orbit_lines::MpcOrbLine("00001", " 3.34", " 0.15", "(1)", "Ceres") << "\n"
             << orbit_lines::MpcOrbLine("00433", "10.38", " 0.46", "(433)", "Eros") << "\n";
    }
    EXPECT_EQ(Run("print atlas.openminorplanets()"), "True");
    EXPECT_GE(GlobalMinorPlanets.Count, 2);
    // With the atlas the chart's layer is switched on instead.
    SetFormChart(&Chart);
    EXPECT_EQ(Run("print atlas.openminorplanets()"), "True");
    // Exactly one request: the two earlier runs had no window and loaded from the folder, so they
    // cannot have reached this counter.
    EXPECT_EQ(Chart.MinorPlanetRequests, 1);
}

TEST_F(AtlasFunctions, GotoAndSetupCentreTheChartOnTheField)
{
    SetFormChart(&Chart);
    Run("atlas.goto(5.5, -5, 2, 0)");
    EXPECT_EQ(Error, "");
    double ra = 0.0, dec = 0.0;
    Chart.Engine.Chart->GetCentre(ra, dec);
    // Right ascension is given in hours: 5.5 x 15 = 82.5 degrees. The declination is passed on in
    // degrees.
    EXPECT_NEAR(ra, 82.5, 1e-9);
    EXPECT_NEAR(dec, -5.0, 1e-9);
    // The chart's field is 0.693 times the size given: 2 gives 1.386 here, and 4 gives 2.772
    // below.
    EXPECT_NEAR(Chart.Engine.Chart->Field, 1.386, 1e-9);
    EXPECT_FALSE(Chart.Resized);
    Run("atlas.setup(12, 30, 4, 90)");
    EXPECT_TRUE(Chart.Resized);
    Chart.Engine.Chart->GetCentre(ra, dec);
    EXPECT_NEAR(ra, 180.0, 1e-9);
    EXPECT_NEAR(Chart.Engine.Chart->Field, 2.772, 1e-9);
    // The script's angle is in degrees, the chart's rotation in radians, so 90 becomes pi / 2.
    EXPECT_NEAR(Chart.Engine.Chart->Rotation, std::numbers::pi / 2.0, 1e-6);
}

TEST_F(AtlasFunctions, CreateImageWithTheAtlasOpenIsNoAtlasError)
{
    // No command layer here: nothing is made, and the open atlas is not
    // reported as closed.
    ASSERT_EQ(OVMasterTool, nullptr);
    SetFormChart(&Chart);
    Run("atlas.createimage()");
    EXPECT_EQ(Error, "");
}

TEST_F(AtlasFunctions, TheChartsDate)
{
    SetFormChart(&Chart);
    // Both reading functions must return the date just set. Its fraction of a quarter is exact in
    // binary and its nine digits fit the printed precision, so exact comparison works.
    EXPECT_EQ(Run("atlas.setjd(2460000.25)\nprint atlas.jd(); atlas.getjd()"), "2460000.25 2460000.25");
    EXPECT_EQ(Chart.Date, 2460000.25);
}

TEST_F(AtlasFunctions, StarsAndObjectsAreReadByTheirNumbers)
{
    SetFormChart(&Chart);
    EXPECT_EQ(Run("print atlas.stars.count(); atlas.objects.count()"), "2 2");
    EXPECT_EQ(Run("print atlas.stars.ra(1); atlas.stars.dec(1); atlas.stars.mag(1); atlas.stars.bv(1)"),
              "5.5 -5.25 12.346 0.654");
    // A fractional number is brought to a whole one: 2.4 reads the second star. By the same rule
    // 0.4 becomes 0 below and is out of range.
    EXPECT_EQ(Run("print atlas.stars.name(2.4) + \"|\" + atlas.objects.name(1)"), "HIP 1|M 31");
    EXPECT_EQ(
        Run("print atlas.objects.ra(2); atlas.objects.dec(2); atlas.objects.mag(2); atlas.objects.type(2)"),
        "10 12 14.5 7");
    struct TCase
    {
        std::string Call;
        std::string Error;
    };
    // Numbers run from 1 to the count, here 2, so 0, 3 and -1 must each be refused, with a message
    // that names the list concerned.
    for (const TCase& c : {TCase{"atlas.stars.ra(0)", "star index of out range"},
                           TCase{"atlas.stars.name(3)", "star index of out range"},
                           TCase{"atlas.objects.mag(0.4)", "object index of out range"},
                           TCase{"atlas.objects.type(3)", "object index of out range"},
                           TCase{"atlas.objects.motion(3)", "object index of out range"},
                           TCase{"atlas.objects.distance(-1, 2451545)", "object index of out range"}}) {
        Run("x = " + c.Call);
        EXPECT_EQ(Error, c.Error + " - Line 1") << c.Call;
    }
}

TEST_F(AtlasFunctions, MotionOfMinorBodiesAtTheGivenDateOrNow)
{
    // The chart lists a galaxy and, from the loaded orbits, Eros; the
    // Earth's place comes from the program's planetary series.
    ResetPlanetSeries(std::string(ORVETICA_TEST_DATA) + "/../../resources/ephemerides");
    platform::test::TTempFolder orbits;
    orbits.Write("MPCORB.DAT", orbit_lines::MpcOrbLine("00433", "10.38", " 0.46", "(433)", "Eros") + "\n");
    ASSERT_TRUE(GlobalMinorPlanets.LoadFromFolder(orbits.Path()));
    TGalaxyProvider galaxies;
    TMinorPlanetsProvider minorPlanets(GlobalMinorPlanets);
    // These references must follow the order of Chart.Objects, galaxy first and Eros second: the
    // fake takes counts and items from that list but motions from the engine, with the same index.
    Chart.Engine.ObjectRefs[0].Init(&galaxies, 0);
    Chart.Engine.ObjectRefs[1].Init(&minorPlanets, 0);
    Chart.Engine.ObjectCount = 2;
    SetFormChart(&Chart);

    EXPECT_EQ(Run("r, a = atlas.objects.motion(1)\nprint r; a; atlas.objects.distance(1)"), "0 0 0");
    // Without a date the current time is used. The tolerance of 0.01 day, about 14 minutes, allows
    // for the time between the script's run and this check.
    EXPECT_NEAR(Chart.MotionJD, NowUTCJulian(), 0.01);

    std::istringstream printed(
        Run("r, a = atlas.objects.motion(2, 2460000.5)\nprint r; a; atlas.objects.distance(2, 2460001.5)"));
    EXPECT_EQ(Error, "");
    // The distance call came last, so its own date is the one recorded, not that of the motion
    // call a day earlier.
    EXPECT_EQ(Chart.MotionJD, 2460001.5);
    double rate = 0.0, angle = 0.0, distance = 0.0;
    printed >> rate >> angle >> distance;
    ASSERT_FALSE(printed.fail());
    // Three minutes of the orbit, in arcseconds per minute, and the distance
    // the table leaves after the second date's computation.
    double expectedRate = 0.0, expectedAngle = 0.0;
    // Index 0 is Eros, the only orbit in the file, although the script knows it as object 2 of the
    // chart.
    ASSERT_TRUE(GlobalMinorPlanets.MotionAt(0, 2460000.5, 3.0, expectedRate, expectedAngle));
    EXPECT_GT(expectedRate, 0.0);
    // Printed to ten significant digits.
    EXPECT_NEAR(rate, expectedRate, 1e-8 * expectedRate);
    // Ten significant digits leave at least seven decimals for an angle below 360, so rounding
    // stays well within this tolerance.
    EXPECT_NEAR(angle, expectedAngle, 1e-6);
    EXPECT_GE(angle, 0.0);
    EXPECT_LT(angle, 360.0);
    // This call overwrites expectedRate and expectedAngle as well as LastDistance, so it has to
    // come after the rate and angle checks and before the distance is compared.
    ASSERT_TRUE(GlobalMinorPlanets.MotionAt(0, 2460001.5, 3.0, expectedRate, expectedAngle));
    EXPECT_NEAR(distance, GlobalMinorPlanets.LastDistance, 1e-8);
    EXPECT_GT(distance, 0.1);
}

} // namespace atlas_functions_test
} // namespace ov::test
