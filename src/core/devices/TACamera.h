#pragma once

#include "base/TickTimer.h"
#include "devices/CameraDriverTypes.h"
#include "devices/TCInstructionQueue.h"
#include "devices/TCameraInterface.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>

namespace ov {

class TAImage;

// What all camera objects of the program share. The camera window makes one
// and hands it to both of its cameras.
struct TCameraShared
{
    // When any camera last polled a running exposure (MsClock), so that two
    // exposing cameras keep the 100 ms spacing between them.
    std::atomic<double> LastPollMs{0.0};
    // While off, Dispatch calls the driver without taking a camera's driver
    // lock. The camera window sets it from its threading choice.
    std::atomic<bool> DriverLock{true};
    // The temperature line of the main camera's log, at most every
    // kTemperatureLogMs; used on the GUI thread only.
    TTickTimer TemperatureLog;
    bool TemperatureLogged = false;
};

// A window slot of the driver: x, y, width and height in 1/100000 of the full
// sensor and a binning index counted from 0. Slot 0 serves the main image,
// slot 1 the guide window of the same driver.
struct TCameraWindow
{
    int32_t X = 0;
    int32_t Y = 0;
    int32_t Width = 100000;
    int32_t Height = 100000;
    int32_t Binning = 0;
};

// One camera role, the main or the guide camera, with its driver. Every
// driver call that may block (exposures, temperature, relays, windows) goes
// into the camera's instruction queue, which a worker thread drains while it
// watches a running exposure; without the worker (direct mode) the owner
// drains it on the GUI thread with RunQueueInline and WaitQueue from its
// timer, having set DownloadEvent. The GUI side only queues and reads cached
// values and states, and waits for the hardware only where an operation
// says so.
//
//   TACamera camera(shared);
//   camera.Connect("d64_sxvh.so", 0, 906, false, false);
//   camera.SetThreaded(true);
//   camera.StartExposure(30.0, 1);
//   ...poll ExposureState() until ExpImageReady...
//   std::unique_ptr<TAImage> image = camera.TakeImage();
//
// Threads: the GUI thread calls every public operation; the worker runs
// Dispatch. Locks nest only inside Dispatch, the driver lock outside the
// values and queue locks. The worker never writes log lines.
class TACamera
{
public:
    // Exposure states of long exposures.
    static constexpr uint8_t ExpIdle = 0;
    static constexpr uint8_t ExpStarting = 1; // queued, or being started
    static constexpr uint8_t ExpExposing = 2;
    static constexpr uint8_t ExpEnded = 3; // waiting for the read-out
    static constexpr uint8_t ExpImageReady = 4;
    static constexpr uint8_t ExpRefused = 5;
    // Fast-exposure states.
    static constexpr uint8_t FastIdle = 0;
    static constexpr uint8_t FastQueued = 1;
    static constexpr uint8_t FastRunning = 2;
    static constexpr uint8_t FastDone = 4;

    static constexpr std::string_view NoDriverName = "<none>";
    static constexpr int32_t kTemperatureLogMs = 120000;
    // An image side the read-out accepts from a driver.
    static constexpr int32_t kMaxFrameSide = 30000;

    // Shared: what the program's cameras share; null gives the camera its own.
    explicit TACamera(std::shared_ptr<TCameraShared> shared = nullptr);
    // Disconnects.
    ~TACamera();
    TACamera(const TACamera&) = delete;
    TACamera& operator=(const TACamera&) = delete;

    // Set by the camera window on its guide camera: logs go to the guider
    // category and never report the temperature.
    bool GuideRole = false;
    // Set and consumed by the camera window; every long exposure clears it.
    bool AutoDark = false;
    // Called before a read-out when no worker runs, on the thread that runs
    // Dispatch.
    std::function<void()> DownloadEvent;

    // --- Connection ---

