// JPEG files through libjpeg-turbo: the frame size from the markers, the
// EXIF lines from TiffReadExif, and the picture decoded into a 24-bit bitmap
// for the bitmap hand-over when a thumbnail is asked (reduced and decoded
// fast), else straight into the image's planes with the same result.

#include "imagefiles/PictureLoaders.h"

#include "base/BandPipeline.h"
#include "base/FileNameHelpers.h"
#include "base/ParallelFor.h"
#include "base/image/PlaneMemory.h"
#include "base/image/TAImage.h"
#include "imagefiles/BinaryReads.h"
#include "imagefiles/FitsSamples.h"
#include "imagefiles/ImaFiles.h"
#include "imagefiles/JpegErrors.h"
#include "imagefiles/JpegMarkers.h"
#include "imagefiles/PictureRows.h"
#include "imagefiles/TiffExif.h"
#include "platform/FileServices.h"
#include "vcl/TBitmap.h"

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <jerror.h>
#include <memory>
#include <new>
#include <vector>

namespace ov {

namespace {

constexpr uint16_t kStartOfImage = 0xFFD8;
constexpr int32_t kStartOfScan = 0xDA;
constexpr int32_t kEndOfImage = 0xD9;

bool IsStartOfFrame(int32_t marker)
{
    return marker == 0xC0 || marker == 0xC1 || marker == 0xC2 || marker == 0xC9 || marker == 0xCA;
}

bool ReadBigEndian16(std::FILE* file, uint16_t& value)
{
    uint8_t bytes[2];
    if (!ReadExact(file, bytes, 2)) return false;
    value = GetBigEndian16(bytes);
    return true;
}

// The warnings (level -1) after which libjpeg goes on with pixels it made up:
// the data end early (a file cut short: the rest of the scan becomes zeros),
// or scan data it cannot decode and replaces. The picture is refused rather
// than shown with made-up rows. Other warnings leave every pixel as coded
// (stray bytes before a marker, as webcams' frames often carry, an unknown
// JFIF revision or Adobe transform, a bad ICC marker) and the picture opens.
bool WarningMakesUpPixels(int code)
{
    switch (code) {
    case JWRN_HIT_MARKER:
    case JWRN_JPEG_EOF:
    case JWRN_HUFF_BAD_CODE:
    case JWRN_ARITH_BAD_CODE:
    case JWRN_MUST_RESYNC:
    case JWRN_BOGUS_PROGRESSION:
        return true;
    default:
        return false;
    }
}

void EmitMessage(j_common_ptr info, int level)
{
    if (level < 0 && WarningMakesUpPixels(info->err->msg_code)) JpegJumpOut(info);
}

// Everything one decoding owns, kept outside the frame that may be jumped to.
struct TJpegDecoder
{
    jpeg_decompress_struct Info{};
    TJpegErrors Errors{};
    bool Created = false;
    // One row of inks.
    std::vector<uint8_t> CmykRow;
    // The target: a new bitmap, else the image's planes, sized to the frame
    // once its first rows decode, or a bitmap of the caller's (Into). The
    // picture must be Width x Height when they are set (for the planes
    // always).
    std::unique_ptr<vcl::TBitmap> Bitmap;
    TAImage* Image = nullptr;
    vcl::TBitmap* Into = nullptr;
    int32_t Width = 0;
    int32_t Height = 0;
    // No bitmap at all: every row goes into one row's buffer, to learn
    // whether the picture decodes whole before anything of its size exists.
    bool RowsOnly = false;
    std::vector<uint8_t> ScratchRow;
    // Bytes libjpeg may give its whole-picture buffers (the coefficients a
    // progressive picture keeps); 0: no bound.
    int64_t MaxMemory = 0;
    // Some pixel of a colour frame is not grey.
    bool AnyColor = false;
    // The decoder stopped on an error or a warning of made-up pixels.
    bool Failed = false;

