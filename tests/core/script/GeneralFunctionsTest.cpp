/*
 * Runs short scripts against the astronomy, option, observatory, pause, picker and guide functions
 * and compares printed text, error text and changed options. TGeneralRunner selects the program's
 * built-ins and resets the global options around each test; Numbers and Fixed turn printed values
 * back into doubles for comparisons with a tolerance. Options, dialog hooks, the guide window and
 * the headless flag are shared by the whole process, so a test that sets one also puts it back.
 * The ERFA comparison is built only when ORVETICA_TEST_ERFA is defined.
 */
#include "ScriptHarness.h"

#include "atlas/PlanetSeries.h"
#include "base/TimeUTC.h"
#include "base/options/TOVOptions.h"
#include "core/platform/TempFolder.h"
#include "devicewindows/IFormGUISubGuide.h"
#include "devicewindows/TSubGuideEngine.h"
#include "script/ImageScriptSupport.h"
#include "script/TFAstro.h"
#include "script/TVMExecuter.h"

#if defined(ORVETICA_TEST_ERFA)
#include <erfa.h>
#endif

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace ov::test {
namespace general_functions_test {

constexpr double kPi = 3.14159265358979323846;
// Multiplying turns radians into degrees and dividing turns degrees into radians: 52.5 /
// kDegPerRad is about 0.9163.
constexpr double kDegPerRad = 180.0 / kPi;

// A runner with the program's built-ins and fresh options.
class TGeneralRunner : public TScriptRunner
{
public:
    TGeneralRunner()
    {
        // Tests seed GlobalOptions only after building the runner, since the reset here would wipe
        // values set earlier.
        SetScriptBuiltins(nullptr);
        ResetGlobalOptions();
    }
    // Scripts write to the global options through calls such as "setoption", so the reset keeps
    // those values out of the next test.
    ~TGeneralRunner() { ResetGlobalOptions(); }

    // The numbers a script prints, one a line, with ten decimals.
    std::vector<double> Numbers(const std::string& source)
    {
        // Callers index the result by line, so the script must print one number for each index
        // used. std::stod throws on a line that does not begin with a number.
        std::istringstream lines(Run(source));
        std::vector<double> values;
        for (std::string line; std::getline(lines, line);)
            values.push_back(std::stod(line));
        // Checked after the parse; a script that stops with an error can have printed fewer lines
        // than expected.
        EXPECT_EQ(Error, "") << source;
        return values;
    }
};

// Wraps an expression in a print statement with ten fixed decimals, enough for tolerances down to
// 1e-8. The text ends in a newline, so several results can be joined with "+", each landing on its
// own line.
std::string Fixed(const std::string& expression)
{
    return "print format$(" + expression + ", \"0.0000000000\")\n";
}

TEST(GeneralFunctions, DatesAndTexts)
{
    TGeneralRunner runner;
    // The fraction .3785084 counts from noon, so with half a day added it is .8785084 of a day, or
    // 21:05:03.126. "datetojd" drops the fractions of year and month, 2000.9 and 1.99 becoming
    // 2000 and 1, but keeps that of the day: 1.5 is noon on the first, which gives 2451545.
    // Without an argument "utdatetime" still gives 14 digits.
    EXPECT_EQ(runner.Run("print jdtodate(2451545.0)\nprint jdtodateiso(2460385.3785084)\n"
                         "print utdatetime(2451545.0)\nprint datetojd(2000.9, 1.99, 1.5)\n"
                         "print ra$(5.5) + \"|\" + dec$(-5.5)\nprint len(utdatetime())"),
              "2000 01 01  12 00 00\n2024-03-15T21:05:03.126\n20000101120000\n2451545\n"
              "05 30 00.0|-05 30 00\n14");
    EXPECT_EQ(runner.Error, "");
    // The script function has the opposite sign to LocalUTCOffset: where that returns 2, "ltbias"
    // must give -2.
    EXPECT_NEAR(runner.Numbers(Fixed("ltbias()"))[0], -LocalUTCOffset(), 1e-9);
}

#if defined(ORVETICA_TEST_ERFA)

// Sidereal time, horizon coordinates, separations and precession as ERFA
// computes them, through scripts; RA in hours in and out.
TEST(GeneralFunctions, AstronomyAgreesWithErfa)
{
    TGeneralRunner runner;
    const double jd = 2451545.0 + 1234.375;
    const double lon = -71.25, lat = 42.5;
    // std::to_string writes six decimals, so the inputs have short fractions: -71.25 and
    // 2452779.375 reach the script without loss.
    const std::string args = std::to_string(lon) + ", " + std::to_string(jd);
    const std::vector<double> st =
        runner.Numbers(Fixed("sideraltime(" + args + ")") + Fixed("sideraltime(0, 2451545.0)") +
                       Fixed("hourangle(3.5, " + args + ")"));
    // ERFA takes a date as two parts that it adds; the whole date goes in the first and zero in
    // the second. The result is in radians.
    const double gmst = eraGmst82(jd, 0.0);
    // East longitude is positive and is added to Greenwich time. std::fmod keeps the sign of its
    // first operand, so 10 - 71.25 = -61.25 degrees must be raised by 360 to 298.75 before the
    // division by 15.
    double lst = std::fmod(gmst * kDegPerRad + lon, 360.0);
    if (lst < 0) lst += 360.0;
    EXPECT_NEAR(st[0], lst / 15.0, 2e-6);
    EXPECT_NEAR(st[1], eraGmst82(2451545.0, 0.0) * 12.0 / kPi, 2e-6);
    // The hour angle is folded into -12 to 12: a sidereal time of 20 h gives 16.5, which becomes
    // -7.5.
    double ha = lst / 15.0 - 3.5;
    if (ha > 12) ha -= 24;
    if (ha < -12) ha += 24;
    EXPECT_NEAR(st[2], ha, 2e-6);

    // Azimuth from north through east.
    const std::vector<double> hor =
        runner.Numbers("az, alt = equattoaltaz(3.5, 20.25, " + std::to_string(lon) + ", " +
                       std::to_string(lat) + ", " + std::to_string(jd) + ")\n" + Fixed("az") + Fixed("alt") +
                       "ra, dec = altaztoequat(az, alt, " + std::to_string(lon) + ", " + std::to_string(lat) +
                       ", " + std::to_string(jd) + ")\n" + Fixed("ra") + Fixed("dec"));
    double az = 0, el = 0;
    // ERFA wants the hour angle in radians; 52.5 degrees is the right ascension of 3.5 h times 15.
    eraHd2ae((lst - 52.5) / kDegPerRad, 20.25 / kDegPerRad, lat / kDegPerRad, &az, &el);
    EXPECT_NEAR(hor[0], az * kDegPerRad, 1e-6);
    EXPECT_NEAR(hor[1], el * kDegPerRad, 1e-6);
    // These two come from feeding the script's own azimuth and altitude back through
    // "altaztoequat", so they must return the starting 3.5 h and 20.25 degrees.
    EXPECT_NEAR(hor[2], 3.5, 1e-8);
    EXPECT_NEAR(hor[3], 20.25, 1e-7);

    // The two positions lie on both sides of 0 h: 1.5 h is 22.5 degrees and 23.75 h is 356.25,
    // only 26.25 degrees apart in right ascension. A plain difference without wrapping would be
    // 333.75.
    const std::vector<double> sep = runner.Numbers(Fixed("distanceequat(1.5, 10, 23.75, -40.5)"));
    EXPECT_NEAR(sep[0],
                eraSeps(22.5 / kDegPerRad, 10 / kDegPerRad, 356.25 / kDegPerRad, -40.5 / kDegPerRad) *
                    kDegPerRad,
                1e-8);

    // IAU 1976 precession between two epochs.
    const double from = 2451545.0 - 36525.0, to = 2451545.0 + 5000.0;
    const std::vector<double> prec =
        runner.Numbers("ra, dec = precession(" + std::to_string(from) + ", " + std::to_string(to) +
                       ", 18.5, 62.25)\n" + Fixed("ra") + Fixed("dec"));
    double zeta = 0, z = 0, theta = 0, r[3][3], p[3], q[3], a = 0, d = 0;
    eraPrec76(from, 0.0, to, 0.0, &zeta, &z, &theta);
    // Starts from the identity matrix. Each rotation is applied on top of the earlier ones, and
    // rotations do not commute, so the order -zeta, theta, -z has to stay.
    eraIr(r);
    eraRz(-zeta, r);
    eraRy(theta, r);
    eraRz(-z, r);
    eraS2c(18.5 * 15.0 / kDegPerRad, 62.25 / kDegPerRad, p);
    eraRxp(r, p, q);
    eraC2s(q, &a, &d);
    // eraC2s gives the angle between -pi and pi, so a right ascension near 18.5 h comes out
    // negative; eraAnp brings it into 0 to 2 pi before the conversion to hours.
    EXPECT_NEAR(prec[0], eraAnp(a) * kDegPerRad / 15.0, 1e-7);
    EXPECT_NEAR(prec[1], d * kDegPerRad, 1e-6);
}

#endif

TEST(GeneralFunctions, SunAndMoon)
{
    const std::string series = std::string(ORVETICA_RESOURCES) + "/ephemerides";
    ResetPlanetSeries(series);
    // Ends the test at once when the series cannot be loaded, since the positions below are
    // computed from it.
    ASSERT_TRUE(LoadPlanetSeries());
    TGeneralRunner runner;
    // The Sun at the 2000 March equinox stands near RA 0, Dec 0.
    const std::vector<double> sun =
        runner.Numbers("ra, dec = sunradec(2451623.8)\n" + Fixed("ra") + Fixed("dec") +
                       Fixed("distancefromsun(ra, dec, 2451623.8)"));
    // Right ascension wraps at 24 h, so 23.99 is as close to zero as 0.01. The limit of 0.02 h is
    // 0.3 degrees.
    EXPECT_LT(std::min(sun[0], 24.0 - sun[0]), 0.02);
    EXPECT_NEAR(sun[1], 0.0, 0.1);
    EXPECT_NEAR(sun[2], 0.0, 1e-6);
    // Without a date the distance is now's: it matches the one at jd()
    // within the Moon's motion of a moment and differs from another date's.
    const std::vector<double> moon =
        runner.Numbers("ra, dec = moonradec(jd())\n" + Fixed("distancefrommoon(ra, dec)") +
                       Fixed("distancefrommoon(ra, dec, jd() - 3)") + Fixed("distancefromsun(0, 0)"));
    // The Moon moves about half a degree an hour, so 0.01 degrees leaves roughly a minute between
    // the two readings of the clock. In three days it moves well over 30 degrees, far beyond the
    // 20 asked for next.
    EXPECT_LT(moon[0], 0.01);
    EXPECT_GT(moon[1], 20.0);
    ResetPlanetSeries(series);
}

// Each call of the table is one line of a fresh run: output and error.
TEST(GeneralFunctions, EdgeCases)
{
    platform::test::TTempFolder folder;
    {
        // The inner block closes the stream, so the text is on disk before a script opens it.
        std::ofstream obs(folder.Path() + "/home.ini");
        obs << "[ObservatoryOptions]\nLat=47.25\nSNGain=1.5\nSNReadout=9\nSNDarkCurrent=0.25\n";
    }
    // The backslash is there to be taken as a folder separator; a script string keeps it as an
    // ordinary character.
    const std::string backslashed = folder.Path() + "\\home.ini";
    struct TCase
    {
        std::string Source;
        std::string Output;
        std::string Error;
    };
    // Some expected values worked out: 05 35 17 is 5 + 35/60 + 17/3600 = 5.58806 hours, and -05 23
    // 28 is -5.39111 degrees. Text without "|" and coordinates gives -1 for both. "guidera"
    // answers False because no guide window is open, while "other" is no known option. A file name
    // without folder or extension is looked up in the observatory folder with ".txt" added. The
    // button box takes at most 12 captions, so the thirteenth is a parameter error.
    const std::vector<TCase> cases = {
        {"print setoption(\"GuideInvRA\", 0); setoption(\"guideinvdec\", \"false\")", "True True", ""},
        {"print setoption(\"guidera\", 1); setoption(\"platesolveov9\", 1); setoption(\"other\", 1)",
         "False True False", ""},
        {"print setoption(\"jpegcompression\", \"250x\"); setoption(\"guidedec-\", \"\")", "True True", ""},
        {"print getoption(\"PLATESOLVESTARS\") + \"|\" + getoption(\"x\") + \"|\"", "42||", ""},
        {"ra, dec = stringtoradec(\"M 42|05 35 17 -05 23 28\")\nprint format$(ra, \"0.00000\"); "
         "format$(dec, \"0.00000\")",
         "5.58806 -5.39111", ""},
        {"ra, dec = stringtoradec(\"M 42\")\nprint ra; dec", "-1 -1", ""},
        {"print stringtofilename(\"NGC 7000|20 58 47 +44 19 48\")", "NGC_7000", ""},
        {"print objectcoordinates(\"no such thing\"); objectmagnitude(\"no such thing\")", "-1 99", ""},
        {"print objectname(\"1234 Nowhere\")", "1234 Nowhere", ""},
        {"x = sideraltime(-200, 2451545.0)\nprint x >= 0 and x < 24", "True", ""},
        {"setstaraperture(1.5, 30, 99.5)\nsetcamerasn(2, 7, 0.5)", "", ""},
        {"print observatory.open(\"" + backslashed + "\"); observatory.latitude()", "True 47.25", ""},
        {"print observatory.open(\"nothere\")", "",
         "File not found: " + GlobalOptions.ObservatoryDir() + "nothere.txt - Line 1"},
        {"print inputbutton(\"q\", \"a\", \"b\", \"c\", \"d\", \"e\", \"f\", \"g\", \"h\", \"i\", \"j\", "
         "\"k\", \"l\")",
         "", ""},
        {"print inputbutton(\"q\", \"a\", \"b\", \"c\", \"d\", \"e\", \"f\", \"g\", \"h\", \"i\", \"j\", "
         "\"k\", \"l\", \"m\")",
         "", "Wrong function parameters - Line 1"},
        {"print inputbutton(\"q\", 1)", "", "Wrong function parameters - Line 1"},
        {"print inputbutton(\"q\")", "", "Wrong function parameters - Line 1"},
        {"print test$array()", "{ st0 st1 st2 st3 st4 }", ""},
        {"print keyboardctrl()", "False", ""},
        {"print preprocessing(\"no such session.txt\")", "0", ""},
        {"print 1\nscript.stop()\nprint 2", "1", ""},
    };
    for (const TCase& c : cases) {
        TGeneralRunner runner;
        // Set after the runner's reset, which would otherwise wipe it; "getoption" reads this 42
        // back as PLATESOLVESTARS.
        GlobalOptions.Debug.LastStarsPlateSolve = 42;
        // With this on, opening an observatory file also carries its readout noise into the star
        // options, checked further down.
        GlobalOptions.Stars.StarSNFromObservatory = true;
        std::vector<size_t> shown;
        // Stands in for the button dialog and notes how many captions each call brought. The empty
        // answer is what the script prints.
        ScriptAstroHooks().InputButton = [&](const std::string&, const std::vector<std::string>& captions) {
            shown.push_back(captions.size());
            return std::string();
        };
        EXPECT_EQ(runner.Run(c.Source), c.Output) << c.Source;
        EXPECT_EQ(runner.Error, c.Error) << c.Source;
        // The hook is global and refers to the local "shown", so it must be removed before this
        // round of the loop ends.
        ScriptAstroHooks().InputButton = nullptr;
        // Only the case with 12 captions passes both conditions; the refused calls expect an
        // error. One entry of 12 means the box was shown once with all its captions.
        if (c.Source.starts_with("print inputbutton") && c.Error.empty()) {
            EXPECT_EQ(shown, std::vector<size_t>{12});
        }
        if (c.Source.starts_with("print setoption(\"GuideInvRA\"")) {
            // The RA switch drives the X pair and the Dec switch the Y pair. The number 0 turns X
            // off, but the text "false" leaves Y on; it is not read as a boolean.
            EXPECT_FALSE(GlobalOptions.Guide.InvX1 || GlobalOptions.Guide.InvX2);
            EXPECT_TRUE(GlobalOptions.Guide.InvY1 && GlobalOptions.Guide.InvY2);
        }
        if (c.Source.starts_with("print setoption(\"jpeg")) {
            // The digits in front of "250x" are read as 250 and then held at the upper limit of
            // 100.
            EXPECT_EQ(GlobalOptions.Files.JpegCompress, 100);
            EXPECT_TRUE(GlobalOptions.Guide.EnableDecSouth);
        }
        if (c.Source.starts_with("setstaraperture")) {
            // The stored sizes are not the arguments: 1.5, 30 and 99.5 arrive as 3, 20 and 99. The
            // readout value 7 is the second argument of "setcamerasn".
            EXPECT_EQ(GlobalOptions.Stars.D_APE, 3);
            EXPECT_EQ(GlobalOptions.Stars.R_GAP, 20);
            EXPECT_EQ(GlobalOptions.Stars.R_BKG, 99);
            EXPECT_EQ(GlobalOptions.Stars.SNReadout, 7.0);
        }
        // The slash picks the case with the full path and leaves out "nothere", which fails before
        // any value is loaded.
        if (c.Source.starts_with("print observatory.open(\"/")) {
            EXPECT_EQ(GlobalOptions.Observatory.SNReadout, 9.0);
            EXPECT_EQ(GlobalOptions.Stars.SNReadout, 9.0);
            EXPECT_EQ(GlobalOptions.Observatory.Lon, -10.0); // a key the file does not name
        }
    }
}

TEST(GeneralFunctions, ObservatoryFileWithoutFolderComesFromTheObservatoryFolder)
{
    TGeneralRunner runner;
    // The script passes the bare name, so the function has to add both the folder and ".txt" to
    // reach this file.
    const std::string path = GlobalOptions.ObservatoryDir() + "scripttesthome.txt";
    {
        std::ofstream obs(path);
        obs << "[ObservatoryOptions]\nLon=12.5\n";
    }
    EXPECT_EQ(runner.Run("print observatory.open(\"scripttesthome\"); observatory.longitude()"), "True 12.5");
    EXPECT_EQ(runner.Error, "");
    // The file lies in the program's observatory folder, not in a temporary one, so the test
    // deletes it itself.
    std::remove(path.c_str());
}

TEST(GeneralFunctions, ScriptPauseHasNoUpperLimit)
{
    TGeneralRunner runner;
    runner.Run("script.pause(3e9)");
    EXPECT_EQ(runner.Script.GetState(), ssTimedWait);
    // The argument is in seconds and the deadline in milliseconds; 3e9 s is held at 2e9 ms ahead.
    EXPECT_DOUBLE_EQ(runner.Script.Executer.Deadline, static_cast<double>(runner.Clock.TickCount64()) + 2e9);
    // The same length given to "wait" does not suspend the script; the call returns and the script
    // ends.
    runner.Run("wait(3e9)");
    EXPECT_EQ(runner.Script.GetState(), ssStopped);
    const uint64_t start = runner.Clock.TickCount64();
    runner.Run("script.pause(0.5)\nscript.pause(-1)");
    EXPECT_EQ(runner.Script.GetState(), ssStopped);
    // Half a second passes on the runner's clock within the run, and the negative pause adds
    // nothing to it.
    EXPECT_EQ(runner.Clock.TickCount64() - start, 500u);
}

// The subframe guide window's axis boxes, as "setoption" switches them.
class TGuideWindow final : public IFormGUISubGuide
{
public:
    // Registers itself as the global guide window; the destructor takes the pointer back so that
    // nothing reaches a destroyed object.
    TGuideWindow() { SetFormGUISubGuide(this); }
    ~TGuideWindow() override { SetFormGUISubGuide(nullptr); }
    void SetCameraMode(int32_t, int32_t, double, double, double, double, int32_t, const TBWImage*) override {}
    int32_t GuideState() const override { return 0; }
    void Tick() override {}
    void CancelPending() override {}
    void EnableGuideAxis(int32_t axis, bool on) override
    {
        // Writes a switch as axis number and sign: turning axis 1 off becomes "1-".
        Clicks.push_back(std::to_string(axis) + (on ? "+" : "-"));
    }

    std::vector<std::string> Clicks;
};

TEST(GeneralFunctions, GuideOptionsReachTheOpenGuideWindow)
{
    TGeneralRunner runner;
    TGuideWindow window;
    // The window is registered here, but WindowOpen still has to be set before "guidera" is
    // accepted.
    EXPECT_EQ(runner.Run("print setoption(\"guidera\", 0)"), "False"); // shown flag not set
    window.WindowOpen = true;
    EXPECT_EQ(runner.Run("print setoption(\"guidera\", 0); setoption(\"GuideDec+\", 0); "
                         "setoption(\"guidedec-\", 1)"),
              "True True True");
    // "guidera", "guidedec+" and "guidedec-" reach the window as axes 0, 1 and 2, in the order of
    // the calls.
    EXPECT_EQ(window.Clicks, (std::vector<std::string>{"0-", "1-", "2+"}));
    // The two Dec switches are kept in the options as well as sent to the window.
    EXPECT_FALSE(GlobalOptions.Guide.EnableDecNorth);
    EXPECT_TRUE(GlobalOptions.Guide.EnableDecSouth);
}

// The subframe guide window's engine takes the axes and shows them again.
TEST(GeneralFunctions, GuideOptionsReachTheSubframeGuideEngine)
{
    TGeneralRunner runner;
    TSubGuideEngine engine(runner.Clock);
    int32_t shown = 0;
    // Counts how often the engine asks for its axis boxes to be shown again.
    engine.OnAxes = [&] { ++shown; };
    engine.AxisRA = engine.AxisDn = engine.AxisDs = true;
    engine.WindowOpen = true;
    SetFormGUISubGuide(&engine);
    EXPECT_EQ(runner.Run("print setoption(\"guidera\", 0); setoption(\"guidedec-\", \"0\")"), "True True");
    // Done before the engine goes out of scope, because the global pointer does not own it.
    SetFormGUISubGuide(nullptr);
    EXPECT_FALSE(engine.AxisRA);
    // No call named the north axis, so it must keep its value while its two neighbours change.
    EXPECT_TRUE(engine.AxisDn);
    EXPECT_FALSE(engine.AxisDs);
    // One notice for each of the two accepted calls; the text "0" switches off just as the number
    // does.
    EXPECT_EQ(shown, 2);
}

// With windows the pickers answer the person's choice, and a cancelled one
// lets the script go on with nothing.
TEST(GeneralFunctions, PickersAnswerTheChoice)
{
    TGeneralRunner runner;
    using TFileAnswer = vcl::TRecordingUiServices::TFileAnswer;
    // Answers are used up in order, one for each file dialog; the folder dialog has its own queue.
    // The third, std::nullopt, is a cancelled dialog and makes "selectfile" return an empty text,
    // printed as "[]".
    runner.Ui.FileAnswers.push_back(TFileAnswer{{"/data/m31.fit"}});
    runner.Ui.FileAnswers.push_back(TFileAnswer{{"/data/a.fit", "/data/b.fit"}});
    runner.Ui.FileAnswers.push_back(std::nullopt);
    runner.Ui.FolderAnswers.push_back("/data/night");
    EXPECT_EQ(runner.Run("print selectfile(\"/data\", \"*.fit\")\nprint selectfiles(\"/data\", \"*.fit\")\n"
                         "print \"[\" + selectfile(\"\", \"*.fit\") + \"]\"\n"
                         "print selectdir(\"/data\", \"Pick\")"),
              "/data/m31.fit\n{ /data/a.fit /data/b.fit }\n[]\n/data/night");
    EXPECT_EQ(runner.Error, "");
    ASSERT_EQ(runner.Ui.FileDialogs.size(), 3u);
    // The second dialog belongs to "selectfiles", which must let several files be picked.
    EXPECT_TRUE(runner.Ui.FileDialogs[1].Params.MultiSelect);
    ASSERT_EQ(runner.Ui.FolderDialogs.size(), 1u);
    EXPECT_EQ(runner.Ui.FolderDialogs[0].Title, "Pick");
}

// Without windows the button box is refused like every modal form; what has
// no window to show answers as closed.
TEST(GeneralFunctions, HeadlessRuns)
{
    TGeneralRunner runner;
    // Sets a flag for the whole process through the returned reference; the last line of the test
    // turns it off again for later tests.
    ScriptRunsHeadless() = true;
    runner.Run("print inputbutton(\"q\", \"a\")");
    EXPECT_EQ(runner.Error, "Not available in headless mode: inputbutton - Line 1");
    for (const std::string name : {"selectfile", "selectfiles", "selectdir"}) {
        runner.Run("x = " + name + "(\"\", \"*.fit\")");
        EXPECT_EQ(runner.Error, "Not available in headless mode: " + name + " - Line 1");
    }
    // The refusal has to come before a dialog is opened, so none may have been recorded.
    EXPECT_TRUE(runner.Ui.FileDialogs.empty());
    EXPECT_TRUE(runner.Ui.FolderDialogs.empty());
    EXPECT_EQ(runner.Run("output.setlines(5)\nprint keyboardctrl()"), "False");
    EXPECT_EQ(runner.Error, "");
    ScriptRunsHeadless() = false;
}

} // namespace general_functions_test
} // namespace ov::test
