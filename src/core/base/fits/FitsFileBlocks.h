#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <optional>
#include <span>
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

// Reads a FITS file block by block from where it stands, many blocks per
// read of the file: searching a large file passes over millions of blocks.
//
//   TFitsBlockReader reader(file);
//   while (const std::optional<TFitsBlock> block = reader.Next()) ...;
//   reader.SeekAfterLastBlock();
class TFitsBlockReader
{
public:
    explicit TFitsBlockReader(std::FILE* file);

    // The next whole block, valid until the next call; nothing at the end of
    // the file, a block cut short by the end counting as none. A NUL byte ends the text of a block: it
    // and every byte after it read as blanks, so the cards after it read as
    // blank. A read error of the file raises EOrvetica("File read error").
    std::optional<TFitsBlock> Next();
    // Puts the file just after the last block Next gave (or where it stood
    // at the start), undoing the reading ahead; Next goes on from there.
    // Nothing for a file that cannot seek.
    void SeekAfterLastBlock();

private:
    std::FILE* file_;
    long long start_;
    int64_t blocksGiven_ = 0;
    std::vector<char> buffer_;
    size_t next_ = 0;
    size_t filled_ = 0;
    bool atEnd_ = false;
};

// The block starts an image extension: "XTEN" at bytes 0-3, "=" at byte 8,
// and either the letters "IMA" at bytes 11-13 (XTENSION= 'IMAGE'), or
// "ZIMAGE  =", in any case, beginning anywhere from byte 20 to byte 2791 (a
// tile-compressed image in a binary table; Compressed is then set). The text
// of the block ends at its first NUL byte. Compressed is reset first.
bool FitsIsImageExtensionBlock(TFitsBlock block, bool& compressed);

// The number of image extensions of the file (FitsIsImageExtensionBlock
// being the test), those without data included. The file is walked HDU by
// HDU from its start: each header is read to its END card and its data unit
// passed over by the size its cards give (BITPIX, NAXISn, PCOUNT, GCOUNT), so
// data that happen to look like a header are never counted and the data are
// never read. The walk ends at the end of the file, at anything that is not an
// extension header, and at a header without END or with impossible sizes. The
// file is left at its end. A read error raises EOrvetica.
int32_t FitsCountImageHDUs(std::FILE* file);

} // namespace ov
