/*
 * Holds the browser's size and position arithmetic, the thumbnail grid's paging and cursor rules,
 * and the look of a cell; nothing here paints. The free functions work from their arguments alone,
 * while TThumbGrid keeps the first file shown and the cursor cell between calls. Its moves rely on
 * First being a multiple of Cols, which holds as long as First changes by whole rows or pages.
 */
#include "app/browser/BrowserLayout.h"

#include "base/Colors.h"
#include "base/FileNameHelpers.h"
#include "vcl/KeyCodes.h"
#include "vcl/Rounding.h"

#include <algorithm>
#include <cmath>

namespace ov {

int32_t ClampDateColumn(int32_t x, int32_t listWidth)
{
    const int32_t low = RoundClamped(0.30 * listWidth);
    const int32_t high = RoundClamped(0.885 * listWidth);
    // A list 400 wide allows 120 to 354. The inner max keeps the bounds in order, which std::clamp
    // requires, even for a negative width.
    return std::clamp(x, low, std::max(low, high));
}

bool NearDateColumn(int32_t x, int32_t column)
{
    return std::abs(x - column) <= 4;
}

double DraggedSplit(int32_t y, int32_t y0, double split0)
{
    // Y0 and Split0 belong to the start of the drag, not the last mouse move, because the factor
    // applies to the whole distance: 50 pixels down from a split of 0.65 gives 1.1 x 0.65 = 0.715.
    return std::clamp((static_cast<double>(y - y0) + 500.0) / 500.0 * split0, 0.3, 0.8);
}

int32_t FileListHeight(double split, int32_t clientHeight, int32_t splitterHeight, int32_t listTop)
{
    // The max gives height 0 when the window is too low for the splitter and the area above the
    // list.
    return std::max(0, RoundClamped(split * (clientHeight - splitterHeight - listTop)));
}

TNarrowPanel NarrowPanel(int32_t panelWidth, int32_t openWidth, double scale)
{
    TNarrowPanel n;
    n.PanelLoss = RoundClamped(0.3 * panelWidth);
    // Taken from the rounded PanelLoss, so the two losses differ by exactly the scaled 9 pixels: a
    // panel 300 wide at scale 1 loses 90, its lists 81.
    n.ListLoss = n.PanelLoss - RoundClamped(9 * scale);
    n.ComboLoss = RoundClamped(0.14 * panelWidth);
    n.OpenLoss = RoundClamped(0.21 * openWidth);
    return n;
}

int32_t TThumbGrid::LastPageStart() const
{
    // The - 1 avoids an empty last page: with 16 cells, 33 files give 32, but 32 files give 16.
    return FileCount <= 0 ? 0 : Page() * ((FileCount - 1) / Page());
}

void TThumbGrid::SetSize(int32_t cols, int32_t rows)
{
    // The lower bound also keeps Page() from being 0, by which other methods divide.
    Cols = std::clamp(cols, 2, 7);
    Rows = std::clamp(rows, 2, 7);
    // Needs the new Cols: a First of 16 drops to 15 when there are 5 columns.
    First -= First % Cols;
    CursorCol = std::min(CursorCol, Cols - 1);
    CursorRow = std::min(CursorRow, Rows - 1);
}

void TThumbGrid::ShowIndex(int32_t index)
{
    if (index < 0) return;
    // In a 4 x 4 grid index 22 gives First 16 and a remainder of 6, which is column 2, row 1.
    First = index - index % Page();
    CursorCol = (index - First) % Cols;
    CursorRow = (index - First) / Cols;
}

void TThumbGrid::MoveFirst(int32_t delta)
{
    First = std::clamp(First + delta, 0, LastPageStart());
}

bool TThumbGrid::CursorKey(int32_t key)
{
    using namespace vcl;
    const int32_t before = First;
    switch (key) {
    case VK_RIGHT:
    case VK_NUMPAD0 + 6:
        if (CursorCol < Cols - 1) {
            ++CursorCol;
        } else if (CursorRow < Rows - 1) {
            CursorCol = 0;
            ++CursorRow;
        } else {
            MoveFirst(Page());
            // The cursor jumps only if the page really moved; on the last page it stays in the
            // last cell. The key counts as taken either way.
            if (First != before) CursorCol = CursorRow = 0;
        }
        return true;
    case VK_LEFT:
    case VK_NUMPAD0 + 4:
        if (CursorCol > 0) {
            --CursorCol;
        } else if (CursorRow > 0) {
            CursorCol = Cols - 1;
            --CursorRow;
        } else {
            MoveFirst(-Page());
            if (First != before) {
                CursorCol = Cols - 1;
                CursorRow = Rows - 1;
            }
        }
        return true;
    case VK_DOWN:
    case VK_NUMPAD0 + 2:
        if (CursorRow < Rows - 1)
            ++CursorRow;
        else if (First + Page() < FileCount)
            First += Cols;
        return true;
    case VK_UP:
    case VK_NUMPAD0 + 8:
        if (CursorRow > 0)
            --CursorRow;
        else if (First >= Cols)
            First -= Cols;
        return true;
    case VK_PRIOR:
        // Only First moves; the cursor keeps its cell and so points at a file a page away.
        MoveFirst(-Page());
        return true;
    case VK_NEXT:
        MoveFirst(Page());
        return true;
    default:
        return false;
    }
}

void TThumbGrid::Wheel(int32_t notches)
{
    const int32_t target = First - notches * Cols;
    First = std::clamp(target, 0, LastPageStart());
}

TThumbCellColors ThumbCellColors(bool cursor, bool focused, bool marked)
{
    TThumbCellColors c{kThumbGridColor, 0xC0C0C0};
    if (cursor) {
        c.Background = ColorAdd(c.Background, focused ? 0x441818 : 0x341C08);
        c.Text = 0xD0D0D0;
    }
    // Added on top of the cursor's background, so a marked cell under the cursor shows both
    // states; the text colour is replaced instead.
    if (marked) {
        c.Background = ColorAdd(c.Background, 0x004040);
        c.Text = cursor ? 0xF0FFFF : 0xD0E0FF;
    }
    return c;
}

std::string ThumbCellName(std::string_view fileName, int32_t cellWidth,
                          const std::function<int32_t(const std::string&)>& textWidth)
{
    std::string name(fileName);
    StripFitsExt(name);
    const int32_t room = cellWidth - 23;
    const int32_t width = textWidth(name);
    // The second test also keeps the division below from a zero width.
    if (width <= room || width <= 0) return name;
    const auto length = static_cast<double>(name.size());
    // Assumes evenly wide characters: with 100 pixels of room, a 40-character name 200 wide is cut
    // to 20. A cell narrower than 23 gives a negative room, raised to 0 here.
    return ShortenMiddle(name, std::max(0, RoundClamped(static_cast<double>(room) / width * length)));
}

TPoint ThumbNamePosition(const TRect& cell, int32_t textWidth, int32_t textHeight)
{
    const int32_t cellWidth = cell.Right - cell.Left;
    return {cell.Left + (cellWidth - textWidth - 8) / 2 + 4, cell.Bottom - textHeight - 1};
}

TRect ThumbImageRect(const TRect& cell, int32_t bitmapWidth, int32_t bitmapHeight, double scale)
{
    const TRect room{cell.Left + 10, cell.Top + 10, cell.Right - 10,
                     cell.Bottom - RoundClamped(12 * scale) - 2};
    const int32_t w = room.Right - room.Left, h = room.Bottom - room.Top;
    if (bitmapWidth <= 0 || bitmapHeight <= 0 || w <= 0 || h <= 0) return {};
    // The smaller factor fits both sides and may exceed 1, so small bitmaps are enlarged. In a
    // room of 100 x 80 a 400 x 200 bitmap gets 0.25, becomes 100 x 50 and starts 15 below the
    // room's top.
    const double f = std::min(static_cast<double>(w) / bitmapWidth, static_cast<double>(h) / bitmapHeight);
    // At least 1 pixel, so that a very long, thin bitmap does not vanish.
    const int32_t dw = std::max(1, RoundClamped(f * bitmapWidth));
    const int32_t dh = std::max(1, RoundClamped(f * bitmapHeight));
    const int32_t left = room.Left + (w - dw) / 2, top = room.Top + (h - dh) / 2;
    return {left, top, left + dw, top + dh};
}

} // namespace ov
