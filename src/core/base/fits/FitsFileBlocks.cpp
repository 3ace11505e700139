#include "base/fits/FitsFileBlocks.h"

#include "base/EOrvetica.h"
#include "base/fits/TFitsStrings.h"

#include <algorithm>
#include <cmath>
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

constexpr int64_t kFitsBlockBytes = static_cast<int64_t>(kFitsBlockSize);
// Axes a FITS header may give.
constexpr int64_t kMaxAxes = 999;

// The cards of one header that size its data unit.
class THduSizeCards
{
public:
    // Reads the block's cards; true once the END card was seen.
    bool Take(TFitsBlock block)
    {
        for (size_t i = 0; i < kFitsCardsPerBlock && !end_; ++i)
            TakeCard(std::string_view(block.data() + i * kFitsCardSize, kFitsCardSize));
        return end_;
    }
    bool EndSeen() const { return end_; }
    // |BITPIX| / 8 x GCOUNT x (PCOUNT + NAXIS1 x ... x NAXISn), the product
    // taken as 0 without axes and starting at NAXIS2 for random groups; false
    // for missing or impossible cards and sizes beyond 64 bits.
    bool DataBytes(bool primary, int64_t& bytes) const
    {
        if (!bitpix_ || !naxis_ || *naxis_ < 0 || *naxis_ > kMaxAxes || pcount_ < 0 || gcount_ < 0)
            return false;
        const int64_t sampleBytes = (*bitpix_ < 0 ? -*bitpix_ : *bitpix_) / 8;
        int64_t samples = 0;
        if (*naxis_ > 0) {
            if (static_cast<int64_t>(axes_.size()) < *naxis_) return false;
            samples = 1;
            const int64_t first = primary && groups_ && axes_[0] == 0 ? 1 : 0;
            for (int64_t n = first; n < *naxis_; ++n) {
                if (axes_[n] < 0 || __builtin_mul_overflow(samples, axes_[n], &samples)) return false;
            }
        }
        return !__builtin_add_overflow(samples, pcount_, &samples) &&
               !__builtin_mul_overflow(samples, gcount_, &samples) &&
               !__builtin_mul_overflow(samples, sampleBytes, &bytes);
    }

private:
    void TakeCard(std::string_view card)
    {
        if (card.starts_with("END ")) {
            end_ = true;
            return;
        }
        if (card[8] != '=') return;
        const std::string_view key = card.substr(0, 8);
        if (key == "GROUPS  ") {
            groups_ = card.find('T', 10) != std::string_view::npos;
            return;
        }
        int64_t value = 0;
        if (key == "BITPIX  ") {
            if (ReadInteger(card, value)) bitpix_ = value;
        } else if (key == "NAXIS   ") {
            if (ReadInteger(card, value)) naxis_ = value;
        } else if (key == "PCOUNT  ") {
            if (!ReadInteger(card, pcount_)) pcount_ = -1;
        } else if (key == "GCOUNT  ") {
            if (!ReadInteger(card, gcount_)) gcount_ = -1;
        } else if (key.starts_with("NAXIS")) {
            int64_t n = 0;
            for (const char c : key.substr(5)) {
                if (c == ' ') break;
                if (c < '0' || c > '9') return;
                n = n * 10 + (c - '0');
            }
            if (n < 1 || n > kMaxAxes) return;
            if (axes_.size() < static_cast<size_t>(n)) axes_.resize(static_cast<size_t>(n), -1);
            if (!ReadInteger(card, axes_[n - 1])) axes_[n - 1] = -1;
        }
    }

    // A whole number within the int64 range from column 10 on.
    static bool ReadInteger(std::string_view card, int64_t& value)
    {
        double x = 0.0;
        if (!FitsParseNumber(card, x, 10) || x != std::floor(x) || std::fabs(x) >= 9223372036854775808.0)
            return false;
        value = static_cast<int64_t>(x);
        return true;
    }

    std::optional<int64_t> bitpix_;
    std::optional<int64_t> naxis_;
    std::vector<int64_t> axes_;
    int64_t pcount_ = 0;
    int64_t gcount_ = 1;
    bool groups_ = false;
    bool end_ = false;
};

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
    int64_t count = 0;
    int64_t start = 0;
    for (bool primary = true;; primary = false) {
        // A unit said to run past the end of the file ends the walk; some
        // streams cannot even seek there.
        if (fseeko(file, start, SEEK_SET) != 0) {
            if (primary) ThrowReadError();
            break;
        }
        TFitsBlockReader reader(file);
        std::optional<TFitsBlock> block = reader.Next();
        if (!block) break;
        if (!primary) {
            // Whatever follows the last unit is no HDU.
            const std::string_view text(block->data(), kFitsBlockSize);
            if (!text.starts_with("XTEN") || text[8] != '=') break;
            bool compressed = false;
            if (FitsIsImageExtensionBlock(*block, compressed)) ++count;
        }
        THduSizeCards cards;
        int64_t headerBlocks = 1;
        while (!cards.Take(*block)) {
            if (++headerBlocks > kFitsMaxHeaderBlocks || !(block = reader.Next())) break;
        }
        int64_t dataBytes = 0;
        if (!cards.EndSeen() || !cards.DataBytes(primary, dataBytes)) break;
        const int64_t dataBlocks = dataBytes / kFitsBlockBytes + (dataBytes % kFitsBlockBytes != 0);
        // Whole blocks of a data unit near 2^63 bytes pass the 64-bit range.
        int64_t unitBytes = 0;
        if (__builtin_mul_overflow(headerBlocks + dataBlocks, kFitsBlockBytes, &unitBytes) ||
            __builtin_add_overflow(start, unitBytes, &start))
            break;
    }
    fseeko(file, 0, SEEK_END);
    return static_cast<int32_t>(std::min<int64_t>(count, std::numeric_limits<int32_t>::max()));
}

} // namespace ov
