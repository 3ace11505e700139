/*
 * Writes PNG chunks to a replacing file and finds them again in an open one. The chunk writers lay
 * out their fields as big-endian bytes and hand them to PngWriteChunk, which adds length, type and
 * CRC. Nothing here tracks what has been written, so the caller must keep the order PNG demands:
 * signature, IHDR, the other chunks, then IEND. PngFindChunkFile hops from head to head by the
 * stated lengths, and its Position lets a caller resume the walk.
 */
#include "imagefiles/PngChunks.h"

#include "platform/FilePtr.h"
#include "platform/ReplacingFile.h"

#include <zlib.h>

#include <algorithm>
#include <sys/stat.h>

namespace ov {

namespace {

constexpr uint8_t kSignature[8] = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
constexpr int64_t kFirstChunk = 8;
// Length and type before the data, CRC after it.
constexpr int64_t kChunkHead = 8;
constexpr int64_t kChunkOverhead = 12;

std::string_view Bytes(const uint8_t* data, size_t size)
{
    return {reinterpret_cast<const char*>(data), size};
}

int64_t OpenFileSize(std::FILE* file)
{
    // Asking the descriptor leaves the read position of the file where it was. The -1 of a failure
    // makes the length check in PngFindChunkFile end the walk.
    struct stat st;
    return fstat(fileno(file), &st) == 0 ? static_cast<int64_t>(st.st_size) : -1;
}

} // namespace

uint32_t PngCrc32(std::string_view type, const uint8_t* data, size_t length)
{
    uLong crc = crc32_z(0, reinterpret_cast<const Bytef*>(type.data()), type.size());
    // zlib answers a null buffer with its initial CRC, which would discard the CRC of the type
    // letters; IEND comes here with null data and length 0.
    if (length > 0) crc = crc32_z(crc, data, length);
    return static_cast<uint32_t>(crc);
}

bool PngWriteChunk(platform::TReplacingFile& file, uint32_t length, std::string_view type,
                   const uint8_t* data)
{
    uint8_t head[8];
    PutBigEndian32(head, length);
    // Four letters are copied whatever the length of the view, so Type must hold at least four.
    std::copy_n(type.data(), 4, head + 4);
    uint8_t crc[4];
    PutBigEndian32(crc, PngCrc32(type.substr(0, 4), data, length));
    // The parts go out in file order and the first failed write stops the rest; an empty chunk
    // skips the data, whose pointer may be null.
    return file.Write(Bytes(head, sizeof head)) && (length == 0 || file.Write(Bytes(data, length))) &&
           file.Write(Bytes(crc, sizeof crc));
}

bool PngWriteSignature(platform::TReplacingFile& file)
{
    return file.Write(Bytes(kSignature, sizeof kSignature));
}

bool PngWriteIHDR(platform::TReplacingFile& file, int32_t width, int32_t height, int32_t bitDepth,
                  int32_t colorType)
{
    uint8_t data[13] = {};
    PutBigEndian32(data, static_cast<uint32_t>(width));
    PutBigEndian32(data + 4, static_cast<uint32_t>(height));
    data[8] = static_cast<uint8_t>(bitDepth);
    data[9] = static_cast<uint8_t>(colorType);
    return PngWriteChunk(file, sizeof data, "IHDR", data);
}

bool PngWritePLTE(platform::TReplacingFile& file, const TPngRgb* palette, int32_t entries)
{
    uint8_t data[3 * 256];
    // Keeps the copy within the 768 bytes of the buffer; Palette must still hold as many colours
    // as Entries asks for, up to 256.
    entries = std::clamp(entries, 0, 256);
    for (int32_t i = 0; i < entries; ++i) {
        data[3 * i] = palette[i].Red;
        data[3 * i + 1] = palette[i].Green;
        data[3 * i + 2] = palette[i].Blue;
    }
    return PngWriteChunk(file, static_cast<uint32_t>(3 * entries), "PLTE", data);
}

bool PngWriteText(platform::TReplacingFile& file, std::string_view text)
{
    return PngWriteChunk(file, static_cast<uint32_t>(text.size()), "tEXt",
                         reinterpret_cast<const uint8_t*>(text.data()));
}

bool PngWriteAcTL(platform::TReplacingFile& file, uint32_t frames, uint32_t plays)
{
    uint8_t data[8];
    PutBigEndian32(data, frames);
    PutBigEndian32(data + 4, plays);
    return PngWriteChunk(file, sizeof data, "acTL", data);
}

bool PngWriteFcTL(platform::TReplacingFile& file, uint32_t sequence, int32_t width, int32_t height,
                  int32_t delayMs)
{
    constexpr uint16_t kDelayDenominator = 1000;
    // Clamped before narrowing, since 70000 would otherwise wrap to 4464 instead of stopping at
    // 65535.
    const auto delay = static_cast<uint16_t>(std::clamp(delayMs, 0, 65535));
    uint8_t data[26] = {};
    PutBigEndian32(data, sequence);
    PutBigEndian32(data + 4, static_cast<uint32_t>(width));
    PutBigEndian32(data + 8, static_cast<uint32_t>(height));
    // Offsets 0 and 0 at bytes 12 to 19.
    data[20] = static_cast<uint8_t>(delay >> 8);
    data[21] = static_cast<uint8_t>(delay);
    data[22] = static_cast<uint8_t>(kDelayDenominator >> 8);
    data[23] = static_cast<uint8_t>(kDelayDenominator & 0xFF);
    // Dispose and blend operations 0 at bytes 24 and 25.
    return PngWriteChunk(file, sizeof data, "fcTL", data);
}

bool PngWriteIDAT(platform::TReplacingFile& file, const uint8_t* data, size_t size)
{
    // The test comes last so that an empty stream still yields one IDAT chunk, of length 0.
    do {
        const auto length = static_cast<uint32_t>(std::min<size_t>(size, kPngMaxChunkLength));
        if (!PngWriteChunk(file, length, "IDAT", data)) return false;
        data += length;
        size -= length;
    } while (size > 0);
    return true;
}

bool PngWriteFdAT(platform::TReplacingFile& file, const uint8_t* data, uint32_t size)
{
    return PngWriteChunk(file, size, "fdAT", data);
}

bool PngWriteIEND(platform::TReplacingFile& file)
{
    return PngWriteChunk(file, 0, "IEND", nullptr);
}

int64_t PngFindChunkFile(std::FILE* file, std::string_view type, int64_t& position)
{
    if (position < 0) position = kFirstChunk;
    const int64_t fileSize = OpenFileSize(file);
    for (;;) {
        uint8_t head[kChunkHead];
        // Seeking on every round means the caller may read elsewhere in the file between calls.
        // After the head is read, the file stands at the chunk's data.
        if (fseeko(file, position, SEEK_SET) != 0 || std::fread(head, 1, sizeof head, file) != sizeof head)
            return -1;
        // Held in 64 bits so that a length above 0x7FFFFFFF stays positive and the sums with
        // Position cannot wrap.
        const int64_t length = GetBigEndian32(head);
        // A length the file cannot hold ends the walk, as the end of the file
        // does: the chunks of a cut or damaged file are never trusted.
        if (length > kPngMaxChunkLength || length > fileSize - position - kChunkHead) return -1;
        const std::string_view found = Bytes(head + 4, 4);
        // Moves on before the type is compared, so a match also leaves Position at the next chunk:
        // an IHDR at 8 with 13 data bytes gives 8 + 13 + 12 = 33.
        position += length + kChunkOverhead;
        // Compared before the IEND test, so a search for IEND itself succeeds with length 0 in a
        // well-formed file.
        if (found == type) return length;
        if (found == "IEND") return -1;
    }
}

int64_t FileSizeOf(const std::string& fileName)
{
    const platform::TFilePtr file(std::fopen(fileName.c_str(), "rb"));
    return file != nullptr ? OpenFileSize(file.get()) : -1;
}

} // namespace ov
