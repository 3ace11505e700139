#pragma once

#include "vcl/SystemColors.h"
#include "vcl/TRect.h"

#include <cstdint>
#include <functional>
#include <string>

namespace ov {

// The arithmetic of the image browser's left panel: the date column of the
// file list, the splitter between the file list and the header list, and
// the narrow mode of its side button.

// The date column lies between 30 % and 88.5 % of the list's width; it
// starts at 66 %.
int32_t ClampDateColumn(int32_t x, int32_t listWidth);
inline constexpr double kDateColumnStart = 0.66;
// A press within 4 pixels of the column grabs it.
bool NearDateColumn(int32_t x, int32_t column);

// The split while the splitter is dragged: ((Y - Y0) + 500) / 500 x Split0,
// kept between 0.3 and 0.8.
double DraggedSplit(int32_t y, int32_t y0, double split0);
inline constexpr double kSplitStart = 0.65;
// The file list's height: Round(Split x (ClientHeight - SplitterHeight - ListTop)).
int32_t FileListHeight(double split, int32_t clientHeight, int32_t splitterHeight, int32_t listTop);

// What the narrow mode takes from the left panel of width PanelWidth: the
// panel loses PanelLoss = Round(0.3 w); the lists lose, and the buttons
// below them move left by, ListLoss = PanelLoss - 9 scaled pixels; the drive
// and filter boxes lose, and the buttons beside them move by, ComboLoss =
// Round(0.14 w); the Open button (OpenWidth wide) loses OpenLoss =
// Round(0.21 x OpenWidth) and moves by OpenLoss - ListLoss.
struct TNarrowPanel
{
    int32_t PanelLoss = 0;
    int32_t ListLoss = 0;
    int32_t ComboLoss = 0;
    int32_t OpenLoss = 0;
};
TNarrowPanel NarrowPanel(int32_t panelWidth, int32_t openWidth, double scale);

// The thumbnail grid: its cells, the page of files it shows and the moves of
// its cursor. Cell (Col, Row) shows file First + Col + Row x Cols; First is
// always a multiple of Cols. The cursor may stand on a cell past the files.
class TThumbGrid
{
public:
    int32_t Cols = 4;
    int32_t Rows = 4;
    int32_t First = 0;
    // The files of the list.
    int32_t FileCount = 0;
    int32_t CursorCol = 0;
    int32_t CursorRow = 0;

    int32_t Page() const { return Cols * Rows; }
    // Client / Cols - 1 and Client / Rows - 1.
    int32_t CellWidth(int32_t clientWidth) const { return clientWidth / Cols - 1; }
    int32_t CellHeight(int32_t clientHeight) const { return clientHeight / Rows - 1; }
    int32_t CellToIndex(int32_t col, int32_t row) const { return First + col + row * Cols; }
    int32_t CursorIndex() const { return CellToIndex(CursorCol, CursorRow); }
    // The largest First: Page x ((FileCount - 1) div Page).
    int32_t LastPageStart() const;

    // Sizes from the edits (2..7); the cursor stays inside.
    void SetSize(int32_t cols, int32_t rows);
    // First becomes the start of the page holding Index and the cursor
    // stands on it.
    void ShowIndex(int32_t index);
    // First moves by Delta files, kept in 0..LastPageStart.
    void MoveFirst(int32_t delta);

    // The grid's cursor keys (virtual-key codes, numeric-pad arrows
    // included): Right in the last column goes to the next row's first cell
    // or from the last row to the next page's first cell; Left mirrors it;
    // Page Up and Down move a page; Down in the last row scrolls a row when
    // files follow, Up in the first row scrolls back. True for a key it
    // took.
    bool CursorKey(int32_t key);
    // The wheel: one row per notch, forward (positive) upward.
    void Wheel(int32_t notches);
};

// The grid's colours (0xBBGGRR): background and text of a cell.
struct TThumbCellColors
{
    vcl::TColor Background = 0;
    vcl::TColor Text = 0;
};
inline constexpr vcl::TColor kThumbGridColor = 0x202020;
inline constexpr vcl::TColor kThumbLineColor = 0x484848;
inline constexpr vcl::TColor kThumbFrameColor = 0x4010C0;
TThumbCellColors ThumbCellColors(bool cursor, bool focused, bool marked);

// The name under a thumbnail: without its FITS extension and, when
// TextWidth says it is wider than CellWidth - 23, shortened in the middle to
// Round((CellWidth - 23) / width x length) characters.
std::string ThumbCellName(std::string_view fileName, int32_t cellWidth,
                          const std::function<int32_t(const std::string&)>& textWidth);
// Where that name is written: x = Left + (CellWidth - TextWidth - 8) / 2 + 4,
// y = Bottom - TextHeight - 1.
TPoint ThumbNamePosition(const TRect& cell, int32_t textWidth, int32_t textHeight);
// The thumbnail's rectangle in the cell: the cell less 10 pixels at the
// left, top and right and 12 scaled + 2 at the bottom, the bitmap's aspect
// kept, centred. Empty for an empty bitmap or a cell too small.
TRect ThumbImageRect(const TRect& cell, int32_t bitmapWidth, int32_t bitmapHeight, double scale);

} // namespace ov
