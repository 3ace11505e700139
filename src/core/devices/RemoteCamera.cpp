/*
 * Operates a camera that lives in another process, through a block of shared memory used as a
 * mailbox. Each procedure takes the exchange, writes its arguments, posts a command and polls the
 * status until the host answers, ends or lets the time run out. Results are read while the
 * exchange is still held, so another caller cannot overwrite them first. When there is no answer
 * the callers get a fallback such as 0, false or an error text. Apart from the mailbox the only
 * shared state is the two dialog hooks and a counter of failed statistics calls.
 */
#include "devices/RemoteCamera.h"

#include "devices/CameraBuffers.h"
#include "platform/ChildProcess.h"
#include "platform/Clock.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <initializer_list>

namespace ov {

namespace {

// RemoteCall sleeps before its first look at the status, so even an immediate answer costs about
// this long.
constexpr uint32_t kPollMs = 10;
constexpr int32_t kMaxStampSide = 20000;
// The fast exposures send the first 16 bytes of the caller's buffer, of
// which the first four words are the stamp.
constexpr size_t kStampWords = 8;

// Plain globals without a lock, read during the dialog wait; an empty function is skipped.
std::function<void()> gPumpMessages;
std::function<bool()> gWindowClosing;
std::atomic<int32_t> gStatisticsFailures{0};

// Holds the mailbox's exchange for one procedure.
class TExchange
{
public:
    // Held is false when the block is not open or the exchange was refused, and then the
    // destructor ends nothing.
    explicit TExchange(TRemoteMem& mem) : mem_(mem), held_(mem.IsOpen() && mem.BeginExchange()) {}
    ~TExchange()
    {
        if (held_) mem_.EndExchange();
    }
    // A copy would end the same exchange twice.
    TExchange(const TExchange&) = delete;
    TExchange& operator=(const TExchange&) = delete;

