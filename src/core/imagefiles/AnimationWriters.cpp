// Animated PNG and MPEG-1 files of display bitmaps cropped to a rectangle.

#include "imagefiles/ImageWriters.h"

#include "base/options/TOVOptions.h"
#include "imagefiles/TMpeg.h"
#include "imagefiles/TPNGManager.h"
#include "platform/ReplacingFile.h"
#include "vcl/BitmapDraw.h"
#include "vcl/EOrvetica.h"
#include "vcl/Rounding.h"
#include "vcl/TBitmap.h"

#include <algorithm>
#include <string_view>

namespace ov {

namespace {

constexpr int32_t kLongFrameMs = 35;
constexpr int32_t kShortFrameMs = 17;
// Picture-rate indices of the encoder: 25, 30 and 60 pictures a second.
constexpr int32_t kRate25 = 2;
constexpr int32_t kRate30 = 4;
constexpr int32_t kRate60 = 7;
constexpr double kPicturesPerMs = 0.025;
constexpr int32_t kUnusedBitRate = 2000;

// The rectangle is inclusive with rows counted from the bottom, so Right equal to Left or Top
// equal to Bottom is still one pixel wide or high.
bool ValidFrames(std::span<const vcl::TBitmap* const> frames, const TRect& rect)
{
    return !frames.empty() && std::ranges::count(frames, nullptr) == 0 && rect.Right >= rect.Left &&
           rect.Top >= rect.Bottom;
}

// Write returns nothing, so a failed write can reach the caller of the encoder only as an
// exception. The file is borrowed and must outlive this object.
class TFileOutput : public IMpegOutput
{
public:
    explicit TFileOutput(platform::TReplacingFile& file) : file_(file) {}
    void Write(const uint8_t* bytes, size_t count) override
    {
        if (!file_.Write(std::string_view(reinterpret_cast<const char*>(bytes), count)))
            throw EOrvetica("File write error");
    }

private:
    platform::TReplacingFile& file_;
};

} // namespace

bool SaveAnimatedPNG(std::span<const vcl::TBitmap* const> frames, const TRect& rect,
                     const std::string& fileName, int32_t delayMs, int32_t levels, bool grey)
{
    if (!ValidFrames(frames, rect)) return false;
    TPNGManager png;
    png.Width = rect.Right - rect.Left + 1;
    png.Height = rect.Top - rect.Bottom + 1;
    png.BitDepth = 8;
    png.IsColor = !grey;
    png.FastSave = GlobalOptions.Files.FastSavePNG;
    if (!png.Allocate()) return false;

    // The mask is ORed into every sample, setting its low bits and so merging neighbouring values:
    // with mask 7 a red of 200 becomes 207. Blue gets one more bit, 15 in that case, and at most
    // 31. Mask 0 leaves the colours unchanged.
    const int32_t mask = GifColorBits(levels);
    // Blue keeps twice the levels of red and green.
    const int32_t blueMask = mask > 0 ? std::clamp(2 * mask + 1, 1, 31) : 0;
    // Rows of few values are left unfiltered.
    const int32_t filterMode = mask == 0 ? 4 : 0;
    const auto frameCount = static_cast<int32_t>(frames.size());
    if (!png.BeginAnimated(fileName, frameCount)) return false;
    for (int32_t k = 0; k < frameCount; ++k) {
        const vcl::TBitmap& bitmap = *frames[static_cast<size_t>(k)];
        // One pixel buffer serves all frames; without the reset, parts of the rectangle outside
        // this bitmap would keep the previous frame's pixels.
        png.FillData(0);
        // Bitmap row r is PNG row r - (bitmap height - 1 - Top).
        const int32_t rowShift = bitmap.Height() - 1 - rect.Top;
        // Only the overlap of bitmap and rectangle is copied. With a bitmap 100 rows high and Top
        // 79, rowShift is 20, so bitmap row 20 becomes PNG row 0.
        const int32_t firstRow = std::max(0, rowShift),
                      lastRow = std::min(bitmap.Height(), rowShift + png.Height);
        const int32_t firstColumn = std::max(0, rect.Left);
        const int32_t lastColumn = std::min(bitmap.Width(), rect.Left + png.Width);
        for (int32_t r = firstRow; r < lastRow; ++r)
            for (int32_t i = firstColumn; i < lastColumn; ++i) {
                const uint32_t c = vcl::GetBitmapColor(bitmap, i, r);
                const int32_t red = c >> 16 & 0xFF, green = c >> 8 & 0xFF, blue = c & 0xFF;
                if (grey)
                    png.SetGray(i - rect.Left, r - rowShift, ((red + 2 * green + blue) >> 2) | mask, 0);
                else
                    png.SetRGB(i - rect.Left, r - rowShift, red | mask, green | mask, blue | blueMask, 0);
            }
        if (!png.AddAnimatedFrame(fileName, k, delayMs, filterMode, k == frameCount - 1)) return false;
    }
    return true;
}

bool SaveMPEG(std::span<const vcl::TBitmap* const> frames, const TRect& rect, const std::string& fileName,
              int32_t delayMs, int32_t quantiser)
{
    if (!ValidFrames(frames, rect)) return false;
    platform::TReplacingFile file(fileName);
    if (!file.Open()) return false;
    // Delays above 35 ms use 25 pictures a second, 18 to 35 ms use 30, and shorter ones 60.
    const int32_t rateIndex = delayMs > kLongFrameMs ? kRate25 : delayMs > kShortFrameMs ? kRate30 : kRate60;
    // Declared before the encoder so that it is destroyed after it.
    TFileOutput output(file);
    TMpeg mpeg;
    // Only an EOrvetica from Start becomes a false result; one thrown later, as by a failed write,
    // passes on to the caller.
    try {
        mpeg.Start(rect.Right - rect.Left + 1, rect.Top - rect.Bottom + 1, quantiser, kUnusedBitRate,
                   rateIndex, output);
    } catch (const EOrvetica&) {
        return false;
    }
    // At 25 pictures a second a frame stays about DelayMs on screen; at the
    // faster rates each frame is one picture.
    const int32_t repeats = RoundClamped(delayMs * kPicturesPerMs) - 1;
    for (const vcl::TBitmap* bitmap : frames) {
        // The row offset is the negative of the PNG writer's rowShift: height 100 and Top 79 give
        // -20.
        mpeg.AddFrame(*bitmap, -rect.Left, rect.Top + 1 - bitmap->Height());
        // AddFrame already supplies one picture, hence the 1 taken off: a delay of 120 ms gives 3
        // - 1 = 2 repeats, three pictures of 40 ms.
        mpeg.RepeatFrame(repeats);
    }
    mpeg.Finish();
    // Reached only after Finish, so an early return or an exception never commits a partial film.
    return file.Commit(false);
}

} // namespace ov
