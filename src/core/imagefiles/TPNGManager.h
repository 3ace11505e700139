#pragma once

#include "imagefiles/PngChunks.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

namespace ov {

namespace platform {
class TReplacingFile;
}

// The program's own PNG reader and writer. It holds one image as PNG
// scanlines, each a filter-type byte followed by the row's packed samples as
// the PNG standard stores them (16-bit samples most significant byte first,
// colour before alpha, samples below 8 bits packed from the top bit), row 0
// the top row of the file. The program's planes keep row 0 at the bottom:
// callers turn rows over (PNG row r is image row Height - 1 - r).
//
// It reads the size, format, palette and the FITS header that the program
// keeps in a "FITS_HEADER" text chunk, inflates and unfilters the pixels,
// and writes still PNG files and animated PNG files with adaptive row
// filters, compressed by libdeflate (LibDeflateLibrary.h). Every file is
// written to a temporary file that takes the target's name only once it is
// complete, so a failed save never costs an older file.
//
//   TPNGManager png;                          // a still 16-bit grey file
//   png.Width = w; png.Height = h; png.BitDepth = 16;
//   if (!png.Allocate()) return false;
//   png.Text = "FITS_HEADER" + std::string(1, '\0') + headerText;
//   for (...) png.SetGray(x, y, value, 0);
//   return png.SaveToFile(name);              // filters Data in place
//
//   TPNGManager anim;                         // an animation
//   ... size and Allocate as above ...
//   anim.BeginAnimated(name, n);
//   for (k = 0; k < n; ++k) { fill; anim.AddAnimatedFrame(name, k, 200, 4, k == n - 1); }
//
// A manager serves one job (one read, one still file or one animation) on
// one thread.
class TPNGManager
{
public:
    // Red, green, blue and alpha of a pixel: 0..255 for depths up to 8,
    // 0..65535 for depth 16.
    struct TColor
    {
        int32_t Red = 0;
        int32_t Green = 0;
        int32_t Blue = 0;
        int32_t Alpha = 0;
    };

    // The payload of the program's text chunk begins with these 12 bytes.
    static constexpr std::string_view kTextKey{"FITS_HEADER\0", 12};

    // The scanline buffer: Height rows of RowLength bytes; null until
    // Allocate.
    std::unique_ptr<uint8_t[]> Data;
    int32_t Width = 0;
    int32_t Height = 0;
    // RowLength x Height.
    size_t DataSize = 0;
    // Bits per sample: 1, 2, 4, 8 or 16.
    int32_t BitDepth = 0;
    // 0 grey, 2 RGB, 3 palette, 4 grey with alpha, 6 RGB with alpha.
    int32_t ColorType = 0;
    // The filter distance (UpdateBytesPerPixel).
    int32_t BytesPerPixel = 1;
    // RGB samples (colour types 2 and 6).
    bool IsColor = false;
    // Palette indices (colour type 3).
    bool IsPalette = false;
    // The file read is interlaced; such files are refused.
    bool Interlaced = false;
    // An alpha sample follows the colour (colour types 4 and 6).
    bool HasAlpha = false;
    // Compress fast (option FastSavePNG).
    bool FastSave = false;
    // The text chunk's payload, kTextKey then the header text; empty for
    // none.
    std::string Text;
    std::array<TPngRgb, 256> Palette{};
    // Bytes per row, the filter byte included.
    size_t RowLength = 0;
    // A 1-bit palette image whose second colour is darker than its first.
    bool InvertedMono = false;

    TPNGManager();
    // An animation not finished is discarded.
    ~TPNGManager();
    TPNGManager(const TPNGManager&) = delete;
    TPNGManager& operator=(const TPNGManager&) = delete;

    // BytesPerPixel from IsColor, HasAlpha and BitDepth: 3 for colour, else
    // 1, plus 1 for alpha, doubled for depth 16.
    void UpdateBytesPerPixel();
    // Empties Text, frees the buffer and allocates one for Width, Height,
    // BitDepth, IsColor and HasAlpha, all 0. False, with no buffer, when the
    // memory cannot be had or the size does not fit in memory at all.
    bool Allocate();
    // Every byte of the buffer becomes Value.
    void FillData(uint8_t value);

    // --- Reading ---

    // Size, format, palette and Text of a PNG file. False when the file does
    // not begin like a PNG, has no IHDR chunk, either side is below 1, or a
    // palette image has no palette.
    bool ReadInfoFile(const std::string& fileName);
    // ReadInfoFile, then the pixels into Data; with Unfilter the rows become
    // plain samples. False for files of 19 bytes or less, interlaced files,
    // colour types and depths the PNG standard does not combine, images the
    // file's data could not possibly fill, memory exhaustion and a data
    // stream that does not inflate.
    bool ReadPixelsFile(const std::string& fileName, bool unfilter);
    // False when the data of the size and format read could not come out of
    // a file of FileSize bytes (deflate gives at most 1032 bytes for one), so
    // that no reader reserves an image a file cannot fill.
    bool FileCanHoldPixels(int64_t fileSize) const;

