#pragma once

#include <cstdint>
#include <span>

namespace ov {

class TAImage;
class TBWImage;

// Mosaics: two images joined on one larger canvas (a TAImage of the union
// size, colour when both images are colour).
//
// By offsets, both images sit at whole-pixel positions (the canvas
// coordinates of their pixel (0, 0)) and the second fades into the first
// through its edge ramps:
//
//   int32_t w, h;
//   MosaicBounds(a, b, xa, ya, xb, yb, w, h);   // (xk, yk): one sky point in each
//   canvas.Resize(w, h, a.IsColor() && b.IsColor());
//   TBWImage rampX, rampY;
//   MosaicMakeRamps(b, rampX, rampY, 40, 40);
//   MixMosaic(canvas, a, b, rampX, rampY, x1, y1, x2, y2, 1.0, 0.0);
//
// By coordinates, every canvas pixel goes to the sky through the canvas's
// solution and back into each image through its own, and the images are
// averaged there with edge-feather weights (MixMosaicCoord); the canvas and
// its solution come from TAImage::MosaicExtent.

// The canvas size for image 1 and 2 placed so that (X1, Y1) of image 1 and
// (X2, Y2) of image 2 coincide.
void MosaicBounds(const TAImage& image1, const TAImage& image2, int32_t x1, int32_t y1, int32_t x2,
                  int32_t y2, int32_t& width, int32_t& height);

// The edge ramps of Second: Horizontal (its width x 4) and Vertical (its
// height x 4), row 0 rising from 0 to 1 over the first Fade + 1 pixels, 1 in
// the middle and falling back to 0 over the last Fade + 1.
void MosaicMakeRamps(const TAImage& second, TBWImage& horizontal, TBWImage& vertical, int32_t fadeX,
                     int32_t fadeY);

// Each canvas plane (MosaicTwo, one plane per thread with the canvas's
// UseColorThreads) from the same planes of both images (RedPlane and
// BluePlane, so a mono image serves all three) at (X1, Y1) and (X2, Y2); the
// second image's values are taken as value x Gain + Offset.
void MixMosaic(TAImage& canvas, const TAImage& image1, const TAImage& image2, const TBWImage& horizontal,
               const TBWImage& vertical, int32_t x1, int32_t y1, int32_t x2, int32_t y2, double gain,
               double offset);

// Every canvas pixel the weighted mean of the images at its sky position
// (their values x gain + offset), rows over all threads. Only data (a green
// value above 0) counts; a pixel no image covers becomes 0. With both fade
// widths above 0 each image weighs by FeatherWeight. An image found more
// than 20 pixels outside is not projected for the next 10 pixels of the row.
// Raises "Mosaic <> 2", before any pixel is written, unless Count is 2 (and
// the lists hold that many).
void MixMosaicCoord(TAImage& canvas, std::span<const TAImage* const> images, std::span<const double> gains,
                    std::span<const double> offsets, int32_t count, double fadeX, double fadeY);

// The feather weight of pixel (PX, PY) of a Width x Height image: its
// distance to the nearer side in each axis, times FX (= 1 / FadeX) where it
// is below FadeX, likewise in y; at least 1e-6.
double FeatherWeight(int32_t width, int32_t height, int32_t px, int32_t py, double fadeX, double fadeY,
                     double fx, double fy);

} // namespace ov
