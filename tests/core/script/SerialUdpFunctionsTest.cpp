/*
 * Runs the serial and UDP script functions against real local endpoints, a pseudo-terminal and a
 * loopback socket, and compares the raw bytes that arrive with what the script was given. The
 * script's serial port is process-wide and stays open from one Run to the next, so the fixture
 * frees it both before and after each test. UDP sending keeps no such state here; each test binds
 * a listener of its own and puts its port number into the script source.
 */
#include "ScriptHarness.h"

#include "core/devices/SerialTestSupport.h"
#include "core/platform/TempFolder.h"

#include "base/options/TOVOptions.h"
#include "devices/TSerialPort.h"
#include "platform/SerialDevice.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

namespace ov::test {
namespace serial_udp_functions_test {

// The script's serial port on a pseudo-terminal that "SerialPorts.ini" in a
// configuration folder of the test's own maps to COM3; modem lines recorded.
class SerialFunctionsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(device.Ok());
        ResetGlobalOptions();
        FreeScriptSerialPort();
        {
            // The inner scope closes the stream, so the mapping is on disk before a script looks
            // up COM3.
            std::ofstream ini(config.Path() + "/SerialPorts.ini");
            ini << "COM3=" << device.Path() << "\n";
        }
        GlobalOptions.ConfigFolderCache = config.Path() + "/";
        platform::SetSerialLines(&lines);
        device.CountWritesBy([this] { return lines.Written.load(); });
        SetScriptBuiltins(nullptr);
    }
    void TearDown() override
    {
        // The port goes first, while the recorder for its modem lines is still installed; the
        // callback into lines is dropped before the members are destroyed.
        FreeScriptSerialPort();
        device.CountWritesBy(nullptr);
        platform::SetSerialLines(nullptr);
        ResetGlobalOptions();
    }

    // For scripts that must succeed. Tests that expect an error call runner.Run directly and read
    // runner.Error themselves.
    std::string Run(const std::string& source)
    {
        std::string output = runner.Run(source);
        EXPECT_EQ(runner.Error, "") << source;
        return output;
    }

    platform::test::TTempFolder config;
    TPtyDevice device;
    platform::TRecordingSerialLines lines;
    TScriptRunner runner;
};

TEST_F(SerialFunctionsTest, RatesComeFromTheTableAndDtrCanBeSwitchedOff)
{
    // A rate that is not in the table moves up to the next one: 10000 gives 14400, although 9600
    // is nearer. Above the table the top rate holds, so 200000 gives 115200. Without a number it
    // is 9600, and of the two texts tried only "DTROFF" lowers the line.
    const struct
    {
        std::string Source;
        uint32_t Baud;
        std::string Dtr;
    } cases[] = {
        {"print serial.connect(3, 10000)", 14400, "DTR 1"},
        {"print serial.connect(3, 200000)", 115200, "DTR 1"},
        {"print serial.connect(3)", 9600, "DTR 1"},
        {"print serial.connect(3, \"DTROFF\")", 9600, "DTR 0"},
        {"print serial.connect(3, \"dtr\")", 9600, "DTR 1"},
    };
    for (const auto& c : cases) {
        // Each pass connects again through the same recorder, so events of the previous pass must
        // go first.
        lines.Events.clear();
        EXPECT_EQ(Run(c.Source), "True") << c.Source;
        ASSERT_NE(ScriptSerialPort(), nullptr);
        EXPECT_EQ(ScriptSerialPort()->ActualBaud(), c.Baud) << c.Source;
        std::vector<std::string> dtr;
        // Other modem-line events are ignored; the comparison then demands exactly one DTR change
        // for each connect.
        for (const auto& e : lines.Events)
            if (e.What.starts_with("DTR")) dtr.push_back(e.What);
        EXPECT_EQ(dtr, std::vector<std::string>{c.Dtr}) << c.Source;
    }
}

TEST_F(SerialFunctionsTest, SendsLowBytesAndReadsAtMost128)
{
    // Characters are cut to their low byte: 321 is 256 + 65 and goes out as "A", 255 as 0xFF. An
    // empty text succeeds without sending a byte.
    EXPECT_EQ(Run("print serial.connect(3)\nprint serial.send(\"ab\" + chr$(321) + chr$(255))\n"
                  "print serial.send(\"\")"),
              "True\nTrue\nTrue");
    EXPECT_EQ(device.Received(0), std::string("abA\xFF"));
    std::string burst;
    for (int i = 0; i < 200; ++i)
        burst.push_back(static_cast<char>('0' + i % 10));
    // Index 5 is position 6 for mid$. The byte 0xE9 must come back as the single character 233,
    // not be read as part of a UTF-8 sequence.
    burst[5] = '\xE9';
    device.Send(burst);
    // One call takes at most 128 of the 200 bytes, the next gets the remaining 72, and the third
    // returns an empty text instead of waiting or failing.
    EXPECT_EQ(Run("a = serial.receive()\nb = serial.receive$()\nc = serial.receive()\n"
                  "print len(a); len(b); len(c)\nprint mid$(a, 6, 1) = chr$(233)"),
              "128 72 0\nTrue");
    // Disconnecting twice is no error.
    Run("serial.disconnect()\nserial.disconnect()");
    EXPECT_EQ(ScriptSerialPort(), nullptr);
}

