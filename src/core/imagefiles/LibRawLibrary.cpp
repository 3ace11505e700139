/*
 * Binds LibRaw's C functions and keeps the one processing handle made with them. LibRawHandle and
 * LibRawFree take the same mutex, which covers making and closing the handle but not the work a
 * caller does with it.
 */
#include "imagefiles/LibRawLibrary.h"

#include <mutex>

namespace ov {

namespace {

platform::TLibrarySlot<TLibRawLibrary>& LibRawSlot()
{
    static platform::TLibrarySlot<TLibRawLibrary> slot;
    return slot;
}

struct THandleState
{
    std::mutex Lock;
    libraw_data_t* Handle = nullptr;
};

// Stands in for LibRaw's default handler, which prints to stderr.
void IgnoreDataError(void*, const char*, const int) {}

THandleState& HandleState()
{
    static THandleState state;
    return state;
}

} // namespace

bool TLibRawLibrary::Bind()
{
    return BindSymbol("libraw_init", libraw_init) && BindSymbol("libraw_open_file", libraw_open_file) &&
           BindSymbol("libraw_unpack", libraw_unpack) &&
           BindSymbol("libraw_get_imgother", libraw_get_imgother) &&
           BindSymbol("libraw_dcraw_process", libraw_dcraw_process) &&
           BindSymbol("libraw_dcraw_make_mem_image", libraw_dcraw_make_mem_image) &&
           BindSymbol("libraw_dcraw_clear_mem", libraw_dcraw_clear_mem) &&
           BindSymbol("libraw_recycle", libraw_recycle) && BindSymbol("libraw_close", libraw_close) &&
           BindSymbol("libraw_set_dataerror_handler", libraw_set_dataerror_handler);
}

TLibRawLibrary& LibRawLibrary()
{
    return LibRawSlot().Get();
}

bool LibRawLoad()
{
    return LibRawLibrary().Load();
}

libraw_data_t* LibRawHandle()
{
    THandleState& state = HandleState();
    std::lock_guard lock(state.Lock);
    TLibRawLibrary& library = LibRawLibrary();
    // Available does not load the library, so LibRawLoad must come first. A null result is not
    // remembered: the next call tries again.
    if (state.Handle == nullptr && library.Available()) {
        state.Handle = library.libraw_init(0);
        if (state.Handle != nullptr)
            library.libraw_set_dataerror_handler(state.Handle, IgnoreDataError, nullptr);
    }
    return state.Handle;
}

void LibRawFree()
{
    THandleState& state = HandleState();
    std::lock_guard lock(state.Lock);
    TLibRawLibrary& library = LibRawLibrary();
    if (state.Handle != nullptr && library.Available()) library.libraw_close(state.Handle);
    // Cleared so that a later LibRawHandle makes a new one and a second LibRawFree closes nothing.
    state.Handle = nullptr;
}

void LibRawReplaceLibrary(std::string fileName)
{
    // Comes first because the handle must be closed by the library that made it.
    LibRawFree();
    LibRawSlot().Replace(std::move(fileName));
}

} // namespace ov
