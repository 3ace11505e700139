#pragma once

#include <cstdint>

namespace ov {

// Two program instances sharing one mount: the master and the slave announce
// once a second that they wait at their sequence gate ("OV_GENERIC" with
// wParam = lParam = 11 for the master, 12 for the slave), and each sees the
// other's wait as over when its messages stop for more than 2 s. A plain
// value owned by the camera window; times on MsClock.
struct TMasterSlave
{
    static constexpr int32_t MasterCode = 11;
    static constexpr int32_t SlaveCode = 12;

    double LastSlaveMessage = 0.0;
    double LastMasterMessage = 0.0;
    double LastBroadcast = 0.0;
    bool Master = false;
    bool Slave = false;
    // Kept for the sequence runner.
    bool DitherPending = false;
};

void ResetSession(TMasterSlave& session);
void BecomeMasterSession(TMasterSlave& session);
void BecomeSlaveSession(TMasterSlave& session);
bool IsMasterSession(const TMasterSlave& session);
bool IsSlaveSession(const TMasterSlave& session);
// The slave's (code 12) or the master's (code 11) message has come now.
void StampSlaveMessage(TMasterSlave& session);
void StampMasterMessage(TMasterSlave& session);
// Master (slave) and more than 2000 ms since the other's last message.
bool MasterWaitExpired(const TMasterSlave& session);
bool SlaveWaitExpired(const TMasterSlave& session);
// More than 1000 ms since the last broadcast: broadcasts the role's code
// without waiting for anyone; otherwise nothing.
void BroadcastSessionMaster(TMasterSlave& session);
void BroadcastSessionSlave(TMasterSlave& session);

} // namespace ov
