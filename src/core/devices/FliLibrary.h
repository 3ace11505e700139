#pragma once

#include "platform/LoadedLibrary.h"

#include <string>
#include <utility>

namespace ov {

// The vendor library of FLI filter wheels, loaded by name on the first
// connect of such a wheel (platform::TLoadedLibrary). Devices, domains and
// results are the library's longs; 0 is success.
class TFliLibrary : public platform::TLoadedLibrary
{
public:
    static constexpr const char* kLibraryFile = "libfli.so.2";
    // The library's domain codes: a filter wheel on USB, on a serial port.
    static constexpr long kDomainUsbFilterWheel = 514;
    static constexpr long kDomainSerialFilterWheel = 515;

    explicit TFliLibrary(std::string fileName) : TLoadedLibrary(std::move(fileName)) {}

    // The names of the devices of Domain, a null-terminated list the
    // library made ("name;model" entries).
    long (*FLIList)(long domain, char*** names) = nullptr;
    long (*FLIFreeList)(char** names) = nullptr;
    long (*FLIOpen)(long* device, char* name, long domain) = nullptr;
    long (*FLIClose)(long device) = nullptr;
    long (*FLIGetFilterCount)(long device, long* count) = nullptr;
    long (*FLISetFilterPos)(long device, long position) = nullptr;

private:
    bool Bind() override;
};

// The process-wide binding.
TFliLibrary& FliLibrary();
// Test hook: the binding becomes a fresh one, not yet loaded, of FileName.
void FliReplaceLibrary(std::string fileName);

} // namespace ov
