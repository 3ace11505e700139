#pragma once

#include "base/image/TAImage.h"

namespace ov {

// Colour synthesis for cameras with complementary-colour filters (cyan,
// magenta, yellow, and green in the four-colour layout): the colour is
// computed at low resolution and smoothed, the detail comes from the raw
// frame itself as the luminance. The whole-image forms are
// TAImage::DemosaicCmy1x1, DemosaicCmy and LumCombineSimple, run on the
// calling thread:
//
//   TAImage colour;
//   colour.Resize(frame.Width, frame.Height, true);
//   colour.Fill(0.0f);
//   colour.DemosaicCmy(frame, 0.5, 0, 1, false, true, false, false);   // "2x2"
//
// Offsets A (columns) and B (rows) shift the phase of the filter pattern;
// negative offsets count backwards (floor modulo).

// The three-filter formulas of the 1x1 synthesis. R and B below 0 become 0
// and B is at most 65535; G (W itself) is passed through.
// CaseA: R = V + W - U, G = W, B = 1.8 (U - W).
TAImage::TRgb CmyToRgbCaseA(float u, float v, float w);
// CaseB: R = V - W, G = W, B = 1.8 (U + W - V).
TAImage::TRgb CmyToRgbCaseB(float u, float v, float w);
// CaseC: R = V - W, G = W, B = 1.8 (U - W).
TAImage::TRgb CmyToRgbCaseC(float u, float v, float w);
// Mean: R = (V + W - U) / 2, G = (U + W - V) / 2, B = 0.9 (V + U - W), all
// at least 0, B at most 65535.
TAImage::TRgb CmyToRgbMean(float u, float v, float w);
// The four-colour cell (P top-left, Q top-right, S bottom-left, T
// bottom-right) to R, G, B, each at least 0.
TAImage::TRgb CmygToRgb(float p, float q, float s, float t);

} // namespace ov
