/*
 * Drives mounts through serial relay boxes and a direct cable that can only be told to move and
 * stop. Each move starts the motion, waits the given time and stops it; a negative time returns
 * right after the start and leaves the motion running until StopAll. The drivers differ in how
 * they signal: one byte from a table, separate start and stop bytes for each axis, a modem line,
 * or a train of pulses. All of them open the port through the same helper.
 */
#include "devices/RelayBoxDrivers.h"

namespace ov {

namespace {

// ByteMove indexes the start bytes with the numbers passed by the Move methods, so their order
// must match those calls.
constexpr TRelayByteTable kStarlightBytes{{1, 8, 4, 2, 12, 10, 5, 3}, 0, 6, true};
constexpr TRelayByteTable kCookbook300Bytes{{1, 2, 4, 8, 6, 10, 5, 9}, 0, 1, false};
constexpr TRelayByteTable kCookbook9600Bytes{{1, 2, 4, 8, 6, 10, 5, 9}, 0, 6, false};

// MTS-3 start and stop bytes.
constexpr uint8_t kMtsWest = 170, kMtsWestStop = 171;
constexpr uint8_t kMtsEast = 168, kMtsEastStop = 169;
constexpr uint8_t kMtsNorth = 164, kMtsNorthStop = 165;
constexpr uint8_t kMtsSouth = 166, kMtsSouthStop = 167;

// Port, speed and open, the common start of every relay box's Connect.
bool OpenRelayPort(TTelescope& driver, int32_t port, int32_t baudIndex, bool interactive)
{
    driver.PortNumber = port;
    driver.SerialPort.SetBaudIndex(baudIndex);
    return driver.OpenSerial(interactive);
}

} // namespace

bool TRelayByteTE::Connect(int32_t port, bool interactive, bool)
{
    if (!OpenRelayPort(*this, port, Table().BaudIndex, interactive)) return false;
    if (Table().ResetStar2000) ResetRelayBox();
    // Asked of the port again, since the reset may have run in between.
    return SerialPort.IsOpen();
}

void TRelayByteTE::Disconnect()
{
    SerialPort.Close();
}

void TRelayByteTE::ByteMove(size_t direction, int32_t ms)
{
    SerialPort.WriteByte(Table().Start[direction]);
    // The start byte is already out: a held move ends only with a later stop byte.
    if (ms < 0) return;
    DriverWait(ms);
    SerialPort.WriteByte(Table().Stop);
}

void TRelayByteTE::StopAll()
{
    SerialPort.WriteByte(Table().Stop);
}

const TRelayByteTable& TStarlightTE::Table() const
{
    return kStarlightBytes;
}

const TRelayByteTable& TCb300TE::Table() const
{
    return kCookbook300Bytes;
}

const TRelayByteTable& TCb9600TE::Table() const
{
    return kCookbook9600Bytes;
}

bool TMtsTE::Connect(int32_t port, bool interactive, bool)
{
    return OpenRelayPort(*this, port, 6, interactive);
}

void TMtsTE::Disconnect()
{
    SerialPort.Close();
}

// A decStart or raStart of 0 leaves that axis alone.
void TMtsTE::MtsMove(uint8_t decStart, uint8_t raStart, uint8_t raStop, uint8_t decStop, int32_t ms)
{
    // The stops come in the reverse order of the starts, so the declination motion encloses the RA
    // motion. North-east for 500 ms sends 164 and 168, waits, then sends 169 and 165.
    if (decStart) SerialPort.WriteByte(decStart);
    if (raStart) SerialPort.WriteByte(raStart);
    if (ms < 0) return;
    DriverWait(ms);
    if (raStop) SerialPort.WriteByte(raStop);
    if (decStop) SerialPort.WriteByte(decStop);
}

void TMtsTE::MoveWest(int32_t ms)
{
    MtsMove(0, kMtsWest, kMtsWestStop, 0, ms);
}

void TMtsTE::MoveEast(int32_t ms)
{
    MtsMove(0, kMtsEast, kMtsEastStop, 0, ms);
}

void TMtsTE::MoveNorth(int32_t ms)
{
    MtsMove(kMtsNorth, 0, 0, kMtsNorthStop, ms);
}

void TMtsTE::MoveSouth(int32_t ms)
{
    MtsMove(kMtsSouth, 0, 0, kMtsSouthStop, ms);
}

void TMtsTE::MoveNorthEast(int32_t ms)
{
    MtsMove(kMtsNorth, kMtsEast, kMtsEastStop, kMtsNorthStop, ms);
}

void TMtsTE::MoveSouthEast(int32_t ms)
{
    MtsMove(kMtsSouth, kMtsEast, kMtsEastStop, kMtsSouthStop, ms);
}

void TMtsTE::MoveNorthWest(int32_t ms)
{
    MtsMove(kMtsNorth, kMtsWest, kMtsWestStop, kMtsNorthStop, ms);
}

void TMtsTE::MoveSouthWest(int32_t ms)
{
    MtsMove(kMtsSouth, kMtsWest, kMtsWestStop, kMtsSouthStop, ms);
}

void TMtsTE::StopAll()
{
    for (uint8_t stop : {kMtsWestStop, kMtsEastStop, kMtsNorthStop, kMtsSouthStop})
        SerialPort.WriteByte(stop);
}

bool TVssiTE::Connect(int32_t port, bool interactive, bool)
{
    if (!OpenRelayPort(*this, port, 6, interactive)) return false;
    // Both lines are motion outputs here, so they are dropped at once and the mount does not start
    // moving on connect.
    SerialPort.SetRTS(false);
    SerialPort.SetDTR(false);
    return true;
}

void TVssiTE::Disconnect()
{
    SerialPort.Close();
}

void TVssiTE::LineMove(bool dtr, int32_t ms)
{
    // True picks DTR and false RTS; the same line is raised at the start and dropped at the end.
    const auto set = [&](bool on) { dtr ? SerialPort.SetDTR(on) : SerialPort.SetRTS(on); };
    set(true);
    if (ms < 0) return;
    DriverWait(ms);
    set(false);
}

void TVssiTE::MoveNorth(int32_t ms)
{
    // Without a declination line nothing moves, but the call still takes the time the caller asked
    // for.
    DriverWait(ms);
}

void TVssiTE::MoveSouth(int32_t ms)
{
    DriverWait(ms);
}

void TVssiTE::StopAll()
{
    SerialPort.SetRTS(false);
    SerialPort.SetDTR(false);
}

bool TVerbTE::Connect(int32_t port, bool interactive, bool)
{
    if (!OpenRelayPort(*this, port, 6, interactive)) return false;
    SerialPort.SetRTS(false);
    SerialPort.SetDTR(false);
    return true;
}

void TVerbTE::Disconnect()
{
    SerialPort.Close();
}

void TVerbTE::SendVerbPulses(int32_t n)
{
    if (n == 0) {
        // The reverse of the start below: RTS falls first, then DTR after a pause.
        SerialPort.SetRTS(false);
        DriverWait(20);
        SerialPort.SetDTR(false);
        return;
    }
    // With a start bit, eight data bits sent lowest first and a stop bit, "U" makes five low
    // pulses, "@" two and 0x80 one. Direction 6 goes out as "U" and 0x80, direction 9 as "U@@".
    std::string pulses(static_cast<size_t>(n / 5), 'U');
    pulses.append(static_cast<size_t>(n % 5 / 2), '@');
    if (n % 5 % 2) pulses.push_back(static_cast<char>(0x80));
    SerialPort.SetDTR(true);
    DriverWait(20);
    SerialPort.WriteBuffer(pulses.data(), pulses.size());
    DriverWait(20);
    // Raised only after the pulses and a pause, and left up while the mount moves.
    SerialPort.SetRTS(true);
}

void TVerbTE::VerbMove(int32_t n, int32_t ms)
{
    SendVerbPulses(n);
    // The lines stay raised for a held move until StopAll sends 0.
    if (ms < 0) return;
    DriverWait(ms);
    SendVerbPulses(0);
}

void TVerbTE::StopAll()
{
    SendVerbPulses(0);
}

} // namespace ov
