#include "vcl/TDrawGrid.h"

namespace ov::vcl {

TDrawGrid::TDrawGrid(QWidget* parent) : TCustomControl(parent) {}

TRect TDrawGrid::CellRect(int32_t col, int32_t row) const
{
    const int32_t left = GridLineWidth + col * (DefaultColWidth + GridLineWidth);
    const int32_t top = GridLineWidth + row * (DefaultRowHeight + GridLineWidth);
    return {left, top, left + DefaultColWidth, top + DefaultRowHeight};
}

void TDrawGrid::Paint()
{
    TCanvas& canvas = Canvas();
    canvas.Brush.Color = Color;
    canvas.FillRect({0, 0, width(), height()});
    const TRect last = CellRect(ColCount - 1, RowCount - 1);
    canvas.Brush.Color = GridLineColor;
    canvas.FillRect({0, 0, last.Right + GridLineWidth, last.Bottom + GridLineWidth});
    for (int32_t row = 0; row < RowCount; ++row) {
        for (int32_t col = 0; col < ColCount; ++col) {
            const TRect cell = CellRect(col, row);
            canvas.Brush.Color = Color;
            canvas.FillRect(cell);
            if (OnDrawCell) OnDrawCell(this, col, row, cell);
        }
    }
}

} // namespace ov::vcl
