#pragma once

#include "imaging/Conv15Filter.h"

#include <array>
#include <cstdint>
#include <functional>
#include <span>
#include <string>

namespace ov {

class TAImage;
class TAstroDocument;
struct TStarItem;

// The convolution kernel the convolution, deconvolution and coma dialogs
// share for the whole run: a kernel confirmed in one is where the next one
// starts. Cell (row r, column c) is at r * 15 + c, row 0 at the bottom, the
// centre at 112. Never written to the options file.
struct TKernelStore
{
    TConvGrid CurrentKernel{};
    // CurrentKernel turned by 180 degrees ([i] = CurrentKernel[224 - i]): the
    // transposed operator of the deconvolution loops.
    TConvGrid TurnedKernel{};
    // A grid dialog has set the kernel once (the first one shows the identity).
    bool KernelGridReady = false;
    // The coma dialog need not set its start-up Gaussian.
    bool ComaKernelReady = false;
};

TKernelStore& KernelStore();
// Back to the state at program start (tests).
void ResetKernelStore();

// The 15 x 15 number cells a kernel dialog edits, as texts. Grid row g (0
// at the top) shows kernel row 14 - g, so the grid shows the kernel as it
// lies on the image. Cells typed by the user keep the user's text; the
// kernel changes only in GridToKernel.
class TKernelGrid
{
public:
    static constexpr int32_t kSide = kGridSide;

    std::string& Cell(int32_t column, int32_t row)
    {
        return cells_[static_cast<size_t>(row * kSide + column)];
    }
    const std::string& Cell(int32_t column, int32_t row) const
    {
        return cells_[static_cast<size_t>(row * kSide + column)];
    }

    // The cell with the keyboard focus, whose text Ctrl+C and Ctrl+V use.
    int32_t Col = 0;
    int32_t Row = 0;

private:
    std::array<std::string, kSide * kSide> cells_;
};

// One number a kernel tool asks for: its range, spin step and value (the
// start value on entry, the answer on OK; the prompt offers the last answer
// to the same question instead of the start).
struct TKernelAsk
{
    double Min = 0.0;
    double Max = 0.0;
    double Step = 0.0;
    double Value = 0.0;
};
// Asks the values under Caption (real-valued); false when cancelled. The GUI
// shows the one- or two-value prompt; tests answer directly.
using TKernelAskFunc = std::function<bool(const std::string& caption, std::span<TKernelAsk> values)>;

// Every CurrentKernel cell into the grid ("%.6g").
void KernelToGrid(TKernelGrid& grid);
// The grid into CurrentKernel, TurnedKernel and KernelPlane (pixel (c, g));
// a text counts as its longest valid number prefix, 0 when it has none.
void GridToKernel(const TKernelGrid& grid);
// CurrentKernel := identity, then KernelToGrid; TurnedKernel and KernelPlane
// stay as they are.
void ResetKernel(TKernelGrid& grid);
// CurrentKernel and TurnedKernel := the Gaussian table of Sigma (in percent
// of the centre, a tenth's resolution, 0 below 0.1); no grid involved.
void SetGaussKernel(double sigma);
// Asks "Sigma ?" and writes the Gaussian table into the grid; false when
// cancelled.
bool GaussKernel(TKernelGrid& grid, const TKernelAskFunc& ask);
// Asks "Length, Angle ?" and writes a trail into the grid: a line of width 1
// with a tent profile across and soft ends; false when cancelled.
bool MotionBlurKernel(TKernelGrid& grid, const TKernelAskFunc& ask);
// Moves the texts of cell (c, g) to (14 - c, 14 - g).
void RotateKernel180(TKernelGrid& grid);
// The 15 x 15 patch around the rectangle's centre, above the local
// background, turned by 180 degrees; 0 outside the rectangle. Then
// GridToKernel.
void KernelFromImage(TKernelGrid& grid, const TAImage& image, int32_t x1, int32_t x2, int32_t y1, int32_t y2);
// The pixels within twice the FWHM of the star's centroid, above its
// background, turned by 180 degrees. Then GridToKernel.
void KernelFromStar(TKernelGrid& grid, const TAImage& image, const TStarItem& star);
// Get PSF: the document's rectangle, else its one found star; otherwise the
// information box titled Caption. True when a kernel was taken.
bool KernelFromDocument(TKernelGrid& grid, TAstroDocument& document, const std::string& caption);

// The key filter of the grid: the locale's decimal separator becomes ".";
// digits, "-", ".", Backspace and Enter pass (true); any other key is dropped
// (false), with a beep unless it is Ctrl+C, Ctrl+V or Esc.
bool KernelGridKeyPress(char& key);
// Ctrl+V: Text becomes the current cell's text when it is entirely one number
// in standard notation with "." as separator; true when it did.
bool KernelGridPaste(TKernelGrid& grid, const std::string& text);

// The ring outline of a cell (DrawKernelGridCell): the base colour ($BBGGRR,
// before SkinShiftColor) and its outer edges; Color 0 when it has none.
struct TKernelCellRing
{
    uint32_t Color = 0;
    bool Left = false, Top = false, Right = false, Bottom = false;
};
TKernelCellRing KernelCellRing(int32_t column, int32_t row);

} // namespace ov
