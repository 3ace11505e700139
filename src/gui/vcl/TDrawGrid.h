#pragma once

#include "vcl/TCustomControl.h"
#include "vcl/TRect.h"

#include <cstdint>
#include <functional>

namespace ov::vcl {

// A grid of equal cells that its owner paints: every paint fills the grid in
// Color, draws the grid lines and calls OnDrawCell for each cell with its
// rectangle, column and row counted from the top-left cell; the handler
// draws with Canvas.
//
//   grid.ColCount = 2; grid.RowCount = 2;
//   grid.OnDrawCell = [&](TComponent*, int32_t col, int32_t row, const TRect& r) {
//       grid.Canvas().Brush.Color = Shade(col, row);
//       grid.Canvas().FillRect(r);
//   };
class TDrawGrid : public TCustomControl
{
public:
    using TDrawCellEvent =
        std::function<void(TComponent* sender, int32_t col, int32_t row, const TRect& rect)>;

    explicit TDrawGrid(QWidget* parent = nullptr);

    int32_t ColCount = 5;
    int32_t RowCount = 5;
    int32_t DefaultColWidth = 64;
    int32_t DefaultRowHeight = 24;
    // The lines between cells and round them.
    int32_t GridLineWidth = 1;
    TColor Color = clWindow;
    TColor GridLineColor = clBtnFace;

    TDrawCellEvent OnDrawCell;

    // The cell's rectangle: after the grid line left of and above it.
    TRect CellRect(int32_t col, int32_t row) const;

protected:
    void Paint() override;
};

} // namespace ov::vcl
