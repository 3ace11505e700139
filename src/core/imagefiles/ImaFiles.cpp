#include "imagefiles/ImaFiles.h"

#include <dlfcn.h>

namespace ov {

std::array<TLoaderProc, kLoaderSlots> LoaderTable{};
std::atomic<vcl::TBitmap*> PendingPictureBitmap{nullptr};
TRawDecoderLibrary RawDecoder;

namespace {

constexpr std::array<TLoaderProc, kLoadersInUse> kLoaders{
    LoadClipboard, LoadUserRawFirst, LoadBMP, LoadAVIFrame,       LoadJPEG, LoadPNG,         LoadFITS,
    LoadTextImage, LoadSBIG,         LoadPIC, LoadDSLRRaw,        LoadTIFF, LoadST4,         LoadPIX,
    LoadCCD,       LoadIMG,          LoadTGA, LoadFreeImageOther, LoadSER,  LoadUserRawLast, LoadRaw16BySize,
};

// The unit's start and end come with the program's: the table is filled
// before main runs and the raw decoder released after it returns.
struct TImaFilesUnit
{
    TImaFilesUnit() { ImaFilesInit(); }
    ~TImaFilesUnit() { ImaFilesDone(); }
};
const TImaFilesUnit unit;

} // namespace

void ImaFilesInit()
{
    // The raw-decoding library stays unbound: no build of it exists for this
    // platform, so the DSLR loader finds InitializeW null and leaves raw files
    // to the later slots.
    ImaFilesDone();
    LoaderTable.fill(nullptr);
    for (size_t i = 0; i < kLoaders.size(); ++i)
        LoaderTable[i] = kLoaders[i];
}

void ImaFilesDone()
{
    if (RawDecoder.Module != nullptr) dlclose(RawDecoder.Module);
    RawDecoder = TRawDecoderLibrary{};
}

} // namespace ov
