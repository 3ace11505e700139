#include "imagefiles/TMpegStream.h"

namespace ov {

namespace {

constexpr uint32_t kSequenceStart = 0x000001B3;
constexpr uint32_t kGroupStart = 0x000001B8;
constexpr uint32_t kPictureStart = 0x00000100;
// The first (and only) slice, at the top of the picture.
constexpr uint32_t kSliceStart = 0x00000101;
constexpr uint32_t kSequenceEnd = 0x000001B7;

constexpr uint32_t kSquarePixels = 1;
constexpr uint32_t kVariableBitRate = 0x3FFFF;
constexpr uint32_t kVbvBufferSize = 32;
constexpr uint32_t kIntraPicture = 1;
constexpr uint32_t kPredictedPicture = 2;
constexpr uint32_t kUnknownVbvDelay = 0xFFFF;
// Macroblock codes of predicted pictures: address increment 1, type
// "motion compensated, not coded", zero horizontal and vertical motion.
constexpr uint32_t kCopyMacroblock = 0b1'001'1'1;
constexpr int32_t kCopyMacroblockBits = 6;
// Adds 33 to the address increment of the macroblock that follows.
constexpr uint32_t kMacroblockEscape = 8;
constexpr int32_t kMacroblockEscapeBits = 11;
constexpr int32_t kEscapedSkip = 34;

void PutPictureHeader(TMpegStream& s, uint32_t type)
{
    s.MotionH = 0;
    s.MotionV = 0;
    s.Align();
    s.PutBits(kPictureStart, 32);
    s.PutBits(static_cast<uint32_t>(s.TemporalReference), 10);
    ++s.TemporalReference;
    s.PutBits(type, 3);
    s.PutBits(kUnknownVbvDelay, 16);
}

} // namespace

void TMpegStream::Bind(IMpegOutput& output)
{
    output_ = &output;
    used_ = 0;
    bits_ = 0;
    pending_ = 0;
}

void TMpegStream::WriteBuffer()
{
    if (used_ > 0 && output_ != nullptr) output_->Write(buffer_, used_);
    used_ = 0;
}

void TMpegStream::PutSequenceHeader(int32_t width, int32_t height, int32_t rateCode)
{
    PutBits(kSequenceStart, 32);
    PutBits(static_cast<uint32_t>(width), 12);
    PutBits(static_cast<uint32_t>(height), 12);
    PutBits(kSquarePixels, 4);
    PutBits(static_cast<uint32_t>(rateCode), 4);
    PutBits(kVariableBitRate, 18);
    PutBit(1);
    PutBits(kVbvBufferSize, 10);
    // Constrained parameters, intra and non-intra matrices: none.
    PutBits(0, 3);
}

void TMpegStream::PutGroupHeader(int32_t pictureNumber, int32_t picturesPerSecond)
{
    const int32_t seconds = pictureNumber / picturesPerSecond;
    Align();
    PutBits(kGroupStart, 32);
    PutBit(0); // no drop frames
    PutBits(static_cast<uint32_t>(seconds / 3600), 5);
    PutBits(static_cast<uint32_t>(seconds / 60 % 60), 6);
    PutBit(1);
    PutBits(static_cast<uint32_t>(seconds % 60), 6);
    PutBits(static_cast<uint32_t>(pictureNumber % picturesPerSecond), 6);
    PutBit(1); // closed
    PutBit(0); // not broken
    PutBits(0, 5);
    TemporalReference = 0;
}

void TMpegStream::PutSliceHeader(int32_t quantiser)
{
    PutBits(kSliceStart, 32);
    PutBits(static_cast<uint32_t>(quantiser), 5);
    PutBit(0);
}

void TMpegStream::PutRepeatPictures(int32_t macroblockCount, int32_t count)
{
    for (int32_t picture = 0; picture < count; ++picture) {
        PutPictureHeader(*this, kPredictedPicture);
        PutBit(1);     // full-pel forward vectors
        PutBits(1, 3); // forward f-code
        PutBits(0, 7); // extra bit and stuffing to the byte
        PutSliceHeader(1);
        for (int32_t left = macroblockCount; left > 0;) {
            PutBits(kCopyMacroblock, kCopyMacroblockBits);
            DcY = DcCr = DcCb = 128;
            if (left - 1 > kEscapedSkip) {
                PutBits(kMacroblockEscape, kMacroblockEscapeBits);
                left -= kEscapedSkip;
            } else {
                --left;
            }
        }
    }
}

void TMpegStream::EndSequence()
{
    PutBits(0, 32);
    Align();
    PutBits(kSequenceEnd, 32);
    Flush();
}

void TMpegStream::Flush()
{
    Align();
    WriteBuffer();
}

void MpegStartPicture(TMpegStream& stream)
{
    stream.DcY = stream.DcCr = stream.DcCb = 128;
    PutPictureHeader(stream, kIntraPicture);
    // Extra bit and stuffing to the byte.
    stream.PutBits(0, 3);
}

} // namespace ov
