#pragma once

namespace ov {

class TAImage;
class TBWImage;

// Sub-pixel shifts of image planes. A positive shift moves the picture
// towards larger x and y: after a shift by (DX, DY), pixel (x, y) shows the
// source at (x - DX, y - DY). The copy-to-another-image form is
// TAImage::ShiftInto.

// Dest(x, y) = the bilinear value of Source at (x - DX, y - DY), read with
// TBWImage::Interpolate2x2 (out-of-range value beyond the border ring), on
// all threads. Dest and Source are different planes; Dest's size sets the
// rows and columns computed.
void ShiftFast2BW(TBWImage& dest, const TBWImage& source, double dx, double dy);

// Shifts every plane of Image in place (TBWImage::Shift; Whole rounds the
// shift first), the colour planes on threads of their own for a large image.
// WithWcs moves the solution by the shift the pixels made. Nothing for a
// shift that is not finite.
void ShiftSelf(TAImage& image, double dx, double dy, bool whole, bool withWcs);

} // namespace ov
