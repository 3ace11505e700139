#pragma once

#include "base/image/TAImage.h"
#include "base/image/TBWImage.h"

namespace ov {

// The two spare objects the whole program shares: the image clipboard that
// the image window's copy command fills and the paste commands read, kept at
// 2 x 2 while it is empty, and the plane the convolution-kernel editor uses as
// its kernel. Both are made on first use and live until the program ends; use
// them from the GUI thread.

TAImage& StoredImage();
// The clipboard image holds a copy: it is not 2 x 2.
bool StoredImageHasData();
// Empties the clipboard image: 2 x 2, its colour state kept.
void ClearStoredImage();

TBWImage& KernelPlane();

} // namespace ov