    // --- Writing ---

    // Filters Data in place (FilterRows(4)), compresses it at level 1 with
    // FastSave, else 6, and writes a still PNG: signature, IHDR, PLTE for a
    // palette image (2^BitDepth colours), tEXt when Text is not empty, the
    // data, IEND. False when libdeflate is missing or the file cannot be
    // written; an older file of the name is then left as it was.
    bool SaveToFile(const std::string& fileName);
    // Begins an animation of FrameCount frames: the head of the file up to
    // the animation control (plays 0 = endless). The file exists under its
    // name only once the last frame was added.
    bool BeginAnimated(const std::string& fileName, int32_t frameCount);
    // Filters Data with FilterMode, compresses it (level 3 with FastSave,
    // else 6) and appends it as frame FrameIndex, shown DelayMs milliseconds;
    // with IsLast the file is closed with IEND and takes its name. False when
    // no animation of that name was begun, the frame cannot be compressed or
    // written; the unfinished file is then discarded.
    bool AddAnimatedFrame(const std::string& fileName, int32_t frameIndex, int32_t delayMs,
                          int32_t filterMode, bool isLast);

    // --- Row filters ---

    // Filters every row in place, from the last row up, so that each is
    // filtered against the unfiltered row above it. Mode 0 leaves every row
    // unfiltered; otherwise depths up to 8 choose the filter (ChooseFilter)
    // on the last row and on every 16th row going up, for it and the 15 rows
    // above; depth 16 uses Mode on every row.
    void FilterRows(int32_t mode);
    // The filter 1..4 (never 0) whose predictions lie closest, summed over
    // Row and the row below it as the buffer now stands; ties go to the
    // higher filter.
    int32_t ChooseFilter(int32_t row, int32_t bpp) const;
    // Undoes the row's filter (types 1 to 4; others leave it) against the
    // already unfiltered row above.
    void UnfilterRow(int32_t row);

    // --- Pixels (X, Y in buffer coordinates) ---
    // Setters ignore positions outside the image; getters give zeros there.

    TColor GetPixelColor(int32_t x, int32_t y) const;
    // A 1-bit image's bit XOR InvertedMono as 255 or 0; 0 at other depths.
    // The position must lie inside the image.
    int32_t GetBit(int32_t x, int32_t y) const;
    // The palette colour of the index (depths 1 to 8); alpha 0.
    TColor GetIndexed(int32_t x, int32_t y) const;
    // Red, green, blue and, when HasAlpha, alpha of a colour image.
    TColor GetRGB(int32_t x, int32_t y) const;
    // Grey in Red, Green and Blue, and alpha when HasAlpha. Grey of 1, 2 and
    // 4 bits is widened to 0..255 (x 255, 85, 17).
    TColor GetGray(int32_t x, int32_t y) const;
    // Grey and palette images only. Depth 16: grey clamped into 0..65535,
    // alpha its low 16 bits; depth 8: the low byte of each; below 8 the low
    // bits of grey (a palette index).
    void SetGray(int32_t x, int32_t y, int32_t grey, int32_t alpha);
    // Colour images only. Depth 16: each colour clamped into 0..65535,
    // alpha its low 16 bits; depth 8: the low byte of each.
    void SetRGB(int32_t x, int32_t y, int32_t red, int32_t green, int32_t blue, int32_t alpha);

    // The first byte of buffer row Row (its filter byte).
    uint8_t* Row(int32_t row) { return Data.get() + static_cast<size_t>(row) * RowLength; }
    const uint8_t* Row(int32_t row) const { return Data.get() + static_cast<size_t>(row) * RowLength; }

private:
    // RowLength and DataSize for the size and format; false when they do not
    // fit in memory or a side is below 1.
    bool ScanlineSizes(size_t& rowLength, size_t& dataSize) const;
    // The data of the size and format could inflate out of StreamSize bytes.
    bool StreamCanHold(size_t streamSize) const;
    // The colour type written for IsColor, HasAlpha and IsPalette.
    int32_t ColorTypeToWrite() const;
    // Signature, IHDR, PLTE and tEXt.
    bool WriteHead(platform::TReplacingFile& file);
    // The zlib stream of Data at the level, after SkipBytes free bytes at
    // the buffer's start; empty when it cannot be made.
    std::unique_ptr<uint8_t[]> Compress(int32_t level, size_t skipBytes, size_t& streamSize) const;
    bool InsideImage(int32_t x, int32_t y) const { return x >= 0 && y >= 0 && x < Width && y < Height; }
    // The sample of BitDepth bits (below 8) at X of row Y.
    int32_t PackedSample(int32_t x, int32_t y) const;
    // Sample Index (0 the first) of pixel X in row Y, at depth 8 or 16.
    int32_t Sample(int32_t x, int32_t y, int32_t index) const;
    void PutSample(int32_t x, int32_t y, int32_t index, int32_t value);

    // The animation being written, between BeginAnimated and its last frame.
    std::unique_ptr<platform::TReplacingFile> animation_;
    std::string animationName_;
};

} // namespace ov
