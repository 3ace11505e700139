/*
 * Gathers picture layout and header text from TIFF directories, in a TIFF file or inside a JPEG,
 * and text lines from CRW heaps. TiffReadExif locates the TIFF header, lets TExifWalk follow the
 * chain of EXIF pointers, and calls Finish last, because the layout figures need entries from the
 * whole walk. CrwReadInfo checks the file head and hands the root heap to TCrwWalk, which descends
 * into nested heaps. Both walks write into a result owned by the caller, so what was found before
 * a failure stays. A failed read ends a TIFF directory quietly, whereas the CRW walk throws and
 * CrwReadInfo catches.
 */
#include "imagefiles/TiffExif.h"

#include "imagefiles/BinaryReads.h"
#include "platform/FileServices.h"
#include "vcl/Format.h"
#include "vcl/TextHelpers.h"
#include "vcl/Utf8.h"

#include <algorithm>
#include <cstring>
#include <set>
#include <vector>

namespace ov {

namespace {

constexpr int32_t kTypeByte = 1;
constexpr int32_t kTypeAscii = 2;
constexpr int32_t kTypeShort = 3;
constexpr int32_t kTypeLong = 4;

constexpr uint16_t kTagWidth = 256;
constexpr uint16_t kTagHeight = 257;
constexpr uint16_t kTagBitsPerSample = 258;
constexpr uint16_t kTagCompression = 259;
constexpr uint16_t kTagImageDescription = 270;
constexpr uint16_t kTagStripOffsets = 273;
constexpr uint16_t kTagSamplesPerPixel = 277;
constexpr uint16_t kTagStripByteCounts = 279;
constexpr uint16_t kTagPlanarConfiguration = 284;
constexpr uint16_t kTagDateTime = 306;
constexpr uint16_t kTagSampleFormat = 339;
constexpr uint16_t kTagExposureTime = 33434;
constexpr uint16_t kTagExifIfd = 34665;
constexpr uint16_t kTagDateTimeOriginal = 36867;
constexpr uint16_t kTagDateTimeDigitized = 36868;

// Entries past this number in one directory are ignored, so a damaged count cannot prolong the
// walk.
constexpr int32_t kMaxEntries = 100;
constexpr int32_t kMaxDescription = 20000;
constexpr int32_t kMaxTextLine = 79;
// Strip tables longer than this are left to FreeImage's reader.
constexpr uint32_t kMaxStrips = 1u << 20;

constexpr uint8_t kTiffLittle[4] = {'I', 'I', 42, 0};
constexpr uint8_t kTiffBig[4] = {'M', 'M', 0, 42};

// A text of a file made one header line: its control characters, line
// breaks among them, become blanks, so that no text of a file can start a
// line (a keyword card) of its own.
std::string OneLine(std::string_view text)
{
    std::string line(text);
    // The cast matters: where char is signed, bytes from 128 up would be negative, count as below
    // 32 and be blanked, which would destroy accented letters.
    for (char& c : line)
        if (static_cast<unsigned char>(c) < 32 || c == 127) c = ' ';
    return Utf8FromUtf8OrLatin1(TrimText(line));
}

bool IsTiffHeader(const uint8_t* p)
{
    return std::memcmp(p, kTiffLittle, 4) == 0 || std::memcmp(p, kTiffBig, 4) == 0;
}

// A directory entry as read, numbers in the machine's order.
struct TEntry
{
    uint16_t Tag = 0;
    int32_t Type = 0;
    uint32_t Count = 0;
    // Still in the file's byte order, unlike the other members: it holds either the value itself
    // or the offset of the value, and TiffReadValue or Word decodes it.
    uint8_t Field[4] = {};
};

// An array entry kept for after the walk (strip offsets and byte counts).
struct TArrayEntry
{
    bool Present = false;
    TEntry Entry;
};

// State of one walk over the directories of a file. Offsets in the file count from base_, the
// position of the TIFF header, and not from the start of the file. Entries of a later directory
// replace the figures of an earlier one, while text lines accumulate in info_, which must outlive
// the walk.
class TExifWalk
{
public:
    TExifWalk(std::FILE* file, int64_t base, bool bigEndian, TTiffInfo& info)
        : file_(file), base_(base), bigEndian_(bigEndian), info_(info)
    {
    }

