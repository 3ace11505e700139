/*
 * Runs TCameraInterface against small plug-in libraries that log the calls they get, so that a log
 * string can be compared with the calls an operation should make. A test copies a library into a
 * temporary folder, binds it, empties the log, uses the driver and takes the log again. One
 * library offers the current entry points and another the older ones, and the same driver
 * operations must work through either. The remaining tests cover the size stamp in image buffers,
 * the conversion of times, and dark subtraction.
 */
#include "devices/TCameraInterface.h"

#include "core/devices/PluginTestSupport.h"
#include "devices/CameraBuffers.h"
#include "platform/Clock.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <vector>

namespace ov {
namespace {

using platform::test::TTempFolder;
using test::InstallFile;
using test::IsLoaded;
using test::TakeFakeCalls;

// A fresh copy of each fake plug-in per test, so every test starts from the
// plug-in's initial state.
class CameraInterface : public ::testing::Test
{
protected:
    std::string Install(const char* source, const std::string& name, mode_t mode = 0755)
    {
        return InstallFile(folder_, source, name, mode);
    }
    // Loads the full fake as d64_full.so and clears its log.
    void LoadFull()
    {
        path_ = Install(ORVETICA_TEST_FAKE_CAMERA_FULL, "d64_full.so");
        ASSERT_TRUE(driver_.LoadPlugin(folder_.Path(), "d64_full.so"));
        TakeFakeCalls(path_);
    }
    void LoadOld()
    {
        path_ = Install(ORVETICA_TEST_FAKE_CAMERA_OLD, "d64_old.so");
        ASSERT_TRUE(driver_.LoadPlugin(folder_.Path(), "d64_old.so"));
        TakeFakeCalls(path_);
    }
    // Taking the log also empties it, so each check sees just the calls since the one before.
    std::string Calls() { return TakeFakeCalls(path_); }

    // One operation on the driver, with its own checks, and the calls it
    // makes of the plug-in.
    struct TOperationCase
    {
        const char* what;
        std::function<void(TCameraInterface&)> call;
        const char* calls;
    };
    // The cases share one driver and run in order, so state set by an early one lasts into the
    // later ones. An empty calls string requires that the plug-in was not called.
    template <size_t N> void RunOperations(const TOperationCase (&cases)[N])
    {
        for (const TOperationCase& c : cases) {
            c.call(driver_);
            EXPECT_EQ(Calls(), c.calls) << c.what;
        }
    }

