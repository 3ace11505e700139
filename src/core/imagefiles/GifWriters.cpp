// Animated GIF files of display bitmaps, written with giflib; each frame is
// reduced to a palette of its own.

#include "imagefiles/ImageWriters.h"

#include "documents/drawing/TImg32Files.h"
#include "platform/ReplacingFile.h"
#include "vcl/BitmapDraw.h"
#include "vcl/TBitmap.h"

#include <FreeImage.h>
#include <gif_lib.h>

#include <algorithm>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace ov {

namespace {

// An index is one byte, 0 to 255, so a larger palette could not be addressed.
constexpr int32_t kPaletteSize = 256;

// A frame as palette indices, rows from the top.
struct TIndexedFrame
{
    // Pixel x of row r has the colour Colors[Indices[r * width + x]]; the rows are packed without
    // padding.
    std::vector<GifColorType> Colors;
    std::vector<GifByteType> Indices;
};

// The frame's own colours when there are no more than a palette holds.
bool ExactPalette(const vcl::TBitmap& frame, TIndexedFrame& out)
{
    std::unordered_map<uint32_t, GifByteType> index;
    out.Indices.resize(static_cast<size_t>(frame.Width()) * static_cast<size_t>(frame.Height()));
    size_t n = 0;
    for (int32_t r = 0; r < frame.Height(); ++r)
        for (int32_t x = 0; x < frame.Width(); ++x) {
            const uint32_t color = vcl::GetBitmapColor(frame, x, r);
            auto found = index.find(color);
            if (found == index.end()) {
                // The 257th distinct colour ends the attempt and leaves Out half filled.
                // QuantizedPalette therefore clears Colors and overwrites the indices.
                if (index.size() == kPaletteSize) return false;
                // The size is taken before the insertion, so the first colour gets index 0, the
                // second 1, matching the positions at which they are appended to Colors.
                found = index.emplace(color, static_cast<GifByteType>(index.size())).first;
                out.Colors.push_back({static_cast<GifByteType>(color >> 16),
                                      static_cast<GifByteType>(color >> 8), static_cast<GifByteType>(color)});
            }
            out.Indices[n++] = found->second;
        }
    return true;
}

// 256 colours chosen by FreeImage's quantiser (Wu's method).
bool QuantizedPalette(const vcl::TBitmap& frame, TIndexedFrame& out)
{
    const int32_t width = frame.Width(), height = frame.Height();
    const TFreeImagePtr rgb(FreeImage_Allocate(width, height, 24));
    if (rgb == nullptr) return false;
    // FreeImage keeps its rows bottom-up, its pixels as blue, green, red.
    for (int32_t r = 0; r < height; ++r) {
        BYTE* line = FreeImage_GetScanLine(rgb.get(), height - 1 - r);
        for (int32_t x = 0; x < width; ++x) {
            const uint32_t color = vcl::GetBitmapColor(frame, x, r);
            line[3 * x] = static_cast<BYTE>(color);
            line[3 * x + 1] = static_cast<BYTE>(color >> 8);
            line[3 * x + 2] = static_cast<BYTE>(color >> 16);
        }
    }
    const TFreeImagePtr indexed(FreeImage_ColorQuantizeEx(rgb.get(), FIQ_WUQUANT, kPaletteSize, 0, nullptr));
    if (indexed == nullptr) return false;
    // The palette belongs to the indexed bitmap, so its entries are copied out before that is
    // released.
    const RGBQUAD* palette = FreeImage_GetPalette(indexed.get());
    out.Colors.clear();
    for (int32_t i = 0; i < kPaletteSize; ++i)
        out.Colors.push_back({palette[i].rgbRed, palette[i].rgbGreen, palette[i].rgbBlue});
    out.Indices.resize(static_cast<size_t>(width) * static_cast<size_t>(height));
    for (int32_t r = 0; r < height; ++r) {
        const BYTE* line = FreeImage_GetScanLine(indexed.get(), height - 1 - r);
        std::copy(line, line + width, out.Indices.begin() + static_cast<ptrdiff_t>(r) * width);
    }
    return true;
}

// The output callback of giflib, which takes any count other than Length as a failed write; hence
// 0 on failure. UserData is the file handed to EGifOpen.
int WriteToFile(GifFileType* gif, const GifByteType* bytes, int length)
{
    auto* file = static_cast<platform::TReplacingFile*>(gif->UserData);
    return file->Write(std::string_view(reinterpret_cast<const char*>(bytes), static_cast<size_t>(length)))
               ? length
               : 0;
}

// One GIF file being written: frames of the screen's size, then Finish.
class TGifWriter
{
public:
    // A failure at any step leaves ok_ false, so AddFrame then does nothing and Finish returns
    // false; callers need no check of their own here.
    TGifWriter(const std::string& fileName, int32_t width, int32_t height)
        : file_(fileName), width_(width), height_(height)
    {
        if (!file_.Open()) return;
        int error = 0;
        gif_ = EGifOpen(&file_, WriteToFile, &error);
        if (gif_ == nullptr) return;
        // Selects GIF89a, the version that has the extension blocks used below. It must precede
        // EGifPutScreenDesc, which writes the version into the header.
        EGifSetGifVersion(gif_, true);
        // No global colour table is given, so each frame has to bring its own.
        ok_ = EGifPutScreenDesc(gif_, width, height, 8, 0, nullptr) == GIF_OK;
    }
    ~TGifWriter()
    {
        // Reached with an open handle when Finish was not called; nothing is committed then. The
        // members are still alive in this body, so giflib can write its last bytes through file_.
        if (gif_ != nullptr) EGifCloseFile(gif_, nullptr);
    }
    // giflib holds the address of file_, and the handle must be closed once, so a copy would break
    // both.
    TGifWriter(const TGifWriter&) = delete;
    TGifWriter& operator=(const TGifWriter&) = delete;

