#pragma once

#include <cstdint>

namespace ov {

class TAImage;

// The pixel operations of the recorded operations, also offered to scripts
// and preprocessing as plain procedures. A and B are the operation's two
// values; codes that take one value read A only.
//
//   ApplyPixelOperationValue(2, image, 1.1); // multiply by 1.1
//   ApplyPixelOperation(49, image, 0, 0);    // values below 0 become 0

// Inside the selection mask for codes 0, 2, 3, 49 and 50 when the image has
// an active mask, else on the whole image.
void ApplyPixelOperation(int32_t code, TAImage& image, double a, double b);
// ApplyPixelOperation with Value as both values.
void ApplyPixelOperationValue(int32_t code, TAImage& image, double value);
// The whole-image form of every pixel operation.
void ApplyPixelOperationUnmasked(int32_t code, TAImage& image, double a, double b);
// The form through the selection mask of codes 0, 2, 3, 49 and 50; other
// codes do nothing.
void ApplyPixelOperationMasked(int32_t code, TAImage& image, double a, double b);
// The operands Code does not use become the unset value, before the pair is
// recorded in the history: B survives only for 49, 50, 90 and 91, and the
// operations that take no value lose A as well.
void MarkUnusedOperands(int32_t code, double& a, double& b);

// The plain two-image arithmetic of Second on Image: 61 add, 62 subtract, 63
// multiply, 64 divide, 65 minimum, 66 maximum, 67 absolute difference, 68
// average, 70/87/88 normalise like Second, 71 repair the defects Second
// marks, 72 subtract Second as a scaled dark. Other codes do nothing.
void ApplyDualOperation(TAImage& image, TAImage& second, int32_t code);

} // namespace ov
