// JPEG files through libjpeg-turbo: the frame size from the markers, the
// EXIF lines from TiffReadExif, and the picture decoded into a 24-bit bitmap
// (reduced and decoded fast for a thumbnail) for the bitmap hand-over.

#include "imagefiles/PictureLoaders.h"

#include "base/FileNameHelpers.h"
#include "base/image/TAImage.h"
#include "imagefiles/BinaryReads.h"
#include "imagefiles/ImaFiles.h"
#include "imagefiles/TiffExif.h"
#include "platform/FileServices.h"
#include "vcl/TBitmap.h"

#include <csetjmp>
#include <cstdio>
#include <jpeglib.h>
#include <memory>
#include <vector>

namespace ov {

namespace {

constexpr uint16_t kStartOfImage = 0xFFD8;

bool IsStartOfFrame(uint16_t marker)
{
    return marker == 0xFFC0 || marker == 0xFFC1 || marker == 0xFFC2 || marker == 0xFFC9 || marker == 0xFFCA;
}

bool ReadBigEndian16(std::FILE* file, uint16_t& value)
{
    uint8_t bytes[2];
    if (!ReadExact(file, bytes, 2)) return false;
    value = GetBigEndian16(bytes);
    return true;
}

// libjpeg reports errors through a jump back into the decoding frame; no C++
// object lives between that frame and the library.
struct TJpegErrors
{
    jpeg_error_mgr Manager;
    std::jmp_buf Jump;
};

[[noreturn]] void JumpOut(j_common_ptr info)
{
    std::longjmp(reinterpret_cast<TJpegErrors*>(info->err)->Jump, 1);
}

// Warnings (level -1) are corrupt data, a truncated file among them: the
// picture is refused rather than shown with made-up rows.
void EmitMessage(j_common_ptr info, int level)
{
    if (level < 0) JumpOut(info);
}

void OutputNothing(j_common_ptr) {}

// Everything one decoding owns, kept outside the frame that may be jumped to.
struct TJpegDecoder
{
    jpeg_decompress_struct Info{};
    TJpegErrors Errors{};
    bool Created = false;
    std::vector<uint8_t> CmykRow;
    std::unique_ptr<vcl::TBitmap> Bitmap;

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

// Decodes the file into Decoder.Bitmap; false on any decoder error or
// warning. Denominator 2, 4 or 8 reduces the picture; Fast trades quality
// for speed.
bool RunDecoder(TJpegDecoder& decoder, std::FILE* file, int32_t denominator, bool fast)
{
    jpeg_decompress_struct& info = decoder.Info;
    info.err = jpeg_std_error(&decoder.Errors.Manager);
    decoder.Errors.Manager.error_exit = JumpOut;
    decoder.Errors.Manager.emit_message = EmitMessage;
    decoder.Errors.Manager.output_message = OutputNothing;
    if (setjmp(decoder.Errors.Jump) != 0) return false;

    jpeg_create_decompress(&info);
    decoder.Created = true;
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
    jpeg_calc_output_dimensions(&info);
    if (info.output_width > static_cast<JDIMENSION>(TAImage::kMaxSide) ||
        info.output_height > static_cast<JDIMENSION>(TAImage::kMaxSide))
        return false;
    decoder.Bitmap =
        std::make_unique<vcl::TBitmap>(static_cast<int32_t>(info.output_width),
                                       static_cast<int32_t>(info.output_height), vcl::TPixelFormat::pf24bit);
    if (cmyk) decoder.CmykRow.resize(static_cast<size_t>(info.output_width) * 4);

    jpeg_start_decompress(&info);
    while (info.output_scanline < info.output_height) {
        uint8_t* target = decoder.Bitmap->ScanLine(static_cast<int32_t>(info.output_scanline));
        JSAMPROW row = cmyk ? decoder.CmykRow.data() : target;
        if (jpeg_read_scanlines(&info, &row, 1) != 1) return false;
        if (cmyk) CmykToBgr(row, target, info.output_width, info.saw_Adobe_marker != 0);
    }
    jpeg_finish_decompress(&info);
    return true;
}

} // namespace

TPictureSize JpegReadSize(const std::string& fileName)
{
    const platform::TFilePtr file = platform::OpenRegularFileStream(fileName);
    uint16_t value = 0;
    if (file == nullptr || !ReadBigEndian16(file.get(), value) || value != kStartOfImage) return {};
    for (;;) {
        uint16_t marker = 0;
        if (!ReadBigEndian16(file.get(), marker) || marker < 0xFF00) return {};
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
    if (file == nullptr ||
        !RunDecoder(decoder, file.get(), preview ? JpegThumbnailDenominator(size.Width, size.Height) : 1,
                    preview)) {
        image.AddLoadStatus(kStatusNotLoaded);
        return;
    }
    HandOverBitmap(*decoder.Bitmap, size.Width, size.Height, infoText, thumbnail, image);
}

} // namespace ov
