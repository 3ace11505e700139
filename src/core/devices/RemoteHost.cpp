/*
 * Serves the camera commands that the parent process posts in a shared mailbox, carrying them out
 * on a driver loaded into this process. RunCameraHost checks the mailbox name, loads the plug-in,
 * waits for the block and then repeats ServeOnce until the driver is finalised or the parent has
 * gone. ServeOnce claims a command through the status word, Carry unpacks the arguments and calls
 * the driver, and the buffer exposures branch off to CarryBufferExposure. Arguments, results and
 * pixels share the mailbox memory, so the order of the status changes decides when each side may
 * touch them.
 */
#include "devices/RemoteHost.h"

#include "devices/CameraBuffers.h"
#include "devices/TCameraInterface.h"
#include "platform/Clock.h"

#include <unistd.h>

namespace ov {

namespace {

constexpr uint32_t kMailboxPollMs = 10;
constexpr uint32_t kMailboxWaitMs = 30000;
constexpr uint32_t kCommandPollMs = 1;

enum THostExit
{
    HostDone = 0,
    HostBadMailboxName = 2,
    HostPluginRefused = 3,
    HostNoMailbox = 4,
    HostOrphaned = 5,
};

// Both sides are tested for being positive before the product, because the cast turns a negative
// side into a huge unsigned one: -1 x -1 would multiply to 1 modulo 2^64 and pass. The 64-bit
// product also keeps 65536 x 65536 from wrapping to 0.
bool FitsPixelArea(int32_t width, int32_t height)
{
    return width > 0 && height > 0 &&
           static_cast<uint64_t>(width) * static_cast<uint64_t>(height) <= TRemoteMem::PixelAreaWords;
}

} // namespace

bool TRemoteHost::ServeOnce()
{
    std::atomic_ref<int32_t> status = mem_.Status();
    int32_t expected = TRemoteMem::StatusPosted;
    // Only a posted command is claimed; with another status the mailbox is left untouched. The
    // acquire half keeps the reads of the command and its arguments from moving ahead of the
    // claim.
    if (!status.compare_exchange_strong(expected, TRemoteMem::StatusWorking, std::memory_order_acq_rel))
        return false;
    Carry(mem_.Command());
    expected = TRemoteMem::StatusWorking;
    // A plain store would overwrite a status the program has reset in the meantime; here the
    // exchange fails instead and the late answer is not announced. Release order makes the results
    // written by Carry visible before the done status.
    status.compare_exchange_strong(expected, TRemoteMem::StatusDone, std::memory_order_release);
    return true;
}

void TRemoteHost::Carry(uint8_t command)
{
    const auto arg = [this](int32_t k) { return mem_.Argument(k); };
    const auto area = [this](int32_t width, int32_t height) {
        return mem_.PixelArea().first(static_cast<size_t>(width) * static_cast<size_t>(height));
    };
    // Commands without an answer of their own, refused sizes and unknown command numbers all end
    // with this 0 as the result.
    int32_t result = 0;
    switch (static_cast<TRemoteCommand>(command)) {
    case TRemoteCommand::Initialize:
        result = driver_.Initialize(arg(1), arg(2), arg(3) != 0) ? 1 : 0;
        break;
    case TRemoteCommand::Finalize:
        driver_.Finalize();
        // The loop in RunCameraHost reads this flag after ServeOnce has returned, so the command
        // is marked done before the host ends.
        finished_ = true;
        result = 1;
        break;
    case TRemoteCommand::ShowDialog:
        result = driver_.ShowDialog(arg(1));
        break;
    case TRemoteCommand::GetOK:
        result = driver_.GetOK() ? 1 : 0;
        break;
    case TRemoteCommand::GetTitle:
        mem_.WriteText(TRemoteMem::ReplyOffset, driver_.GetTitle());
        break;
    case TRemoteCommand::GetModes: {
        TBinningData data;
        driver_.GetModes(data);
        mem_.WriteInt(TRemoteMem::ModeCountOffset, data.ModeCount);
        mem_.WriteInt(TRemoteMem::FocusModeCountOffset, data.FocusModeCount);
        mem_.WriteInt(TRemoteMem::BinningCountOffset, data.BinningCount);
        for (size_t k = 0; k < data.ModeNames.size(); ++k)
            mem_.WriteText(TRemoteMem::ModeNamesOffset + k * TRemoteMem::TextSlotSize, data.ModeNames[k]);
        for (size_t k = 0; k < data.BinningNames.size(); ++k)
            mem_.WriteText(TRemoteMem::BinningNamesOffset + k * TRemoteMem::TextSlotSize,
                           data.BinningNames[k]);
        break;
    }
    case TRemoteCommand::WindowMode:
        result = driver_.WindowMode(arg(1), arg(2), arg(3), arg(4), arg(5), arg(6));
        break;
    case TRemoteCommand::ModifyWindow:
        result = driver_.ModifyWindow(arg(1), arg(2), arg(3), arg(4)) ? 1 : 0;
        break;
    case TRemoteCommand::StartExposure:
        result = driver_.StartExposureMs(arg(1), arg(2)) ? 1 : 0;
        break;
    case TRemoteCommand::EndExposure:
        driver_.EndExposure();
        break;
    case TRemoteCommand::StartDownload:
        driver_.StartDownload();
        break;
    case TRemoteCommand::EndDownload:
        if (FitsPixelArea(arg(1), arg(2))) driver_.EndDownload(arg(1), arg(2), area(arg(1), arg(2)));
        break;
    case TRemoteCommand::ReadImage:
        if (FitsPixelArea(arg(1), arg(2))) result = driver_.ReadImage(arg(1), arg(2), area(arg(1), arg(2)));
        break;
    case TRemoteCommand::StopExposure:
        result = driver_.StopExposure();
        break;
    case TRemoteCommand::GetWidth:
        result = driver_.GetWidth(arg(1));
        break;
    case TRemoteCommand::GetHeight:
        result = driver_.GetHeight(arg(1));
        break;
    case TRemoteCommand::SetTemperature:
        driver_.SetTemperatureRaw(arg(1), arg(2));
        break;
    case TRemoteCommand::GetTemperature:
        result = driver_.GetTemperatureRaw();
        break;
    case TRemoteCommand::GetStatistics:
        mem_.WriteText(TRemoteMem::ReplyOffset, driver_.GetStatistics());
        break;
    case TRemoteCommand::IsExposing:
        result = driver_.IsExposing() ? 1 : 0;
        break;
    case TRemoteCommand::FastExposure:
    case TRemoteCommand::GuideExposure:
    case TRemoteCommand::StartFastExposureAsync:
    case TRemoteCommand::FinishFastExposure:
        CarryBufferExposure(static_cast<TRemoteCommand>(command));
        // CarryBufferExposure writes the result itself; going on to the common write below would
        // replace it with 0.
        return;
    case TRemoteCommand::GetInfo:
        result = driver_.GetFamily();
        break;
    case TRemoteCommand::IsSecondary:
        result = driver_.IsSecondary() ? 1 : 0;
        break;
    case TRemoteCommand::ExtCommand:
        result = driver_.ExtCommand(arg(1), arg(2));
        break;
    case TRemoteCommand::TelescopeRelay:
    case TRemoteCommand::FilterWheelRelay: {
        const TRelayReply reply = static_cast<TRemoteCommand>(command) == TRemoteCommand::TelescopeRelay
                                      ? driver_.TelescopeRelay(arg(1), arg(2))
                                      : driver_.FilterWheelRelay(arg(1), arg(2));
        // The text is passed on only when the first argument is 1; otherwise the reply stays as
        // RemoteCall cleared it.
        if (arg(1) == 1) mem_.WriteText(TRemoteMem::ReplyOffset, reply.Text);
        result = static_cast<int32_t>(reply.Value);
        break;
    }
    }
    mem_.WriteInt(TRemoteMem::ResultOffset, result);
}

void TRemoteHost::CarryBufferExposure(TRemoteCommand command)
{
    int32_t width = 0;
    int32_t height = 0;
    int32_t result = 0;
    bool failed = true;
    // The image size comes from the stamp at the start of the pixel area, not from arguments, and
    // is read out before the driver gets the same memory as its buffer and may overwrite the
    // stamp. A refused stamp calls no driver method and reports result 0 with failure 1.
    if (RemoteStampAccepted(mem_.PixelArea().first(BufferStampWords), width, height)) {
        const std::span<uint16_t> buffer =
            mem_.PixelArea().first(static_cast<size_t>(width) * static_cast<size_t>(height));
        const int32_t ms = mem_.Argument(1);
        const int32_t light = mem_.Argument(2);
        bool done = false;
        switch (command) {
        case TRemoteCommand::FastExposure:
            done = driver_.FastExposureMs(ms, light, buffer);
            break;
        case TRemoteCommand::GuideExposure:
            done = driver_.GuideExposureMs(ms, light, buffer);
            break;
        case TRemoteCommand::StartFastExposureAsync:
            done = driver_.StartFastExposureAsyncMs(ms, light, buffer);
            break;
        default:
            done = driver_.FinishFastExposure(buffer);
            break;
        }
        result = done ? 1 : 0;
        failed = driver_.TakeFastError();
    }
    mem_.WriteInt(TRemoteMem::FailureOffset, failed ? 1 : 0);
    mem_.WriteInt(TRemoteMem::ResultOffset, result);
}

bool IsMailboxName(std::string_view name)
{
    if (name.size() != 34 || name.substr(0, 2) != "OV") return false;
    for (const char c : name.substr(2))
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return false;
    return true;
}

bool WaitForMailbox(TRemoteMem& mem, const std::string& blockName, uint32_t timeoutMs,
                    const std::function<bool()>& giveUp)
{
    const uint32_t start = platform::TickCount();
    while (!mem.OpenExisting(blockName)) {
        // The block is tried before the clock is looked at, so even a time-out of 0 gets one
        // attempt. An empty giveUp is allowed and means waiting the full time.
        if (platform::TickCount() - start > timeoutMs || (giveUp && giveUp())) return false;
        platform::SleepMs(kMailboxPollMs);
    }
    return true;
}

int RunCameraHost(const std::string& folder, std::string_view mailboxName, std::string_view fileName)
{
    // A parent that ends hands its children to another process. Taken before
    // anything slow, so that a program that dies at once is noticed too; a
    // host adopted by init already has lost its program.
    const pid_t parent = getppid();
    // Comes before any use of the name, so that RemoveName below is only given a block name
    // derived from a well-formed mailbox name.
    if (!IsMailboxName(mailboxName)) return HostBadMailboxName;
    const std::string blockName = RemoteBlockName(std::string(mailboxName));
    const auto orphaned = [parent] { return parent == 1 || getppid() != parent; };
    if (orphaned()) {
        TRemoteMem::RemoveName(blockName);
        return HostOrphaned;
    }
    TCameraInterface driver;
    if (!driver.LoadPlugin(folder, fileName)) return HostPluginRefused;
    TRemoteMem mem;
    if (!WaitForMailbox(mem, blockName, kMailboxWaitMs, orphaned)) {
        // The wait fails both on time-out and on a lost parent; asking again tells the two apart,
        // and only in the second case is the block's name removed.
        if (!orphaned()) return HostNoMailbox;
        TRemoteMem::RemoveName(blockName);
        return HostOrphaned;
    }
    TRemoteHost host(mem, driver);
    while (!host.Finished()) {
        // Looked at between commands: while a driver call runs, a lost parent goes unnoticed until
        // the call returns.
        if (orphaned()) {
            TRemoteMem::RemoveName(blockName);
            return HostOrphaned;
        }
        if (!host.ServeOnce()) platform::SleepMs(kCommandPollMs);
    }
    return HostDone;
}

} // namespace ov
