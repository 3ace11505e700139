#include "imagefiles/ImaFiles.h"

#include "imagefiles/FreeImageFileCheck.h"
#include "imagefiles/LibRawLibrary.h"
#include "imagefiles/RawDecoderLibRaw.h"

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
    // LibRaw itself is looked for only when the first raw file is opened.
    ImaFilesDone();
    BindRawDecoderToLibRaw(RawDecoder);
    SetPictureFileCheck(CheckFreeImageFile);
    LoaderTable.fill(nullptr);
    for (size_t i = 0; i < kLoaders.size(); ++i)
        LoaderTable[i] = kLoaders[i];
}

void ImaFilesDone()
{
    RawDecoderRelease();
    RawDecoder = TRawDecoderLibrary{};
    LibRawFree();
}

} // namespace ov
