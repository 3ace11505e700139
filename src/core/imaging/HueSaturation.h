#pragma once

namespace ov {

class TAImage;

// Per-pixel colour filters of a colour image. Each computes whole rows of the
// rows of Dest's mask rectangle on all threads from Source (of Dest's size; it
// may be Dest itself), then blends through the mask, the rows outside the
// rectangle taking Source's values. A mono Dest is left unchanged. The main
// plane is green; luminance is 0.3 R + 0.59 G + 0.11 B.

// Scales the saturation by S (a fraction; -1 removes all colour, each channel
// becoming X + g (X - luminance) with g = S for S <= 0 and 2 S above, negative
// results set to 0 for S > 0), then turns the hue by H turns. With
// SpareBackground (and Low != High) the effect fades from full at a source
// green of High to none at Low and below.
void HueSaturateFilter(TAImage& dest, const TAImage& source, float h, float s, float low, float high,
                       bool spareBackground);

// Raises the saturation by Amount (a fraction: 0.5 doubles each channel's
// distance from the luminance), fading it out towards the highlights and
// the sky background by HighLights and Background (fractions; the levels come
// from sampled percentiles of Source's green). Amount 0 copies Source's
// pixels; a negative Amount lowers the saturation (HueSaturateFilter).
void SaturateFilterAdaptive(TAImage& dest, const TAImage& source, float amount, float highLights,
                            float background);

} // namespace ov
