#include "base/fits/FitsFileBlocks.h"

#include "base/EOrvetica.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <string_view>

namespace ov {

namespace {

constexpr std::string_view kCompressedMark = "ZIMAGE  =";
constexpr size_t kFirstMarkByte = 20;
// The mark must end within the first 2800 bytes.
constexpr size_t kLastMarkByte = 2800 - kCompressedMark.size();

// A header is mostly read in its first few blocks; a search goes on for
// long, so each read of the file doubles up to the largest.
constexpr size_t kFirstReadBlocks = 2;
constexpr size_t kLargestReadBlocks = 256;

char FoldAscii(char c)
{
    return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
}

bool MarkAt(std::string_view text, size_t at)
{
    for (size_t i = 0; i < kCompressedMark.size(); ++i)
        if (FoldAscii(text[at + i]) != kCompressedMark[i]) return false;
    return true;
}

[[noreturn]] void ThrowReadError()
{
    throw EOrvetica("File read error");
}

} // namespace

TFitsBlockReader::TFitsBlockReader(std::FILE* file) : file_(file), start_(ftello(file)) {}

std::optional<TFitsBlock> TFitsBlockReader::Next()
{
    if (next_ + kFitsBlockSize > filled_) {
        if (atEnd_) return std::nullopt;
        const size_t blocks = buffer_.empty()
                                  ? kFirstReadBlocks
                                  : std::min(2 * buffer_.size() / kFitsBlockSize, kLargestReadBlocks);
        buffer_.resize(blocks * kFitsBlockSize);
        filled_ = std::fread(buffer_.data(), 1, buffer_.size(), file_);
        next_ = 0;
        if (filled_ < buffer_.size()) {
            if (std::ferror(file_)) ThrowReadError();
            atEnd_ = true;
        }
        if (filled_ < kFitsBlockSize) return std::nullopt;
    }
    char* const begin = buffer_.data() + next_;
    char* const end = begin + kFitsBlockSize;
    std::fill(std::find(begin, end, '\0'), end, ' ');
    next_ += kFitsBlockSize;
    ++blocksGiven_;
    return TFitsBlock(begin, kFitsBlockSize);
}

void TFitsBlockReader::SeekAfterLastBlock()
{
    if (start_ < 0 ||
        fseeko(file_, start_ + blocksGiven_ * static_cast<long long>(kFitsBlockSize), SEEK_SET) != 0)
        return;
    // Reading goes on from there.
    next_ = filled_ = 0;
    atEnd_ = false;
}

bool FitsIsImageExtensionBlock(TFitsBlock block, bool& compressed)
{
    compressed = false;
    const std::string_view text(block.data(), strnlen(block.data(), block.size()));
    if (!text.starts_with("XTEN") || text.size() <= 8 || text[8] != '=') return false;
    if (text.substr(11, 3) == "IMA") return true;
    if (text.size() < kCompressedMark.size()) return false;
    const size_t last = std::min(kLastMarkByte, text.size() - kCompressedMark.size());
    for (size_t at = kFirstMarkByte; at <= last; ++at) {
        if (MarkAt(text, at)) {
            compressed = true;
            return true;
        }
    }
    return false;
}

int32_t FitsCountImageHDUs(std::FILE* file)
{
    if (fseeko(file, 0, SEEK_SET) != 0) ThrowReadError();
    TFitsBlockReader reader(file);
    int64_t count = 0;
    while (const std::optional<TFitsBlock> block = reader.Next()) {
        bool compressed = false;
        if (FitsIsImageExtensionBlock(*block, compressed)) ++count;
    }
    // What a partial block at the end held is read, but it is no block.
    return static_cast<int32_t>(std::min<int64_t>(count, std::numeric_limits<int32_t>::max()));
}

} // namespace ov
