#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

namespace ov {

// A FITS file is a run of 2880-byte blocks; a header block holds 36 cards of
// 80 bytes.
inline constexpr size_t kFitsBlockSize = 2880;
inline constexpr size_t kFitsCardSize = 80;
inline constexpr size_t kFitsCardsPerBlock = kFitsBlockSize / kFitsCardSize;
// No real header comes near this many blocks; a longer one is taken for
// garbage, which also bounds the memory and the reading a hostile file costs.
inline constexpr int64_t kFitsMaxHeaderBlocks = 200;

using TFitsBlock = std::span<const char, kFitsBlockSize>;

// The cards of one header that size its data unit, taken block by block up
// to its END card.
class TFitsDataUnitCards
{
public:
    // Reads the block's cards; true once the END card was seen.
    bool Take(TFitsBlock block);
    bool EndSeen() const { return end_; }
    // |BITPIX| / 8 x GCOUNT x (PCOUNT + NAXIS1 x ... x NAXISn), the product
    // taken as 0 without axes and starting at NAXIS2 for the random groups of
    // a primary header; false for missing or impossible cards and for sizes
    // beyond 64 bits.
    bool DataBytes(bool primary, int64_t& bytes) const;

private:
    void TakeCard(std::string_view card);

    std::optional<int64_t> bitpix_;
    std::optional<int64_t> naxis_;
    std::vector<int64_t> axes_;
    int64_t pcount_ = 0;
    int64_t gcount_ = 1;
    bool groups_ = false;
    bool end_ = false;
};

// Walks a FITS file from header to header, starting where the file stands
// with the primary header. The blocks of each header are given one by one;
// once a header's END card has passed, its data unit is passed over by the
// size its cards declare (TFitsDataUnitCards), without being read. So data
// that happen to look like a header are never taken for one, and a file of
// gigabytes costs a few blocks per header. The file must be able to seek.
//
//   TFitsHduWalker walker(file);
//   while (const std::optional<TFitsBlock> block = walker.Next())
//       if (walker.AtHeaderStart() && !walker.InPrimary()) ...; // an extension begins
//   walker.SeekAfterLastBlock();
class TFitsHduWalker
{
public:
    explicit TFitsHduWalker(std::FILE* file);

    // The next block of the header being read, or the first block of the next
    // header; valid until the next call. A NUL byte ends the text of a block:
    // it and every byte after it read as blanks. Nothing once the walk has
    // ended: at the end of the file (a block cut short counting as none), at
    // a header after the primary that does not begin with "XTEN" and "=" in
    // byte 8 (what follows the last HDU), after kFitsMaxHeaderBlocks blocks of
    // one header without END, and at a data unit whose size the cards do not
    // give or that ends beyond the end of the file. A read error of the file
    // raises EOrvetica("File read error").
    std::optional<TFitsBlock> Next();
    // The block given last is the first of its header.
    bool AtHeaderStart() const { return headerBlocks_ == 1; }
    // The block given last belongs to the primary header.
    bool InPrimary() const { return hdu_ == 0; }
    // The number of the block given last, counting the block where the walk
    // began as 1: it ends BlockNumber() x 2880 bytes after that place.
    int64_t BlockNumber() const { return lastBlock_; }
    // Puts the file just after the block given last (or where it stood at the
    // start), wherever it was moved since.
    void SeekAfterLastBlock();

private:
    // Passes over the data unit of the header just read; false when that ends
    // the walk.
    bool PassDataUnit();
    bool ReadBlock();
    std::optional<TFitsBlock> End();

    std::FILE* file_;
    long long start_;
    std::array<char, kFitsBlockSize> block_;
    TFitsDataUnitCards cards_;
    // Blocks counted from where the walk began.
    int64_t nextBlock_ = 0;
    int64_t fileBlock_ = 0;
    int64_t lastBlock_ = 0;
    int64_t hdu_ = 0;
    int64_t headerBlocks_ = 0;
    bool ended_ = false;
};

// The block starts an image extension: "XTEN" at bytes 0-3, "=" at byte 8,
// and either the letters "IMA" at bytes 11-13 (XTENSION= 'IMAGE'), or
// "ZIMAGE  =", in any case, beginning anywhere from byte 20 to byte 2791 (a
// tile-compressed image in a binary table; Compressed is then set). The text
// of the block ends at its first NUL byte. Compressed is reset first.
bool FitsIsImageExtensionBlock(TFitsBlock block, bool& compressed);

// The number of image extensions of the file (FitsIsImageExtensionBlock on
// the first block of each header being the test), those without data
// included, found by walking the file from its start with TFitsHduWalker:
// data that happen to look like a header are never counted and the data are
// never read. The file is left at its end. A read error raises EOrvetica.
int32_t FitsCountImageHDUs(std::FILE* file);
// The same for the headers Walker gives from here on, to the end of its walk.
int64_t FitsCountImageHDUs(TFitsHduWalker& walker);

} // namespace ov
