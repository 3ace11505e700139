#pragma once

#include "devices/CameraDriverTypes.h"
#include "devices/TRemoteMem.h"

#include <cstdint>
#include <functional>
#include <span>
#include <string>

namespace ov {

// The program's side of the camera mailbox: one procedure per command. Each
// writes its arguments, runs one exchange (RemoteCall) and reads the answer,
// or gives the command's failure value when the host did not answer in time
// or has ended. Whatever the host wrote is checked before use: texts are at
// most 255 bytes, counts are bounded and pixels are copied only as far as
// the caller's buffer and the pixel area both reach.

// The command numbers.
enum class TRemoteCommand : uint8_t
{
    Initialize = 2,
    Finalize = 3,
    ShowDialog = 4,
    GetOK = 5,
    GetTitle = 6,
    GetModes = 7,
    WindowMode = 8,
    ModifyWindow = 9,
    StartExposure = 10,
    EndExposure = 11,
    StartDownload = 12,
    EndDownload = 13,
    StopExposure = 14,
    GetWidth = 15,
    GetHeight = 16,
    SetTemperature = 17,
    GetTemperature = 18,
    GetStatistics = 19,
    IsExposing = 20,
    ReadImage = 21,
    FastExposure = 22,
    GuideExposure = 23,
    GetInfo = 24,
    IsSecondary = 25,
    ExtCommand = 26,
    TelescopeRelay = 27,
    FilterWheelRelay = 28,
    StartFastExposureAsync = 29,
    FinishFastExposure = 30,
};

// How long the program waits for the host to take up a command: 6000 ms for
// the initialisation, 1000 ms for the statistics, 2000 ms for the others.
uint32_t RemoteTimeoutMs(TRemoteCommand command);

// The setup dialog (command 4 with argument 0) lets the GUI handle its
// messages while it waits, and gives up once the camera window closes. The
// camera window installs both on the GUI thread, which is the one thread that
// asks for the dialog; empty functions do nothing and never close.
void SetRemoteDialogHooks(std::function<void()> pumpMessages, std::function<bool()> windowClosing);

// One exchange: clears the status, command, result and reply, posts Command
// and polls every 10 ms. True when the host reports done. False, with the
// status set back to 0, once the time-out has passed while the host has not
// taken the command up (a host that shows 2222 is waited for as long as it
// takes) or at once when the host process has ended. Call between
// BeginExchange and EndExchange.
bool RemoteCall(TRemoteMem& mem, TRemoteCommand command);

// The block name of a mailbox name.
std::string RemoteBlockName(const std::string& mailboxName);

// Creates and opens the block (unless it is open) under RemoteBlockName, then
// command 2. False without an exchange when the block cannot be made.
bool RemoteInitialize(TRemoteMem& mem, const std::string& mailboxName, int32_t mainWindow, int32_t version,
                      bool guideRole);
bool RemoteFinalize(TRemoteMem& mem);
int32_t RemoteShowDialog(TRemoteMem& mem, int32_t flag);
bool RemoteGetOK(TRemoteMem& mem);
// "ERROR" when the host did not answer.
std::string RemoteGetTitle(TRemoteMem& mem);
// Without an answer: one mode and one binning name, both "1-1", focus count 1.
void RemoteGetModes(TRemoteMem& mem, TBinningData& data);
int32_t RemoteWindowMode(TRemoteMem& mem, int32_t x, int32_t y, int32_t width, int32_t height,
                         int32_t binning, int32_t slot);
bool RemoteModifyWindow(TRemoteMem& mem, int32_t dx, int32_t dy, int32_t c, int32_t d);
bool RemoteStartExposure(TRemoteMem& mem, int32_t ms, int32_t light);
bool RemoteEndExposure(TRemoteMem& mem);
bool RemoteStartDownload(TRemoteMem& mem);
// Copies Width x Height pixels from the pixel area into Buffer when the host
// answered and they fit both.
bool RemoteEndDownload(TRemoteMem& mem, int32_t width, int32_t height, std::span<uint16_t> buffer);
bool RemoteReadImage(TRemoteMem& mem, int32_t width, int32_t height);
int32_t RemoteStopExposure(TRemoteMem& mem);
int32_t RemoteGetWidth(TRemoteMem& mem, int32_t slot);
int32_t RemoteGetHeight(TRemoteMem& mem, int32_t slot);
bool RemoteSetTemperature(TRemoteMem& mem, int32_t milliCelsius, int32_t powerPercent);
// Thousandths of a degree; 0 without an answer.
int32_t RemoteGetTemperature(TRemoteMem& mem);
// Without an answer "ERROR" and one, two or three points, the count going
// round over the failures of the whole program.
std::string RemoteGetStatistics(TRemoteMem& mem);
bool RemoteIsExposing(TRemoteMem& mem);
// Commands 22 (fast), 23 (guide) and 29 (start without waiting). Buffer
// carries its stamp; nothing is sent when it has none, a side lies outside
// 1..20000, or the image is larger than the pixel area or the buffer. Failed
// tells whether nothing was sent, the exchange failed or the host reported
// the exposure failed. The pixels come back except for command 29.
int32_t RemoteFastExposure(TRemoteMem& mem, TRemoteCommand command, int32_t ms, int32_t light,
                           std::span<uint16_t> buffer, bool& failed);
// Command 30: the pixels of the exposure started by command 29.
int32_t RemoteFinishFastExposure(TRemoteMem& mem, std::span<uint16_t> buffer);
int32_t RemoteGetInfo(TRemoteMem& mem);
// True also when the host did not answer.
bool RemoteIsSecondary(TRemoteMem& mem);
int32_t RemoteExtCommand(TRemoteMem& mem, int32_t code, int32_t argument);
TRelayReply RemoteTelescopeRelay(TRemoteMem& mem, int32_t code, int32_t argument);
TRelayReply RemoteFilterWheelRelay(TRemoteMem& mem, int32_t code, int32_t argument);

// Whether the 16 bytes at the start of Block are a stamp whose image fits the
// pixel area, sides 1 to 20000; Width and Height are its size.
bool RemoteStampAccepted(std::span<const uint16_t> block, int32_t& width, int32_t& height);

// The statistics failure count starts again at 0 (for tests).
void ResetRemoteStatisticsFailures();

} // namespace ov
