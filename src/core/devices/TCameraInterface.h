#pragma once

#include "devices/CameraDriverTypes.h"
#include "devices/CameraPluginAbi.h"
#include "devices/RemoteCamera.h"
#include "devices/TRemoteMem.h"

#include <array>
#include <atomic>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>

namespace ov {

namespace platform {
class TChildProcess;
class TPluginLibrary;
} // namespace platform

// The plug-in host program, in the program's folder.
constexpr std::string_view CameraHostProgram = "tesmond";

// Seconds as the plug-ins take them: multiplied by 1000 in single precision,
// rounded half to even (2.5 s -> 2500 ms, 0.0004 s -> 0 ms).
int32_t SecondsToMs(double seconds);

// The entry points of one camera driver, one slot per function of the
// current ("ccd_") interface; an older ("d_") plug-in and the simulators fill
// the same slots. An empty slot means the driver lacks the function.
struct TCameraEntryPoints
{
    CcdInitializeFn Initialize = nullptr;
    CcdShowDialogFn ShowDialog = nullptr;
    CcdNoArgFn Finalize = nullptr;
    CcdWindowModeFn WindowMode = nullptr;
    CcdWindowModeFn GuideWindowMode = nullptr;
    CcdNoArgFn GetFocusModes = nullptr;
    CcdHintFn GetHint = nullptr;
    CcdTextFn GetTitle = nullptr;
    CcdTextFn GetStatistics = nullptr;
    CcdNoArgFn GetTemperature = nullptr;
    CcdSlotSizeFn GetWidth = nullptr;
    CcdSlotSizeFn GetHeight = nullptr;
    CcdNoArgFn GetOK = nullptr;
    CcdNoArgFn StartDownload = nullptr;
    CcdBufferFn EndDownload = nullptr;
    CcdBufferFn ReadImage = nullptr;
    CcdStartExposureFn StartExposure = nullptr;
    CcdNoArgFn StopExposure = nullptr;
    CcdNoArgFn Exposing = nullptr;
    CcdModifyWindowFn ModifyWindow = nullptr;
    CcdGetModesFn GetModes = nullptr;
    CcdNoArgFn GetBlockMode = nullptr;
    CcdBufferFn ReadLine = nullptr;
    CcdNoArgFn EndExposure = nullptr;
    CcdRelayFn Telescope = nullptr;
    CcdRelayFn FilterWheel = nullptr;
    CcdBufferExposureFn FastExposure = nullptr;
    CcdBufferExposureFn AutoguideExposure = nullptr;
    void* SetSelfGuideRows = nullptr; // required of a plug-in, never called
    CcdNoArgFn GetInfo = nullptr;     // "ccd_getinfo" or "ccd_getfamily"
    CcdIntFn GuiVersion = nullptr;
    CcdTwoIntFn ExtCommand = nullptr;
    CcdJulianFn LastStartJDMod = nullptr;
    CcdTwoIntFn SetTemperature = nullptr;
    CcdIntFn Secondary = nullptr;
    CcdNoArgFn GetGain = nullptr;
    CcdNoArgFn GetOffset = nullptr;
    CcdIntFn SetGain = nullptr;
    CcdIntFn SetOffset = nullptr;
    // Older interface and simulators only.
    CcdMoveFrameFn MoveFrame = nullptr;
    CcdNoArgFn IsColor = nullptr;
};

// One camera driver seen as one table of entry points, whatever it is: a
// plug-in of either interface loaded into the program, one of the two
// simulators, or a plug-in that the host program runs in its own process and
// that is reached through the mailbox (TRemoteMem), so that a plug-in that
// crashes takes only the host down. Every operation asks whether the driver
// is hosted and then sends the mailbox command or calls the entry point; none
// throws, and a missing function gives its operation's neutral answer.
//
//   TCameraInterface driver;
//   if (driver.LoadPlugin(GlobalOptions.ProgramFolder, "d64_sxvh.so")) {
//       driver.Initialize(0, 906, false);
//       driver.WindowMode(0, 0, 100000, 100000, 0, 0);
//       driver.StartExposure(2.5, 1);
//       ...poll IsExposing()...
//       driver.EndExposure(); driver.StartDownload();
//       driver.ReadImage(w, h, pixels); driver.EndDownload(w, h, pixels);
//       driver.Finalize();
//   }
//
// No lock of its own: the camera object calls it from one thread at a time
// (its worker under the driver lock, the GUI thread for titles, modes, the
// dialog and the family tests). The calls of a hosted driver never overlap:
// its mailbox holds one exchange at a time.
class TCameraInterface
{
public:
    TCameraInterface();
    ~TCameraInterface();
    TCameraInterface(const TCameraInterface&) = delete;
    TCameraInterface& operator=(const TCameraInterface&) = delete;

    // Binding. Each starts from an empty table: a loaded library is
    // unloaded, a running host stopped.

