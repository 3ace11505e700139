#pragma once

#include "devices/TTelescope.h"

namespace ov {

class TTelescopeClientLink;

// The codes of "OV_TELESCOPE" that TMessageTE sends its client.
enum TMessageTECode : int32_t
{
    MsgDisconnect = 257,
    MsgMove = 272,
    MsgSpeed = 273,
    MsgGoto = 274,
    MsgSyncToTarget = 275,
    MsgFocuser = 276,
    MsgAbortSlew = 277,
    MsgPark = 278,
    MsgUnpark = 279,
    MsgTrackingOn = 280,
    MsgTrackingOff = 281,
    MsgIsSlewing = 288,
    MsgReadRaDec = 289,
    MsgReadAltAz = 290,
    MsgSync = 304,
    MsgFindHome = 307,
};

// "Interprocess communication": the mount belongs to a client program of
// this user, found through the remote-control link and asked by one message
// per operation. A client that does not handle a code (or does not answer
// in time) answers 0: reads fail and the operations that wait for a reply
// return false.
class TMessageTE : public TTelescope
{
public:
    // Link: the program's remote-control link (null: no client can be found).
    explicit TMessageTE(TTelescopeClientLink* link) : link_(link) {}

    // The link's handshake; false, with "Client not found" when interactive,
    // when no client answers.
    bool Connect(int32_t port, bool interactive, bool star2000) override;
    void Disconnect() override { Send(MsgDisconnect, 0); }
    void MoveWest(int32_t ms) override { MessageMove(1, ms); }
    void MoveEast(int32_t ms) override { MessageMove(2, ms); }
    void MoveNorth(int32_t ms) override { MessageMove(4, ms); }
    void MoveSouth(int32_t ms) override { MessageMove(8, ms); }
    void MoveNorthEast(int32_t ms) override { MessageMove(6, ms); }
    void MoveSouthEast(int32_t ms) override { MessageMove(10, ms); }
    void MoveNorthWest(int32_t ms) override { MessageMove(5, ms); }
    void MoveSouthWest(int32_t ms) override { MessageMove(9, ms); }
    void StopAll() override { Send(MsgMove, 0); }
    void SetGuideRate(int32_t kind) override { Send(MsgSpeed, kind); }
    // The client's capability bits, read from the link at each call.
    bool Can(uint8_t code) override;
    bool ReadRaDec(double& ra, double& dec) override;
    bool ReadAltAz(double& az, double& alt) override;
    bool Goto(double ra, double dec) override;
    bool IsSlewing() override { return Send(MsgIsSlewing, 0) == 2; }
    void SyncToTarget() override { Send(MsgSyncToTarget, 0); }
    bool Sync(double ra, double dec) override;
    void AbortSlew() override { Send(MsgAbortSlew, 0); }
    void FocuserMotion(int32_t code) override { Send(MsgFocuser, code); }
    bool Park() override { return Send(MsgPark, 0) == 32; }
    bool Unpark() override { return Send(MsgUnpark, 0) == 32; }
    bool FindHome() override { return Send(MsgFindHome, 0) == 128; }
    void TrackingOn() override { Send(MsgTrackingOn, 0); }
    void TrackingOff() override { Send(MsgTrackingOff, 0); }

private:
    int32_t Send(int32_t code, int32_t value);
    void MessageMove(int32_t bits, int32_t ms);

    TTelescopeClientLink* link_;
};

// A position in one 32-bit message value: the low 16 bits round(RA x 2700)
// (RA in hours), the high 16 bits round((Dec + 90) x 360); each half is
// kept within 0..65535.
uint32_t PackMessagePosition(double ra, double dec);
void UnpackMessagePosition(uint32_t value, double& ra, double& dec);

} // namespace ov
