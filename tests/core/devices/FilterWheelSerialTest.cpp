/*
 * Runs the Homeyer, Optec, SBIG and True Technology filter wheel drivers against a scripted serial
 * device and a simulated clock, so elapsed times can be checked to the millisecond. A test scripts
 * the device's replies with their delays, calls Connect and GotoFilter, then compares what went
 * out: Trace() for bytes with their times since kStartMs, lines.Events for the control lines and
 * busy-waits. Messages to the user are checked through ui.Boxes and the captured log. Pulse widths
 * and loop calibration are also tested without a device.
 */
#include "devices/THomeyerFW.h"
#include "devices/TOptecFW.h"
#include "devices/TSBIG10cFW.h"
#include "devices/TTrueTechFW.h"

#include "core/devices/DeviceLogTestSupport.h"
#include "core/devices/SerialTestSupport.h"

#include <gtest/gtest.h>

namespace ov {
namespace filter_wheel_serial_test {

using TTrace = std::vector<std::pair<uint32_t, std::string>>;

// Takes ints so that values above 127 and zero bytes can be listed directly; built from a C string
// literal, the result would end at the first zero.
std::string WheelBytes(std::initializer_list<int> values)
{
    std::string s;
    for (int v : values)
        s.push_back(static_cast<char>(v));
    return s;
}

// A 4-byte packet with its checksum.
std::string Packet4(int a, int b)
{
    // The checksum is the low byte of the sum of the bytes before it: Packet4(3, 32) gives A5h + 3
    // + 20h = C8h.
    return WheelBytes({0xA5, a, b, (0xA5 + a + b) & 0xFF});
}

std::string Packet6(int a, int b)
{
    // The fifth byte is zero and adds nothing to the sum: Packet6(17, 4) ends in A5h + 3 + 11h + 4
    // = BDh.
    return WheelBytes({0xA5, 3, a, b, 0, (0xA5 + 3 + a + b) & 0xFF});
}

class FilterWheelSerial : public test::MountFixture
{
protected:
    // Port 1 also reaches the pty (the Homeyer wheels live on COM1 or COM2).
    void AlsoOnPort1()
    {
        // An empty path stands for a port that does not exist, so any number but 1 and 3 fails to
        // open.
        SerialPortResolver() = [this](int32_t number) {
            return number == 1 || number == 3 ? device.Path() : std::string();
        };
    }
    void DropLineEvents() { lines.Events.clear(); }

