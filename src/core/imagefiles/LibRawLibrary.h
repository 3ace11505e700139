#pragma once

#include "platform/LoadedLibrary.h"

#include <libraw/libraw_types.h>

#include <string>
#include <utility>

namespace ov {

// LibRaw, which unpacks and develops the raw files of digital cameras, loaded
// by name at run time the first time a raw file is opened
// (platform::TLoadedLibrary). Only its C interface is bound; its records are
// reached through the layout of the release the program was built against
// (0.20, whose run-time file is libraw.so.20). When it is missing every other
// format still works and raw files end as not readable.
//
// The program keeps one processing handle for all raw files, made on first
// use; every file ends with libraw_recycle, so the handle carries nothing
// from one file to the next.
//
//   if (LibRawLoad()) {
//       const TLibRawLibrary& raw = LibRawLibrary();
//       libraw_data_t* handle = LibRawHandle();
//       if (handle && raw.libraw_open_file(handle, name.c_str()) == 0 && raw.libraw_unpack(handle) == 0) ...
//       raw.libraw_recycle(handle);
//   }
class TLibRawLibrary : public platform::TLoadedLibrary
{
public:
    static constexpr const char* kLibraryFile = "libraw.so.20";

    explicit TLibRawLibrary(std::string fileName) : TLoadedLibrary(std::move(fileName)) {}

    libraw_data_t* (*libraw_init)(unsigned int flags) = nullptr;
    // The name is a path in the file system's own encoding (UTF-8 here).
    int (*libraw_open_file)(libraw_data_t* handle, const char* fileName) = nullptr;
    int (*libraw_unpack)(libraw_data_t* handle) = nullptr;
    libraw_imgother_t* (*libraw_get_imgother)(libraw_data_t* handle) = nullptr;
    int (*libraw_dcraw_process)(libraw_data_t* handle) = nullptr;
    libraw_processed_image_t* (*libraw_dcraw_make_mem_image)(libraw_data_t* handle, int* error) = nullptr;
    void (*libraw_dcraw_clear_mem)(libraw_processed_image_t* image) = nullptr;
    void (*libraw_recycle)(libraw_data_t* handle) = nullptr;
    void (*libraw_close)(libraw_data_t* handle) = nullptr;
    void (*libraw_set_dataerror_handler)(libraw_data_t* handle, data_callback handler, void* data) = nullptr;

private:
    bool Bind() override;
};

// The process-wide binding.
TLibRawLibrary& LibRawLibrary();
// LibRawLibrary().Load(): looks for the library on the first call only.
bool LibRawLoad();
// The processing handle, made with libraw_init(0) the first time it is asked
// while the library is loaded; null when the library is not loaded or the
// handle could not be made. Damaged files are reported through the results
// of the calls only: the handle prints nothing.
libraw_data_t* LibRawHandle();
// Closes the processing handle when one was made. The library itself stays
// mapped until the process ends (platform::TLoadedLibrary), since the
// program may still hold its functions.
void LibRawFree();
// Every use of the processing handle ends with libraw_recycle, so the next
// file starts from a clean handle:
//   const TLibRawRecycle recycle{library, handle};
struct TLibRawRecycle
{
    const TLibRawLibrary& Library;
    libraw_data_t* Handle;
    ~TLibRawRecycle() { Library.libraw_recycle(Handle); }
};

// Test hook: the handle is closed and the process-wide binding becomes a
// fresh one, not yet loaded, that looks for FileName.
void LibRawReplaceLibrary(std::string fileName);

} // namespace ov
