// The fixed-layout legacy formats: PIC, ST4, PIX (whole or in parts), CCD,
// IMG and headerless 16-bit frames.

#include "imagefiles/LegacyCameraFormats.h"

#include "base/FileNameHelpers.h"
#include "base/image/TAImage.h"
#include "imagefiles/BinaryReads.h"
#include "imagefiles/FilePromise.h"
#include "imagefiles/FitsPlaneReader.h"
#include "imagefiles/ImaFiles.h"
#include "platform/FileServices.h"
#include "vcl/Format.h"
#include "vcl/TextHelpers.h"
#include "vcl/Utf8.h"

#include <array>
#include <cctype>
#include <span>
#include <string>

namespace ov {

namespace {

// The frame of the small cameras of the ST4 era.
constexpr int32_t kSmallWidth = 192;
constexpr int32_t kSmallHeight = 165;

// A mono image of the size with its format cards.
void MakeMono(TAImage& image, int32_t width, int32_t height, int32_t bitpix)
{
    image.Resize(width, height, false);
    image.Header.SetImageFormat(width, height, bitpix, false);
}

// The frame from Offset, stored top row first as these cameras do.
void ReadTopDownAt(std::FILE* file, int64_t offset, TAImage& image, int32_t sampleType)
{
    // Seeks from the start of the file, so whatever was read before has no effect on where the
    // rows are taken from.
    if (!SeekTo(file, offset)) ThrowFileReadError();
    FitsReadPlaneTopDown(file, *image.Main, sampleType, false);
}

void AddTextComment(const uint8_t* bytes, size_t n, TAImage& image)
{
    image.Header.AddComment(Utf8FromUtf8OrLatin1(TextUpToNul(bytes, n)));
}

// Raw 16-bit pixels (top row first) read in parts into the storage of Main,
// then turned into floats and the right way up; a part is {file, offset in
// that file, bytes}. The storage holds 4 bytes a pixel and starts as zeros
// (Fill(0)), so a part not read stays 0.
struct TRawPart
{
    std::FILE* File;
    int64_t Offset;
    int64_t Bytes;
};

// The parts are laid end to end in the order given. The callers' byte counts add up to 2 bytes a
// pixel, for example 61236 + 61236 + 60480 = 2 x 378 x 242, so they fill the first half of the
// storage.
void ReadRawParts(std::span<const TRawPart> parts, TAImage& image)
{
    image.Fill(0.0f);
    auto* storage = reinterpret_cast<uint8_t*>(image.Main->Data);
    int64_t place = 0;
    for (const TRawPart& part : parts) {
        // A part without a file is skipped, but its bytes still count in place, so the parts after
        // it keep their rows.
        if (part.File != nullptr &&
            !ReadExactAt(part.File, part.Offset, storage + place, static_cast<size_t>(part.Bytes)))
            ThrowFileReadError();
        place += part.Bytes;
    }
    // The conversion works on the whole plane within the same storage, so it has to wait until the
    // last part has been read.
    image.Main->ConvertUInt16(false);
    image.FlipVertical(false, false);
}

// The name with its last character replaced by Ch, in the case the name had.
std::string SiblingName(const std::string& fileName, char ch)
{
    // The name must not be empty. Only its last character decides the case: "M31.PA" with 'b'
    // gives "M31.PB", while a digit stays as it is.
    std::string name = fileName;
    const bool upper = std::isupper(static_cast<unsigned char>(name.back())) != 0;
    name.back() = upper ? static_cast<char>(std::toupper(static_cast<unsigned char>(ch))) : ch;
    return name;
}

struct TSizeRule
{
    int64_t FileSize;
    int32_t Width;
    int32_t Height;
};

// Each size is exactly 2 x Width x Height, such as 2 x 376 x 290 = 218080, which leaves no room
// for a header. The sizes must stay distinct, as the first match is taken.
constexpr TSizeRule kHeaderlessSizes[] = {
    {218080, 376, 290}, {872320, 752, 580}, {165000, 330, 250}, {660000, 660, 500},
    {261120, 510, 256}, {295800, 510, 290}, {522240, 510, 512},
};

// --- IMG ---

constexpr int64_t kImgSizeNarrow = 128566;
constexpr int64_t kImgSizeWide = 192566;
// Where the first part starts. The later parts of layout A start at the same distance past
// multiples of 64000: 64528 and 128528.
constexpr int64_t kImgPixels = 528;

// Layout B: a header of variable length, read field after field; false when
// the file ends inside it. The file is left at the pixels.
bool ReadImgHeaderB(std::FILE* file, int32_t& width, int32_t& height)
{
    uint8_t b[64];
    auto skip = [&](long n) { return fseeko(file, n, SEEK_CUR) == 0; };
    // Each optional field is skipped only when the value just read asks for it. Width and height
    // are at bytes 10 and 12, or 6 later when the first value is above 10.
    if (!ReadExact(file, b, 2) || (GetLittleEndian16(b) > 10 && !skip(6)) || !skip(8) ||
        !ReadExact(file, b, 4))
        return false;
    width = GetLittleEndian16(b);
    height = GetLittleEndian16(b + 2);
    // Without optional fields the pixels start at byte 122, with all three at 140. fseeko may move
    // past the end of the file without failing, so the caller still has to compare the position
    // reached with the file size.
    if (!skip(14) || !ReadExact(file, b, 2) || (GetLittleEndian16(b) == 2 && !skip(4)) || !skip(62) ||
        !ReadExact(file, b, 1) || (b[0] != 0 && !skip(8)) || !skip(29))
        return false;
    return true;
}

// Size must be one of the two layout A sizes, since anything but the wide one is taken as narrow.
void LoadImgLayoutA(std::FILE* file, int64_t size, TAImage& image)
{
    const bool wide = size == kImgSizeWide;
    MakeMono(image, wide ? 378 : 252, 242, 16);
    uint8_t head[16];
    uint8_t tail[28];
    if (!ReadExactAt(file, 0, head, sizeof head) || !ReadExactAt(file, size - 28, tail, sizeof tail))
        ThrowFileReadError();
    const double exposure = GetLittleEndian16(head + 4) * GetLittleEndian16(head + 6) / 1000.0;
    // The cast brings back the sign: a stored 65436 becomes -100 and gives -10.0 degrees.
    const double temperature = static_cast<int16_t>(GetLittleEndian16(head + 14)) / 10.0;
    // The six bytes after the leading 16-bit value are printed with each pair swapped: d[1] before
    // d[0], and so on.
    const uint8_t* d = tail + 2;
    image.Header.AddComment(
        vcl::Format("%3.3fs %3.1f\u00b0 %d/%d/%d %d:%d:%d.%d ",
                    {exposure, temperature, GetLittleEndian16(tail), d[1], d[0], d[3], d[2], d[5], d[4]}) +
        Utf8FromUtf8OrLatin1(TextUpToNul(tail + 8, 20)));
    if (wide) {
        // Parts end on whole rows of 756 bytes: 81 + 81 + 80 = 242 rows.
        const TRawPart parts[] = {{file, kImgPixels, 61236}, {file, 64528, 61236}, {file, 128528, 60480}};
        ReadRawParts(parts, image);
    } else {
        // Rows are 504 bytes here: 125 + 117 = 242 of them.
        const TRawPart parts[] = {{file, kImgPixels, 63000}, {file, 64528, 58968}};
        ReadRawParts(parts, image);
    }
}

} // namespace

// A wrong extension or a file that cannot be opened returns with no status bit set, as in the
// other loaders here. Bad dimensions or too few bytes set kStatusNotLoaded, and a failed read
// throws.
void LoadPIC(const std::string& fileName, int32_t, vcl::TBitmap*, TAImage& image)
{
    if (LowerCaseFileExt(fileName) != ".pic") return;
    const platform::TFilePtr file = platform::OpenRegularFileStream(fileName);
    if (file == nullptr) return;
    uint8_t head[290];
    if (!ReadExact(file.get(), head, sizeof head)) ThrowFileReadError();
    const int32_t width = GetLittleEndian16(head + 68);
    const int32_t height = GetLittleEndian16(head + 70);
    if (width == 0 || height == 0 || width > TAImage::kMaxSide || height > TAImage::kMaxSide) {
        image.AddLoadStatus(kStatusNotLoaded | kStatusTooLarge);
        return;
    }
    // Checked before MakeMono, so a short file never gets an image allocated for it.
    if (!FileHolds(FileSizeOf(file.get()), sizeof head, 2 * int64_t{width} * height)) {
        image.AddLoadStatus(kStatusNotLoaded);
        return;
    }
    MakeMono(image, width, height, 16);
    // A date field whose first digit was lost to a NUL ("\0 1/05/1997").
    if (head[130] == 0 && head[132] == '/') head[130] = '0';
    AddTextComment(head + 94, 24, image);
    // Needs the repair of head[130] above, or the text would end at its first byte.
    AddTextComment(head + 130, 80, image);
    AddTextComment(head + 210, 80, image);
    // The pixels follow the 290 header bytes directly. Unlike the other loaders here, this one
    // does not read them as top row first.
    FitsReadPlaneFile(file.get(), *image.Main, kSampleUInt16, false);
    image.AddLoadStatus(kStatusLoaded);
}

void LoadST4(const std::string& fileName, int32_t, vcl::TBitmap*, TAImage& image)
{
    const std::string ext = LowerCaseFileExt(fileName);
    if (ext != ".sbi" && ext != ".08b" && ext != ".st4") return;
    const platform::TFilePtr file = platform::OpenRegularFileStream(fileName);
    if (file == nullptr) return;
    const int64_t size = FileSizeOf(file.get());
    // 31680 is 192 x 165 pixels of one byte; the longer file has 192 bytes more, which hold the
    // two texts.
    if (size != 31680 && size != 31872) return;
    MakeMono(image, kSmallWidth, kSmallHeight, 8);
    ReadTopDownAt(file.get(), 0, image, kSampleUInt8);
    if (size == 31872) {
        for (const int64_t at : {31681, 31764}) {
            uint8_t text[80];
            if (!ReadExactAt(file.get(), at, text, sizeof text)) ThrowFileReadError();
            const std::string comment = TextUpToNul(text, sizeof text);
            if (!TrimText(comment).empty()) image.Header.AddComment(Utf8FromUtf8OrLatin1(comment));
        }
    }
    image.AddLoadStatus(kStatusLoaded);
}

void LoadPIX(const std::string& fileName, int32_t, vcl::TBitmap*, TAImage& image)
{
    const std::string ext = LowerCaseFileExt(fileName);
    if (ext == ".pix") {
        const platform::TFilePtr file = platform::OpenRegularFileStream(fileName);
        if (file == nullptr) return;
        MakeMono(image, kSmallWidth, kSmallHeight, 16);
        ReadTopDownAt(file.get(), 7, image, kSampleUInt16);
    } else if (ext == ".p1" || ext == ".pa") {
        // Only the first part's extension starts a split load; the others are found through
        // SiblingName.
        const bool three = ext == ".p1";
        MakeMono(image, three ? 378 : 252, 242, 16);
        const std::array<int64_t, 3> sizes =
            three ? std::array<int64_t, 3>{61236, 61236, 60480} : std::array<int64_t, 3>{63000, 58968, 0};
        const char* letters = three ? "123" : "ab";
        // These own the open files while parts holds plain pointers to them, so they must live
        // until ReadRawParts returns.
        platform::TFilePtr files[3];
        TRawPart parts[3];
        const int32_t n = three ? 3 : 2;
        for (int32_t i = 0; i < n; ++i) {
            // A sibling that cannot be opened leaves a null file: its rows stay 0 and the rest
            // still loads.
            files[i] = platform::OpenRegularFileStream(SiblingName(fileName, letters[i]));
            parts[i] = {files[i].get(), 7, sizes[static_cast<size_t>(i)]};
        }
        ReadRawParts(std::span(parts, static_cast<size_t>(n)), image);
    } else {
        return;
    }
    image.AddLoadStatus(kStatusLoaded);
}

void LoadCCD(const std::string& fileName, int32_t, vcl::TBitmap*, TAImage& image)
{
    const std::string ext = LowerCaseFileExt(fileName);
    if (ext != ".ccd" && ext != ".lnx") return;
    const platform::TFilePtr file = platform::OpenRegularFileStream(fileName);
    if (file == nullptr) return;
    const int64_t size = FileSizeOf(file.get());
    // The pixels take 165 x 288 = 47520 bytes. Bytes after them are ignored, and a file that ends
    // before them throws in the row loop.
    if (size < 47000 || size > 49000) return;
    MakeMono(image, kSmallWidth, kSmallHeight, 16);
    uint8_t row[288];
    // Counts down because the file begins with the top row and the image keeps row 0 at the
    // bottom.
    for (int32_t y = kSmallHeight - 1; y >= 0; --y) {
        if (!ReadExact(file.get(), row, sizeof row)) ThrowFileReadError();
        float* pixels = image.Main->PixelPtr(0, y);
        for (int32_t i = 0; i < kSmallWidth / 2; ++i) {
            // Three bytes hold two 12-bit pixels, and the middle one has the high bits of both.
            // Bytes 0x34 0xA2 0x56 give 0x234 = 564 and 0xA56 = 2646.
            const uint8_t* b = row + 3 * i;
            pixels[2 * i] = static_cast<float>(b[0] + 256 * (b[1] & 0x0F));
            pixels[2 * i + 1] = static_cast<float>(b[2] + 256 * (b[1] >> 4));
        }
    }
    image.AddLoadStatus(kStatusLoaded);
}

void LoadIMG(const std::string& fileName, int32_t, vcl::TBitmap*, TAImage& image)
{
    if (LowerCaseFileExt(fileName) != ".img") return;
    const platform::TFilePtr file = platform::OpenRegularFileStream(fileName);
    if (file == nullptr) return;
    const int64_t size = FileSizeOf(file.get());
    // Only these two exact sizes mean layout A; any other size is tried as layout B.
    if (size == kImgSizeNarrow || size == kImgSizeWide) {
        LoadImgLayoutA(file.get(), size, image);
    } else {
        int32_t width = 0;
        int32_t height = 0;
        if (!ReadImgHeaderB(file.get(), width, height) || width < 1 || height < 1 || width > 9999 ||
            height > 9999)
            return;
        // The header's length varies, so the position it left the file at is where the pixels
        // start.
        if (!FileHolds(size, ftello(file.get()), 2 * int64_t{width} * height)) {
            image.AddLoadStatus(kStatusNotLoaded);
            return;
        }
        MakeMono(image, width, height, 16);
        FitsReadPlaneTopDown(file.get(), *image.Main, kSampleUInt16, false);
    }
    image.AddLoadStatus(kStatusLoaded);
}

void LoadRaw16BySize(const std::string& fileName, int32_t, vcl::TBitmap*, TAImage& image)
{
    // There is no extension check: the size alone decides, and a size not in the table leaves the
    // image untouched.
    const int64_t size = platform::FileSizeByName(fileName);
    for (const TSizeRule& rule : kHeaderlessSizes) {
        if (rule.FileSize != size) continue;
        const platform::TFilePtr file = platform::OpenRegularFileStream(fileName);
        if (file == nullptr) return;
        MakeMono(image, rule.Width, rule.Height, 16);
        ReadTopDownAt(file.get(), 0, image, kSampleUInt16);
        image.AddLoadStatus(kStatusLoaded);
        return;
    }
}

} // namespace ov
