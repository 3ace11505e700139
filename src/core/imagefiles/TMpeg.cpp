/*
 * Drives the encoding of a video: Start writes the headers, AddFrame converts and codes a bitmap,
 * RepeatFrame adds copies and Finish ends the stream. Frame holds the planes and Writer the output
 * bits. PictureCount includes repeats, so group time codes follow playing time.
 */
#include "imagefiles/TMpeg.h"

#include "vcl/EOrvetica.h"
#include "vcl/TBitmap.h"

namespace ov {

namespace {

// The sequence header stores each side in 12 bits.
constexpr int32_t kLargestSide = 4095;
constexpr int32_t kGroupLengths[TMpeg::kRateCount] = {24, 24, 25, 30, 30, 50, 60, 60};

} // namespace

void TMpeg::Start(int32_t width, int32_t height, int32_t quantiser, int32_t /*bitRate*/, int32_t rateIndex,
                  IMpegOutput& output)
{
    // Quantiser 0 would divide by zero.
    if (Started || width < 1 || width > kLargestSide || height < 1 || height > kLargestSide ||
        quantiser < 1 || quantiser > 31 || rateIndex < 0 || rateIndex >= kRateCount)
        throw EOrvetica(kStartError);
    Frame.SetSize(width, height);
    // Bind discards pending bits, so it must precede the headers.
    Writer.Bind(output);
    Writer.PutSequenceHeader(width, height, rateIndex + 1);
    Writer.PutGroupHeader(0, 1);
    Quantiser = quantiser;
    GroupLength = kGroupLengths[rateIndex];
    PictureCount = 0;
    Started = true;
}

void TMpeg::AddFrame(const vcl::TBitmap& bitmap, int32_t offsetX, int32_t offsetY)
{
    if (!Started) throw EOrvetica("MPEGPas not initialized");
    if (bitmap.PixelFormat() != vcl::TPixelFormat::pf24bit &&
        bitmap.PixelFormat() != vcl::TPixelFormat::pf32bit)
        throw EOrvetica("MPEGPas: Bitmap must be 24 or 32 bit");
    Frame.FromBitmap(bitmap, offsetX, offsetY);
    // At 25 pictures a second, picture 26 gets time code second 1, picture 1. The header also
    // restarts the temporal reference.
    if (PictureCount > GroupLength) Writer.PutGroupHeader(PictureCount, GroupLength);
    Frame.EncodePicture(Writer, Quantiser);
    ++PictureCount;
}

void TMpeg::RepeatFrame(int32_t count)
{
    if (!Started || count <= 0) return;
    // A macroblock covers 256 luma samples: 320 x 240 gives 300.
    Writer.PutRepeatPictures(Frame.Y.Stride * Frame.Y.PaddedHeight / 256, count);
    PictureCount += count;
}

void TMpeg::Finish()
{
    if (!Started) return;
    Started = false;
    Writer.EndSequence();
}

} // namespace ov
