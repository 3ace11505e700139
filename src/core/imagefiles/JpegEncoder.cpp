/*
 * Compresses a bitmap into a JPEG held in memory. JpegEncodeBitmap checks the bitmap and owns the
 * TJpegEncoder, while RunEncoder makes the libjpeg calls and turns a library error into false
 * through its jump point. Because the encoder lives in the calling frame, its destructor releases
 * everything after success and failure alike.
 */
#include "imagefiles/JpegEncoder.h"

#include "imagefiles/JpegErrors.h"
#include "vcl/TBitmap.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

namespace ov {

namespace {

// Everything one encoding owns, kept outside the frame that may be jumped to.
struct TJpegEncoder
{
    jpeg_compress_struct Info{};
    TJpegErrors Errors{};
    bool Created = false;
    unsigned char* Buffer = nullptr;
    unsigned long Size = 0;

    TJpegEncoder() = default;
    TJpegEncoder(const TJpegEncoder&) = delete;
    TJpegEncoder& operator=(const TJpegEncoder&) = delete;
    ~TJpegEncoder()
    {
        if (Created) jpeg_destroy_compress(&Info);
        // jpeg_mem_dest allocates the buffer with malloc and leaves it to the caller; free accepts
        // the null of an encoding that never started.
        std::free(Buffer);
    }
};

bool RunEncoder(TJpegEncoder& encoder, const vcl::TBitmap& bitmap, int32_t quality)
{
    jpeg_compress_struct& info = encoder.Info;
    info.err = jpeg_std_error(&encoder.Errors.Manager);
    encoder.Errors.Manager.error_exit = JpegJumpOut;
    encoder.Errors.Manager.output_message = JpegOutputNothing;
    // Must come before the first library call that can fail, as JpegJumpOut lands here.
    if (setjmp(encoder.Errors.Jump) != 0) return false;

    jpeg_create_compress(&info);
    encoder.Created = true;
    jpeg_mem_dest(&info, &encoder.Buffer, &encoder.Size);
    info.image_width = static_cast<JDIMENSION>(bitmap.Width());
    info.image_height = static_cast<JDIMENSION>(bitmap.Height());
    const bool words = bitmap.PixelFormat() == vcl::TPixelFormat::pf32bit;
    info.input_components = words ? 4 : 3;
    info.in_color_space = words ? JCS_EXT_BGRX : JCS_EXT_BGR;
    jpeg_set_defaults(&info);
    // Has to follow jpeg_set_defaults, which would reset the quality tables.
    jpeg_set_quality(&info, quality, TRUE);
    jpeg_start_compress(&info, TRUE);
    while (info.next_scanline < info.image_height) {
        // The library only reads the row.
        JSAMPROW row = const_cast<uint8_t*>(bitmap.ScanLine(static_cast<int32_t>(info.next_scanline)));
        jpeg_write_scanlines(&info, &row, 1);
    }
    jpeg_finish_compress(&info);
    return true;
}

} // namespace

bool JpegEncodeBitmap(const vcl::TBitmap& bitmap, int32_t quality, std::string& bytes)
{
    bytes.clear();
    if (bitmap.Width() < 1 || bitmap.Height() < 1 || bitmap.PixelFormat() == vcl::TPixelFormat::pf8bit)
        return false;
    TJpegEncoder encoder;
    if (!RunEncoder(encoder, bitmap, std::clamp(quality, 1, 100))) return false;
    // Copied while the encoder still owns the buffer.
    bytes.assign(reinterpret_cast<const char*>(encoder.Buffer), encoder.Size);
    return true;
}

} // namespace ov
