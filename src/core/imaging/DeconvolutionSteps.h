#pragma once

namespace ov {

class TAImage;

// The pixel steps of the iterative deconvolutions, whose loops the
// deconvolution and coma-correction dialogs own. Per-plane values come as
// triples for the main, red and blue planes; a mono image ignores the red and
// blue ones, and steps between two images do the colour planes only when both
// are colour. Planes of another size than their partner are left alone.
// Arithmetic is per pixel in float unless said otherwise.
//
//   Richardson-Lucy:  model = Conv15Filter(estimate, psf);
//                     DeconvRatioImage(model, observed, 1, 1, 1, b...);
//                     correction = Conv15Filter(ratio, mirrored psf);
//                     [DeconvDampLowLevels(correction, reference, ...)];
//                     estimate.MultiplyImage(correction, 1, 1, 1)
//   Maximum entropy:  model = Conv15Filter(estimate, psf);
//                     StepMELog(r, model, observed, b...);
//                     estimate = Conv15Filter(r, mirrored psf);
//                     StepMeExpAndBkg(estimate, sums..., b...);
//                     [DeconvProtectLowLevels(estimate, reference, ...)]

// E = max(O - b, 1e-6) x s / max(E, 1e-6).
void DeconvRatioImage(TAImage& model, const TAImage& observed, double sM, double sR, double sB, double bM,
                      double bR, double bB);
// p = max(p - b, 1e-6) on the planes with b other than 0.
void DeconvSubtractBackground(TAImage& image, double bM, double bR, double bB);
// Where the reference r is below High the correction is pulled towards 1:
// fully below Low, else Q = c Q - c + 1 with c = (r - low) / (high - low). Off
// for a plane whose High - Low is below 1e-9.
void DeconvDampLowLevels(TAImage& correction, const TAImage& reference, double lowM, double highM,
                         double lowR, double highR, double lowB, double highB);
// Where the reference r is below High the result is pulled towards r: r
// below Low, else X = t X + (1 - t) r with t = (r - low) / (high - low). Off
// for a plane whose High - Low is below 1e-9.
void DeconvProtectLowLevels(TAImage& result, const TAImage& reference, double lowM, double highM, double lowR,
                            double highR, double lowB, double highB);
// R = R + ln q (the logarithm in double) with q = (B - b) / max(A, 1e-9),
// floored at 1e-9. The planes run as jobs at once on large colour images; red
// and blue when all three images are colour.
void StepMELog(TAImage& r, const TAImage& a, const TAImage& b, double bM, double bR, double bB);
// p = exp(min(p, 40)) (in double), then p = p x (sum / S) + b with S the sum
// of the new values in double: each plane keeps its flux at Sum above the
// background b. A plane whose exponentials all vanish takes exp(p - max p)
// instead, the same in exact arithmetic. The planes run as jobs at once on
// large colour images.
void StepMeExpAndBkg(TAImage& x, double sumM, double sumR, double sumB, double bM, double bR, double bB);

} // namespace ov
