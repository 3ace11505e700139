/*
 * Drives one camera through a table of function pointers or, when hosted_ is set, through a
 * separate host process reached by the Remote functions. Loading a plugin, choosing a simulator or
 * StartHost first clears the previous backend; Initialize and Finalize then bracket the use of the
 * new one. On the local path a null slot in table_ means that the driver lacks the function, which
 * gives a neutral result or a fallback. A long exposure follows the order that BufferExposure
 * shows for older drivers, from StartExposure to EndDownload. Nothing here locks, so callers must
 * not overlap their calls.
 */
#include "devices/TCameraInterface.h"

#include "devices/CameraBuffers.h"
#include "devices/CameraSimulator.h"
#include "platform/ChildProcess.h"
#include "platform/Clock.h"
#include "platform/PluginLibrary.h"
#include "vcl/Rounding.h"
#include "vcl/Utf8.h"

#include <chrono>
#include <cstring>
#include <random>
#include <type_traits>

namespace ov {

namespace {

constexpr size_t kMaxDriverText = 255;
// Equals the number of name pointers that GetModes hands to the driver, so the two have to change
// together.
constexpr int32_t kModeSlots = 8;
// Longest time Finalize gives the host to end by itself before Clear releases the process object.
constexpr std::chrono::milliseconds kHostEndWait{1000};

// One export and the slot it fills.
struct TExport
{
    const char* Name;
    bool Required;
    void (*Assign)(TCameraEntryPoints& table, void* address);
    const char* Alternative = nullptr; // looked up when Name is missing
};

// Each instantiation is a plain function for one slot, which lets exports of different signatures
// share one list. The cast relies on the row being right: a name paired with the wrong slot still
// compiles and fails only when called.
template <auto Slot> void AssignSlot(TCameraEntryPoints& table, void* address)
{
    using TSlot = std::remove_reference_t<decltype(table.*Slot)>;
    table.*Slot = reinterpret_cast<TSlot>(address);
}

using T = TCameraEntryPoints;

// The current interface in binding order: required exports, then optional.
const TExport kCurrentExports[] = {
    {"ccd_initialize", true, AssignSlot<&T::Initialize>},
    {"ccd_showdialog", true, AssignSlot<&T::ShowDialog>},
    {"ccd_finalize", true, AssignSlot<&T::Finalize>},
    {"ccd_windowmode", true, AssignSlot<&T::WindowMode>},
    {"ccd_guidewindowmode", true, AssignSlot<&T::GuideWindowMode>},
    {"ccd_getfocusmodes", true, AssignSlot<&T::GetFocusModes>},
    {"ccd_gethint", true, AssignSlot<&T::GetHint>},
    {"ccd_gettitle", true, AssignSlot<&T::GetTitle>},
    {"ccd_getstatistics", true, AssignSlot<&T::GetStatistics>},
    {"ccd_gettemperature", true, AssignSlot<&T::GetTemperature>},
    {"ccd_getwidth", true, AssignSlot<&T::GetWidth>},
    {"ccd_getheight", true, AssignSlot<&T::GetHeight>},
    {"ccd_getok", true, AssignSlot<&T::GetOK>},
    {"ccd_startdownload", true, AssignSlot<&T::StartDownload>},
    {"ccd_enddownload", true, AssignSlot<&T::EndDownload>},
    {"ccd_readimage", true, AssignSlot<&T::ReadImage>},
    {"ccd_startexposure", true, AssignSlot<&T::StartExposure>},
    {"ccd_stopexposure", true, AssignSlot<&T::StopExposure>},
    {"ccd_exposing", true, AssignSlot<&T::Exposing>},
    {"ccd_modifywindow", true, AssignSlot<&T::ModifyWindow>},
    {"ccd_getmodes", true, AssignSlot<&T::GetModes>},
    {"ccd_getblockmode", true, AssignSlot<&T::GetBlockMode>},
    {"ccd_readline", true, AssignSlot<&T::ReadLine>},
    {"ccd_endexposure", true, AssignSlot<&T::EndExposure>},
    {"ccd_telescope", true, AssignSlot<&T::Telescope>},
    {"ccd_filterwheel", true, AssignSlot<&T::FilterWheel>},
    {"ccd_fastexposure", true, AssignSlot<&T::FastExposure>},
    {"ccd_autoguideexposure", true, AssignSlot<&T::AutoguideExposure>},
    {"ccd_setselfguiderows", true, AssignSlot<&T::SetSelfGuideRows>},
    {"ccd_getinfo", true, AssignSlot<&T::GetInfo>, "ccd_getfamily"},
    {"ccd_guiversion", false, AssignSlot<&T::GuiVersion>},
    {"ccd_extcommand", false, AssignSlot<&T::ExtCommand>},
    {"ccd_laststartjdmod", false, AssignSlot<&T::LastStartJDMod>},
    {"ccd_settemperature", false, AssignSlot<&T::SetTemperature>},
    {"ccd_secondary", false, AssignSlot<&T::Secondary>},
    {"ccd_getgain", false, AssignSlot<&T::GetGain>},
    {"ccd_getoffset", false, AssignSlot<&T::GetOffset>},
    {"ccd_setgain", false, AssignSlot<&T::SetGain>},
    {"ccd_setoffset", false, AssignSlot<&T::SetOffset>},
};

// The older interface in binding order; "d_Subframe" serves both window slots.
const TExport kOldExports[] = {
    {"d_Initialize", true, AssignSlot<&T::Initialize>},
    {"d_Finalize", true, AssignSlot<&T::Finalize>},
    {"d_SetupCCD", true, AssignSlot<&T::ShowDialog>},
    {"d_GetOK", true, AssignSlot<&T::GetOK>},
    {"d_Subframe", true, AssignSlot<&T::WindowMode>},
    {"d_Subframe", true, AssignSlot<&T::GuideWindowMode>},
    {"d_GetWidth", true, AssignSlot<&T::GetWidth>},
    {"d_GetHeight", true, AssignSlot<&T::GetHeight>},
    {"d_BinningCount", true, AssignSlot<&T::GetFocusModes>},
    {"d_BinningName", true, AssignSlot<&T::GetHint>},
    {"d_GetName", true, AssignSlot<&T::GetTitle>},
    {"d_GetInfo", true, AssignSlot<&T::GetStatistics>},
    {"d_GetTemperature", true, AssignSlot<&T::GetTemperature>},
    {"d_StartExposure", true, AssignSlot<&T::StartExposure>},
    {"d_IsExposing", true, AssignSlot<&T::Exposing>},
    {"d_StartDownload", true, AssignSlot<&T::StartDownload>},
    {"d_EndDownload", true, AssignSlot<&T::EndDownload>},
    {"d_ReadImage", true, AssignSlot<&T::ReadImage>},
    {"d_InterruptExposure", true, AssignSlot<&T::StopExposure>},
    {"d_MoveFrame", true, AssignSlot<&T::MoveFrame>},
    {"d_IsColor", true, AssignSlot<&T::IsColor>},
    {"d_Telescope", false, AssignSlot<&T::Telescope>},
    {"d_FilterWheel", false, AssignSlot<&T::FilterWheel>},
    {"d_SetTemperature", false, AssignSlot<&T::SetTemperature>},
    {"d_CameraMode", false, AssignSlot<&T::Secondary>},
    {"d_GuiVersion", false, AssignSlot<&T::GuiVersion>},
    {"d_LastStartJDMod", false, AssignSlot<&T::LastStartJDMod>},
    {"d_GetGain", false, AssignSlot<&T::GetGain>},
    {"d_GetOffset", false, AssignSlot<&T::GetOffset>},
    {"d_SetGain", false, AssignSlot<&T::SetGain>},
    {"d_SetOffset", false, AssignSlot<&T::SetOffset>},
};

// Fills Table from Library by Exports; false at the first required export
// that is missing.
template <size_t N>
bool BindExports(const platform::TPluginLibrary& library, const TExport (&exports)[N],
                 TCameraEntryPoints& table)
{
    // The table may be partly filled when this returns false, so callers bind into a local one and
    // keep it only on success. A missing optional export leaves its slot null, and the methods
    // below test for that before calling.
    for (const TExport& e : exports) {
        void* address = library.Symbol(e.Name);
        if (!address && e.Alternative) address = library.Symbol(e.Alternative);
        if (!address && e.Required) return false;
        if (address) e.Assign(table, address);
    }
    return true;
}

// A driver's text, copied at once: at most 255 bytes, UTF-8 when they are,
// else read as Latin-1.
std::string DriverText(const char* text)
{
    // A null pointer becomes an empty string; strnlen keeps the scan within the limit when no
    // terminator comes earlier.
    if (!text) return {};
    return Utf8FromUtf8OrLatin1(std::string_view(text, strnlen(text, kMaxDriverText)));
}

// "OV" and 128 random bits, so that no other program can guess the mailbox.
std::string NewMailboxName()
{
    std::random_device device;
    static constexpr char kHex[] = "0123456789abcdef";
    std::string name = "OV";
    // Four 32-bit draws of eight hex digits make 32 digits, 34 characters with the prefix. Digits
    // are taken from the low end, so a draw of 0x1234abcd is appended as dcba4321.
    for (int k = 0; k < 4; ++k) {
        uint32_t bits = device();
        for (int d = 0; d < 8; ++d, bits >>= 4)
            name += kHex[bits & 15u];
    }
    return name;
}

bool Enough(std::span<const uint16_t> buffer, int32_t width, int32_t height)
{
    // The sign tests come first because the cast would turn a negative size into a huge number.
    // The product is taken in 64 bits: 50000 by 50000 is 2500000000, too much for int32_t.
    return width > 0 && height > 0 &&
           buffer.size() >= static_cast<uint64_t>(width) * static_cast<uint64_t>(height);
}

} // namespace

int32_t SecondsToMs(double seconds)
{
    // 2.5 seconds becomes 2500. A float has 24 significant bits, so beyond 16777216 ms, about 4.7
    // hours, neighbouring milliseconds can fall together.
    const float ms = static_cast<float>(seconds) * 1000.0f;
    return RoundClamped(ms);
}

TCameraInterface::TCameraInterface() = default;

TCameraInterface::~TCameraInterface()
{
    // remote_ only borrows the process object that host_ owns. The driver's Finalize is not called
    // here; that is left to the caller.
    remote_.Host = nullptr;
}

void TCameraInterface::Clear()
{
    // The pointers in table_ can lead into the library, so they go before it is released; likewise
    // remote_ lets go of the host before host_ does. mailboxName_ and hints_ are kept: the next
    // StartHost reuses the name, and Initialize empties the hints.
    table_ = TCameraEntryPoints{};
    library_.reset();
    hosted_ = false;
    hostedInitialized_ = false;
    remote_.Host = nullptr;
    host_.reset();
}

bool TCameraInterface::LoadPlugin(const std::string& folder, std::string_view fileName)
{
    Clear();
    std::string whyNot;
    std::unique_ptr<platform::TPluginLibrary> library =
        platform::TPluginLibrary::Load(folder, fileName, whyNot);
    return library && BindPlugin(std::move(library));
}

bool TCameraInterface::BindPlugin(std::unique_ptr<platform::TPluginLibrary> library)
{
    Clear();
    if (!library) return false;
    // This one export decides which interface is tried. A library that has it but lacks another
    // required current export is refused, with no second try as an older driver.
    if (!library->Symbol("ccd_initialize")) return BindOldPlugin(std::move(library));
    TCameraEntryPoints table;
    if (!BindExports(*library, kCurrentExports, table)) return false;
    // Table and library are taken over together, and only after binding succeeded; a refused
    // library leaves the object cleared.
    table_ = table;
    library_ = std::move(library);
    return true;
}

// Older drivers leave slots such as GetModes, ModifyWindow, GetInfo and FastExposure null, which
// sends GetModes, ModifyWindow, GetFamily and BufferExposure down their fallback paths.
bool TCameraInterface::BindOldPlugin(std::unique_ptr<platform::TPluginLibrary> library)
{
    Clear();
    if (!library) return false;
    TCameraEntryPoints table;
    if (!BindExports(*library, kOldExports, table)) return false;
    table_ = table;
    library_ = std::move(library);
    return true;
}

void TCameraInterface::UseCameraSimulator()
{
    // The simulators fill the same table while library_ stays empty, so later calls treat them
    // like a loaded driver.
    Clear();
    FillCameraSimulatorTable(table_);
}

void TCameraInterface::UseGuiderSimulator()
{
    Clear();
    FillGuiderSimulatorTable(table_);
}

bool TCameraInterface::StartHost(const std::string& folder, std::string_view fileName)
{
    Clear();
    // Set before anything can fail, so after a failed start the calls still go to the Remote
    // functions, with a null Host, and IsInitialized stays false.
    hosted_ = true;
    if (mailboxName_.empty()) mailboxName_ = NewMailboxName();
    std::string hostPath;
    std::string whyNot;
    if (!platform::IsTrustedPluginFile(folder, CameraHostProgram, hostPath, whyNot)) return false;
    host_ = platform::TChildProcess::Start({hostPath, mailboxName_, std::string(fileName)});
    remote_.Host = host_.get();
    return host_ != nullptr;
}

bool TCameraInterface::Initialize(int32_t mainWindow, int32_t version, bool guideRole)
{
    hints_ = {};
    guideRole_ = guideRole;
    if (hosted_) {
        hostedInitialized_ = RemoteInitialize(remote_, mailboxName_, mainWindow, version, guideRole);
        return hostedInitialized_;
    }
    // The role goes to the driver before it initialises and the version after it, whether or not
    // initialising succeeded.
    if (table_.Secondary) table_.Secondary(guideRole ? 1 : 0);
    const int32_t ready = table_.Initialize ? table_.Initialize(mainWindow) : 0;
    if (table_.GuiVersion) table_.GuiVersion(version);
    return ready != 0;
}

void TCameraInterface::Finalize()
{
    if (hosted_) {
        RemoteFinalize(remote_);
        // The host ends after finalising; one that does not is stopped.
        if (host_) host_->WaitFor(kHostEndWait);
        Clear();
        return;
    }
    // The driver has to finalise while its library is still loaded, so this comes before Clear.
    // Afterwards a backend must be chosen again before Initialize can succeed.
    if (table_.Finalize) table_.Finalize();
    Clear();
}

bool TCameraInterface::IsInitialized() const
{
    // For a local driver this tells only that the entry point is bound: it is true before
    // Initialize is called and also after it returned false. For a hosted one it is the last
    // result of Initialize.
    return hosted_ ? hostedInitialized_ : table_.Initialize != nullptr;
}

int32_t TCameraInterface::ShowDialog(int32_t flag)
{
    if (hosted_) return RemoteShowDialog(remote_, flag);
    return table_.ShowDialog ? table_.ShowDialog(flag) : 0;
}

bool TCameraInterface::GetOK()
{
    if (hosted_) return RemoteGetOK(remote_);
    return IsInitialized() && table_.GetOK && table_.GetOK() != 0;
}

std::string TCameraInterface::GetTitle()
{
    if (hosted_) return RemoteGetTitle(remote_);
    return table_.GetTitle ? DriverText(table_.GetTitle()) : std::string();
}

void TCameraInterface::GetModes(TBinningData& data)
{
    // hints_ is not filled on the hosted path, so Hint returns empty strings there.
    if (hosted_) {
        RemoteGetModes(remote_, data);
        return;
    }
    data = TBinningData{};
    std::array<const char*, kModeSlots> names{};
    int32_t focus = 0;
    if (table_.GetModes) {
        table_.GetModes(&names[0], &names[1], &names[2], &names[3], &names[4], &names[5], &names[6],
                        &names[7]);
        if (table_.GetFocusModes) focus = table_.GetFocusModes();
    } else if (table_.GetFocusModes) {
        // Older drivers and the simulators: the focus modes are all the
        // modes, named by the hint function.
        focus = table_.GetFocusModes();
        // A focus count of 3 asks for hints 0 to 2; the clamp keeps a negative or larger count
        // within the eight slots.
        for (int32_t k = 0; k < std::clamp(focus, 0, kModeSlots) && table_.GetHint; ++k)
            names[k] = table_.GetHint(k);
    }
    // Counting stops at the first null name, so names after a gap are ignored.
    while (data.ModeCount < kModeSlots && names[data.ModeCount]) {
        data.ModeNames[data.ModeCount] = DriverText(names[data.ModeCount]);
        ++data.ModeCount;
    }
    // With 5 names, a focus count of 0 becomes 1 and a count of 7 becomes 5. Without names the
    // result is 0 if the driver claimed focus modes and 1 if it did not.
    data.FocusModeCount = data.ModeCount > 0 ? std::clamp(focus, 1, data.ModeCount) : (focus > 0 ? 0 : 1);
    // Families 1 and 8 get three binning names and family 5 gets two; the others get none.
    if (OffersBinningModes()) {
        data.BinningNames[0] = "1 x 1";
        data.BinningNames[1] = "2 x 2";
        if (!LacksBin3()) data.BinningNames[2] = "3 x 3";
    }
    while (data.BinningCount < 3 && !data.BinningNames[data.BinningCount].empty())
        ++data.BinningCount;
    for (int32_t k = 0; k < data.ModeCount; ++k)
        hints_[k] = table_.GetHint ? DriverText(table_.GetHint(k)) : std::string();
}

const std::string& TCameraInterface::Hint(int32_t k) const
{
    static const std::string none;
    // An index outside the slots yields the shared static string, so the returned reference stays
    // valid.
    return k >= 0 && k < kModeSlots ? hints_[k] : none;
}

int32_t TCameraInterface::GetFamily()
{
    if (hosted_) return RemoteGetInfo(remote_);
    if (table_.GetInfo) return table_.GetInfo();
    // Older drivers report no family number; a colour one is given 4, the value that IsColor tests
    // for, and the rest 0.
    return table_.IsColor && table_.IsColor() != 0 ? 4 : 0;
}

bool TCameraInterface::OffersBinningModes()
{
    const int32_t family = GetFamily();
    return family == 1 || family == 5 || family == 8;
}

bool TCameraInterface::LacksBin3()
{
    const int32_t family = GetFamily();
    return family == 2 || family == 3 || family == 5;
}

bool TCameraInterface::IsFamily3or7()
{
    const int32_t family = GetFamily();
    return family == 3 || family == 7;
}

bool TCameraInterface::IsColor()
{
    return GetFamily() == 4;
}

bool TCameraInterface::IsSecondary()
{
    if (hosted_) return RemoteIsSecondary(remote_);
    return table_.Secondary != nullptr;
}

int32_t TCameraInterface::WindowMode(int32_t x, int32_t y, int32_t width, int32_t height, int32_t binning,
                                     int32_t slot)
{
    if (hosted_) return RemoteWindowMode(remote_, x, y, width, height, binning, slot);
    // Any slot other than 0 means the guide window. With an older driver both pointers lead to the
    // same function.
    const CcdWindowModeFn window = slot == 0 ? table_.WindowMode : table_.GuideWindowMode;
    return window ? window(x, y, width, height, binning) : 0;
}

bool TCameraInterface::ModifyWindow(int32_t dx, int32_t dy, int32_t c, int32_t d)
{
    if (hosted_) return RemoteModifyWindow(remote_, dx, dy, c, d);
    if (table_.ModifyWindow) return table_.ModifyWindow(dx, dy, c, d, 0) != 0;
    if (!table_.MoveFrame) return false;
    // Older drivers take only a direction, one step per call: dx 1 with dy -1 gives MoveFrame(4),
    // then MoveFrame(2). Values other than 1 and -1 move nothing, c and d are not used, and the
    // result is true either way.
    if (dx == -1) table_.MoveFrame(3);
    if (dx == 1) table_.MoveFrame(4);
    if (dy == -1) table_.MoveFrame(2);
    if (dy == 1) table_.MoveFrame(1);
    return true;
}

bool TCameraInterface::StartExposure(double seconds, int32_t light)
{
    return StartExposureMs(SecondsToMs(seconds), light);
}

bool TCameraInterface::StartExposureMs(int32_t ms, int32_t light)
{
    if (hosted_) return RemoteStartExposure(remote_, ms, light);
    return table_.StartExposure && table_.StartExposure(ms, light) != 0;
}

void TCameraInterface::EndExposure()
{
    if (hosted_)
        RemoteEndExposure(remote_);
    else if (table_.EndExposure)
        table_.EndExposure();
}

void TCameraInterface::StartDownload()
{
    if (hosted_)
        RemoteStartDownload(remote_);
    else if (table_.StartDownload)
        table_.StartDownload();
}

bool TCameraInterface::ReadImage(int32_t width, int32_t height, std::span<uint16_t> buffer)
{
    if (hosted_) {
        // No buffer goes to the host here; EndDownload is the call that passes it, so true does
        // not yet mean that the pixels have arrived.
        RemoteReadImage(remote_, width, height);
        return true;
    }
    if (!Enough(buffer, width, height)) return false;
    // A driver without GetBlockMode, or one that answers nonzero, delivers the image in one call;
    // otherwise it comes line by line.
    if (!table_.GetBlockMode || table_.GetBlockMode() != 0) {
        // Stamped before the driver receives the buffer; done after the read, it would land on
        // pixels already delivered.
        StampImageBufferHeader(buffer, width, height);
        return table_.ReadImage && table_.ReadImage(buffer.data()) != 0;
    }
    // In the loop below, a 4 by 3 image has its lines stored at offsets 8, 4 and 0.
    if (!table_.ReadLine) return false;
    // The driver's first line is the bottom row of the image.
    for (int32_t row = height - 1; row >= 0; --row)
        table_.ReadLine(buffer.data() + static_cast<size_t>(row) * static_cast<size_t>(width));
    return true;
}

void TCameraInterface::EndDownload(int32_t width, int32_t height, std::span<uint16_t> buffer)
{
    if (hosted_) {
        // No command carries a colour plane, so a colour driver's pixels stay
        // where its reads left them.
        if (!IsColor()) RemoteEndDownload(remote_, width, height, buffer);
        return;
    }
    if (table_.EndDownload) table_.EndDownload(buffer.data());
}

int32_t TCameraInterface::StopExposure()
{
    if (hosted_) return RemoteStopExposure(remote_);
    return table_.StopExposure ? table_.StopExposure() : 0;
}

int32_t TCameraInterface::GetWidth(int32_t slot)
{
    if (hosted_) return RemoteGetWidth(remote_, slot);
    return table_.GetWidth ? table_.GetWidth(slot) : 0;
}

int32_t TCameraInterface::GetHeight(int32_t slot)
{
    if (hosted_) return RemoteGetHeight(remote_, slot);
    return table_.GetHeight ? table_.GetHeight(slot) : 0;
}

bool TCameraInterface::IsExposing()
{
    if (hosted_) return RemoteIsExposing(remote_);
    return table_.Exposing && table_.Exposing() != 0;
}

bool TCameraInterface::FastExposure(double seconds, int32_t light, std::span<uint16_t> buffer)
{
    return FastExposureMs(SecondsToMs(seconds), light, buffer);
}

bool TCameraInterface::FastExposureMs(int32_t ms, int32_t light, std::span<uint16_t> buffer)
{
    return BufferExposure(ms, light, buffer, table_.FastExposure, TRemoteCommand::FastExposure);
}

bool TCameraInterface::GuideExposure(double seconds, int32_t light, std::span<uint16_t> buffer)
{
    return GuideExposureMs(SecondsToMs(seconds), light, buffer);
}

bool TCameraInterface::GuideExposureMs(int32_t ms, int32_t light, std::span<uint16_t> buffer)
{
    return BufferExposure(ms, light, buffer, table_.AutoguideExposure, TRemoteCommand::GuideExposure);
}

bool TCameraInterface::BufferExposure(int32_t ms, int32_t light, std::span<uint16_t> buffer,
                                      CcdBufferExposureFn exposure, TRemoteCommand command)
{
    // Cleared for each exposure; on the local path it ends up set exactly when the result is
    // false.
    fastFailed_ = false;
    if (hosted_) {
        bool failed = false;
        const int32_t result = RemoteFastExposure(remote_, command, ms, light, buffer, failed);
        fastFailed_ = failed;
        return result != 0;
    }
    // The driver gets a bare pointer without a length, so only an empty buffer can be refused
    // here. Making it large enough for the image is the caller's duty.
    if (buffer.empty()) {
        fastFailed_ = true;
        return false;
    }
    if (exposure) {
        const bool done = exposure(ms, light, buffer.data()) != 0;
        if (!done) fastFailed_ = true;
        return done;
    }
    // An older driver: a whole exposure through its long-exposure functions.
    if (!table_.StartExposure || table_.StartExposure(ms, light) == 0) {
        fastFailed_ = true;
        return false;
    }
    // Most of the wait is one sleep: for 500 ms, 490 ms here and the rest in polls 10 ms apart.
    // Exposures of up to 20 ms go straight to polling.
    if (ms > 20) platform::SleepMs(static_cast<uint32_t>(ms - 10));
    while (table_.Exposing && table_.Exposing() != 0)
        platform::SleepMs(10);
    if (table_.EndExposure) table_.EndExposure();
    if (table_.StartDownload) table_.StartDownload();
    if (table_.ReadImage) table_.ReadImage(buffer.data());
    if (table_.EndDownload) table_.EndDownload(buffer.data());
    return true;
}

bool TCameraInterface::StartFastExposureAsync(double seconds, int32_t light, std::span<uint16_t> buffer)
{
    return StartFastExposureAsyncMs(SecondsToMs(seconds), light, buffer);
}

bool TCameraInterface::StartFastExposureAsyncMs(int32_t ms, int32_t light, std::span<uint16_t> buffer)
{
    if (hosted_) {
        bool failed = false;
        const int32_t result =
            RemoteFastExposure(remote_, TRemoteCommand::StartFastExposureAsync, ms, light, buffer, failed);
        fastFailed_ = failed;
        return result != 0;
    }
    // Locally this is the ordinary exposure start and the buffer is not touched;
    // FinishFastExposure fetches the pixels.
    const bool started = table_.StartExposure && table_.StartExposure(ms, light) != 0;
    fastFailed_ = !started;
    return started;
}

bool TCameraInterface::FinishFastExposure(std::span<uint16_t> buffer)
{
    if (buffer.empty()) return false;
    if (hosted_) return RemoteFinishFastExposure(remote_, buffer) != 0;
    // Nothing here waits or polls Exposing, so the caller has to let the exposure end first, for
    // instance by watching IsExposing.
    if (table_.StartDownload) table_.StartDownload();
    if (table_.ReadImage) table_.ReadImage(buffer.data());
    if (table_.EndDownload) table_.EndDownload(buffer.data());
    return true;
}

void TCameraInterface::SetTemperature(double setpointCelsius, double powerPercent)
{
    // The setpoint travels in thousandths of a degree and the power in whole percent: -10.5
    // degrees is sent as -10500, and GetTemperature divides by the same 1000.
    SetTemperatureRaw(RoundClamped(setpointCelsius * 1000.0), RoundClamped(powerPercent));
}

void TCameraInterface::SetTemperatureRaw(int32_t milliCelsius, int32_t powerPercent)
{
    if (hosted_)
        RemoteSetTemperature(remote_, milliCelsius, powerPercent);
    else if (table_.SetTemperature)
        table_.SetTemperature(milliCelsius, powerPercent);
}

double TCameraInterface::GetTemperature()
{
    return GetTemperatureRaw() / 1000.0;
}

int32_t TCameraInterface::GetTemperatureRaw()
{
    if (hosted_) return RemoteGetTemperature(remote_);
    return table_.GetTemperature ? table_.GetTemperature() : 0;
}

std::string TCameraInterface::GetStatistics()
{
    if (hosted_) return RemoteGetStatistics(remote_);
    return table_.GetStatistics ? DriverText(table_.GetStatistics()) : std::string();
}

double TCameraInterface::GetGain()
{
    // The driver counts in thousandths, 1500 for a gain of 1.5. The 0.0 for a hosted camera or a
    // missing export cannot be told from a real gain of 0.
    if (hosted_ || !table_.GetGain) return 0.0;
    return table_.GetGain() / 1000.0;
}

double TCameraInterface::GetOffset()
{
    if (hosted_ || !table_.GetOffset) return 0.0;
    return table_.GetOffset() / 1000.0;
}

void TCameraInterface::SetGain(double value)
{
    // Same scale as GetGain; for a hosted camera or without the export the value is dropped and
    // the caller is not told.
    if (!hosted_ && table_.SetGain) table_.SetGain(RoundClamped(value * 1000.0));
}

void TCameraInterface::SetOffset(double value)
{
    if (!hosted_ && table_.SetOffset) table_.SetOffset(RoundClamped(value * 1000.0));
}

int32_t TCameraInterface::ExtCommand(int32_t code, int32_t argument)
{
    if (hosted_) return RemoteExtCommand(remote_, code, argument);
    return table_.ExtCommand ? table_.ExtCommand(code, argument) : 0;
}

TRelayReply TCameraInterface::TelescopeRelay(int32_t code, int32_t argument)
{
    if (hosted_) return RemoteTelescopeRelay(remote_, code, argument);
    return Relay(table_.Telescope, code, argument);
}

TRelayReply TCameraInterface::FilterWheelRelay(int32_t code, int32_t argument)
{
    if (hosted_) return RemoteFilterWheelRelay(remote_, code, argument);
    return Relay(table_.FilterWheel, code, argument);
}

TRelayReply TCameraInterface::Relay(CcdRelayFn relay, int32_t code, int32_t argument)
{
    TRelayReply reply;
    if (!relay) return reply;
    reply.Value = relay(code, argument);
    // For code 1 the returned number is the address of a text, which is copied at once so that the
    // reply does not depend on the driver's memory. For other codes it is never followed as a
    // pointer.
    if (code == 1) reply.Text = DriverText(reinterpret_cast<const char*>(reply.Value));
    return reply;
}

double TCameraInterface::LastStartJD()
{
    if (hosted_ || !table_.LastStartJDMod) return 0.0;
    double jd = 0.0;
    // The driver's value counts only if the call returns nonzero, so a caller has to read 0.0 as
    // no start time available.
    return table_.LastStartJDMod(&jd) != 0 ? jd : 0.0;
}

} // namespace ov
