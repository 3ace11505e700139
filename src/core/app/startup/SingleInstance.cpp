/*
 * Decides at start whether this process runs as first, as second or only forwards its file, and
 * converts the file request to and from bytes. The CheckSingleInstance that takes only the
 * parameters supplies folder, lock and clock to the deciding one and stores the outcome in
 * InstanceMode and InstanceCount. The socket it returns is the one ForwardCommandLine needs; that
 * joins the parameters and packs them with CopyDataText, whose form TextOfCopyData reads back.
 */
#include "app/startup/SingleInstance.h"
#include "base/options/ProgramFolders.h"

#include "platform/Clock.h"
#include "vcl/Utf8.h"

namespace ov {

uint8_t InstanceMode = InstanceFirst;
int32_t InstanceCount = 0;
platform::TInstanceLock InstanceMutex;

namespace {

constexpr int32_t InstanceTries = 10;
constexpr uint32_t InstanceRetryMs = 500;
// The "[2]" of a second instance's title counts when it begins within this
// many characters.
constexpr size_t ReclaimWithin = 31;
// The receiver opens the file before it replies; a large file takes a while.
constexpr int32_t ForwardReplyTimeoutMs = 120000;

// Another instance numbered 2 is the only one left: the first has ended, so
// a new one takes number 1 instead of a second number 2.
bool ReclaimInstanceNumber(const std::string& caption)
{
    const size_t pos = caption.find("[2]");
    // A "[2]" after 30 characters still counts, one after 31 does not.
    return pos != std::string::npos && Utf8Length(std::string_view(caption).substr(0, pos)) < ReclaimWithin;
}

// The instance a file goes to: the first instance's main window when it is
// among them, else the first found.
const platform::TInstancePeer& ForwardTarget(const std::vector<platform::TInstancePeer>& peers)
{
    const std::string caption = MainCaption();
    for (const platform::TInstancePeer& peer : peers)
        if (peer.Caption == caption) return peer;
    // Needs at least one peer; CheckSingleInstance returns earlier when the list is empty.
    return peers.front();
}

} // namespace

std::string MainCaption()
{
    return "Orvetica 9.0 - 64 bit";
}

std::string JoinForwardedParameters(const std::vector<std::string>& parameters)
{
    std::string text;
    for (const std::string& parameter : parameters) {
        text += parameter;
        // The parameters "/a/M", "31.fit", "x" give "/a/M 31.fit"; "a", "b" give "a b " with the
        // blank at the end.
        if (text.find('.') != std::string::npos) break;
        text += ' ';
    }
    return text;
}

bool ForwardsParameters(const std::vector<std::string>& parameters)
{
    // Only this exact pair stays here: "-script" alone, or with two more parameters, is forwarded.
    if (parameters.size() == 2 && parameters[0] == "-script") return false;
    return !parameters.empty();
}

TInstanceCheck CheckSingleInstance(const std::string& folder, const std::vector<std::string>& parameters,
                                   platform::TInstanceLock& lock, platform::IClock& clock)
{
    TInstanceCheck check;
    if (folder.empty()) return check;
    std::vector<platform::TInstancePeer> peers;
    // Instances are listed before the lock is tried, so one that has appeared ends the wait at
    // once. While the lock stays busy and none appears, the ten rounds sleep 5 seconds in all, and
    // this process then runs as first.
    for (int32_t attempt = 0; attempt < InstanceTries; ++attempt) {
        peers = platform::ListInstances(folder);
        if (!peers.empty()) break;
        if (lock.TryTake(folder) != platform::TInstanceLock::Busy) break;
        clock.SleepMs(InstanceRetryMs);
    }
    if (peers.empty()) return check;
    if (ForwardsParameters(parameters)) {
        check.Mode = InstanceForward;
        check.OtherSocket = ForwardTarget(peers).Socket;
        return check;
    }
    check.Mode = InstanceSecond;
    check.Count = static_cast<int32_t>(peers.size());
    // The title shows the count plus 1, so 0 gives number 1 again, while the mode stays
    // InstanceSecond.
    if (check.Count == 1 && ReclaimInstanceNumber(peers.front().Caption)) check.Count = 0;
    return check;
}

std::string CheckSingleInstance(const std::vector<std::string>& parameters)
{
    const TInstanceCheck check = CheckSingleInstance(platform::InstanceFolder(SystemTempFolder()), parameters,
                                                     InstanceMutex, platform::Clock());
    InstanceMode = check.Mode;
    InstanceCount = check.Count;
    return check.OtherSocket;
}

std::string CopyDataText(std::string_view text)
{
    std::string data;
    // The low byte goes first: "A" becomes 41 00 in hexadecimal.
    for (char16_t unit : Utf16FromUtf8(text)) {
        data.push_back(static_cast<char>(unit & 0xFF));
        data.push_back(static_cast<char>(unit >> 8));
    }
    data.append(2, '\0');
    return data;
}

std::optional<std::string> TextOfCopyData(std::string_view data)
{
    if (data.empty() || data.size() % 2 != 0 || data.size() > platform::MaxCopyDataBytes) return std::nullopt;
    std::u16string units;
    for (size_t i = 0; i + 1 < data.size(); i += 2) {
        // The casts to uint8_t keep a byte above 0x7F from being sign-extended over the other half
        // of the unit.
        const auto unit =
            static_cast<char16_t>(static_cast<uint8_t>(data[i]) | (static_cast<uint8_t>(data[i + 1]) << 8));
        if (unit == 0) break;
        units.push_back(unit);
    }
    return Utf8FromUtf16(units);
}

bool ForwardCommandLine(const std::string& socket, const std::vector<std::string>& parameters,
                        const std::string& workingFolder)
{
    std::string text = JoinForwardedParameters(parameters);
    // The folder "/home/u" and the name "a.fit" give "/home/u/a.fit"; a folder that ends in "/"
    // gets no second one.
    if (!text.starts_with('/') && !workingFolder.empty())
        text = (workingFolder.back() == '/' ? workingFolder : workingFolder + "/") + text;
    // Any reply counts as delivered; what it says is not looked at.
    return platform::SendCopyData(socket, CopyDataOpenFile, CopyDataText(text), ForwardReplyTimeoutMs)
        .has_value();
}

} // namespace ov
