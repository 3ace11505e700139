/*
 * Sends short text commands to an active-optics unit and keeps a running count of the steps sent.
 * The move methods pass direction bits to SXAOStep, which sends one command for each set bit, or
 * hands the call to SXAOBump when a bump was asked for. AOCenter sets the count back to zero and
 * AOPosition scales it for the caller.
 */
#include "devices/TSXAdOpTE.h"

#include "vcl/MessageBoxes.h"

#include <algorithm>
#include <cstdio>

namespace ov {

namespace {

struct TSXAODirection
{
    int32_t Bit;
    char Letter;
    int32_t Dx, Dy;
};

// The order the unit is told the directions in.
constexpr TSXAODirection kSXAODirections[] = {
    {4, 'N', 0, 1}, {8, 'S', 0, -1}, {1, 'T', 1, 0}, {2, 'W', -1, 0}};

constexpr int32_t kSXAOLimit = 70;

} // namespace

bool TSXAdOpTE::Connect(int32_t port, bool interactive, bool)
{
    BumpMove = false;
    PortNumber = port;
    SerialPort.SetBaudIndex(6);
    if (!OpenSerial(interactive)) return false;
    SerialWriteString(SerialPort, "X");
    std::string reply;
    SerialPort.ReadRaw(reply, 500);
    // An unexpected reply brings only a warning, and only in interactive use; the connection
    // stands either way.
    if (interactive && reply != "Y") vcl::ShowWarningBox("AO", "Active Optics not recognized");
    return true;
}

void TSXAdOpTE::Disconnect()
{
    SerialPort.Close();
}

bool TSXAdOpTE::Can(uint8_t code)
{
    return code == 5;
}

bool TSXAdOpTE::AOCenter(bool slow)
{
    SerialDrain(SerialPort);
    SerialWriteString(SerialPort, slow ? "R" : "K");
    bool first = false;
    std::string reply;
    // The waits alone add up to 111 * 300 ms, so a silent unit can hold the caller for about 33 s.
    for (int32_t read = 0; read < 111; ++read) {
        SerialPort.ReadRaw(reply, 300);
        if (reply.find('K') != std::string::npos) {
            first = read == 0;
            break;
        }
    }
    X = 0;
    Y = 0;
    return first;
}

bool TSXAdOpTE::AOPosition(double& x, double& y)
{
    // The count may reach 70, but the answer is held to -1..1: 25 steps give 0.5, and 50 or more
    // give 1.
    x = std::clamp(X, -50, 50) / 50.0;
    y = std::clamp(Y, -50, 50) / 50.0;
    return true;
}

int32_t AOStepCount(int32_t ms)
{
    // Whole steps only: 20 ms gives 0 and is raised to 1, 100 ms gives 4, and 1000 ms gives 40 and
    // is cut to 35.
    return std::clamp(ms < 0 ? 125 / 25 : ms / 25, 1, 35);
}

void TSXAdOpTE::SXAOStep(int32_t bits, int32_t ms)
{
    if (BumpMove) {
        SXAOBump(bits, ms);
        // The flag serves one call; the next move shifts the optics again.
        BumpMove = false;
        return;
    }
    // Without this test a zero time would still move one step, the minimum of AOStepCount.
    if (ms == 0) return;
    const int32_t count = AOStepCount(ms);
    std::string reply;
    for (const TSXAODirection& d : kSXAODirections) {
        if (!(bits & d.Bit)) continue;
        char command[16];
        // North for 100 ms becomes "GN00004". The limit of 35 steps keeps the count within its two
        // digits.
        std::snprintf(command, sizeof command, "G%c000%02d", d.Letter, static_cast<int>(count));
        SerialWriteString(SerialPort, command);
        X += d.Dx * count;
        Y += d.Dy * count;
        SerialPort.ReadRaw(reply, 50);
    }
    X = std::clamp(X, -kSXAOLimit, kSXAOLimit);
    Y = std::clamp(Y, -kSXAOLimit, kSXAOLimit);
}

void TSXAdOpTE::SXAOBump(int32_t bits, int32_t ms)
{
    if (ms <= 0) return;
    // Sent in units of 10 ms: 1250 ms north becomes "MN00125", and the cap of 7000 keeps the
    // number at three digits.
    const int32_t tens = std::min(ms, 7000) / 10;
    for (const TSXAODirection& d : kSXAODirections) {
        if (!(bits & d.Bit)) continue;
        char command[16];
        std::snprintf(command, sizeof command, "M%c00%03d", d.Letter, static_cast<int>(tens));
        SerialWriteString(SerialPort, command);
    }
}

} // namespace ov
