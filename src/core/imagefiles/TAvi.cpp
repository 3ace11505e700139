#include "imagefiles/TAvi.h"

#include "base/FileNameHelpers.h"
#include "base/image/TAImage.h"
#include "imagefiles/BinaryReads.h"
#include "imagefiles/FilePromise.h"
#include "imagefiles/ImaFiles.h"
#include "imagefiles/JpegMarkers.h"
#include "imagefiles/PictureLoaders.h"
#include "platform/FileServices.h"

#include <algorithm>
#include <bit>
#include <cstdlib>

namespace ov {

namespace {

constexpr uint32_t Fcc(const char (&s)[5])
{
    return static_cast<uint32_t>(s[0]) | static_cast<uint32_t>(s[1]) << 8 |
           static_cast<uint32_t>(s[2]) << 16 | static_cast<uint32_t>(s[3]) << 24;
}

constexpr uint32_t kRiff = Fcc("RIFF");
constexpr uint32_t kList = Fcc("LIST");
constexpr uint32_t kAvi = Fcc("AVI ");
constexpr uint32_t kAvix = Fcc("AVIX");
constexpr uint32_t kHdrl = Fcc("hdrl");
constexpr uint32_t kStrl = Fcc("strl");
constexpr uint32_t kMovi = Fcc("movi");
constexpr uint32_t kRec = Fcc("rec ");
constexpr uint32_t kAvih = Fcc("avih");
constexpr uint32_t kStrh = Fcc("strh");
constexpr uint32_t kStrf = Fcc("strf");
constexpr uint32_t kVids = Fcc("vids");

constexpr uint32_t kBiRgb = 0;
constexpr uint32_t kBiBitfields = 3;
constexpr uint32_t kY800 = Fcc("Y800");
constexpr uint32_t kY8 = Fcc("Y8  ");
constexpr uint32_t kGreyFcc = Fcc("GREY");
constexpr uint32_t kYuy2 = Fcc("YUY2");
constexpr uint32_t kI420 = Fcc("I420");
constexpr uint32_t kIyuv = Fcc("IYUV");
constexpr uint32_t kMjpg = Fcc("MJPG");
constexpr int32_t kInfoHeaderBytes = 40;
// A video format larger than this is no bitmap header with a colour table.
constexpr uint32_t kMaxFormatBytes = 65536;
// Lists nest no deeper than 'RIFF' > 'movi' > 'rec '.
constexpr int32_t kMaxListDepth = 4;
// Frames of one video: four million are more than a day at 30 frames a second.
constexpr size_t kMaxFrames = size_t{1} << 22;
// The colour table some decompressors put before true-colour pixels.
constexpr int32_t kGreyRampBytes = 1024;

bool IsGreyRamp(const uint8_t* p)
{
    for (uint32_t i = 0; i < 256; ++i)
        if (GetLittleEndian32(p + 4 * i) != i * 0x10101u) return false;
    return true;
}

// Channel bits under Mask widened to 8 bits by repeating them, as 5-bit
// channels become (v << 3) | (v >> 2).
uint8_t ExpandChannel(uint32_t value, uint32_t mask)
{
    if (mask == 0) return 0;
    const int32_t bits = std::popcount(mask);
    const uint32_t v = (value & mask) >> std::countr_zero(mask);
    if (bits >= 8) return static_cast<uint8_t>(v >> (bits - 8));
    uint32_t wide = 0;
    int32_t filled = 0;
    while (filled < 8) {
        wide = wide << bits | v;
        filled += bits;
    }
    return static_cast<uint8_t>(wide >> (filled - 8));
}

// How a stream's frames are stored: device-independent bitmaps, or camera
// pixels (grey, packed 4:2:2 or planar 4:2:0 YCbCr, JPEG pictures).
enum class TAviFrameKind
{
    Dib,
    Grey,
    Yuy2,
    I420,
    Jpeg,
    Unknown
};

// The fields of the video format's BITMAPINFOHEADER.
struct TDibFormat
{
    uint32_t HeaderBytes;
    int32_t Width;
    int32_t Height;
    int32_t Bits;
    uint32_t Compression;
    uint32_t ColorsUsed;