    // Members are destroyed in reverse order, so the driver goes before the folder that holds its
    // loaded library. Keep this order.
    TTempFolder folder_;
    TCameraInterface driver_;
    std::string path_;
};

TEST_F(CameraInterface, BindingOfEachKindOfPlugin)
{
    struct Case
    {
        const char* source;
        const char* name;
        mode_t mode;
        bool binds;
        int32_t family;
        bool secondary;
    };
    const Case cases[] = {
        {ORVETICA_TEST_FAKE_CAMERA_FULL, "d64_full.so", 0755, true, 4, true},
        {ORVETICA_TEST_FAKE_CAMERA_OLD, "d64_old.so", 0755, true, 4, true},
        {ORVETICA_TEST_FAKE_CAMERA_GETFAMILY, "d64_family.so", 0755, true, 5, true},
        // A required export missing: refused, and the library is gone again.
        {ORVETICA_TEST_FAKE_CAMERA_NO_READLINE, "d64_noline.so", 0755, false, 0, false},
        // Anyone in the group could have replaced it.
        {ORVETICA_TEST_FAKE_CAMERA_FULL, "d64_shared.so", 0775, false, 0, false},
    };
    // A refused library must leave no trace: not loaded, not initialized, family 0. Secondary is
    // already true after binding alone, before Initialize has been called. Finalize is also run on
    // the refused ones, where it has nothing to unload.
    for (const Case& c : cases) {
        const std::string path = Install(c.source, c.name, c.mode);
        TCameraInterface driver;
        EXPECT_EQ(driver.LoadPlugin(folder_.Path(), c.name), c.binds) << c.name;
        EXPECT_EQ(IsLoaded(path), c.binds) << c.name;
        EXPECT_EQ(driver.IsInitialized(), c.binds) << c.name;
        EXPECT_EQ(driver.GetFamily(), c.family) << c.name;
        EXPECT_EQ(driver.IsSecondary(), c.secondary) << c.name;
        driver.Finalize();
        EXPECT_FALSE(IsLoaded(path)) << c.name;
        EXPECT_FALSE(driver.IsInitialized()) << c.name;
    }
}

TEST_F(CameraInterface, NamesOutsideTheFolderAreRefused)
{
    Install(ORVETICA_TEST_FAKE_CAMERA_FULL, "d64_full.so");
    // A valid library lies in the folder, so a loader that stripped directories from the name
    // would wrongly succeed with the first two.
    for (const char* name : {"../d64_full.so", "sub/d64_full.so", "", "d64_missing.so"})
        EXPECT_FALSE(driver_.LoadPlugin(folder_.Path(), name)) << name;
    EXPECT_FALSE(driver_.LoadPlugin("relative/folder", "d64_full.so"));
}

TEST_F(CameraInterface, EachOperationCallsItsEntryPoint)
{
    LoadFull();
    // Times, temperatures, gain and offset are handed over as whole thousandths: 2.5 s becomes
    // 2500 and -10.0 becomes -10000, while 0.0004 s gives 0. The cooler's second value is rounded
    // to a whole number, 55.5 to 56. The last argument of WindowMode picks the entry point, 0 for
    // windowmode and 1 for guidewindowmode. IsSecondary is answered from the driver's own state,
    // hence the empty log.
    const TOperationCase cases[] = {
        {"initialize", [](TCameraInterface& d) { EXPECT_TRUE(d.Initialize(77, 906, true)); },
         "secondary(1) initialize(77) guiversion(906)"},
        {"dialog", [](TCameraInterface& d) { EXPECT_EQ(d.ShowDialog(1), 11); }, "showdialog(1)"},
        {"ok", [](TCameraInterface& d) { EXPECT_TRUE(d.GetOK()); }, "getok"},
        {"title", [](TCameraInterface& d) { EXPECT_EQ(d.GetTitle(), "Fake Camera \xC2\xB0"); }, "gettitle"},
        {"window 0", [](TCameraInterface& d) { d.WindowMode(100, 200, 5000, 3000, 1, 0); },
         "windowmode(100,200,5000,3000,1)"},
        {"window 1", [](TCameraInterface& d) { d.WindowMode(1, 2, 3, 4, 2, 1); },
         "guidewindowmode(1,2,3,4,2)"},
        {"move", [](TCameraInterface& d) { EXPECT_TRUE(d.ModifyWindow(-1, 1, 0, 0)); },
         "modifywindow(-1,1,0,0,0)"},
        {"start", [](TCameraInterface& d) { EXPECT_TRUE(d.StartExposure(2.5, 1)); }, "startexposure(2500,1)"},
        {"start short", [](TCameraInterface& d) { EXPECT_TRUE(d.StartExposure(0.0004, 0)); },
         "startexposure(0,0)"},
        {"exposing", [](TCameraInterface& d) { EXPECT_FALSE(d.IsExposing()); }, "exposing"},
        {"end", [](TCameraInterface& d) { d.EndExposure(); }, "endexposure"},
        {"download", [](TCameraInterface& d) { d.StartDownload(); }, "startdownload"},
        {"stop", [](TCameraInterface& d) { EXPECT_EQ(d.StopExposure(), 1); }, "stopexposure"},
        {"width", [](TCameraInterface& d) { EXPECT_EQ(d.GetWidth(0), 5); }, "getwidth(0)"},
        {"height", [](TCameraInterface& d) { EXPECT_EQ(d.GetHeight(1), 0); }, "getheight(1)"},
        {"cooler", [](TCameraInterface& d) { d.SetTemperature(-10.0, 55.5); }, "settemperature(-10000,56)"},
        {"temperature", [](TCameraInterface& d) { EXPECT_DOUBLE_EQ(d.GetTemperature(), -12.345); },
         "gettemperature"},
        {"statistics", [](TCameraInterface& d) { EXPECT_EQ(d.GetStatistics(), "-12.3\xC2\xB0  40%"); },
         "getstatistics"},
        {"family", [](TCameraInterface& d) { EXPECT_TRUE(d.IsColor()); }, "getinfo"},
        {"secondary", [](TCameraInterface& d) { EXPECT_TRUE(d.IsSecondary()); }, ""},
        {"extension", [](TCameraInterface& d) { EXPECT_EQ(d.ExtCommand(1, 0), 1); }, "extcommand(1,0)"},
        {"relay name",
         [](TCameraInterface& d) {
             const TRelayReply reply = d.TelescopeRelay(1, 0);
             EXPECT_EQ(reply.Text, "Fake relays");
             EXPECT_NE(reply.Value, 0);
         },
         "telescope(1,0)"},
        {"relay move", [](TCameraInterface& d) { EXPECT_EQ(d.TelescopeRelay(6, 250).Value, 6250); },
         "telescope(6,250)"},
        {"wheel", [](TCameraInterface& d) { EXPECT_EQ(d.FilterWheelRelay(0, 0).Value, 5); },
         "filterwheel(0,0)"},
        {"start time", [](TCameraInterface& d) { EXPECT_DOUBLE_EQ(d.LastStartJD(), 60000.25); },
         "laststartjdmod"},
        {"gain", [](TCameraInterface& d) { EXPECT_DOUBLE_EQ(d.GetGain(), 12.5); }, "getgain"},
        {"offset", [](TCameraInterface& d) { EXPECT_DOUBLE_EQ(d.GetOffset(), 300.0); }, "getoffset"},
        {"set gain", [](TCameraInterface& d) { d.SetGain(1.5); }, "setgain(1500)"},
        {"set offset", [](TCameraInterface& d) { d.SetOffset(2.0); }, "setoffset(2000)"},
    };
    RunOperations(cases);
    driver_.Finalize();
    EXPECT_FALSE(IsLoaded(path_));
}

TEST_F(CameraInterface, OlderPluginFillsTheSameOperations)
{
    LoadOld();
    // CameraMode has to come before Initialize, and the 906 has no entry point to go to. Both
    // windows end in the same Subframe call. A move is split into one MoveFrame per axis,
    // horizontal first: 3 left, 4 right, 1 up, 2 down; steps of 2 are dropped but still answer
    // true. Operations without an older counterpart return 0 or nothing and leave the log empty.
    const TOperationCase cases[] = {
        {"initialize", [](TCameraInterface& d) { EXPECT_TRUE(d.Initialize(5, 906, false)); },
         "CameraMode(0) Initialize(5)"},
        {"dialog", [](TCameraInterface& d) { d.ShowDialog(0); }, "SetupCCD(0)"},
        {"window 0", [](TCameraInterface& d) { d.WindowMode(0, 0, 3000, 2000, 0, 0); },
         "Subframe(0,0,3000,2000,0)"},
        {"window 1", [](TCameraInterface& d) { d.WindowMode(0, 0, 3000, 2000, 0, 1); },
         "Subframe(0,0,3000,2000,0)"},
        {"left and up", [](TCameraInterface& d) { EXPECT_TRUE(d.ModifyWindow(-1, 1, 0, 0)); },
         "MoveFrame(3) MoveFrame(1)"},
        {"right and down", [](TCameraInterface& d) { EXPECT_TRUE(d.ModifyWindow(1, -1, 0, 0)); },
         "MoveFrame(4) MoveFrame(2)"},
        {"only unit steps", [](TCameraInterface& d) { EXPECT_TRUE(d.ModifyWindow(2, -2, 0, 0)); }, ""},
        {"colour", [](TCameraInterface& d) { EXPECT_EQ(d.GetFamily(), 4); }, "IsColor"},
        {"title", [](TCameraInterface& d) { EXPECT_EQ(d.GetTitle(), "Old Camera"); }, "GetName"},
        {"statistics", [](TCameraInterface& d) { EXPECT_EQ(d.GetStatistics(), "old statistics"); },
         "GetInfo"},
        {"stop", [](TCameraInterface& d) { d.StopExposure(); }, "InterruptExposure"},
        {"no end call", [](TCameraInterface& d) { d.EndExposure(); }, ""},
        {"no relays", [](TCameraInterface& d) { EXPECT_EQ(d.TelescopeRelay(0, 0).Value, 0); }, ""},
        {"no extension", [](TCameraInterface& d) { EXPECT_EQ(d.ExtCommand(1, 0), 0); }, ""},
        {"no gain", [](TCameraInterface& d) { EXPECT_EQ(d.GetGain(), 0.0); }, ""},
        {"no start time", [](TCameraInterface& d) { EXPECT_EQ(d.LastStartJD(), 0.0); }, ""},
    };
    RunOperations(cases);
}

TEST_F(CameraInterface, ModesOfTheCurrentInterface)
{
    LoadFull();
    TBinningData data;
    driver_.GetModes(data);
    // Hints are fetched together with the modes, one for each of the three, and kept, so Hint can
    // answer later; index 3 is past the end and gives an empty string. getinfo is needed because
    // the family decides about binning names.
    EXPECT_EQ(Calls(), "getmodes getfocusmodes getinfo gethint(0) gethint(1) gethint(2)");
    // Names end at the first null pointer.
    EXPECT_EQ(data.ModeCount, 3);
    EXPECT_EQ(data.ModeNames[2], "Mode C");
    EXPECT_EQ(data.ModeNames[4], "");
    EXPECT_EQ(data.FocusModeCount, 2);
    EXPECT_EQ(data.BinningCount, 0); // family 4 has no binning names
    EXPECT_EQ(driver_.Hint(1), "hint 1");
    EXPECT_EQ(driver_.Hint(3), "");

    struct Case
    {
        int32_t family;
        int32_t binningCount;
    };
    // The same data is filled again in each round, so names from the round before must be cleared:
    // family 5 with two binnings follows family 1 with three, and its third name has to be empty.
    // ExtCommand(94, n) makes the plug-in report family n.
    for (const Case c : {Case{1, 3}, Case{5, 2}, Case{8, 3}, Case{2, 0}, Case{3, 0}, Case{7, 0}}) {
        driver_.ExtCommand(94, c.family);
        driver_.GetModes(data);
        EXPECT_EQ(data.BinningCount, c.binningCount) << c.family;
        EXPECT_EQ(data.BinningNames[0], c.binningCount > 0 ? "1 x 1" : "") << c.family;
        EXPECT_EQ(data.BinningNames[2], c.binningCount > 2 ? "3 x 3" : "") << c.family;
        EXPECT_EQ(driver_.IsFamily3or7(), c.family == 3 || c.family == 7);
    }
    // Initialize forgets the hints.
    driver_.Initialize(0, 906, false);
    EXPECT_EQ(driver_.Hint(0), "");
}

TEST_F(CameraInterface, ModesOfTheOlderInterfaceAreItsBinnings)
{
    LoadOld();
    TBinningData data;
    driver_.GetModes(data);
    // BinningCount takes the place of the mode list, and the second pass over the names comes
    // where the current interface asks for hints. No call stands for the two focus modes, so the
    // driver supplies that count itself.
    EXPECT_EQ(Calls(), "BinningCount BinningName(0) BinningName(1) IsColor BinningName(0) BinningName(1)");
    EXPECT_EQ(data.ModeCount, 2);
    EXPECT_EQ(data.ModeNames[0], "1x1");
    EXPECT_EQ(data.ModeNames[1], "2x2");
    EXPECT_EQ(data.FocusModeCount, 2);
    EXPECT_EQ(data.BinningCount, 0);
}

TEST_F(CameraInterface, WholeImageReadIsStamped)
{
    LoadFull();
    driver_.WindowMode(0, 0, 4000, 3000, 0, 0);
    std::vector<uint16_t> buffer(12, 0);
    EXPECT_TRUE(driver_.ReadImage(4, 3, buffer));
    EXPECT_EQ(Calls(), "windowmode(0,0,4000,3000,0) getblockmode readimage");
    // The fake sizes its image by the stamp.
    EXPECT_EQ(buffer, (std::vector<uint16_t>{1, 2, 3, 4, 101, 102, 103, 104, 201, 202, 203, 204}));
    // A buffer smaller than the image is not handed to the driver.
    std::vector<uint16_t> small(11, 0);
    EXPECT_FALSE(driver_.ReadImage(4, 3, small));
    // The size is checked before the plug-in is called, 11 against 4 * 3 = 12, so not even
    // getblockmode is logged.
    EXPECT_EQ(Calls(), "");
}

TEST_F(CameraInterface, LineModeStoresTheFirstLineAtTheBottom)
{
    LoadFull();
    // After this command the plug-in no longer answers as one that delivers whole images, and the
    // driver fetches line by line.
    driver_.ExtCommand(93, 0);
    driver_.WindowMode(0, 0, 4000, 3000, 0, 0);
    driver_.StartDownload();
    TakeFakeCalls(path_);
    std::vector<uint16_t> buffer(12, 0);
    EXPECT_TRUE(driver_.ReadImage(4, 3, buffer));
    EXPECT_EQ(Calls(), "getblockmode readline readline readline");
    // Line k goes to row height - 1 - k: the first line, 1 to 4, starts at index 2 * 4 = 8, and
    // the last one at 0.
    EXPECT_EQ(buffer, (std::vector<uint16_t>{201, 202, 203, 204, 101, 102, 103, 104, 1, 2, 3, 4}));
}

TEST_F(CameraInterface, FastAndGuideExposuresIntoAStampedBuffer)
{
    LoadFull();
    std::vector<uint16_t> buffer(6, 0);
    // ReadImage stamps the buffer itself, while for these calls the caller does it. The image
    // overwrites the stamp, so it has to be set again before the next exposure.
    StampImageBufferHeader(buffer, 3, 2);
    EXPECT_TRUE(driver_.FastExposure(0.1, 1, buffer));
    EXPECT_EQ(buffer, (std::vector<uint16_t>{7, 8, 9, 107, 108, 109}));
    EXPECT_FALSE(driver_.TakeFastError());
    StampImageBufferHeader(buffer, 3, 2);
    EXPECT_TRUE(driver_.GuideExposure(2.5, 0, buffer));
    EXPECT_EQ(buffer[0], 9);
    EXPECT_EQ(Calls(), "fastexposure(100,1) autoguideexposure(2500,0)");

    driver_.ExtCommand(95, 0);
    EXPECT_FALSE(driver_.FastExposure(0.1, 1, buffer));
    EXPECT_TRUE(driver_.TakeFastError());
    // Taking the error also clears it. An empty buffer counts as a failed exposure and raises it
    // again.
    EXPECT_FALSE(driver_.TakeFastError());
    EXPECT_FALSE(driver_.FastExposure(0.1, 1, {}));
    EXPECT_TRUE(driver_.TakeFastError());
}

TEST_F(CameraInterface, FastExposureStartedWithoutWaiting)
{
    LoadFull();
    std::vector<uint16_t> buffer(6, 0);
    StampImageBufferHeader(buffer, 3, 2);
    EXPECT_TRUE(driver_.StartFastExposureAsync(0.25, 1, buffer));
    EXPECT_FALSE(driver_.TakeFastError());
    EXPECT_TRUE(driver_.FinishFastExposure(buffer));
    EXPECT_FALSE(driver_.FinishFastExposure({}));
    // The log has one read and one enddownload, so the finish with an empty buffer made no calls
    // of its own. The last pixel, row 1 and column 2, is 103.
    EXPECT_EQ(Calls(), "startexposure(250,1) startdownload readimage enddownload");
    EXPECT_EQ(buffer[5], 103);
}

TEST_F(CameraInterface, OlderPluginTakesFastExposuresAsLongOnes)
{
    // Replaces the real clock so that waiting takes no time and its length can be read. It is a
    // local, so the global pointer must be reset before the body ends.
    platform::TManualClock clock;
    platform::SetClock(&clock);
    LoadOld();
    driver_.WindowMode(0, 0, 2000, 2000, 0, 0);
    TakeFakeCalls(path_);
    std::vector<uint16_t> buffer(4, 0);
    EXPECT_TRUE(driver_.FastExposure(0.5, 1, buffer));
    platform::SetClock(nullptr);
    // Without a fast entry point the driver builds the exposure from the ordinary calls and polls
    // until the third IsExposing says no; 490 + 10 + 10 is the 510 ms below.
    EXPECT_EQ(Calls(),
              "StartExposure(500,1) IsExposing IsExposing IsExposing StartDownload ReadImage EndDownload");
    // Slept the time minus 10 ms, then twice 10 ms while it still exposed.
    EXPECT_EQ(clock.Ms(), 510u);
    EXPECT_EQ(buffer, (std::vector<uint16_t>{1, 2, 101, 102}));
}

TEST_F(CameraInterface, EmptyTableAnswersNeutrally)
{
    std::vector<uint16_t> buffer(4, 0);
    // No plug-in is loaded, so the operations must return false, zero or an empty text on their
    // own instead of calling through an entry that is not there. Finalize must also work with
    // nothing loaded.
    EXPECT_FALSE(driver_.IsInitialized());
    EXPECT_FALSE(driver_.Initialize(0, 906, false));
    EXPECT_FALSE(driver_.GetOK());
    EXPECT_EQ(driver_.GetTitle(), "");
    EXPECT_FALSE(driver_.StartExposure(1.0, 1));
    EXPECT_FALSE(driver_.ReadImage(2, 2, buffer));
    EXPECT_FALSE(driver_.ModifyWindow(1, 0, 0, 0));
    EXPECT_FALSE(driver_.FastExposure(1.0, 1, buffer));
    EXPECT_EQ(driver_.GetFamily(), 0);
    EXPECT_FALSE(driver_.IsSecondary());
    driver_.Finalize();
}

TEST(CameraInterfaceUnits, SecondsBecomeMillisecondsInSinglePrecision)
{
    struct Case
    {
        double seconds;
        int32_t ms;
    };
    // Negative times pass through. 1e10 s would be 1e13 ms, beyond 32 bits, so it is held at
    // 2000000000; NaN compares false with any limit and needs an answer of its own, 0.
    const Case cases[] = {
        {2.5, 2500},       {0.0004, 0},   {1.0, 1000},        {0.001, 1},
        {3600.0, 3600000}, {-1.0, -1000}, {1e10, 2000000000}, {std::numeric_limits<double>::quiet_NaN(), 0}};
    for (const Case& c : cases)
        EXPECT_EQ(SecondsToMs(c.seconds), c.ms) << c.seconds;
}

TEST(CameraBuffers, StampOnlyBuffersOfFourPixelsOrMore)
{
    std::vector<uint16_t> buffer(8, 7);
    // 1 * 3 pixels is below the four words that the stamp needs, so nothing is written, although
    // this buffer would have room.
    StampImageBufferHeader(buffer, 1, 3);
    EXPECT_EQ(buffer, std::vector<uint16_t>(8, 7));
    // Start at -1 to show that a missing stamp sets both to 0 and does not leave them as they
    // were.
    int32_t width = -1;
    int32_t height = -1;
    EXPECT_FALSE(ImageHeaderStamped(buffer, width, height));
    EXPECT_EQ(width, 0);
    EXPECT_EQ(height, 0);

    StampImageBufferHeader(buffer, 2, 2);
    EXPECT_EQ(buffer[2], 0xDEAD);
    EXPECT_EQ(buffer[3], 0xBEEF);
    EXPECT_TRUE(ImageHeaderStamped(buffer, width, height));
    EXPECT_EQ(width, 2);
    EXPECT_EQ(height, 2);

    // Sides are cut to 16 bits.
    StampImageBufferHeader(buffer, 65536 + 3, 5);
    EXPECT_TRUE(ImageHeaderStamped(buffer, width, height));
    EXPECT_EQ(width, 3);
}

TEST(CameraBuffers, DarkSubtractionStopsAtZero)
{
    // 50 - 60 has to give 0; kept in an unsigned 16-bit word it would wrap to 65526 and turn a
    // dark pixel into a bright one.
    std::vector<uint16_t> image{100, 50, 65535, 0};
    const std::vector<uint16_t> dark{40, 60, 1, 0};
    SubtractDarkWords(image, dark);
    EXPECT_EQ(image, (std::vector<uint16_t>{60, 0, 65534, 0}));
}

} // namespace
} // namespace ov
