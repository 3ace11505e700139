#pragma once

namespace ov {

class TAImage;
class TBWImage;

// Spectrum images: a plane turned into its two-dimensional discrete Fourier
// spectrum in place, so that the spectrum becomes a document of its own, and
// back. The transforms are direct sums (SpectrumLines.h), so every width and
// every even data height work; images of a few thousand pixels a side take
// noticeable time and report progress per line.
//
// Layout of a spectrum plane of width W and height H: the data are the first
// N rows, N = H - 2 rounded down to an even number (the forward command makes
// H two rows taller than the image). Afterwards rows 2v and 2v + 1 hold the
// real and imaginary parts of vertical frequency v = 0 .. N / 2 (the negative
// ones follow from the symmetry of a real image), and each row is turned by
// SwapHalves, so horizontal frequency 0 lies in column W / 2 for even W. The
// scale is unitary: Z(u, v) = (1 / sqrt(N W)) sum t(x, y) e^(-2 pi i (u x / W
// + v y / N)). The mask is not used.

// Forward: the columns, then, when they completed, the row pairs, then, when
// those completed, SwapHalves. False when the user cancelled (the plane is
// then half transformed). A plane with N below 2 stays as it is (true).
bool ImageToFFTBW(TBWImage& plane);

// Inverse: SwapHalves, the row pairs, then, when they completed, the columns
// in pairs. Rows 0 .. N - 1 then hold the image; rows N and N + 1 hold
// leftovers of the first pass. False when the user cancelled.
bool FFTToImageBW(TBWImage& plane);

// The main plane, then for colour red, then blue, each only when the one
// before completed; then the wait window is closed. The last plane's answer.
bool ImageToFFT(TAImage& image);
bool FFTToImage(TAImage& image);

// For every row and x < W div 2, exchanges pixels x and (W + 1) div 2 + x:
// for odd W the middle column stays. Twice restores the plane.
void SwapHalves(TBWImage& plane);

} // namespace ov
