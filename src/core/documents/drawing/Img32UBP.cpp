#include "documents/drawing/Img32UBP.h"

#include "base/ZlibUncompress.h"
#include "documents/drawing/TImg32.h"
#include "platform/FilePtr.h"
#include "platform/FileServices.h"

#include <zlib.h>

#include <cstring>
#include <unistd.h>
#include <vector>

namespace ov {

namespace {

uint32_t Get32(const uint8_t* p)
{
    return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 |
           static_cast<uint32_t>(p[2]) << 16 | static_cast<uint32_t>(p[3]) << 24;
}

// The sides and the stream length of a container header; false for a header
// that is not one of ours or whose picture is empty or too large.
bool ReadUbpHeader(const uint8_t (&head)[kUbpHeaderBytes], int32_t& width, int32_t& height,
                   size_t& streamBytes)
{
    if (std::memcmp(head, "UBMP", 4) != 0) return false;
    const uint32_t w = Get32(head + 4), h = Get32(head + 8);
    if (w < 1 || h < 1 || static_cast<int64_t>(w) * h > kUbpMaxPixels) return false;
    width = static_cast<int32_t>(w);
    height = static_cast<int32_t>(h);
    streamBytes = Get32(head + 12);
    // Deflate never grows data by more than its bound: a longer stream is not
    // a picture of these sides.
    return streamBytes > 0 && streamBytes <= compressBound(static_cast<uLong>(w) * h * 4);
}

} // namespace

int64_t ZLibUncompressTo(uint8_t* target, size_t targetSize, const uint8_t* source, size_t sourceSize)
{
    return ZlibUncompress(target, source, sourceSize, targetSize);
}

bool TImg32::LoadScrambledBitmap(const std::string& fileName)
{
    const int fd = platform::OpenRegularFileForReading(fileName);
    if (fd < 0) return false;
    const platform::TFilePtr file(fdopen(fd, "rb"));
    if (file == nullptr) {
        close(fd);
        return false;
    }
    uint8_t head[kUbpHeaderBytes];
    int32_t w = 0, h = 0;
    size_t streamBytes = 0;
    if (std::fread(head, 1, sizeof head, file.get()) != sizeof head ||
        !ReadUbpHeader(head, w, h, streamBytes))
        return false;
    std::vector<uint8_t> stream(streamBytes);
    if (std::fread(stream.data(), 1, streamBytes, file.get()) != streamBytes) return false;
    const size_t pixelBytes = static_cast<size_t>(w) * static_cast<size_t>(h) * 4;
    std::vector<uint32_t> pixels(pixelBytes / 4);
    const int64_t got =
        ZLibUncompressTo(reinterpret_cast<uint8_t*>(pixels.data()), pixelBytes, stream.data(), stream.size());
    if (got != static_cast<int64_t>(pixelBytes)) return false;
    SetSize(w, h);
    LoadPixels(pixels.data(), false);
    return true;
}

} // namespace ov
