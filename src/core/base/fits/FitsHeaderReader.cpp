// Finding the header of an image in a FITS file: the primary header, or the
// header of an image extension merged into it when the primary holds no data.

#include "base/fits/FitsFileBlocks.h"
#include "base/fits/TFitsStrings.h"

#include "vcl/Rounding.h"
#include "vcl/Utf8.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <string_view>

namespace ov {

namespace {

// Only the fixed-format zero marks a header without data.
constexpr std::string_view kNaxisZero = "NAXIS   =                    0";
constexpr std::string_view kNaxis1Zero = "NAXIS1  =                    0";
constexpr size_t kAxisCardsPerBlock = 10;

bool IsEndCard(std::string_view card)
{
    return card.starts_with("END ");
}

// Reading one header card by card, block by block.
class THeaderScan
{
public:
    THeaderScan(std::vector<std::string>& lines, int32_t imageIndex) : lines_(lines), remaining_(imageIndex)
    {
    }

    // Takes the block with this number (from 1), StartsImage when it begins
    // an image extension's header. True when reading stops, Ok then telling
    // whether a complete header was taken.
    bool Take(TFitsBlock block, int64_t blockNumber, bool startsImage, bool& ok);
    // The file ended before the header was complete; true when the primary
    // header, without data, is what the file gives.
    bool EndOfFile(int64_t& blockCount);

    bool UsingExtension() const { return usingExtension_; }

private:
    void ReadContinuation(TFitsBlock block, int64_t blockNumber);
    // True when the block held the END card of a header with data.
    bool ReadHeaderBlock(TFitsBlock block, int64_t blockNumber);
    void TakeExtension();

