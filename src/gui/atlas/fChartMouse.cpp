// The atlas window's paint box under the mouse: the engine decides, the
// window shows the status text and the cursors, and opens the information
// window and the popup menu.

#include "atlas/fChart.h"

namespace ov {

void TFormChart::ShowPositionInfo(double ra, double dec)
{
    SBInfo.SetText(QString::fromStdString(Engine.PositionInfoTextAt(ra, dec)));
}

void TFormChart::ShowPositionInfo(int32_t x, int32_t y)
{
    SBInfo.SetText(QString::fromStdString(Engine.PositionInfoText(x, y)));
}

} // namespace ov
