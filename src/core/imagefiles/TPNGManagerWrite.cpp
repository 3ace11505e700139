// Writing still and animated PNG files.

#include "imagefiles/TPNGManager.h"

#include "imagefiles/LibDeflateLibrary.h"
#include "platform/ReplacingFile.h"

#include <new>

namespace ov {

namespace {

// Turns the scanline buffer into a still or animated PNG file. Both routes filter the rows in
// place, compress the whole buffer into one zlib stream and wrap it in chunks, written through a
// TReplacingFile that is committed after IEND. A still file is done in one call, while an
// animation keeps its file open between calls, so BeginAnimated must come first and the frames
// follow in order from 0. Since filtering overwrites Data, it has to be filled again before each
// further frame.
constexpr int32_t kStillLevel = 6;
constexpr int32_t kFastStillLevel = 1;
constexpr int32_t kAnimationLevel = 6;
constexpr int32_t kFastAnimationLevel = 3;
// The sequence number in front of a frame's data.
constexpr size_t kSequenceBytes = 4;

} // namespace

int32_t TPNGManager::ColorTypeToWrite() const
{
    // The palette flag wins over the others. Otherwise the parts add up: RGB with alpha is 2 + 4 =
    // 6.
    if (IsPalette) return 3;
    return (IsColor ? 2 : 0) + (HasAlpha ? 4 : 0);
}

bool TPNGManager::WriteHead(platform::TReplacingFile& file)
{
    ColorType = ColorTypeToWrite();
    // The chunks follow the order PNG demands, with IHDR first and PLTE ahead of the image data;
    // the first failed write stops the chain. A palette at depth 4 is written with 1 << 4 = 16
    // colours.
    return PngWriteSignature(file) && PngWriteIHDR(file, Width, Height, BitDepth, ColorType) &&
           (!IsPalette || PngWritePLTE(file, Palette.data(), 1 << BitDepth)) &&
           (Text.empty() || PngWriteText(file, Text));
}

std::unique_ptr<uint8_t[]> TPNGManager::Compress(int32_t level, size_t skipBytes, size_t& streamSize) const
{
    streamSize = 0;
    if (Data == nullptr) return nullptr;
    // The library's own bound: a fixed margin over the raw size is too small
    // for large noisy images.
    const int64_t bound = LibDeflateZlibCompressBound(DataSize, level);
    if (bound <= 0) return nullptr;
    std::unique_ptr<uint8_t[]> buffer(new (std::nothrow) uint8_t[skipBytes + static_cast<size_t>(bound)]);
    if (buffer == nullptr) return nullptr;
    // The capacity passed is the bound alone, because the output starts behind the skipped bytes,
    // which the allocation added on top.
    const int64_t n = LibDeflateZlibCompress(buffer.get() + skipBytes, Data.get(), DataSize,
                                             static_cast<size_t>(bound), level);
    if (n <= 0) return nullptr;
    streamSize = static_cast<size_t>(n);
    return buffer;
}

bool TPNGManager::SaveToFile(const std::string& fileName)
{
    // The flags and depth may have been set by hand, so the filter distance is renewed before the
    // rows are filtered.
    UpdateBytesPerPixel();
    FilterRows(4);
    size_t streamSize = 0;
    const std::unique_ptr<uint8_t[]> stream =
        Compress(FastSave ? kFastStillLevel : kStillLevel, 0, streamSize);
    // Compression comes before the file is opened, so a failure here creates nothing on disk.
    if (stream == nullptr) return false;
    platform::TReplacingFile file(fileName);
    return file.Open() && WriteHead(file) && PngWriteIDAT(file, stream.get(), streamSize) &&
           PngWriteIEND(file) && file.Commit(false);
}

bool TPNGManager::BeginAnimated(const std::string& fileName, int32_t frameCount)
{
    UpdateBytesPerPixel();
    animation_ = std::make_unique<platform::TReplacingFile>(fileName);
    animationName_ = fileName;
    if (animation_->Open() && WriteHead(*animation_) &&
        PngWriteAcTL(*animation_, static_cast<uint32_t>(frameCount), 0))
        return true;
    animation_.reset();
    return false;
}

bool TPNGManager::AddAnimatedFrame(const std::string& fileName, int32_t frameIndex, int32_t delayMs,
                                   int32_t filterMode, bool isLast)
{
    // A call refused here returns before anything is filtered or written, and a running animation
    // stays open.
    if (animation_ == nullptr || fileName != animationName_ || frameIndex < 0) return false;
    FilterRows(filterMode);
    size_t streamSize = 0;
    const std::unique_ptr<uint8_t[]> buffer =
        Compress(FastSave ? kFastAnimationLevel : kAnimationLevel, kSequenceBytes, streamSize);
    // Control and data chunks share one numbering, but the first frame's IDAT carries no number.
    // So frame 0 uses only 0, and frame 3 uses 5 for its fcTL and 6 for its fdAT. A skipped or
    // repeated index would break the sequence.
    const auto sequence = static_cast<uint32_t>(frameIndex) * 2;
    bool ok = buffer != nullptr && streamSize <= kPngMaxChunkLength - kSequenceBytes;
    if (ok && frameIndex == 0) {
        ok = PngWriteFcTL(*animation_, 0, Width, Height, delayMs) &&
             PngWriteIDAT(*animation_, buffer.get() + kSequenceBytes, streamSize);
    } else if (ok) {
        // The number goes into the bytes Compress left free, so the fdAT payload is one contiguous
        // block without copying the stream.
        PutBigEndian32(buffer.get(), sequence);
        ok = PngWriteFcTL(*animation_, sequence - 1, Width, Height, delayMs) &&
             PngWriteFdAT(*animation_, buffer.get(), static_cast<uint32_t>(streamSize + kSequenceBytes));
    }
    if (ok && isLast) ok = PngWriteIEND(*animation_) && animation_->Commit(false);
    // A failed frame ends the animation: its file is discarded, an older file
    // of the name is left as it was.
    if (!ok || isLast) animation_.reset();
    return ok;
}

} // namespace ov
