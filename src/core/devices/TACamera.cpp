/*
 * Carries the calling side of a camera: requests are packed into instructions and pushed to a
 * queue, and results come back through atomics or fields guarded by valuesMutex_. Dispatch
 * consumes the queue on the worker thread or, when none runs, on the caller's thread through
 * RunQueueInline. Long exposures are tracked in exposureState_, where an image not yet taken
 * blocks the next start; fast and guide exposures fill a caller's buffer and are tracked in
 * fastState_. Connect and Disconnect stop and join the worker before they touch the driver
 * binding.
 */
#include "devices/TACamera.h"

#include "base/NumberTexts.h"
#include "base/TimeUTC.h"
#include "base/image/TAImage.h"
#include "base/options/TOVOptions.h"
#include "devices/CameraPluginNames.h"
#include "devices/DeviceLog.h"
#include "platform/Clock.h"
#include "vcl/Format.h"

#include <algorithm>
#include <initializer_list>

namespace ov {

namespace {

// The waits below poll, so each can end about one step later than the event it waits for.
constexpr int32_t kCameraWaitStepMs = 10;

// Drivers whose end of exposure the camera must not watch closely.
bool LacksPreciseEnd(std::string_view fileName)
{
    return IsCameraPluginOf(fileName, "d", {"fli", "dsi", "lumenera"});
}

// Drivers that start fast exposures without waiting for them.
bool StartsWithoutWaiting(std::string_view fileName)
{
    return IsCameraPluginOf(fileName, "dg", {"ascom", "simulator"});
}

// Moves an out-of-range slot to the nearest valid one, so that windows_ is never indexed outside
// its two entries: -1 becomes 0 and 7 becomes 1.
int32_t ClampSlot(int32_t slot)
{
    return std::clamp(slot, 0, 1);
}

} // namespace

// A null pointer is replaced by a private block, so the other methods use shared_ without a check.
TACamera::TACamera(std::shared_ptr<TCameraShared> shared)
    : shared_(shared ? std::move(shared) : std::make_shared<TCameraShared>())
{
}

TACamera::~TACamera()
{
    Disconnect();
}

// --- Connection ---

bool TACamera::Connect(std::string_view fileName, int32_t mainWindow, int32_t version, bool guideRole,
                       bool hosted)
{
    // The old worker calls into driver_, so it must be gone before a new driver is bound.
    // StopThread gives up after about 10 s; JoinWorker then waits without limit.
    StopThread();
    JoinWorker();
    bool connected = false;
    if (hosted) {
        // Only the host tells whether the plug-in came up; a host that did
        // not start would only let the initialisation time out.
        connected = driver_.StartHost(GlobalOptions.ProgramFolder, fileName) &&
                    driver_.Initialize(mainWindow, version, guideRole);
    } else {
        // Stays true for the two simulators; only LoadPlugin can clear it.
        bool bound = true;
        if (IsCameraSimulatorFile(fileName))
            driver_.UseCameraSimulator();
        else if (IsGuiderSimulatorFile(fileName))
            driver_.UseGuiderSimulator();
        else
            bound = driver_.LoadPlugin(GlobalOptions.ProgramFolder, fileName);
        // Whatever the driver answers: its state is asked through ReadCameraOK.
        if (bound) driver_.Initialize(mainWindow, version, guideRole);
        connected = bound;
    }
    if (connected) {
        // Exposures wait for the driver until SetThreaded(false) chooses again. That choice reads
        // driverFileName_, so SetThreaded has to be called after Connect.
        asynchronous_ = false;
        // Lets CheckExposureEnd stay in its step and watch the driver closely through the last
        // second of an exposure. Without it the end is noticed only by the poll every 100 ms.
        preciseEnd_ = !(driver_.IsSecondary() || LacksPreciseEnd(fileName));
        driverFileName_ = fileName;
        LogCamera("Connected: " + std::string(fileName), false);
    } else {
        LogCamera("Cannot connect: " + std::string(fileName), true);
    }
    {
        // Even a bound driver starts as not OK; the flag turns true only when an OpReadCameraOK
        // instruction has run and the driver confirmed it.
        std::lock_guard lock(valuesMutex_);
        cameraOK_ = false;
    }
    exposureState_ = ExpIdle;
    fastState_ = FastIdle;
    return connected;
}

void TACamera::Disconnect()
{
    StopThread();
    // The library must not go while the worker may still be inside it.
    JoinWorker();
    // Goes by the cached flag, so it must come before the flag is cleared below. A camera never
    // asked through ReadCameraOK disconnects without a log line.
    if (CameraOK()) LogCamera("Disconnected", false);
    driverFileName_ = NoDriverName;
    driver_.Finalize();
    {
        std::lock_guard lock(valuesMutex_);
        cameraOK_ = false;
        // A buffer left pending would let a later FinishFastExposure ask the finalised driver for
        // its pixels.
        pendingBuffer_.reset();
    }
    queue_.Clear();
}

bool TACamera::DriverReady() const
{
    return driver_.IsInitialized();
}

int32_t TACamera::ShowDriverDialog(int32_t flag)
{
    // The dialog call bypasses the queue and takes no driver lock, so it is refused while the
    // worker could be inside the driver.
    if (ThreadRunning()) return 0;
    return driver_.ShowDialog(flag);
}

void TACamera::SetThreaded(bool on)
{
    if (on) {
        if (!ThreadRunning()) StartThread();
        asynchronous_ = false;
        return;
    }
    if (ThreadRunning()) StopThread();
    // When true, BufferExposure only starts the exposure and parks its buffer in pendingBuffer_;
    // FinishFastExposure fetches the pixels later. Otherwise the exposure is completed within one
    // Dispatch step.
    asynchronous_ = StartsWithoutWaiting(driverFileName_);
}

bool TACamera::IsSimulator() const
{
    return IsCameraSimulatorFile(driverFileName_) || IsGuiderSimulatorFile(driverFileName_);
}

bool TACamera::IsDirectPlugin() const
{
    return ThreadRunning() || StartsWithoutWaiting(driverFileName_) ||
           IsCameraPluginOf(driverFileName_, "dg", {"canon_native"});
}

void TACamera::LogCamera(std::string_view text, bool isError) const
{
    // The ov:: is needed because plain LogCamera means this method inside the class.
    LogWrite(GuideRole ? LogGuider : ov::LogCamera, text, isError);
}

void TACamera::LogTemperature(std::string_view prefix, double celsius) const
{
    LogCamera(std::string(prefix) + AltitudeText(celsius, true), false);
}

bool TACamera::Enqueue(const TCInstruction& instruction, bool forced)
{
    return queue_.Push(instruction, forced);
}

// --- Long exposures ---

bool TACamera::StartExposure(double seconds, int32_t light)
{
    // A start now would make the next read-out free the waiting image unseen.
    if (exposureState_ == ExpImageReady) return false;
    // Written as a negation so that a NaN time is refused too, since every comparison with NaN is
    // false.
    if (!(seconds <= kMaxExposureSeconds)) return false;
    uint8_t idle = ExpIdle;
    // Only an idle camera becomes "starting" here. After a refusal the state stays ExpRefused
    // until BeginExposure runs. wasIdle remembers whether this call made the change, so that only
    // then is it undone.
    const bool wasIdle = exposureState_.compare_exchange_strong(idle, ExpStarting);
    // The new values must be in place before the push, because the worker may take the instruction
    // at once and BeginExposure reads localOffset_. The old ones are kept for the undo below.
    const double oldSeconds = exposureTime_;
    const double oldOffset = localOffset_;
    const bool oldDark = darkFrame_;
    const bool oldAutoDark = AutoDark;
    exposureTime_ = seconds;
    // The zone is read here: the worker keeps out of the C library's time
    // zone state, which the GUI thread uses.
    localOffset_ = LocalUTCOffset();
    darkFrame_ = light == 0;
    AutoDark = false;
    TCInstruction instruction;
    instruction.Opcode = OpStartExposure;
    instruction.Seconds = seconds;
    instruction.Light = light;
    if (Enqueue(instruction, false)) return true;
    // Nothing was queued (a full queue, or the same start waits already): a
    // camera left "starting" would stay busy for ever.
    if (wasIdle) {
        // Exchanged only from ExpStarting: if the same start was already waiting, the worker may
        // have moved the state on meanwhile, and that newer state must survive.
        uint8_t starting = ExpStarting;
        exposureState_.compare_exchange_strong(starting, ExpIdle);
    }
    exposureTime_ = oldSeconds;
    localOffset_ = oldOffset;
    darkFrame_ = oldDark;
    AutoDark = oldAutoDark;
    return false;
}

void TACamera::RequestStop()
{
    // The state does not change here. Execute moves ExpExposing to ExpEnded once the driver has
    // answered the stop with a nonzero value, and a following Dispatch reads the image out.
    LogCamera("Stopping exposure ...", false);
    TCInstruction instruction;
    instruction.Opcode = OpStopExposure;
    Enqueue(instruction, false);
}

bool TACamera::IsExposureBusy() const
{
    const uint8_t state = exposureState_;
    // ExpImageReady and ExpRefused do not count as busy, so a fast exposure can be queued while a
    // finished image still waits to be taken.
    return state == ExpStarting || state == ExpExposing || state == ExpEnded;
}

double TACamera::ExposureProgress() const
{
    if (exposureState_ != ExpExposing) return 0.0;
    const double start = exposureStart_;
    const double span = exposureEnd_ - start;
    // An exposure of zero length has no span to divide by and counts as complete.
    if (!(span > 0.0)) return 1.0;
    // A 4 s exposure begun at 1000 ms gives 0.25 at 2000 ms. The clamp holds 1 while a driver runs
    // past the expected end, and 0 when BeginExposure has set a start slightly ahead of the clock.
    return std::clamp((platform::MsClock() - start) / span, 0.0, 1.0);
}

std::unique_ptr<TAImage> TACamera::TakeImage()
{
    std::unique_ptr<TAImage> image;
    {
        std::lock_guard lock(imageMutex_);
        image = std::move(lastImage_);
    }
    // Only ExpImageReady is reset, so a call at another time leaves a running exposure alone. The
    // reset also happens when the read-out failed and image is null, which frees the camera for
    // the next start.
    uint8_t ready = ExpImageReady;
    exposureState_.compare_exchange_strong(ready, ExpIdle);
    return image;
}

// --- Fast and guide exposures ---

bool TACamera::StartFastExposure(double seconds, int32_t light, int32_t overrideBusy,
                                 TCameraFrameBuffer buffer)
{
    return QueueBufferExposure(OpFastExposure, seconds, light, overrideBusy, std::move(buffer));
}

bool TACamera::StartGuideExposure(double seconds, int32_t light, int32_t overrideBusy,
                                  TCameraFrameBuffer buffer)
{
    return QueueBufferExposure(OpGuideExposure, seconds, light, overrideBusy, std::move(buffer));
}

bool TACamera::QueueBufferExposure(uint8_t opcode, double seconds, int32_t light, int32_t overrideBusy,
                                   TCameraFrameBuffer buffer)
{
    if (overrideBusy == 0 && IsExposureBusy()) return false;
    uint8_t idle = FastIdle;
    // A FastDone left from an earlier exposure stays until BufferExposure runs, so a caller
    // polling for FastDone has to call ResetFastState before queuing the next one.
    fastState_.compare_exchange_strong(idle, FastQueued);
    TCInstruction instruction;
    instruction.Opcode = opcode;
    instruction.Seconds = seconds;
    instruction.Light = light;
    instruction.SlotOrOverride = overrideBusy;
    instruction.Buffer = std::move(buffer);
    return Enqueue(instruction, false);
}

void TACamera::FinishFastExposure()
{
    if (!asynchronous_) return;
    TCameraFrameBuffer buffer;
    {
        std::lock_guard lock(valuesMutex_);
        // Copied out so that valuesMutex_ is free again before the driver is called.
        buffer = pendingBuffer_;
    }
    if (!buffer) return;
    std::unique_lock driverLock(driverMutex_, std::defer_lock);
    if (shared_->DriverLock) driverLock.lock();
    // The exposure still runs: the buffer stays pending and a later call tries again.
    if (driver_.IsExposing()) return;
    driver_.FinishFastExposure(*buffer);
    {
        std::lock_guard lock(valuesMutex_);
        pendingBuffer_.reset();
    }
    fastState_ = FastDone;
}

// --- Cached values ---

double TACamera::GetTemperature(bool wait)
{
    const double celsius = RefreshedValue(OpGetTemperature, wait, &TACamera::temperature_);
    TCameraShared& shared = *shared_;
    // TemperatureLogged lets the first reading through, before the timer has been started; later
    // readings wait until kTemperatureLogMs has passed.
    if (!GuideRole && LogEnabled() &&
        (!shared.TemperatureLogged || shared.TemperatureLog.Expired(kTemperatureLogMs))) {
        shared.TemperatureLogged = true;
        shared.TemperatureLog.Start(nullptr);
        LogTemperature("Temperature = ", celsius);
    }
    return celsius;
}

double TACamera::GetGain(bool wait)
{
    return RefreshedValue(OpGetGain, wait, &TACamera::gain_);
}

double TACamera::GetOffset(bool wait)
{
    return RefreshedValue(OpGetOffset, wait, &TACamera::offset_);
}

// The opcode must be the one whose case in Execute writes the field that cached points to. Without
// wait the result may lag behind: the first call can still return the initial 0.0, and a later one
// sees the driver's answer.
double TACamera::RefreshedValue(uint8_t opcode, bool wait, double TACamera::*cached)
{
    TCInstruction instruction;
    instruction.Opcode = opcode;
    Enqueue(instruction, false);
    if (wait) WaitQueue();
    std::lock_guard lock(valuesMutex_);
    return this->*cached;
}

std::string TACamera::GetStatistics()
{
    std::string text;
    {
        // Read before the refresh is queued, so the caller gets the answer to an earlier request,
        // or the initial blank when there was none.
        std::lock_guard lock(valuesMutex_);
        text = statistics_;
    }
    TCInstruction instruction;
    instruction.Opcode = OpGetStatistics;
    Enqueue(instruction, false);
    return text;
}

bool TACamera::CameraOK() const
{
    std::lock_guard lock(valuesMutex_);
    return cameraOK_;
}

bool TACamera::ReadCameraOK()
{
    TCInstruction instruction;
    instruction.Opcode = OpReadCameraOK;
    Enqueue(instruction, false);
    // If the driver call throws, the step is dropped and the flag keeps its previous value.
    WaitQueue();
    return CameraOK();
}

// --- Settings and auxiliary functions ---

void TACamera::SetCooler(double setpoint, double power)
{
    TCInstruction instruction;
    instruction.Opcode = OpSetCooler;
    instruction.ValueA = static_cast<float>(setpoint);
    instruction.ValueB = static_cast<float>(power);
    Enqueue(instruction, true);
    // Written when the request is queued, so the line does not show that the driver has taken the
    // setpoint.
    if (!GuideRole) LogTemperature("Setpoint at temperature: ", setpoint);
}

bool TACamera::SetGain(double value)
{
    TCInstruction instruction;
    instruction.Opcode = OpSetGain;
    instruction.ValueA = static_cast<float>(value);
    return Enqueue(instruction, true);
}

bool TACamera::SetOffset(double value)
{
    TCInstruction instruction;
    instruction.Opcode = OpSetOffset;
    instruction.ValueA = static_cast<float>(value);
    return Enqueue(instruction, true);
}

TRelayReply TACamera::TelescopeRelay(int32_t code, int32_t argument, bool wait)
{
    return Relay(OpTelescopeRelay, code, argument, wait);
}

TRelayReply TACamera::FilterWheelRelay(int32_t code, int32_t argument, bool wait)
{
    return Relay(OpWheelRelay, code, argument, wait);
}

TRelayReply TACamera::Relay(uint8_t opcode, int32_t code, int32_t argument, bool wait)
{
    TCInstruction instruction;
    instruction.Opcode = opcode;
    // Only codes 0 to 255 arrive unchanged; 256 would reach the driver as 0.
    const uint8_t relayCode = static_cast<uint8_t>(code);
    if (opcode == OpTelescopeRelay)
        instruction.TelescopeCode = relayCode;
    else
        instruction.WheelCode = relayCode;
    instruction.RelayArgument = argument;
    Enqueue(instruction, true);
    if (wait) WaitQueue();
    // Each relay kind has a single reply slot, so a waited reply belongs to this call only as long
    // as one thread makes the relay calls.
    std::lock_guard lock(valuesMutex_);
    return opcode == OpTelescopeRelay ? telescopeReply_ : wheelReply_;
}

std::optional<TRelayReply> TACamera::TelescopeRelayWithin(int32_t code, int32_t argument, uint32_t timeoutMs)
{
    TCInstruction instruction;
    instruction.Opcode = OpTelescopeRelay;
    instruction.TelescopeCode = static_cast<uint8_t>(code);
    instruction.RelayArgument = argument;
    Enqueue(instruction, true);
    // After a timeout telescopeReply_ still holds an earlier answer, so nothing is returned
    // instead of a stale reply.
    if (!WaitQueueWithin(timeoutMs)) return std::nullopt;
    std::lock_guard lock(valuesMutex_);
    return telescopeReply_;
}

std::string TACamera::RelayName(int32_t number)
{
    // Up to two waited round trips: the name is fetched with code 1 only after code 0 has answered
    // exactly 1.
    if (DriverReady() && TelescopeRelay(0, 0, true).Value == 1) return TelescopeRelay(1, 0, true).Text + " ";
    return vcl::Format("Camera %d relays", {number});
}

std::string TACamera::WheelName()
{
    // Here any answer above 0 is enough, unlike the relay test in RelayName.
    if (DriverReady() && FilterWheelRelay(0, 0, true).Value > 0)
        return FilterWheelRelay(1, 0, true).Text + " ";
    return "Controlled by camera driver";
}

void TACamera::ApplyWindow(int32_t slot, int32_t& width, int32_t& height)
{
    TCInstruction instruction;
    instruction.Opcode = OpApplyWindow;
    instruction.SlotOrOverride = ClampSlot(slot);
    Enqueue(instruction, false);
    // Execute stores the frame size on the thread that runs Dispatch, so it may be read only after
    // the queue has drained. It belongs to whichever slot was applied last.
    WaitQueue();
    width = frameWidth_;
    height = frameHeight_;
}

bool TACamera::ModifyWindow(int32_t dx, int32_t dy, int32_t c, int32_t d)
{
    TCInstruction instruction;
    instruction.Opcode = OpModifyWindow;
    instruction.Ints = {dx, dy, c, d};
    Enqueue(instruction, false);
    WaitQueue();
    return moveResult_;
}

bool TACamera::ExtCommand(int32_t code, int32_t argument)
{
    TCInstruction instruction;
    instruction.Opcode = OpExtCommand;
    instruction.Ints = {code, argument, 0, 0};
    return Enqueue(instruction, true);
}

void TACamera::SetBinning(int32_t binning, int32_t slot)
{
    slot = ClampSlot(slot);
    {
        std::lock_guard lock(valuesMutex_);
        // Only stored here. The driver gets it with the next ApplyWindow for this slot or, for
        // slot 0, when the next long exposure begins.
        windows_[slot].Binning = binning;
    }
    // The stored index counts from 0 and the log from 1, so index 1 is logged as mode 2.
    if (slot == 0) LogCamera("Binning mode: " + std::to_string(binning + 1), false);
}

void TACamera::SetSubframe(int32_t x, int32_t y, int32_t width, int32_t height, int32_t slot)
{
    slot = ClampSlot(slot);
    {
        std::lock_guard lock(valuesMutex_);
        TCameraWindow& window = windows_[slot];
        window.X = x;
        window.Y = y;
        window.Width = width;
        window.Height = height;
    }
    // A window that spans the full width or height is stored but not logged: 100000 by 50000
    // writes no line.
    if (slot == 0 && width < 100000 && height < 100000)
        LogCamera(vcl::Format("Subframe (percentage): %d %d , %d, %d", {x, y, width, height}), false);
}

void TACamera::ClearSubframe(int32_t slot)
{
    slot = ClampSlot(slot);
    {
        std::lock_guard lock(valuesMutex_);
        // Assigning a default window restores the full frame but would also set the binning to 0,
        // so it is saved and put back.
        const int32_t binning = windows_[slot].Binning;
        windows_[slot] = TCameraWindow{};
        windows_[slot].Binning = binning;
    }
    if (slot == 0) LogCamera("Subframe: None", false);
}

TCameraWindow TACamera::WindowSlot(int32_t slot) const
{
    std::lock_guard lock(valuesMutex_);
    return windows_[ClampSlot(slot)];
}

// --- Queue driving on the caller's thread ---

void TACamera::RunQueueInline()
{
    // Dispatch pops an instruction only after executing it, so a second thread stepping beside the
    // worker could run the same instruction twice.
    if (ThreadRunning()) return;
    // The step comes before the test for an empty queue, so a timer calling this in direct mode
    // also notices the end of an exposure and reads it out.
    for (;;) {
        // A failing step is dropped here as the worker drops it.
        try {
            Dispatch();
        } catch (...) {
        }
        // Dispatch pops an instruction even when executing it throws, so a failing one cannot keep
        // this loop going.
        if (queue_.IsEmpty()) return;
        platform::SleepMs(kCameraWaitStepMs);
    }
}

bool TACamera::WaitQueueWithin(uint32_t timeoutMs)
{
    const uint64_t start = platform::TickCount64();
    for (;;) {
        RunQueueInline();
        if (queue_.IsEmpty()) return true;
        // The clock is looked at between rounds and never interrupts one; in direct mode a round
        // drains the whole queue. A timeout of 0 therefore still gives one round.
        if (platform::TickCount64() - start >= timeoutMs) return false;
        platform::SleepMs(kCameraWaitStepMs);
    }
}

void TACamera::WaitQueue()
{
    // Driven here whenever no worker runs, so that a worker that has ended
    // meanwhile does not leave the wait without end.
    for (;;) {
        RunQueueInline();
        if (queue_.IsEmpty()) break;
        platform::SleepMs(kCameraWaitStepMs);
    }
    // In this mode a fast exposure is finished when its instruction leaves the queue, so the empty
    // queue is enough.
    if (!asynchronous_) return;
    bool pending = false;
    {
        std::lock_guard lock(valuesMutex_);
        pending = pendingBuffer_ != nullptr;
    }
    if (!pending) return;
    // Here the empty queue shows only that the exposure was started. FinishFastExposure returns
    // without fetching while the driver is exposing, so the end must be awaited first.
    while (driver_.IsExposing())
        platform::SleepMs(kCameraWaitStepMs);
    FinishFastExposure();
}

} // namespace ov
