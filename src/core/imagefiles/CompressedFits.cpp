#include "imagefiles/CompressedFits.h"

#include "base/fits/TFitsStrings.h"
#include "base/image/TAImage.h"
#include "imagefiles/CFitsioHeaders.h"
#include "imagefiles/CFitsioLibrary.h"
#include "imagefiles/FitsFiles.h"
#include "imagefiles/FitsPlaneReader.h"
#include "imagefiles/FitsSamples.h"
#include "imagefiles/RiceTiles.h"
#include "platform/ReplacingFile.h"

#include <algorithm>
#include <array>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace ov {

namespace {

using TFile = TCFitsioLibrary::TFile;

// HDUs looked at for the image asked for; a real file has far fewer.
constexpr int32_t kMaxHdus = 100000;
// Pixels handed to the library per call when writing.
constexpr int64_t kWriteChunkPixels = 1 << 20;
// Pixels asked of the library per call when reading: their samples stay in
// the cache until they are scaled into the plane.
constexpr int64_t kReadRunPixels = 1 << 16;
// The notice on the FITS reference that the library writes into the empty
// primary header of every compressed file. Read back, it joins the image's
// header; written again into the image's own cards, it would add one more
// copy at every save.
constexpr std::string_view kLibraryNotice[] = {
    "COMMENT   FITS (Flexible Image Transport System) format is defined in 'Astronomy",
    "COMMENT   and Astrophysics', volume 376, page 359; bibcode: 2001A&A...376..359H",
};

// The library's file, closed (with a status of its own) when it goes.
class TOpenFits
{
public:
    explicit TOpenFits(const TCFitsioLibrary& fits) : fits_(fits) {}
    ~TOpenFits() { Close(); }
    TOpenFits(const TOpenFits&) = delete;
    TOpenFits& operator=(const TOpenFits&) = delete;

    TFile** Out() { return &file_; }
    TFile* Get() const { return file_; }
    // False when the library reports an error while closing (flushing the
    // last tiles, for a file being written).
    bool Close()
    {
        if (file_ == nullptr) return true;
        int status = 0;
        fits_.ffclos(file_, &status);
        file_ = nullptr;
        return status == 0;
    }

private:
    const TCFitsioLibrary& fits_;
    TFile* file_ = nullptr;
};

// The axes of the current HDU: up to three sizes (1 beyond NAXIS) and NAXIS;
// false on a library error.
struct TImageSize
{
    std::array<long, 3> Sizes = {0, 0, 1};
    int Naxis = 0;