    std::vector<std::string>& lines_;
    int64_t remaining_;
    bool searching_ = false;
    bool usingExtension_ = false;
    bool endSeen_ = false;
    bool lastBlank_ = false;
    // Where the primary header ended, for a file that gives no image.
    bool primaryComplete_ = false;
    size_t primaryLines_ = 0;
    int64_t primaryBlocks_ = 0;
    // Where the lines of the extension being read begin.
    size_t extensionLine_ = 0;
};

bool THeaderScan::Take(TFitsBlock block, int64_t blockNumber, bool startsImage, bool& ok)
{
    ok = false;
    if (searching_) {
        if (startsImage) {
            if (--remaining_ <= 0) TakeExtension();
        } else if (!endSeen_) {
            ReadContinuation(block, blockNumber);
        }
        if (searching_) return false;
    }
    ok = ReadHeaderBlock(block, blockNumber);
    return ok;
}

void THeaderScan::TakeExtension()
{
    // An extension taken before and found to hold no data would otherwise
    // leave its cards ahead of the image's own.
    if (usingExtension_) lines_.resize(extensionLine_);
    searching_ = false;
    usingExtension_ = true;
    lastBlank_ = false;
    extensionLine_ = lines_.size();
}

void THeaderScan::ReadContinuation(TFitsBlock block, int64_t blockNumber)
{
    for (size_t i = 0; i < kFitsCardsPerBlock; ++i) {
        const std::string_view card(block.data() + i * kFitsCardSize, kFitsCardSize);
        if (IsEndCard(card)) {
            endSeen_ = true;
            if (!usingExtension_) {
                primaryComplete_ = true;
                primaryLines_ = lines_.size();
                primaryBlocks_ = blockNumber;
            }
            return;
        }
        const std::string_view text = TrimRightText(card);
        if (!text.empty()) lines_.push_back(Utf8FromLatin1(text));
    }
}

bool THeaderScan::ReadHeaderBlock(TFitsBlock block, int64_t blockNumber)
{
    for (size_t i = 0; i < kFitsCardsPerBlock; ++i) {
        const std::string_view card(block.data() + i * kFitsCardSize, kFitsCardSize);
        const std::string_view text = TrimRightText(card);
        if (text.empty()) {
            if (!lastBlank_) lines_.emplace_back();
            lastBlank_ = true;
            continue;
        }
        if (IsEndCard(card)) {
            lines_.emplace_back("END");
            endSeen_ = true;
            if (!usingExtension_) {
                primaryComplete_ = true;
                primaryLines_ = lines_.size();
                primaryBlocks_ = blockNumber;
            }
            return !searching_;
        }
        lines_.push_back(Utf8FromLatin1(text));
        lastBlank_ = false;
        if (i < kAxisCardsPerBlock && (text.starts_with(kNaxisZero) || text.starts_with(kNaxis1Zero)))
            searching_ = true;
    }
    return false;
}

bool THeaderScan::EndOfFile(int64_t& blockCount)
{
    if (!searching_ || !primaryComplete_) return false;
    lines_.resize(primaryLines_);
    if (lines_.empty() || !FitsIsEndCard(lines_.back())) lines_.emplace_back("END");
    blockCount = primaryBlocks_;
    return true;
}

int32_t ClampedCount(int64_t count)
{
    return static_cast<int32_t>(std::min<int64_t>(count, std::numeric_limits<int32_t>::max()));
}

bool ReadCount(const TFitsStrings& header, std::string_view keyword, int64_t& value)
{
    bool found = false;
    const double x = header.GetFloat(keyword, found);
    // 2^63 is the first double beyond the int64 range.
    if (std::fabs(x) >= 9223372036854775808.0) return false;
    value = RoundInt64(x);
    return true;
}

} // namespace

bool TFitsStrings::LoadFromFitsFile(std::FILE* file, int32_t imageIndex, int64_t& blockCount,
                                    bool& compressed)
{
    Clear();
    blockCount = 0;
    compressed = false;
    THeaderScan scan(lines_, imageIndex);
    TFitsHduWalker walker(file);
    bool ok = false;
    bool imageFound = true;
    int64_t imagesSeen = 0;
    for (;;) {
        const std::optional<TFitsBlock> block = walker.Next();
        if (!block) {
            ok = scan.EndOfFile(blockCount);
            imageFound = false;
            break;
        }
        blockCount = walker.BlockNumber();
        // Only a header can start an extension: the walk passes over the
        // data units, whatever their bytes look like.
        bool image = false;
        if (walker.AtHeaderStart() && !walker.InPrimary()) {
            image = FitsIsImageExtensionBlock(*block, compressed);
            imagesSeen += image;
        }
        if (scan.Take(*block, blockCount, image, ok)) break;
    }
    if (!ok) {
        Clear();
        blockCount = 1;
        compressed = false;
    } else {
        // A file saved from one image of several holds that image alone.
        DeleteKey("OVIM_CNT");
        if (!imageFound) {
            compressed = false;
        } else if (scan.UsingExtension()) {
            // The images are counted on from the one taken, as the image
            // count of MakePrimaryHeader would count them from the start.
            if (MergeExtensionHeader()) {
                TFitsHduWalker rest = walker;
                SetImageKeys(imageIndex <= 1 ? ClampedCount(imagesSeen + FitsCountImageHDUs(rest)) : 0,
                             imageIndex);
            }
            if (compressed) DeleteCompressionKeys();
        }
    }
    walker.SeekAfterLastBlock();
    return ok;
}

void TFitsStrings::MakePrimaryHeader(std::FILE* file, int32_t imageIndex)
{
    if (MergeExtensionHeader()) SetImageKeys(imageIndex <= 1 ? FitsCountImageHDUs(file) : 0, imageIndex);
}

bool TFitsStrings::MergeExtensionHeader()
{
    int32_t x = FindKey("XTENSION");
    if (x < 0) return false;
    bool found = false;
    const bool noAxes = GetFloat("NAXIS", found) == 0.0;
    const double width = GetFloat("NAXIS1", found);
    if (!noAxes && !(found && width <= 0.0)) return false;

    // Only the primary's structural cards stand before XTENSION.
    const int32_t bitpix = FindKey("BITPIX");
    if (bitpix >= 0 && bitpix <= 4 && bitpix < x) Delete(bitpix);
    const int32_t naxis = FindKey("NAXIS");
    if (naxis >= 0 && naxis < FindKey("XTENSION")) Delete(naxis);
    // The primary's scaling describes its own (absent) data: kept, it would
    // scale the extension's pixels where the extension gives none.
    for (const char* key : {"BZERO", "BSCALE", "BLANK"}) {
        const int32_t i = FindKey(key);
        if (i >= 0 && i < FindKey("XTENSION")) Delete(i);
    }
    x = FindKey("XTENSION");
    std::rotate(lines_.begin(), lines_.begin() + x, lines_.end());
    for (const char* key : {"XTENSION", "EXTEND", "GCOUNT", "PCOUNT", "SIMPLE"})
        DeleteKey(key);
    Insert(0, "SIMPLE  =                    T");
    DeleteEmptyLines();
    CloseWithEnd();
    return true;
}

void TFitsStrings::SetImageKeys(int32_t imageCount, int32_t imageIndex)
{
    if (imageIndex <= 1 && imageCount > 1) SetInteger("OVIM_CNT", imageCount, true);
    SetInteger("OVIM_IDX", std::max(imageIndex, 1), true);
}

void TFitsStrings::DeleteCompressionKeys()
{
    for (const char* key :
         {"ZSIMPLE",  "ZIMAGE",   "ZEXTEND", "ZTILE1",   "ZTILE2",  "ZTILE3",  "TTYPE1", "TFORM1",
          "TFIELDS",  "ZNAME1",   "ZVAL1",   "ZNAME2",   "ZVAL2",   "ZNAME3",  "ZVAL3",  "ZHECKSUM",
          "ZDATASUM", "CHECKSUM", "DATASUM", "CHECKSUM", "DATASUM", "OVIM_IDX"})
        DeleteKey(key);
    static constexpr std::pair<const char*, const char*> kImageKeys[] = {{"ZNAXIS", "NAXIS"},
                                                                         {"ZNAXIS1", "NAXIS1"},
                                                                         {"ZNAXIS2", "NAXIS2"},
                                                                         {"ZNAXIS3", "NAXIS3"},
                                                                         {"ZBITPIX", "BITPIX"}};
    for (const auto& [compressedKey, plainKey] : kImageKeys) {
        if (!HasKey(compressedKey)) continue;
        SetInteger(plainKey, GetInteger(compressedKey), true);
        DeleteKey(compressedKey);
    }
    RenameKey("ZCMPTYPE", "ORIG_CMP");
}

int64_t TFitsStrings::DataUnitSize(bool ignoreThirdAxis) const
{
    if (!HasKey("NAXIS")) return -1;
    int64_t width = 0, bitpix = 0;
    if (!ReadCount(*this, "NAXIS1", width) || !ReadCount(*this, "BITPIX", bitpix)) return -1;
    const int64_t sampleBytes = (bitpix < 0 ? -bitpix : bitpix) / 8;
    if (width <= 0 || sampleBytes <= 0) return 0;
    int64_t size = 0;
    if (__builtin_mul_overflow(width, sampleBytes, &size)) return -1;
    int64_t height = 0, depth = 0;
    if (!ReadCount(*this, "NAXIS2", height) || (!ignoreThirdAxis && !ReadCount(*this, "NAXIS3", depth)))
        return -1;
    if (height > 0 && __builtin_mul_overflow(size, height, &size)) return -1;
    if (depth > 0 && __builtin_mul_overflow(size, depth, &size)) return -1;
    if (HasKey("ZIMAGE") && HasKey("PCOUNT")) {
        int64_t heap = 0;
        if (!ReadCount(*this, "PCOUNT", heap) || heap < 0 || __builtin_add_overflow(size, heap, &size))
            return -1;
    }
    return size;
}

bool TFitsStrings::IsTopDown() const
{
    bool found = false;
    return SameTextIgnoringCase(TrimText(GetString("ROWORDER", found)), "TOP-DOWN");
}

int32_t TFitsStrings::ImageCount() const
{
    bool found = false;
    const double count = GetFloat("OVIM_CNT", found);
    return found ? RoundClamped(count) : 1;
}

} // namespace ov
