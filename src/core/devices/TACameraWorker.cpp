#include "devices/TACamera.h"

#include "base/TimeUTC.h"
#include "base/image/TAImage.h"
#include "platform/Clock.h"
#include "platform/Processor.h"

#include <algorithm>
#include <span>

namespace ov {

namespace {

constexpr uint32_t kStepSleepMs = 10;
constexpr double kPollIntervalMs = 100.0;
// The last second of an exposure is watched without pause.
constexpr double kNearEndMs = 1000.0;
// A driver that goes on reporting an exposure long after its end holds the
// step no longer than this, so that a stop and the queue are still served.
constexpr double kNearEndSliceMs = 1000.0;
constexpr uint32_t kNearEndSleepMs = 5;
constexpr double kSleepingWatchSeconds = 5.5;
// A start the driver does not report at once is taken to have begun this
// much later, for exposures shorter than kLateStartSeconds.
constexpr double kLateStartMs = 250.0;
constexpr double kLateStartSeconds = 3.0;

// The plane's pixel memory seen as the 16-bit samples a driver reads into it.
std::span<uint16_t> SampleSpan(TBWImage& plane)
{
    return {reinterpret_cast<uint16_t*>(plane.Data), static_cast<size_t>(plane.Count)};
}

} // namespace

// --- The worker ---

void TACamera::StartThread()
{
    if (worker_.joinable()) {
        if (workerRunning_ && !stopRequest_) return;
        JoinWorker();
    }
    stopRequest_ = false;
    workerRunning_ = true;
    worker_ = std::thread(&TACamera::ThreadLoop, this);
}

void TACamera::ThreadLoop()
{
    // Downloaded frames are converted in the program's floating-point mode.
    platform::ApplyDefaultFPUMode();
    while (!stopRequest_) {
        platform::SleepMs(kStepSleepMs);
        if (stopRequest_) break;
        try {
            Dispatch();
        } catch (...) {
            // A failing step is dropped; the next one goes on.
        }
    }
    workerRunning_ = false;
}

bool TACamera::StopThread()
{
    if (!worker_.joinable()) return true;
    stopRequest_ = true;
    for (int32_t k = 0; k < 1000 && workerRunning_; ++k)
        platform::SleepMs(kStepSleepMs);
    // A worker still inside a driver call keeps its stop request and ends
    // after that step; JoinWorker waits for it before the driver goes.
    if (workerRunning_) return false;
    JoinWorker();
    return true;
}

void TACamera::JoinWorker()
{
    if (worker_.joinable()) {
        stopRequest_ = true;
        worker_.join();
    }
    stopRequest_ = false;
}

// --- One step ---

void TACamera::Dispatch()
{
    if (exposureState_ == ExpExposing) CheckExposureEnd();
    if (exposureState_ == ExpEnded) {
        if (!ThreadRunning() && DownloadEvent) DownloadEvent();
        ReadOut();
        exposureState_ = ExpImageReady;
        return;
    }
    TCInstruction instruction;
    if (!queue_.Peek(instruction)) return;
    std::unique_lock driverLock(driverMutex_, std::defer_lock);
    if (shared_->DriverLock) driverLock.lock();
    try {
        Execute(instruction);
    } catch (...) {
        queue_.Pop();
        throw;
    }
    queue_.Pop();
}

void TACamera::CheckExposureEnd()
{
    const double now = platform::MsClock();
    const bool pollDue = platform::DeadlineReached(now, shared_->LastPollMs + kPollIntervalMs);
    const bool nearEnd = preciseEnd_ && platform::DeadlineReached(now, exposureEnd_ - kNearEndMs);
    if (!pollDue && !nearEnd) return;
    {
        std::unique_lock driverLock(driverMutex_, std::defer_lock);
        if (shared_->DriverLock) driverLock.lock();
        bool exposing = driver_.IsExposing();
        if (nearEnd) {
            const bool sleeping = exposureTime_ > kSleepingWatchSeconds;
            const double sliceEnd = now + kNearEndSliceMs;
            while (exposing && !platform::DeadlineReached(platform::MsClock(), sliceEnd)) {
                if (sleeping)
                    platform::SleepMs(kNearEndSleepMs);
                else
                    platform::SpinPause();
                exposing = driver_.IsExposing();
            }
        }
        if (!exposing) exposureState_ = ExpEnded;
    }
    shared_->LastPollMs = now;
}

void TACamera::Execute(const TCInstruction& instruction)
{
    switch (instruction.Opcode) {
    case OpFastExposure:
    case OpGuideExposure:
        BufferExposure(instruction);
        break;
    case OpStartExposure:
        BeginExposure(instruction);
        break;
    case OpStopExposure:
        // Only a running exposure is read out as far as it went: a stop
        // after the end must not replace the image with an empty read-out.
        if (driver_.StopExposure() != 0) {
            uint8_t exposing = ExpExposing;
            exposureState_.compare_exchange_strong(exposing, ExpEnded);
        }
        break;
    case OpGetStatistics: {
        std::string text = driver_.GetStatistics();
        std::lock_guard lock(valuesMutex_);
        statistics_ = std::move(text);
        break;
    }
    case OpGetTemperature: {
        const double celsius = driver_.GetTemperature();
        std::lock_guard lock(valuesMutex_);
        temperature_ = celsius;
        break;
    }
    case OpReadCameraOK: {
        const bool ok = driver_.GetOK();
        std::lock_guard lock(valuesMutex_);
        cameraOK_ = ok;
        break;
    }
    case OpSetCooler:
        driver_.SetTemperature(instruction.ValueA, instruction.ValueB);
        break;
    case OpTelescopeRelay: {
        TRelayReply reply = driver_.TelescopeRelay(instruction.TelescopeCode, instruction.RelayArgument);
        std::lock_guard lock(valuesMutex_);
        telescopeReply_ = std::move(reply);
        break;
    }
    case OpWheelRelay: {
        TRelayReply reply = driver_.FilterWheelRelay(instruction.WheelCode, instruction.RelayArgument);
        std::lock_guard lock(valuesMutex_);
        wheelReply_ = std::move(reply);
        break;
    }
    case OpApplyWindow: {
        const int32_t slot = std::clamp(instruction.SlotOrOverride, 0, 1);
        ApplyWindowSlot(slot);
        frameWidth_ = driver_.GetWidth(slot);
        frameHeight_ = driver_.GetHeight(slot);
        break;
    }
    case OpModifyWindow: {
        const auto& v = instruction.Ints;
        moveResult_ = driver_.ModifyWindow(v[0], v[1], v[2], v[3]);
        break;
    }
    case OpExtCommand:
        driver_.ExtCommand(instruction.Ints[0], instruction.Ints[1]);
        break;
    case OpGetGain: {
        const double gain = driver_.GetGain();
        std::lock_guard lock(valuesMutex_);
        gain_ = gain;
        break;
    }
    case OpGetOffset: {
        const double offset = driver_.GetOffset();
        std::lock_guard lock(valuesMutex_);
        offset_ = offset;
        break;
    }
    case OpSetGain:
        driver_.SetGain(instruction.ValueA);
        break;
    case OpSetOffset:
        driver_.SetOffset(instruction.ValueA);
        break;
    default:
        break;
    }
}

void TACamera::ApplyWindowSlot(int32_t slot)
{
    TCameraWindow window;
    {
        std::lock_guard lock(valuesMutex_);
        window = windows_[slot];
    }
    driver_.WindowMode(window.X, window.Y, window.Width, window.Height, window.Binning, slot);
}

void TACamera::BeginExposure(const TCInstruction& instruction)
{
    const uint8_t state = exposureState_;
    if (state == ExpExposing || state == ExpEnded) return;
    exposureState_ = ExpStarting;
    ApplyWindowSlot(0);
    const double t0 = platform::MsClock();
    const double utc = NowUTC();
    startUTC_ = utc;
    startLocal_ = utc + localOffset_;
    const bool accepted = driver_.StartExposure(instruction.Seconds, instruction.Light);
    double start = platform::MsClock();
    // Drivers that report a short exposure only a little later have begun
    // it about this much after the call.
    if (!driver_.IsExposing() && instruction.Seconds < kLateStartSeconds) start = t0 + kLateStartMs;
    exposureStart_ = start;
    exposureEnd_ = start + instruction.Seconds * 1000.0;
    exposureState_ = accepted ? ExpExposing : ExpRefused;
}

void TACamera::BufferExposure(const TCInstruction& instruction)
{
    fastState_ = FastRunning;
    std::span<uint16_t> pixels;
    if (instruction.Buffer) pixels = *instruction.Buffer;
    if (asynchronous_) {
        driver_.StartFastExposureAsync(instruction.Seconds, instruction.Light, pixels);
        std::lock_guard lock(valuesMutex_);
        pendingBuffer_ = instruction.Buffer;
        return;
    }
    if (instruction.Opcode == OpFastExposure)
        driver_.FastExposure(instruction.Seconds, instruction.Light, pixels);
    else
        driver_.GuideExposure(instruction.Seconds, instruction.Light, pixels);
    fastState_ = FastDone;
}

void TACamera::ReadOut()
{
    driver_.EndExposure();
    driver_.StartDownload();
    const int32_t width = driver_.GetWidth(0);
    const int32_t height = driver_.GetHeight(0);
    {
        std::lock_guard lock(imageMutex_);
        lastImage_.reset();
    }
    // A size the image cannot hold is a failed read-out: no driver is ever
    // handed a buffer smaller than the frame it reported.
    if (width < 1 || height < 1 || width > kMaxFrameSide || height > kMaxFrameSide) return;
    const bool color = driver_.IsColor();
    auto image = std::make_unique<TAImage>();
    image->SetSizeRaw(width, height, color);
    if (image->OutOfMemory) return;
    try {
        if (!color) {
            driver_.ReadImage(width, height, SampleSpan(*image->Main));
        } else {
            const bool secondary = driver_.IsSecondary();
            int32_t filter = 1;
            for (TBWImage* plane : {image->Red.get(), image->Main.get(), image->Blue.get()}) {
                if (!secondary) driver_.FilterWheelRelay(4, filter);
                driver_.ReadImage(width, height, SampleSpan(*plane));
                ++filter;
            }
        }
        driver_.EndDownload(width, height, SampleSpan(*image->Main));
        image->Main->ConvertUInt16(false);
        if (color) {
            image->Red->ConvertUInt16(false);
            image->Blue->ConvertUInt16(false);
        }
    } catch (...) {
        // The image stays as far as it got.
    }
    std::lock_guard lock(imageMutex_);
    lastImage_ = std::move(image);
}

} // namespace ov
