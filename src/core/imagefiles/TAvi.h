#pragma once

#include "platform/FilePtr.h"
#include "vcl/TBitmap.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace ov {

class TAImage;

// One open AVI video, read by our own RIFF reader: the frames of its first
// video stream, found in the 'movi' lists of the file and of its OpenDML
// 'AVIX' parts, decoded into a 24-bit bitmap. Uncompressed device-independent
// frames are decoded: 8 bits with the stream's colour table, 16 bits (5-5-5,
// or the bit fields the format gives), 24 and 32 bits, stored bottom-up or
// top-down; so are the frames cameras write: grey (Y800), YCbCr 4:2:2
// (YUY2) and 4:2:0 (I420) in studio range, and Motion JPEG (MJPG). Other
// codecs (DV, MPEG-4, ...) cannot be decoded.
//
// Every chunk must lie within its parent and the file; a recording cut off
// while it was written keeps the frames it holds whole.
//
//   TAvi avi;
//   if (avi.Open(name) == 0 && avi.GetFrame(0)) show(avi.Bitmap);
//   avi.Close();
class TAvi
{
public:
    // Where a frame's bytes lie in the file.
    struct TFrameChunk
    {
        int64_t Offset = 0;
        uint32_t Size = 0;
    };

    // The frame size of the file's main header.
    int32_t Width = 0;
    int32_t Height = 0;
    // Frames of the video stream; 0 until a file is open.
    int32_t FrameCount = 0;
    // The last decoded frame: 16 x 16 at first, the frame size once a file
    // of a usable size (1..30,000 a side) that can hold a whole frame is open
    // (for Motion JPEG: whose first frame decodes whole at that size, or,
    // when it does not, once a later frame does). Frames are decoded only into
    // a bitmap of the frame size.
    vcl::TBitmap Bitmap{16, 16, vcl::TPixelFormat::pf24bit};
    // The open file; at first a text that names no file.
    std::string FileName = "\\/";
    bool IsOpen = false;
    // The stream's first frame number (its start).
    int32_t FirstFrame = 0;

    // 0 when opened; -1 when the file, its main header or a video stream
    // cannot be had, or when the main header's frame size (within 1..30,000)
    // is not the stream format's; -2 when the stream's frames cannot be
    // decoded.
    int8_t Open(const std::string& fileName);
    // Closes an open file.
    void Close();
    // Decodes frame N (from 0) into Bitmap; false when there is no such
    // frame or its bytes do not make a frame of the file's frame size (a
    // Motion JPEG frame: when libjpeg finds its data corrupt or ending early).
    // An empty chunk (a dropped frame) repeats the frame before it.
    bool GetFrame(int32_t n);
    // Frame N as a new image of the video's size, colour unless the video's
    // frames are grey (FramesAreColor), with its minimum, maximum and
    // background and the display range 0..255. Null when the frame cannot be
    // decoded or the image cannot be allocated.
    std::unique_ptr<TAImage> FrameImage(int32_t n);
    // The stream's frames have colour: all but 8-bit frames whose colour
    // table is grey. Decided by the format, so that every frame of a video
    // comes out alike.
    bool FramesAreColor() const;

private:
    bool ReadRiff(int64_t start, int64_t end, bool first);
    void ReadList(int64_t start, int64_t end, uint32_t listType, int32_t depth);
    void ReadStreamList(int64_t start, int64_t end);
    bool CanDecode() const;
    // The first frame decodes whole at the stream's size (for Motion JPEG,
    // decoded row by row into one row's buffer); true for other kinds, whose
    // frames are checked against their size as they are decoded.
    bool FirstFrameDecodes();
    // Reads the Motion JPEG frame into chunk_; false unless its headers can be
    // decoded, give the stream's size and its bytes can code that size.
    bool ReadJpegFrame(const TFrameChunk& frame);
    // Bitmap has the file's frame size.
    bool BitmapHoldsFrames() const;
    bool DecodeInto(const uint8_t* pixels, size_t available);
    bool DecodeYuv(const uint8_t* pixels, size_t available);
    bool DecodeJpeg(const TFrameChunk& frame);

    platform::TFilePtr file_;
    int64_t fileSize_ = 0;
    std::vector<TFrameChunk> frames_;
    // The video stream's format: its BITMAPINFOHEADER and what follows it.
    std::vector<uint8_t> format_;
    // Chunk ids of the video stream ("00db", "00dc"); -1 until one is found.
    int32_t videoStream_ = -1;
    int32_t streams_ = 0;
    bool mainHeader_ = false;
    std::vector<uint8_t> chunk_;
};

} // namespace ov
