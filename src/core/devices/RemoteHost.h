#pragma once

#include "devices/RemoteCamera.h"

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

namespace ov {

class TCameraInterface;

// The host's side of the camera mailbox: the program's commands carried out
// on a driver loaded into the host's own process, so that a plug-in that
// crashes or hangs takes only the host with it. The host trusts the program
// (the same user made the block) but still keeps every size it is given
// inside the pixel area.
class TRemoteHost
{
public:
    TRemoteHost(TRemoteMem& mem, TCameraInterface& driver) : mem_(mem), driver_(driver) {}

    // Takes up a posted command (status 1111 -> 2222), carries it out,
    // writes the results and then marks it done (2222 -> 3333), unless the
    // program has meanwhile given it up. False when nothing was posted.
    bool ServeOnce();
    // The driver has been finalised (command 3): the host's work is over.
    bool Finished() const { return finished_; }

private:
    void Carry(uint8_t command);
    void CarryBufferExposure(TRemoteCommand command);

    TRemoteMem& mem_;
    TCameraInterface& driver_;
    bool finished_ = false;
};

// "OV" and 32 lower-case hexadecimal digits, as TCameraInterface makes them.
bool IsMailboxName(std::string_view name);

// Opens the block BlockName once the program has made it, polling every
// 10 ms for at most TimeoutMs and stopping early when GiveUp says so.
bool WaitForMailbox(TRemoteMem& mem, const std::string& blockName, uint32_t timeoutMs,
                    const std::function<bool()>& giveUp);

// The whole run of the host program: loads Folder + FileName (the plug-in),
// waits for the mailbox of MailboxName and serves it until the driver is
// finalised (exit code 0) or the program that started it has gone (the block
// is then removed, so a crashed program leaves no memory behind). Codes 2 to
// 5: a bad mailbox name, a plug-in that does not load, no mailbox, no program.
int RunCameraHost(const std::string& folder, std::string_view mailboxName, std::string_view fileName);

} // namespace ov
