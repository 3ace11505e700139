/*
 * Gives access to HID devices through hidapi or an installed substitute. HidApi() picks one at
 * each call; the system version forwards to function pointers held in a shared library slot. Those
 * pointers are null until the library is bound, so Load must succeed before any other call, and
 * Init comes next. The slot and the installed pointer are the state shared by the functions.
 */
#include "devices/HidApi.h"

#include "platform/LoadedLibrary.h"

#include <utility>

namespace ov {

namespace {

// The head of hidapi's device record, as far as it is read here; records are
// only ever made and freed by the library.
struct THidDeviceInfo
{
    char* path;
    unsigned short vendor_id;
    unsigned short product_id;
    wchar_t* serial_number;
    unsigned short release_number;
    wchar_t* manufacturer_string;
    wchar_t* product_string;
    unsigned short usage_page;
    unsigned short usage;
    int interface_number;
    // Found by its offset in the library's memory, so the fields before it must keep their order
    // and types even though several are never read.
    THidDeviceInfo* next;
};

class THidApiLibrary : public platform::TLoadedLibrary
{
public:
    static constexpr const char* kLibraryFile = "libhidapi-hidraw.so.0";

    explicit THidApiLibrary(std::string fileName) : TLoadedLibrary(std::move(fileName)) {}

    int (*hid_init)() = nullptr;
    THidDeviceInfo* (*hid_enumerate)(unsigned short vendorId, unsigned short productId) = nullptr;
    void (*hid_free_enumeration)(THidDeviceInfo* devices) = nullptr;
    void* (*hid_open_path)(const char* path) = nullptr;
    int (*hid_write)(void* device, const unsigned char* data, size_t length) = nullptr;
    int (*hid_read_timeout)(void* device, unsigned char* data, size_t length, int milliseconds) = nullptr;
    void (*hid_close)(void* device) = nullptr;

private:
    bool Bind() override
    {
        // Stops at the first symbol that is missing and returns false, leaving the later pointers
        // unset.
        return BindSymbol("hid_init", hid_init) && BindSymbol("hid_enumerate", hid_enumerate) &&
               BindSymbol("hid_free_enumeration", hid_free_enumeration) &&
               BindSymbol("hid_open_path", hid_open_path) && BindSymbol("hid_write", hid_write) &&
               BindSymbol("hid_read_timeout", hid_read_timeout) && BindSymbol("hid_close", hid_close);
    }
};

platform::TLibrarySlot<THidApiLibrary>& HidApiSlot()
{
    static platform::TLibrarySlot<THidApiLibrary> slot;
    return slot;
}

// hidapi itself, through the loaded library.
class TSystemHidApi final : public IHidApi
{
public:
    bool Load() override { return Library().Load(); }
    bool Init() override { return Library().hid_init() == 0; }
    std::vector<THidDeviceRecord> Enumerate() override
    {
        std::vector<THidDeviceRecord> records;
        // Zero for vendor and product matches every device.
        THidDeviceInfo* devices = Library().hid_enumerate(0, 0);
        // Paths are copied into strings because the library's list is freed below. A null path
        // becomes an empty string, and a null list gives no records.
        for (const THidDeviceInfo* d = devices; d != nullptr; d = d->next)
            records.push_back({d->path ? std::string(d->path) : std::string(), d->vendor_id, d->product_id});
        if (devices) Library().hid_free_enumeration(devices);
        return records;
    }
    THandle Open(const std::string& path) override { return Library().hid_open_path(path.c_str()); }
    int32_t Write(THandle device, const uint8_t* data, size_t size) override
    {
        return Library().hid_write(device, data, size);
    }
    int32_t Read(THandle device, uint8_t* data, size_t size, int32_t timeoutMs) override
    {
        return Library().hid_read_timeout(device, data, size, timeoutMs);
    }
    void Close(THandle device) override { Library().hid_close(device); }

private:
    // Fetched anew on every call, so a replaced library takes effect at once and needs its own
    // Load.
    static THidApiLibrary& Library() { return HidApiSlot().Get(); }
};

// Returns the pointer by reference, so SetHidApi can write what HidApi reads.
IHidApi*& InstalledHidApi()
{
    static IHidApi* api = nullptr;
    return api;
}

} // namespace

// A reference obtained earlier does not follow a later SetHidApi, so ask again after installing
// another one.
IHidApi& HidApi()
{
    static TSystemHidApi system;
    IHidApi* installed = InstalledHidApi();
    return installed ? *installed : system;
}

void SetHidApi(IHidApi* api)
{
    InstalledHidApi() = api;
}

// An api installed by SetHidApi stays in front; only the system binding changes.
void HidApiReplaceLibrary(std::string fileName)
{
    HidApiSlot().Replace(std::move(fileName));
}

} // namespace ov
