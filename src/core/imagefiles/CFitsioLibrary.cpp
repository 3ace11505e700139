/*
 * Keeps the one CFITSIO binding of the process in a slot and fills its function pointers by symbol
 * name. Callers go through CFitsioLoad first and use the pointers of CFitsioLibrary only when it
 * returned true.
 */
#include "imagefiles/CFitsioLibrary.h"

namespace ov {

static_assert(sizeof(long) == 8, "the library's axis arrays are arrays of 64-bit long here");

namespace {

platform::TLibrarySlot<TCFitsioLibrary>& CFitsioSlot()
{
    // Built on the first call, so it does not depend on the order in which other files' statics
    // are set up.
    static platform::TLibrarySlot<TCFitsioLibrary> slot;
    return slot;
}

} // namespace

bool TCFitsioLibrary::Bind()
{
    // The chain stops at the first name that fails, and one missing symbol fails the whole
    // binding.
    return BindSymbol("ffvers", ffvers) && BindSymbol("ffdkopn", ffdkopn) &&
           BindSymbol("ffdkinit", ffdkinit) && BindSymbol("ffclos", ffclos) && BindSymbol("ffghdt", ffghdt) &&
           BindSymbol("ffmrhd", ffmrhd) && BindSymbol("ffgidm", ffgidm) && BindSymbol("ffgisz", ffgisz) &&
           BindSymbol("ffgkyjj", ffgkyjj) && BindSymbol("ffgkys", ffgkys) &&
           BindSymbol("ffghadll", ffghadll) && BindSymbol("ffgpxv", ffgpxv) && BindSymbol("ffpscl", ffpscl) &&
           BindSymbol("ffcrim", ffcrim) && BindSymbol("ffppx", ffppx) && BindSymbol("ffprec", ffprec) &&
           BindSymbol("fits_set_compression_type", fits_set_compression_type) &&
           BindSymbol("fits_set_quantize_level", fits_set_quantize_level);
}

TCFitsioLibrary& CFitsioLibrary()
{
    return CFitsioSlot().Get();
}

bool CFitsioLoad()
{
    return CFitsioLibrary().Load();
}

void CFitsioReplaceLibrary(std::string fileName)
{
    CFitsioSlot().Replace(std::move(fileName));
}

} // namespace ov