TEST_F(SerialFunctionsTest, WithoutAPortOrWithOneThatDidNotOpen)
{
    runner.Run("print serial.receive()");
    EXPECT_EQ(runner.Error, "Serial port not connected - Line 1");
    runner.Run("print serial.send(\"x\")");
    EXPECT_EQ(runner.Error, "Serial port not connected - Line 1");
    // A failed connect still leaves a port behind, so send gives False and receive an empty text
    // instead of the "not connected" error above.
    EXPECT_EQ(
        Run("print serial.connect(99)\nprint serial.send(\"x\")\nprint \"[\" + serial.receive() + \"]\""),
        "False\nFalse\n[]");
    EXPECT_EQ(Run("print serial.connect(0); serial.connect(33)"), "False False");
    runner.Run("print serial.connect(\"3\")");
    EXPECT_EQ(runner.Error, "Wrong function parameters - Line 1");
}

// UDP datagrams to a listener on the loopback address.
class UdpFunctionsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        SetScriptBuiltins(nullptr);
        listener_ = socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
        ASSERT_GE(listener_, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        // The port in the address is still 0, which makes the system choose a free one;
        // getsockname then reads back which.
        ASSERT_EQ(bind(listener_, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);
        socklen_t size = sizeof address;
        getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &size);
        port_ = ntohs(address.sin_port);
    }
    void TearDown() override { close(listener_); }

    // The next datagram within TimeoutMs; nothing when none came.
    std::optional<std::string> Received(int timeoutMs)
    {
        pollfd p{listener_, POLLIN, 0};
        // A timeout gives nullopt, while an empty datagram gives an empty string.
        // EmptyDataAndNamesAreRefused relies on the difference.
        if (poll(&p, 1, timeoutMs) <= 0) return std::nullopt;
        char buffer[2048];
        const ssize_t n = recv(listener_, buffer, sizeof buffer, 0);
        return n < 0 ? std::nullopt : std::optional<std::string>(std::string(buffer, static_cast<size_t>(n)));
    }

    std::string Port() const { return std::to_string(port_); }

    TScriptRunner runner;
    int listener_ = -1;
    uint16_t port_ = 0;
};

TEST_F(UdpFunctionsTest, SendsAtMost256LowBytes)
{
    const uint64_t start = runner.Clock.TickCount64();
    // The text has 301 characters, of which 256 may go out: 25 whole groups of ten and then
    // "012345", as built below.
    EXPECT_EQ(
        runner.Run("print udp.send(\"127.0.0.1\", " + Port() + ", strdup(30, \"0123456789\") + chr$(321))"),
        "True");
    EXPECT_EQ(runner.Error, "");
    // The send takes 150 ms on the runner's clock.
    EXPECT_EQ(runner.Clock.TickCount64() - start, 150u);
    std::string expected;
    for (int i = 0; i < 25; ++i)
        expected += "0123456789";
    expected += "012345";
    EXPECT_EQ(Received(2000), expected);
    EXPECT_EQ(runner.Run("print udp.send(\"127.0.0.1\", " + Port() + ", chr$(321) + \"b\")"), "True");
    EXPECT_EQ(Received(2000), "Ab");
}

TEST_F(UdpFunctionsTest, EmptyDataAndNamesAreRefused)
{
    // Three different refusals, each False without an error: empty data, a host name instead of a
    // numeric address, and a port above 65535.
    EXPECT_EQ(runner.Run("print udp.send(\"127.0.0.1\", " + Port() + ", \"\"); udp.send(\"localhost\", " +
                         Port() + ", \"x\"); udp.send(\"127.0.0.1\", 70000, \"x\")"),
              "False False False");
    EXPECT_EQ(runner.Error, "");
    const std::optional<std::string> got = Received(100);
    EXPECT_TRUE(!got || got->empty()) << "only an empty datagram may arrive";
    EXPECT_EQ(Received(50), std::nullopt);
}

} // namespace serial_udp_functions_test
} // namespace ov::test
