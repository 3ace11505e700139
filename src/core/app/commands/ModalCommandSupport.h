#pragma once

#include <cstdint>

namespace ov {

class IFormAlign;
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
// Moves Document onto Reference by the alignment dialog's transform on a new
// undo level and records history code 69 with the reference's file name,
// the method and its eight values.
void ApplyPairAlignment(TAstroDocument& document, const TAstroDocument& reference, IFormAlign& form);
// A random whole number 0 .. 9: text windows open slightly apart.
int32_t TextWindowStagger();

} // namespace ov