    test::TDeviceLogCapture log;
};

TEST_F(FilterWheelSerial, TrueTechnologyCountsOnlyFiveToTenFilters)
{
    const struct
    {
        int Reply; // -1: the wheel stays silent
        int32_t Count;
    } cases[] = {{4, 0}, {5, 5}, {10, 10}, {11, 0}, {-1, 0}};
    for (const auto& c : cases) {
        ui.Boxes.clear();
        // The reply is due after 7000 ms, inside the 8 s wait; a driver that gave up sooner would
        // report no wheel.
        if (c.Reply >= 0) device.Answer(Packet4(3, 32), Packet4(3, c.Reply), 7000);
        TTrueTechComFW wheel;
        const uint32_t start = clock.Ms();
        EXPECT_EQ(wheel.Connect(kPtyPort, 0, true), c.Count > 0) << c.Reply;
        EXPECT_EQ(wheel.FilterCount, c.Count) << c.Reply;
        // The time is the same for the silent wheel, so the wait is fixed and does not end early
        // when a reply arrives.
        EXPECT_EQ(clock.Ms() - start, 8050u) << "the 8 s wait, then the reply's 50 ms";
        EXPECT_EQ(wheel.Port.BaudIndex, 6);
        EXPECT_FALSE(wheel.Port.IsOpen()) << "the COM variant closes the port again";
        EXPECT_EQ(wheel.Position(), 0);
        if (c.Count == 0) {
            ASSERT_EQ(ui.Boxes.size(), 1u) << c.Reply;
            EXPECT_EQ(ui.Boxes[0].Caption, "True technology");
            EXPECT_EQ(ui.Boxes[0].Text, "Filter wheel not found");
        } else {
            EXPECT_TRUE(ui.Boxes.empty()) << c.Reply;
        }
    }
    EXPECT_NE(log.Text().find("Filter wheel not found"), std::string::npos);
    EXPECT_NE(log.Text().find("ERROR"), std::string::npos);
    for (const auto& [ms, bytes] : Trace())
        EXPECT_EQ(bytes, Packet4(3, 32)) << "only the question goes out: " << ms;
}

TEST_F(FilterWheelSerial, TrueTechnologyComOpensThePortForEveryMove)
{
    // 26h carries bit 20h besides the 6. The count must leave that bit out: taken whole, 38 would
    // fall outside 5 to 10 and the connect would fail.
    device.Answer(Packet4(3, 32), Packet4(3, 0x26));
    TTrueTechComFW wheel;
    ASSERT_TRUE(wheel.Connect(kPtyPort, 0, true));
    EXPECT_EQ(wheel.FilterCount, 6);
    const uint32_t moveAt = clock.Ms();
    wheel.SetMoveTime(2.0);
    ASSERT_TRUE(wheel.GotoFilter(4, true));
    EXPECT_FALSE(wheel.Port.IsOpen());
    EXPECT_EQ(wheel.Position(), 4);
    EXPECT_TRUE(wheel.IsMoving());
    // The port is closed, so the wheel cannot be asked and IsMoving goes by the clock. The 2 s
    // move still runs at 1999 ms and is over at exactly 2000 ms.
    clock.SleepMs(1999);
    EXPECT_TRUE(wheel.IsMoving());
    clock.SleepMs(1);
    EXPECT_FALSE(wheel.IsMoving());
    // The bytes are spelled out instead of built by Packet4, which checks the checksum
    // independently: A5h + 1 + 4 = AAh.
    EXPECT_EQ(Trace().back(), std::make_pair(moveAt - kStartMs, WheelBytes({0xA5, 1, 4, 0xAA})));

    // The port gone: no move, the position kept, no box but the log line.
    SerialPortResolver() = [](int32_t) { return std::string(); };
    EXPECT_FALSE(wheel.GotoFilter(2, true));
    EXPECT_EQ(wheel.Position(), 4);
    EXPECT_TRUE(ui.Boxes.empty());
    EXPECT_NE(log.Text().find("Serial port not found or busy"), std::string::npos);
}

TEST_F(FilterWheelSerial, TrueTechnologyUsbKeepsThePortOpen)
{
    device.Answer(Packet4(3, 32), Packet4(3, 5));
    TTrueTechUsbFW wheel;
    ASSERT_TRUE(wheel.Connect(kPtyPort, 0, false));
    EXPECT_TRUE(wheel.Port.IsOpen());
    ASSERT_TRUE(wheel.GotoFilter(2, false));
    EXPECT_TRUE(wheel.Port.IsOpen());
    EXPECT_EQ(Trace().back().second, WheelBytes({0xA5, 1, 2, 0xA8}));
    wheel.Disconnect();
    EXPECT_FALSE(wheel.Port.IsOpen());
    EXPECT_EQ(wheel.FilterCount, 0);
}

TEST_F(FilterWheelSerial, MissingPortIsToldOnlyWhenAsked)
{
    TTrueTechComFW wheel;
    // A port that cannot be opened gives the general caption "Filter wheel"; the maker's caption
    // appears when the port opens but no wheel answers properly.
    EXPECT_FALSE(wheel.Connect(5, 0, true));
    ASSERT_EQ(ui.Boxes.size(), 1u);
    EXPECT_EQ(ui.Boxes[0].Caption, "Filter wheel");
    EXPECT_EQ(ui.Boxes[0].Text, "Serial port not found or busy");
    EXPECT_NE(log.Text().find("FILTER_WHEEL"), std::string::npos);
}

// The port used here does lead to the pty, so the refusal comes from its number alone, before
// anything is opened, shown or logged.
TEST_F(FilterWheelSerial, HomeyerPin7AcceptsOnlyTheFirstTwoPorts)
{
    THomeyerFW wheel;
    EXPECT_FALSE(wheel.Connect(kPtyPort, 70000, true));
    EXPECT_TRUE(ui.Boxes.empty());
    EXPECT_TRUE(lines.Events.empty()) << "the port was never opened";
    EXPECT_EQ(log.Text(), "");
}

TEST_F(FilterWheelSerial, HomeyerPin7SendsOneHundredPulsesOfTheFilterWidth)
{
    AlsoOnPort1();
    THomeyerFW wheel;
    const uint32_t start = clock.Ms();
    ASSERT_TRUE(wheel.Connect(1, 70000, true));
    EXPECT_EQ(clock.Ms() - start, 100u);
    EXPECT_EQ(wheel.FilterCount, 6);
    EXPECT_FALSE(wheel.Port.IsOpen());
    EXPECT_EQ(wheel.Port.BaudIndex, 6);

    // At a timing of 70000 a unit takes 7 us: 810 us are 116 units high,
    // 150 us 21 units low.
    LoopUnitsHook() = [this](int64_t units) { lines.Events.push_back({0, "wait " + std::to_string(units)}); };
    // Connect has already opened and closed the port; its line events must go, or the exact
    // comparison below would start with them.
    DropLineEvents();
    ASSERT_TRUE(wheel.GotoFilter(2, true));
    LoopUnitsHook() = nullptr;
    EXPECT_FALSE(wheel.Port.IsOpen());
    EXPECT_EQ(wheel.Position(), 2);
    std::vector<std::string> expected = {"DTR 1", "RTS 1"}; // the port's open
    // Each pulse is high for 810 us, then low for 150 us, and the low wait follows the last pulse
    // too: 100 pulses take about 96 ms.
    for (int pulse = 0; pulse < 100; ++pulse)
        expected.insert(expected.end(), {"RTS 1", "wait 116", "RTS 0", "wait 21"});
    std::vector<std::string> seen;
    for (const auto& e : lines.Events)
        seen.push_back(e.What);
    EXPECT_EQ(seen, expected);

    // A filter beyond the six sends nothing, and still counts as there.
    DropLineEvents();
    ASSERT_TRUE(wheel.GotoFilter(7, true));
    EXPECT_EQ(wheel.Position(), 7);
    for (const auto& e : lines.Events)
        EXPECT_NE(e.What, "RTS 0");
}

TEST_F(FilterWheelSerial, HomeyerPin7TrainNeverRunsLongerThanTwoSeconds)
{
    AlsoOnPort1();
    THomeyerFW wheel;
    // At a timing of 1 a unit counts as 0.0001 us, so the 1120 us of filter 3 work out at
    // 11,200,000 units per pulse.
    ASSERT_TRUE(wheel.Connect(1, 1, true)); // a timing typed far too small
    // Each busy-wait takes 30 ms: 100 pulses would take 6 s.
    platform::TManualClock spinning(0);
    platform::SetClock(&spinning);
    LoopUnitsHook() = [&spinning](int64_t) { spinning.AdvanceMs(30); };
    DropLineEvents();
    ASSERT_TRUE(wheel.GotoFilter(3, true));
    LoopUnitsHook() = nullptr;
    // The fixture's clock goes back in before the local one is destroyed, as later calls would
    // otherwise use a dangling pointer.
    platform::SetClock(&clock);
    // Pulses are counted by their falling edge, because opening the port raises RTS as well.
    int32_t pulses = 0;
    for (const auto& e : lines.Events)
        pulses += e.What == "RTS 0";
    // A pulse has two waits, 60 ms together: 33 pulses end at 1980 ms, so one more starts and ends
    // at 2040 ms.
    EXPECT_EQ(pulses, 34) << "the pulse that passes 2000 ms is the last";
}

TEST(HomeyerPulses, WidthsAndUnitsFollowTheTiming)
{
    // The first and last entries are filter numbers outside 1 to 6, which have no width.
    const int32_t widths[] = {0, 550, 810, 1120, 1400, 1710, 2000, 0};
    for (int32_t n = 0; n <= 7; ++n)
        EXPECT_EQ(THomeyerFW::PulseWidth(n), widths[n]) << n;
    const struct
    {
        // Units are the microseconds times 10000 divided by the timing, rounded to nearest; the
        // low part is 150 us for each width. At 30000, 1710 us give 570 units and 150 us give 50.
        int32_t Width, Timing, High, Low;
    } cases[] = {
        {550, 500, 11000, 3000},                 // the default timing: 0.05 us a unit
        {550, 70000, 79, 21},                    // 78.57 and 21.43
        {2000, 70000, 286, 21},                  // 285.71
        {1710, 30000, 570, 50},  {550, 0, 0, 0}, // no timing, no pulses
        {550, -5, 0, 0},
    };
    for (const auto& c : cases) {
        // Starting from -1 shows that the function itself writes the zeros when the timing is zero
        // or negative.
        int32_t high = -1, low = -1;
        THomeyerFW::PulseUnits(c.Width, c.Timing, high, low);
        EXPECT_EQ(high, c.High) << c.Width << " " << c.Timing;
        EXPECT_EQ(low, c.Low) << c.Width << " " << c.Timing;
    }
}

TEST(HomeyerPulses, CalibrationMeasuresMoreThan7200Ms)
{
    // The start is not zero, so a calibration that took the clock's reading for the elapsed time
    // would stop too early.
    platform::TManualClock clock(5000);
    platform::SetClock(&clock);
    int64_t spun = 0;
    // 7 us a unit: a batch of 10000 takes 70 ms.
    LoopUnitsHook() = [&](int64_t units) {
        spun += units;
        clock.AdvanceMs(static_cast<uint32_t>(units * 7 / 1000));
    };
    // 102 batches make 7140 ms, not yet past 7200, so a 103rd runs. 7210 ms over 1,030,000 units
    // is 7 us a unit, returned in ten-thousandths of a microsecond.
    EXPECT_EQ(CalibrateLoopUnit(), 70000);
    EXPECT_EQ(spun, 1030000) << "103 batches: 7210 ms";
    LoopUnitsHook() = nullptr;
    platform::SetClock(nullptr);
}

TEST_F(FilterWheelSerial, HomeyerPin3SendsItsByte51Times)
{
    AlsoOnPort1();
    THomeyer2FW wheel;
    ASSERT_TRUE(wheel.Connect(1, 0, true));
    EXPECT_EQ(wheel.Port.BaudIndex, 5);
    EXPECT_EQ(wheel.FilterCount, 6);
    EXPECT_FALSE(wheel.Port.IsOpen());

    const uint32_t start = clock.Ms() - kStartMs;
    ASSERT_TRUE(wheel.GotoFilter(2, true));
    EXPECT_EQ(wheel.Port.BaudIndex, 5);
    EXPECT_FALSE(wheel.Port.IsOpen());
    EXPECT_EQ(wheel.Position(), 2);
    TTrace expected;
    // The first byte leaves 50 ms after the call and the others follow every 25 ms, so the last
    // goes out at 1300 ms.
    for (uint32_t k = 0; k < 51; ++k)
        expected.emplace_back(start + 50 + 25 * k, WheelBytes({248}));
    EXPECT_EQ(Trace(), expected);

    // Filter 6 shares filter 3's byte, sent at half the speed.
    ASSERT_TRUE(wheel.GotoFilter(6, true));
    EXPECT_EQ(wheel.Port.BaudIndex, 4) << "2400 baud";
    EXPECT_EQ(Trace().back().second, WheelBytes({240}));
    const uint8_t bytes[] = {0, 252, 248, 240, 192, 128, 240, 0};
    for (int32_t n = 0; n <= 7; ++n)
        EXPECT_EQ(THomeyer2FW::FilterByte(n), bytes[n]) << n;
}

TEST_F(FilterWheelSerial, OptecNeedsTheExclamationMarkAndHomes)
{
    // The answer is there after 100 ms, yet WHOME leaves at 500 ms: the wait after WSMODE is
    // fixed, while the one for the home reply ends when it arrives.
    device.Answer("WSMODE", "!", 100);
    device.Answer("WHOME", "A", 2300);
    TOptecFW wheel;
    const uint32_t start = clock.Ms();
    ASSERT_TRUE(wheel.Connect(kPtyPort, 0, true));
    EXPECT_EQ(wheel.Port.ActualBaud(), 19200u);
    EXPECT_EQ(wheel.FilterCount, 5);
    EXPECT_EQ(wheel.InitialPosition(), 1);
    EXPECT_TRUE(wheel.Port.IsOpen());
    EXPECT_EQ(clock.Ms() - start, 500u + 2300u) << "the mode answer, then the home reply read every 100 ms";
    EXPECT_EQ(Trace(), (TTrace{{0, "WSMODE"}, {500, "WHOME"}}));

    device.Answer("WGOTO3", "*", 700);
    ASSERT_TRUE(wheel.GotoFilter(3, true));
    EXPECT_EQ(wheel.Position(), 3);
    EXPECT_EQ(Trace().back(), std::make_pair(2800u, std::string("WGOTO3")));
    // GotoFilter returns only once the "*" has come, 700 ms after the command.
    EXPECT_EQ(clock.Ms() - start, 2800u + 700u);

    wheel.Disconnect();
    EXPECT_FALSE(wheel.Port.IsOpen());
    EXPECT_EQ(device.Received(clock.Ms()), "WSMODEWHOMEWGOTO3WEXITS");
    wheel.Disconnect();
    EXPECT_EQ(device.Received(clock.Ms()), "WSMODEWHOMEWGOTO3WEXITS") << "WEXITS only on an open port";
}

TEST_F(FilterWheelSerial, OptecWithoutTheExclamationMarkIsNotFound)
{
    device.Answer("WSMODE", "?", 100);
    TOptecFW wheel;
    EXPECT_FALSE(wheel.Connect(kPtyPort, 0, true));
    EXPECT_EQ(wheel.FilterCount, 0);
    ASSERT_EQ(ui.Boxes.size(), 1u);
    EXPECT_EQ(ui.Boxes[0].Caption, "Optec");
    EXPECT_EQ(ui.Boxes[0].Text, "Filter wheel not found");
    // WHOME must not follow a wrong mode answer, so a device that is not this wheel gets no move
    // command.
    EXPECT_EQ(device.Received(clock.Ms()), "WSMODE");
}

TEST_F(FilterWheelSerial, SbigMovesWhileTheStatusSaysSoOrItIsSilent)
{
    // The status question and the idle reply are the same six bytes; a moving wheel differs by bit
    // 10h in the fourth byte and by the checksum.
    const std::string status = Packet6(2, 0);
    device.Answer(status, Packet6(2, 0), 50);
    TSBIG10cFW wheel;
    ASSERT_TRUE(wheel.Connect(kPtyPort, 0, true));
    EXPECT_EQ(wheel.FilterCount, 10);
    EXPECT_TRUE(wheel.Port.IsOpen());
    EXPECT_FALSE(wheel.IsMoving()) << "the move end is the connect's time";

    wheel.SetMoveTime(5.0);
    const uint32_t moveAt = clock.Ms();
    ASSERT_TRUE(wheel.GotoFilter(4, true));
    EXPECT_EQ(clock.Ms() - moveAt, 100u);
    EXPECT_EQ(wheel.Position(), 4);
    EXPECT_EQ(Trace().back(), std::make_pair(moveAt - kStartMs, Packet6(17, 4)));

    device.Answer(status, Packet6(2, 0x12), 50);
    EXPECT_TRUE(wheel.IsMoving()) << "bit 10h set";
    EXPECT_TRUE(wheel.IsMoving()) << "no answer mid-move";
    device.Answer(status, Packet6(2, 0x02), 50);
    EXPECT_FALSE(wheel.IsMoving()) << "bit 10h clear";
    // The 5100 ms sleep passes the 5 s move time. From then on IsMoving answers from the clock,
    // and an unchanged number of writes proves that the port stayed quiet.
    const size_t asked = device.Writes(clock.Ms()).size();
    clock.SleepMs(5100);
    EXPECT_FALSE(wheel.IsMoving());
    EXPECT_EQ(device.Writes(clock.Ms()).size(), asked) << "past the move time nothing is asked";

    wheel.Disconnect();
    EXPECT_FALSE(wheel.Port.IsOpen());
}

TEST_F(FilterWheelSerial, SbigSilentAtConnectIsNotFound)
{
    TSBIG10cFW wheel;
    EXPECT_FALSE(wheel.Connect(kPtyPort, 0, true));
    ASSERT_EQ(ui.Boxes.size(), 1u);
    EXPECT_EQ(ui.Boxes[0].Caption, "SBIG");
    EXPECT_EQ(ui.Boxes[0].Text, "Filter wheel not found");
    // The question goes out once, 100 ms after the start, and is not repeated when no reply comes.
    EXPECT_EQ(Trace(), (TTrace{{100, Packet6(2, 0)}}));
}

} // namespace filter_wheel_serial_test
} // namespace ov