    TJpegDecoder() = default;
    TJpegDecoder(const TJpegDecoder&) = delete;
    TJpegDecoder& operator=(const TJpegDecoder&) = delete;
    ~TJpegDecoder()
    {
        if (Created) jpeg_destroy_decompress(&Info);
    }
};

// Four-channel rows (Adobe files store the inks inverted) to blue, green, red.
void CmykToBgr(const uint8_t* cmyk, uint8_t* bgr, uint32_t width, bool inverted)
{
    for (uint32_t x = 0; x < width; ++x, cmyk += 4, bgr += 3) {
        const uint32_t k = inverted ? cmyk[3] : 255u - cmyk[3];
        for (int32_t c = 0; c < 3; ++c) {
            const uint32_t ink = inverted ? cmyk[c] : 255u - cmyk[c];
            bgr[2 - c] = static_cast<uint8_t>(ink * k / 255u);
        }
    }
}

// Rows decoded into one band buffer before they go into the planes: small
// enough to stay in the caches between the decoder and the thread that
// takes them.
constexpr int32_t kBandRows = 16;
// Threads that take bands into the planes at most, beside the decoding
// thread: the decoder's output rate needs no more.
constexpr int32_t kBandTakers = 3;
// Band buffers: one for each taker and the decoder, and as many again that
// the decoder fills ahead.
constexpr int32_t kBandSlots = 2 * kBandTakers + 2;

// One band buffer: Rows decoded rows of RowBytes bytes, the first being file
// row First.
struct TJpegBand
{
    uint8_t* Bytes = nullptr;
    size_t RowBytes = 0;
    int32_t First = 0;
    int32_t Rows = 0;
};

// The band buffers of one decoding, carved from one block of the plane
// memory: a block of a whole frame's bands is kept for the next file of the
// same width, so that opening one file after another touches no fresh page
// for them (a fresh page costs far more than the rows it holds, on virtual
// machines most of all), and none is zeroed, the decoder writing every byte
// the planes read.
class TJpegBandRing
{
public:
    TJpegBandRing(int32_t slots, size_t rowBytes)
        : block_(static_cast<size_t>(slots) * rowBytes * kBandRows), bands_(static_cast<size_t>(slots))
    {
        if (!block_) throw std::bad_alloc();
        for (size_t s = 0; s < bands_.size(); ++s) {
            bands_[s].Bytes = block_.get() + s * rowBytes * kBandRows;
            bands_[s].RowBytes = rowBytes;
        }
    }

