#include "imagefiles/TiffWriter.h"

#include "base/BinaryWrites.h"
#include "platform/ReplacingFile.h"

#include <bit>
#include <cstring>
#include <limits>
#include <vector>

namespace ov {

namespace {

constexpr uint16_t kShort = 3;
constexpr uint16_t kLong = 4;
constexpr uint16_t kAscii = 2;
constexpr uint16_t kRational = 5;

struct TIfdEntry
{
    uint16_t Tag;
    uint16_t Type;
    uint32_t Count;
    // The value itself when it fits four bytes, else its offset.
    uint32_t Value;
};

void PutEntry(std::string& out, const TIfdEntry& e)
{
    Put16(out, e.Tag);
    Put16(out, e.Type);
    Put32(out, e.Count);
    if (e.Type == kShort && e.Count == 1) {
        Put16(out, static_cast<uint16_t>(e.Value));
        Put16(out, 0);
    } else {
        Put32(out, e.Value);
    }
}

// Words are written little-endian whatever the machine.
void ToLittleEndian16(uint8_t* row, size_t words)
{
    if constexpr (std::endian::native == std::endian::little) return;
    for (size_t i = 0; i < words; ++i)
        std::swap(row[2 * i], row[2 * i + 1]);
}

} // namespace

bool WriteTiffFile(const std::string& fileName, int32_t width, int32_t height, int32_t channels, int32_t bits,
                   std::string_view description, const TTiffRowFill& fillRow)
{
    if (width < 1 || height < 1 || (channels != 1 && channels != 3) || (bits != 8 && bits != 16))
        return false;
    const uint64_t rowBytes = static_cast<uint64_t>(width) * channels * (bits / 8);
    const uint64_t dataBytes = rowBytes * static_cast<uint64_t>(height);

    const bool withText = !description.empty();
    const uint16_t entryCount = withText ? 14 : 13;
    const uint32_t ifdBytes = 2 + 12u * entryCount + 4;
    // After the 8-byte header: the directory, then what does not fit an
    // entry (bits per sample of RGB, two resolutions, the text), then the
    // pixels.
    uint32_t at = 8 + ifdBytes;
    const uint32_t bitsAt = at;
    if (channels == 3) at += 6;
    const uint32_t resolutionAt = at;
    at += 16;
    const uint32_t textAt = at;
    std::string text(description);
    text += '\0';
    if (text.size() % 2 != 0) text += '\0';
    if (withText)
        at += static_cast<uint32_t>(std::min<size_t>(text.size(), std::numeric_limits<uint32_t>::max()));
    if (text.size() > std::numeric_limits<uint32_t>::max() / 2 ||
        at + dataBytes > std::numeric_limits<uint32_t>::max())
        return false;
    const uint32_t dataAt = at;

    std::string head;
    head += "II";
    Put16(head, 42);
    Put32(head, 8);
    Put16(head, entryCount);
    const uint32_t photometric = channels == 3 ? 2 : 1;
    PutEntry(head, {256, kLong, 1, static_cast<uint32_t>(width)});
    PutEntry(head, {257, kLong, 1, static_cast<uint32_t>(height)});
    PutEntry(head, {258, kShort, static_cast<uint32_t>(channels),
                    channels == 3 ? bitsAt : static_cast<uint32_t>(bits)});
    PutEntry(head, {259, kShort, 1, 1});
    PutEntry(head, {262, kShort, 1, photometric});
    if (withText) PutEntry(head, {270, kAscii, static_cast<uint32_t>(description.size() + 1), textAt});
    PutEntry(head, {273, kLong, 1, dataAt});
    PutEntry(head, {277, kShort, 1, static_cast<uint32_t>(channels)});
    PutEntry(head, {278, kLong, 1, static_cast<uint32_t>(height)});
    PutEntry(head, {279, kLong, 1, static_cast<uint32_t>(dataBytes)});
    PutEntry(head, {282, kRational, 1, resolutionAt});
    PutEntry(head, {283, kRational, 1, resolutionAt + 8});
    PutEntry(head, {284, kShort, 1, 1});
    PutEntry(head, {296, kShort, 1, 2});
    Put32(head, 0);
    if (channels == 3)
        for (int i = 0; i < 3; ++i)
            Put16(head, static_cast<uint16_t>(bits));
    for (int i = 0; i < 2; ++i) {
        Put32(head, 72);
        Put32(head, 1);
    }
    if (withText) head += text;

    platform::TReplacingFile file(fileName);
    if (!file.Open() || !file.Write(head)) return false;
    std::vector<uint8_t> row(rowBytes);
    for (int32_t r = 0; r < height; ++r) {
        fillRow(r, row.data());
        if (bits == 16) ToLittleEndian16(row.data(), rowBytes / 2);
        if (!file.Write(std::string_view(reinterpret_cast<const char*>(row.data()), row.size())))
            return false;
    }
    return file.Commit(false);
}

} // namespace ov
