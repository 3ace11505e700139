// A mount's request and reply through TSerialPort on a pseudo-terminal pair,
// beside the same bytes written and read on the bare descriptors in the same
// run: the port's own cost over the system calls.
#include "devices/TSerialPort.h"

#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <string>
#include <unistd.h>

namespace {

// sizeof counts the closing zero as well, hence the "- 1" wherever these lengths are used.
constexpr char kBenchCommand[] = "#:Qn#:Qe#";        // 9 bytes
constexpr char kBenchReply[] = "12:34:56#-45*30:15"; // 18 bytes

// Both ends of one pseudo-terminal, held open for the life of the object. When openpty fails, Path
// stays empty.
struct TBenchPty
{
    int Master = -1;
    int Slave = -1;
    std::string Path;
    TBenchPty()
    {
        char name[256] = {};
        if (openpty(&Master, &Slave, name, nullptr, nullptr) == 0) Path = name;
    }
    ~TBenchPty()
    {
        if (Master >= 0) close(Master);
        if (Slave >= 0) close(Slave);
    }
    // The device's side: takes the command, answers.
    void Answer() const
    {
        char buffer[64];
        size_t got = 0;
        // The command may arrive in pieces: 4 bytes and then 5 make the 9 that end the loop. A
        // read that fails or finds the end returns without a reply.
        while (got < sizeof kBenchCommand - 1) {
            pollfd p{Master, POLLIN, 0};
            poll(&p, 1, 1000);
            const ssize_t n = read(Master, buffer, sizeof buffer);
            if (n <= 0) return;
            got += static_cast<size_t>(n);
        }
        [[maybe_unused]] const ssize_t sent = write(Master, kBenchReply, sizeof kBenchReply - 1);
    }
};

// Waits until Fd can be read.
void BenchAwait(int fd)
{
    pollfd p{fd, POLLIN, 0};
    poll(&p, 1, 1000);
}

void BM_SerialPortRequest(benchmark::State& state)
{
    TBenchPty pty;
    // The resolver gives this path for whatever port number it is asked.
    ov::SerialPortResolver() = [&](int32_t) { return pty.Path; };
    ov::TSerialPort port;
    port.SetPort(1);
    if (!port.Open()) {
        state.SkipWithError("no pseudo-terminal");
        return;
    }
    std::string text;
    for (auto _ : state) {
        ov::SerialWriteString(port, kBenchCommand);
        // Runs on the same thread, so the command has to be written before this call, and the
        // reply is written before the reading starts.
        pty.Answer();
        size_t got = 0;
        while (got < sizeof kBenchReply - 1) {
            // The same poll as in the bare loop, so its cost falls on both sides.
            BenchAwait(port.Handle());
            const int32_t n = port.ReadText(text, 0);
            if (n > 0) got += static_cast<size_t>(n);
        }
        benchmark::DoNotOptimize(text);
    }
    ov::SerialPortResolver() = nullptr;
}
BENCHMARK(BM_SerialPortRequest);

void BM_SerialBareRequest(benchmark::State& state)
{
    TBenchPty pty;
    // With O_NONBLOCK a read that finds nothing returns -1 instead of hanging, and the loop below
    // polls again.
    const int fd = open(pty.Path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK);
    if (fd < 0) {
        state.SkipWithError("no pseudo-terminal");
        return;
    }
    termios tio{};
    tcgetattr(fd, &tio);
    // Neither text has a line end, so in line mode the reply would be held back and the read would
    // get nothing. Raw mode also turns off the echo, which would send the reply back to the
    // master.
    cfmakeraw(&tio);
    tcsetattr(fd, TCSANOW, &tio);
    char buffer[128];
    for (auto _ : state) {
        [[maybe_unused]] const ssize_t sent = write(fd, kBenchCommand, sizeof kBenchCommand - 1);
        pty.Answer();
        size_t got = 0;
        while (got < sizeof kBenchReply - 1) {
            BenchAwait(fd);
            const ssize_t n = read(fd, buffer, sizeof buffer);
            if (n > 0) got += static_cast<size_t>(n);
        }
        benchmark::DoNotOptimize(buffer);
    }
    close(fd);
}
BENCHMARK(BM_SerialBareRequest);

} // namespace