    TJpegBand& operator[](int32_t slot) { return bands_[static_cast<size_t>(slot)]; }

private:
    TPlaneBlock block_;
    std::vector<TJpegBand> bands_;
};

// The band's rows into the planes; true when a pixel is not grey. The
// floats go through the caches: their lines are written back while the
// decoder works on the next band, where streamed stores would hold the
// decoding thread until the memory took them.
bool TakeBand(const TJpegBand& band, bool grey, TAImage& image)
{
    const int32_t w = image.Width();
    const size_t rowBytes = band.RowBytes;
    const TSampleStores stores = TSampleStores::Cached;
    bool color = false;
    for (int32_t i = 0; i < band.Rows; ++i) {
        const uint8_t* row = band.Bytes + rowBytes * static_cast<size_t>(i);
        const int32_t y = image.Height() - 1 - (band.First + i);
        if (grey)
            DecodeSamples(row, image.Main->PixelPtr(0, y), w, kSampleUInt8, false, TSampleScale{}, stores);
        else
            color = BgrRowToPlanes(row, w, image.Blue->PixelPtr(0, y), image.Main->PixelPtr(0, y),
                                   image.Red->PixelPtr(0, y), stores) ||
                    color;
    }
    return color;
}

// Decodes the next rows into Band; false at the end of the picture or on a
// decoder error or a warning of made-up pixels (Failed is then set). libjpeg leaves through the
// jump point set here, which holds no C++ object.
bool DecodeBand(TJpegDecoder& decoder, TJpegBand& band, bool cmyk)
{
    jpeg_decompress_struct& info = decoder.Info;
    if (setjmp(decoder.Errors.Jump) != 0) {
        decoder.Failed = true;
        return false;
    }
    if (info.output_scanline >= info.output_height) return false;
    band.First = static_cast<int32_t>(info.output_scanline);
    band.Rows = 0;
    while (band.Rows < kBandRows && info.output_scanline < info.output_height) {
        uint8_t* target = band.Bytes + band.RowBytes * static_cast<size_t>(band.Rows);
        JSAMPROW row = cmyk ? decoder.CmykRow.data() : target;
        if (jpeg_read_scanlines(&info, &row, 1) != 1) {
            decoder.Failed = true;
            return false;
        }
        if (cmyk) CmykToBgr(row, target, info.output_width, info.saw_Adobe_marker != 0);
        ++band.Rows;
    }
    return true;
}

// jpeg_finish_decompress under a jump point of its own.
bool FinishDecoding(TJpegDecoder& decoder)
{
    if (setjmp(decoder.Errors.Jump) != 0) return false;
    jpeg_finish_decompress(&decoder.Info);
    return true;
}

// The decoded rows straight into the planes, without a bitmap between: a
// grey file gives a mono image, a colour file a colour one that drops its
// colour planes when every pixel turns out grey (as IsColorBitmap decides).
// The calling thread decodes band after band while other threads take the
// bands into the planes, so that the fresh planes are touched first by them
// and the decoder never waits for memory.
bool DecodeIntoImage(TJpegDecoder& decoder, bool cmyk)
{
    jpeg_decompress_struct& info = decoder.Info;
    TAImage& image = *decoder.Image;
    const bool grey = info.jpeg_color_space == JCS_GRAYSCALE;
    if (grey) info.out_color_space = JCS_GRAYSCALE;
    jpeg_calc_output_dimensions(&info);
    if (info.output_width != static_cast<JDIMENSION>(decoder.Width) ||
        info.output_height != static_cast<JDIMENSION>(decoder.Height))
        return false;
    if (cmyk) decoder.CmykRow.resize(static_cast<size_t>(info.output_width) * 4);
    jpeg_start_decompress(&info);

    // The planes are sized only once the first band has decoded, so that a
    // header promising far more than the file holds costs the bands alone.
    // Slots a decoder without helpers does not use are never touched.
    TJpegBandRing bands(kBandSlots, static_cast<size_t>(info.output_width) * (grey ? 1 : 3));
    if (!DecodeBand(decoder, bands[0], cmyk)) return false;
    image.Resize(decoder.Width, decoder.Height, !grey);
    const bool firstColor = TakeBand(bands[0], grey, image);

    const int32_t helpers = image.IsLargeForThreads() ? std::min(ThreadCount() - 1, kBandTakers) : 0;
    std::atomic<bool> color{false};
    RunBandPipeline(
        helpers > 0 ? kBandSlots : 1, helpers,
        [&](int32_t slot) { return DecodeBand(decoder, bands[slot], cmyk); },
        [&](int32_t slot) {
            if (TakeBand(bands[slot], grey, image)) color.store(true, std::memory_order_relaxed);
        });
    decoder.AnyColor = firstColor || color.load();
    return !decoder.Failed && FinishDecoding(decoder);
}

// Decodes the file into Decoder.Bitmap, or into Decoder.Image when it is
// set; false on any decoder error or warning of made-up pixels. Denominator 2, 4 or 8 reduces
// the picture; Fast trades quality for speed.
bool RunDecoder(TJpegDecoder& decoder, std::FILE* file, int32_t denominator, bool fast)
{
    jpeg_decompress_struct& info = decoder.Info;
    info.err = jpeg_std_error(&decoder.Errors.Manager);
    decoder.Errors.Manager.error_exit = JpegJumpOut;
    decoder.Errors.Manager.emit_message = EmitMessage;
    decoder.Errors.Manager.output_message = JpegOutputNothing;
    if (setjmp(decoder.Errors.Jump) != 0) return false;

    jpeg_create_decompress(&info);
    decoder.Created = true;
    // Past this bound libjpeg asks for backing store, which it lacks, and
    // fails before reserving the buffers.
    if (decoder.MaxMemory > 0) info.mem->max_memory_to_use = static_cast<long>(decoder.MaxMemory);
    jpeg_stdio_src(&info, file);
    if (jpeg_read_header(&info, TRUE) != JPEG_HEADER_OK) return false;
    info.scale_num = 1;
    info.scale_denom = static_cast<unsigned int>(denominator);
    if (fast) {
        info.dct_method = JDCT_IFAST;
        info.do_fancy_upsampling = FALSE;
    }
    const bool cmyk = info.jpeg_color_space == JCS_CMYK || info.jpeg_color_space == JCS_YCCK;
    info.out_color_space = cmyk ? JCS_CMYK : JCS_EXT_BGR;
    if (decoder.Image != nullptr) return DecodeIntoImage(decoder, cmyk);
    jpeg_calc_output_dimensions(&info);
    // A JPEG's sides are 16-bit numbers.
    const auto width = static_cast<int32_t>(info.output_width);
    const auto height = static_cast<int32_t>(info.output_height);
    if (width > TAImage::kMaxSide || height > TAImage::kMaxSide) return false;
    if (decoder.Width > 0 && (width != decoder.Width || height != decoder.Height)) return false;
    vcl::TBitmap* bitmap = decoder.Into;
    if (bitmap == nullptr && !decoder.RowsOnly) {
        decoder.Bitmap = std::make_unique<vcl::TBitmap>(width, height, vcl::TPixelFormat::pf24bit);
        bitmap = decoder.Bitmap.get();
    }
    if (bitmap != nullptr && (bitmap->Width() != width || bitmap->Height() != height ||
                              bitmap->PixelFormat() != vcl::TPixelFormat::pf24bit))
        return false;
    if (cmyk) decoder.CmykRow.resize(static_cast<size_t>(width) * 4);
    if (bitmap == nullptr) decoder.ScratchRow.resize(static_cast<size_t>(width) * 3);

    jpeg_start_decompress(&info);
    while (info.output_scanline < info.output_height) {
        uint8_t* target = bitmap != nullptr ? bitmap->ScanLine(static_cast<int32_t>(info.output_scanline))
                                            : decoder.ScratchRow.data();
        JSAMPROW row = cmyk ? decoder.CmykRow.data() : target;
        if (jpeg_read_scanlines(&info, &row, 1) != 1) return false;
        if (cmyk) CmykToBgr(row, target, info.output_width, info.saw_Adobe_marker != 0);
    }
    jpeg_finish_decompress(&info);
    return true;
}

// Decodes the JPEG held in Bytes with Decoder's settings.
bool RunDecoderOnBytes(TJpegDecoder& decoder, const uint8_t* bytes, size_t size)
{
    if (size == 0) return false;
    const platform::TFilePtr file(fmemopen(const_cast<uint8_t*>(bytes), size, "rb"));
    return file != nullptr && RunDecoder(decoder, file.get(), 1, false);
}

} // namespace

TPictureSize JpegReadSize(const std::string& fileName)
{
    const platform::TFilePtr file = platform::OpenRegularFileStream(fileName);
    uint16_t value = 0;
    if (file == nullptr || !ReadBigEndian16(file.get(), value) || value != kStartOfImage) return {};
    const auto next = [&file] { return static_cast<int32_t>(std::fgetc(file.get())); };
    for (;;) {
        const int32_t marker = NextJpegMarker(next);
        // Scan data (or the end of the picture) before any frame header: the
        // decoder refuses it, and what follows is no segment to walk.
        if (marker < 0 || marker == kStartOfScan || marker == kEndOfImage) return {};
        if (JpegMarkerStandsAlone(marker)) continue;
        if (IsStartOfFrame(marker)) {
            uint8_t frame[7];
            if (!ReadExact(file.get(), frame, sizeof frame)) return {};
            return {GetBigEndian16(frame + 5), GetBigEndian16(frame + 3)};
        }
        uint16_t length = 0;
        if (!ReadBigEndian16(file.get(), length)) return {};
        if (length > 2 && fseeko(file.get(), length - 2, SEEK_CUR) != 0) return {};
    }
}

std::unique_ptr<vcl::TBitmap> JpegDecodeBitmap(const std::string& bytes)
{
    TJpegDecoder decoder;
    if (!RunDecoderOnBytes(decoder, reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()))
        return nullptr;
    return std::move(decoder.Bitmap);
}

bool JpegDecodeFrame(const uint8_t* bytes, size_t size, int32_t width, int32_t height, int64_t maxMemory,
                     vcl::TBitmap* bitmap)
{
    if (width < 1 || height < 1) return false;
    TJpegDecoder decoder;
    decoder.Width = width;
    decoder.Height = height;
    decoder.Into = bitmap;
    decoder.RowsOnly = bitmap == nullptr;
    decoder.MaxMemory = maxMemory;
    return RunDecoderOnBytes(decoder, bytes, size);
}

int32_t JpegThumbnailDenominator(int32_t width, int32_t height)
{
    const int32_t side = std::max(width, height);
    if (side > 3200) return 8;
    if (side > 1600) return 4;
    if (side > 800) return 2;
    return 1;
}

void LoadJPEG(const std::string& fileName, int32_t, vcl::TBitmap* thumbnail, TAImage& image)
{
    const std::string ext = LowerCaseFileExt(fileName);
    if (ext != ".jpg" && ext != ".jpeg") return;
    const TPictureSize size = JpegReadSize(fileName);
    if (size.Width < 1 || size.Height < 1) return;
    if (size.Width > TAImage::kMaxSide || size.Height > TAImage::kMaxSide) {
        image.AddLoadStatus(kStatusNotLoaded | kStatusTooLarge);
        return;
    }
    const std::string infoText = TiffReadExif(fileName).InfoText;

    const platform::TFilePtr file = platform::OpenRegularFileStream(fileName);
    TJpegDecoder decoder;
    const bool preview = thumbnail != nullptr;
    if (!preview) {
        decoder.Image = &image;
        decoder.Width = size.Width;
        decoder.Height = size.Height;
    }
    if (file == nullptr ||
        !RunDecoder(decoder, file.get(), preview ? JpegThumbnailDenominator(size.Width, size.Height) : 1,
                    preview)) {
        image.AddLoadStatus(kStatusNotLoaded);
        return;
    }
    if (preview) {
        HandOverBitmap(*decoder.Bitmap, size.Width, size.Height, infoText, thumbnail, image);
        return;
    }
    if (image.IsColor() && !decoder.AnyColor) image.DropColorPlanes();
    MarkPictureLoaded(size.Width, size.Height, infoText, image);
}

} // namespace ov
