#pragma once

#include <cstdint>

namespace ov {

class TAImage;

// "Attenuate one color": lowers an excess (Channel 0 green, 1 red, 2 blue)
// or a deficit (3 yellow = too little blue, 4 magenta = too little green,
// 5 cyan = too little red) of one colour in a band of brightness of that
// channel. Coarse sets the strength, Fine the share of the full correction
// (half the difference to the other two channels' mean), Background the
// band's centre above the sky and Range its width; all are fractions. Show
// renders a dimmed grey image with the area the filter would change lit up
// in colour. Rows of Dest's mask rectangle, then the mask blend against the
// source with the source copied outside. Without Source a duplicate of Dest
// serves. Coarse <= 0 without Show, a mono Dest or an unknown channel copy
// the source's pixels (when given) and do nothing else.
void CorrectChannelFilter(TAImage& dest, TAImage* source, int32_t channel, float coarse, float fine,
                          float background, float range, bool show);

} // namespace ov