    bool Held() const { return held_; }

private:
    TRemoteMem& mem_;
    bool held_;
};

// Writes Args as arguments 1, 2, ..., runs Command and, when the host
// answered, calls Read while the exchange is still held.
template <class F>
bool Run(TRemoteMem& mem, TRemoteCommand command, std::initializer_list<int32_t> args, F&& read)
{
    TExchange exchange(mem);
    // Read does not run on this path or after an unanswered command, so callers set their fallback
    // value before calling.
    if (!exchange.Held()) return false;
    int32_t k = 1;
    for (const int32_t a : args)
        mem.SetArgument(k++, a);
    if (!RemoteCall(mem, command)) return false;
    read();
    return true;
}

bool Done(TRemoteMem& mem, TRemoteCommand command, std::initializer_list<int32_t> args = {})
{
    return Run(mem, command, args, [] {});
}

// The result field when the host answered, else 0.
int32_t ResultOr0(TRemoteMem& mem, TRemoteCommand command, std::initializer_list<int32_t> args = {})
{
    // A host that answers 0 and a host that does not answer look the same to the caller.
    int32_t result = 0;
    Run(mem, command, args, [&] { result = mem.ReadInt(TRemoteMem::ResultOffset); });
    return result;
}

TRelayReply Relay(TRemoteMem& mem, TRemoteCommand command, int32_t code, int32_t argument)
{
    TRelayReply reply;
    Run(mem, command, {code, argument}, [&] {
        // Code 1 asks for a text, and its Value of 1 tells the caller that the host answered. The
        // other codes return the result field, and without an answer the reply keeps its defaults.
        if (code == 1) {
            reply.Text = mem.ReadText(TRemoteMem::ReplyOffset);
            reply.Value = 1;
        } else {
            reply.Value = mem.ReadInt(TRemoteMem::ResultOffset);
        }
    });
    return reply;
}

bool FitsBuffer(int32_t width, int32_t height, size_t bufferWords)
{
    if (width <= 0 || height <= 0) return false;
    // Multiplied in 64 bits, because two 32-bit sides can overflow a 32-bit product and slip under
    // the limits.
    const uint64_t words = static_cast<uint64_t>(width) * static_cast<uint64_t>(height);
    return words <= TRemoteMem::PixelAreaWords && words <= bufferWords;
}

void CopyPixels(const TRemoteMem& mem, int32_t width, int32_t height, std::span<uint16_t> buffer)
{
    // Checks nothing itself: FitsBuffer must have accepted the same sides, or the copy runs past
    // the buffer or the pixel area.
    const size_t words = static_cast<size_t>(width) * static_cast<size_t>(height);
    std::memcpy(buffer.data(), mem.PixelArea().data(), words * sizeof(uint16_t));
}

// The fast exposures and command 30: the stamp goes in with the command, the
// pixels come back. Commands 29 and 30 have no failure field or no pixels.
int32_t BufferExchange(TRemoteMem& mem, TRemoteCommand command, std::initializer_list<int32_t> args,
                       std::span<uint16_t> buffer, bool& failed)
{
    failed = false;
    TExchange exchange(mem);
    if (!exchange.Held() || buffer.size() < BufferStampWords) {
        failed = true;
        return 0;
    }
    // The size comes from the stamp in the caller's buffer. It is read before the command is
    // posted, because the pixels come back in the same area and replace the stamp.
    std::copy_n(buffer.begin(), std::min(buffer.size(), kStampWords), mem.PixelArea().begin());
    int32_t width = 0;
    int32_t height = 0;
    if (!RemoteStampAccepted(mem.PixelArea().first(BufferStampWords), width, height) ||
        !FitsBuffer(width, height, buffer.size())) {
        failed = true;
        return 0;
    }
    int32_t k = 1;
    for (const int32_t a : args)
        mem.SetArgument(k++, a);
    if (!RemoteCall(mem, command)) {
        failed = true;
        return 0;
    }
    // The asynchronous start has no pixels to bring back yet, so the caller's buffer stays as it
    // was.
    if (command != TRemoteCommand::StartFastExposureAsync) CopyPixels(mem, width, height, buffer);
    if (command != TRemoteCommand::FinishFastExposure && mem.ReadInt(TRemoteMem::FailureOffset) == 1)
        failed = true;
    // The result is returned even when the host reported a failure, so callers must look at Failed
    // as well.
    return mem.ReadInt(TRemoteMem::ResultOffset);
}

} // namespace

uint32_t RemoteTimeoutMs(TRemoteCommand command)
{
    // This limits only the time until the host takes the command up. Once the status is
    // StatusWorking, RemoteCall goes on waiting however long the work lasts.
    switch (command) {
    case TRemoteCommand::Initialize:
        return 6000;
    case TRemoteCommand::GetStatistics:
        return 1000;
    default:
        return 2000;
    }
}

void SetRemoteDialogHooks(std::function<void()> pumpMessages, std::function<bool()> windowClosing)
{
    gPumpMessages = std::move(pumpMessages);
    gWindowClosing = std::move(windowClosing);
}

bool RemoteCall(TRemoteMem& mem, TRemoteCommand command)
{
    // The caller must hold the exchange and have written the arguments already; the first one is
    // read again below to recognise a dialog.
    if (!mem.IsOpen()) return false;
    std::atomic_ref<int32_t> status = mem.Status();
    // Set to idle before the fields change, so the host does not find a posted status over a
    // half-written command. The old result and reply are cleared as well, so they cannot pass for
    // the new answer.
    status.store(TRemoteMem::StatusIdle);
    mem.SetCommand(0);
    mem.WriteInt(TRemoteMem::ResultOffset, 0);
    mem.WriteText(TRemoteMem::ReplyOffset, {});
    mem.SetCommand(static_cast<uint8_t>(command));
    // Release order makes the arguments and the command visible to a host that sees the posted
    // status.
    status.store(TRemoteMem::StatusPosted, std::memory_order_release);

    const uint32_t start = platform::TickCount();
    const uint32_t timeout = RemoteTimeoutMs(command);
    // Only a dialog call with a first argument of 0 keeps this program's messages flowing during
    // the wait; the other commands block the calling thread.
    const bool dialog = command == TRemoteCommand::ShowDialog && mem.Argument(1) == 0;
    for (;;) {
        platform::SleepMs(kPollMs);
        // Acquire order pairs with the host's store, so the results are readable once StatusDone
        // is seen.
        int32_t seen = status.load(std::memory_order_acquire);
        if (seen == TRemoteMem::StatusDone) return true;
        if (dialog) {
            if (gPumpMessages) gPumpMessages();
            // Leaves the status as it stands; the next call sets it to idle before posting.
            if (gWindowClosing && gWindowClosing()) return false;
        }
        // A host that has ended answers nothing more, whatever it left in
        // the status, so its end counts as a time-out at once.
        const bool hostEnded = mem.Host != nullptr && mem.Host->Finished();
        // The unsigned difference stays right when the tick counter wraps: from 0xFFFFFFF0 to 0x10
        // is 32 ms.
        const bool late = platform::TickCount() - start > timeout && seen != TRemoteMem::StatusWorking;
        if (hostEnded) {
            status.store(TRemoteMem::StatusIdle);
            return false;
        }
        // Given up only when the host has not taken the command up meanwhile.
        if (late && status.compare_exchange_strong(seen, TRemoteMem::StatusIdle)) return false;
    }
}

std::string RemoteBlockName(const std::string& mailboxName)
{
    return std::string(TRemoteMem::NamePrefix) + mailboxName;
}

bool RemoteInitialize(TRemoteMem& mem, const std::string& mailboxName, int32_t mainWindow, int32_t version,
                      bool guideRole)
{
    // The block must be open before a command can be posted. False means either that it could not
    // be opened or that the host answered 0 or not at all.
    if (!mem.Open(true, RemoteBlockName(mailboxName))) return false;
    return ResultOr0(mem, TRemoteCommand::Initialize, {mainWindow, version, guideRole ? 1 : 0}) != 0;
}

bool RemoteFinalize(TRemoteMem& mem)
{
    return Done(mem, TRemoteCommand::Finalize);
}

int32_t RemoteShowDialog(TRemoteMem& mem, int32_t flag)
{
    return ResultOr0(mem, TRemoteCommand::ShowDialog, {flag});
}

bool RemoteGetOK(TRemoteMem& mem)
{
    return ResultOr0(mem, TRemoteCommand::GetOK) != 0;
}

std::string RemoteGetTitle(TRemoteMem& mem)
{
    // Stays in place when the host does not answer, so the caller still has a title to show.
    std::string title = "ERROR";
    Run(mem, TRemoteCommand::GetTitle, {}, [&] { title = mem.ReadText(TRemoteMem::ReplyOffset); });
    return title;
}

void RemoteGetModes(TRemoteMem& mem, TBinningData& data)
{
    data = TBinningData{};
    const bool done = Run(mem, TRemoteCommand::GetModes, {}, [&] {
        // The counts are written by another process, so they are held to fixed limits: 12 modes
        // would read as 8, and a negative count as 0.
        data.ModeCount = std::clamp(mem.ReadInt(TRemoteMem::ModeCountOffset), 0, 8);
        data.FocusModeCount = std::clamp(mem.ReadInt(TRemoteMem::FocusModeCountOffset), 0, 8);
        data.BinningCount = std::clamp(mem.ReadInt(TRemoteMem::BinningCountOffset), 0, 3);
        for (size_t k = 0; k < data.ModeNames.size(); ++k)
            data.ModeNames[k] = mem.ReadText(TRemoteMem::ModeNamesOffset + k * TRemoteMem::TextSlotSize);
        for (size_t k = 0; k < data.BinningNames.size(); ++k)
            data.BinningNames[k] =
                mem.ReadText(TRemoteMem::BinningNamesOffset + k * TRemoteMem::TextSlotSize);
    });
    if (done) return;
    // Without an answer the caller still gets one usable mode, one focus mode and one binning, all
    // unbinned by name.
    data.ModeCount = 1;
    data.FocusModeCount = 1;
    data.BinningCount = 1;
    data.ModeNames[0] = "1-1";
    data.BinningNames[0] = "1-1";
}

int32_t RemoteWindowMode(TRemoteMem& mem, int32_t x, int32_t y, int32_t width, int32_t height,
                         int32_t binning, int32_t slot)
{
    return ResultOr0(mem, TRemoteCommand::WindowMode, {x, y, width, height, binning, slot});
}

bool RemoteModifyWindow(TRemoteMem& mem, int32_t dx, int32_t dy, int32_t c, int32_t d)
{
    return ResultOr0(mem, TRemoteCommand::ModifyWindow, {dx, dy, c, d}) != 0;
}

bool RemoteStartExposure(TRemoteMem& mem, int32_t ms, int32_t light)
{
    return ResultOr0(mem, TRemoteCommand::StartExposure, {ms, light}) != 0;
}

bool RemoteEndExposure(TRemoteMem& mem)
{
    return Done(mem, TRemoteCommand::EndExposure);
}

bool RemoteStartDownload(TRemoteMem& mem)
{
    return Done(mem, TRemoteCommand::StartDownload);
}

bool RemoteEndDownload(TRemoteMem& mem, int32_t width, int32_t height, std::span<uint16_t> buffer)
{
    // True means that the host answered. Sides that do not fit the buffer or the pixel area skip
    // the copy and leave the buffer untouched.
    return Run(mem, TRemoteCommand::EndDownload, {width, height}, [&] {
        if (FitsBuffer(width, height, buffer.size())) CopyPixels(mem, width, height, buffer);
    });
}

bool RemoteReadImage(TRemoteMem& mem, int32_t width, int32_t height)
{
    return Done(mem, TRemoteCommand::ReadImage, {width, height});
}

int32_t RemoteStopExposure(TRemoteMem& mem)
{
    return ResultOr0(mem, TRemoteCommand::StopExposure);
}

int32_t RemoteGetWidth(TRemoteMem& mem, int32_t slot)
{
    return ResultOr0(mem, TRemoteCommand::GetWidth, {slot});
}

int32_t RemoteGetHeight(TRemoteMem& mem, int32_t slot)
{
    return ResultOr0(mem, TRemoteCommand::GetHeight, {slot});
}

bool RemoteSetTemperature(TRemoteMem& mem, int32_t milliCelsius, int32_t powerPercent)
{
    return Done(mem, TRemoteCommand::SetTemperature, {milliCelsius, powerPercent});
}

int32_t RemoteGetTemperature(TRemoteMem& mem)
{
    return ResultOr0(mem, TRemoteCommand::GetTemperature);
}

std::string RemoteGetStatistics(TRemoteMem& mem)
{
    std::string text;
    if (Run(mem, TRemoteCommand::GetStatistics, {}, [&] { text = mem.ReadText(TRemoteMem::ReplyOffset); }))
        return text;
    // Successive failures give one, two and three points and then one again, so a repeated error
    // is visibly a new one. An answered call in between does not restart the count.
    const int32_t points = gStatisticsFailures.fetch_add(1) % 3 + 1;
    return "ERROR" + std::string(static_cast<size_t>(points), '.');
}

bool RemoteIsExposing(TRemoteMem& mem)
{
    return ResultOr0(mem, TRemoteCommand::IsExposing) != 0;
}

int32_t RemoteFastExposure(TRemoteMem& mem, TRemoteCommand command, int32_t ms, int32_t light,
                           std::span<uint16_t> buffer, bool& failed)
{
    return BufferExchange(mem, command, {ms, light}, buffer, failed);
}

int32_t RemoteFinishFastExposure(TRemoteMem& mem, std::span<uint16_t> buffer)
{
    // The failure flag is dropped here, so the caller sees a failed exchange only as a result of
    // 0.
    bool failed = false;
    return BufferExchange(mem, TRemoteCommand::FinishFastExposure, {}, buffer, failed);
}

int32_t RemoteGetInfo(TRemoteMem& mem)
{
    return ResultOr0(mem, TRemoteCommand::GetInfo);
}

bool RemoteIsSecondary(TRemoteMem& mem)
{
    // Without an answer the camera counts as secondary, unlike the other yes-or-no queries, which
    // fall back to false.
    bool secondary = true;
    Run(mem, TRemoteCommand::IsSecondary, {},
        [&] { secondary = mem.ReadInt(TRemoteMem::ResultOffset) != 0; });
    return secondary;
}

int32_t RemoteExtCommand(TRemoteMem& mem, int32_t code, int32_t argument)
{
    return ResultOr0(mem, TRemoteCommand::ExtCommand, {code, argument});
}

TRelayReply RemoteTelescopeRelay(TRemoteMem& mem, int32_t code, int32_t argument)
{
    return Relay(mem, TRemoteCommand::TelescopeRelay, code, argument);
}

TRelayReply RemoteFilterWheelRelay(TRemoteMem& mem, int32_t code, int32_t argument)
{
    return Relay(mem, TRemoteCommand::FilterWheelRelay, code, argument);
}

bool RemoteStampAccepted(std::span<const uint16_t> block, int32_t& width, int32_t& height)
{
    // The stamp check fills in the sides, and only then can they be tested. The side limit and the
    // area limit are both needed: 20000 by 20000 passes the first but takes 800,000,000 bytes,
    // which the second compares with the pixel area.
    if (!ImageHeaderStamped(block, width, height)) return false;
    return width >= 1 && width <= kMaxStampSide && height >= 1 && height <= kMaxStampSide &&
           static_cast<uint64_t>(width) * static_cast<uint64_t>(height) * 2 <= TRemoteMem::PixelAreaBytes;
}

void ResetRemoteStatisticsFailures()
{
    // The next failed statistics call starts again with a single point.
    gStatisticsFailures.store(0);
}

} // namespace ov