    // Stops the worker, then binds the driver: Hosted starts the plug-in host
    // (bound whatever it answers); the four simulator names give the camera
    // or guider simulator; any other name is loaded from the program folder
    // through the checked loader. A bound driver is initialised; only a
    // hosted one can refuse. Logs "Connected: " or "Cannot connect: " and the
    // name. The cached OK flag and both exposure states become 0 either way.
    bool Connect(std::string_view fileName, int32_t mainWindow, int32_t version, bool guideRole, bool hosted);
    // Stops and joins the worker, logs "Disconnected" when the camera was
    // OK, finalises the driver and clears the queue.
    void Disconnect();
    bool DriverReady() const;
    // 0 without calling the driver while the worker runs.
    int32_t ShowDriverDialog(int32_t flag);
    // On: start the worker unless it runs. Off: stop it; fast and guide
    // exposures are then started without waiting for drivers that allow it.
    void SetThreaded(bool on);
    bool ThreadRunning() const { return workerRunning_.load(); }
    bool IsSimulator() const;
    // The camera can expose while the GUI goes on.
    bool IsDirectPlugin() const;
    void LogCamera(std::string_view text, bool isError) const;
    const std::string& DriverFileName() const { return driverFileName_; }
    bool PreciseEnd() const { return preciseEnd_.load(); }
    bool Asynchronous() const { return asynchronous_.load(); }

    // --- Long exposures ---

    // The longest exposure a camera is given: its end must stay within what
    // the millisecond clock's deadlines follow (a deadline further away
    // counts as passed, which would end a longer exposure at once).
    static constexpr double kMaxExposureSeconds = 1000000.0;

    // Queues the start of an exposure; state 0 becomes 1. False, changing
    // nothing, while an image waits to be taken (that image would be lost)
    // and for a time above kMaxExposureSeconds.
    bool StartExposure(double seconds, int32_t light);
    void RequestStop();
    uint8_t ExposureState() const { return exposureState_.load(); }
    bool IsExposureBusy() const;
    // 0..1 while exposing, else 0.
    double ExposureProgress() const;
    // The image of the last read-out (the caller owns it), none when there is
    // none; state 4 becomes 0.
    std::unique_ptr<TAImage> TakeImage();
    void ResetExposureState() { exposureState_.store(ExpIdle); }
    void ResetFastState() { fastState_.store(FastIdle); }
    // MsClock readings of the running exposure's start and expected end.
    double ExposureStart() const { return exposureStart_.load(); }
    double ExpectedEnd() const { return exposureEnd_.load(); }
    // The time asked for the last long exposure, seconds.
    double ExposureTime() const { return exposureTime_.load(); }
    // When the last long exposure began, UTC and local date-times.
    double StartUTC() const { return startUTC_.load(); }
    double StartLocal() const { return startLocal_.load(); }
    // The last long exposure was asked for as a dark frame.
    bool DarkFrame() const { return darkFrame_; }

    // --- Fast and guide exposures into a stamped buffer ---

    // Nothing while a long exposure is busy unless OverrideBusy is set; else
    // state 0 becomes 1 and the exposure is queued. False when not queued.
    bool StartFastExposure(double seconds, int32_t light, int32_t overrideBusy, TCameraFrameBuffer buffer);
    bool StartGuideExposure(double seconds, int32_t light, int32_t overrideBusy, TCameraFrameBuffer buffer);
    uint8_t FastState() const { return fastState_.load(); }
    // Fetches the pixels of an exposure started without waiting once the
    // driver has ended it: state 4.
    void FinishFastExposure();
    bool TakeFastError() { return driver_.TakeFastError(); }

    // --- Cached values: each queues a refresh; with Wait it returns the
    // refreshed value ---

    double GetTemperature(bool wait);
    double GetGain(bool wait);
    double GetOffset(bool wait);
    std::string GetStatistics();
    bool CameraOK() const;
    // Queues the question and waits for it.
    bool ReadCameraOK();

    // --- Settings and auxiliary functions ---

    void SetCooler(double setpoint, double power);
    // Whether the queue took the instruction.
    bool SetGain(double value);
    bool SetOffset(double value);
    // The last reply the driver gave; this call's own only with Wait.
    TRelayReply TelescopeRelay(int32_t code, int32_t argument, bool wait);
    // A waited relay call that waits at most TimeoutMs on the installed
    // clock: nothing when the queue has not run by then (the call stays
    // queued and runs later).
    std::optional<TRelayReply> TelescopeRelayWithin(int32_t code, int32_t argument, uint32_t timeoutMs);
    TRelayReply FilterWheelRelay(int32_t code, int32_t argument, bool wait);
    // The driver's relay name and a blank, else "Camera <Number> relays".
    std::string RelayName(int32_t number);
    // The driver's wheel name and a blank, else "Controlled by camera driver".
    std::string WheelName();
    // Applies the window slot (0..1) and waits for its frame size.
    void ApplyWindow(int32_t slot, int32_t& width, int32_t& height);
    bool ModifyWindow(int32_t dx, int32_t dy, int32_t c, int32_t d);
    bool ExtCommand(int32_t code, int32_t argument);
    void SetBinning(int32_t binning, int32_t slot);
    void SetSubframe(int32_t x, int32_t y, int32_t width, int32_t height, int32_t slot);
    // The full frame, binning kept.
    void ClearSubframe(int32_t slot);
    TCameraWindow WindowSlot(int32_t slot) const;
    int32_t FrameWidth() const { return frameWidth_.load(); }
    int32_t FrameHeight() const { return frameHeight_.load(); }