    // Reads the directory at Offset; the EXIF pointer it holds, 0 for none.
    uint32_t ReadDirectory(uint32_t offset);
    // The layout figures once the walk is done.
    void Finish();

private:
    uint16_t Word(const uint8_t* p) const { return bigEndian_ ? GetBigEndian16(p) : GetLittleEndian16(p); }
    uint32_t Long(const uint8_t* p) const
    {
        uint32_t v = GetLittleEndian32(p);
        if (bigEndian_) SwapBytes32InPlace(v);
        return v;
    }
    // Bytes at Offset from the base; false when the file ends first.
    bool ReadAt(uint32_t offset, void* buffer, size_t n) const
    {
        return ReadExactAt(file_, base_ + offset, buffer, n);
    }
    bool ReadWordAt(uint32_t offset, uint32_t& value) const;
    bool ReadLongAt(uint32_t offset, uint32_t& value) const;
    // False when a value the entry points to cannot be read.
    bool TakeEntry(TEntry entry, uint32_t& exifPointer);
    bool TakeText(const TEntry& entry, uint32_t offset);
    bool TakeExposure(uint32_t offset);
    void AddLine(const std::string& line);
    // Element I of a SHORT or LONG array entry.
    bool ArrayElement(const TEntry& entry, uint32_t i, uint32_t& value) const;
    int64_t ContiguousStripBytes() const;