    // Loads Folder + FileName through the checked loader and binds it. False
    // when the file is refused, does not load or lacks a required export; the
    // library is then unloaded again.
    bool LoadPlugin(const std::string& folder, std::string_view fileName);
    // Binds the current interface; a library without "ccd_initialize" goes to
    // BindOldPlugin. Takes the library; frees it when binding fails.
    bool BindPlugin(std::unique_ptr<platform::TPluginLibrary> library);
    bool BindOldPlugin(std::unique_ptr<platform::TPluginLibrary> library);
    void UseCameraSimulator();
    void UseGuiderSimulator();
    // Marks the driver hosted and starts Folder + "tesmond" with the mailbox
    // name and FileName as its two arguments (no shell). The host loads the
    // plug-in from its own folder with the same checks. False when the host
    // program is missing or refused, or could not be started; Initialize then
    // fails.
    bool StartHost(const std::string& folder, std::string_view fileName);
    bool Hosted() const { return hosted_; }
    // "OV" and 32 hexadecimal digits of a random number, made by the first
    // StartHost of this object and kept for the next ones; empty before.
    const std::string& MailboxName() const { return mailboxName_; }
    TRemoteMem& Remote() { return remote_; }

    // Connection.
    bool Initialize(int32_t mainWindow, int32_t version, bool guideRole);
    void Finalize();
    bool IsInitialized() const;
    int32_t ShowDialog(int32_t flag);
    bool GetOK();
    std::string GetTitle();
    void GetModes(TBinningData& data);
    // The hint of mode K (0..7) as GetModes last asked it.
    const std::string& Hint(int32_t k) const;
    bool GuideRole() const { return guideRole_; }

    // Family code and its tests.
    int32_t GetFamily();
    bool OffersBinningModes(); // 1, 5, 8: built-in binning names, guide sensor
    bool LacksBin3();          // 2, 3, 5
    bool IsFamily3or7();
    bool IsColor(); // 4
    bool IsSecondary();

    // Window and exposure.
    int32_t WindowMode(int32_t x, int32_t y, int32_t width, int32_t height, int32_t binning, int32_t slot);
    bool ModifyWindow(int32_t dx, int32_t dy, int32_t c, int32_t d);
    bool StartExposure(double seconds, int32_t light);
    bool StartExposureMs(int32_t ms, int32_t light);
    void EndExposure();
    void StartDownload();
    // Reads Width x Height pixels into Buffer: whole (after stamping it) or,
    // for a line-by-line driver, line by line from the last row up. False
    // when Buffer is smaller than the image.
    bool ReadImage(int32_t width, int32_t height, std::span<uint16_t> buffer);
    void EndDownload(int32_t width, int32_t height, std::span<uint16_t> buffer);
    int32_t StopExposure();
    int32_t GetWidth(int32_t slot);
    int32_t GetHeight(int32_t slot);
    bool IsExposing();

    // Exposures into a buffer the caller has stamped (StampImageBufferHeader).
    bool FastExposure(double seconds, int32_t light, std::span<uint16_t> buffer);
    bool FastExposureMs(int32_t ms, int32_t light, std::span<uint16_t> buffer);
    bool GuideExposure(double seconds, int32_t light, std::span<uint16_t> buffer);
    bool GuideExposureMs(int32_t ms, int32_t light, std::span<uint16_t> buffer);
    bool StartFastExposureAsync(double seconds, int32_t light, std::span<uint16_t> buffer);
    bool StartFastExposureAsyncMs(int32_t ms, int32_t light, std::span<uint16_t> buffer);
    bool FinishFastExposure(std::span<uint16_t> buffer);
    // Whether the last fast or guide exposure failed; clears the flag.
    bool TakeFastError() { return fastFailed_.exchange(false); }

    // Cooler, gain and offset.
    void SetTemperature(double setpointCelsius, double powerPercent);
    void SetTemperatureRaw(int32_t milliCelsius, int32_t powerPercent);
    double GetTemperature();
    int32_t GetTemperatureRaw();
    std::string GetStatistics();
    double GetGain();
    double GetOffset();
    void SetGain(double value);
    void SetOffset(double value);

    // Auxiliary functions.
    int32_t ExtCommand(int32_t code, int32_t argument);
    TRelayReply TelescopeRelay(int32_t code, int32_t argument);
    TRelayReply FilterWheelRelay(int32_t code, int32_t argument);
    // The start of the last exposure as Julian date - 2,400,000; 0 unknown.
    double LastStartJD();

private:
    void Clear();
    bool BufferExposure(int32_t ms, int32_t light, std::span<uint16_t> buffer, CcdBufferExposureFn exposure,
                        TRemoteCommand command);
    TRelayReply Relay(CcdRelayFn relay, int32_t code, int32_t argument);

    TCameraEntryPoints table_;
    std::unique_ptr<platform::TPluginLibrary> library_;
    bool hosted_ = false;
    bool hostedInitialized_ = false;
    std::string mailboxName_;
    TRemoteMem remote_;
    std::unique_ptr<platform::TChildProcess> host_;
    std::atomic<bool> fastFailed_{false};
    bool guideRole_ = false;
    std::array<std::string, 8> hints_;
};

} // namespace ov
