/*
 * Steps through the headers of a FITS file and counts its image extensions without reading pixel
 * data. TFitsHduWalker reads a header block by block and hands each block to TFitsDataUnitCards,
 * which keeps the cards that give the size of the data unit. Once END has been seen, the next call
 * to Next turns that size into a number of blocks to jump. Positions are block numbers relative to
 * where the walk began, and the seek itself waits until a block is read. FitsCountImageHDUs
 * applies the image test to the first block of each header after the primary.
 */
#include "base/fits/FitsFileBlocks.h"

#include "base/fits/TFitsStrings.h"
#include "vcl/EOrvetica.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

namespace ov {

namespace {

constexpr std::string_view kCompressedMark = "ZIMAGE  =";
constexpr size_t kFirstMarkByte = 20;
// The mark must end within the first 2800 bytes.
constexpr size_t kLastMarkByte = 2800 - kCompressedMark.size();

constexpr int64_t kFitsBlockBytes = static_cast<int64_t>(kFitsBlockSize);
// Axes a FITS header may give.
constexpr int64_t kMaxAxes = 999;

char UpperAscii(char c)
{
    return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
}

// The caller keeps at + 9 within the text, as no bound is checked here.
bool MarkAt(std::string_view text, size_t at)
{
    for (size_t i = 0; i < kCompressedMark.size(); ++i)
        if (UpperAscii(text[at + i]) != kCompressedMark[i]) return false;
    return true;
}

[[noreturn]] void ThrowReadError()
{
    throw EOrvetica("File read error");
}

// A whole number within the int64 range from column 10 on.
bool ReadInteger(std::string_view card, int64_t& value)
{
    double x = 0.0;
    // NaN fails the comparison with its own floor, and the limit of 2^63 rejects infinities and
    // keeps the cast defined. On failure the caller's value is left as it was.
    if (!FitsParseNumber(card, x, 10) || x != std::floor(x) || std::fabs(x) >= 9223372036854775808.0)
        return false;
    value = static_cast<int64_t>(x);
    return true;
}

bool StartsExtension(TFitsBlock block)
{
    return std::string_view(block.data(), 4) == "XTEN" && block[8] == '=';
}

} // namespace

bool TFitsDataUnitCards::Take(TFitsBlock block)
{
    for (size_t i = 0; i < kFitsCardsPerBlock && !end_; ++i)
        TakeCard(std::string_view(block.data() + i * kFitsCardSize, kFitsCardSize));
    return end_;
}

bool TFitsDataUnitCards::DataBytes(bool primary, int64_t& bytes) const
{
    // With BITPIX -32, NAXIS 2 and axes of 100 and 50, samples is 5000 and bytes 20000. Negating
    // BITPIX cannot overflow, because ReadInteger never yields -2^63.
    if (!bitpix_ || !naxis_ || *naxis_ < 0 || *naxis_ > kMaxAxes || pcount_ < 0 || gcount_ < 0) return false;
    const int64_t sampleBytes = (*bitpix_ < 0 ? -*bitpix_ : *bitpix_) / 8;
    int64_t samples = 0;
    if (*naxis_ > 0) {
        // Axis cards missing at the end leave the vector short; one missing in between left a -1,
        // which the loop rejects.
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

void TFitsDataUnitCards::TakeCard(std::string_view card)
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
        // PCOUNT and GCOUNT have defaults, so an unreadable card must be marked with -1 for
        // DataBytes to refuse it. BITPIX and NAXIS need no mark, being empty until read.
        if (!ReadInteger(card, pcount_)) pcount_ = -1;
    } else if (key == "GCOUNT  ") {
        if (!ReadInteger(card, gcount_)) gcount_ = -1;
    } else if (key.starts_with("NAXIS")) {
        // The axis number comes from the key: "NAXIS12 " gives 1, then 1 x 10 + 2 = 12, stored in
        // axes_[11]. Axis cards may come in any order, even before NAXIS.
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

TFitsHduWalker::TFitsHduWalker(std::FILE* file) : file_(file), start_(ftello(file)) {}

std::optional<TFitsBlock> TFitsHduWalker::Next()
{
    if (ended_) return std::nullopt;
    // The data unit is passed over only when another block is asked for, so InPrimary and
    // BlockNumber still describe the block given last. END is tested before the block limit, so a
    // header may end in its last permitted block.
    if (cards_.EndSeen()) {
        if (!PassDataUnit()) return End();
    } else if (headerBlocks_ == kFitsMaxHeaderBlocks) {
        return End();
    }
    if (!ReadBlock()) return End();
    ++headerBlocks_;
    lastBlock_ = nextBlock_;
    if (AtHeaderStart() && !InPrimary() && !StartsExtension(block_)) return End();
    cards_.Take(block_);
    return TFitsBlock(block_);
}

bool TFitsHduWalker::PassDataUnit()
{
    int64_t bytes = 0;
    if (!cards_.DataBytes(InPrimary(), bytes)) return false;
    // Data units are padded to whole blocks, so a remainder adds one: 20000 bytes take 6 + 1 = 7
    // blocks, 5760 bytes take 2.
    const int64_t blocks = bytes / kFitsBlockBytes + (bytes % kFitsBlockBytes != 0);
    if (__builtin_add_overflow(nextBlock_, blocks, &nextBlock_)) return false;
    // Cards left from the previous header would make END appear seen already and mix its axes into
    // the next size.
    cards_ = TFitsDataUnitCards();
    headerBlocks_ = 0;
    ++hdu_;
    return true;
}

bool TFitsHduWalker::ReadBlock()
{
    // Consecutive header blocks are read without a seek; one is needed only after a data unit was
    // passed over or the position was lost.
    if (fileBlock_ != nextBlock_) {
        // A unit said to run past what an offset can hold ends the walk, as
        // does one past the end of a file that cannot be sought beyond.
        long long offset = 0;
        if (start_ < 0 || __builtin_mul_overflow(nextBlock_, kFitsBlockBytes, &offset) ||
            __builtin_add_overflow(offset, start_, &offset) || fseeko(file_, offset, SEEK_SET) != 0)
            return false;
        fileBlock_ = nextBlock_;
    }
    // Seeking beyond the end of a file can succeed, in which case the missing data show up here as
    // a short read.
    const size_t got = std::fread(block_.data(), 1, block_.size(), file_);
    if (got < block_.size()) {
        if (std::ferror(file_)) ThrowReadError();
        // Where the file stands is no longer a block boundary.
        fileBlock_ = -1;
        return false;
    }
    if (void* nul = std::memchr(block_.data(), '\0', block_.size()))
        std::memset(nul, ' ', static_cast<size_t>(block_.data() + block_.size() - static_cast<char*>(nul)));
    ++fileBlock_;
    ++nextBlock_;
    return true;
}

std::optional<TFitsBlock> TFitsHduWalker::End()
{
    ended_ = true;
    return std::nullopt;
}

void TFitsHduWalker::SeekAfterLastBlock()
{
    if (start_ < 0) return;
    // The seek is made even when fileBlock_ already matches, because a copy of the walker shares
    // the file and may have moved it, as happens when LoadFromFitsFile counts the remaining
    // images.
    fseeko(file_, start_ + lastBlock_ * kFitsBlockBytes, SEEK_SET);
    fileBlock_ = lastBlock_;
}

bool FitsIsImageExtensionBlock(TFitsBlock block, bool& compressed)
{
    compressed = false;
    const std::string_view text(block.data(), strnlen(block.data(), block.size()));
    if (!text.starts_with("XTEN") || text.size() <= 8 || text[8] != '=') return false;
    if (text.substr(11, 3) == "IMA") return true;
    if (text.size() < kCompressedMark.size()) return false;
    // The size check above keeps this subtraction from wrapping. The search length last + 1 - at
    // lets a match begin at last but no later, so MarkAt stays within the text.
    const size_t last = std::min(kLastMarkByte, text.size() - kCompressedMark.size());
    // Only where the mark's first letter stands, in either case: every
    // header passed over in a search is looked at.
    for (const char first : {'Z', 'z'}) {
        for (size_t at = kFirstMarkByte; at <= last; ++at) {
            const void* found = std::memchr(text.data() + at, first, last + 1 - at);
            if (found == nullptr) break;
            at = static_cast<size_t>(static_cast<const char*>(found) - text.data());
            if (MarkAt(text, at)) {
                compressed = true;
                return true;
            }
        }
    }
    return false;
}

int64_t FitsCountImageHDUs(TFitsHduWalker& walker)
{
    int64_t count = 0;
    while (const std::optional<TFitsBlock> block = walker.Next()) {
        bool compressed = false;
        if (walker.AtHeaderStart() && !walker.InPrimary() && FitsIsImageExtensionBlock(*block, compressed))
            ++count;
    }
    return count;
}

int32_t FitsCountImageHDUs(std::FILE* file)
{
    // The rewind must come before the walker is built, since its constructor takes the current
    // position as the start.
    if (fseeko(file, 0, SEEK_SET) != 0) ThrowReadError();
    TFitsHduWalker walker(file);
    const int64_t count = FitsCountImageHDUs(walker);
    fseeko(file, 0, SEEK_END);
    return static_cast<int32_t>(std::min<int64_t>(count, std::numeric_limits<int32_t>::max()));
}

} // namespace ov
