/*
 * Checks telescope mount drivers by the exact bytes and modem line changes they produce, and by
 * the virtual millisecond of each. The two coordinate tests call plain functions; the others open
 * a driver on the fixture's pseudo-terminal and compare its traffic with a trace. Traces add up
 * from the start of a test, and writes made at the same virtual moment merge into one entry, so
 * back-to-back commands show as one string. A scripted reply has to be queued before the driver
 * call that asks for it, and replies are matched in the order they were queued.
 */
#include "devices/RelayBoxDrivers.h"
#include "devices/TCgeTE.h"
#include "devices/TSXAdOpTE.h"

#include "core/devices/SerialTestSupport.h"

#include <gtest/gtest.h>

namespace ov {
namespace {

using test::MountFixture;
using TTrace = std::vector<std::pair<uint32_t, std::string>>;

// Takes the bytes as numbers because many commands hold zeros, at which a string built from a
// plain literal would end.
std::string Bytes(std::initializer_list<int> values)
{
    std::string s;
    for (int v : values)
        s.push_back(static_cast<char>(v));
    return s;
}

TEST(CgeCoordinates, FormatsOfTheThreeModels)
{
    // Format 0 scales a full turn to 16777215 and appends 00. Dec 45 gives 45/360 * 16777215 =
    // 2097151.9, rounded to 200000 hex, hence 20000000. A negative Dec wraps first: -45 becomes
    // 315, which gives DFFFFF and so DFFFFF00.
    const struct
    {
        char Letter;
        double Ra, Dec;
        int32_t Format;
        std::string Text;
    } cases[] = {
        {'r', 12.0, 45.0, 0, "r80000000,20000000"},
        {'r', 12.0, 45.0, 1, "R8000,2000"},
        {'s', 12.0, 45.0, 2, Bytes({'S', 0x80, 0x00, 0x20, 0x00})},
        {'r', 0.0, -45.0, 0, "r00000000,DFFFFF00"},
        {'s', 24.0, -0.0001, 1, "SFFFF,FFFF"},
        {'r', 6.0, 90.0, 0, "r40000000,40000000"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(FormatCgeCoordinates(c.Letter, c.Ra, c.Dec, c.Format), c.Text) << c.Text;
}

TEST(CgeCoordinates, RepliesReadBackWithinTheResolution)
{
    // Format 2 is four raw bytes with no terminator, so both three bytes and five are refused. The
    // text formats need the closing # and fields of full width.
    const struct
    {
        std::string Reply;
        int32_t Format;
        bool Ok;
        double Ra, Dec;
    } cases[] = {
        {"80000000,20000000#", 0, true, 11.9999993, 45.0000027},
        {"80000000,DFFFFF00#", 0, true, 11.9999993, -45.0000027},
        {"8000,2000#", 1, true, 11.9999993, 45.0000027},
        {Bytes({0x80, 0x00, 0x20, 0x00}), 2, true, 11.9999993, 45.0000027},
        {Bytes({0x80, 0x00, 0x20}), 2, false, 0, 0},
        {Bytes({0x80, 0x00, 0x20, 0x00, '#'}), 2, false, 0, 0},
        {"80000000,2000000#", 0, false, 0, 0},   // 17 characters, the second field short
        {"8000000G,20000000#", 0, false, 0, 0},  // not hexadecimal
        {"8000,20000000,0000#", 0, false, 0, 0}, // comma before position 9
        {"80000000", 1, false, 0, 0},
        {"", 0, false, 0, 0},
    };
    for (const auto& c : cases) {
        // Starting from -1 shows that a refused reply sets both results to 0 and does not leave
        // them as they were.
        double ra = -1, dec = -1;
        EXPECT_EQ(ParseCgeCoordinates(c.Reply, c.Format, ra, dec), c.Ok) << c.Reply;
        EXPECT_NEAR(ra, c.Ra, 1e-7) << c.Reply;
        EXPECT_NEAR(dec, c.Dec, 1e-7) << c.Reply;
    }
    for (double ra : {0.5, 7.25, 18.999}) {
        for (double dec : {-89.5, -12.3456, 0.0, 33.3}) {
            double r = 0, d = 0;
            // A reply looks like a command without its leading letter and with # at the end, so
            // the formatter's own text can be read back. The error allowed is one step of the
            // 24-bit scale.
            std::string text = FormatCgeCoordinates('e', ra, dec, 0).substr(1) + "#";
            ASSERT_TRUE(ParseCgeCoordinates(text, 0, r, d));
            EXPECT_NEAR(r, ra, 24.0 / 16777215);
            EXPECT_NEAR(d, dec, 360.0 / 16777215);
        }
    }
}

using SerialMountDrivers = MountFixture;

// The two axes start 40 ms apart, run for 500 ms and stop 100 ms apart: 200, 240, 740, 840. A
// duration of -1 returns at once and leaves the axis running, so the southward start shares the
// 840 entry with the stop before it and the first stop of StopAll.
TEST_F(SerialMountDrivers, CgeSynScanDiagonalAndStop)
{
    GlobalOptions.Telescope.CGEModel = 3;
    TCgeTE driver;
    ASSERT_TRUE(driver.Connect(kPtyPort, true, false));
    EXPECT_TRUE(driver.SynScan);
    EXPECT_EQ(driver.CoordinateFormat, 0);
    EXPECT_EQ(Elapsed(), 200u);
    driver.MoveNorthWest(500);
    driver.SetGuideRate(3);
    driver.MoveSouth(-1);
    driver.StopAll();
    EXPECT_EQ(Trace(), (TTrace{{200, Bytes({0x50, 2, 16, 37, 1, 0, 0, 0})},
                               {240, Bytes({0x50, 2, 17, 36, 1, 0, 0, 0})},
                               {740, Bytes({0x50, 3, 16, 6, 0, 0, 0, 0})},
                               {840, Bytes({0x50, 3, 17, 6, 0,    0, 0,  0, 0x50, 2, 17, 37,
                                            6,    0, 0,  0, 0x50, 3, 16, 6, 0,    0, 0,  0})},
                               {940, Bytes({0x50, 3, 17, 6, 0, 0, 0, 0})}}));
    EXPECT_TRUE(driver.Can(0));
    EXPECT_FALSE(driver.Can(1));
    EXPECT_TRUE(driver.Can(4));
    EXPECT_FALSE(driver.Can(5));
}

// Without SynScan there are no pauses between commands, so all that follows the 100 ms move lands
// at 300. A stop is the start command with rate 0. Guide rate 4 sends rate byte 9, while 7 sends
// 1.
TEST_F(SerialMountDrivers, CgeAxisMovesStopTheirAxis)
{
    TCgeTE driver;
    ASSERT_TRUE(driver.Connect(kPtyPort, true, false));
    driver.SetGuideRate(4);
    driver.MoveEast(100);
    driver.SetGuideRate(7);
    driver.MoveNorthEast(0);
    EXPECT_EQ(Trace(), (TTrace{{200, Bytes({0x50, 2, 16, 36, 9, 0, 0, 0})},
                               {300, Bytes({0x50, 2, 16,   36, 0,    0,  0,  0,  0x50, 2, 16,   36, 1,  0,
                                            0,    0, 0x50, 2,  17,   36, 1,  0,  0,    0, 0x50, 2,  16, 36,
                                            0,    0, 0,    0,  0x50, 2,  17, 36, 0,    0, 0,    0})}}));
}

TEST_F(SerialMountDrivers, CgeGotoSyncAndCoordinates)
{
    TCgeTE driver;
    ASSERT_TRUE(driver.Connect(kPtyPort, true, false));
    // No goto has set a target yet, so this sync sends nothing: the expected text begins with the
    // three e requests.
    driver.SyncToTarget();
    double ra = 0, dec = 0;
    device.Answer("e", "80000000,20000000#", 60);
    ASSERT_TRUE(driver.ReadRaDec(ra, dec));
    EXPECT_NEAR(ra, 12.0, 1e-6);
    device.Answer("e", "garbage#");
    EXPECT_FALSE(driver.ReadRaDec(ra, dec));
    EXPECT_FALSE(driver.ReadRaDec(ra, dec)); // no answer at all
    device.Answer("r80000000,20000000", "#");
    EXPECT_TRUE(driver.Goto(12.0, 45.0));
    // Nothing is queued for this second goto, so the command goes out but counts as refused
    // without its # reply.
    EXPECT_FALSE(driver.Goto(12.0, 45.0));
    device.Answer("L", "1#");
    EXPECT_TRUE(driver.IsSlewing());
    device.Answer("L", "0#");
    EXPECT_FALSE(driver.IsSlewing());
    // Now the sync sends the coordinates of the last goto, under the letter s.
    driver.SyncToTarget();
    driver.AbortSlew();
    const std::string sent = device.Received(clock.Ms());
    EXPECT_EQ(sent, "eeer80000000,20000000r80000000,20000000LLs80000000,20000000M");
}

TEST_F(SerialMountDrivers, CgeRawFormatAsksOnceAndAlwaysAcceptsAGoto)
{
    GlobalOptions.Telescope.CGEModel = 2;
    TCgeTE driver;
    ASSERT_TRUE(driver.Connect(kPtyPort, true, false));
    EXPECT_TRUE(driver.Goto(12.0, 45.0));
    // These bytes come unasked. IsSlewing sends no request in this format, as the bytes received
    // at the end show.
    device.Send("xx@x");
    EXPECT_TRUE(driver.IsSlewing());
    EXPECT_FALSE(driver.IsSlewing());
    // Leftover input must be dropped before the request, or it would be taken for part of the
    // four-byte reply, which has no mark to find its start by.
    device.Send("stale");
    device.Answer("E", Bytes({0x80, 0x00, 0x20, 0x00}), 20);
    double ra = 0, dec = 0;
    ASSERT_TRUE(driver.ReadRaDec(ra, dec));
    EXPECT_NEAR(dec, 45.0, 1e-5);
    EXPECT_EQ(device.Received(clock.Ms()), "?" + Bytes({'R', 0x80, 0x00, 0x20, 0x00}) + "E");
}

// Each direction is one bit: west 1, south 2, north 4, east 8. South-east is therefore 10,
// north-west 5 and south-west 3, and 0 releases all. Each box disconnects before the next
// connects, since they share one port, and the last trace still holds the bytes of the earlier
// ones.
TEST_F(SerialMountDrivers, RelayBoxesWriteTheirBytesAtTheirSpeed)
{
    TCb300TE cookbook;
    ASSERT_TRUE(cookbook.Connect(kPtyPort, true, false));
    EXPECT_EQ(cookbook.SerialPort.ActualBaud(), 300u);
    cookbook.MoveSouthEast(200);
    cookbook.MoveWest(-1);
    cookbook.StopAll();
    EXPECT_EQ(Trace(), (TTrace{{0, Bytes({10})}, {200, Bytes({0, 1, 0})}}));
    cookbook.Disconnect();

    TCb9600TE fast;
    ASSERT_TRUE(fast.Connect(kPtyPort, true, false));
    EXPECT_EQ(fast.SerialPort.ActualBaud(), 9600u);
    fast.MoveNorthWest(0);
    fast.Disconnect();

    TStarlightTE starlight;
    ASSERT_TRUE(starlight.Connect(kPtyPort, false, false));
    EXPECT_EQ(starlight.SerialPort.ActualBaud(), 9600u);
    starlight.MoveSouthWest(50);
    EXPECT_EQ(Trace(), (TTrace{{0, Bytes({10})},
                               {200, Bytes({0, 1, 0, 5, 0})},
                               {3200, "\r\r\x80"},
                               {3450, Bytes({1, 0})},
                               {3500, Bytes({3})},
                               {3550, Bytes({0})}}));
}

// Each stop code is its start code plus one: 164 ends with 165, 168 with 169, 170 with 171.
// StopAll sends all four stop codes, even 167, whose direction was never started.
TEST_F(SerialMountDrivers, MtsDiagonalsAndTheStopOfAHeldMove)
{
    TMtsTE driver;
    ASSERT_TRUE(driver.Connect(kPtyPort, true, false));
    driver.MoveNorthEast(100);
    driver.MoveWest(-1);
    driver.StopAll();
    EXPECT_EQ(Trace(), (TTrace{{0, Bytes({164, 168})}, {100, Bytes({169, 165, 170, 171, 169, 165, 167})}}));
}

// DTR rises 20 ms before the pulse train and RTS 20 ms after it; they fall in the opposite order.
TEST_F(SerialMountDrivers, VerbPulsesAndTheirLines)
{
    TVerbTE driver;
    ASSERT_TRUE(driver.Connect(kPtyPort, true, false));
    lines.Events.clear();
    driver.MoveSouthWest(-1);
    driver.StopAll();
    EXPECT_EQ(Trace(), (TTrace{{20, "UU"}}));
    EXPECT_EQ(LineTrace(), (TTrace{{0, "DTR 1"}, {40, "RTS 1"}, {40, "RTS 0"}, {60, "DTR 0"}}));

    // Pulses are the low stretches of a serial frame, start bit included: U makes five, @ two and
    // 0x80 one. Nine is thus U@@, 5 + 2 + 2.
    const std::pair<int32_t, std::string> trains[] = {{10, "UU"}, {9, "U@@"},  {8, "U@\x80"}, {6, "U\x80"},
                                                      {4, "@@"},  {1, "\x80"}, {2, "@"},      {5, "U"}};
    for (const auto& [n, text] : trains) {
        const size_t before = device.Received(clock.Ms()).size();
        driver.SendVerbPulses(n);
        EXPECT_EQ(device.Received(clock.Ms()).substr(before), text) << n;
    }
}

// West is DTR and east is RTS. North and south have no line, so MoveNorth only lets its 300 ms
// pass and MoveSouthWest switches DTR alone.
TEST_F(SerialMountDrivers, VssiMovesOnTheModemLinesOnly)
{
    TVssiTE driver;
    ASSERT_TRUE(driver.Connect(kPtyPort, true, false));
    EXPECT_FALSE(lines.Dtr);
    EXPECT_FALSE(lines.Rts);
    lines.Events.clear();
    driver.MoveNorth(300);
    EXPECT_EQ(Elapsed(), 300u);
    EXPECT_TRUE(lines.Events.empty());
    driver.MoveSouthWest(100);
    driver.MoveEast(-1);
    driver.StopAll();
    EXPECT_EQ(LineTrace(),
              (TTrace{{300, "DTR 1"}, {400, "DTR 0"}, {400, "RTS 1"}, {400, "RTS 0"}, {400, "DTR 0"}}));
    EXPECT_TRUE(device.Received(clock.Ms()).empty());
}

// Steps add up in X and are reported in fiftieths: -5 for the held west move gives -0.1, then +1
// and +2 leave -2, or -0.04. A zero duration sends nothing.
TEST_F(SerialMountDrivers, ActiveOpticsStepsBumpsAndCentres)
{
    TSXAdOpTE driver;
    device.Answer("X", "Y");
    ASSERT_TRUE(driver.Connect(kPtyPort, true, false));
    EXPECT_TRUE(ui.Boxes.empty());
    EXPECT_TRUE(driver.Can(5));
    EXPECT_FALSE(driver.Can(0));
    driver.MoveWest(-1);
    double x = 0, y = 0;
    ASSERT_TRUE(driver.AOPosition(x, y));
    EXPECT_DOUBLE_EQ(x, -0.1);
    EXPECT_DOUBLE_EQ(y, 0.0);
    driver.MoveEast(10);
    driver.MoveNorthEast(50);
    driver.MoveSouth(0);
    // The flag serves one move and is then cleared. A bump sends the duration divided by ten, 1500
    // as 00150, and leaves the tracked position as it was.
    driver.BumpMove = true;
    driver.MoveNorth(1500);
    EXPECT_FALSE(driver.BumpMove);
    EXPECT_EQ(Trace(), (TTrace{{0, "X"},
                               {500, "GW00005"},
                               {550, "GT00001"},
                               {600, "GN00002"},
                               {650, "GT00002"},
                               {700, "MN00150"}}));
    EXPECT_EQ(Elapsed(), 700u);
    ASSERT_TRUE(driver.AOPosition(x, y));
    EXPECT_DOUBLE_EQ(x, -0.04);
    EXPECT_DOUBLE_EQ(y, 0.04);

    // X stops at -70, and the reported position is held to -1.0 although -70/50 would be -1.4.
    for (int i = 0; i < 3; ++i)
        driver.MoveSouthWest(5000);
    EXPECT_EQ(driver.X, -70);
    ASSERT_TRUE(driver.AOPosition(x, y));
    EXPECT_DOUBLE_EQ(x, -1.0);
    EXPECT_DOUBLE_EQ(y, -1.0);

    // The first answer is not K, so centring reports failure after 900 ms even though a K follows
    // at 650. X returns to 0 all the same.
    device.Answer("R", {{350, "busy"}, {650, "K"}});
    const uint32_t before = Elapsed();
    EXPECT_FALSE(driver.AOCenter(true));
    EXPECT_EQ(Elapsed() - before, 900u);
    EXPECT_EQ(driver.X, 0);
    device.Answer("K", "K", 100);
    EXPECT_TRUE(driver.AOCenter(false));
}

// Silence brings a warning box, yet Connect still succeeds. Connecting also clears a bump left
// pending.
TEST_F(SerialMountDrivers, ActiveOpticsWarnsWhenTheUnitIsSilent)
{
    TSXAdOpTE driver;
    driver.BumpMove = true;
    ASSERT_TRUE(driver.Connect(kPtyPort, true, false));
    EXPECT_FALSE(driver.BumpMove);
    ASSERT_EQ(ui.Boxes.size(), 1u);
    EXPECT_EQ(ui.Boxes[0].Caption, "AO");
    EXPECT_EQ(ui.Boxes[0].Text, "Active Optics not recognized");
    driver.BumpMove = true;
    // 9000 / 10 would be 900, but a bump is capped at 700.
    driver.MoveNorth(9000);
    driver.MoveWest(1); // count 1, the minimum
    EXPECT_EQ(device.Received(clock.Ms()), "XMN00700GW00001");
}

TEST_F(SerialMountDrivers, EveryDriverFailsOnAMissingPort)
{
    TCgeTE cge;
    TCb300TE cookbook;
    TMtsTE mts;
    TVssiTE vssi;
    TVerbTE verb;
    TSXAdOpTE ao;
    TTelescope* drivers[] = {&cge, &cookbook, &mts, &vssi, &verb, &ao};
    // The fixture resolves only port 3, so port 1 has no path. Each failed connection shows one
    // box, six in all.
    for (TTelescope* driver : drivers)
        EXPECT_FALSE(driver->Connect(1, true, false));
    EXPECT_EQ(ui.Boxes.size(), 6u);
}

} // namespace
} // namespace ov
