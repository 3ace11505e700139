/*
 * Drives a USB filter wheel through the HID library. Connect loads the library, picks a wheel by
 * its place in the enumeration and opens it; GotoFilter then sends a report and blocks until the
 * wheel answers or the time runs out. device_ owns the open handle and is null when there is none.
 */
#include "devices/TStarlightFW.h"

#include "vcl/MessageBoxes.h"
#include "vcl/Rounding.h"

#include <algorithm>
#include <array>

namespace ov {

namespace {

constexpr const char* kCaption = "SX Filter wheel";
// Added to the filter number unless the caller wants the same direction: filter 3 goes out as
// 0x83, otherwise as 0x03.
constexpr uint8_t kShortWay = 0x80;
// Bounds the wait before it becomes a 32-bit count of milliseconds; a MoveTime of 5 gives 5000
// plus the grace time.
constexpr double kLongestMoveMs = 3600000.0;

} // namespace

TStarlightFW::~TStarlightFW()
{
    Disconnect();
}

bool TStarlightFW::Connect(int32_t port, int32_t parameter, bool)
{
    PortNumber = port;
    Parameter = parameter;
    IHidApi& hid = HidApi();
    if (!hid.Load()) {
        vcl::ShowErrorBox(kCaption, "Error: Cannot find system DLLs");
        return false;
    }
    if (!hid.Init()) {
        vcl::ShowErrorBox(kCaption, "USB Error: Could not attach to PNP");
        return false;
    }
    // Zero asks for the second matching wheel, other values for the first.
    const size_t wanted = parameter != 0 ? 0 : 1;
    size_t found = 0;
    std::string path;
    for (const THidDeviceRecord& record : hid.Enumerate()) {
        if (record.VendorId != kVendorId || record.ProductId != kProductId) continue;
        // Compares the count before raising it: for the second wheel, the first match compares 0
        // with 1 and goes on, the next compares 1 with 1 and is taken, leaving found at 2.
        if (found++ == wanted) {
            path = record.Path;
            break;
        }
    }
    if (found <= wanted) {
        vcl::ShowErrorBox(kCaption, "Error: Cannot find device: PID/VID 1278 0920");
        return false;
    }
    // The old handle is closed only once a wheel is found, so a failed search keeps the earlier
    // connection.
    Disconnect();
    device_ = hid.Open(path);
    if (device_ == nullptr) {
        vcl::ShowErrorBox(kCaption, "USB Error: Cannot open " + path);
        return false;
    }
    CurrentFilter = 0;
    return true;
}

bool TStarlightFW::GotoFilter(int32_t n, bool sameDirection)
{
    StartMoveTimer();
    if (device_ == nullptr) {
        vcl::Beep();
        return false;
    }
    IHidApi& hid = HidApi();
    const uint8_t b = static_cast<uint8_t>(sameDirection ? n : n + kShortWay);
    const std::array<uint8_t, 3> report = {0x00, b, 0x00};
    std::array<uint8_t, 3> answer{};
    // A wheel that never answers must not hold the program: the answer is
    // given up once the move should long have ended.
    const int32_t timeoutMs = RoundClamped(std::clamp(MoveTime * 1000.0, 0.0, kLongestMoveMs)) + kReadGraceMs;
    // A failed write skips the read, and a read that times out with no bytes counts as failure
    // too.
    const bool ok = hid.Write(device_, report.data(), report.size()) > 0 &&
                    hid.Read(device_, answer.data(), answer.size(), timeoutMs) > 0;
    if (!ok) {
        vcl::Beep();
        return false;
    }
    // Set only after an answer, so a failed move leaves the previous filter number.
    CurrentFilter = n;
    return true;
}

void TStarlightFW::Disconnect()
{
    if (device_ == nullptr) return;
    HidApi().Close(device_);
    device_ = nullptr;
}

} // namespace ov
