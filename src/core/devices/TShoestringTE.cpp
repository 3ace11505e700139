/*
 * Drives the four guide lines of a USB adapter through a library loaded on demand into one record
 * shared by the whole process. Connect must come first: it loads the library, opens the device and
 * blinks the led. Moves then set the lines, wait and release them through StopAll. Until a load
 * succeeds the entry points are null, and moves, stops and Disconnect send nothing.
 */
#include "devices/TShoestringTE.h"

#include "base/options/TOVOptions.h"
#include "platform/PluginLibrary.h"
#include "vcl/MessageBoxes.h"

#include <memory>

namespace ov {

namespace {

// The adapter library of the process and its entry points.
struct TShoestringUsbLibrary
{
    std::unique_ptr<platform::TPluginLibrary> Library;
    TGpusbOpenFn Open = nullptr;
    TGpusbSetAllFn SetAll = nullptr;
    TGpusbCloseFn Close = nullptr;
};

TShoestringUsbLibrary& ShoestringUsb()
{
    static TShoestringUsbLibrary library;
    return library;
}

// Loads the library unless it is loaded; false when it or one of its entry
// points is missing.
bool LoadShoestringUsb()
{
    TShoestringUsbLibrary& usb = ShoestringUsb();
    if (usb.Library) return true;
    std::string whyNot;
    auto library =
        platform::TPluginLibrary::Load(GlobalOptions.ProgramFolder, ShoestringUsbLibraryName, whyNot);
    if (!library) return false;
    const auto open = reinterpret_cast<TGpusbOpenFn>(library->Symbol("GPUSB_Open"));
    const auto setAll = reinterpret_cast<TGpusbSetAllFn>(library->Symbol("GPUSB_SetAll"));
    const auto close = reinterpret_cast<TGpusbCloseFn>(library->Symbol("GPUSB_Close"));
    // The shared record is filled only after all three symbols are found, so a failed load leaves
    // it empty and the next Connect tries again.
    if (!open || !setAll || !close) return false;
    usb.Library = std::move(library);
    usb.Open = open;
    usb.SetAll = setAll;
    usb.Close = close;
    return true;
}

void ShoestringSetAll(int32_t west, int32_t east, int32_t south, int32_t north, int32_t led)
{
    if (TGpusbSetAllFn setAll = ShoestringUsb().SetAll) setAll(west, east, south, north, led);
}

} // namespace

void ResetShoestringUsbLibrary()
{
    // Replacing the whole record clears the entry points together with the library they point
    // into, so no stale pointer can be called.
    ShoestringUsb() = TShoestringUsbLibrary{};
}

bool TShoestringUsbTE::Connect(int32_t port, bool interactive, bool)
{
    PortNumber = port;
    if (!LoadShoestringUsb()) {
        if (interactive)
            vcl::ShowErrorBox("ShoeString",
                              "ERROR: \"" + std::string(ShoestringUsbLibraryName) +
                                  "\" not found.\r\nPlease copy it from the Shoestring GPUSBCheck "
                                  "folder.");
        return false;
    }
    if (ShoestringUsb().Open() == 0) {
        if (interactive) vcl::ShowErrorBox("ShoeString", "ERROR: Cannot open device");
        return false;
    }
    // The led blinks once to show which adapter answered.
    ShoestringSetAll(1, 1, 1, 1, 1);
    DriverWait(200);
    ShoestringSetAll(1, 1, 1, 1, 3);
    DriverWait(200);
    ShoestringSetAll(1, 1, 1, 1, 1);
    return true;
}

void TShoestringUsbTE::Disconnect()
{
    if (TGpusbCloseFn close = ShoestringUsb().Close) close();
}

void TShoestringUsbTE::StopAll()
{
    ShoestringSetAll(1, 1, 1, 1, 1);
}

void TShoestringUsbTE::UsbMove(int32_t west, int32_t east, int32_t south, int32_t north, int32_t ms)
{
    // MoveNorthEast(500) sends 1, 2, 1, 2 with led 3, waits 500 ms, then StopAll sends five ones.
    // With 0 only that last call is made.
    if (ms != 0) ShoestringSetAll(west, east, south, north, 3);
    if (ms > 0) DriverWait(ms);
    if (ms >= 0) StopAll();
}

} // namespace ov