    std::FILE* file_;
    int64_t base_;
    bool bigEndian_;
    TTiffInfo& info_;
    int32_t bitsPerSample_ = 0;
    int32_t samplesPerPixel_ = 0;
    TArrayEntry stripOffsets_;
    TArrayEntry stripByteCounts_;
};

bool TExifWalk::ReadWordAt(uint32_t offset, uint32_t& value) const
{
    uint8_t bytes[2];
    if (!ReadAt(offset, bytes, 2)) return false;
    value = Word(bytes);
    return true;
}

bool TExifWalk::ReadLongAt(uint32_t offset, uint32_t& value) const
{
    uint8_t bytes[4];
    if (!ReadAt(offset, bytes, 4)) return false;
    value = Long(bytes);
    return true;
}

// A directory is a 16-bit count followed by 12-byte entries: tag, type, count and a four-byte
// field. With the directory at 8, entry 3 lies at 8 + 2 + 36 = 46. The first entry that cannot be
// read or taken ends the directory, but an EXIF pointer found before it is still returned.
uint32_t TExifWalk::ReadDirectory(uint32_t offset)
{
    uint32_t exifPointer = 0;
    uint32_t count = 0;
    if (!ReadWordAt(offset, count)) return 0;
    count = std::min<uint32_t>(count, kMaxEntries);
    for (uint32_t i = 0; i < count; ++i) {
        uint8_t raw[12];
        if (!ReadAt(offset + 2 + 12 * i, raw, sizeof raw)) break;
        TEntry entry;
        entry.Tag = Word(raw);
        entry.Type = Word(raw + 2);
        entry.Count = Long(raw + 4);
        std::memcpy(entry.Field, raw + 8, 4);
        if (!TakeEntry(entry, exifPointer)) break;
    }
    return exifPointer;
}

// The entry is a copy because some cases change its Type before decoding. The type left after the
// switch also decides whether the entry is taken as text, so unlisted ASCII tags end up as COMMENT
// lines.
bool TExifWalk::TakeEntry(TEntry entry, uint32_t& exifPointer)
{
    switch (entry.Tag) {
    case kTagWidth:
        // The limit keeps a LONG above INT32_MAX from turning into a negative width.
        info_.Width = static_cast<int32_t>(
            std::min<uint32_t>(TiffReadValue(entry.Field, entry.Type, bigEndian_), INT32_MAX));
        break;
    case kTagHeight:
        info_.Height = static_cast<int32_t>(
            std::min<uint32_t>(TiffReadValue(entry.Field, entry.Type, bigEndian_), INT32_MAX));
        break;
    case kTagBitsPerSample:
    case kTagSampleFormat: {
        // Three 16-bit values need six bytes and do not fit the field, which then holds their
        // offset; only the first value is read there. For 8, 8, 8 this gives 8, and Finish makes
        // 24 bits of it.
        if (entry.Count > 2) entry.Type = kTypeLong;
        uint32_t value = TiffReadValue(entry.Field, entry.Type, bigEndian_);
        if (entry.Count >= 3 && !ReadWordAt(value, value)) return false;
        // Both are 16-bit fields; a LONG value says nothing more.
        (entry.Tag == kTagBitsPerSample ? bitsPerSample_ : info_.SampleFormat) =
            static_cast<int32_t>(std::min<uint32_t>(value, 0xFFFF));
        break;
    }
    case kTagCompression:
        info_.Compression = Word(entry.Field);
        break;
    case kTagImageDescription:
        // A count above 9 means that the field is an offset and that text[8] exists.
        if (entry.Type == kTypeAscii && entry.Count > 9) {
            std::string text(std::clamp<uint32_t>(entry.Count, 1, kMaxDescription), '\0');
            if (!ReadAt(TiffReadValue(entry.Field, entry.Type, bigEndian_), text.data(), text.size()))
                return false;
            // Matches a FITS header, which starts with "SIMPLE  =": characters 2 to 4 are MPL and
            // character 8 is the equals sign. Other descriptions are dropped.
            if (text.compare(2, 3, "MPL") == 0 && text[8] == '=')
                info_.FitsText = Utf8FromUtf8OrLatin1(text.substr(0, text.find('\0')));
        }
        // Returns here so that the description does not also become a COMMENT line below.
        return true;
    case kTagStripOffsets: {
        stripOffsets_ = {true, entry};
        uint32_t first = 0;
        // The first strip is looked up at once, since ContiguousStripBytes measures the strips
        // from DataOffset. An entry that is neither SHORT nor LONG ends the directory.
        if (!ArrayElement(entry, 0, first)) return false;
        info_.DataOffset = first;
        break;
    }
    case kTagStripByteCounts:
        stripByteCounts_ = {true, entry};
        break;
    case kTagSamplesPerPixel:
        samplesPerPixel_ = Word(entry.Field);
        break;
    case kTagPlanarConfiguration:
        info_.PlanarConfiguration = Word(entry.Field);
        break;
    case kTagExposureTime:
        // The field is the offset of a numerator and denominator pair. TiffReadValue does not swap
        // bytes for types it does not know, so without LONG the offset would be wrong in a
        // big-endian file.
        entry.Type = kTypeLong;
        if (!TakeExposure(TiffReadValue(entry.Field, entry.Type, bigEndian_))) return false;
        break;
    case kTagExifIfd:
        entry.Type = kTypeLong;
        exifPointer = TiffReadValue(entry.Field, entry.Type, bigEndian_);
        break;
    default:
        break;
    }
    // Texts of up to four bytes sit in the field itself and are not taken.
    if (entry.Type == kTypeAscii && entry.Count > 4)
        return TakeText(entry, TiffReadValue(entry.Field, entry.Type, bigEndian_));
    return true;
}

bool TExifWalk::TakeExposure(uint32_t offset)
{
    uint32_t numerator = 0;
    uint32_t denominator = 0;
    if (!ReadLongAt(offset, numerator) || !ReadLongAt(offset + 4, denominator)) return false;
    // A zero denominator leaves the numerator as the exposure. The floor of 0.001 keeps short
    // times from printing as zero: 1/250 gives 0.004, while 1/8000 gives 0.001.
    double exposure = denominator > 0 ? static_cast<double>(numerator) / denominator : numerator;
    exposure = std::max(exposure, 0.001);
    // Ten characters of keyword and a value padded to 20 end in column 30, where FITS fixed format
    // ends its numbers.
    info_.InfoText += "\r\nEXPOSURE= " + vcl::Format("%20s", {vcl::FormatFloat("####0.000", exposure)});
    return true;
}

bool TExifWalk::TakeText(const TEntry& entry, uint32_t offset)
{
    std::string text(std::min<uint32_t>(entry.Count, kMaxTextLine), '\0');
    if (!ReadAt(offset, text.data(), text.size())) return false;
    // The digitizing time is skipped only after the read, so an unreadable one still ends the
    // directory.
    if (text[0] == '\0' || entry.Tag == kTagDateTimeDigitized) return true;
    text = OneLine(text.substr(0, text.find('\0')));
    if (text.empty()) return true;
    // The file writes YYYY:MM:DD hh:mm:ss; replacing characters 4, 7 and 10 gives
    // YYYY-MM-DDThh:mm:ss. The length check keeps index 10 inside the text, and a shorter date
    // becomes a COMMENT.
    if ((entry.Tag == kTagDateTime || entry.Tag == kTagDateTimeOriginal) && text.size() >= 11) {
        text[4] = '-';
        text[7] = '-';
        text[10] = 'T';
        AddLine("DATE-OBS= '" + text + "'");
    } else {
        AddLine("COMMENT " + text);
    }
    return true;
}

void TExifWalk::AddLine(const std::string& line)
{
    if (!info_.InfoText.empty()) info_.InfoText += "\r\n";
    info_.InfoText += line;
}

bool TExifWalk::ArrayElement(const TEntry& entry, uint32_t i, uint32_t& value) const
{
    const uint32_t size = entry.Type == kTypeShort ? 2 : 4;
    if (entry.Type != kTypeShort && entry.Type != kTypeLong) return false;
    // Up to four bytes, one LONG or two SHORTs, are stored in the field itself. The 64-bit product
    // keeps a huge count from wrapping round to a small size. The index is not checked against
    // Count here, so callers must keep it in range.
    if (static_cast<uint64_t>(entry.Count) * size <= 4) {
        value = size == 2 ? Word(entry.Field + 2 * i) : Long(entry.Field);
        return true;
    }
    // A longer array lies elsewhere: element 2 of three SHORTs is 4 bytes past the offset in the
    // field.
    const uint32_t at = Long(entry.Field) + size * i;
    return size == 2 ? ReadWordAt(at, value) : ReadLongAt(at, value);
}

// Sum of the strip sizes when each strip starts where the previous one ends, otherwise -1. Offsets
// 8, 108 and 208 with sizes 100, 100 and 50 give 250; a second offset of 112 gives -1.
int64_t TExifWalk::ContiguousStripBytes() const
{
    const TEntry& offsets = stripOffsets_.Entry;
    if (!stripOffsets_.Present || offsets.Count == 0 || offsets.Count > kMaxStrips) return -1;
    if (!stripByteCounts_.Present) {
        // Without byte counts a single strip runs to the end of the file.
        if (offsets.Count != 1) return -1;
        const int64_t size = FileSizeOf(file_);
        // A file of 1000 bytes with base 0 and data at 200 gives 800; data starting at or past the
        // end gives -1.
        return size > base_ + info_.DataOffset ? size - base_ - info_.DataOffset : -1;
    }
    const TEntry& counts = stripByteCounts_.Entry;
    if (counts.Count != offsets.Count) return -1;
    int64_t total = 0;
    for (uint32_t i = 0; i < offsets.Count; ++i) {
        uint32_t offset = 0;
        uint32_t bytes = 0;
        if (!ArrayElement(offsets, i, offset) || !ArrayElement(counts, i, bytes)) return -1;
        if (offset != info_.DataOffset + total) return -1;
        total += bytes;
    }
    return total;
}

void TExifWalk::Finish()
{
    info_.ContiguousBytes = ContiguousStripBytes();
    // Three samples count together, so 8 bits each become 24; any other number of samples reports
    // the depth of one sample.
    info_.Bits = samplesPerPixel_ == 3 ? bitsPerSample_ * 3 : bitsPerSample_;
    // Replaces whatever compression code the file gave, so this has to come after the walk.
    if (samplesPerPixel_ == 2 || samplesPerPixel_ == 4) info_.Compression = 99;
}

// --- CRW ---

constexpr uint16_t kCrwDateTime = 0x180E;
constexpr uint16_t kCrwMakeModel = 0x080A;
constexpr uint16_t kCrwText = 0x0815;
constexpr int32_t kCrwTextBytes = 64;
// A heap table claiming more entries than this is treated as empty, not cut short.
constexpr uint32_t kMaxCrwCount = 500;

// State shared by all nested heaps of one walk. Visited holds the heap starts already read, so
// heaps that point at each other cannot loop, and Entries is one budget for the whole walk.
// InfoText refers to the caller's string, so its lines survive a throw.
struct TCrwWalk
{
    std::FILE* File;
    std::string& InfoText;
    std::set<int64_t> Visited;
    int32_t Entries = 0;

