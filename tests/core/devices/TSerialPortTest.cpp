/*
 * Tests the serial port class, the script functions built on one shared port, and the mapping of
 * COM numbers to device paths. The fixture puts a pseudo terminal behind port number kPtyPort: a
 * test sends or schedules bytes on the device side and reads them through the port, or the
 * reverse. Time comes from a manual clock, so waits are checked to the millisecond, and the modem
 * lines are recorded in a trace.
 */
#include "devices/TSerialPort.h"

#include "core/devices/SerialTestSupport.h"
#include "platform/SerialPortNames.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace ov {
namespace {

using test::SerialFixture;
using TTrace = std::vector<std::pair<uint32_t, std::string>>;

class SerialPort : public SerialFixture
{
protected:
    // SetPort's result is ignored on purpose: it is false on a closed port even though the number
    // is taken.
    bool OpenPort()
    {
        port.SetPort(kPtyPort);
        return port.Open();
    }
    TSerialPort port;
};

TEST(SerialPortTables, BaudToIndexTakesTheFirstRateNotBelow)
{
    // 10000 lies between 9600 (index 6) and 14400 (index 7) and takes the higher one. A rate above
    // the whole table, such as 200000, gets the last index, 12.
    const std::pair<int32_t, int32_t> cases[] = {{9600, 6}, {10000, 7}, {200000, 12}, {50, 0},
                                                 {110, 0},  {14400, 7}, {56000, 10},  {115200, 12}};
    for (const auto& [rate, index] : cases)
        EXPECT_EQ(TSerialPort::BaudToIndex(rate), index) << rate;
}

TEST(SerialPortTables, CreatedClosedWithTheFixedSettings)
{
    TSerialPort port;
    EXPECT_FALSE(port.IsOpen());
    EXPECT_EQ(port.Handle(), -1);
    EXPECT_EQ(port.PortNumber, 2);
    EXPECT_EQ(port.BaudIndex, 6);
    EXPECT_EQ(port.DataBits, 3);
    EXPECT_TRUE(port.DtrEnabled);
    std::string text = "x";
    // On a closed port a read gives -1 and still empties the text, so no old content is left in
    // it.
    EXPECT_EQ(port.ReadText(text, 0), -1);
    EXPECT_EQ(text, "");
    EXPECT_EQ(port.ReadAnsi(text, 0), -1);
    EXPECT_FALSE(port.WriteByte(1));
    EXPECT_FALSE(SerialWriteString(port, "A"));
    // With no character to send nothing can fail, so an empty string succeeds even on a closed
    // port.
    EXPECT_TRUE(SerialWriteString(port, ""));
}

TEST_F(SerialPort, NumbersOutsideOneToThirtyTwoFailWithoutAskingTheSystem)
{
    int32_t asked = 0;
    // Counts the lookups: a number outside 1 to 32 must be rejected before the resolver is called.
    SerialPortResolver() = [&](int32_t) {
        ++asked;
        return device.Path();
    };
    for (int32_t number : {0, 33, -1}) {
        port.SetPort(number);
        EXPECT_FALSE(port.Open()) << number;
    }
    EXPECT_EQ(asked, 0);
    port.SetPort(32);
    EXPECT_TRUE(port.Open());
    EXPECT_EQ(asked, 1);
}

TEST_F(SerialPort, AMissingDeviceFailsToOpen)
{
    port.SetPort(4);
    EXPECT_FALSE(port.Open());
    // The resolver now does return a path, but there is no such device to open.
    SerialPortResolver() = [](int32_t) { return std::string("/nonexistent/ttyUSB9"); };
    EXPECT_FALSE(port.Open());
}

TEST_F(SerialPort, OpensOnceAndRefusesASecondOpenOfTheDevice)
{
    ASSERT_TRUE(OpenPort());
    // Opening an open port succeeds without change. SetPort then answers true but keeps the
    // number, as the device in use must not change under an open handle.
    EXPECT_TRUE(port.Open());
    EXPECT_TRUE(port.SetPort(7));
    EXPECT_EQ(port.PortNumber, kPtyPort);
    TSerialPort second;
    second.SetPort(kPtyPort);
    // The device is held exclusively: a second object gets it only after the first one closes.
    EXPECT_FALSE(second.Open());
    port.Close();
    EXPECT_FALSE(port.IsOpen());
    EXPECT_FALSE(port.SetPort(kPtyPort));
    EXPECT_TRUE(second.Open());
}

TEST_F(SerialPort, EveryRateOfTheTableReachesTheDevice)
{
    ASSERT_TRUE(OpenPort());
    EXPECT_EQ(port.ActualBaud(), 9600u);
    for (int32_t index = 0; index < 13; ++index) {
        port.SetBaudIndex(index);
        EXPECT_EQ(port.ActualBaud(), TSerialPort::BaudTable[static_cast<size_t>(index)]) << index;
    }
    // Index 7 differs from the default 6, so the check below shows that 13 and -1 are ignored and
    // do not fall back to the default.
    port.SetBaudIndex(7);
    EXPECT_EQ(port.ActualBaud(), 14400u);
    port.SetBaudIndex(13);
    port.SetBaudIndex(-1);
    EXPECT_EQ(port.BaudIndex, 7);
    EXPECT_EQ(port.ActualBaud(), 14400u);
}

TEST_F(SerialPort, TextsCrossOneByteACharacter)
{
    ASSERT_TRUE(OpenPort());
    // Each character is sent as the low byte of its code point: U+00E9 goes out as E9, U+20AC as
    // AC. A zero byte is sent like the others and does not end the string.
    EXPECT_TRUE(SerialWriteString(port, std::string("A\xC3\xA9\xE2\x82\xAC") + std::string(1, '\0') + "z"));
    EXPECT_EQ(device.Received(clock.Ms()), std::string("A\xE9\xAC") + std::string(1, '\0') + "z");

    device.Send(std::string("\xE9") + std::string(1, '\0') + "#");
    std::string text;
    // The result counts the bytes received, 3, although the text holds 4 because E9 becomes two
    // bytes of UTF-8.
    EXPECT_EQ(port.ReadText(text, 0), 3);
    EXPECT_EQ(text, std::string("\xC3\xA9") + std::string(1, '\0') + "#");
}

TEST_F(SerialPort, ReadsReturnAtOnceAfterTheirWait)
{
    ASSERT_TRUE(OpenPort());
    std::string text = "old";
    EXPECT_EQ(port.ReadText(text, 0), -1);
    EXPECT_EQ(text, "");
    // On an open port with nothing waiting, ReadAnsi gives 0 where ReadText gives -1.
    EXPECT_EQ(port.ReadAnsi(text, 0), 0);

    device.Answer("?", "late", 80);
    SerialWriteString(port, "?");
    // The answer is due 80 ms after the write. The first wait ends at 50 ms with nothing; the
    // second reaches past 80 and gets all 4 bytes.
    EXPECT_EQ(port.ReadText(text, 50), -1);
    EXPECT_EQ(clock.Ms() - kStartMs, 50u);
    EXPECT_EQ(port.ReadText(text, 50), 4);
    EXPECT_EQ(text, "late");
}

TEST_F(SerialPort, ReadAnsiCutsAtZeroAndAt127Bytes)
{
    ASSERT_TRUE(OpenPort());
    std::string text;
    device.Send(std::string(128, 'a'));
    // One read takes at most 128 bytes. ReadAnsi returns the number taken, while its text stops at
    // 127 characters or at the first zero byte.
    EXPECT_EQ(port.ReadAnsi(text, 0), 128);
    EXPECT_EQ(text, std::string(127, 'a'));
    device.Send(std::string("ab") + std::string(1, '\0') + "cd");
    EXPECT_EQ(port.ReadAnsi(text, 0), 5);
    EXPECT_EQ(text, "ab");
    device.Send(std::string(200, 'b'));
    // The rest of a longer message stays queued for the next read: 200 = 128 + 72.
    EXPECT_EQ(port.ReadText(text, 0), 128);
    EXPECT_EQ(port.ReadText(text, 0), 72);
}

TEST_F(SerialPort, WaitReplyWaitsWholeRoundsUntilSomethingCame)
{
    ASSERT_TRUE(OpenPort());
    // Rounds last 100 ms and only whole ones count: 250 gives two, and 99 further down gives none.
    port.WaitReply(250);
    EXPECT_EQ(clock.Ms() - kStartMs, 200u);
    device.Answer("x", "ok", 150);
    SerialWriteString(port, "x");
    // The write happens at 200 ms and the answer comes at 350. The round ending at 300 finds
    // nothing, the one ending at 400 does, and the remaining rounds are dropped.
    port.WaitReply(1000);
    EXPECT_EQ(clock.Ms() - kStartMs, 400u);
    std::string text;
    // WaitReply has already taken the reply out of the queue, so a caller cannot read it
    // afterwards.
    EXPECT_EQ(port.ReadText(text, 0), -1);
    port.WaitReply(99);
    EXPECT_EQ(clock.Ms() - kStartMs, 400u);
}

TEST_F(SerialPort, PacketsAndTheirReplies)
{
    ASSERT_TRUE(OpenPort());
    EXPECT_TRUE(port.SendPacket4(1, 2));
    EXPECT_TRUE(port.SendPacket6(1, 2));
    // The last byte of a packet is the sum of those before it: A5 + 01 + 02 = A8 and A5 + 03 + 01
    // + 02 + 00 = AB. The length is given because the text contains a zero byte.
    EXPECT_EQ(device.Received(clock.Ms()), std::string("\xA5\x01\x02\xA8\xA5\x03\x01\x02\x00\xAB", 10));

    const std::pair<std::string, int32_t> replies4[] = {
        {std::string("\xA5\x00\x37\x00", 4), 7},
        {std::string("\xA5\x00\x3F", 3), -1},     // short
        {std::string("\x5A\x00\x37\x00", 4), -1}, // garbage
        {std::string(), -1},                      // nothing
    };
    for (const auto& [reply, value] : replies4) {
        if (!reply.empty()) device.Send(reply);
        const uint32_t before = clock.Ms();
        EXPECT_EQ(port.ReadPacket4(), value);
        // The wait is a fixed 50 ms, whether a full reply, a bad one or none is there.
        EXPECT_EQ(clock.Ms() - before, 50u);
    }
    device.Send(std::string("\xA5\x01\x02\x09\x00\x00", 6));
    EXPECT_EQ(port.ReadPacket6(), 9);
    device.Send(std::string("\xA5\x01\x02\x09", 4));
    // Four bytes are too few for a six-byte reply, even though the value byte 09 is among them.
    EXPECT_EQ(port.ReadPacket6(), -1);
}

TEST_F(SerialPort, DtrFollowsItsFlagAtEveryOpen)
{
    ASSERT_TRUE(OpenPort());
    port.Close();
    // Turning DTR off holds for one opening: the flag stays off while the port is open, also
    // through a change of rate, and Close turns it on again.
    port.DisableDtr();
    ASSERT_TRUE(port.Open());
    EXPECT_FALSE(lines.Dtr);
    port.SetBaudIndex(4);
    EXPECT_FALSE(lines.Dtr);
    port.Close();
    EXPECT_TRUE(port.DtrEnabled);
    ASSERT_TRUE(port.Open());
    EXPECT_TRUE(lines.Dtr);
    EXPECT_TRUE(lines.Rts);
    // Each pair is one setting of the lines: first open, open without DTR, change of rate, last
    // open. The rate change sets the lines too, so it has to respect the flag.
    EXPECT_EQ(LineTrace(), (TTrace{{0, "DTR 1"},
                                   {0, "RTS 1"},
                                   {0, "DTR 0"},
                                   {0, "RTS 1"},
                                   {0, "DTR 0"},
                                   {0, "RTS 1"},
                                   {0, "DTR 1"},
                                   {0, "RTS 1"}}));
}

TEST_F(SerialPort, APseudoTerminalRefusesTheModemLinesYetOpens)
{
    // Without the recorded lines the calls reach the pseudo terminal, which has no modem lines.
    // Open must tolerate that, and a failed status query sets the status to 0.
    platform::SetSerialLines(nullptr);
    ASSERT_TRUE(OpenPort());
    uint32_t status = 1;
    EXPECT_FALSE(port.SetDTR(true));
    EXPECT_FALSE(port.ModemStatus(status));
    EXPECT_EQ(status, 0u);
    EXPECT_TRUE(port.WriteByte(65));
}

TEST_F(SerialPort, TheScriptPort)
{
    // Before the port is created the script calls fail quietly and do not create it themselves.
    EXPECT_FALSE(ScriptSerialPortExists());
    EXPECT_FALSE(ScriptSerialWrite("x"));
    EXPECT_EQ(ScriptSerialRead(), "");
    EXPECT_FALSE(OpenScriptSerialPort(kPtyPort, 9600));
    CreateScriptSerialPort();
    TSerialPort* first = ScriptSerialPort();
    // A second create keeps the existing port, so pointers to it stay valid.
    CreateScriptSerialPort();
    EXPECT_EQ(ScriptSerialPort(), first);
    ScriptSerialDisableDtr();
    // The script passes a rate, not a table index. DTR has to be disabled before this call, since
    // opening sets the lines.
    ASSERT_TRUE(OpenScriptSerialPort(kPtyPort, 19200));
    EXPECT_EQ(ScriptSerialPort()->ActualBaud(), 19200u);
    EXPECT_FALSE(lines.Dtr);
    EXPECT_TRUE(ScriptSerialWrite("hello"));
    EXPECT_EQ(device.Received(clock.Ms()), "hello");
    device.Send("\xB0!");
    EXPECT_EQ(ScriptSerialRead(), "\xC2\xB0!");
    EXPECT_EQ(ScriptSerialRead(), "");
    FreeScriptSerialPort();
    EXPECT_FALSE(ScriptSerialPortExists());
    // Freeing the script port also closes it; otherwise the device would still be held and this
    // open would fail.
    TSerialPort again;
    again.SetPort(kPtyPort);
    EXPECT_TRUE(again.Open());
}

TEST(SerialPortNames, FromTheIniLineElseTheDeviceListing)
{
    // The process id in the name keeps test runs at the same time apart.
    const auto dir = std::filesystem::temp_directory_path() / ("ov-serialnames-" + std::to_string(getpid()));
    std::filesystem::create_directories(dir);
    {
        std::ofstream ini(dir / "SerialPorts.ini");
        // Covers lower case, blanks around the equals sign and CRLF line ends. The relative path
        // is not accepted, so COM3 falls back to the third listed device.
        ini << "[Ports]\r\ncom2 = /dev/ttyMount\r\nCOM3=relative/path\r\nCOM12=/dev/ttyUSB7\r\n";
    }
    const std::vector<std::string> listing = {"/dev/ttyUSB0", "/dev/ttyACM0", "/dev/ttyS0"};
    const std::pair<int32_t, std::string> cases[] = {
        {1, "/dev/ttyUSB0"},
        {2, "/dev/ttyMount"},
        {3, "/dev/ttyS0"},
        {4, ""},
        {12, "/dev/ttyUSB7"},
        {0, ""},
        {33, ""},
    };
    for (const auto& [number, path] : cases)
        EXPECT_EQ(platform::ComPortPath(number, dir.string(), listing), path) << number;
    EXPECT_EQ(platform::ComPortPath(2, (dir / "none").string(), listing), "/dev/ttyACM0");
    std::filesystem::remove_all(dir);

    // This lists the devices of the machine running the test, so only their order can be checked:
    // USB, then ACM, then the rest. An empty list passes too.
    const auto devices = platform::ListSerialDevices();
    for (size_t i = 1; i < devices.size(); ++i) {
        const auto family = [](const std::string& p) {
            return p.starts_with("/dev/ttyUSB") ? 0 : p.starts_with("/dev/ttyACM") ? 1 : 2;
        };
        EXPECT_LE(family(devices[i - 1]), family(devices[i]));
    }
}

} // namespace
} // namespace ov