    explicit TDibFormat(const std::vector<uint8_t>& f)
        : HeaderBytes(GetLittleEndian32(f.data())),
          Width(static_cast<int32_t>(GetLittleEndian32(f.data() + 4))),
          Height(static_cast<int32_t>(GetLittleEndian32(f.data() + 8))),
          Bits(GetLittleEndian16(f.data() + 14)), Compression(GetLittleEndian32(f.data() + 16)),
          ColorsUsed(GetLittleEndian32(f.data() + 32))
    {
    }
    int64_t AbsWidth() const { return std::abs(static_cast<int64_t>(Width)); }
    int64_t AbsHeight() const { return std::abs(static_cast<int64_t>(Height)); }
    int64_t Stride() const { return (AbsWidth() * Bits + 31) / 32 * 4; }
    int64_t TightStride() const { return (AbsWidth() * Bits + 7) / 8; }
    TAviFrameKind Kind() const
    {
        switch (Compression) {
        case kBiRgb:
        case kBiBitfields:
            return TAviFrameKind::Dib;
        case kY800:
        case kY8:
        case kGreyFcc:
            return TAviFrameKind::Grey;
        case kYuy2:
            return TAviFrameKind::Yuy2;
        case kI420:
        case kIyuv:
            return TAviFrameKind::I420;
        case kMjpg:
            return TAviFrameKind::Jpeg;
        default:
            return TAviFrameKind::Unknown;
        }
    }
    // The bytes of one frame of camera pixels: the luma plane and its
    // chroma, rows unpadded; for a bitmap the padded rows.
    int64_t RawFrameBytes() const
    {
        const int64_t w = AbsWidth();
        const int64_t h = AbsHeight();
        switch (Kind()) {
        case TAviFrameKind::Grey:
            return w * h;
        case TAviFrameKind::Yuy2:
            return (w + 1) / 2 * 4 * h;
        case TAviFrameKind::I420:
            return w * h + 2 * ((w + 1) / 2) * ((h + 1) / 2);
        case TAviFrameKind::Jpeg:
            return 1;
        default:
            return TightStride() * h;
        }
    }
};

// What libjpeg may keep of a whole Motion JPEG frame while decoding it (the
// coefficients of a progressive frame, 128 bytes a block): a few megabytes
// and a few times the frame's own bytes. A small file must not make the
// program reserve gigabytes before its frame has shown that it decodes, and
// video frames are baseline, whose rows need no such buffer.
int64_t JpegWorkingMemory(size_t frameBytes)
{
    return (int64_t{8} << 20) + 4 * static_cast<int64_t>(frameBytes);
}

// The frame header (SOF) markers of the processes libjpeg decodes: baseline,
// extended and progressive, Huffman or arithmetic coded. Lossless and
// hierarchical frames it refuses.
bool IsDecodedFrameMarker(uint8_t marker)
{
    return marker == 0xC0 || marker == 0xC1 || marker == 0xC2 || marker == 0xC9 || marker == 0xCA;
}

// What a JPEG frame's headers define before its first scan.
struct TJpegTables
{
    bool Quant[4] = {};
    // [0] DC, [1] AC tables.
    bool Huffman[2][4] = {};
    struct TComponent
    {
        uint8_t Id;
        uint8_t QuantTable;
    };
    TComponent Components[4] = {};
    int32_t ComponentCount = 0;
    bool Frame = false;
    bool Arithmetic = false;
    bool Progressive = false;
    int64_t Width = 0;
    int64_t Height = 0;
};

bool ReadQuantTables(const uint8_t* p, size_t n, TJpegTables& t)
{
    while (n > 0) {
        const uint32_t precision = p[0] >> 4;
        const uint32_t slot = p[0] & 15;
        const size_t bytes = 1 + 64 * (precision + 1);
        if (precision > 1 || slot > 3 || n < bytes) return false;
        t.Quant[slot] = true;
        p += bytes;
        n -= bytes;
    }
    return true;
}

bool ReadHuffmanTables(const uint8_t* p, size_t n, TJpegTables& t)
{
    while (n > 0) {
        if (n < 17) return false;
        const uint32_t kind = p[0] >> 4;
        const uint32_t slot = p[0] & 15;
        size_t codes = 0;
        for (int32_t i = 1; i <= 16; ++i)
            codes += p[i];
        if (kind > 1 || slot > 3 || codes > 256 || n < 17 + codes) return false;
        t.Huffman[kind][slot] = true;
        p += 17 + codes;
        n -= 17 + codes;
    }
    return true;
}

bool ReadFrameHeader(uint8_t marker, const uint8_t* p, size_t n, TJpegTables& t)
{
    // One frame of 8-bit samples, of one to four components.
    if (t.Frame || !IsDecodedFrameMarker(marker) || n < 6 || p[0] != 8) return false;
    t.ComponentCount = p[5];
    if (t.ComponentCount < 1 || t.ComponentCount > 4 || n != 6 + 3 * static_cast<size_t>(t.ComponentCount))
        return false;
    for (int32_t i = 0; i < t.ComponentCount; ++i) {
        const uint8_t* c = p + 6 + 3 * i;
        const uint32_t h = c[1] >> 4;
        const uint32_t v = c[1] & 15;
        if (h < 1 || h > 4 || v < 1 || v > 4 || c[2] > 3) return false;
        t.Components[i] = {c[0], c[2]};
    }
    t.Height = GetBigEndian16(p + 1);
    t.Width = GetBigEndian16(p + 3);
    t.Frame = true;
    t.Arithmetic = marker >= 0xC9;
    t.Progressive = marker == 0xC2 || marker == 0xCA;
    return t.Width > 0 && t.Height > 0;
}

// A Huffman table a scan uses: defined by the frame, or one of the standard
// tables of slots 0 and 1 that libjpeg supplies for frames without them
// (Motion JPEG cameras leave them out).
bool HasHuffmanTable(const TJpegTables& t, int32_t kind, uint32_t slot)
{
    return slot <= 3 && (t.Huffman[kind][slot] || slot <= 1);
}

// The frame's first scan: a sequential frame's codes every coefficient of
// its components, a progressive frame's their DC coefficients, for the first
// time (AC bands and refinements follow it).
bool ScanCanDecode(const uint8_t* p, size_t n, const TJpegTables& t)
{
    if (!t.Frame || n < 1) return false;
    const size_t count = p[0];
    if (count < 1 || count > 4 || n != 4 + 2 * count) return false;
    const uint32_t first = p[1 + 2 * count];
    const uint32_t last = p[2 + 2 * count];
    const uint32_t approximation = p[3 + 2 * count];
    if (first != 0 || last != (t.Progressive ? 0 : 63) || approximation >> (t.Progressive ? 4 : 0) != 0)
        return false;
    const TJpegTables::TComponent* end = t.Components + t.ComponentCount;
    for (size_t i = 0; i < count; ++i) {
        const uint8_t id = p[1 + 2 * i];
        const auto* c =
            std::find_if(t.Components, end, [id](const TJpegTables::TComponent& x) { return x.Id == id; });
        if (c == end || !t.Quant[c->QuantTable]) return false;
        if (t.Arithmetic) continue;
        if (!HasHuffmanTable(t, 0, p[2 + 2 * i] >> 4)) return false;
        if (!t.Progressive && !HasHuffmanTable(t, 1, p[2 + 2 * i] & 15)) return false;
    }
    return true;
}

// The picture size of a JPEG frame whose headers, from its start up to its
// first scan, libjpeg can decode: a frame header of a process it decodes, the
// quantisation tables of the scan's components, their Huffman tables, and a
// start of scan naming components of the frame. False when anything is
// missing or malformed, or the bytes end before the scan.
bool JpegFrameSize(const uint8_t* bytes, size_t size, int64_t& width, int64_t& height)
{
    if (size < 4 || bytes[0] != 0xFF || bytes[1] != 0xD8) return false;
    TJpegTables tables;
    size_t pos = 2;
    const auto next = [&]() -> int32_t { return pos < size ? bytes[pos++] : -1; };
    for (;;) {
        const int32_t marker = NextJpegMarker(next);
        if (marker < 0 || marker == 0xD8 || marker == 0xD9) return false;
        if (JpegMarkerStandsAlone(marker)) continue;
        if (size - pos < 2) return false;
        const size_t length = GetBigEndian16(bytes + pos);
        if (length < 2 || length > size - pos) return false;
        const uint8_t* data = bytes + pos + 2;
        const size_t n = length - 2;
        bool read = true;
        if (marker == 0xDB) {
            read = ReadQuantTables(data, n, tables);
        } else if (marker == 0xC4) {
            read = ReadHuffmanTables(data, n, tables);
        } else if (marker == 0xDA) {
            if (!ScanCanDecode(data, n, tables)) return false;
            width = tables.Width;
            height = tables.Height;
            return true;
        } else if (marker >= 0xC0 && marker <= 0xCF && marker != 0xC8 && marker != 0xCC) {
            read = ReadFrameHeader(marker, data, n, tables);
        }
        if (!read) return false;
        pos += length;
    }
}

// A JPEG frame of Size bytes that pictures Width x Height: its headers can
// be decoded and say that size, and it is long enough to code it (every 8 x 8
// block of a picture costs at least one bit, however flat it is). A frame
// that promises more is refused before libjpeg is given it.
bool JpegFrameFits(const uint8_t* bytes, size_t size, int64_t width, int64_t height)
{
    int64_t w = 0, h = 0;
    if (!JpegFrameSize(bytes, size, w, h) || w != width || h != height) return false;
    const int64_t blocks = (width + 7) / 8 * ((height + 7) / 8);
    return static_cast<int64_t>(size) * 8 >= blocks;
}

uint8_t ClampAviByte(int32_t v)
{
    return static_cast<uint8_t>(std::clamp(v, 0, 255));
}

// One pixel of studio-range YCbCr (ITU-R BT.601, as cameras and video
// tools write it) as blue, green, red.
void YuvToBgr(int32_t y, int32_t u, int32_t v, uint8_t* bgr)
{
    const int32_t c = 298 * (y - 16) + 128;
    const int32_t d = u - 128;
    const int32_t e = v - 128;
    bgr[0] = ClampAviByte((c + 516 * d) >> 8);
    bgr[1] = ClampAviByte((c - 100 * d - 208 * e) >> 8);
    bgr[2] = ClampAviByte((c + 409 * e) >> 8);
}

} // namespace

int8_t TAvi::Open(const std::string& fileName)
{
    Close();
    FrameCount = 0;
    FileName = fileName;
    format_.clear();
    videoStream_ = -1;
    streams_ = 0;
    mainHeader_ = false;
    file_ = platform::OpenRegularFileStream(fileName);
    if (file_ == nullptr) return -1;
    fileSize_ = FileSizeOf(file_.get());

    // The file's RIFF 'AVI ' part, then the OpenDML 'AVIX' parts that follow
    // it, each with frames of its own.
    int64_t pos = 0;
    for (bool first = true;; first = false) {
        if (!ReadRiff(pos, fileSize_, first)) {
            if (!first) break;
            Close();
            return -1;
        }
        uint8_t head[8];
        if (!ReadExactAt(file_.get(), pos, head, sizeof head)) break;
        const uint32_t size = GetLittleEndian32(head + 4);
        pos += 8 + static_cast<int64_t>(size) + (size & 1);
    }
    if (!mainHeader_ || videoStream_ < 0) {
        Close();
        return -1;
    }
    if (!CanDecode()) {
        Close();
        return -2;
    }
    // The main header and the stream's format describe one frame; a file
    // whose two disagree cannot say which to believe. (A size beyond the
    // limit is the loader's to report.)
    const TDibFormat f(format_);
    const bool usable =
        Width >= 1 && Height >= 1 && Width <= TAImage::kMaxSide && Height <= TAImage::kMaxSide;
    if (usable && (Width != f.AbsWidth() || Height != f.AbsHeight())) {
        Close();
        return -1;
    }
    // The frame bitmap is made only when the file can hold a whole frame; a
    // header that promises more leaves no frame to decode.
    if (usable && FileHolds(fileSize_, 0, f.RawFrameBytes()) && FirstFrameDecodes())
        Bitmap.SetSize(Width, Height);
    FrameCount = static_cast<int32_t>(frames_.size());
    IsOpen = true;
    return 0;
}

bool TAvi::FirstFrameDecodes()
{
    const TDibFormat f(format_);
    if (f.Kind() != TAviFrameKind::Jpeg) return true;
    // A Motion JPEG frame's size is its picture's: the first frame must
    // decode whole at the stream's size before a bitmap of that size is made.
    const auto first =
        std::find_if(frames_.begin(), frames_.end(), [](const TFrameChunk& c) { return c.Size > 0; });
    return first != frames_.end() && ReadJpegFrame(*first) &&
           JpegDecodeFrame(chunk_.data(), chunk_.size(), Width, Height, JpegWorkingMemory(chunk_.size()),
                           nullptr);
}

bool TAvi::ReadJpegFrame(const TFrameChunk& frame)
{
    chunk_.resize(frame.Size);
    return ReadExactAt(file_.get(), frame.Offset, chunk_.data(), chunk_.size()) &&
           JpegFrameFits(chunk_.data(), chunk_.size(), Width, Height);
}

bool TAvi::BitmapHoldsFrames() const
{
    return Bitmap.Width() == Width && Bitmap.Height() == Height;
}

bool TAvi::ReadRiff(int64_t start, int64_t end, bool first)
{
    uint8_t head[12];
    if (start + 12 > end || !ReadExactAt(file_.get(), start, head, sizeof head)) return false;
    if (GetLittleEndian32(head) != kRiff || GetLittleEndian32(head + 8) != (first ? kAvi : kAvix))
        return false;
    // A recording cut off while it was written ends with the file.
    const int64_t riffEnd = std::min<int64_t>(start + 8 + GetLittleEndian32(head + 4), end);
    ReadList(start + 12, riffEnd, first ? kAvi : kAvix, 0);
    return true;
}

void TAvi::ReadList(int64_t start, int64_t end, uint32_t listType, int32_t depth)
{
    for (int64_t pos = start; pos + 8 <= end;) {
        uint8_t head[12];
        if (!ReadExactAt(file_.get(), pos, head, 8)) return;
        const uint32_t id = GetLittleEndian32(head);
        const uint32_t size = GetLittleEndian32(head + 4);
        const int64_t data = pos + 8;
        const int64_t dataEnd = data + size;
        if (id == kList) {
            if (size < 4 || !ReadExactAt(file_.get(), data, head + 8, 4)) return;
            const uint32_t type = GetLittleEndian32(head + 8);
            const int64_t listEnd = std::min(dataEnd, end);
            if (depth < kMaxListDepth) {
                if (type == kHdrl || type == kMovi || (type == kRec && listType == kMovi))
                    ReadList(data + 4, listEnd, type == kRec ? kMovi : type, depth + 1);
                else if (type == kStrl && listType == kHdrl)
                    ReadStreamList(data + 4, listEnd);
            }
        } else {
            if (dataEnd > end) return;
            if (listType == kHdrl && id == kAvih && size >= 40) {
                uint8_t avih[40];
                if (!ReadExactAt(file_.get(), data, avih, sizeof avih)) return;
                Width = static_cast<int32_t>(GetLittleEndian32(avih + 32));
                Height = static_cast<int32_t>(GetLittleEndian32(avih + 36));
                mainHeader_ = true;
            } else if (listType == kMovi && videoStream_ >= 0 && frames_.size() < kMaxFrames) {
                const char* c = reinterpret_cast<const char*>(head);
                const bool digits = c[0] >= '0' && c[0] <= '9' && c[1] >= '0' && c[1] <= '9';
                if (digits && (c[0] - '0') * 10 + (c[1] - '0') == videoStream_ && c[2] == 'd' &&
                    (c[3] == 'b' || c[3] == 'c'))
                    frames_.push_back({data, size});
            }
        }
        pos = dataEnd + (size & 1);
    }
}

void TAvi::ReadStreamList(int64_t start, int64_t end)
{
    const int32_t stream = streams_++;
    bool video = false;
    int32_t streamStart = 0;
    for (int64_t pos = start; pos + 8 <= end;) {
        uint8_t head[8];
        if (!ReadExactAt(file_.get(), pos, head, sizeof head)) return;
        const uint32_t id = GetLittleEndian32(head);
        const uint32_t size = GetLittleEndian32(head + 4);
        if (pos + 8 + static_cast<int64_t>(size) > end) return;
        if (id == kStrh && size >= 36) {
            uint8_t strh[36];
            if (!ReadExactAt(file_.get(), pos + 8, strh, sizeof strh)) return;
            video = GetLittleEndian32(strh) == kVids;
            streamStart = static_cast<int32_t>(GetLittleEndian32(strh + 28));
        } else if (id == kStrf && video && videoStream_ < 0 && size >= kInfoHeaderBytes &&
                   size <= kMaxFormatBytes) {
            format_.resize(size);
            if (!ReadExactAt(file_.get(), pos + 8, format_.data(), size)) {
                format_.clear();
                return;
            }
            videoStream_ = stream;
            FirstFrame = streamStart;
        }
        pos += 8 + static_cast<int64_t>(size) + (size & 1);
    }
}

bool TAvi::CanDecode() const
{
    if (format_.size() < static_cast<size_t>(kInfoHeaderBytes)) return false;
    const TDibFormat f(format_);
    // Frames larger than an image may be are never shown.
    if (f.HeaderBytes < static_cast<uint32_t>(kInfoHeaderBytes) || f.HeaderBytes > format_.size() ||
        f.AbsWidth() < 1 || f.AbsHeight() < 1 || f.AbsWidth() > TAImage::kMaxSide ||
        f.AbsHeight() > TAImage::kMaxSide)
        return false;
    switch (f.Kind()) {
    case TAviFrameKind::Dib:
        if (f.Compression == kBiRgb) return f.Bits == 8 || f.Bits == 16 || f.Bits == 24 || f.Bits == 32;
        // The three channel masks follow the header's first 40 bytes.
        return (f.Bits == 16 || f.Bits == 32) && format_.size() >= static_cast<size_t>(kInfoHeaderBytes) + 12;
    case TAviFrameKind::Unknown:
        return false;
    default:
        return true;
    }
}

void TAvi::Close()
{
    file_.reset();
    frames_.clear();
    IsOpen = false;
}

bool TAvi::GetFrame(int32_t n)
{
    if (!IsOpen || n < 0 || n >= FrameCount) return false;
    int32_t k = n;
    while (k >= 0 && frames_[static_cast<size_t>(k)].Size == 0)
        --k;
    if (k < 0) return false;
    const TFrameChunk& frame = frames_[static_cast<size_t>(k)];
    const TDibFormat f(format_);
    if (f.Kind() == TAviFrameKind::Jpeg) return DecodeJpeg(frame);
    // Without a bitmap of the frame size the file cannot hold a frame, or
    // its size is none a frame may have.
    if (!BitmapHoldsFrames()) return false;
    if (f.Kind() != TAviFrameKind::Dib) {
        const auto want = static_cast<size_t>(std::min<int64_t>(frame.Size, f.RawFrameBytes()));
        chunk_.resize(want);
        if (!ReadExactAt(file_.get(), frame.Offset, chunk_.data(), want)) return false;
        return DecodeYuv(chunk_.data(), want);
    }
    const int64_t frameBytes = f.Stride() * f.AbsHeight();
    const auto want = static_cast<size_t>(std::min<int64_t>(frame.Size, frameBytes + kGreyRampBytes));
    chunk_.resize(want);
    if (!ReadExactAt(file_.get(), frame.Offset, chunk_.data(), want)) return false;
    size_t start = 0;
    if (f.Bits >= 16 && f.AbsWidth() * f.AbsHeight() >= 1024 &&
        static_cast<int64_t>(want) >= frameBytes + kGreyRampBytes && IsGreyRamp(chunk_.data()))
        start = kGreyRampBytes;
    return DecodeInto(chunk_.data() + start, want - start);
}

bool TAvi::FramesAreColor() const
{
    if (format_.size() < static_cast<size_t>(kInfoHeaderBytes)) return true;
    const TDibFormat f(format_);
    if (f.Kind() == TAviFrameKind::Grey) return false;
    if (f.Kind() != TAviFrameKind::Dib || f.Bits != 8) return true;
    const size_t colors = std::min<size_t>(f.ColorsUsed == 0 ? 256 : f.ColorsUsed, 256);
    for (size_t i = 0; i < colors && f.HeaderBytes + 4 * i + 3 <= format_.size(); ++i) {
        const uint8_t* entry = format_.data() + f.HeaderBytes + 4 * i;
        if (entry[0] != entry[1] || entry[1] != entry[2]) return true;
    }
    return false;
}

std::unique_ptr<TAImage> TAvi::FrameImage(int32_t n)
{
    if (!GetFrame(n)) return nullptr;
    auto image = std::make_unique<TAImage>();
    image->SetSizeRaw(Width, Height, FramesAreColor());
    if (image->OutOfMemory || !image->HasSize(Width, Height)) return nullptr;
    // The planes were not cleared: they must take every row of the frame.
    if (image->LoadFromBitmap(Bitmap, true) != Height) return nullptr;
    image->UpdateMinMax();
    image->UpdateBackground();
    image->SetLevels(0.0f, 255.0f, image->CurveKind());
    return image;
}

bool TAvi::DecodeInto(const uint8_t* pixels, size_t available)
{
    const TDibFormat f(format_);
    int64_t stride = f.Stride();
    if (static_cast<int64_t>(available) < stride * f.AbsHeight()) {
        // Some writers leave the rows unpadded.
        stride = f.TightStride();
        if (static_cast<int64_t>(available) < stride * f.AbsHeight()) return false;
    }
    uint32_t masks[3] = {0x7C00, 0x03E0, 0x001F};
    if (f.Compression == kBiBitfields)
        for (int32_t i = 0; i < 3; ++i)
            masks[i] = GetLittleEndian32(format_.data() + kInfoHeaderBytes + 4 * i);
    uint8_t table[256][3] = {};
    if (f.Bits == 8) {
        const size_t colors = std::min<size_t>(f.ColorsUsed == 0 ? 256 : f.ColorsUsed, 256);
        for (size_t i = 0; i < colors && f.HeaderBytes + 4 * i + 3 <= format_.size(); ++i)
            std::copy_n(format_.data() + f.HeaderBytes + 4 * i, 3, table[i]);
    }

    const bool topDown = f.Height < 0;
    const bool plainBytes = f.Bits == 24 || (f.Bits == 32 && f.Compression == kBiRgb);
    for (int32_t r = 0; r < Height; ++r) {
        const uint8_t* src = pixels + r * stride;
        uint8_t* dst = topDown ? Bitmap.ScanLine(r) : Bitmap.RowFromBottom(r);
        if (f.Bits == 8) {
            for (int32_t x = 0; x < Width; ++x)
                std::copy_n(table[src[x]], 3, dst + 3 * x);
        } else if (plainBytes) {
            const int32_t step = f.Bits / 8;
            for (int32_t x = 0; x < Width; ++x)
                std::copy_n(src + step * x, 3, dst + 3 * x);
        } else {
            for (int32_t x = 0; x < Width; ++x) {
                const uint32_t v =
                    f.Bits == 16 ? GetLittleEndian16(src + 2 * x) : GetLittleEndian32(src + 4 * x);
                dst[3 * x] = ExpandChannel(v, masks[2]);
                dst[3 * x + 1] = ExpandChannel(v, masks[1]);
                dst[3 * x + 2] = ExpandChannel(v, masks[0]);
            }
        }
    }
    return true;
}

bool TAvi::DecodeYuv(const uint8_t* pixels, size_t available)
{
    const TDibFormat f(format_);
    if (static_cast<int64_t>(available) < f.RawFrameBytes()) return false;
    const int64_t w = f.AbsWidth();
    const int64_t h = f.AbsHeight();
    const int64_t chromaWidth = (w + 1) / 2;
    const uint8_t* uPlane = pixels + w * h;
    const uint8_t* vPlane = uPlane + chromaWidth * ((h + 1) / 2);
    // These frames lie top row first whatever the sign of the height.
    for (int32_t r = 0; r < Height; ++r) {
        uint8_t* dst = Bitmap.ScanLine(r);
        for (int32_t x = 0; x < Width; ++x) {
            uint8_t* bgr = dst + 3 * x;
            switch (f.Kind()) {
            case TAviFrameKind::Grey:
                std::fill_n(bgr, 3, pixels[r * w + x]);
                break;
            case TAviFrameKind::Yuy2: {
                // Y0 U Y1 V: two pixels share their colour.
                const uint8_t* pair = pixels + r * chromaWidth * 4 + (x / 2) * 4;
                YuvToBgr(pair[(x % 2) * 2], pair[1], pair[3], bgr);
                break;
            }
            default: {
                const int64_t chroma = (r / 2) * chromaWidth + x / 2;
                YuvToBgr(pixels[r * w + x], uPlane[chroma], vPlane[chroma], bgr);
                break;
            }
            }
        }
    }
    return true;
}

bool TAvi::DecodeJpeg(const TFrameChunk& frame)
{
    // A picture of another size than the stream's, or one whose headers
    // cannot be decoded, is no frame of it: told before it is decoded.
    if (!ReadJpegFrame(frame)) return false;
    const int64_t memory = JpegWorkingMemory(chunk_.size());
    if (!BitmapHoldsFrames()) {
        // No frame has decoded yet (the first did not): this one must decode
        // whole before the bitmap of its size is made (the decoder refuses
        // a size no picture may have).
        if (!JpegDecodeFrame(chunk_.data(), chunk_.size(), Width, Height, memory, nullptr)) return false;
        Bitmap.SetSize(Width, Height);
    }
    return JpegDecodeFrame(chunk_.data(), chunk_.size(), Width, Height, memory, &Bitmap);
}

void LoadAVIFrame(const std::string& fileName, int32_t, vcl::TBitmap* thumbnail, TAImage& image)
{
    if (LowerCaseFileExt(fileName) != ".avi") return;
    TAvi avi;
    const int8_t opened = avi.Open(fileName);
    if (opened != 0) {
        image.AddLoadStatus(opened == -2 ? kStatusNotLoaded | kStatusFailed : kStatusNotLoaded);
        return;
    }
    if (avi.Width <= 0 || avi.Height <= 0) return;
    if (avi.Width > TAImage::kMaxSide || avi.Height > TAImage::kMaxSide) {
        image.AddLoadStatus(kStatusNotLoaded | kStatusTooLarge);
        return;
    }
    if (!avi.GetFrame(0)) {
        image.AddLoadStatus(kStatusNotLoaded);
        return;
    }
    HandOverBitmap(avi.Bitmap, avi.Width, avi.Height, {}, thumbnail, image);
    avi.Close();
}

} // namespace ov
