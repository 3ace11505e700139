/*
 * Keeps one process-wide window maker that SetChartMaker replaces and MakeChartWindow calls,
 * giving null while it is empty.
 */
#include "atlas/IFormChart.h"

#include <utility>

namespace ov {

namespace {

TChartMaker& ChartMaker()
{
    static TChartMaker maker;
    return maker;
}

} // namespace

void SetChartMaker(TChartMaker maker)
{
    ChartMaker() = std::move(maker);
}

IFormChart* MakeChartWindow()
{
    return ChartMaker() ? ChartMaker()() : nullptr;
}

} // namespace ov