    // Adds the frame (the screen's size), the looping extension before the
    // first, shown DelayMs.
    void AddFrame(const vcl::TBitmap& frame, int32_t delayMs)
    {
        TIndexedFrame indexed;
        // The quantiser runs only if the exact palette does not fit. A failed frame clears ok_ for
        // good, and later frames are skipped.
        if (!ok_ || !(ExactPalette(frame, indexed) || QuantizedPalette(frame, indexed))) {
            ok_ = false;
            return;
        }
        if (frames_++ == 0) ok_ = PutLoopExtension();
        GraphicsControlBlock control{};
        control.DisposalMode = DISPOSAL_UNSPECIFIED;
        // GIF counts delays in hundredths of a second in 16 bits. The division rounds to the
        // nearest: 104 ms gives 10, 105 ms gives 11; negative results become 0.
        control.DelayTime = std::clamp((delayMs + 5) / 10, 0, 65535);
        control.TransparentColor = NO_TRANSPARENT_COLOR;
        GifByteType extension[4];
        EGifGCBToExtension(&control, extension);
        ok_ = ok_ && EGifPutExtension(gif_, GRAPHICS_EXT_FUNC_CODE, sizeof extension, extension) == GIF_OK;

        // The colour table's size is a power of two of at least 2.
        int32_t size = 2;
        while (size < static_cast<int32_t>(indexed.Colors.size()))
            size *= 2;
        // The added black entries are used by no pixel: 5 colours make a table of 8, a single
        // colour one of 2.
        indexed.Colors.resize(static_cast<size_t>(size), GifColorType{0, 0, 0});
        ColorMapObject* map = GifMakeMapObject(size, indexed.Colors.data());
        ok_ = ok_ && map != nullptr && EGifPutImageDesc(gif_, 0, 0, width_, height_, false, map) == GIF_OK;
        // EGifPutImageDesc keeps a copy of the map, so this one can go at once; a null map is
        // accepted.
        GifFreeMapObject(map);
        for (int32_t r = 0; ok_ && r < height_; ++r)
            ok_ = EGifPutLine(gif_, indexed.Indices.data() + static_cast<ptrdiff_t>(r) * width_, width_) ==
                  GIF_OK;
    }

    // Closes the file; true when everything was written.
    bool Finish()
    {
        if (gif_ == nullptr) return false;
        int error = 0;
        // Closing writes the GIF trailer and frees the handle, so it is done even after a failed
        // frame, and gif_ is cleared to keep the destructor from closing again. Commit comes last
        // and is not reached if a frame or the close failed.
        const bool closed = EGifCloseFile(gif_, &error) == GIF_OK;
        gif_ = nullptr;
        return ok_ && closed && file_.Commit(false);
    }

private:
    // NETSCAPE2.0 with loop count 0: the animation repeats endlessly.
    bool PutLoopExtension()
    {
        static constexpr GifByteType kName[] = "NETSCAPE2.0";
        // A sub-block id of 1, then the loop count as two bytes, low byte first.
        static constexpr GifByteType kLoop[] = {1, 0, 0};
        // The length 11 is written out because sizeof kName would count the terminating zero and
        // give 12.
        return EGifPutExtensionLeader(gif_, APPLICATION_EXT_FUNC_CODE) == GIF_OK &&
               EGifPutExtensionBlock(gif_, 11, kName) == GIF_OK &&
               EGifPutExtensionBlock(gif_, sizeof kLoop, kLoop) == GIF_OK &&
               EGifPutExtensionTrailer(gif_) == GIF_OK;
    }

