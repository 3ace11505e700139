#include "base/options/MarkedStar.h"

namespace ov {

namespace {

// GUI thread only, like the options object it belongs with.
TMarkedStar markedStar;

} // namespace

TMarkedStar MarkedStar()
{
    return markedStar;
}

void SetMarkedStar(const TMarkedStar& star)
{
    markedStar = star;
}

void ClearMarkedStar()
{
    markedStar = {};
}

} // namespace ov
