#pragma once

#include "platform/InstanceChannel.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace ov {

namespace platform {
class IClock;
}

// The request code that asks a running instance to open a file as a new image.
constexpr uint32_t CopyDataOpenFile = 2624;

// How this process runs, decided once at start by CheckSingleInstance.
constexpr uint8_t InstanceForward = 0; // hand the file to the running instance, then end
constexpr uint8_t InstanceFirst = 1;
constexpr uint8_t InstanceSecond = 2; // another instance runs and nothing was to be forwarded

// The process-wide start-up state. InstanceCount is the number of other
// instances found at start; a second instance shows it plus 1 in its title.
extern uint8_t InstanceMode;
extern int32_t InstanceCount;
// Held from the instance check until the splash closes, so that a process
// starting meanwhile waits for this one's windows instead of also taking
// the first place.
extern platform::TInstanceLock InstanceMutex;

// The main window's title: "Orvetica 9.0 - 64 bit".
std::string MainCaption();

// The one file name a new process forwards: the parameters joined with
// blanks up to the first that contains a "." (a name the shell split at its
// blanks is so rebuilt); without any ".", every parameter followed by a blank.
std::string JoinForwardedParameters(const std::vector<std::string>& parameters);

// Whether the parameters ask for a file to be forwarded: any parameters but
// "-script" with its file, which this process runs itself.
bool ForwardsParameters(const std::vector<std::string>& parameters);

// The outcome of the check: the mode, the count of other instances and the
// socket of the instance to forward to.
struct TInstanceCheck
{
    uint8_t Mode = InstanceFirst;
    int32_t Count = 0;
    std::string OtherSocket;
};

// The decision of the check: first, unless an instance is found within 10
// tries 500 ms apart (on Clock) while another process holds Lock; then
// forward when there are parameters to forward, else second. A second
// instance counts the others; with exactly one whose title has "[2]"
// beginning within its first 31 characters, it takes number 1 again.
TInstanceCheck CheckSingleInstance(const std::string& folder, const std::vector<std::string>& parameters,
                                   platform::TInstanceLock& lock, platform::IClock& clock);

// The program's check: the instances' folder, the process parameters, the
// installed clock; fills InstanceMode, InstanceCount and InstanceMutex and
// returns the socket to forward to (empty unless forwarding).
std::string CheckSingleInstance(const std::vector<std::string>& parameters);

// The request data of a file name: UTF-16LE with its terminating zero, so
// its size is 2 x characters + 2.
std::string CopyDataText(std::string_view text);

// The text of the request data: an even size up to MaxCopyDataBytes, cut at
// the first zero inside; nothing for an empty, odd or oversized block.
std::optional<std::string> TextOfCopyData(std::string_view data);

// Forwards the joined parameters to the instance at Socket as an open-file
// request and waits for its reply; a relative name is made absolute from
// WorkingFolder first (the running instance works elsewhere). False when it
// could not be delivered.
bool ForwardCommandLine(const std::string& socket, const std::vector<std::string>& parameters,
                        const std::string& workingFolder);

} // namespace ov