    bool Read(const TCFitsioLibrary& fits, TFile* file, int& status)
    {
        Sizes = {0, 0, 1};
        Naxis = 0;
        return fits.ffgidm(file, &Naxis, &status) == 0 && fits.ffgisz(file, 3, Sizes.data(), &status) == 0;
    }
    bool HoldsImage() const { return Naxis >= 2 && Sizes[0] > 0 && Sizes[1] > 0; }
};

// Moves to the ImageIndex-th HDU holding an image; false when there is none
// or the library fails.
bool FindImage(const TCFitsioLibrary& fits, TFile* file, int32_t imageIndex, int hduType, TImageSize& size)
{
    int status = 0;
    int32_t remaining = std::max(imageIndex, 1);
    for (int32_t hdu = 0; hdu < kMaxHdus; ++hdu) {
        if (hduType == TCFitsioLibrary::kImageHdu) {
            if (!size.Read(fits, file, status)) return false;
            if (size.HoldsImage() && --remaining == 0) return true;
        }
        if (fits.ffmrhd(file, 1, &hduType, &status) != 0) return false;
    }
    return false;
}

// How the library hands over the samples of a BITPIX code as they stand, and
// the sample type they are then in the machine's order.
struct TRawSamples
{
    int DataType = 0;
    int32_t SampleType = -1;
};

TRawSamples RawSamplesOf(int32_t code)
{
    switch (code) {
    case 8:
        return {TCFitsioLibrary::kByte, kSampleUInt8};
    case 16:
        return {TCFitsioLibrary::kShort, kSampleInt16};
    case 32:
        return {TCFitsioLibrary::kInt, kSampleInt32};
    case 64:
        return {TCFitsioLibrary::kLongLong, kSampleInt64};
    case 33:
        return {TCFitsioLibrary::kFloat, kSampleFloat32};
    case 65:
        return {TCFitsioLibrary::kDouble, kSampleFloat64};
    default:
        return {};
    }
}

enum class TPlaneRead
{
    Read,
    // A library error, or a tile that does not decode within its bytes.
    Failed,
    Spoilt,
};

// Plane Plane (from 1) of the current image into Target: the library's
// samples as they stand, a run of rows at a time into a buffer that stays in
// the cache, then scaled into the plane as the plain reader scales them.
TPlaneRead ReadPlane(const TCFitsioLibrary& fits, TFile* file, int naxis, long plane, const TRawSamples& raw,
                     const TSampleScale& scale, TBWImage& target)
{
    const int64_t rowsPerRun = std::max<int64_t>(1, kReadRunPixels / target.Width);
    const int64_t runPixels = rowsPerRun * target.Width;
    const auto buffer =
        std::make_unique<uint8_t[]>(static_cast<size_t>(runPixels * SampleTypeBytes(raw.SampleType)));
    // The first pixel needs one coordinate per axis.
    std::vector<long> first(static_cast<size_t>(std::max(naxis, 3)), 1);
    first[2] = plane;
    const TSampleStores stores = StoresForTarget(target.Count);
    for (int64_t row = 0; row < target.Height; row += rowsPerRun) {
        const int64_t n = std::min<int64_t>(rowsPerRun, target.Height - row) * target.Width;
        first[1] = static_cast<long>(row + 1);
        int anyNull = 0;
        int status = 0;
        if (fits.ffgpxv(file, raw.DataType, first.data(), n, nullptr, buffer.get(), &anyNull, &status) != 0)
            return TPlaneRead::Failed;
        if (!DecodeSamples(buffer.get(), target.Data + row * target.Width, n, raw.SampleType, false, scale,
                           stores))
            return TPlaneRead::Spoilt;
    }
    return TPlaneRead::Read;
}

// An integer card of the current HDU; Fallback when the card is missing, false
// for any other failure.
bool ReadKey(const TCFitsioLibrary& fits, TFile* file, const std::string& keyword, long long fallback,
             long long& value)
{
    char comment[TCFitsioLibrary::kCommentBytes] = {};
    int status = 0;
    if (fits.ffgkyjj(file, keyword.c_str(), &value, comment, &status) == 0) return true;
    value = fallback;
    return status == TCFitsioLibrary::kKeyNotFound;
}

// The table that holds a compressed image has one row per tile, the tiles
// being what ZNAXISn and ZTILEn imply (rows of the image when ZTILEn are
// missing), and the table lies within the file. A header whose sizes were
// changed afterwards is refused here, before the image it announces is
// allocated, rather than by the library after that.
bool TableFitsImage(const TCFitsioLibrary& fits, TFile* file, int64_t fileBytes)
{
    long long axes = 0;
    long long rowBytes = 0;
    long long rows = 0;
    long long heap = 0;
    long long tableBytes = 0;
    if (!ReadKey(fits, file, "ZNAXIS", 0, axes) || !ReadKey(fits, file, "NAXIS1", -1, rowBytes) ||
        !ReadKey(fits, file, "NAXIS2", -1, rows) || !ReadKey(fits, file, "PCOUNT", 0, heap) || axes < 1 ||
        axes > 999 || rowBytes < 0 || rows < 0 || heap < 0 ||
        __builtin_mul_overflow(rowBytes, rows, &tableBytes) ||
        __builtin_add_overflow(tableBytes, heap, &tableBytes) || tableBytes > fileBytes)
        return false;
    long long tiles = 1;
    for (long long n = 1; n <= axes; ++n) {
        long long length = 0;
        long long tile = 0;
        if (!ReadKey(fits, file, "ZNAXIS" + std::to_string(n), 0, length) || length < 1 ||
            !ReadKey(fits, file, "ZTILE" + std::to_string(n), n == 1 ? length : 1, tile) || tile < 1 ||
            __builtin_mul_overflow(tiles, length / tile + (length % tile != 0), &tiles))
            return false;
    }
    return tiles == rows;
}

// Keywords the library writes itself, or that would break the table that
// holds the compressed image.
bool IsReservedKeyword(std::string_view key)
{
    static constexpr std::string_view kExact[] = {
        "SIMPLE",   "BITPIX",   "NAXIS",    "EXTEND",   "BZERO",    "BSCALE",  "BLANK",
        "END",      "XTENSION", "PCOUNT",   "GCOUNT",   "TFIELDS",  "THEAP",   "CHECKSUM",
        "DATASUM",  "ZIMAGE",   "ZSIMPLE",  "ZTENSION", "ZBITPIX",  "ZNAXIS",  "ZCMPTYPE",
        "ZMASKCMP", "ZQUANTIZ", "ZDITHER0", "ZEXTEND",  "ZBLOCKED", "ZPCOUNT", "ZGCOUNT",
        "ZHECKSUM", "ZDATASUM", "ZBLANK",   "ZSCALE",   "ZZERO",    "ZTHEAP"};
    // Followed by a number: NAXIS1, TFORM1, ZTILE2, ...
    static constexpr std::string_view kNumbered[] = {"NAXIS",  "TTYPE", "TFORM", "TUNIT", "TNULL",
                                                     "TSCAL",  "TZERO", "TDISP", "TDIM",  "TBCOL",
                                                     "ZNAXIS", "ZTILE", "ZNAME", "ZVAL"};
    if (std::find(std::begin(kExact), std::end(kExact), key) != std::end(kExact)) return true;
    for (const std::string_view prefix : kNumbered) {
        if (key.size() <= prefix.size() || !key.starts_with(prefix)) continue;
        if (key.find_first_not_of("0123456789", prefix.size()) == std::string_view::npos) return true;
    }
    return false;
}

int ImageTypeOf(int32_t code)
{
    switch (code) {
    case kSaveCode8:
        return TCFitsioLibrary::kByteImage;
    case kSaveCode16:
        return TCFitsioLibrary::kShortImage;
    case kSaveCode17:
        return TCFitsioLibrary::kUShortImage;
    case kSaveCode32:
        return TCFitsioLibrary::kLongImage;
    default:
        return TCFitsioLibrary::kFloatImage;
    }
}

int DataTypeOf(int32_t code)
{
    switch (code) {
    case kSaveCode8:
        return TCFitsioLibrary::kByte;
    case kSaveCode16:
        return TCFitsioLibrary::kShort;
    case kSaveCode17:
        return TCFitsioLibrary::kUShort;
    case kSaveCode32:
        return TCFitsioLibrary::kInt;
    default:
        return TCFitsioLibrary::kFloat;
    }
}

// The header's cards; a card the library refuses (a keyword in lower case or
// with a blank inside) is left out rather than costing the whole file: the
// library checks a card before it stores anything. The library's notice is
// left to the library.
void WriteCards(const TCFitsioLibrary& fits, TFile* file, const TFitsStrings& header)
{
    for (const std::string& line : header.Lines()) {
        if (FitsIsEndCard(line)) break;
        const std::string card = FitsAsciiCard(line);
        const std::string_view key = TrimRightText(std::string_view(card).substr(0, 8));
        if (key.empty() || IsReservedKeyword(key)) continue;
        const std::string_view text = TrimRightText(card);
        if (std::ranges::find(kLibraryNotice, text) != std::end(kLibraryNotice)) continue;
        int status = 0;
        fits.ffprec(file, std::string(text).c_str(), &status);
    }
}

// The samples of one plane, a run of rows at a time, encoded by our own rules
// (the library would round halves away from zero and refuse values out of
// range) into a buffer of ours (the library may swap the bytes it is given in
// place).
bool WriteCompressedPlane(const TCFitsioLibrary& fits, TFile* file, const TBWImage& plane, long planeNumber,
                          int32_t code)
{
    const int64_t rowsPerChunk = std::max<int64_t>(1, kWriteChunkPixels / plane.Width);
    const int64_t chunkPixels = rowsPerChunk * plane.Width;
    const auto buffer = std::make_unique<uint8_t[]>(static_cast<size_t>(chunkPixels * SaveCodeBytes(code)));
    int status = 0;
    for (int64_t row = 0; row < plane.Height; row += rowsPerChunk) {
        const int64_t n = std::min<int64_t>(rowsPerChunk, plane.Height - row) * plane.Width;
        EncodeSamples(plane.Data + row * plane.Width, buffer.get(), n, code, TSampleLayout::Native);
        long first[3] = {1, static_cast<long>(row + 1), planeNumber};
        if (fits.ffppx(file, DataTypeOf(code), first, n, buffer.get(), &status) != 0) return false;
    }
    return true;
}

} // namespace

