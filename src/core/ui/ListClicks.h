#pragma once

#include <cstdint>

namespace ov {

// Two clicks on the same row of a multi-select list within 400 ms act on the
// whole list (select or mark all). One last-click time serves every list.

// Whether a click on row Y pairs with the previous unpaired click: the time
// t = MsClock + Y x 100000 (so a click on another row never pairs) lies
// within 400 ms of the last-click time. A pair clears the last-click time;
// a single click makes t the last-click time.
bool PairListClick(int32_t y);
// Forgets the last click.
void ResetListClickTime();

} // namespace ov
