/*
 * Sets up the horizontal bar and draws its arrowheads with the pen that the base's Paint has set;
 * the right one mirrors the left, x becoming w - 2 - x.
 */
#include "ui/THFastBar.h"

namespace ov {

THFastBar::THFastBar(QWidget* parent) : TFastBar(parent, false)
{
    resize(200, 16);
}

void THFastBar::PaintArrows()
{
    const int32_t w = Width();
    const int32_t e = Height() / 2 - 1;
    Canvas().Polyline({{5, e + 1}, {8, e - 2}, {8, e + 4}, {5, e + 1}, {8, e + 1}});
    Canvas().Polyline({{7, e}, {7, e + 3}});
    Canvas().Polyline({{w - 7, e + 1}, {w - 10, e - 2}, {w - 10, e + 4}, {w - 7, e + 1}, {w - 10, e + 1}});
    Canvas().Polyline({{w - 9, e}, {w - 9, e + 3}});
}

} // namespace ov