    // Called on the caller's thread, past the queue.
    std::string GetTitle() { return driver_.GetTitle(); }
    void GetModes(TBinningData& data) { driver_.GetModes(data); }
    double LastStartJD() { return driver_.LastStartJD(); }
    bool IsFamily3or7() { return driver_.IsFamily3or7(); }
    bool OffersBinningModes() { return driver_.OffersBinningModes(); }

    // --- Worker and queue driving ---

    // Starts the worker unless it runs.
    void StartThread();
    // Asks the worker to end and waits for it, at most 10 s. False when it has
    // not ended by then; it then ends after its current step, and is joined
    // before the driver is unbound.
    bool StopThread();
    // Direct mode: Dispatch until the queue is empty, at least once. Nothing
    // while the worker runs.
    void RunQueueInline();
    // Until the queue is empty (direct mode drives it), then, for a fast
    // exposure started without waiting, until its pixels are fetched.
    void WaitQueue();
    // Until the queue is empty, at most TimeoutMs on the installed clock;
    // false when it is not empty by then.
    bool WaitQueueWithin(uint32_t timeoutMs);
    // One step of the worker: the check of a running exposure, a read-out or
    // one instruction.
    void Dispatch();
    const TCInstructionQueue& Queue() const { return queue_; }

private:
    void ThreadLoop();
    void JoinWorker();
    bool Enqueue(const TCInstruction& instruction, bool forced);
    bool QueueBufferExposure(uint8_t opcode, double seconds, int32_t light, int32_t overrideBusy,
                             TCameraFrameBuffer buffer);
    // Queues the refresh of Cached and returns it, refreshed with Wait.
    double RefreshedValue(uint8_t opcode, bool wait, double TACamera::*cached);
    TRelayReply Relay(uint8_t opcode, int32_t code, int32_t argument, bool wait);
    void CheckExposureEnd();
    void Execute(const TCInstruction& instruction);
    void BeginExposure(const TCInstruction& instruction);
    void BufferExposure(const TCInstruction& instruction);
    void ReadOut();
    void ApplyWindowSlot(int32_t slot);
    void LogTemperature(std::string_view prefix, double celsius) const;

    std::shared_ptr<TCameraShared> shared_;
    TCameraInterface driver_;
    TCInstructionQueue queue_;
    mutable std::mutex valuesMutex_;
    std::mutex imageMutex_;
    std::mutex driverMutex_;

    // Under imageMutex_.
    std::unique_ptr<TAImage> lastImage_;

    // Under valuesMutex_.
    double temperature_ = 0.0;
    double gain_ = 0.0;
    double offset_ = 0.0;
    std::string statistics_ = " ";
    bool cameraOK_ = false;
    TRelayReply telescopeReply_;
    TRelayReply wheelReply_;
    TCameraFrameBuffer pendingBuffer_;
    TCameraWindow windows_[2];

    std::atomic<double> exposureStart_{0.0};
    std::atomic<double> exposureEnd_{1.0};
    std::atomic<double> exposureTime_{0.0};
    std::atomic<double> startUTC_{0.0};
    std::atomic<double> startLocal_{0.0};
    std::atomic<double> localOffset_{0.0}; // days
    std::atomic<int32_t> frameWidth_{0};
    std::atomic<int32_t> frameHeight_{0};
    std::atomic<bool> moveResult_{false};
    std::atomic<bool> preciseEnd_{false};
    std::atomic<bool> asynchronous_{false};
    std::atomic<bool> workerRunning_{false};
    std::atomic<bool> stopRequest_{false};
    std::atomic<uint8_t> exposureState_{ExpIdle};
    std::atomic<uint8_t> fastState_{FastIdle};

    // GUI thread only.
    std::string driverFileName_{NoDriverName};
    bool darkFrame_ = false;
    std::thread worker_;
};

} // namespace ov
