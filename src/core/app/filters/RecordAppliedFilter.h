#pragma once

namespace ov {

class TAstroDocument;
class TIPFilter;

// What an applied operation leaves on the document besides its pixels, the
// same whether the menu or a script ran it: an edge operator's result starts
// at black level 0 (without a mask), an operation that moves the pixels marks
// the mask to be redrawn, and the history gains the operation unless it keeps
// none.
void RecordAppliedFilter(const TIPFilter& filter, TAstroDocument& document);

} // namespace ov
