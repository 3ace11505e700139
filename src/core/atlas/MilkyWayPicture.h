#pragma once

namespace ov {

class TImg8;

namespace vcl {
class TBitmap;
}

// The Milky Way picture of the star atlas, in the layout DrawMilkyWay reads:
// an 8-bit bitmap whose columns run along the band (one a degree) and whose
// rows run across it, grey levels up to 254. It is compiled into the program
// (scripts/make-milkyway-picture draws it from a model of the band), so the
// chart needs no file; the shared data module hands out the same bitmap.
const vcl::TBitmap& MilkyWayBitmap();
// MilkyWay sized to the picture and filled from it.
void LoadMilkyWayPicture(TImg8& milkyWay);

} // namespace ov
