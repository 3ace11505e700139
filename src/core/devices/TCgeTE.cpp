/*
 * Drives a telescope mount over a serial line, turning hours of right ascension and degrees of
 * declination into 24-bit counts and back, and running the motors with 8-byte packets. Connect
 * comes first: it picks the coordinate format and the SynScan variant that later calls depend on.
 * Position, GOTO and sync commands go out through Send and are answered through Reply. A timed
 * move starts its axis, waits and stops it again before returning.
 */
#include "devices/TCgeTE.h"

#include "base/options/TOVOptions.h"
#include "vcl/Rounding.h"

#include <cctype>
#include <cstdio>

namespace ov {

namespace {

constexpr uint8_t kCgeRaMotor = 16;
constexpr uint8_t kCgeDecMotor = 17;
constexpr uint8_t kCgePositive = 36;
constexpr uint8_t kCgeNegative = 37;
// The largest 24-bit count, 2^24 - 1, stands for 24 h or 360 degrees.
constexpr double kCgeFullCircle = 16777215.0;

// Count hexadecimal digits at From as an unsigned value; false when any is
// not a digit or lies outside Text.
bool CgeHex(std::string_view text, size_t from, size_t count, uint32_t& value)
{
    value = 0;
    if (from + count > text.size()) return false;
    for (size_t i = from; i < from + count; ++i) {
        const int c = static_cast<unsigned char>(text[i]);
        if (!std::isxdigit(c)) return false;
        value = value * 16 + static_cast<uint32_t>(std::isdigit(c) ? c - '0' : std::toupper(c) - 'A' + 10);
    }
    return true;
}

// The two hexadecimal fields of Width digits around the first comma, which
// must come after position Width.
bool CgeHexPair(std::string_view reply, size_t width, uint32_t& a, uint32_t& b)
{
    // Counting back from the comma skips stray bytes in front of the first field; the width test
    // also keeps the unsigned subtraction from wrapping.
    const size_t comma = reply.find(',');
    if (comma == std::string_view::npos || comma < width) return false;
    return CgeHex(reply, comma - width, width, a) && CgeHex(reply, comma + 1, width, b);
}

} // namespace

// Example for 6 h and -90 degrees: the counts are 4194304 (0x400000) and -4194304, which wraps to
// 12582911 (0xBFFFFF). Format 0 gives r40000000,BFFFFF00, format 1 R4000,BFFF, and format 2 the
// letter R with the bytes 40 00 BF FF.
std::string FormatCgeCoordinates(char letter, double ra, double dec, int32_t format)
{
    const int32_t r = RoundClamped(ra * kCgeFullCircle / 24.0);
    int32_t d = RoundClamped(dec * kCgeFullCircle / 360.0);
    if (d < 0) d += static_cast<int32_t>(kCgeFullCircle);
    const auto ur = static_cast<uint32_t>(r);
    const auto ud = static_cast<uint32_t>(d);
    char text[32];
    if (format == 0) {
        std::snprintf(text, sizeof text, "%c%08X,%08X", letter, ur * 256u, ud * 256u);
        return text;
    }
    const char upper = static_cast<char>(std::toupper(static_cast<unsigned char>(letter)));
    if (format == 1) {
        std::snprintf(text, sizeof text, "%c%04X,%04X", upper, (ur / 256u) & 0xFFFFu, (ud / 256u) & 0xFFFFu);
        return text;
    }
    // Raw bytes may be zero, so the string's length marks the end, not a terminator.
    return {upper, static_cast<char>((ur >> 16) & 0xFF), static_cast<char>((ur >> 8) & 0xFF),
            static_cast<char>((ud >> 16) & 0xFF), static_cast<char>((ud >> 8) & 0xFF)};
}

bool ParseCgeCoordinates(std::string_view reply, int32_t format, double& ra, double& dec)
{
    ra = 0.0;
    dec = 0.0;
    uint32_t a = 0, b = 0;
    if (format == 0) {
        if (reply.size() <= 16 || !CgeHexPair(reply, 8, a, b)) return false;
    } else if (format == 1) {
        if (reply.size() <= 8 || !CgeHexPair(reply, 4, a, b)) return false;
        a <<= 16;
        b <<= 16;
    } else {
        // With no comma to search for, a single stray byte makes the reply unusable.
        if (reply.size() != 4) return false;
        const auto byte = [&](size_t i) {
            return static_cast<uint32_t>(static_cast<unsigned char>(reply[i]));
        };
        a = (byte(0) * 256u + byte(1)) << 16;
        b = (byte(2) * 256u + byte(3)) << 16;
    }
    const auto sa = static_cast<int32_t>(a);
    auto sb = static_cast<int32_t>(b);
    ra = (sa / 256) / kCgeFullCircle * 24.0;
    // Read as signed, counts from half a circle up are negative: C0000000 gives about -6 h, raised
    // here to 18 h.
    if (ra < 0.0) ra += 24.0;
    // FormatCgeCoordinates wraps by 2^24 - 1, one count short of 2^24. Adding 1 before the
    // truncating division makes up for it: BFFFFF00 gives -4194304, so -90 degrees, and not
    // -4194305.
    if (sb < 0) ++sb;
    dec = (sb / 256) / kCgeFullCircle * 360.0;
    return true;
}

void TCgeTE::Send(std::string_view bytes)
{
    SerialPort.WriteBuffer(bytes.data(), bytes.size());
}

std::string TCgeTE::Reply(int32_t waitMs)
{
    std::string bytes;
    SerialPort.ReadRaw(bytes, waitMs);
    return bytes;
}

bool TCgeTE::Connect(int32_t port, bool interactive, bool)
{
    // A target from an earlier connection must not reach SyncToTarget.
    TargetRa = -1.0;
    const int32_t model = GlobalOptions.Telescope.CGEModel;
    // Model 3 and unknown models use format 0; model 3 also selects the SynScan packets and
    // pauses.
    CoordinateFormat = model >= 0 && model <= 2 ? model : 0;
    SynScan = model == 3;
    RateValue = 256;
    PortNumber = port;
    SerialPort.SetBaudIndex(6);
    if (!OpenSerial(interactive)) return false;
    // The answer is not examined, so success means that the port opened, not that a mount replied.
    if (CoordinateFormat == 2) Send("?");
    DriverWait(200);
    SerialDrain(SerialPort);
    return true;
}

void TCgeTE::Disconnect()
{
    SerialPort.Close();
}

void TCgeTE::SendCgePassThrough(uint8_t device, uint8_t command, bool withRate)
{
    // The rate goes high byte first: RateValue 768 gives the bytes 3 and 0. Without a rate both
    // are 0, which StopAxis uses to halt a motor.
    const uint8_t packet[8] = {0x50,
                               2,
                               device,
                               command,
                               static_cast<uint8_t>(withRate ? (RateValue >> 8) & 0xFF : 0),
                               static_cast<uint8_t>(withRate ? RateValue & 0xFF : 0),
                               0,
                               0};
    SerialPort.WriteBuffer(packet, sizeof packet);
}

void TCgeTE::StopAxis(uint8_t device)
{
    if (!SynScan) {
        SendCgePassThrough(device, kCgePositive, false);
        return;
    }
    const uint8_t packet[8] = {0x50, 3, device, 6, 0, 0, 0, 0};
    SerialPort.WriteBuffer(packet, sizeof packet);
}

void TCgeTE::AxisMove(uint8_t device, uint8_t command, int32_t ms)
{
    SendCgePassThrough(device, command, true);
    // A negative time leaves the axis running until a later stop.
    if (ms < 0) return;
    DriverWait(ms);
    StopAxis(device);
}

void TCgeTE::DiagonalMove(uint8_t raCommand, uint8_t decCommand, int32_t ms)
{
    SendCgePassThrough(kCgeRaMotor, raCommand, true);
    // A SynScan controller drops a second command that follows too closely.
    if (SynScan) DriverWait(40);
    SendCgePassThrough(kCgeDecMotor, decCommand, true);
    if (ms < 0) return;
    DriverWait(ms);
    StopAll();
}

// Right ascension grows towards the east, so west takes the negative direction.
void TCgeTE::MoveWest(int32_t ms)
{
    AxisMove(kCgeRaMotor, kCgeNegative, ms);
}

void TCgeTE::MoveEast(int32_t ms)
{
    AxisMove(kCgeRaMotor, kCgePositive, ms);
}

void TCgeTE::MoveNorth(int32_t ms)
{
    AxisMove(kCgeDecMotor, kCgePositive, ms);
}

void TCgeTE::MoveSouth(int32_t ms)
{
    AxisMove(kCgeDecMotor, kCgeNegative, ms);
}

void TCgeTE::MoveNorthEast(int32_t ms)
{
    DiagonalMove(kCgePositive, kCgePositive, ms);
}

void TCgeTE::MoveSouthEast(int32_t ms)
{
    DiagonalMove(kCgePositive, kCgeNegative, ms);
}

void TCgeTE::MoveNorthWest(int32_t ms)
{
    DiagonalMove(kCgeNegative, kCgePositive, ms);
}

void TCgeTE::MoveSouthWest(int32_t ms)
{
    DiagonalMove(kCgeNegative, kCgeNegative, ms);
}

void TCgeTE::StopAll()
{
    StopAxis(kCgeRaMotor);
    // Keeps the second stop from following too closely, as in DiagonalMove.
    if (SynScan) DriverWait(100);
    StopAxis(kCgeDecMotor);
}

void TCgeTE::SetGuideRate(int32_t kind)
{
    // Takes effect with the next move packet; an axis already running keeps its speed.
    RateValue = kind == 2 ? 768 : kind == 3 ? 1536 : kind == 4 ? 2304 : 256;
}

bool TCgeTE::Can(uint8_t code)
{
    return code == 0 || code == 2 || code == 3 || code == 4;
}

bool TCgeTE::ReadRaDec(double& ra, double& dec)
{
    // Format 2 needs exactly four bytes, so leftovers must go first; the hexadecimal parser can
    // skip them.
    if (CoordinateFormat == 2) SerialDrain(SerialPort);
    Send(CoordinateFormat == 0 ? "e" : "E");
    return ParseCgeCoordinates(Reply(150), CoordinateFormat, ra, dec);
}

bool TCgeTE::Goto(double ra, double dec)
{
    // Stored before the mount answers, so SyncToTarget has this target even after a refused GOTO.
    TargetRa = ra;
    TargetDec = dec;
    SerialDrain(SerialPort);
    Send(FormatCgeCoordinates('r', ra, dec, CoordinateFormat));
    const std::string reply = Reply(500);
    return CoordinateFormat == 2 || reply.starts_with('#');
}

bool TCgeTE::IsSlewing()
{
    if (CoordinateFormat == 2) return Reply(100).find('@') != std::string::npos;
    SerialDrain(SerialPort);
    Send("L");
    // Silence or any other answer counts as not slewing.
    return Reply(100).starts_with("1#");
}

void TCgeTE::SyncToTarget()
{
    if (TargetRa >= 0.0) Sync(TargetRa, TargetDec);
}

bool TCgeTE::Sync(double ra, double dec)
{
    SerialDrain(SerialPort);
    Send(FormatCgeCoordinates('s', ra, dec, CoordinateFormat));
    // Read to take the answer off the line; it does not affect the result.
    Reply(500);
    return true;
}

void TCgeTE::AbortSlew()
{
    Send("M");
}

void TCgeTE::CommandSend(const std::string& text)
{
    SerialWriteString(SerialPort, text);
}

} // namespace ov
