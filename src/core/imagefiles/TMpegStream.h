#pragma once

#include <cstddef>
#include <cstdint>

namespace ov {

// Where an MPEG-1 stream goes. Write raises an error when the bytes cannot be
// written.
class IMpegOutput
{
public:
    virtual ~IMpegOutput() = default;
    virtual void Write(const uint8_t* bytes, size_t count) = 0;
};

// The bit writer of the MPEG-1 encoder with its coding state, and the
// headers it writes. Bits go most significant first into a 4096-byte buffer
// that is handed to the output whenever it is full and at Flush.
class TMpegStream
{
public:
    // Picture number within the current group of pictures.
    int32_t TemporalReference = 0;
    // Motion-vector predictors.
    int32_t MotionH = 0;
    int32_t MotionV = 0;
    // DC predictors of the three components.
    int32_t DcY = 128;
    int32_t DcCr = 128;
    int32_t DcCb = 128;

    // Starts writing to Output (not owned) with an empty buffer.
    void Bind(IMpegOutput& output);

    void PutBit(uint32_t bit) { PutBits(bit, 1); }
    // The Count (at most 32) low bits of Value, most significant first.
    void PutBits(uint32_t value, int32_t count)
    {
        bits_ = bits_ << count | (value & Mask(count));
        pending_ += count;
        while (pending_ >= 8) {
            pending_ -= 8;
            PutByte(static_cast<uint8_t>(bits_ >> pending_));
        }
    }
    // Zero bits up to the next byte boundary.
    void Align()
    {
        if (pending_ > 0) PutBits(0, 8 - pending_);
    }

    // Sequence header of a Width x Height picture at the picture-rate code:
    // square pixels, variable bit rate, VBV buffer 32, default matrices.
    void PutSequenceHeader(int32_t width, int32_t height, int32_t rateCode);
    // A closed group of pictures whose time code is picture PictureNumber at
    // PicturesPerSecond; the temporal reference starts again at 0.
    void PutGroupHeader(int32_t pictureNumber, int32_t picturesPerSecond);
    // Slice header of one slice for the whole picture.
    void PutSliceHeader(int32_t quantiser);
    // Count predicted pictures of MacroblockCount macroblocks, each a copy of
    // the picture before it: copy macroblocks with zero motion, runs of 33
    // skipped between them where they fit.
    void PutRepeatPictures(int32_t macroblockCount, int32_t count);
    // Stuffing, the sequence end code and Flush.
    void EndSequence();
    // Hands the bytes written since the last flush to the output (a partly
    // filled last byte completed with zero bits).
    void Flush();

private:
    static constexpr uint32_t Mask(int32_t count) { return count >= 32 ? 0xFFFFFFFFu : (1u << count) - 1; }
    void PutByte(uint8_t byte)
    {
        buffer_[used_++] = byte;
        if (used_ == sizeof buffer_) WriteBuffer();
    }
    void WriteBuffer();

    IMpegOutput* output_ = nullptr;
    uint8_t buffer_[4096] = {};
    size_t used_ = 0;
    // Bits not yet in the buffer: the Pending low bits of Bits.
    uint64_t bits_ = 0;
    int32_t pending_ = 0;
};

// Picture header of an intra-coded picture: the DC and motion predictors are
// reset, the temporal reference is written and counted on.
void MpegStartPicture(TMpegStream& stream);

} // namespace ov
