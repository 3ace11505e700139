/*
 * Keeps the timing of a master and slave pair in a session value that the caller owns. Taking a
 * role wipes the session; incoming messages are stamped with the clock, and the expiry tests
 * compare those stamps with the present time. Both roles' broadcasts share one rate limit.
 */
#include "devices/MasterSlave.h"

#include "platform/Clock.h"
#include "platform/MessageBus.h"

namespace ov {

namespace {

constexpr double kSessionExpiryMs = 2000.0;
constexpr double kSessionBroadcastGapMs = 1000.0;

void BroadcastSessionCode(TMasterSlave& session, int32_t code)
{
    const double now = platform::MsClock();
    // The stamp is taken only when a message really goes out, so calling this on every poll does
    // not push the next broadcast further away.
    if (now - session.LastBroadcast <= kSessionBroadcastGapMs) return;
    session.LastBroadcast = now;
    platform::BroadcastMessage("OV_GENERIC", code, code);
}

} // namespace

void ResetSession(TMasterSlave& session)
{
    // Clears both roles, all times and DitherPending, so a session is never master and slave at
    // once through the Become functions.
    session = TMasterSlave{};
}

void BecomeMasterSession(TMasterSlave& session)
{
    ResetSession(session);
    session.Master = true;
}

void BecomeSlaveSession(TMasterSlave& session)
{
    ResetSession(session);
    session.Slave = true;
}

bool IsMasterSession(const TMasterSlave& session)
{
    return session.Master;
}

bool IsSlaveSession(const TMasterSlave& session)
{
    return session.Slave;
}

void StampSlaveMessage(TMasterSlave& session)
{
    session.LastSlaveMessage = platform::MsClock();
}

void StampMasterMessage(TMasterSlave& session)
{
    session.LastMasterMessage = platform::MsClock();
}

bool MasterWaitExpired(const TMasterSlave& session)
{
    return session.Master && platform::MsClock() - session.LastSlaveMessage > kSessionExpiryMs;
}

bool SlaveWaitExpired(const TMasterSlave& session)
{
    return session.Slave && platform::MsClock() - session.LastMasterMessage > kSessionExpiryMs;
}

void BroadcastSessionMaster(TMasterSlave& session)
{
    BroadcastSessionCode(session, TMasterSlave::MasterCode);
}

void BroadcastSessionSlave(TMasterSlave& session)
{
    BroadcastSessionCode(session, TMasterSlave::SlaveCode);
}

} // namespace ov
