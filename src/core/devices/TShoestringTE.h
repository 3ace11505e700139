#pragma once

#include "devices/TTelescope.h"

#include <string_view>

namespace ov {

// The USB guide adapter's library, loaded from the program folder by the
// first connect and kept for the run; its three entry points are checked
// when it loads.
inline constexpr std::string_view ShoestringUsbLibraryName = "ShoestringGPUSB_DLL.so";
// Each line of GPUSB_SetAll is 1 released or 2 active; the led is 3 while a
// line is active, 1 when all are released.
using TGpusbOpenFn = int32_t (*)();
using TGpusbSetAllFn = int32_t (*)(int32_t west, int32_t east, int32_t south, int32_t north, int32_t led);
using TGpusbCloseFn = int32_t (*)();

// "Shoestring GP USB": the four guide lines of a USB adapter.
class TShoestringUsbTE : public TTelescope
{
public:
    bool Connect(int32_t port, bool interactive, bool star2000) override;
    void Disconnect() override;
    void MoveWest(int32_t ms) override { UsbMove(2, 1, 1, 1, ms); }
    void MoveEast(int32_t ms) override { UsbMove(1, 2, 1, 1, ms); }
    void MoveNorth(int32_t ms) override { UsbMove(1, 1, 1, 2, ms); }
    void MoveSouth(int32_t ms) override { UsbMove(1, 1, 2, 1, ms); }
    void MoveNorthEast(int32_t ms) override { UsbMove(1, 2, 1, 2, ms); }
    void MoveSouthEast(int32_t ms) override { UsbMove(1, 2, 2, 1, ms); }
    void MoveNorthWest(int32_t ms) override { UsbMove(2, 1, 1, 2, ms); }
    void MoveSouthWest(int32_t ms) override { UsbMove(2, 1, 2, 1, ms); }
    void StopAll() override;

private:
    // Lines active for Ms, then released; a negative Ms leaves them active,
    // 0 only releases.
    void UsbMove(int32_t west, int32_t east, int32_t south, int32_t north, int32_t ms);
};

// Forgets the loaded adapter library (tests start afresh).
void ResetShoestringUsbLibrary();

// "Shoestring GP parallel port": its port-access library exists only for
// 32-bit programs, so this build refuses the adapter at connect, silently.
class TShoestringParTE : public TTelescope
{
public:
    bool Connect(int32_t, bool, bool) override { return false; }
    void Disconnect() override {}
    void MoveWest(int32_t) override {}
    void MoveEast(int32_t) override {}
    void MoveNorth(int32_t) override {}
    void MoveSouth(int32_t) override {}
    void MoveNorthEast(int32_t) override {}
    void MoveSouthEast(int32_t) override {}
    void MoveNorthWest(int32_t) override {}
    void MoveSouthWest(int32_t) override {}
    void StopAll() override {}
};

} // namespace ov
