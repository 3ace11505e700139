#pragma once

#include "devices/TTelescope.h"

#include <array>

namespace ov {

// The serial relay boxes and the direct cable: they only move the mount,
// never read. Each opens its port at its own speed.

// The start bytes of one relay box by direction, its stop byte and what it
// runs after opening.
struct TRelayByteTable
{
    // W, E, N, S, NE, SE, NW, SW.
    std::array<uint8_t, 8> Start{};
    uint8_t Stop = 0;
    int32_t BaudIndex = 6;
    bool ResetStar2000 = false;
};

// A box that takes one byte a move and one to stop.
class TRelayByteTE : public TTelescope
{
public:
    bool Connect(int32_t port, bool interactive, bool star2000) override;
    void Disconnect() override;
    void MoveWest(int32_t ms) override { ByteMove(0, ms); }
    void MoveEast(int32_t ms) override { ByteMove(1, ms); }
    void MoveNorth(int32_t ms) override { ByteMove(2, ms); }
    void MoveSouth(int32_t ms) override { ByteMove(3, ms); }
    void MoveNorthEast(int32_t ms) override { ByteMove(4, ms); }
    void MoveSouthEast(int32_t ms) override { ByteMove(5, ms); }
    void MoveNorthWest(int32_t ms) override { ByteMove(6, ms); }
    void MoveSouthWest(int32_t ms) override { ByteMove(7, ms); }
    void StopAll() override;

protected:
    virtual const TRelayByteTable& Table() const = 0;

private:
    void ByteMove(size_t direction, int32_t ms);
};

// "Starlight-Xpress Relay box, ST4 mode": always runs the Star2000 start-up.
class TStarlightTE : public TRelayByteTE
{
protected:
    const TRelayByteTable& Table() const override;
};

// "Cookbook Relay box 300 baud".
class TCb300TE : public TRelayByteTE
{
protected:
    const TRelayByteTable& Table() const override;
};

// "Cookbook Relay box 9600 baud": the same bytes, faster.
class TCb9600TE : public TCb300TE
{
protected:
    const TRelayByteTable& Table() const override;
};

// "MTS-3": a start and a stop byte for each direction.
class TMtsTE : public TTelescope
{
public:
    bool Connect(int32_t port, bool interactive, bool star2000) override;
    void Disconnect() override;
    void MoveWest(int32_t ms) override;
    void MoveEast(int32_t ms) override;
    void MoveNorth(int32_t ms) override;
    void MoveSouth(int32_t ms) override;
    void MoveNorthEast(int32_t ms) override;
    void MoveSouthEast(int32_t ms) override;
    void MoveNorthWest(int32_t ms) override;
    void MoveSouthWest(int32_t ms) override;
    // Every direction's stop byte: a held move must end too.
    void StopAll() override;

private:
    void MtsMove(uint8_t decStart, uint8_t raStart, uint8_t raStop, uint8_t decStop, int32_t ms);
};

// "VSSI direct cable": west on DTR, east on RTS, no declination lines.
class TVssiTE : public TTelescope
{
public:
    bool Connect(int32_t port, bool interactive, bool star2000) override;
    void Disconnect() override;
    void MoveWest(int32_t ms) override { LineMove(true, ms); }
    void MoveEast(int32_t ms) override { LineMove(false, ms); }
    void MoveNorth(int32_t ms) override;
    void MoveSouth(int32_t ms) override;
    void MoveNorthEast(int32_t ms) override { LineMove(false, ms); }
    void MoveSouthEast(int32_t ms) override { LineMove(false, ms); }
    void MoveNorthWest(int32_t ms) override { LineMove(true, ms); }
    void MoveSouthWest(int32_t ms) override { LineMove(true, ms); }
    void StopAll() override;

private:
    void LineMove(bool dtr, int32_t ms);
};

// "Verb relay box": a direction number sent as a train of pulses framed by
// the modem lines.
class TVerbTE : public TTelescope
{
public:
    bool Connect(int32_t port, bool interactive, bool star2000) override;
    void Disconnect() override;
    void MoveWest(int32_t ms) override { VerbMove(2, ms); }
    void MoveEast(int32_t ms) override { VerbMove(1, ms); }
    void MoveNorth(int32_t ms) override { VerbMove(4, ms); }
    void MoveSouth(int32_t ms) override { VerbMove(8, ms); }
    void MoveNorthEast(int32_t ms) override { VerbMove(5, ms); }
    void MoveSouthEast(int32_t ms) override { VerbMove(9, ms); }
    void MoveNorthWest(int32_t ms) override { VerbMove(6, ms); }
    void MoveSouthWest(int32_t ms) override { VerbMove(10, ms); }
    void StopAll() override;

    // N as "U" for each 5, "@" for each 2 of the rest and 0x80 for a last 1,
    // between DTR raised and RTS raised; 0 drops RTS, then DTR.
    void SendVerbPulses(int32_t n);

private:
    void VerbMove(int32_t n, int32_t ms);
};

} // namespace ov
