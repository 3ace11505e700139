#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace ov {

// One HID device as the system lists it.
struct THidDeviceRecord
{
    std::string Path;
    uint16_t VendorId = 0;
    uint16_t ProductId = 0;
};

// The few calls of hidapi the USB filter wheel needs. The program's one is
// the system's hidapi ("libhidapi-hidraw.so.0"), loaded by name on first
// use; tests install a fake.
class IHidApi
{
public:
    using THandle = void*;

    virtual ~IHidApi() = default;
    // The library is there with every call bound.
    virtual bool Load() = 0;
    // The library's start; false when it cannot reach the devices.
    virtual bool Init() = 0;
    // Every HID device present.
    virtual std::vector<THidDeviceRecord> Enumerate() = 0;
    // Null when the device cannot be opened.
    virtual THandle Open(const std::string& path) = 0;
    // An output report whose first byte is the report number: the bytes
    // written, -1 on failure.
    virtual int32_t Write(THandle device, const uint8_t* data, size_t size) = 0;
    // One input report (without a report number) within TimeoutMs: the bytes
    // read, 0 when none came, -1 on failure.
    virtual int32_t Read(THandle device, uint8_t* data, size_t size, int32_t timeoutMs) = 0;
    virtual void Close(THandle device) = 0;
};

// The installed hidapi: the system's unless a test has put its own.
IHidApi& HidApi();
// Installs Api (nullptr: the system's again). The caller keeps it alive.
void SetHidApi(IHidApi* api);
// Test hook: the system's binding becomes a fresh one, not yet loaded, that
// looks for FileName.
void HidApiReplaceLibrary(std::string fileName);

} // namespace ov