    void ReadHeap(int64_t start, int64_t length, int32_t depth);
    uint32_t Long(int64_t at) const
    {
        uint8_t bytes[4];
        if (!ReadExactAt(File, at, bytes, 4)) ThrowFileReadError();
        return GetLittleEndian32(bytes);
    }
    std::string Line(uint16_t tag, int64_t data, uint32_t size) const;
};

// Text for one entry, or an empty string when the tag is not wanted or its text is blank; a failed
// read throws.
std::string TCrwWalk::Line(uint16_t tag, int64_t data, uint32_t size) const
{
    if (tag == kCrwDateTime) {
        // The day number of the Unix epoch in Delphi's date count. The stored seconds become days:
        // 43200 gives 25569.5, noon of that first day.
        constexpr double kUnixEpoch = 25569.0;
        return "DATE-OBS= '" +
               vcl::FormatDateTime("yyyy-mm-dd'T'hh:nn:ss", Long(data) / 86400.0 + kUnixEpoch) + "'";
    }
    if (tag != kCrwMakeModel && tag != kCrwText) return {};
    uint8_t bytes[kCrwTextBytes] = {};
    const size_t n = std::min<uint32_t>(size, kCrwTextBytes);
    if (!ReadExactAt(File, data, bytes, n)) ThrowFileReadError();
    // Kept as read, because its length locates the second text; OneLine may change the length.
    const std::string first = TextUpToNul(bytes, n);
    const std::string text = OneLine(first);
    if (text.empty()) return {};
    std::string line = "COMMENT " + text;
    // The maker's name is followed by the model's.
    if (tag == kCrwMakeModel && first.size() + 1 < n) {
        // After a first text of 3 bytes and its NUL, the second starts at byte 4 and may use the n
        // - 4 bytes left.
        const std::string second = OneLine(TextUpToNul(bytes + first.size() + 1, n - first.size() - 1));
        if (!second.empty()) line += "\r\nCOMMENT " + second;
    }
    return line;
}

void TCrwWalk::ReadHeap(int64_t start, int64_t length, int32_t depth)
{
    // The table's position is in the last four bytes, so a shorter heap cannot be read.
    if (depth > kMaxCrwDepth || length < 4 || !Visited.insert(start).second) return;
    // The table offset counts from the heap's start. With start 26 and length 1000 it is read at
    // 1022, and a value of 900 puts the table at 926.
    const int64_t table = start + Long(start + length - 4);
    uint8_t word[2];
    if (!ReadExactAt(File, table, word, 2)) ThrowFileReadError();
    uint32_t count = GetLittleEndian16(word);
    if (count > kMaxCrwCount) count = 0;
    for (uint32_t i = 0; i < count && Entries < kMaxCrwEntries; ++i, ++Entries) {
        uint8_t raw[10];
        if (!ReadExactAt(File, table + 2 + 10 * static_cast<int64_t>(i), raw, sizeof raw))
            ThrowFileReadError();
        const uint16_t tag = GetLittleEndian16(raw);
        const uint32_t size = GetLittleEndian32(raw + 2);
        // Data offsets count from the start of this heap, not from the file or the parent heap.
        const int64_t data = start + GetLittleEndian32(raw + 6);
        const std::string line = Line(tag, data, size);
        if (!line.empty()) {
            if (!InfoText.empty()) InfoText += "\r\n";
            InfoText += line;
        }
        // The high byte tells nested heaps apart: 0x300A masks to 0x3000, and its data is then
        // read as a heap of that size.
        const uint16_t kind = tag & 0xFF00;
        if (kind == 0x2800 || kind == 0x3000) ReadHeap(data, size, depth + 1);
    }
}

} // namespace

void SwapBytes32InPlace(uint32_t& value)
{
    value = __builtin_bswap32(value);
}

void SwapBytes16InPlace(uint16_t& value)
{
    value = __builtin_bswap16(value);
}

// Decodes the field by type. A SHORT occupies the first two bytes, so a big-endian one is in the
// upper half after the swap: bytes 01 00 00 00 give 0x01000000, then 256. Types not listed come
// back in little-endian order even when bigEndian is set, so callers set LONG first for offsets of
// other types.
uint32_t TiffReadValue(const uint8_t field[4], int32_t type, bool bigEndian)
{
    uint32_t value = GetLittleEndian32(field);
    switch (type) {
    case kTypeByte:
        return value & 0xFF;
    case kTypeShort:
        if (!bigEndian) return value & 0xFFFF;
        SwapBytes32InPlace(value);
        return value >> 16;
    case kTypeAscii:
    case kTypeLong:
        if (bigEndian) SwapBytes32InPlace(value);
        return value;
    default:
        return value;
    }
}

// Position of the TIFF header inside a JPEG, or -1. Normally it is 12: two bytes of start marker,
// four of segment marker and length, and six of "Exif" with two NULs.
int64_t ExifFindInJpeg(std::FILE* file)
{
    uint8_t head[16];
    if (ReadExactAt(file, 0, head, sizeof head) && std::memcmp(head + 6, "Exif", 4) == 0 &&
        IsTiffHeader(head + 12))
        return 12;
    constexpr uint8_t kLittle[8] = {'I', 'I', 42, 0, 8, 0, 0, 0};
    constexpr uint8_t kBig[8] = {'M', 'M', 0, 42, 0, 0, 0, 8};
    // The search also demands a first directory at offset 8, which makes a chance match in other
    // data less likely. A block that cannot be read in full ends it, and p stops at 248 so that
    // eight bytes remain.
    for (int64_t i = 0; i < 16; ++i) {
        const int64_t start = i == 0 ? 0 : i * 256 - 16;
        uint8_t block[256];
        if (!ReadExactAt(file, start, block, sizeof block)) break;
        for (int32_t p = 0; p <= 248; ++p)
            if (std::memcmp(block + p, kLittle, 8) == 0 || std::memcmp(block + p, kBig, 8) == 0)
                return start + p;
    }
    return -1;
}

TTiffInfo TiffReadExif(const std::string& fileName)
{
    TTiffInfo info;
    const platform::TFilePtr file = platform::OpenRegularFileStream(fileName);
    if (file == nullptr) return info;
    uint8_t header[8];
    int64_t base = 0;
    if (!ReadExactAt(file.get(), 0, header, 4) || !IsTiffHeader(header)) {
        base = ExifFindInJpeg(file.get());
        // Position 0 counts as not found, since a header there was already tested above.
        if (base <= 0 || !ReadExactAt(file.get(), base, header, 4)) return info;
    }
    if (!ReadExactAt(file.get(), base + 4, header + 4, 4)) return info;
    info.BigEndian = header[0] == 'M';
    TExifWalk walk(file.get(), base, info.BigEndian, info);
    std::set<uint32_t> visited;
    uint32_t offset = TiffReadValue(header + 4, kTypeLong, info.BigEndian);
    // Only EXIF pointers are followed, not the link to a next directory. The walk ends on a zero
    // pointer, an offset seen before, or the directory limit.
    for (int32_t n = 0; n < kMaxTiffDirectories && offset > 0 && visited.insert(offset).second; ++n)
        offset = walk.ReadDirectory(offset);
    walk.Finish();
    return info;
}

std::string CrwReadInfo(const std::string& fileName)
{
    std::string infoText;
    const platform::TFilePtr file = platform::OpenRegularFileStream(fileName);
    if (file == nullptr) return infoText;
    uint8_t head[10];
    const int64_t size = FileSizeOf(file.get());
    if (!ReadExactAt(file.get(), 0, head, sizeof head) || head[0] != 'I' || head[1] != 'I' ||
        std::memcmp(head + 6, "HEAP", 4) != 0)
        return infoText;
    const int64_t headerLength = GetLittleEndian32(head + 2);
    // A header as long as the file passes, but leaves a heap of length 0, which ReadHeap ignores.
    if (headerLength > size) return infoText;
    // A damaged heap ends the walk by an exception; the lines already appended to infoText are
    // still returned.
    try {
        CrwReadHeap(file.get(), headerLength, size - headerLength, infoText);
    } catch (const std::exception&) {
    }
    return infoText;
}

// Each call starts with no visited heaps and a fresh entry budget, appends to infoText, and lets
// read errors reach the caller.
void CrwReadHeap(std::FILE* file, int64_t start, int64_t length, std::string& infoText)
{
    TCrwWalk walk{file, infoText, {}, 0};
    walk.ReadHeap(start, length, 0);
}

} // namespace ov
