#pragma once

#include <cstdint>

namespace ov {

class TAstroDocument;
struct TAskTwoSetup;

// The position a command asks for (or takes from the first point) instead
// of one it was given.
inline constexpr int32_t kAskPosition = -99999;

// Resolves Document, refuses while a live dialog is open and for a grey
// image.
bool ResolveColorDocument(TAstroDocument*& document);
// Asks two whole pixel coordinates (from 0, step 1, remembered); false on
// Cancel.
bool AskPixel(TAskTwoSetup& ask, int32_t& x, int32_t& y);
// A random whole number 0 .. 9: text windows open slightly apart.
int32_t TextWindowStagger();

} // namespace ov