void ReadCompressedFits(TAImage& image, const std::string& fileName, int32_t imageIndex, int32_t cubeIndex,
                        const TFitsImageShape& shape, const TSampleScale& scale, int64_t fileBytes)
{
    if (!CFitsioLoad()) {
        image.AddLoadStatus(kFitsStatusNoLibrary);
        return;
    }
    if (!CFitsioCanReadHeaders(fileName)) {
        image.AddLoadStatus(kFitsStatusNotLoaded);
        return;
    }
    const TCFitsioLibrary& fits = CFitsioLibrary();
    TOpenFits file(fits);
    int status = 0;
    int hduType = -1;
    if (fits.ffdkopn(file.Out(), fileName.c_str(), TCFitsioLibrary::kReadOnly, &status) != 0 ||
        file.Get() == nullptr || fits.ffghdt(file.Get(), &hduType, &status) != 0 ||
        hduType != TCFitsioLibrary::kImageHdu)
        return;

    TImageSize size;
    const TRawSamples raw = RawSamplesOf(shape.Code);
    const bool found = FindImage(fits, file.Get(), imageIndex, hduType, size) &&
                       size.Sizes[0] == shape.Width && size.Sizes[1] == shape.Height &&
                       TableFitsImage(fits, file.Get(), fileBytes);
    const long depth = size.Naxis >= 3 ? size.Sizes[2] : 1;
    const long plane = std::max<long>(cubeIndex, 1);
    if (!found || raw.SampleType < 0 || (shape.Colour ? depth < 3 : plane > depth) ||
        // The library hands over the samples as they stand: the scale is
        // ours to apply.
        fits.ffpscl(file.Get(), 1.0, 0.0, &status) != 0) {
        image.AddLoadStatus(kFitsStatusNotLoaded);
        return;
    }
    // Rice tiles are checked before anything is reserved for them.
    TRiceImage rice;
    const TRiceImage::TOpen tiles = rice.Open(fits, file.Get(), fileName, shape.Code);
    if (tiles == TRiceImage::TOpen::Refused) {
        image.AddLoadStatus(kFitsStatusNotLoaded);
        return;
    }
    const bool ownDecode = tiles == TRiceImage::TOpen::Decode;
    std::unique_ptr<TBWImage> main = NewReaderPlane(image, shape.Width, shape.Height);
    std::unique_ptr<TBWImage> red;
    std::unique_ptr<TBWImage> blue;
    TPlaneRead read = TPlaneRead::Read;
    const auto readPlane = [&](long number, TBWImage& target) {
        if (read != TPlaneRead::Read) return;
        if (!ownDecode) {
            read = ReadPlane(fits, file.Get(), size.Naxis, number, raw, scale, target);
            return;
        }
        const TRiceImage::TRead decoded = rice.ReadPlane(number, scale, target);
        read = decoded == TRiceImage::TRead::Read     ? TPlaneRead::Read
               : decoded == TRiceImage::TRead::Spoilt ? TPlaneRead::Spoilt
                                                      : TPlaneRead::Failed;
    };
    if (shape.Colour) {
        red = NewReaderPlane(image, shape.Width, shape.Height);
        blue = NewReaderPlane(image, shape.Width, shape.Height);
        readPlane(1, *red);
        readPlane(2, *main);
        readPlane(3, *blue);
    } else {
        readPlane(plane, *main);
    }
    if (!file.Close() && read == TPlaneRead::Read) read = TPlaneRead::Failed;
    if (read == TPlaneRead::Read && scale.Underflow != nullptr && scale.Underflow->ZeroedTheImage())
        read = TPlaneRead::Spoilt;
    if (read != TPlaneRead::Read) {
        image.AddLoadStatus(read == TPlaneRead::Spoilt ? kFitsStatusBadFormat : kFitsStatusNotLoaded);
        return;
    }
    image.AdoptPlanes(std::move(main), std::move(red), std::move(blue));
    image.FloatData = shape.Code == 33 || shape.Code == 65;
    image.ReadAstrometry();
    image.AddLoadStatus(kFitsStatusLoaded);
}

