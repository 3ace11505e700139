#pragma once

#include <array>
#include <cstdint>
#include <memory>

namespace ov {

class TAstroDocument;

// New mono documents made from the channels of a document's image, each
// with the image's display state, header, world coordinates and history,
// named after the document's file in its folder. Nothing is saved; the
// caller shows them. A document that cannot be had frees those made before
// it (after the "Out of memory" box).

// Red, green and blue as "_R.fit", "_G.fit" and "_B.fit"; with Cmy the
// half sums red + blue, green + red and blue + green as "_M.fit", "_Y.fit"
// and "_C.fit", rounded unless the data are real numbers. 1 on success, 0
// (Out empty) otherwise.
int32_t SplitChannels(const TAstroDocument& document, std::array<std::unique_ptr<TAstroDocument>, 3>& out,
                      bool cmy);
// Channel 1 red ("_R.fit"), 2 green ("_G.fit"), 3 blue ("_B.fit"), any other
// the luminance 0.59 G + 0.3 R + 0.11 B ("_L.fit"); rounded unless the data
// are real numbers. 1 on success, 0 (Out null) otherwise.
int32_t ExtractChannel(const TAstroDocument& document, std::unique_ptr<TAstroDocument>& out, int32_t channel);

} // namespace ov
