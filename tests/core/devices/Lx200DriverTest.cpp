/*
 * Checks the LX200 command texts and the drivers that send them. Two tests compare formatted
 * targets and parsed replies with tables. The others connect a driver to a scripted device whose
 * replies arrive after set delays on a simulated clock, then compare the bytes written, and when,
 * with an expected trace. Tests that are not about connecting go through ConnectQuietly, which
 * marks where their part of the trace begins. The plain, GPS and ETX drivers share the commands
 * that start a move and differ in how they end it or time a guide pulse.
 */
#include "devices/Lx200Texts.h"
#include "devices/TGotoTE.h"

#include "core/devices/SerialTestSupport.h"

#include <gtest/gtest.h>

#include <optional>

namespace ov {
namespace {

using test::MountFixture;
using TTrace = std::vector<std::pair<uint32_t, std::string>>;

// The low form has tenths of a minute and whole arc minutes, the high form whole seconds. Each
// rounds on its own: 23:59:58 is 59.97 minutes and wraps to 00:00.0 in the low form, yet stays
// 23:59:58 in the high one. The minus sign must survive zero degrees: -0.01 degrees is 36 arc
// seconds, written -00*00:36 or, rounded to a whole minute, -00*01.
TEST(Lx200Texts, TargetsRoundAndWrap)
{
    // 57 s is 0.95 of a minute, halfway between 59.9 and 60.0; the low form has to go up and wrap
    // to 00:00.0.
    const double s2357 = 23.0 + 59.0 / 60.0 + 57.0 / 3600.0;
    const struct
    {
        double Ra, Dec;
        const char* Low;
        const char* High;
    } cases[] = {
        {12.5, 45.5, ":Sr 12:30.0#:Sd +45*30#", ":Sr 12:30:00#:Sd +45*30:00#"},
        {12.0 + 34.0 / 60 + 56.0 / 3600, -10.5, ":Sr 12:34.9#:Sd -10*30#", ":Sr 12:34:56#:Sd -10*30:00#"},
        {23.0 + 59.0 / 60 + 58.0 / 3600, 90.0, ":Sr 00:00.0#:Sd +90*00#", ":Sr 23:59:58#:Sd +90*00:00#"},
        {s2357, 89.9999, ":Sr 00:00.0#:Sd +90*00#", ":Sr 23:59:57#:Sd +90*00:00#"},
        {23.0 + 59.0 / 60 + 59.5 / 3600, -90.0, ":Sr 00:00.0#:Sd -90*00#", ":Sr 00:00:00#:Sd -90*00:00#"},
        {0.0, -45.5, ":Sr 00:00.0#:Sd -45*30#", ":Sr 00:00:00#:Sd -45*30:00#"},
        {1.0, -0.004, ":Sr 01:00.0#:Sd -00*00#", ":Sr 01:00:00#:Sd -00*00:14#"},
        {1.0, -0.01, ":Sr 01:00.0#:Sd -00*01#", ":Sr 01:00:00#:Sd -00*00:36#"},
        {1.0, -0.1752, ":Sr 01:00.0#:Sd -00*11#", ":Sr 01:00:00#:Sd -00*10:31#"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(FormatLx200GotoLow(c.Ra, c.Dec), c.Low) << c.Ra << " " << c.Dec;
        EXPECT_EQ(FormatLx200GotoHigh(c.Ra, c.Dec), c.High) << c.Ra << " " << c.Dec;
        EXPECT_EQ(FormatLx200Goto(c.Ra, c.Dec, true), c.High);
    }
}

TEST(Lx200Texts, RepliesParseOnlyWhatTheyHold)
{
    // A reply needs at least 15 characters, and the length of its first part decides whether
    // seconds are expected in the second. 12:34.5 is 12 + 34.5 / 60 = 12.575 h. The degree mark
    // may be * or the byte DF, whose literal is split because a hex escape would swallow the
    // digits 30 behind it. When only the declination is bad, the right ascension already read is
    // kept and the declination is 0.
    const struct
    {
        std::string Reply;
        bool Ok;
        double Ra, Dec;
    } cases[] = {
        {"12:34.5#+45*30#", true, 12.575, 45.5},
        {"12:34:56#-45*30:15#", true, 12.0 + 34.0 / 60 + 56.0 / 3600, -(45.0 + 30.0 / 60 + 15.0 / 3600)},
        {"12:34.5#-45\xDF"
         "30#",
         true, 12.575, -45.5},
        {"12:34.5#+45*30", false, 0.0, 0.0},                              // 14 characters
        {"12:34.5#+45*30#12:34.5#+45*30#", true, 12.575, 45.5},           // a second answer behind the first
        {"12:34:56#-45*30#", false, 12.0 + 34.0 / 60 + 56.0 / 3600, 0.0}, // high, seconds missing
        {"ab:cd.e#+45*30#", false, 0.0, 0.0},
        {"12:34.5#+4x*30#", false, 12.575, 0.0},
        {"", false, 0.0, 0.0},
        // Out of the sky, or separators out of place: nothing is taken.
        {"99:99:99#+45*30:00#", false, 0.0, 0.0},
        {"24:00:00#+45*30:00#", false, 0.0, 0.0},
        {"12:34:56#+95*00:00#", false, 0.0, 0.0},
        {"12:34:56#+90*00:01#", false, 0.0, 0.0},
        {"12:99.5#+45*30#", false, 0.0, 0.0},
        {"12x34:56#+45*30:00#", false, 0.0, 0.0},
        {"12:34:56#+45*30x00#", false, 12.0 + 34.0 / 60 + 56.0 / 3600, 0.0},
        {"12:34:56#x45*30:00#", false, 12.0 + 34.0 / 60 + 56.0 / 3600, 0.0},
        {"12:34:56#+45330:00#", false, 12.0 + 34.0 / 60 + 56.0 / 3600, 0.0},
        {"23:59:59#-90*00:00#", true, 23.0 + 59.0 / 60 + 59.0 / 3600, -90.0},
    };
    for (const auto& c : cases) {
        // Starting from -1 shows that a failed parse still writes both outputs, since the table
        // expects 0 and not -1.
        double ra = -1, dec = -1;
        EXPECT_EQ(ParseLx200RaDec(c.Reply, ra, dec), c.Ok) << c.Reply;
        EXPECT_NEAR(ra, c.Ra, 1e-9) << c.Reply;
        EXPECT_NEAR(dec, c.Dec, 1e-9) << c.Reply;
    }

    // Altitude comes first in the reply, azimuth second, so a bad azimuth leaves the altitude
    // filled in. Seconds are dropped: -05*10:20 reads as -(5 + 10 / 60).
    const struct
    {
        std::string Reply;
        bool Ok;
        double Az, Alt;
    } altaz[] = {
        {"+45*30#123*15#", true, 123.25, 45.5}, {"-05*10:20#123*15:30#", true, 123.25, -(5.0 + 10.0 / 60)},
        {"+45*30#123*15", false, 0.0, 0.0},     {"+45*30#1x3*15#", false, 0.0, 45.5},
        {"+45*30:00#123*1", false, 0.0, 45.5},
    };
    for (const auto& c : altaz) {
        double az = -1, alt = -1;
        EXPECT_EQ(ParseLx200AltAz(c.Reply, az, alt), c.Ok) << c.Reply;
        EXPECT_NEAR(az, c.Az, 1e-9) << c.Reply;
        EXPECT_NEAR(alt, c.Alt, 1e-9) << c.Reply;
    }
}

class Lx200Driver : public MountFixture
{
protected:
    // Connects Driver with an acknowledge and a low-precision azimuth reply,
    // then forgets what was written.
    void ConnectQuietly(TGotoTE& driver)
    {
        // Taken before Connect, whose probes last 950 ms, so the first command a test sends is
        // normally timed at 950.
        startMs_ = Elapsed();
        device.Answer("\x06", "P");
        device.Answer(":GZ#", "123*45#");
        ASSERT_TRUE(driver.Connect(kPtyPort, true, false));
        start_ = Trace().size();
        ASSERT_TRUE(ui.Boxes.empty());
    }
    // What was written after ConnectQuietly, timed from its start.
    TTrace Since()
    {
        // Entries up to start_ belong to connecting and are cut off; the rest are shifted so that
        // tests connecting several drivers in turn can use the same times.
        TTrace all = Trace();
        TTrace since(all.begin() + static_cast<std::ptrdiff_t>(start_), all.end());
        for (auto& entry : since)
            entry.first -= startMs_;
        return since;
    }
    uint32_t SinceMs() const { return Elapsed() - startMs_; }
    size_t start_ = 0;
    uint32_t startMs_ = 0;
};

TEST_F(Lx200Driver, ConnectProbesAndSetsThePrecision)
{
    TLx200TE driver;
    device.Answer("\x06", "P");
    device.Answer(":GZ#", "123*45#");
    ASSERT_TRUE(driver.Connect(kPtyPort, true, false));
    // The probe byte, the guide rate and the azimuth request follow each other 200 ms apart, and
    // another 500 ms pass before Connect returns at 950.
    EXPECT_EQ(Trace(), (TTrace{{50, "\x06"}, {250, "#:RG#"}, {450, ":GZ#"}}));
    EXPECT_EQ(Elapsed(), 950u);
    EXPECT_TRUE(ui.Boxes.empty());
    EXPECT_EQ(driver.SerialPort.ActualBaud(), 9600u);
    EXPECT_FALSE(driver.IsSlewing());
    EXPECT_EQ(driver.StopCommand, "#:Q#");
}

TEST_F(Lx200Driver, WithoutAnAcknowledgeOnlyAnInteractiveConnectWarns)
{
    TLx200TE driver;
    ASSERT_TRUE(driver.Connect(kPtyPort, true, false));
    ASSERT_EQ(ui.Boxes.size(), 1u);
    EXPECT_EQ(ui.Boxes[0].Caption, "Telescope");
    EXPECT_EQ(ui.Boxes[0].Text, "Warning: Original LX200/ETX not recognized");
    driver.Disconnect();
    // A wrong answer and no answer both let the connect succeed. Without the interactive flag no
    // second box appears.
    TLx200TE quiet;
    device.Answer("\x06", "garbage");
    ASSERT_TRUE(quiet.Connect(kPtyPort, false, false));
    EXPECT_EQ(ui.Boxes.size(), 1u);
}

// A reply with seconds counts as high precision, one without as low, and :U# goes out when that
// differs from the option. An empty reply counts as low, so it toggles only when high precision is
// wanted.
TEST_F(Lx200Driver, ThePrecisionIsToggledWhenTheAzimuthReplyDisagrees)
{
    const struct
    {
        bool High;
        std::string Reply;
        bool Toggle;
    } cases[] = {
        {false, "123*45#", false}, {false, "123*45:12#", true},
        {true, "123*45#", true},   {true, "123*45:12#", false},
        {true, "", true},          {false, "", false},
    };
    for (const auto& c : cases) {
        GlobalOptions.Telescope.LX200HighPrecision = c.High;
        TLx200TE driver;
        device.Answer("\x06", "G");
        if (!c.Reply.empty()) device.Answer(":GZ#", c.Reply);
        // The device keeps all it has received from earlier cases, so only the part behind this
        // length belongs to the present connect.
        const size_t before = device.Received(clock.Ms()).size();
        ASSERT_TRUE(driver.Connect(kPtyPort, false, false));
        const std::string sent = device.Received(clock.Ms()).substr(before);
        EXPECT_EQ(sent.ends_with(":U#"), c.Toggle) << c.High << " " << c.Reply;
        driver.Disconnect();
    }
}

TEST_F(Lx200Driver, TheStar2000BoxIsResetFirst)
{
    TLx200TE driver;
    device.Answer("\x06", "A");
    ASSERT_TRUE(driver.Connect(kPtyPort, true, true));
    // With the box, the usual probes start at 3350 instead of 50 and keep their 200 ms spacing.
    // The second string needs its length given, because its zero byte would otherwise end it.
    EXPECT_EQ(Trace(), (TTrace{{3000, std::string("\r\r\x80")},
                               {3250, std::string("\x01\x00", 2)},
                               {3350, "\x06"},
                               {3550, "#:RG#"},
                               {3750, ":GZ#"}}));
    EXPECT_EQ(LineTrace().back(), (std::pair<uint32_t, std::string>{3200, "status"}));
}

TEST_F(Lx200Driver, ABusyPortFailsTheConnect)
{
    TLx200TE driver;
    EXPECT_FALSE(driver.Connect(9, true, false));
    ASSERT_EQ(ui.Boxes.size(), 1u);
    EXPECT_EQ(ui.Boxes[0].Caption, "Serial port");
    EXPECT_EQ(ui.Boxes[0].Text, "Serial port not found or busy");
    EXPECT_FALSE(driver.Connect(9, false, false));
    EXPECT_EQ(ui.Boxes.size(), 1u);
}

// A call sends exactly one request, whether or not a reply was waiting: five calls, five entries
// in the trace. IsSlewing compares the last two positions read, so repeating 12:34.5 makes it
// false and 12:35.0 makes it true again.
TEST_F(Lx200Driver, ReadRaDecAnswersThePreviousRequest)
{
    TLx200TE driver;
    ConnectQuietly(driver);
    double ra = 0, dec = 0;
    // Nothing held: ask and wait for a reply that comes in two pieces.
    device.Answer(":GR#:GD#", {{30, "12:34.5#"}, {60, "+45*30#"}});
    ASSERT_TRUE(driver.ReadRaDec(ra, dec));
    EXPECT_DOUBLE_EQ(ra, 12.575);
    EXPECT_DOUBLE_EQ(dec, 45.5);
    // Asked at 950, the second piece comes at 1010, and the call returns at 1050.
    EXPECT_EQ(Elapsed(), 1050u);
    EXPECT_TRUE(driver.IsSlewing());

    // Something held: parsed at once, and the request goes out for the next call.
    device.Send("12:34.5#+45*30#");
    device.Answer(":GR#:GD#", "12:35.0#+45*30#", 10);
    ASSERT_TRUE(driver.ReadRaDec(ra, dec));
    EXPECT_EQ(Elapsed(), 1050u);
    EXPECT_FALSE(driver.IsSlewing());
    DriverWait(500);
    ASSERT_TRUE(driver.ReadRaDec(ra, dec));
    EXPECT_EQ(Elapsed(), 1550u);
    EXPECT_DOUBLE_EQ(ra, 12.0 + 35.0 / 60);
    EXPECT_TRUE(driver.IsSlewing());

    // Garbage, then no answer: false, and the stored coordinates stay.
    DriverWait(500);
    // The garbage is discarded and a new request waits 100 ms for nothing. Since the failure
    // stores no position, IsSlewing still compares 12:34.5 with 12:35.0.
    device.Send("??#");
    EXPECT_FALSE(driver.ReadRaDec(ra, dec));
    EXPECT_EQ(Elapsed(), 2150u);
    EXPECT_TRUE(driver.IsSlewing());
    device.Answer(":GR#:GD#", "12:35.0#+45*30#");
    ASSERT_TRUE(driver.ReadRaDec(ra, dec));
    EXPECT_FALSE(driver.IsSlewing());
    EXPECT_EQ(Since(), (TTrace{{950, ":GR#:GD#"},
                               {1050, ":GR#:GD#"},
                               {1550, ":GR#:GD#"},
                               {2050, ":GR#:GD#"},
                               {2150, ":GR#:GD#"}}));
}

TEST_F(Lx200Driver, ReadAltAzAsksOnlyWhenNothingIsHeld)
{
    TLx200TE driver;
    ConnectQuietly(driver);
    double az = 0, alt = 0;
    device.Send("+45*30#123*15#");
    ASSERT_TRUE(driver.ReadAltAz(az, alt));
    EXPECT_DOUBLE_EQ(az, 123.25);
    // Nothing is held any more, so this call has to ask and wait; the one after it gets no answer
    // and fails.
    device.Answer(":GA#:GZ#", "-05*10#010*00#", 40);
    ASSERT_TRUE(driver.ReadAltAz(az, alt));
    EXPECT_DOUBLE_EQ(alt, -(5.0 + 10.0 / 60));
    EXPECT_DOUBLE_EQ(az, 10.0);
    EXPECT_FALSE(driver.ReadAltAz(az, alt));
}

TEST_F(Lx200Driver, GotoReadsEachWholeReplyHoweverLateWithinThreeSeconds)
{
    // Replies are looked for in 50 ms steps and may take up to 3 s. In the second row the digits
    // come at 950 + 600 = 1550, :MS# goes out then, and its answer ends the call at 1550 + 600 =
    // 2150. An immediate reply is seen one step later, at 1000. Both digits must be 1 and the
    // answer must begin with 0 for the slew to count as accepted.
    const struct
    {
        const char* Stale; // in the port before the GOTO
        uint32_t StatusMs; // when the two coordinate digits come
        const char* Status;
        uint32_t ReplyMs;  // when the answer to :MS# comes
        const char* Reply; // none when empty
        bool Accepted;
        uint32_t MsSent; // when :MS# went out (0: never)
        uint32_t EndMs;
    } cases[] = {
        {"", 0, "11", 200, "0", true, 1000, 1200},
        // A slow link: every reply late.
        {"", 600, "11", 600, "0", true, 1550, 2150},
        {"", 600, "11", 900, "1Object below horizon#", false, 1550, 2450},
        {"", 0, "11", 0, "2Object below higher#", false, 1000, 1050},
        // A position reply still in the port is not the answer.
        {"12:30:00#+45*30:00#", 0, "11", 100, "0", true, 1000, 1100},
        // A refused coordinate: no slew to the previous target.
        {"", 0, "10", 0, "", false, 0, 1000},
        // No answer at all: failed after 3 s.
        {"", 0, "11", 0, "", false, 1000, 4000},
    };
    for (const auto& c : cases) {
        TLx200TE driver;
        ConnectQuietly(driver);
        if (c.Stale[0] != 0) device.Send(c.Stale);
        device.Answer(":Sr", c.Status, c.StatusMs);
        if (c.Reply[0] != 0) device.Answer(":MS#", c.Reply, c.ReplyMs);
        EXPECT_EQ(driver.Goto(12.5, -45.5), c.Accepted) << c.Reply << " " << c.ReplyMs;
        TTrace expected{{950, ":Sr 12:30.0#:Sd -45*30#"}};
        if (c.MsSent != 0) expected.push_back({c.MsSent, ":MS#"});
        EXPECT_EQ(Since(), expected) << c.Reply << " " << c.ReplyMs;
        EXPECT_EQ(SinceMs(), c.EndMs) << c.Reply << " " << c.ReplyMs;
        driver.Disconnect();
        // Lets time pass between cases, so that nothing one case scheduled is still due in the
        // next.
        DriverWait(5000);
    }
}

// ReadSlewing has a third answer, nullopt, for when there are no recent positions to judge by,
// while IsSlewing goes on comparing the last two however old they are. The failing reads below
// cover at least 5 s.
TEST_F(Lx200Driver, ADeadLinkIsNotStillSlewing)
{
    TLx200TE driver;
    ConnectQuietly(driver);
    double ra = 0, dec = 0;
    EXPECT_EQ(driver.ReadSlewing(), std::nullopt) << "nothing read yet";
    device.Answer(":GR#:GD#", "12:34:56#+45*30:00#", 10);
    ASSERT_TRUE(driver.ReadRaDec(ra, dec));
    device.Answer(":GR#:GD#", "12:40:56#+45*30:00#", 10);
    DriverWait(500);
    ASSERT_TRUE(driver.ReadRaDec(ra, dec));
    EXPECT_EQ(driver.ReadSlewing(), std::optional<bool>(true));
    // The mount stops answering mid-slew.
    for (int32_t i = 0; i < 10; ++i) {
        DriverWait(500);
        EXPECT_FALSE(driver.ReadRaDec(ra, dec));
    }
    EXPECT_TRUE(driver.IsSlewing()) << "the last two positions still differ";
    EXPECT_EQ(driver.ReadSlewing(), std::nullopt) << "but they are too old to tell";
}

TEST_F(Lx200Driver, MovesStopTheirOwnDirections)
{
    TLx200TE driver;
    ConnectQuietly(driver);
    // A negative duration starts the move and returns without stopping it. The matching stop is
    // kept in StopCommand; the first StopAll sends it and falls back to the general #:Q#, which
    // the second one sends.
    driver.MoveWest(-1);
    EXPECT_EQ(driver.StopCommand, "#:Qw#");
    driver.StopAll();
    driver.StopAll();
    driver.MoveNorthEast(300);
    driver.MoveSouth(0);
    driver.SetGuideRate(3);
    driver.SetGuideRate(9);
    driver.FocuserMotion(15);
    driver.FocuserMotion(16);
    driver.FocuserMotion(20);
    driver.FocuserMotion(21);
    EXPECT_TRUE(driver.Park());
    EXPECT_TRUE(driver.Unpark());
    driver.TrackingOff();
    driver.TrackingOn();
    driver.Sync(12.5, 45.5);
    // Writes made at the same clock time share one entry. MoveNorthEast waits out its 300 ms,
    // hence 950 and 1250, whereas MoveSouth(0) starts and stops at the same moment. Sync sends the
    // target, waits 300 ms before #:CM# and another 300 ms after it, ending at 1850.
    EXPECT_EQ(
        Since(),
        (TTrace{{950, "#:Mw##:Qw##:Q##:Mn#:Me#"},
                {1250, "#:Qn#:Qe##:Ms##:Qs##:RM###:F+##:FS##:hP##:hW##:ST0.0##:TQ#:Sr 12:30.0#:Sd +45*30#"},
                {1550, "#:CM#"}}));
    EXPECT_EQ(Elapsed(), 1850u);
    EXPECT_TRUE(driver.Can(CanGoto));
    EXPECT_TRUE(driver.Can(CanFindHome));
    EXPECT_FALSE(driver.Can(CanInterprocess));
}

// A guide pulse carries its duration, padded to four digits as in :Mgn0250#, and no stop command
// follows, though the driver still waits the time out: 1200 + 250 = 1450, and 1450 + 12000 =
// 13450. Pulses are used at rate 1, or for the one move after GuidePulse is set. A zero-length
// pulse sends nothing, while an ordinary zero-length move sends its start and stop.
TEST_F(Lx200Driver, TheGpsModelTimesGuidePulsesItself)
{
    TLx200GpsTE driver;
    ConnectQuietly(driver);
    driver.MoveNorth(250); // kind 0, no pulse: an ordinary move
    driver.SetGuideRate(1);
    driver.MoveNorth(250);
    driver.MoveWest(0);
    driver.SetGuideRate(2);
    driver.GuidePulse = true;
    driver.MoveEast(12000);
    EXPECT_FALSE(driver.GuidePulse);
    driver.MoveSouth(-1);
    driver.StopAll();
    driver.MoveNorthWest(0);
    EXPECT_EQ(Since(), (TTrace{{950, "#:Mn#"},
                               {1200, "#:Qn##:RG#:Mgn0250#"},
                               {1450, "#:RC#:Mge12000#"},
                               {13450, "#:Ms##:Qs##:Mn#:Mw##:Qn#:Qw#"}}));
}

// Here a timed move ends with the general #:Q#, not with stops for its own directions. The five
// rate kinds yield four Sw commands, with Sw3 sent twice, and Park returns true without adding
// anything to the trace.
TEST_F(Lx200Driver, TheEtxStopsEverythingAfterEachMove)
{
    TEtxTE driver;
    ConnectQuietly(driver);
    driver.MoveSouthWest(100);
    driver.MoveEast(-1);
    driver.StopAll();
    for (int32_t kind = 0; kind <= 4; ++kind)
        driver.SetGuideRate(kind);
    EXPECT_TRUE(driver.Park());
    EXPECT_EQ(Since(), (TTrace{{950, "#:Ms#:Mw#"}, {1050, "#:Q##:Me##:Q###:Sw2##:Sw3##:Sw3##:Sw4#"}}));
}

TEST_F(Lx200Driver, RawCommandsPassUnchanged)
{
    TLx200TE driver;
    ConnectQuietly(driver);
    device.Answer(":GVP#", "Autostar\xB0#", 0);
    driver.CommandSend(":GVP#");
    DriverWait(10);
    // The device's single byte B0 comes back as the UTF-8 pair C2 B0. Reading takes the reply out
    // of the port, so a second call returns an empty string.
    EXPECT_EQ(driver.CommandReply(), "Autostar\xC2\xB0#");
    EXPECT_EQ(driver.CommandReply(), "");
}

} // namespace
} // namespace ov