bool WriteCompressedFits(const TAImage& image, int32_t code, const std::string& fileName)
{
    if (SaveCodeBytes(code) == 0 || !CFitsioLoad()) return false;
    const TCFitsioLibrary& fits = CFitsioLibrary();
    platform::TReplacingFile out(fileName);
    if (!out.OpenForNamedWriter()) return false;

    TOpenFits file(fits);
    int status = 0;
    long axes[3] = {image.Width(), image.Height(), 3};
    const bool isFloat = code == kSaveCodeFloat;
    // Each step only once the one before succeeded: not every entry point of
    // the library passes over a failed status (or a missing file) by itself.
    bool ok = fits.ffdkinit(file.Out(), out.TemporaryName().c_str(), &status) == 0 && file.Get() != nullptr &&
              fits.fits_set_compression_type(
                  file.Get(), isFloat ? TCFitsioLibrary::kGzip2 : TCFitsioLibrary::kRice1, &status) == 0 &&
              // The library quantises floats unless told not to, which loses data.
              (!isFloat || fits.fits_set_quantize_level(file.Get(), 0.0f, &status) == 0) &&
              fits.ffcrim(file.Get(), ImageTypeOf(code), image.IsColor() ? 3 : 2, axes, &status) == 0;
    if (ok) WriteCards(fits, file.Get(), image.Header);
    if (image.IsColor()) {
        ok = ok && WriteCompressedPlane(fits, file.Get(), *image.Red, 1, code) &&
             WriteCompressedPlane(fits, file.Get(), *image.Main, 2, code) &&
             WriteCompressedPlane(fits, file.Get(), *image.Blue, 3, code);
    } else {
        ok = ok && WriteCompressedPlane(fits, file.Get(), *image.Main, 1, code);
    }
    ok = file.Close() && ok;
    return ok && out.Commit(false);
}

} // namespace ov
