/*
 * Runs an FLI filter wheel through libfli. Connect looks for a USB wheel, then for a serial one,
 * and opens the first it finds. The open handle belongs to the process and not to an object, so
 * connecting, disconnecting or destroying one TFLIFW closes the wheel for every other.
 */
#include "devices/TFLIFW.h"

#include "devices/FliLibrary.h"
#include "vcl/MessageBoxes.h"

#include <string>

namespace ov {

namespace {

long& FliHandle()
{
    static long handle = TFLIFW::kNoDevice;
    return handle;
}

// The first device name the library lists for Domain, cut before a ";"
// that is not its first character; empty when it lists none.
std::string FirstFliDevice(TFliLibrary& fli, long domain)
{
    char** names = nullptr;
    if (fli.FLIList(domain, &names) != 0 || names == nullptr) return {};
    std::string name = names[0] ? names[0] : "";
    // The list belongs to the library and is freed only after the name has been copied out of it.
    fli.FLIFreeList(names);
    const size_t semicolon = name.find(';');
    // "wheel0;Model" becomes "wheel0", the part that FLIOpen is given.
    if (semicolon != std::string::npos && semicolon > 0) name.resize(semicolon);
    return name;
}

} // namespace

TFLIFW::~TFLIFW()
{
    Disconnect();
}

long TFLIFW::DeviceHandle()
{
    return FliHandle();
}

bool TFLIFW::Connect(int32_t port, int32_t parameter, bool)
{
    PortNumber = port;
    Parameter = parameter;
    CurrentFilter = 0;
    TFliLibrary& fli = FliLibrary();
    if (!fli.Load()) {
        vcl::ShowErrorBox("FLI", "libfli.so.2 not found.");
        return false;
    }
    long domain = TFliLibrary::kDomainUsbFilterWheel;
    std::string name = FirstFliDevice(fli, domain);
    if (name.empty()) {
        domain = TFliLibrary::kDomainSerialFilterWheel;
        name = FirstFliDevice(fli, domain);
    }
    if (name.empty()) {
        vcl::ShowErrorBox("FLI", "FLI device not found.");
        return false;
    }
    // Closes the handle of an earlier connect before it is overwritten. A search that finds
    // nothing returns above and leaves that handle open.
    Disconnect();
    long handle = kNoDevice;
    if (fli.FLIOpen(&handle, name.data(), domain) != 0) {
        vcl::ShowErrorBox("FLI", "FLIOpen() failed.");
        return false;
    }
    FliHandle() = handle;
    long count = 0;
    fli.FLIGetFilterCount(handle, &count);
    vcl::ShowInfoBox("FLI", "FLI filter wheel found: " + name + ". " + std::to_string(count) + " positions.");
    return true;
}

bool TFLIFW::GotoFilter(int32_t n, bool)
{
    StartMoveTimer();
    if (FliHandle() == kNoDevice) {
        vcl::ShowErrorBox("FLI", "Device handle is zero.");
        return false;
    }
    // A refused move leaves the wheel where it was.
    if (FliLibrary().FLISetFilterPos(FliHandle(), n - 1) != 0) return false;
    // Filters count from 1 here and from 0 in the library: filter 3 was sent as position 2.
    CurrentFilter = n;
    return true;
}

void TFLIFW::Disconnect()
{
    // Makes a repeated call harmless, which the destructor and Connect rely on.
    if (FliHandle() == kNoDevice) return;
    FliLibrary().FLIClose(FliHandle());
    FliHandle() = kNoDevice;
}

} // namespace ov
