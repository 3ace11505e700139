/*
 * Binds the FLI filter wheel functions by name and keeps the library in one program-wide slot,
 * which FliLibrary reads and FliReplaceLibrary points at another file.
 */
#include "devices/FliLibrary.h"

namespace ov {

namespace {

platform::TLibrarySlot<TFliLibrary>& FliSlot()
{
    static platform::TLibrarySlot<TFliLibrary> slot;
    return slot;
}

} // namespace

bool TFliLibrary::Bind()
{
    // The chain stops at the first symbol that fails to bind, so true means all six were found.
    return BindSymbol("FLIList", FLIList) && BindSymbol("FLIFreeList", FLIFreeList) &&
           BindSymbol("FLIOpen", FLIOpen) && BindSymbol("FLIClose", FLIClose) &&
           BindSymbol("FLIGetFilterCount", FLIGetFilterCount) &&
           BindSymbol("FLISetFilterPos", FLISetFilterPos);
}

TFliLibrary& FliLibrary()
{
    return FliSlot().Get();
}

void FliReplaceLibrary(std::string fileName)
{
    FliSlot().Replace(std::move(fileName));
}

} // namespace ov