    platform::TReplacingFile file_;
    GifFileType* gif_ = nullptr;
    int32_t width_;
    int32_t height_;
    int32_t frames_ = 0;
    bool ok_ = false;
};

// Every pixel's colour bytes ORed with Mask (nothing for 0).
void OrColorBits(vcl::TBitmap& frame, int32_t mask)
{
    if (mask == 0) return;
    // Repeats the mask in each of the three colour bytes: 7 becomes 0x070707.
    const uint32_t bits = static_cast<uint32_t>(mask) * 0x010101u;
    for (int32_t r = 0; r < frame.Height(); ++r)
        for (int32_t x = 0; x < frame.Width(); ++x)
            vcl::SetBitmapColor(frame, x, r, vcl::GetBitmapColor(frame, x, r) | bits);
}

} // namespace

// The mask is 256 / levels - 1, the low bits that ORing sets so that a channel keeps that many
// values. With 32 levels it is 7: 96 to 103 all become 103, and 255 stays. Fewer distinct colours
// make an exact palette likelier. Any other number of levels gives 0, which changes nothing.
int32_t GifColorBits(int32_t levels)
{
    switch (levels) {
    case 8:
        return 31;
    case 16:
        return 15;
    case 32:
        return 7;
    case 64:
        return 3;
    case 128:
        return 1;
    default:
        return 0;
    }
}

bool SaveAnimatedGIF(const vcl::TBitmap* bitmap1, const vcl::TBitmap* bitmap2, const vcl::TBitmap* bitmap3,
                     const std::string& fileName, int32_t delayMs, int32_t dx2, int32_t dy2, int32_t dx3,
                     int32_t dy3, int32_t levels)
{
    // The first bitmap is required, as it sets the size of the animation; the other two may be
    // null and are skipped.
    if (bitmap1 == nullptr || bitmap1->Width() < 1 || bitmap1->Height() < 1) return false;
    const int32_t width = bitmap1->Width(), height = bitmap1->Height();
    const int32_t mask = GifColorBits(levels);
    TGifWriter gif(fileName, width, height);
    const struct
    {
        const vcl::TBitmap* Bitmap;
        int32_t Dx, Dy;
    } slots[] = {{bitmap1, 0, 0}, {bitmap2, dx2, dy2}, {bitmap3, dx3, dy3}};
    for (const auto& slot : slots) {
        if (slot.Bitmap == nullptr) continue;
        // Black where a shifted frame leaves the picture uncovered.
        vcl::TBitmap frame(width, height, vcl::TPixelFormat::pf24bit);
        // The sign of Dy is turned because it counts upwards, while DrawBitmap places from the
        // top.
        vcl::DrawBitmap(frame, slot.Dx, -slot.Dy, *slot.Bitmap);
        // Done after drawing, so the uncovered black is raised as well: with 32 levels it becomes
        // 0x070707.
        OrColorBits(frame, mask);
        gif.AddFrame(frame, delayMs);
    }
    return gif.Finish();
}

bool SaveFramesGIF(std::span<const vcl::TBitmap* const> frames, const TRect& rect,
                   const std::string& fileName, int32_t delayMs, int32_t levels)
{
    // The edges are inclusive and Top is the larger number, rows counting from the bottom: Left 10
    // and Right 19 give a width of 10.
    const int32_t width = rect.Right - rect.Left + 1, height = rect.Top - rect.Bottom + 1;
    // Checked before the writer is made, so a refused call opens no file.
    if (width < 1 || height < 1 || frames.empty() || std::ranges::count(frames, nullptr) > 0) return false;
    const int32_t mask = GifColorBits(levels);
    TGifWriter gif(fileName, width, height);
    // One working picture: where a frame does not reach, the previous one
    // stays (already ORed, which ORing again keeps).
    vcl::TBitmap work(width, height, vcl::TPixelFormat::pf24bit);
    for (const vcl::TBitmap* bitmap : frames) {
        // Turns the bottom-up rectangle into an offset from the top: with Top 79 and a bitmap 100
        // high it is -20, which cuts off the 20 rows above the rectangle. It is worked out per
        // bitmap, so heights may differ.
        vcl::DrawBitmap(work, -rect.Left, rect.Top + 1 - bitmap->Height(), *bitmap);
        OrColorBits(work, mask);
        gif.AddFrame(work, delayMs);
    }
    return gif.Finish();
}

} // namespace ov
