#pragma once

namespace ov {

class TAImage;
class TBWImage;

// The directional gradient: the image minus a copy of itself shifted by a
// distance along an angle, optionally blurred; or, in its place, the
// Laplacian. The gradient dialog and the replay of the recorded operation
// "Gradient" call it.

// Every plane of Image becomes the Laplacian (with Laplacian) or the
// difference to its copy shifted by (dx, dy) = (-d cos a, d sin a), a in
// degrees (GradientFilterBW), each from Source's plane of the same kind or,
// without Source, from the image's own; then a blur of every plane with Sigma
// when it is at least 0.2. The image holds float data afterwards, and every
// pixel is limited to +-20 times the level SampleAbsLevel of the result (a
// level of 0 limits nothing). No mask.
void GradientFilter(TAImage& image, const TAImage* source, double sigma, double distance, double angle,
                    bool laplacian);

// Dest(x, y) = Source(x, y) - Source(x + dx, y + dy), for every pixel, no
// mask. A shift whose two parts are whole numbers (within 1e-8) reads the
// shifted pixel, any other the bilinear value there (TBWImage::GetBilinear);
// where the pixel, or any of the four pixels of the bilinear value, lies
// outside the plane the result is 0. A shift of (0, 0) gives 0 everywhere.
// Source is only read (its outside value and edge rule play no part). The
// values do not depend on FourLane, the callers' vector switch. Nothing when
// the planes differ in size.
void GradientFilterBW(TBWImage& dest, const TBWImage& source, double dx, double dy, bool fourLane);

} // namespace ov
