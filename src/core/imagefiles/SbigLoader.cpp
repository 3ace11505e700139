// SBIG frames: a 2048-byte text header naming the format version and the
// size, then the rows, top row first, plain or compressed row by row.

#include "imagefiles/LegacyCameraFormats.h"

#include "base/image/TAImage.h"
#include "imagefiles/BinaryReads.h"
#include "imagefiles/FilePromise.h"
#include "imagefiles/FitsPlaneReader.h"
#include "imagefiles/ImaFiles.h"
#include "platform/FileServices.h"
#include "vcl/Rounding.h"
#include "vcl/TextHelpers.h"
#include "vcl/Utf8.h"

#include <charconv>
#include <string>
#include <vector>

namespace ov {

namespace {

// Both the size of the text block read first and the offset at which the row data begins in the
// size check.
constexpr size_t kHeaderBytes = 2048;

// Every line of the header as a COMMENT card: the text up to the later of
// its first CR and first LF is cut off and its trailing blanks and control
// characters go; text after the last line break is dropped.
void AddHeaderComments(std::string_view text, TAImage& image)
{
    // Each pass removes at least the break itself, so the loop ends. With "A\r\nB\r\n" the first
    // pass finds CR at 1 and LF at 2 and cuts after 2, so a two-character break yields one card,
    // not an extra empty one.
    for (;;) {
        const size_t cr = text.find('\r');
        const size_t lf = text.find('\n');
        if (cr == std::string_view::npos && lf == std::string_view::npos) return;
        const size_t end = cr == std::string_view::npos   ? lf
                           : lf == std::string_view::npos ? cr
                                                          : std::max(cr, lf);
        image.Header.AddComment(Utf8FromUtf8OrLatin1(TrimRightText(text.substr(0, end + 1))));
        text.remove_prefix(end + 1);
    }
}

// Needs the image already resized and the stream just behind the header. Rows are stored top first
// and the top row is Height - 1, hence the downward count. Each row starts with a little-endian
// 16-bit length that does not count itself; a short read or a row that does not decode throws,
// leaving the rows done so far in the image.
void ReadCompressedRows(std::FILE* file, TAImage& image)
{
    const int32_t width = image.Width();
    std::vector<uint8_t> row;
    for (int32_t y = image.Height() - 1; y >= 0; --y) {
        uint8_t word[2];
        if (!ReadExact(file, word, 2)) ThrowFileReadError();
        const uint16_t length = GetLittleEndian16(word);
        row.resize(length);
        if (!ReadExact(file, row.data(), length) ||
            !SbigDecodeRow(row.data(), length, width, image.Main->PixelPtr(0, y)))
            ThrowFileReadError();
    }
}

} // namespace

char HeaderNumberChar(char ch)
{
    return (ch >= '0' && ch <= '9') || ch == '+' || ch == '-' || ch == '.' || ch == 'E' || ch == 'e' ? ch : 0;
}

// Start counts from 1, and values below 1 mean the beginning. Everything before the first digit or
// sign is skipped, so " = 765" gives 765. The whole run of number characters must parse: "12-3"
// gives the default, not 12.
double HeaderReadNumber(std::string_view text, int32_t start, double defaultValue)
{
    size_t i = start > 1 ? static_cast<size_t>(start - 1) : 0;
    while (i < text.size() && !(text[i] >= '0' && text[i] <= '9') && text[i] != '+' && text[i] != '-')
        ++i;
    if (i >= text.size()) return defaultValue;
    size_t end = i;
    while (end < text.size() && HeaderNumberChar(text[end]) != 0)
        ++end;
    std::string_view run = text.substr(i, end - i);
    // from_chars takes no plus sign; a second sign is no number either.
    if (run.starts_with('+')) run.remove_prefix(1);
    if (run.empty() || run.front() == '+' || (run.front() == '-' && text[i] == '+')) return defaultValue;
    double value = 0.0;
    const auto [ptr, ec] = std::from_chars(run.data(), run.data() + run.size(), value);
    return ec == std::errc() && ptr == run.data() + run.size() ? value : defaultValue;
}

// A row of at least two bytes a pixel is plain 16-bit samples; a shorter one is coded as
// differences. For width 4, 8 bytes are plain and 5 to 7 can be coded. Pixels must have room for
// width samples, and may be partly written when the result is false. Surplus bytes are ignored.
bool SbigDecodeRow(const uint8_t* bytes, size_t length, int32_t width, float* pixels)
{
    const auto w = static_cast<size_t>(width);
    if (length >= 2 * w) {
        for (size_t x = 0; x < w; ++x)
            pixels[x] = GetLittleEndian16(bytes + 2 * x);
        return true;
    }
    if (length < 2) return false;
    uint16_t value = GetLittleEndian16(bytes);
    pixels[0] = value;
    size_t at = 2;
    for (size_t x = 1; x < w; ++x) {
        if (at >= length) return false;
        const uint8_t step = bytes[at++];
        // 0x80 is no difference but announces a full 16-bit sample, for jumps a signed byte cannot
        // express.
        if (step == 0x80) {
            if (at + 2 > length) return false;
            value = GetLittleEndian16(bytes + at);
            at += 2;
        } else {
            // Steps above 0x80 are negative: from 1000, 0xFE gives 1000 + 254 - 256 = 998. The
            // cast wraps the sum to 16 bits.
            value = static_cast<uint16_t>(value + step - (step > 0x80 ? 256 : 0));
        }
        pixels[x] = value;
    }
    return true;
}

void LoadSBIG(const std::string& fileName, int32_t, vcl::TBitmap*, TAImage& image)
{
    const platform::TFilePtr file = platform::OpenRegularFileStream(fileName);
    std::string text(kHeaderBytes, '\0');
    if (file == nullptr || !ReadExact(file.get(), text.data(), text.size())) return;
    const std::string lower = LowerCaseAscii(text);
    const size_t version = lower.find("file_version");
    const size_t widthAt = lower.find("width");
    const size_t heightAt = lower.find("height");
    if (version == std::string::npos || version >= 100 || widthAt == std::string::npos ||
        heightAt == std::string::npos)
        return;
    // The word counts only near the start of the header, so a later mention does not switch the
    // decoder.
    const size_t compressedAt = lower.find("compressed");
    const bool compressed = compressedAt != std::string::npos && compressedAt < 49;
    // The find position counts from 0 and the reader from 1, so adding 6 starts just behind the
    // five letters of "width"; 7 does the same for "height". A missing number becomes 0 and ends
    // the load below without a status.
    const int32_t width = RoundClamped(HeaderReadNumber(lower, static_cast<int32_t>(widthAt) + 6, 0.0));
    const int32_t height = RoundClamped(HeaderReadNumber(lower, static_cast<int32_t>(heightAt) + 7, 0.0));
    if (width <= 0 || height <= 0) return;
    if (width > TAImage::kMaxSide || height > TAImage::kMaxSide) {
        image.AddLoadStatus(kStatusNotLoaded | kStatusTooLarge);
        return;
    }

    // Each coded row holds its length word, its first pixel and a byte for
    // every further one at least.
    const int64_t rowBytes = compressed ? 2 + int64_t{width} + 1 : 2 * int64_t{width};
    // Checked before Resize, so a header claiming more rows than the file can hold reserves no
    // image. At width 765 a row needs at least 768 bytes coded or 1530 plain; the product is
    // 64-bit.
    if (!FileHolds(FileSizeOf(file.get()), kHeaderBytes, rowBytes * height)) {
        image.AddLoadStatus(kStatusNotLoaded);
        return;
    }
    image.Resize(width, height, false);
    image.Header.SetImageFormat(width, height, 16, false);
    // Takes the text as read, not the lower-case copy made for searching, so the cards keep their
    // capitals.
    AddHeaderComments(text, image);
    if (compressed) {
        ReadCompressedRows(file.get(), image);
    } else {
        FitsReadPlaneTopDown(file.get(), *image.Main, kSampleUInt16, false);
    }
    image.AddLoadStatus(kStatusLoaded);
}

} // namespace ov
