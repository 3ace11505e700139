#include "ui/TVFastBar.h"

namespace ov {

TVFastBar::TVFastBar(QWidget* parent) : TFastBar(parent, true)
{
    resize(16, 200);
}

void TVFastBar::PaintArrows()
{
    const int32_t h = Height();
    const int32_t d = Width() / 2 - 1;
    Canvas().Polyline({{d + 1, 6}, {d + 4, 9}, {d - 2, 9}, {d + 1, 6}, {d + 1, 9}});
    Canvas().Polyline({{d, 8}, {d + 3, 8}});
    Canvas().Polyline({{d + 1, h - 7}, {d + 4, h - 10}, {d - 2, h - 10}, {d + 1, h - 7}, {d + 1, h - 10}});
    Canvas().Polyline({{d, h - 9}, {d + 3, h - 9}});
}

} // namespace ov
