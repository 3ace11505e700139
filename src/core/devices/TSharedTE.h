#pragma once

#include "devices/TGotoTE.h"

#include <string_view>

namespace ov {

// "LX200 Shared port with SkyMap PRO": an LX200 mount whose serial port a
// planetarium program holds. Moves are broadcast to that program as
// "MESSAGE_LOGGER" codes; whether it hears them nobody can tell. The LX200
// operations it inherits run on its own port, which stays closed: they
// send and read nothing but keep their waits.
class TSharedTE : public TGotoTE
{
public:
    bool Connect(int32_t port, bool, bool) override;
    void Disconnect() override {}
    void MoveWest(int32_t ms) override { SharedMove(4, 0, 8, 0, ms); }
    void MoveEast(int32_t ms) override { SharedMove(3, 0, 7, 0, ms); }
    void MoveNorth(int32_t ms) override { SharedMove(1, 0, 5, 0, ms); }
    void MoveSouth(int32_t ms) override { SharedMove(2, 0, 6, 0, ms); }
    // Diagonals: the Dec start then the RA start; after Ms the same stops.
    void MoveNorthEast(int32_t ms) override { SharedMove(1, 3, 5, 7, ms); }
    void MoveSouthEast(int32_t ms) override { SharedMove(2, 3, 6, 7, ms); }
    void MoveNorthWest(int32_t ms) override { SharedMove(1, 4, 5, 8, ms); }
    void MoveSouthWest(int32_t ms) override { SharedMove(2, 4, 6, 8, ms); }
    void StopAll() override;
    void SetGuideRate(int32_t) override {}
    bool Can(uint8_t) override { return true; }

private:
    // Codes 0 are not sent.
    void SharedMove(int32_t start1, int32_t start2, int32_t stop1, int32_t stop2, int32_t ms);
};

// The message's name; the local bus needs no registration beyond it.
std::string_view RegisterSharedPortMessage();
// Move codes: start north 1, south 2, east 3, west 4; stop north 5, south 6,
// east 7, west 8; stop all 9. Sent with 1 as the second parameter to every
// receiver of this user.
void BroadcastSharedPortMove(int32_t code);

} // namespace ov
